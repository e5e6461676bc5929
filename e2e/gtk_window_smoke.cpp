// Opens the real desktop window over a fresh data folder and waits until the
// embedded front end has loaded and asked for the start-up status; then hands
// a made copy, finds the save dialog the window opens for it, and closes
// that. Run under a virtual display; exits 0 when the page got a "ready"
// answer and the dialog offered the copy's name under the one copy filter,
// modal to the window, and closing it answered {"kept":false}; 1 when
// something else happened or nothing within the time limit.

#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/copy/copies_on_disk.h"
#include "app/run_time/run_time.h"
#include "desktop/app_config.h"
#include "desktop/assets/asset_table.h"
#include "desktop/platform/gtk_host.h"
#include "desktop/shell.h"

namespace {

using namespace kelvra::desktop;

// Long enough for a sanitized WebKit to start on a busy machine.
constexpr auto kTimeLimit = std::chrono::seconds(90);
constexpr unsigned kDialogLookMs = 100;
constexpr std::string_view kWindowTitle = "Kelvra smoke";

// What the save dialog showed, and what closing it answered.
struct DialogSeen {
  std::mutex mutex;
  bool seen = false;
  std::string name;
  std::vector<std::string> filters;
  std::string parent_title;
  std::string reply;
};

// The file chooser dialog on screen, if one is.
GtkWidget* shown_file_chooser() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* widget = GTK_WIDGET(item->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && gtk_widget_get_visible(widget)) found = widget;
  }
  g_list_free(windows);
  return found;
}

// Looks for the dialog on the main loop; once there, notes what it offers
// and closes it as the window manager's close button would.
gboolean look_for_dialog(gpointer data) {
  auto* seen = static_cast<DialogSeen*>(data);
  GtkWidget* dialog = shown_file_chooser();
  if (dialog == nullptr) return G_SOURCE_CONTINUE;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  {
    std::lock_guard lock(seen->mutex);
    seen->seen = true;
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    seen->name = name != nullptr ? name : "";
    g_free(name);
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* item = filters; item != nullptr; item = item->next) {
      const char* filter_name = gtk_file_filter_get_name(GTK_FILE_FILTER(item->data));
      seen->filters.emplace_back(filter_name != nullptr ? filter_name : "");
    }
    g_slist_free(filters);
    GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    const char* title = parent != nullptr ? gtk_window_get_title(parent) : nullptr;
    seen->parent_title = title != nullptr ? title : "";
  }
  gtk_window_close(GTK_WINDOW(dialog));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvra-smoke-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  const std::filesystem::path folder = pattern;

  record_start_time();
  kelvra::app::ServiceRunTime run_time;
  GtkHostOptions options;
  options.title = std::string(kWindowTitle);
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
  auto dialog = std::make_shared<DialogSeen>();
  auto copy = std::make_shared<std::filesystem::path>();
  ShellHandlers handlers = shell_handlers(shell);
  auto ready = handlers.ready;
  handlers.ready = [ready, copy]() -> std::expected<void, std::string> {
    auto outcome = ready();
    // A copy as the program makes them, in the copies folder set up above.
    auto folder = kelvra::app::copy_new_copy_folder();
    if (!folder) return std::unexpected(std::string("no copy folder"));
    *copy = *folder / "Kelvra-copy-2026-12-20.kelvra";
    std::ofstream(*copy) << "a copy";
    return outcome;
  };
  // Once the page is ready the copy is handed, as the page would after
  // making it, and the dialog looked for.
  const auto hand_copy = [shell, dialog, copy, finished, host] {
    IpcRequest request{"copy_hand", {{"args", {{"path", copy->string()}, {"name", "Another name.kelvra"}}}}, false, {}};
    dispatch_ipc_command(shell, std::move(request), [dialog, finished, host](IpcReply reply) {
      {
        std::lock_guard lock(dialog->mutex);
        dialog->reply = reply ? *reply : reply.error().dump();
      }
      finished->store(true);
      host->request_exit(0);
    });
    g_timeout_add(kDialogLookMs, look_for_dialog, dialog.get());
  };
  auto dispatch = handlers.dispatch;
  handlers.dispatch = [dispatch, answered_ready, hand_copy](IpcRequest request, IpcResponder respond) {
    if (request.name != "startup_status") return dispatch(std::move(request), std::move(respond));
    return dispatch(std::move(request), [respond, answered_ready, hand_copy](IpcReply reply) {
      const bool ready = reply && reply->find("\"status\":\"ready\"") != std::string::npos;
      respond(std::move(reply));
      if (ready && !answered_ready->exchange(true)) {
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
              (*static_cast<decltype(hand_copy)*>(data))();
              return G_SOURCE_REMOVE;
            },
            new auto(hand_copy), [](gpointer data) { delete static_cast<decltype(hand_copy)*>(data); });
      }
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
  // The dialog GTK itself draws, not a desktop portal's, which a virtual
  // display has none of.
  g_unsetenv("GTK_USE_PORTAL");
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
  std::lock_guard lock(dialog->mutex);
  const bool offered = dialog->seen && dialog->name == "Kelvra-copy-2026-12-20.kelvra" &&
                       dialog->filters == std::vector<std::string>{"Kelvra copy"} &&
                       dialog->parent_title == kWindowTitle;
  if (!offered || dialog->reply != R"({"kept":false})") {
    std::fprintf(stderr, "gtk smoke: the save dialog %s offered \"%s\" under %zu filter(s), parent \"%s\"; answer %s\n",
                 dialog->seen ? "was seen and" : "was never seen, nor", dialog->name.c_str(), dialog->filters.size(),
                 dialog->parent_title.c_str(), dialog->reply.c_str());
    return 1;
  }
  std::puts("gtk smoke: the window loaded and answered startup_status; the copy's save dialog closed unkept");
  return 0;
}
