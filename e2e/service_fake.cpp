// The product service's fake as a program of its own, for the end-to-end
// walks: it prints one line {"origin":"http://127.0.0.1:PORT","publicKey":…}
// and serves until its standard input closes or it is sent SIGTERM (or
// SIGINT). `--updates FOLDER` offers the update packages of that folder
// (app/testing/fake_updates.h); `--page-reader ORIGIN` has the accounts'
// photographed pages read by the page reader's fake at that loopback origin,
// with the service's own keys (app/testing/fake_relay.h).

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/providers/test_provider_origin.h"
#include "app/testing/fake_relay.h"
#include "app/testing/product_service_fake.h"

int main(int argc, char** argv) {
  const char* updates = nullptr;
  std::optional<std::string_view> page_reader;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--updates" && i + 1 < argc) {
      updates = argv[++i];
    } else if (std::string_view(argv[i]) == "--page-reader" && i + 1 < argc) {
      // Only a loopback fake reads: the service's keys go nowhere else.
      page_reader = kelvra::app::loopback_origin(argv[++i]);
      if (!page_reader) {
        std::fprintf(stderr, "kelvra_service_fake: %s is not a loopback origin\n", argv[i]);
        return 2;
      }
    } else {
      std::fprintf(stderr, "kelvra_service_fake: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGTERM);
  sigaddset(&stopping, SIGINT);
  // Blocked before the server's thread starts, so the signals reach only the
  // descriptor below.
  if (sigprocmask(SIG_BLOCK, &stopping, nullptr) != 0) return 1;
  const int signals = signalfd(-1, &stopping, SFD_CLOEXEC);
  if (signals < 0) return 1;

  kelvra::app::testing::ProductServiceFake fake;
  if (updates != nullptr && !fake.load_update_folder(updates)) {
    std::fprintf(stderr, "kelvra_service_fake: %s holds no package with its signature\n", updates);
    return 1;
  }
  if (page_reader) fake.relay().set_page_reader(std::string(*page_reader));
  std::puts(kelvra::app::testing::fake_service_line(fake).c_str());
  std::fflush(stdout);

  std::array<pollfd, 2> watched{pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{signals, POLLIN, 0}};
  while (true) {
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[1].revents != 0) break;
    if (watched[0].revents != 0) {
      std::array<char, 512> sink{};
      const ssize_t read = ::read(STDIN_FILENO, sink.data(), sink.size());
      if (read <= 0 && !(read < 0 && errno == EINTR)) break;
    }
  }
  ::close(signals);
  return 0;
}
