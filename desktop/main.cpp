// The kelvra program: the desktop window by default, or the same front end
// served on 127.0.0.1 with `--serve [--port N]`.

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_time/run_time.h"
#include "desktop/app_config.h"
#include "desktop/assets/asset_table.h"
#include "desktop/notebook_runtime.h"
#include "desktop/platform/gtk_host.h"
#include "desktop/platform/loopback_host.h"
#include "desktop/shell.h"
#include "desktop/test_identifier.h"
#include "desktop/updates/update_install.h"
#include "desktop/version.h"
#include "desktop/window_permissions.h"

namespace {

using namespace kelvra::desktop;

// The exit status of a start that stops before the loop runs.
constexpr int kStartFailureStatus = 101;
// The application context is built on a thread with a stack this large.
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

struct CommandLine {
  bool version = false;
  bool serve = false;
  std::uint16_t port = 0;
  std::optional<std::string> error;
  // Everything that is not one of our options: candidates for copy files.
  std::vector<std::string> rest;
};

CommandLine read_command_line(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--version") {
      line.version = true;
    } else if (argument == "--serve") {
      line.serve = true;
    } else if (argument == "--port") {
      if (i + 1 >= argc) {
        line.error = "--port needs a number";
        break;
      }
      const std::string_view value(argv[++i]);
      unsigned port = 0;
      const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (failure != std::errc() || end != value.data() + value.size() || port > 65535) {
        line.error = "--port needs a number from 0 to 65535";
        break;
      }
      line.port = static_cast<std::uint16_t>(port);
    } else {
      line.rest.emplace_back(argument);
    }
  }
  return line;
}

// Builds the application context (configuration and the embedded asset
// table) on a thread with a large stack: the asset table's construction is
// the deepest work the program does before its loop runs.
bool build_application_context() {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void*) -> void* {
        (void)app_config();
        (void)embedded_asset_table();
        return nullptr;
      },
      nullptr);
  pthread_attr_destroy(&attributes);
  if (started != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    return false;
  }
  pthread_join(thread, nullptr);
  return true;
}

PageResponse serve_page(std::string_view path) { return respond_to_asset_request(path); }

// The folder inside the data and cache folders that holds the window's
// own page storage.
constexpr std::string_view kPageStorageFolder = "webview";

WebHostHandle make_host(const CommandLine& line, const ShellOptions& shell) {
  const AppConfig& config = app_config();
  if (line.serve) {
    LoopbackHostOptions options;
    options.port = line.port;
    options.pages = serve_page;
    // The loopback host admits only requests with its token from its own
    // origin, so every command of the table is open to them.
    return make_loopback_host(std::move(options));
  }
  GtkHostOptions options;
  options.title = std::string(config.main_window.title);
  options.width = config.main_window.width;
  options.height = config.main_window.height;
  options.min_width = config.main_window.min_width;
  options.min_height = config.main_window.min_height;
  options.resizable = config.main_window.resizable;
  options.decorated = config.main_window.decorated;
  options.closable = config.main_window.closable;
  options.visible = config.main_window.visible;
  options.pages = serve_page;
  if (shell.data_folder) options.page_data_folder = *shell.data_folder / kPageStorageFolder;
  if (shell.local_folder) options.page_cache_folder = *shell.local_folder / kPageStorageFolder;
  options.permission = [](std::string_view page_address, std::string_view command) -> std::optional<std::string> {
    auto allowed = check_command_permission(page_address, command);
    if (allowed) return std::nullopt;
    return allowed.error();
  };
  return make_gtk_host(std::move(options));
}

}  // namespace

int main(int argc, char** argv) {
  // A downloaded version waiting beside the program is put in place and
  // started before this one does anything, while no thread exists.
  remember_program_arguments(argc, argv);
  run_pending_update(kApplicationVersion);
  record_start_time();
  const CommandLine line = read_command_line(argc, argv);
  if (line.error) {
    std::fprintf(stderr, "kelvra: %s\n", line.error->c_str());
    return 2;
  }
  if (line.version) {
    const std::string_view text = version_line();
    std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
    return 0;
  }
  if (!build_application_context()) return kStartFailureStatus;

  const EnvironmentLookup environment = process_environment();
  // The identifier decides the interface, the closing rules and the
  // folders, so it is settled before any of them is chosen.
  replace_app_identifier(run_identifier(app_config().identifier, environment));
  ShellOptions options = run_shell_options(app_config().identifier, environment);
  options.arguments = line.rest;

  kelvra::app::ServiceRunTime run_time;
  WebHostHandle host = make_host(line, options);
  auto shell = std::make_shared<Shell>(host, std::move(options), run_time);
  const int status = host->run(shell_handlers(shell));
  return status;
}
