// Build step: holds the window's command names (the list the build makes
// from the front end's command map) against the commands the program
// serves, and fails the build on a name the window could send that nothing
// serves. Usage: kelvra_window_commands_check <names.json>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "desktop/shell.h"
#include "desktop/window_commands.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: kelvra_window_commands_check <names.json>\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kelvra_window_commands_check: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto served = kelvra::desktop::dispatched_command_names();
  const auto breaches = kelvra::desktop::window_command_breaches(text, served);
  for (const std::string& breach : breaches) std::fprintf(stderr, "kelvra_window_commands_check: %s\n", breach.c_str());
  return breaches.empty() ? 0 : 1;
}
