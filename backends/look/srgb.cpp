#include "backends/look/srgb.h"

#include "backends/look/srgb_curve.h"

namespace look {
namespace {

SrgbSteps MakeSteps() {
  SrgbSteps steps{};
  // The byte whose light is nearest each step: the steps rise, so one walk up the bytes does.
  size_t byte = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    const float linear = static_cast<float>(k) / kLinearSteps;
    while (byte + 1 < kLinearOfSrgb.size() &&
           kLinearOfSrgb[byte + 1] - linear < linear - kLinearOfSrgb[byte])
      ++byte;
    steps[k] = static_cast<uint8_t>(byte);
  }
  return steps;
}

}  // namespace

float LinearOf(uint8_t srgb) { return kLinearOfSrgb[srgb]; }

const SrgbSteps& SrgbOfSteps() {
  static const SrgbSteps steps = MakeSteps();
  return steps;
}

}  // namespace look
