/*
 * Turns the JSON arguments of the live session and listening commands into typed records. The
 * readers report no error of their own: absent text becomes an empty string or an empty optional,
 * and the turn, part and desk values are handed on as JSON. The code that takes a record therefore
 * has to deal with empty values itself.
 */
#include "app/commands/live_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The type is tested first because get<bool> throws on a value of another type; the number 1 and
// the text "true" both count as false.
bool is_listen_flag(const json& args, std::string_view key) {
  const json& value = core::json_member_or_null(args, key);
  return value.is_boolean() && value.get<bool>();
}

}  // namespace

// A malformed id gives the same empty result as an absent one, so the caller cannot tell them
// apart.
std::optional<std::string> read_live_session(const json& args) {
  std::optional<std::string> session = core::json_optional_text(args, "session");
  if (!session || !is_live_session_id(*session)) return std::nullopt;
  return session;
}

LiveListArgs read_live_list_args(const json& args) {
  return {core::json_as_signed(core::json_member_or_null(args, "before"))};
}

LiveTurnArgs read_live_turn_args(const json& args) {
  return {read_live_session(args), core::json_member_or_null(args, "turn")};
}

LiveDeskKeepArgs read_live_desk_keep_args(const json& args) { return {core::json_member_or_null(args, "desk")}; }

LiveVoiceArgs read_live_voice_args(const json& args) {
  return {read_live_session(args), core::json_member_or_null(args, "turn"), core::json_member_or_null(args, "part"),
          core::json_optional_text(args, "voice").value_or(std::string())};
}

LiveHeardArgs read_live_heard_args(const json& args) {
  return {read_live_session(args), core::json_optional_text(args, "audio").value_or(std::string()),
          core::json_optional_text(args, "kind")};
}

// Audio is read in the last branch alone: {take: true, done: true, audio: "x"} gives Take and
// leaves the audio unset.
ListenSendArgs read_listen_send_args(const json& args) {
  ListenSendArgs read;
  read.stream = core::json_optional_text(args, "stream").value_or(std::string());
  if (is_listen_flag(args, "take")) {
    read.kind = ListenSendKind::Take;
  } else if (is_listen_flag(args, "done")) {
    read.kind = ListenSendKind::Done;
  } else {
    read.kind = ListenSendKind::Audio;
    read.audio = core::json_optional_text(args, "audio").value_or(std::string());
  }
  return read;
}

ListenStreamArgs read_listen_stream_args(const json& args) {
  return {core::json_optional_text(args, "stream").value_or(std::string())};
}

}  // namespace kelvra::app
