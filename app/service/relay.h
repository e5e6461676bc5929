#pragma once

// Notebook commands of a store that lives with the account's service. Once
// this device's pages were carried up, the device is a window onto them: the
// command runner hands every command but the device's own to
// `relay_notebook_command`, which sends it to the service and answers what
// the service answered, as a local handler would.
//
// The last answer of every read is kept in the account folder's
// "window.sqlite3", so that reads still answer while the service is out of
// reach; the front end hears of the service going out of reach and coming
// back through one "network" event per change.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/providers/account_requests.h"
#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

inline constexpr std::string_view kWindowStoreFile = "window.sqlite3";
inline constexpr std::string_view kRelayPathPrefix = "/v1/notebook/";
// A name becomes the last segment of the request path: only lower-case
// letters and underscores, at most this many, go there.
inline constexpr std::size_t kMaxRelayedNameLength = 64;
// The service's answer to one command; a page of photographs is the
// largest. Past this the reply is not read, and the command fails.
inline constexpr std::size_t kMaxRelayReplyBytes = 8 << 20;
// Commands that read or write pages wait longer than the others.
inline constexpr std::chrono::seconds kRelayTimeout{15};
inline constexpr std::chrono::seconds kRelayLongTimeout{60};
// The window store keeps the answers a student may read again offline: a
// larger answer or key is not kept, and past this many rows the oldest go.
inline constexpr std::size_t kMaxKeptValueBytes = 1 << 20;
inline constexpr std::size_t kMaxKeptKeyBytes = 64 << 10;
inline constexpr std::int64_t kMaxKeptAnswers = 2000;

// Whether the name may go into a request path.
bool is_relayable_name(std::string_view name);

// The reads whose last answer is kept: names beginning "list_", "read_",
// "open_" or "inspect_", but not "read_hand"; and the three activity reads.
bool is_kept_answer_command(std::string_view name);

// The name, one space and the compact JSON of `args` (an object without its
// top-level "commandId", its keys in byte order): two calls that differ only
// in their command id share one kept answer.
std::string kept_answer_key(std::string_view name, const nlohmann::json& args);

// Whether a value is the answer a command gives in process: its own answer
// record, read by the record's reader.
using RelayedAnswerReader = bool (*)(const nlohmann::json& value);

// The reader of a name's answer, or none when the command's answer has no
// record of its own. Declared here and defined beside the command table
// (app/commands), whose records and arms the readers know.
RelayedAnswerReader find_relayed_answer_reader(std::string_view name);

// The answer of one relayed command from the service's reply: none is
// "offline"; a status other than 200 is "service"; a 200 reply is read as
// the service's envelope (read_service_envelope), and its value as the
// command's own answer: a bare number, text or truth value, or a value the
// command's reader does not take, is the service's failure ("service"). A
// reply that signs the device out is the caller's to see first.
Result<nlohmann::json> relay_reply_answer(const ServiceOutcome& outcome, std::string_view name);

// The window store of an account folder. Each read and write opens it and
// closes it again; none of its failures reaches the caller: a read that
// fails finds nothing, a write that fails is dropped.
std::optional<StoreConnection> open_window_store(const std::filesystem::path& folder);
std::optional<nlohmann::json> read_kept_answer(const std::filesystem::path& folder, std::string_view key);
void keep_answer(const std::filesystem::path& folder, std::string_view key, const nlohmann::json& value);
// Removes the window store (its journal too); failures are ignored.
void forget_window_store(const std::filesystem::path& folder);

// Sends the command to the account's service and answers its answer. Without
// a session (or a service) nothing is sent and the answer is "signed_out"; a
// reply that says the session is over signs the device out here first. A
// name that may not go into a path is "unknown_command", and nothing is sent.
Task<Result<nlohmann::json>> relay_notebook_command(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
