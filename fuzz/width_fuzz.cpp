// The band width from any command-line word, against the rules: white space, one sign, digits,
// the value modulo 65,536 as a signed 16-bit number, and a width below 1 running as 16. atol
// itself wraps modulo 2^32.
#include <cstdint>
#include <string>

#include "machine/pc.h"
#include "fuzz/memory_file.h"
#include "transition/driver.h"

namespace {

// The word's value modulo 2^32, digit by digit.
uint32_t ModelValue(const std::string& word) {
  size_t i = 0;
  while (i < word.size() && std::string(" \t\n\v\f\r").find(word[i]) != std::string::npos) ++i;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  uint64_t value = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = (value * 10 + static_cast<uint64_t>(word[i] - '0')) % (uint64_t{1} << 32);
  }
  if (negative) value = ((uint64_t{1} << 32) - value) % (uint64_t{1} << 32);
  return static_cast<uint32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A command-line word ends at its first NUL.
  std::string word(reinterpret_cast<const char*>(data), size);
  word.resize(word.find('\0') == std::string::npos ? word.size() : word.find('\0'));
  const uint32_t value = ModelValue(word);
  if (static_cast<uint32_t>(pc::atol(word.c_str())) != value) fuzzing::Violated("atol");

  const auto wrapped = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
  const int16_t expected = wrapped >= 1 ? wrapped : 16;
  char program[] = "bandsweep";
  char* argv[] = {program, word.data(), word.data(), nullptr};
  if (RangeFromCommandLine(2, argv) != expected) fuzzing::Violated("band width");
  if (RangeFromCommandLine(3, argv) != 16) fuzzing::Violated("two words");
  if (RangeFromCommandLine(1, argv) != 16) fuzzing::Violated("no word");
  return 0;
}
