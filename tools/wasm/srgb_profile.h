// libvips' own sRGB profile, which the native converter turns a photo with a colour profile into:
// written from libvips' source at the page's build (tools/wasm/third_party.cmake).
#pragma once

namespace cores {

extern const unsigned char kSrgbProfile[];
extern const unsigned long kSrgbProfileSize;

}  // namespace cores
