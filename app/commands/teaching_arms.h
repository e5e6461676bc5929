#pragma once

// The runner's arms of the help and teaching commands
// (app/service/teaching_commands.h): each reads its command's arguments once
// into the command's record, a text being the argument when it is a JSON
// string and the empty text otherwise, and the pass-through values as they
// came. The account's ones run through the account forward
// (app/commands/account_arms.h).

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/service/teaching_commands.h"

namespace kelvra::app {

HelpMessageArgs read_help_message_args(const nlohmann::json& args);
HelpCountArgs read_help_count_args(const nlohmann::json& args);
LessonAskArgs read_lesson_ask_args(const nlohmann::json& args);
SceneAskArgs read_scene_ask_args(const nlohmann::json& args);
SceneSayArgs read_scene_say_args(const nlohmann::json& args);
HeardArgs read_heard_args(const nlohmann::json& args);
VoiceClipArgs read_voice_clip_args(const nlohmann::json& args);

// voice_clip: no store is used, and no forward.
Task<CommandAnswer> voice_clip_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
