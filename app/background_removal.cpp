#include "app/background_removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace kelvra::app {

namespace fs = std::filesystem;

namespace {

// Runs `work` on the lane, or here without one.
template <typename Work>
void run_on_lane(boost::asio::thread_pool* lane, Work work) {
  if (lane == nullptr) {
    work();
    return;
  }
  boost::asio::post(*lane, std::move(work));
}

}  // namespace

void unlink_in_background(const fs::path& file, boost::asio::thread_pool* lane) {
  // An open descriptor keeps the blocks until it is closed: the unlink only
  // drops the name, and the close, which frees them, happens elsewhere.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (::unlink(file.c_str()) != 0 || fd < 0) {
    if (fd >= 0) ::close(fd);
    return;
  }
  run_on_lane(lane, [fd] { ::close(fd); });
}

void remove_folder_in_background(const fs::path& folder, const fs::path& aside, boost::asio::thread_pool* lane) {
  std::error_code error;
  fs::rename(folder, aside, error);
  if (error) {
    fs::remove_all(folder, error);
    return;
  }
  run_on_lane(lane, [aside] {
    std::error_code ignored;
    fs::remove_all(aside, ignored);
  });
}

}  // namespace kelvra::app
