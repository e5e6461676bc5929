#pragma once

// The edge of the live sessions (app/service/live_commands.h) and of their
// listening streams (app/service/live_listen.h): the readers of their
// commands' arguments into the commands' records, the pass-through values
// (a turn, a part, the desk) as they came. Each command runs through the
// account forward (app/commands/account_arms.h) with its reader.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/live_commands.h"
#include "app/service/live_listen.h"

namespace kelvra::app {

// The `session` argument when it is a valid session id.
std::optional<std::string> read_live_session(const nlohmann::json& args);

LiveListArgs read_live_list_args(const nlohmann::json& args);
LiveTurnArgs read_live_turn_args(const nlohmann::json& args);
LiveDeskKeepArgs read_live_desk_keep_args(const nlohmann::json& args);
LiveVoiceArgs read_live_voice_args(const nlohmann::json& args);
LiveHeardArgs read_live_heard_args(const nlohmann::json& args);

// `take` true before `done` true before `audio`; only the JSON value true
// counts.
ListenSendArgs read_listen_send_args(const nlohmann::json& args);
ListenStreamArgs read_listen_stream_args(const nlohmann::json& args);

}  // namespace kelvra::app
