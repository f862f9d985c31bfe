// How the tools' cores (the converter's and the recorder's encoders) say that something failed:
// they throw nothing, so that they build where exceptions do not (the page's WebAssembly), and a
// caller decides what a failure means. The native tools turn a failure into their one error type.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tools {

struct Failure {
  std::string message;  // one line, for the user
};

// A value, or why there is none.
template <typename T>
class Outcome {
 public:
  Outcome(T value) : held_(std::move(value)) {}   // NOLINT: a value is an outcome
  Outcome(Failure failure) : held_(std::move(failure)) {}  // NOLINT: so is a failure

  bool ok() const { return held_.index() == 0; }
  T& value() { return std::get<0>(held_); }
  const T& value() const { return std::get<0>(held_); }
  const Failure& failure() const { return std::get<1>(held_); }

 private:
  std::variant<T, Failure> held_;
};

}  // namespace tools
