#include "app/service/relay.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/file_descriptor.h"
#include "app/service/command_answer.h"
#include "app/store/ink.h"
#include "app/store/window_answers.h"
#include "core/json/format.h"
#include "core/json/parse.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRelayOfflineCode = "offline";
constexpr std::string_view kRelayOfflineMessage = "The service cannot be reached.";
constexpr std::string_view kRelayServiceCode = "service";
constexpr std::string_view kRelayServiceMessage = "Kelvra's service could not do this.";
constexpr std::uint16_t kRelaySuccessStatus = 200;
// The window store is private to the account, like the rest of its folder.
constexpr mode_t kWindowStoreMode = 0600;

constexpr std::array<std::string_view, 2> kWindowStoreSuffixes = {"", "-journal"};

// The four commands that read or write pages take longer than the rest.
bool takes_long(std::string_view name) {
  return name == "read_hand" || name == "extract_pages" || name == "mark_lines" || name == "write_page";
}

AppError relay_error(std::string_view code, std::string_view message) { return new_app_error(code, message); }

// Settles an answer: a success is kept and brings the service back online;
// an "offline" error takes it out of reach and answers the kept value when
// there is one.
Result<nlohmann::json> settle_relay_answer(NotebookService& service, const std::optional<fs::path>& folder,
                                           const std::optional<std::string>& key, Result<nlohmann::json> answer) {
  const bool kept = folder && key;
  if (answer) {
    if (kept) keep_answer(*folder, *key, *answer);
    if (service.service_offline.exchange(false)) service.events(nlohmann::json{{"kind", "network"}, {"online", true}});
    return answer;
  }
  if (answer.error().code != kRelayOfflineCode) return answer;
  if (!service.service_offline.exchange(true)) service.events(nlohmann::json{{"kind", "network"}, {"online", false}});
  if (kept) {
    if (auto value = read_kept_answer(*folder, *key)) return std::move(*value);
  }
  return answer;
}

// The service takes an ink edit with its whole active list; this device's
// window sends only the change. The list is made here from the notebook's
// current source as the service reads it (the view the window opens with),
// by the rules the local store keeps for a change, so both roads store the
// same edit. An edit that carries its list goes as it is; so does one whose
// notebook id is no text, for the service to refuse.
Task<Result<nlohmann::json>> with_whole_active_list(ServiceHandle service, nlohmann::json args) {
  if (!args.is_object()) co_return args;
  const auto payload = args.find("payload");
  const auto notebook_id = args.find("notebookId");
  if (payload == args.end() || !payload->is_object() || payload->contains("activeStrokeIds") ||
      notebook_id == args.end() || !notebook_id->is_string()) {
    co_return args;
  }
  nlohmann::json open_args = nlohmann::json::object();
  open_args["notebookId"] = *notebook_id;
  Result<nlohmann::json> view = co_await relay_notebook_command(service, "open_notebook", std::move(open_args));
  if (!view) co_return std::unexpected(std::move(view.error()));
  const nlohmann::json* listed = nullptr;
  if (view->is_object()) {
    const auto source = view->find("sourceRevision");
    if (source != view->end() && source->is_object()) {
      const auto ids = source->find("activeStrokeIds");
      if (ids != source->end()) listed = &*ids;
    }
  }
  std::vector<std::string> current;
  if (listed == nullptr || !listed->is_array()) {
    co_return std::unexpected(relay_error(kRelayServiceCode, kRelayServiceMessage));
  }
  for (const nlohmann::json& id : *listed) {
    if (!id.is_string()) co_return std::unexpected(relay_error(kRelayServiceCode, kRelayServiceMessage));
    current.push_back(id.get<std::string>());
  }
  auto active = ink_edit_active_list(read_ink_edit_change(*payload), current);
  if (!active) co_return std::unexpected(std::move(active.error()));
  (*payload)["activeStrokeIds"] = std::move(*active);
  payload->erase("removeStrokeIds");
  co_return args;
}

}  // namespace

bool is_relayable_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxRelayedNameLength) return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

bool is_kept_answer_command(std::string_view name) {
  if (name == "read_hand") return false;
  for (const std::string_view prefix : {"list_", "read_", "open_", "inspect_"}) {
    if (name.starts_with(prefix)) return true;
  }
  return name == "page_extraction_activity" || name == "global_tutor_activity" || name == "provider_status";
}

std::string kept_answer_key(std::string_view name, const nlohmann::json& args) {
  std::string key(name);
  key += ' ';
  if (args.is_object() && args.contains("commandId")) {
    nlohmann::json without = args;
    without.erase("commandId");
    core::append_json_value(key, without);
  } else {
    core::append_json_value(key, args);
  }
  return key;
}

Result<nlohmann::json> relay_reply_answer(const ServiceOutcome& outcome, std::string_view name) {
  if (!outcome) return std::unexpected(relay_error(kRelayOfflineCode, kRelayOfflineMessage));
  if (outcome->status != kRelaySuccessStatus)
    return std::unexpected(relay_error(kRelayServiceCode, kRelayServiceMessage));
  Result<nlohmann::json> value = read_service_envelope(outcome->body);
  if (!value) return value;
  // Every command answers a record, a list or nothing; a bare scalar is
  // never one of them.
  const bool scalar = value->is_number() || value->is_string() || value->is_boolean();
  const RelayedAnswerReader reader = find_relayed_answer_reader(name);
  if (scalar || (reader != nullptr && !reader(*value))) {
    return std::unexpected(relay_error(kRelayServiceCode, kRelayServiceMessage));
  }
  return value;
}

std::optional<StoreConnection> open_window_store(const fs::path& folder) {
  const fs::path path = resolve_app_file(folder, kWindowStoreFile);
  {
    // Made private before SQLite sees it: its journal takes the same mode.
    const FileDescriptor made(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kWindowStoreMode));
    if (made.get() < 0) return std::nullopt;
  }
  return store_open_window_answers(path.string());
}

std::optional<nlohmann::json> read_kept_answer(const fs::path& folder, std::string_view key) {
  if (key.size() > kMaxKeptKeyBytes) return std::nullopt;
  auto store = open_window_store(folder);
  if (!store) return std::nullopt;
  auto value = store_read_window_answer(*store, key);
  if (!value) return std::nullopt;
  auto parsed = core::parse_json_value(*value);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

void keep_answer(const fs::path& folder, std::string_view key, const nlohmann::json& value) {
  if (key.size() > kMaxKeptKeyBytes) return;
  std::string text = core::print_json_value(value);
  if (text.size() > kMaxKeptValueBytes) return;
  auto store = open_window_store(folder);
  if (!store) return;
  (void)store_keep_window_answer(*store, key, std::move(text), unix_time_now(), kMaxKeptAnswers);
}

void forget_window_store(const fs::path& folder) {
  const fs::path path = resolve_app_file(folder, kWindowStoreFile);
  for (const std::string_view suffix : kWindowStoreSuffixes) {
    fs::path file = path;
    file += suffix;
    std::error_code ignored;
    fs::remove(file, ignored);
  }
}

Task<Result<nlohmann::json>> relay_notebook_command(ServiceHandle service, std::string name, nlohmann::json args) {
  if (!is_relayable_name(name)) co_return std::unexpected(unknown_command_error());
  if (name == "apply_ink_edit") {
    auto filled = co_await with_whole_active_list(service, std::move(args));
    if (!filled) co_return std::unexpected(std::move(filled.error()));
    args = std::move(*filled);
  }
  const std::optional<fs::path> folder = current_account_folder(service->account);
  std::optional<std::string> key;
  if (folder && is_kept_answer_command(name)) key = kept_answer_key(name, args);

  Result<nlohmann::json> answer = std::unexpected(signed_out_error());
  std::optional<std::string> session = account_snapshot_state(service->account).session_token;
  if (service->account_client != nullptr && session) {
    ServiceRequest request{.method = HttpMethod::Post,
                           .path = std::string(kRelayPathPrefix) + name,
                           .body = std::move(args),
                           .timeout = takes_long(name) ? kRelayLongTimeout : kRelayTimeout,
                           .with_session = true,
                           .reply_limit = kMaxRelayReplyBytes,
                           .unread_body = UnreadBody::NullBody};
    const ServiceOutcome outcome =
        co_await send_service_request(service->account_client, std::move(request), std::move(session));
    if (is_signed_out_reply(outcome)) {
      // The next command finds the device signed out.
      (void)account_forget_session(service->account);
    } else {
      answer = relay_reply_answer(outcome, name);
    }
  }
  co_return settle_relay_answer(*service, folder, key, std::move(answer));
}

}  // namespace kelvra::app
