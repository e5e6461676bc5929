#pragma once

// The commands the window sends, held against the commands the program
// serves. The window's names are the keys of its typed command map, listed
// by the build (scripts/window_command_names.mjs); a name the window could
// send that the program does not serve would be answered as unknown only
// when a person pressed what sends it, so the build refuses it instead.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::desktop {

// What is wrong with the window's list (a JSON list of texts) against the
// served names, one sentence each: a text that is no such list, a name
// listed twice, a name not served, and a list without "startup_status",
// which every interface asks for first. Empty when the list holds.
std::vector<std::string> window_command_breaches(std::string_view names_text,
                                                 std::span<const std::string_view> served);

}  // namespace kelvra::desktop
