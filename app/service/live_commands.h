#pragma once

// The commands of live spoken sessions with the product's service: begin a
// session, send it a turn, fetch the voice of a reply's part, have a
// recorded utterance heard, end, read, list and forget sessions, and read
// and keep the student's desk of tabs. The program keeps no session of its
// own: every change happens at the service, and each command sends one
// request on behalf of the open account.
//
// Arguments are read once, at the edge, into a record per command; the
// pass-through values (a turn, a part, the desk) go on as they came. A
// refusal of the service, of the network or of an argument check is an
// answer ({"ok": false, "refused": …}), never an error; only the local
// sign-out that a refusal may call for fails with one.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/service/command_runner.h"

namespace kelvra::app {

// A session's id: 32 ASCII hexadecimal digits, either case.
inline constexpr std::size_t kLiveSessionIdDigits = 32;
// A session's requests wait this long; a turn, a voice and a recording,
// which the service answers by composing, speaking or hearing, longer.
inline constexpr std::chrono::seconds kLiveRequestTimeout{15};
inline constexpr std::chrono::seconds kLiveSpeechTimeout{90};
// What a voice answers when the service names no type of its own.
inline constexpr std::string_view kDefaultLiveVoiceType = "audio/mpeg";

bool is_live_session_id(std::string_view text);
// The `session` argument when it is a valid session id.
std::optional<std::string> read_live_session(const nlohmann::json& args);

struct LiveListArgs {
  std::optional<std::int64_t> before;  // a whole number within 64 signed bits
};

struct LiveTurnArgs {
  std::optional<std::string> session;
  nlohmann::json turn;  // null when absent
};

struct LiveDeskKeepArgs {
  nlohmann::json desk;  // null when absent
};

struct LiveVoiceArgs {
  std::optional<std::string> session;
  nlohmann::json turn, part;  // null when absent
  std::string voice;          // the empty text unless a text
};

struct LiveHeardArgs {
  std::optional<std::string> session;
  std::string audio;                // base64, not yet decoded
  std::optional<std::string> kind;  // when a text
};

LiveListArgs read_live_list_args(const nlohmann::json& args);
LiveTurnArgs read_live_turn_args(const nlohmann::json& args);
LiveDeskKeepArgs read_live_desk_keep_args(const nlohmann::json& args);
LiveVoiceArgs read_live_voice_args(const nlohmann::json& args);
LiveHeardArgs read_live_heard_args(const nlohmann::json& args);

// "/v1/live/sessions", with "?before=" and the number when there is one.
std::string live_list_path(const LiveListArgs& args);

// The voice's media type: the reply's content type when it is present and
// visible ASCII, else kDefaultLiveVoiceType.
std::string live_voice_type(std::optional<std::string_view> content_type);

Task<CommandAnswer> account_live_begin(ServiceHandle service, nlohmann::json args);
Task<CommandAnswer> account_live_turn(ServiceHandle service, nlohmann::json args);
Task<CommandAnswer> account_live_voice(ServiceHandle service, nlohmann::json args);
Task<CommandAnswer> account_live_heard(ServiceHandle service, nlohmann::json args);
Task<CommandAnswer> account_live_end(ServiceHandle service, nlohmann::json args);
Task<CommandAnswer> account_live_read(ServiceHandle service, nlohmann::json args);
Task<CommandAnswer> account_live_list(ServiceHandle service, nlohmann::json args);
Task<CommandAnswer> account_live_forget(ServiceHandle service, nlohmann::json args);
Task<CommandAnswer> account_live_desk(ServiceHandle service, nlohmann::json args);
Task<CommandAnswer> account_live_desk_keep(ServiceHandle service, nlohmann::json args);

}  // namespace kelvra::app
