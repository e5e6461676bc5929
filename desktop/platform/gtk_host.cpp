#include "desktop/platform/gtk_host.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "core/json/format.h"
#include "core/json/parse.h"
#include "desktop/platform/gtk_bridge_script.h"
#include "desktop/window_permissions.h"

namespace kelvra::desktop {
namespace {

constexpr std::string_view kContentSecurityPolicyHeader = "Content-Security-Policy";
constexpr std::string_view kContentTypeHeader = "Content-Type";
// The answer to a request of our origin when no PageServer is set.
constexpr int kNoPageStatus = 404;
// The status `run` answers when the loop cannot start or the shell's ready
// step fails.
constexpr int kStartFailureStatus = 1;
// The status of a start whose application could not be built at all.
constexpr int kNotBuiltStatus = 101;
// The rejection of a message that is not a bridge call at all.
constexpr std::string_view kUnreadableMessageText = "The bridge message could not be read";

// Runs `job` once on the thread that runs the GTK loop. Always queued, even
// from that thread: a job never runs inside the caller (no re-entry into the
// shell's handlers), and replies and events keep the order they were made in.
// Jobs queued after the loop has ended never run.
void on_main_thread(std::function<void()> job) {
  auto* boxed = new std::function<void()>(std::move(job));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// A JSON string literal that is also safe inside a script's source: the two
// line separators that older script grammars take as line ends are escaped.
std::string script_string_literal(std::string_view text) {
  std::string json;
  core::append_json_string(json, text);
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json.compare(i, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      i += 2;
    } else if (json.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += json[i];
    }
  }
  return out;
}

// The script that hands one event to the page's bridge. The payload travels
// as JSON text inside a string literal and is parsed by the page: an object
// literal would read a "__proto__" key differently from JSON.
std::string emit_script(std::string_view event, const nlohmann::json& payload) {
  return "window.__KELVRA_BRIDGE__&&window.__KELVRA_BRIDGE__.__emit(" + script_string_literal(event) +
         ",JSON.parse(" + script_string_literal(core::print_json_value(payload)) + "));";
}

// The envelope text the bridge reads: {"ok": "<answer text>"} or
// {"error": <failure value>}.
std::string reply_envelope(const IpcReply& reply) {
  std::string out;
  if (reply) {
    out = "{\"ok\":";
    core::append_json_string(out, *reply);
  } else {
    out = "{\"error\":";
    out += core::print_json_value(reply.error());
  }
  out += '}';
  return out;
}

bool equals_ignoring_case(const char* text, std::string_view expected) {
  return text != nullptr && std::string_view(text).size() == expected.size() &&
         g_ascii_strncasecmp(text, expected.data(), expected.size()) == 0;
}

// True for an address of the application's own origin, and for the empty
// documents a frame starts with (they take the origin of their parent).
bool is_own_navigation(const char* address) {
  if (address == nullptr) return false;
  const std::string_view text(address);
  if (text == "about:blank" || text == "about:srcdoc") return true;
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const bool own = equals_ignoring_case(g_uri_get_scheme(uri), kAppScheme) &&
                   equals_ignoring_case(g_uri_get_host(uri), kAppHost) && g_uri_get_port(uri) == -1;
  g_uri_unref(uri);
  return own;
}

// The kinds a permission request asks for; empty for a request that maps
// to no single kind we know, which is refused.
std::vector<PermissionKind> permission_kinds(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return {PermissionKind::Other};
    std::vector<PermissionKind> kinds;
    if (webkit_user_media_permission_is_for_audio_device(media)) kinds.push_back(PermissionKind::Microphone);
    if (webkit_user_media_permission_is_for_video_device(media)) kinds.push_back(PermissionKind::Camera);
    if (kinds.empty()) kinds.push_back(PermissionKind::Other);
    return kinds;
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return {PermissionKind::Location};
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return {PermissionKind::Notifications};
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return {PermissionKind::ClipboardRead};
  // Pointer lock, device labels, media keys, storage access, media plugins.
  return {PermissionKind::Other};
}

// The answer channel of one script message: the reply object WebKit gave
// us and the script context to make the answer value in. Both are GObjects
// of the main thread, so they are only touched and released there.
struct PendingReply {
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* context = nullptr;
  std::atomic<bool> answered{false};

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  ~PendingReply() {
    if (reply == nullptr) return;
    // Never answered and dropped, possibly on a worker thread.
    auto* r = reply;
    auto* c = context;
    on_main_thread([r, c] {
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    });
  }

  // Main thread only.
  void deliver(const std::string& envelope) {
    JSCValue* value = jsc_value_new_string(context, envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
    reply = nullptr;
    context = nullptr;
  }
};

IpcResponder make_responder(std::shared_ptr<PendingReply> pending) {
  return [pending = std::move(pending)](IpcReply reply) {
    if (pending->answered.exchange(true)) return;
    auto envelope = reply_envelope(reply);
    on_main_thread([pending, envelope = std::move(envelope)] { pending->deliver(envelope); });
  };
}

// The text of a chosen place that is no file of this machine (a place
// reached through a network location the desktop mounts only for itself).
constexpr std::string_view kNotAFilePathText = "The chosen place is not a file on this computer.";

// One open save dialog and the answer it owes.
struct SaveChooser {
  GtkFileChooserNative* native = nullptr;
  SavePlaceResponder answer;
};

class GtkHost final : public WebHost, public std::enable_shared_from_this<GtkHost> {
 public:
  explicit GtkHost(GtkHostOptions options) : options_(std::move(options)), token_(app::new_uuid_text()) {}

  int run(ShellHandlers handlers) override;
  void emit(std::string_view event, const nlohmann::json& payload) override;
  void request_exit(int status) override;
  bool open_with_default_handler(const std::string& address) override;
  void ask_save_place(SaveFileQuestion question, SavePlaceResponder answer) override;
  // The window always shows one of our pages, which listens for events.
  bool has_listener() const override { return true; }

 private:
  bool build_window();
  void tear_down();
  void quit(int status);
  void exit_requested(int status);
  void on_ready();
  void on_script_message(JSCValue* value, WebKitScriptMessageReply* reply);
  void on_scheme_request(WebKitURISchemeRequest* request);
  bool on_permission_request(WebKitPermissionRequest* request);
  std::string page_address() const;
  void show_save_chooser(const SaveFileQuestion& question, SavePlaceResponder answer);
  void end_save_chooser(SaveChooser* chooser, SavePlaceAnswer answer);

  static gboolean window_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  static void window_destroyed(GtkWidget*, gpointer self);
  static gboolean script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                 gpointer self);
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer self);
  static gboolean permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  static gboolean unix_signal(gpointer self);
  static void save_chooser_response(GtkNativeDialog* dialog, gint response, gpointer self);

  GtkHostOptions options_;
  const std::string token_;
  // Main thread only from here on.
  ShellHandlers handlers_;
  bool started_ = false;
  bool running_ = false;
  bool quitting_ = false;
  int exit_status_ = 0;
  int signals_received_ = 0;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  std::vector<guint> signal_sources_;
  std::vector<std::unique_ptr<SaveChooser>> save_choosers_;
};

int GtkHost::run(ShellHandlers handlers) {
  if (started_) return kStartFailureStatus;
  started_ = true;
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("Kelvra could not start: the window system could not be opened (no display?)\n", stderr);
    return kNotBuiltStatus;
  }
  handlers_ = std::move(handlers);
  if (!build_window()) {
    tear_down();
    std::fputs("Kelvra could not start: the window could not be made\n", stderr);
    return kNotBuiltStatus;
  }
  for (const int number : {SIGINT, SIGTERM}) signal_sources_.push_back(g_unix_signal_add(number, unix_signal, this));
  // The ready step runs before anything else the loop handles: the page
  // starts loading inside the same callback, so no IPC call can arrive
  // before the shell is set up.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        static_cast<GtkHost*>(self)->on_ready();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  running_ = true;
  gtk_main();
  running_ = false;
  tear_down();
  return exit_status_;
}

bool GtkHost::build_window() {
  if (options_.page_data_folder || options_.page_cache_folder) {
    const std::string data = options_.page_data_folder ? options_.page_data_folder->string() : std::string();
    const std::string cache = options_.page_cache_folder ? options_.page_cache_folder->string() : std::string();
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.empty() ? nullptr : data.c_str(),
        "base-cache-directory", cache.empty() ? nullptr : cache.c_str(), nullptr));
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
  } else {
    context_ = webkit_web_context_new();
  }
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(
      context_, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer self) { static_cast<GtkHost*>(self)->on_scheme_request(request); },
      this, nullptr);
  // A secure context is what camera, microphone and crypto.subtle need;
  // CORS lets module scripts and fetch load from the scheme.
  auto* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  content_ = webkit_user_content_manager_new();
  std::string script(kGtkBridgeScript);
  script.replace(script.find(kGtkBridgeTokenPlaceholder), kGtkBridgeTokenPlaceholder.size(), token_);
  auto* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
  const std::string handler_name(kGtkBridgeHandlerName);
  const std::string signal_name = "script-message-with-reply-received::" + handler_name;
  g_signal_connect(content_, signal_name.c_str(), G_CALLBACK(script_message), this);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_, handler_name.c_str(),
                                                                              nullptr)) {
    std::fputs("kelvra: the page bridge could not be registered\n", stderr);
    return false;
  }

  auto* settings = webkit_settings_new();
  webkit_settings_set_enable_media_stream(settings, TRUE);
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                           content_, "settings", settings, nullptr));
  g_object_unref(settings);
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(decide_policy), this);
  g_signal_connect(web_view_, "permission-request", G_CALLBACK(permission_request), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, options_.title.c_str());
  if (options_.width > 0 && options_.height > 0) gtk_window_set_default_size(window, options_.width, options_.height);
  // The minimum applies to the page's area, the window's inner size.
  if (options_.min_width > 0 || options_.min_height > 0) {
    gtk_widget_set_size_request(GTK_WIDGET(web_view_), options_.min_width > 0 ? options_.min_width : -1,
                                options_.min_height > 0 ? options_.min_height : -1);
  }
  gtk_window_set_resizable(window, options_.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(window, options_.decorated ? TRUE : FALSE);
  gtk_window_set_deletable(window, options_.closable ? TRUE : FALSE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(window_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(window_destroyed), this);
  if (options_.visible) gtk_widget_show_all(window_);
  return true;
}

void GtkHost::tear_down() {
  // Questions still open when the loop ends are answered as declined, so
  // nobody waits for them.
  while (!save_choosers_.empty()) {
    end_save_chooser(save_choosers_.back().get(), SavePlace{});
  }
  for (const guint source : signal_sources_) g_source_remove(source);
  signal_sources_.clear();
  if (content_ != nullptr) {
    g_signal_handlers_disconnect_by_data(content_, this);
    const std::string handler_name(kGtkBridgeHandlerName);
    webkit_user_content_manager_unregister_script_message_handler(content_, handler_name.c_str());
  }
  if (web_view_ != nullptr) g_signal_handlers_disconnect_by_data(web_view_, this);
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
  window_ = nullptr;
  web_view_ = nullptr;
  if (content_ != nullptr) g_object_unref(content_);
  content_ = nullptr;
  // The scheme handler holds `this`; the context outlives nothing that could
  // still call it once the web view is gone.
  if (context_ != nullptr) g_object_unref(context_);
  context_ = nullptr;
}

void GtkHost::quit(int status) {
  if (quitting_) return;
  quitting_ = true;
  exit_status_ = status;
  if (running_) gtk_main_quit();
}

void GtkHost::exit_requested(int status) {
  if (quitting_ || !running_) return;
  if (handlers_.exit_requested && !handlers_.exit_requested()) return;
  quit(status);
}

void GtkHost::on_ready() {
  if (web_view_ != nullptr) webkit_web_view_load_uri(web_view_, options_.entry_address.c_str());
  if (!handlers_.ready) return;
  auto outcome = handlers_.ready();
  if (!outcome) {
    std::fprintf(stderr, "%s\n", outcome.error().c_str());
    quit(kStartFailureStatus);
  }
}

std::string GtkHost::page_address() const {
  if (web_view_ == nullptr) return {};
  const char* address = webkit_web_view_get_uri(web_view_);
  return address == nullptr ? std::string() : std::string(address);
}

void GtkHost::on_script_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  auto respond = make_responder(std::make_shared<PendingReply>(reply, jsc_value_get_context(value)));
  const auto refuse = [&respond](std::string text) { respond(std::unexpected(nlohmann::json(std::move(text)))); };

  std::optional<nlohmann::json> message;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    if (auto parsed = core::parse_json_value(text); parsed && parsed->is_object()) message = std::move(*parsed);
    g_free(text);
  }
  const auto name = message ? message->find("name") : nlohmann::json::iterator{};
  if (!message || name == message->end() || !name->is_string()) return refuse(std::string(kUnreadableMessageText));

  IpcRequest request;
  request.name = name->get_ref<const std::string&>();
  const auto token = message->find("token");
  const bool from_bridge = token != message->end() && token->is_string() && *token == token_;
  // Only the top frame holds the token; another frame is judged as no page
  // of ours, whatever it shows.
  const std::string address = from_bridge ? page_address() : std::string();
  std::optional<std::string> refusal;
  if (options_.permission) refusal = options_.permission(address, request.name);
  if (!refusal && !from_bridge) refusal = acl_refusal_text(request.name);
  if (refusal) return refuse(std::move(*refusal));

  if (const auto bytes = message->find("bytes"); bytes != message->end() && bytes->is_boolean()) {
    request.bytes_payload = bytes->get<bool>();
  }
  if (const auto payload = message->find("payload"); payload != message->end() && !request.bytes_payload) {
    request.payload = std::move(*payload);
  }
  const std::string name_text = request.name;
  if (!handlers_.dispatch || !handlers_.dispatch(std::move(request), respond)) {
    refuse(unknown_command_text(name_text));
  }
}

void GtkHost::on_scheme_request(WebKitURISchemeRequest* request) {
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string path = raw_path == nullptr || *raw_path == '\0' ? std::string("/") : std::string(raw_path);
  PageResponse page;
  if (options_.pages) {
    page = options_.pages(path);
  } else {
    page.status = kNoPageStatus;
    page.media_type = "text/plain";
  }
  GBytes* bytes = g_bytes_new(page.body.data(), page.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(page.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(page.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, page.media_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, std::string(kContentTypeHeader).c_str(), page.media_type.c_str());
  if (page.content_security_policy) {
    soup_message_headers_append(headers, std::string(kContentSecurityPolicyHeader).c_str(),
                                page.content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

bool GtkHost::on_permission_request(WebKitPermissionRequest* request) {
  const auto kinds = permission_kinds(request);
  const std::string address = page_address();
  bool granted = static_cast<bool>(handlers_.permission);
  for (const auto kind : kinds) {
    if (!granted) break;
    granted = handlers_.permission(address, kind);
  }
  if (granted) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return true;
}

gboolean GtkHost::window_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  auto* host = static_cast<GtkHost*>(self);
  if (host->quitting_ || !host->handlers_.close_requested) return FALSE;
  return host->handlers_.close_requested() ? FALSE : TRUE;
}

void GtkHost::window_destroyed(GtkWidget*, gpointer self) {
  auto* host = static_cast<GtkHost*>(self);
  host->window_ = nullptr;
  host->web_view_ = nullptr;
  // The last window is gone: that asks for the exit. A refused exit keeps
  // the program running without a window until the shell asks again.
  host->exit_requested(0);
}

gboolean GtkHost::script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                 gpointer self) {
  static_cast<GtkHost*>(self)->on_script_message(value, reply);
  return TRUE;
}

gboolean GtkHost::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (is_own_navigation(address)) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // Links the page wants opened elsewhere go through the shell's
      // open_external_link command, never through the web view.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean GtkHost::permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer self) {
  return static_cast<GtkHost*>(self)->on_permission_request(request) ? TRUE : FALSE;
}

gboolean GtkHost::unix_signal(gpointer self) {
  auto* host = static_cast<GtkHost*>(self);
  // The first interrupt asks for the exit like any other request; a second
  // one means it, even while the page still holds the exit.
  if (++host->signals_received_ == 1) {
    host->exit_requested(0);
  } else if (!host->quitting_ && host->running_) {
    if (host->handlers_.exit_forced) host->handlers_.exit_forced();
    host->quit(0);
  }
  return G_SOURCE_CONTINUE;
}

void GtkHost::emit(std::string_view event, const nlohmann::json& payload) {
  on_main_thread([weak = weak_from_this(), script = emit_script(event, payload)] {
    auto host = weak.lock();
    if (!host || host->web_view_ == nullptr) return;
    webkit_web_view_evaluate_javascript(host->web_view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  });
}

void GtkHost::request_exit(int status) {
  on_main_thread([weak = weak_from_this(), status] {
    if (auto host = weak.lock()) host->exit_requested(status);
  });
}

void GtkHost::ask_save_place(SaveFileQuestion question, SavePlaceResponder answer) {
  on_main_thread([weak = weak_from_this(), question = std::move(question), answer = std::move(answer)]() mutable {
    auto host = weak.lock();
    if (!host || !host->running_ || host->quitting_) {
      answer(SavePlace{});
      return;
    }
    host->show_save_chooser(question, std::move(answer));
  });
}

void GtkHost::show_save_chooser(const SaveFileQuestion& question, SavePlaceResponder answer) {
  // Modal to the main window while it is there; once it is gone the dialog
  // still opens, on its own.
  GtkWindow* parent = window_ != nullptr ? GTK_WINDOW(window_) : nullptr;
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, question.suggested_name.c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, question.filter_name.c_str());
  gtk_file_filter_add_pattern(filter, ("*." + question.filter_extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);

  auto owned = std::make_unique<SaveChooser>();
  owned->native = native;
  owned->answer = std::move(answer);
  save_choosers_.push_back(std::move(owned));
  g_signal_connect(native, "response", G_CALLBACK(save_chooser_response), this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void GtkHost::end_save_chooser(SaveChooser* chooser, SavePlaceAnswer answer) {
  const auto found = std::find_if(save_choosers_.begin(), save_choosers_.end(),
                                  [chooser](const auto& open) { return open.get() == chooser; });
  if (found == save_choosers_.end()) return;
  std::unique_ptr<SaveChooser> ended = std::move(*found);
  save_choosers_.erase(found);
  g_signal_handlers_disconnect_by_data(ended->native, this);
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(ended->native));
  g_object_unref(ended->native);
  ended->answer(std::move(answer));
}

void GtkHost::save_chooser_response(GtkNativeDialog* dialog, gint response, gpointer self) {
  auto* host = static_cast<GtkHost*>(self);
  const auto found = std::find_if(host->save_choosers_.begin(), host->save_choosers_.end(),
                                  [dialog](const auto& open) { return GTK_NATIVE_DIALOG(open->native) == dialog; });
  if (found == host->save_choosers_.end()) return;
  SavePlaceAnswer answer = SavePlace{};
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    char* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path != nullptr) {
      answer = SavePlace{SavePlaceKind::ChosenPath, std::filesystem::path(path)};
    } else {
      answer = std::unexpected(std::string(kNotAFilePathText));
    }
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  host->end_save_chooser(found->get(), std::move(answer));
}

bool GtkHost::open_with_default_handler(const std::string& address) {
  GError* error = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  return opened;
}

}  // namespace

WebHostHandle make_gtk_host(GtkHostOptions options) { return std::make_shared<GtkHost>(std::move(options)); }

}  // namespace kelvra::desktop
