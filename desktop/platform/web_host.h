#pragma once

// The one interface the shell needs of the window system. Two hosts
// implement it: the desktop window (WebKitGTK) and the loopback host that
// serves the same front end to a browser on 127.0.0.1. The shell assembles
// itself from these calls only, so everything above this file is the same
// for both.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_box.h"
#include "core/results/expected.h"

namespace kelvra::desktop {

// The custom scheme of the application's own origin in the desktop window,
// and the host name under which that origin is reached over http.
inline constexpr std::string_view kAppScheme = "kelvra";
inline constexpr std::string_view kAppHost = "kelvra.localhost";
// The address the desktop window loads first.
inline constexpr std::string_view kAppEntryAddress = "kelvra://kelvra.localhost/index.html";

// Events the shell sends to the pages.
inline constexpr std::string_view kProgressEvent = "kelvra-progress";
inline constexpr std::string_view kCopyOpenedEvent = "kelvra-copy-opened";
inline constexpr std::string_view kCloseRequestedEvent = "kelvra-close-requested";

// The reply to one IPC call: the answer as compact JSON text, or the value
// the page's call is rejected with (an error object, or a plain text for the
// refusals raised before a command body runs).
using IpcReply = core::Expected<std::string, nlohmann::json>;

// The one-shot answer channel of a call. It may be called from any thread:
// the window's host carries the reply to the page on its own thread, and the
// loopback host writes it from the calling thread when the socket takes it
// at once. Calling it more than once has no effect after the first call.
using IpcResponder = std::function<void(IpcReply)>;

struct IpcRequest {
  std::string name;
  // The JSON value the page sent (its member `args` holds the argument).
  core::JsonBox payload;
  // True when the call carried raw bytes instead of a JSON value.
  bool bytes_payload = false;
  // Given by a host that can tell when the page that made the call has gone
  // before its answer (its connection closed): the dispatcher may set the
  // function, which the host then calls once, on its own thread. Empty: the
  // host cannot tell.
  std::shared_ptr<std::function<void()>> on_client_gone;
};

// What a page may ask of the device. Everything but the microphone and the
// camera is refused.
enum class PermissionKind {
  Microphone,
  Camera,
  Location,
  Notifications,
  Sensors,
  ClipboardRead,
  MultipleDownloads,
  FileSystem,
  Autoplay,
  LocalFonts,
  MidiSysex,
  WindowManagement,
  Other,
};

// Decides whether the page at `page_address` may run `command`: nothing
// allows it, a text refuses it and is what the page's call is rejected with.
using CommandPermission =
    std::function<std::optional<std::string>(std::string_view page_address, std::string_view command)>;

// The text a host answers for a name the dispatcher does not know.
inline std::string unknown_command_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

// One response of the application's own origin: an embedded front-end file,
// or the entry page for a path that names none.
struct PageResponse {
  int status = 200;
  std::string media_type;
  std::string body;
  // The Content-Security-Policy header, sent with HTML responses.
  std::optional<std::string> content_security_policy;
};

// Answers a request path ("/", "/assets/index-abc.js") of the own origin.
using PageServer = std::function<PageResponse(std::string_view path)>;

// The shell's side of the host: the host calls these on its main thread.
struct ShellHandlers {
  // The loop is ready: the window exists (or the server listens). Runs once,
  // before any IPC request is delivered. A failure text stops the program.
  std::function<std::expected<void, std::string>()> ready;
  // One IPC request. False means the name is unknown and the request was
  // dropped: the host answers "Command {name} not found" itself.
  std::function<bool(IpcRequest, IpcResponder)> dispatch;
  // The user or the system asks to close the window: true lets it close.
  std::function<bool()> close_requested;
  // The application is about to exit (last window gone or exit asked for):
  // true lets it exit.
  std::function<bool()> exit_requested;
  // The application exits whatever `exit_requested` would answer (a second
  // interrupt signal): the shell only lets the service record the stop.
  std::function<void()> exit_forced;
  // A page asks for a device permission; `page_address` is the address of
  // the page on display. True grants.
  std::function<bool(std::string_view page_address, PermissionKind kind)> permission;
};

// A question to the user: where to save one file. How it is asked is the
// host's: the desktop window shows its save dialog, the loopback host does
// what its browser does with a download.
struct SaveFileQuestion {
  // The name the place is offered under.
  std::string suggested_name;
  // The one kind of file offered: its name and its extension (no dot).
  std::string filter_name;
  std::string filter_extension;
};

enum class SavePlaceKind {
  // The user closed the question without choosing a place.
  Declined,
  // A path the user chose. A file already there may be replaced: the host
  // has asked the user about it first.
  ChosenPath,
  // A browser's download: the user's download folder, under the suggested
  // name made unique there, replacing nothing.
  DownloadFolder,
};

struct SavePlace {
  SavePlaceKind kind = SavePlaceKind::Declined;
  // The chosen path; empty for the other kinds.
  std::filesystem::path path;
};

// The place, or the text of why the place the user chose is no path.
using SavePlaceAnswer = core::Expected<SavePlace, std::string>;
// Called exactly once, on any thread; also when the loop ends first, then
// as declined.
using SavePlaceResponder = std::function<void(SavePlaceAnswer)>;

class WebHost {
 public:
  virtual ~WebHost() = default;

  // Runs the event loop until the application exits; answers the exit
  // status. Calls `handlers.ready` once when the loop starts.
  virtual int run(ShellHandlers handlers) = 0;

  // Sends an event to every page. Safe from any thread; a page that is not
  // listening, or a closed window, drops it silently.
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;

  // True while some page receives the events. A page that listens can be
  // asked to finish its work before the application exits; without one,
  // nobody would ever answer. Safe from any thread.
  virtual bool has_listener() const = 0;

  // Asks the loop to end with `status`; the exit handler is consulted first
  // unless the close was already released. Safe from any thread.
  virtual void request_exit(int status) = 0;

  // Hands an address to the desktop's default handler without waiting for
  // the program it starts. False when the desktop refuses it.
  virtual bool open_with_default_handler(const std::string& address) = 0;

  // Asks where to save a file and answers through `answer` without making
  // the caller wait. Safe from any thread.
  virtual void ask_save_place(SaveFileQuestion question, SavePlaceResponder answer) = 0;
};

using WebHostHandle = std::shared_ptr<WebHost>;

}  // namespace kelvra::desktop
