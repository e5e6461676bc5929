/*
 * Answers an account's notebook requests either with a long-lived event stream or by running the
 * command on a real notebook service over the account's own temporary folder. Services are made at
 * an account's first command and kept; each one's event sink writes to that account's open
 * streams. One mutex in State guards the services, the streams and the settings, so a command has
 * to run with it released: its events take the same lock. Settings for new services or streams act
 * at creation, which makes the order of control calls matter.
 */
#include "app/testing/fake_relay.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/service_entry.h"
#include "app/providers/provider_http_client.h"
#include "app/providers/test_provider_origin.h"
#include "app/testing/temp_folder.h"
#include "core/json/format.h"

namespace kelvra::app::testing {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFakeEventsPath = "/v1/notebook/events";

struct FakeEventStream {
  std::string account;
  std::shared_ptr<FakeBodyStream> body;
};

// The envelope of a command's answer, its value written as the program
// writes its replies.
FakeResponse envelope_response(const CommandAnswer& answer) {
  // The success text is assembled by hand so that the value is appended straight into it: a value
  // of 3 gives {"ok":true,"value":3}.
  std::string text;
  if (answer) {
    text = R"({"ok":true,"value":)";
    core::append_json_value(text, *answer);
    text += '}';
  } else {
    nlohmann::json error = {{"code", answer.error().code}, {"message", answer.error().message}};
    if (answer.error().until) error["until"] = *answer.error().until;
    text = core::print_json_value(nlohmann::json{{"ok", false}, {"error", std::move(error)}});
  }
  // A failed command gets no status of its own here, so a client has to read "ok" to tell the two
  // apart.
  FakeResponse response;
  response.headers = {{"Content-Type", "application/json"}};
  response.chunks = {std::move(text)};
  return response;
}

// Refuses the request itself, before any command has run. "error" is a bare string here, as in
// {"error":"method"}, not the object with code and message that envelope_response writes.
FakeResponse fake_refusal(unsigned status, std::string_view error) {
  FakeResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json"}};
  response.chunks = {nlohmann::json{{"error", error}}.dump()};
  return response;
}

}  // namespace

struct FakeRelay::State {
  // First, so that it is destroyed last: the services below work on files in this folder.
  TempFolder root;
  mutable std::mutex mutex;
  mutable std::condition_variable streams_changed;
  std::map<std::string, ServiceHandle, std::less<>> services;  // by account
  std::vector<FakeEventStream> streams;
  // Kept for streams opened later; those already open are told directly by set_events_silent.
  bool silent = false;
  std::optional<std::string> page_reader;  // its origin
  std::chrono::milliseconds comment_interval = kFakeEventCommentInterval;
  // Last, so that it stops first: a task still running sends its events
  // through the lock above.
  ServiceRunTime run_time;

  fs::path folder_of(std::string_view account) const { return root.path() / account; }

  // The service's provider settings: only its page reader, when it has one.
  ProviderSettings service_providers() const {
    // Reads page_reader, so the caller holds the lock, as service_of does.
    ProviderSettings providers;
    if (!page_reader) return providers;
    providers.mathpix_application_id = std::string(kFakeServiceMathpixId);
    providers.mathpix_application_key = std::string(kFakeServiceMathpixKey);
    aim_provider_endpoints_at(providers, *page_reader);
    providers.http_client = build_provider_http_client(ProviderHttpClientOptions{.allow_plain_loopback = true});
    return providers;
  }

  // The caller holds the lock. Closed streams leave the list only here, at the next broadcast or
  // opening, so whoever counts streams has to ask each body whether it is open.
  void drop_closed_streams() {
    std::erase_if(streams, [](const FakeEventStream& stream) { return !stream.body->open(); });
  }

  // Takes the lock itself, and the mutex is not recursive, so no caller may hold it. Writing under
  // the lock gives all streams of an account the same order of events.
  void broadcast(const std::string& account, const std::string& bytes) {
    std::lock_guard lock(mutex);
    drop_closed_streams();
    for (const FakeEventStream& stream : streams) {
      if (stream.account == account) stream.body->write(bytes);
    }
  }

  // The account's notebook service, made over its folder at the first use.
  // Its events go to the account's streams as the service sends them.
  ServiceHandle service_of(const std::string& account) {
    // Held until the service is in the map, so two first commands at once cannot make two services
    // over one folder.
    std::lock_guard lock(mutex);
    if (const auto found = services.find(account); found != services.end()) return found->second;
    // An account that never carried a store up starts with an empty one,
    // as at the service.
    std::error_code ignored;
    std::filesystem::create_directories(folder_of(account), ignored);
    // The sink keeps a plain pointer to this State, which therefore has to outlive the services.
    // The blank line after the data ends the event for a server-sent event reader.
    EventSink sink([this, account](const nlohmann::json& event) {
      broadcast(account, "data: " + core::print_json_value(event) + "\n\n");
    });
    auto made = new_notebook_service(service_providers(), std::move(sink),
                                     AccountState(folder_of(account), AccountFiles::None), run_time);
    // A failure is not remembered: the account's next command tries again.
    if (!made) return nullptr;
    services.emplace(account, *made);
    return *made;
  }

  FakeResponse run_command(const std::string& account, std::string name, const nlohmann::json& body) {
    ServiceHandle service = service_of(account);
    if (service == nullptr) return fake_refusal(500, "store");
    // service_of has released the lock by now. Holding it across the run would deadlock as soon as
    // the command sent an event through broadcast.
    return envelope_response(run_time.run(run_service_command(std::move(service), std::move(name), body)));
  }

  FakeResponse open_stream(const std::string& account) {
    std::lock_guard lock(mutex);
    auto body = std::make_shared<FakeBodyStream>(comment_interval, std::string(kFakeEventComment));
    // Done under the same lock as the listing below, so a concurrent set_events_silent either
    // finds this stream in the list or has already changed the flag read here.
    body->set_quiet(silent);
    drop_closed_streams();
    streams.push_back(FakeEventStream{account, body});
    streams_changed.notify_all();
    FakeResponse response;
    response.headers = {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    response.stream = std::move(body);
    return response;
  }
};

FakeRelay::FakeRelay() : state_(std::make_unique<State>()) {}

FakeRelay::~FakeRelay() {
  end_event_streams();
  // Takes the services out under the lock but destroys them at the end of this body, after the
  // lock is released and while State still exists. An event sent during their teardown can then
  // still pass through broadcast.
  std::map<std::string, ServiceHandle, std::less<>> services;
  {
    std::lock_guard lock(state_->mutex);
    services.swap(state_->services);
  }
}

FakeResponse FakeRelay::answer(const std::string& account, const RecordedRequest& request, std::string_view path,
                               const nlohmann::json& body) {
  // Tested first because this path carries the command prefix too; otherwise "events" would be run
  // as a command.
  if (path == kFakeEventsPath) {
    if (request.method != "GET") return fake_refusal(405, "method");
    return state_->open_stream(account);
  }
  if (request.method != "POST") return fake_refusal(405, "method");
  // "/v1/notebook/extract_pages" runs "extract_pages". The path must begin with the prefix, since
  // substr throws when the start lies past the end.
  return state_->run_command(account, std::string(path.substr(kFakeNotebookPathPrefix.size())), body);
}

void FakeRelay::set_account_store(std::string_view account, const fs::path& database_file) {
  {
    // The old store closes with its service.
    std::lock_guard lock(state_->mutex);
    state_->services.erase(std::string(account));
  }
  const fs::path folder = state_->folder_of(account);
  std::error_code error;
  fs::create_directories(folder, error);
  const fs::path store = folder / "notebooks.sqlite3";
  // SQLite would take a log left by the old store as belonging to the new file, so both side files
  // go before the copy.
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(fs::path(store.string() + suffix), error);
  fs::copy_file(database_file, store, fs::copy_options::overwrite_existing, error);
}

// A service already made keeps its old settings. Call this before the account's first command, or
// before set_account_store, which drops the service.
void FakeRelay::set_page_reader(std::string origin) {
  std::lock_guard lock(state_->mutex);
  state_->page_reader = std::move(origin);
}

fs::path FakeRelay::account_folder(std::string_view account) const { return state_->folder_of(account); }

// No framing is added: the caller writes "data:" and the closing blank line, or leaves them out to
// send a broken event.
void FakeRelay::send_event_bytes(std::string_view account, std::string bytes) {
  state_->broadcast(std::string(account), bytes);
}

void FakeRelay::set_events_silent(bool silent) {
  std::lock_guard lock(state_->mutex);
  state_->silent = silent;
  for (const FakeEventStream& stream : state_->streams) stream.body->set_quiet(silent);
}

void FakeRelay::set_comment_interval(std::chrono::milliseconds interval) {
  std::lock_guard lock(state_->mutex);
  state_->comment_interval = interval;
}

void FakeRelay::end_event_streams() {
  std::lock_guard lock(state_->mutex);
  for (const FakeEventStream& stream : state_->streams) stream.body->end();
  state_->streams.clear();
  state_->streams_changed.notify_all();
}

bool FakeRelay::wait_for_event_streams(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  // The condition is tested before the first wait, so enough open streams return true at once.
  // More than `count` also satisfies it; false means the time ran out.
  return state_->streams_changed.wait_for(lock, timeout, [&] {
    std::size_t open = 0;
    for (const FakeEventStream& stream : state_->streams) open += stream.body->open() ? 1 : 0;
    return open >= count;
  });
}

std::size_t FakeRelay::open_event_streams() const {
  std::lock_guard lock(state_->mutex);
  std::size_t open = 0;
  for (const FakeEventStream& stream : state_->streams) open += stream.body->open() ? 1 : 0;
  return open;
}

}  // namespace kelvra::app::testing
