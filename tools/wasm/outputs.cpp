#include "tools/wasm/outputs.h"

#include <cstdlib>
#include <new>

#include "tools/common/png_file.h"

#define BS_EXPORT(name) __attribute__((export_name(#name)))

namespace cores {
namespace {

std::vector<std::vector<uint8_t>>& Outputs() {
  static std::vector<std::vector<uint8_t>> outputs;
  return outputs;
}

std::string& Error() {
  static std::string error;
  return error;
}

}  // namespace

void StartCall() {
  Outputs().clear();
  Error().clear();
}

void AddOutput(std::vector<uint8_t> bytes) { Outputs().push_back(std::move(bytes)); }

void AddOutput(const std::string& bytes) { Outputs().emplace_back(bytes.begin(), bytes.end()); }

void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

int32_t Fail(int32_t code, std::string message) {
  Outputs().clear();
  Error() = std::move(message);
  return code;
}

}  // namespace cores

namespace tools {

// libpng here has no setjmp: an error of its own stops the call at once, its message kept for
// bs_error. The caller sees the module trap and reads the message (cores.mjs), then loads the
// module afresh, as a call stopped half way may have left its memory in any state.
void StopOnPngError(const char* message) {
  cores::Fail(BS_FAILED, std::string("cannot make the PNG: ") + message);
  __builtin_trap();
}

}  // namespace tools

extern "C" {

BS_EXPORT(bs_alloc) uint8_t* bs_alloc(uint32_t size) {
  return static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

BS_EXPORT(bs_free) void bs_free(uint8_t* pointer) { std::free(pointer); }

BS_EXPORT(bs_output_count) uint32_t bs_output_count(void) {
  return static_cast<uint32_t>(cores::Outputs().size());
}

BS_EXPORT(bs_output_data) const uint8_t* bs_output_data(uint32_t index) {
  return index < cores::Outputs().size() ? cores::Outputs()[index].data() : nullptr;
}

BS_EXPORT(bs_output_size) uint32_t bs_output_size(uint32_t index) {
  return index < cores::Outputs().size() ? static_cast<uint32_t>(cores::Outputs()[index].size())
                                         : 0;
}

BS_EXPORT(bs_error) const char* bs_error(void) { return cores::Error().c_str(); }

// The page's WebAssembly has one thread, which never ends: a destructor registered for the end of
// a thread (the GIF compressor keeps its tables in thread-local storage) would never run, and
// WASI's C library has no place to register it.
int __cxa_thread_atexit(void (*)(void*), void*, void*) { return 0; }

}  // extern "C"
