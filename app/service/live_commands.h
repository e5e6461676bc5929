#pragma once

// The commands of live spoken sessions with the product's service: begin a
// session, send it a turn, fetch the voice of a reply's part, have a
// recorded utterance heard, end, read, list and forget sessions, and read
// and keep the student's desk of tabs. The program keeps no session of its
// own: every change happens at the service, and each command sends one
// request on behalf of the open account.
//
// Arguments are read once, at the edge (app/commands/live_arms.h), into a
// record per command; the pass-through values (a turn, a part, the desk) go on as they came. A
// refusal of the service, of the network or of an argument check is an
// answer ({"ok": false, "refused": …}), never an error; only the local
// sign-out that a refusal may call for fails with one.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "core/json/json_box.h"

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

struct LiveListArgs {
  std::optional<std::int64_t> before;  // a whole number within 64 signed bits
};

struct LiveTurnArgs {
  std::optional<std::string> session;
  core::JsonBox turn;  // null when absent
};

struct LiveDeskKeepArgs {
  core::JsonBox desk;  // null when absent
};

struct LiveVoiceArgs {
  std::optional<std::string> session;
  core::JsonBox turn, part;  // null when absent
  std::string voice;          // the empty text unless a text
};

struct LiveHeardArgs {
  std::optional<std::string> session;
  std::string audio;                // base64, not yet decoded
  std::optional<std::string> kind;  // when a text
};

// "/v1/live/sessions", with "?before=" and the number when there is one.
std::string live_list_path(const LiveListArgs& args);

// The voice's media type: the reply's content type when it is present and
// visible ASCII, else kDefaultLiveVoiceType.
std::string live_voice_type(std::optional<std::string_view> content_type);

// `session` is the session argument when it is a valid session id, and
// absent otherwise: the commands about one session refuse without it.
Task<CommandAnswer> account_live_begin(ServiceHandle service);
Task<CommandAnswer> account_live_turn(ServiceHandle service, LiveTurnArgs read);
Task<CommandAnswer> account_live_voice(ServiceHandle service, LiveVoiceArgs read);
Task<CommandAnswer> account_live_heard(ServiceHandle service, LiveHeardArgs read);
Task<CommandAnswer> account_live_end(ServiceHandle service, std::optional<std::string> session);
Task<CommandAnswer> account_live_read(ServiceHandle service, std::optional<std::string> session);
Task<CommandAnswer> account_live_list(ServiceHandle service, LiveListArgs read);
Task<CommandAnswer> account_live_forget(ServiceHandle service, std::optional<std::string> session);
Task<CommandAnswer> account_live_desk(ServiceHandle service);
Task<CommandAnswer> account_live_desk_keep(ServiceHandle service, LiveDeskKeepArgs read);

}  // namespace kelvra::app
