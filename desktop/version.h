#pragma once

#include <string_view>

namespace kelvra::desktop {

// The version the program reports; it is also the version the updater
// compares against.
inline constexpr std::string_view kApplicationVersion = "0.1.7";

// "Kelvra 0.1.7": the line `kelvra --version` prints.
std::string_view version_line();

}  // namespace kelvra::desktop
