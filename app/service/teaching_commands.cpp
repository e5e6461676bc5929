#include "app/service/teaching_commands.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/document/ids.h"
#include "app/environment.h"
#include "app/providers/account_requests.h"
#include "app/providers/voice_clips.h"
#include "app/service/account_commands.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The longest base64 text that can hold a recording within its limit:
// refused before it is decoded.
constexpr std::size_t kMaxHeardAudioText = (kMaxHeardAudioBytes + 2) / 3 * 4;

json teaching_refusal(std::string_view word) { return json{{"ok", false}, {"refused", word}}; }

// What each answer names, as the window reads it.
bool is_lesson_answer(const json& body) { return reply_names_text(body, "resposta"); }
bool is_scene_answer(const json& body) { return reply_names_text(body, "text"); }
bool is_spoken_lines(const json& body) { return reply_names_array(body, "sounds"); }
bool is_heard_answer(const json& body) { return reply_names_text(body, "said"); }

ServiceRequest post_of(std::string path, json body, std::chrono::seconds timeout, bool with_session,
                       std::size_t reply_limit = kServiceReplyLimit) {
  return ServiceRequest{.method = HttpMethod::Post,
                        .path = std::move(path),
                        .body = std::move(body),
                        .timeout = timeout,
                        .with_session = with_session,
                        .bytes = std::nullopt,
                        .reply_limit = reply_limit};
}

}  // namespace

bool is_scene_name(std::string_view text) {
  if (text.empty() || text.size() > kMaxSceneNameBytes) return false;
  for (const char c : text) {
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  return true;
}

bool is_language_name(std::string_view text) {
  if (text.size() < 2 || text.size() > 3) return false;
  for (const char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

Task<CommandAnswer> account_help_message(ServiceHandle service, HelpMessageArgs read) {
  json body{{"device", std::move(read.device)}, {"from", std::move(read.from)}, {"text", std::move(read.text)}};
  ServiceRequest request = post_of("/v1/help", std::move(body), kHelpRequestTimeout, true);
  co_return co_await call_signed_in(std::move(service), std::move(request));
}

Task<CommandAnswer> account_help_count(ServiceHandle service, HelpCountArgs read) {
  json body{{"article", std::move(read.article)},
            {"door", std::move(read.door)},
            {"event", std::move(read.event)},
            {"kind", "help"},
            {"words", std::move(read.words)}};
  // Counted without the session: a count says nothing of who made it.
  ServiceRequest request = post_of("/v1/visit", std::move(body), kHelpRequestTimeout, false);
  const ServiceOutcome outcome = co_await send_to_service(std::move(service), std::move(request));
  // A count is taken or not: what the reply says beside its status is not
  // read.
  co_return json{{"ok", is_readable_success(outcome)}};
}

Task<CommandAnswer> account_lesson_ask(ServiceHandle service, LessonAskArgs read) {
  // A place too long to keep with its reading is refused before the
  // question goes out, so that an answer never comes without its place.
  if (read.place && !reading_place_fits(*read.place)) co_return teaching_refusal("place");
  ServiceRequest request = post_of("/v1/answers", std::move(read.context), kTeachingRequestTimeout, true);
  request.reply_reader = is_lesson_answer;
  CommandAnswer answer = co_await call_signed_in(service, std::move(request));
  if (!answer || !read.place) co_return answer;
  // The answer's number says which place the question came from; a failure
  // to keep it changes nothing in the answer.
  if (auto number = core::json_as_signed(core::json_member_or_null(*answer, "request"))) {
    const std::array<std::int64_t, 1> numbers{*number};
    (void)record_readings(service->account, numbers, *read.place);
  }
  co_return answer;
}

Task<CommandAnswer> account_scene_ask(ServiceHandle service, SceneAskArgs read) {
  if (!is_scene_name(read.scene)) co_return teaching_refusal("scene");
  if (!is_language_name(read.language)) co_return teaching_refusal("language");
  json body{{"language", std::move(read.language)}, {"now", std::move(read.now)}};
  if (read.again) body["again"] = std::move(*read.again);
  // The name's characters need no escaping in a path.
  ServiceRequest request =
      post_of("/v1/scenes/" + read.scene + "/ask", std::move(body), kTeachingRequestTimeout, true, kSceneReplyLimit);
  request.reply_reader = is_scene_answer;
  co_return co_await call_signed_in(std::move(service), std::move(request));
}

Task<CommandAnswer> account_scene_say(ServiceHandle service, SceneSayArgs read) {
  json body{{"lines", std::move(read.lines)}, {"token", std::move(read.token)}, {"voice", std::move(read.voice)}};
  ServiceRequest request = post_of("/v1/scenes/say", std::move(body), kTeachingRequestTimeout, true, kSceneReplyLimit);
  request.reply_reader = is_spoken_lines;
  co_return co_await call_signed_in(std::move(service), std::move(request));
}

Task<CommandAnswer> account_heard(ServiceHandle service, HeardArgs read) {
  std::optional<std::string> session = account_snapshot_state(service->account).session_token;
  if (!session || !account_service_origin(service->account)) co_return teaching_refusal("signed_out");
  if (read.audio.size() > kMaxHeardAudioText) co_return teaching_refusal("recording");
  std::optional<std::vector<std::uint8_t>> audio = base64_bytes(read.audio);
  if (!audio || audio->size() > kMaxHeardAudioBytes) co_return teaching_refusal("recording");
  // The media type goes into a header as it is: nothing but a media type may.
  if (read.kind && !is_media_type(*read.kind)) co_return teaching_refusal("recording");
  ServiceRequest request{.method = HttpMethod::Post,
                         .path = "/v1/heard",
                         .body = std::nullopt,
                         .timeout = kTeachingRequestTimeout,
                         .with_session = true,
                         .bytes = ServiceBytes{read.kind.value_or(std::string(kDefaultHeardMediaType)),
                                               std::string(audio->begin(), audio->end())},
                         .reply_limit = kServiceReplyLimit,
                         .unread_body = UnreadBody::NoReply,
                         .reply_reader = is_heard_answer};
  audio.reset();
  std::shared_ptr<const AccountClient> client = service->account_client;
  // No sign-out follows a refusal here: a recording never signs the device
  // out.
  const ServiceOutcome outcome =
      co_await send_service_request(std::move(client), std::move(request), std::move(session));
  // What was heard is the answer, whatever the reply's own "ok" says.
  if (!is_readable_success(outcome)) co_return build_refusal_answer(outcome);
  json answer = service_success_answer(*outcome);
  answer["ok"] = true;
  co_return answer;
}

Task<CommandAnswer> voice_clip(ServiceHandle service, VoiceClipArgs read) {
  VoiceClipSources sources{
      .media_folder = std::nullopt, .account = service->account, .client = service->account_client};
  if (auto folder = process_environment()(kMediaFolderVariable); folder && !folder->empty()) {
    sources.media_folder = std::filesystem::path(*folder);
  }
  auto clip = co_await fetch_voice_clip(std::move(sources), std::move(read.file), std::move(read.hash));
  if (!clip) co_return std::unexpected(std::move(clip.error()));
  co_return core::write_json_value(*clip);
}

}  // namespace kelvra::app
