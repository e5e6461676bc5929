// Opens the real desktop window over a fresh data folder and waits until the
// embedded front end has loaded and asked for the start-up status. Run under
// a virtual display; exits 0 when the page got a "ready" answer, 1 when it
// did not within the time limit.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/run_time/run_time.h"
#include "desktop/app_config.h"
#include "desktop/assets/asset_table.h"
#include "desktop/platform/gtk_host.h"
#include "desktop/shell.h"

namespace {

using namespace kelvra::desktop;

// Long enough for a sanitized WebKit to start on a busy machine.
constexpr auto kTimeLimit = std::chrono::seconds(90);

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvra-smoke-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const std::filesystem::path folder = pattern;

  record_start_time();
  kelvra::app::ServiceRunTime run_time;
  GtkHostOptions options;
  options.title = "Kelvra smoke";
  options.width = 1024;
  options.height = 720;
  options.pages = [](std::string_view path) { return respond_to_asset_request(path); };
  options.page_data_folder = folder / "page-data";
  options.page_cache_folder = folder / "page-cache";
  WebHostHandle host = make_gtk_host(std::move(options));

  ShellOptions shell_options;
  shell_options.identifier = "com.kelvra.app.smoke";
  shell_options.data_folder = folder / "data";
  shell_options.local_folder = folder / "local";
  auto shell = std::make_shared<Shell>(host, std::move(shell_options), run_time);

  auto answered_ready = std::make_shared<std::atomic<bool>>(false);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  ShellHandlers handlers = shell_handlers(shell);
  auto dispatch = handlers.dispatch;
  handlers.dispatch = [dispatch, answered_ready, finished, host](IpcRequest request, IpcResponder respond) {
    if (request.name != "startup_status") return dispatch(std::move(request), std::move(respond));
    return dispatch(std::move(request), [respond, answered_ready, finished, host](IpcReply reply) {
      if (reply && reply->find("\"status\":\"ready\"") != std::string::npos) answered_ready->store(true);
      respond(std::move(reply));
      finished->store(true);
      host->request_exit(0);
    });
  };
  auto exit_requested = handlers.exit_requested;
  handlers.exit_requested = [exit_requested, finished]() { return finished->load() || exit_requested(); };

  std::thread watchdog([finished, host]() {
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    while (!finished->load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!finished->exchange(true)) host->request_exit(1);
  });
  const int status = host->run(std::move(handlers));
  finished->store(true);
  watchdog.join();
  shell.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (status != 0 || !answered_ready->load()) {
    std::fprintf(stderr, "gtk smoke: the window did not answer startup_status as ready (status %d)\n", status);
    return 1;
  }
  std::puts("gtk smoke: the window loaded and answered startup_status");
  return 0;
}
