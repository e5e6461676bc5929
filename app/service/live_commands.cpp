/*
 * Turns each live-session command into one request to the account service and its outcome into the
 * command's answer. Most commands build a bodiless or JSON request and hand it to call_signed_in,
 * which takes the whole service handle. The voice and recording commands carry raw bytes one way
 * or the other, so they take the session token and client themselves through live_caller and send
 * on their own. A command about one session needs its id first: without one it is refused before
 * anything is sent.
 */
#include "app/service/live_commands.h"

#include <span>
#include <utility>
#include <vector>

#include "app/account/account_state.h"
#include "app/document/ids.h"
#include "app/providers/account_requests.h"
#include "app/providers/provider_transport.h"
#include "app/providers/voice_clips.h"
#include "app/service/account_commands.h"
#include "app/service/teaching_commands.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

constexpr std::string_view kLiveSessionsPath = "/v1/live/sessions";
// The longest base64 text that can hold a recording within its limit:
// refused before it is decoded.
constexpr std::size_t kMaxLiveHeardText = (kMaxHeardAudioBytes + 2) / 3 * 4;

// A refusal is an ordinary JSON answer rather than an error: live_refusal("offline") gives {"ok":
// false, "refused": "offline"}. It serves refusals decided here; one that comes with a service
// reply goes through build_refusal_answer.
json live_refusal(std::string_view word) { return json{{"ok", false}, {"refused", word}}; }

// The id and `rest` are joined as they stand, with no escaping, so `rest` brings its own slash:
// "ab" with "/turns" gives "/v1/live/sessions/ab/turns", and an empty `rest` names the session
// itself.
std::string live_session_path(std::string_view session, std::string_view rest = {}) {
  return std::string(kLiveSessionsPath) + "/" + std::string(session) + std::string(rest);
}

ServiceRequest live_request(HttpMethod method, std::string path, std::optional<json> body,
                            std::chrono::seconds timeout = kLiveRequestTimeout) {
  return ServiceRequest{.method = method,
                        .path = std::move(path),
                        .body = std::move(body),
                        .timeout = timeout,
                        .with_session = true};
}

bool is_session_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The session token of the open account and its client, when both a
// session and a service are there.
struct LiveCaller {
  // Shared ownership: the coroutine moves this pointer into its send, so the client lives through
  // the wait.
  std::shared_ptr<const AccountClient> client;
  std::string session;
};

// Reads the token once, so a request goes out with the session that was open when it started. The
// token, a service origin and a client must all be there; lacking one, the callers answer
// "signed_out".
std::optional<LiveCaller> live_caller(const NotebookService& service) {
  std::optional<std::string> session = account_snapshot_state(service.account).session_token;
  if (!session || !account_service_origin(service.account) || service.account_client == nullptr) {
    return std::nullopt;
  }
  return LiveCaller{service.account_client, std::move(*session)};
}

}  // namespace

// The length must match exactly and hex digits of either case pass, so a slash, a dot or a space,
// which would change a path, is turned down.
bool is_live_session_id(std::string_view text) {
  if (text.size() != kLiveSessionIdDigits) return false;
  for (const char c : text) {
    if (!is_session_digit(c)) return false;
  }
  return true;
}

// `before` is a number, so its digits need no escaping: 1200 gives
// "/v1/live/sessions?before=1200", and none gives the plain path.
std::string live_list_path(const LiveListArgs& args) {
  std::string path(kLiveSessionsPath);
  if (args.before) path += "?before=" + std::to_string(*args.before);
  return path;
}

// Only printable ASCII is passed on. One control character or one byte of a non-ASCII letter drops
// the whole value for the default instead of being cut out, and a missing or empty type gets the
// default too.
std::string live_voice_type(std::optional<std::string_view> content_type) {
  if (!content_type || content_type->empty()) return std::string(kDefaultLiveVoiceType);
  for (const char c : *content_type) {
    if (c < ' ' || c > '~') return std::string(kDefaultLiveVoiceType);
  }
  return std::string(*content_type);
}

Task<CommandAnswer> account_live_begin(ServiceHandle service) {
  ServiceRequest request = live_request(HttpMethod::Post, std::string(kLiveSessionsPath), std::nullopt);
  request.reply_reader = [](const json& body) { return reply_names_text(body, "id"); };
  co_return co_await call_signed_in(std::move(service), std::move(request));
}

Task<CommandAnswer> account_live_list(ServiceHandle service, LiveListArgs read) {
  ServiceRequest request = live_request(HttpMethod::Get, live_list_path(read), std::nullopt);
  request.reply_reader = [](const json& body) { return reply_names_array(body, "sessions"); };
  co_return co_await call_signed_in(std::move(service), std::move(request));
}

Task<CommandAnswer> account_live_desk(ServiceHandle service) {
  ServiceRequest request = live_request(HttpMethod::Get, "/v1/live/desk", std::nullopt);
  // Asks only that the key is present, so a desk that is null is still a readable reply; a body
  // that is not an object has no key and fails.
  request.reply_reader = [](const json& body) { return body.contains("desk"); };
  co_return co_await call_signed_in(std::move(service), std::move(request));
}

Task<CommandAnswer> account_live_desk_keep(ServiceHandle service, LiveDeskKeepArgs read) {
  ServiceRequest request = live_request(HttpMethod::Put, "/v1/live/desk", std::move(read.desk));
  co_return co_await call_signed_in(std::move(service), std::move(request));
}

Task<CommandAnswer> account_live_turn(ServiceHandle service, LiveTurnArgs read) {
  if (!read.session) co_return live_refusal("live_session");
  ServiceRequest request =
      live_request(HttpMethod::Post, live_session_path(*read.session, "/turns"), std::move(read.turn),
                   kLiveSpeechTimeout);
  co_return co_await call_signed_in(std::move(service), std::move(request));
}

namespace {

// A request about one session, with no body: `suffix` follows its path.
Task<CommandAnswer> call_about_session(ServiceHandle service, std::optional<std::string> session, HttpMethod method,
                                       std::string_view suffix) {
  // `suffix` is only a view held by the coroutine, so callers pass string literals, which outlive
  // it.
  if (!session) co_return live_refusal("live_session");
  ServiceRequest request = live_request(method, live_session_path(*session, suffix), std::nullopt);
  co_return co_await call_signed_in(std::move(service), std::move(request));
}

}  // namespace

Task<CommandAnswer> account_live_read(ServiceHandle service, std::optional<std::string> session) {
  co_return co_await call_about_session(std::move(service), std::move(session), HttpMethod::Get, "");
}

Task<CommandAnswer> account_live_end(ServiceHandle service, std::optional<std::string> session) {
  co_return co_await call_about_session(std::move(service), std::move(session), HttpMethod::Post, "/end");
}

Task<CommandAnswer> account_live_forget(ServiceHandle service, std::optional<std::string> session) {
  co_return co_await call_about_session(std::move(service), std::move(session), HttpMethod::Delete, "");
}

// The voice of one part of a reply, read whole and answered as base64. No
// sign-out follows a refusal here: the session's other commands tell.
Task<CommandAnswer> account_live_voice(ServiceHandle service, LiveVoiceArgs read) {
  if (!read.session) co_return live_refusal("live_session");
  std::optional<LiveCaller> caller = live_caller(*service);
  if (!caller) co_return live_refusal("signed_out");
  json body{{"part", std::move(read.part)}, {"turn", std::move(read.turn)}, {"voice", std::move(read.voice)}};
  ServiceRequest request =
      live_request(HttpMethod::Post, live_session_path(*read.session, "/voice"), std::move(body), kLiveSpeechTimeout);
  request.reply_limit = kVoiceReplyLimit;
  std::shared_ptr<const AccountClient> client = std::move(caller->client);
  std::optional<std::string> session = std::move(caller->session);
  auto fetched = co_await fetch_response_body(std::move(client), std::move(request), std::move(session), {});
  if (!fetched) co_return live_refusal("offline");
  // The status is copied, then the body is read before the status is judged, because a refusal's
  // body goes into its answer. When that body cannot be read, the refusal still carries its status
  // with an empty body; a success without its body is answered "offline".
  const auto status = static_cast<std::uint16_t>(fetched->head.status);
  auto reply = co_await read_provider_body(fetched->exchange, kVoiceReplyLimit);
  if (!is_success_status(status)) {
    const ServiceOutcome outcome = ServiceReply{status, reply ? service_reply_body(*reply) : core::JsonBox()};
    co_return build_refusal_answer(outcome);
  }
  if (!reply) co_return live_refusal("offline");
  const std::string kind = live_voice_type(fetched->head.header("content-type"));
  // A view over the reply's own bytes, so `reply` must stay alive until base64_text has run.
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(reply->data()), reply->size());
  co_return json{{"ok", true}, {"audio", base64_text(bytes)}, {"kind", kind}};
}

// One recorded utterance, sent as its bytes, heard by the service. No
// sign-out follows a refusal here: a recording never signs the device out.
Task<CommandAnswer> account_live_heard(ServiceHandle service, LiveHeardArgs read) {
  if (!read.session) co_return live_refusal("live_session");
  std::optional<LiveCaller> caller = live_caller(*service);
  if (!caller) co_return live_refusal("signed_out");
  // This bound is rounded up to whole base64 groups, so the decoded size is checked again below:
  // with a limit of 10 bytes, 16 characters pass here yet can decode to 12 bytes.
  if (read.audio.size() > kMaxLiveHeardText) co_return live_refusal("recording");
  std::optional<std::vector<std::uint8_t>> audio = base64_bytes(read.audio);
  if (!audio || audio->size() > kMaxHeardAudioBytes) co_return live_refusal("recording");
  // The media type goes into a header as it is: nothing but a media type may.
  if (read.kind && !is_media_type(*read.kind)) co_return live_refusal("recording");
  ServiceRequest request = live_request(HttpMethod::Post, live_session_path(*read.session, "/heard"), std::nullopt,
                                        kLiveSpeechTimeout);
  request.bytes = ServiceBytes{read.kind.value_or(std::string(kDefaultHeardMediaType)),
                               std::string(audio->begin(), audio->end())};
  // Frees the decoded recording before the wait, since the coroutine's frame would otherwise hold
  // it beside the request's copy until the reply came.
  audio.reset();
  std::shared_ptr<const AccountClient> client = std::move(caller->client);
  std::optional<std::string> session = std::move(caller->session);
  const ServiceOutcome outcome =
      co_await send_service_request(std::move(client), std::move(request), std::move(session));
  // What was heard is the answer, whatever the reply's own "ok" says.
  if (!is_readable_success(outcome)) co_return build_refusal_answer(outcome);
  // A reply that is not an object says nothing more than that it was heard.
  json answer = outcome->body->is_object() ? *outcome->body : json::object();
  // Set after the copy so that it replaces the reply's own value: {"ok": false, "text": "x"} is
  // answered with "ok" true and "text" kept.
  answer["ok"] = true;
  co_return answer;
}

}  // namespace kelvra::app
