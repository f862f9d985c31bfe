// What both page modules share (bandsweep_cores.h): the room the caller asks for, the results of
// the last call and its error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/wasm/bandsweep_cores.h"

namespace cores {

// Forgets the last call's results and error: every call but the readers starts with it.
void StartCall();

// Keeps a result for the caller to read.
void AddOutput(std::vector<uint8_t> bytes);
void AddOutput(const std::string& bytes);

// A word appended to a result's header, least significant byte first, as the wrapper reads it.
void Append32(std::vector<uint8_t>& bytes, uint32_t value);

// A failure: its code, with the message bs_error gives.
int32_t Fail(int32_t code, std::string message);

}  // namespace cores
