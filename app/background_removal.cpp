#include "app/background_removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <thread>

namespace kelvra::app {

namespace fs = std::filesystem;

void unlink_in_background(const fs::path& file) {
  // An open descriptor keeps the blocks until it is closed: the unlink only
  // drops the name, and the close, which frees them, happens elsewhere.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (::unlink(file.c_str()) != 0 || fd < 0) {
    if (fd >= 0) ::close(fd);
    return;
  }
  std::thread([fd] { ::close(fd); }).detach();
}

void remove_folder_in_background(const fs::path& folder, const fs::path& aside) {
  std::error_code error;
  fs::rename(folder, aside, error);
  if (error) {
    fs::remove_all(folder, error);
    return;
  }
  std::thread([aside] {
    std::error_code ignored;
    fs::remove_all(aside, ignored);
  }).detach();
}

}  // namespace kelvra::app
