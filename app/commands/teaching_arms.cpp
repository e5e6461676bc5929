/*
 * Turns the JSON arguments of the help and teaching commands into their records, field by field. A
 * field is read as a text that falls back to empty, as an optional text that keeps its absence
 * apart, or as a raw JSON value that is not inspected here. The records are filled by position, so
 * the values in the braces must keep the order of the record's fields.
 */
#include "app/commands/teaching_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// For fields where absence carries no meaning of its own: {} and {"text": ""} give the same
// result.
std::string teaching_text(const json& args, std::string_view key) {
  return core::json_optional_text(args, key).value_or(std::string());
}

// Returns a copy, so the record does not depend on args afterwards.
json passed_on(const json& args, std::string_view key) { return core::json_member_or_null(args, key); }

}  // namespace

HelpMessageArgs read_help_message_args(const json& args) {
  return {teaching_text(args, "text"), teaching_text(args, "from"), teaching_text(args, "device")};
}

HelpCountArgs read_help_count_args(const json& args) {
  return {teaching_text(args, "event"), teaching_text(args, "article"), teaching_text(args, "words"),
          teaching_text(args, "door")};
}

LessonAskArgs read_lesson_ask_args(const json& args) {
  return {passed_on(args, "contexto"), core::json_optional_text(args, "lugar")};
}

SceneAskArgs read_scene_ask_args(const json& args) {
  return {teaching_text(args, "scene"), teaching_text(args, "language"), teaching_text(args, "now"),
          core::json_optional_text(args, "again")};
}

SceneSayArgs read_scene_say_args(const json& args) {
  return {passed_on(args, "lines"), teaching_text(args, "voice"), teaching_text(args, "token")};
}

HeardArgs read_heard_args(const json& args) {
  return {teaching_text(args, "audio"), core::json_optional_text(args, "kind")};
}

VoiceClipArgs read_voice_clip_args(const json& args) {
  return {teaching_text(args, "file"), core::json_optional_text(args, "hash")};
}

Task<CommandAnswer> voice_clip_arm(ServiceHandle service, std::string, json args) {
  VoiceClipArgs read = read_voice_clip_args(args);
  co_return co_await voice_clip(std::move(service), std::move(read));
}

}  // namespace kelvra::app
