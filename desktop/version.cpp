#include "desktop/version.h"

#include <string>

namespace kelvra::desktop {

std::string_view version_line() {
  static const std::string line = "Kelvra " + std::string(kApplicationVersion);
  return line;
}

}  // namespace kelvra::desktop
