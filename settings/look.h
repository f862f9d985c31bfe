// How the graphics screen is drawn: sharp, exactly its pixels (the default), or with the glow of a
// CRT monitor (backends/look/crt_look.h). One set of names for the window's setting, the
// recorder's option and the page's address.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace look {

enum class Look { kSharp, kCrt };

// Every look by its name, the default first.
inline constexpr std::array<std::pair<std::string_view, Look>, 2> kLookNames{{
    {"sharp", Look::kSharp},
    {"crt", Look::kCrt},
}};

inline std::optional<Look> LookNamed(std::string_view name) {
  for (const auto& [known, look] : kLookNames) {
    if (known == name) return look;
  }
  return std::nullopt;
}

}  // namespace look
