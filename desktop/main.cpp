#include <cstdio>
#include <string_view>

#include "desktop/version.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      const std::string_view line = kelvra::desktop::version_line();
      std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
      return 0;
    }
  }
  std::fputs("kelvra: the desktop window is not available yet; try --version\n", stderr);
  return 1;
}
