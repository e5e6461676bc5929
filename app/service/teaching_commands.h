#pragma once

// The commands that reach the product's service for help and teaching: a
// message to the people behind it, a counted event of the help screens, a
// question about a lesson, a book passage or a written page, the next line
// of a narrated scene and the voicing of its lines, and one recorded
// utterance turned into text; and the voice clips of the book reader.
//
// Arguments are read once, at the edge (app/commands/teaching_arms.h), into
// a record per command: a text is the argument when it is a JSON string and
// the empty text otherwise, and the pass-through values go on as they came. A refusal of the
// service, of the network or of an argument check is an answer ({"ok":
// false, "refused": …}), never an error; only the local sign-out that a
// refusal may call for fails with one. None touches the notebook store.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The help commands wait for the service this long; lessons, scenes and
// recordings, which the service answers by composing or hearing, longer.
inline constexpr std::chrono::seconds kHelpRequestTimeout{15};
inline constexpr std::chrono::seconds kTeachingRequestTimeout{90};
// A scene's answer may carry its voiced lines.
inline constexpr std::size_t kSceneReplyLimit = 16 << 20;
// A recorded utterance is a few seconds of compressed speech.
inline constexpr std::size_t kMaxHeardAudioBytes = 8 << 20;
inline constexpr std::size_t kMaxSceneNameBytes = 40;
inline constexpr std::string_view kDefaultHeardMediaType = "audio/webm";

struct HelpMessageArgs {
  std::string text, from, device;
};

struct HelpCountArgs {
  std::string event, article, words, door;
};

struct LessonAskArgs {
  core::JsonBox context;             // `contexto`, whatever it holds; null when absent
  std::optional<std::string> place;  // `lugar`, when a text
};

struct SceneAskArgs {
  std::string scene, language, now;
  std::optional<std::string> again;  // only when a text (the empty one too)
};

struct SceneSayArgs {
  core::JsonBox lines;  // whatever it holds; null when absent
  std::string voice, token;
};

struct HeardArgs {
  std::string audio;                // base64, not yet decoded
  std::optional<std::string> kind;  // when a text
};

struct VoiceClipArgs {
  std::string file;
  std::optional<std::string> hash;  // when a text
};

// 1 to 40 bytes, each "a" to "z" or "-".
bool is_scene_name(std::string_view text);
// 2 or 3 bytes, each "a" to "z".
bool is_language_name(std::string_view text);

Task<CommandAnswer> account_help_message(ServiceHandle service, HelpMessageArgs read);
Task<CommandAnswer> account_help_count(ServiceHandle service, HelpCountArgs read);
Task<CommandAnswer> account_lesson_ask(ServiceHandle service, LessonAskArgs read);
Task<CommandAnswer> account_scene_ask(ServiceHandle service, SceneAskArgs read);
Task<CommandAnswer> account_scene_say(ServiceHandle service, SceneSayArgs read);
Task<CommandAnswer> account_heard(ServiceHandle service, HeardArgs read);

// voice_clip: the clip from the media folder named by the environment, else
// from the service. No store is used.
Task<CommandAnswer> voice_clip(ServiceHandle service, VoiceClipArgs read);

}  // namespace kelvra::app
