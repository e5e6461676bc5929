/*
 * Answers the teaching routes with fixed texts, stored files and running counters. The request
 * passes through one chain of tests whose order carries the session rules: first the routes that
 * ignore the token, then the refusal of a bad token, then the routes where a token is optional,
 * and last those that need one. Counters, clips and the copy file are plain members without a
 * lock, so calls must not overlap.
 */
#include "app/testing/fake_teaching.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/parse.h"

namespace kelvra::app::testing {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kScenesPrefix = "/v1/scenes/";
constexpr std::string_view kVoicePrefix = "/v1/voice/";
constexpr std::string_view kSceneAskEnd = "/ask";
constexpr const char* kFakeBalanceAnswer =
    R"({"ask":"Quanto pesa o prato?","moments":[{"say":"O prato esquerdo pesa {=esquerdo} bolas.",)"
    R"("spot":["prato-esquerdo"],"claims":[{"kind":"constant","measure":"inclinacao"}]}]})";
// Only the "ask" and "say" texts differ from the answer above; spot, claims and the name in
// {=esquerdo} are the same.
constexpr const char* kFakeBalanceAnswerEnglish =
    R"({"ask":"How heavy is the pan?","moments":[{"say":"The left pan weighs {=esquerdo} balls.",)"
    R"("spot":["prato-esquerdo"],"claims":[{"kind":"constant","measure":"inclinacao"}]}]})";
// The copy goes out in pieces, as a large file would.
constexpr std::size_t kCopyPieceBytes = 64 * 1024;

FakeResponse teaching_answer(unsigned status, const Json& body) {
  FakeResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json"}};
  response.chunks = {body.dump()};
  return response;
}

FakeResponse teaching_refused(unsigned status, std::string_view error) {
  return teaching_answer(status, {{"error", error}});
}

// An empty body and one that does not parse both become null, so the routes test is_object before
// they look for a key.
Json teaching_body(const RecordedRequest& request) {
  if (request.body.empty()) return nullptr;
  auto parsed = core::parse_json_value(request.body);
  return parsed ? std::move(*parsed) : Json(nullptr);
}

// Standard base64 with padding, made by libsodium: the fake stands apart
// from the program's own encoder.
std::string fake_base64(std::string_view text) {
  // The length includes a terminating NUL: 3 bytes of text need 5, four characters and the NUL.
  // The resize below cuts it off again, as it would otherwise count as part of the string.
  std::string encoded(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded.find('\0'));
  return encoded;
}

}  // namespace

// Compares whole paths, so a query must be cut off first. "/v1/notebook/copy" also begins with the
// relay's prefix; FakeRelay::answer would refuse its GET with 405, so this class has to be asked
// before it.
bool FakeTeaching::serves(std::string_view path) {
  return path == "/v1/help" || path == "/v1/visit" || path == "/v1/answers" || path == "/v1/heard" ||
         path == "/v1/notebook/copy" || path == "/v1/readings/row" || path == "/v1/readings/page" ||
         path.starts_with(kScenesPrefix) || path.starts_with(kVoicePrefix);
}

FakeResponse FakeTeaching::answer(const RecordedRequest& request, std::string_view path, const FakeCaller& caller) {
  const std::string& method = request.method;
  if (method == "POST" && path == "/v1/visit") {
    FakeResponse counted;
    counted.status = 204;
    return counted;
  }
  // Raised before use from 0, so the first message is answered with 1. Request numbers start at 1
  // and are raised after use.
  if (method == "POST" && path == "/v1/help") return teaching_answer(200, {{"received", ++messages_}});
  if (method == "GET" && path.starts_with(kVoicePrefix)) {
    // The key is all that follows the prefix, slashes included, and must equal the path given to
    // put_voice_clip.
    const auto found = clips_.find(std::string(path.substr(kVoicePrefix.size())));
    if (found == clips_.end()) return teaching_refused(404, "clip");
    FakeResponse clip;
    clip.headers = {{"Content-Type", "audio/mpeg"}};
    clip.chunks = {found->second};
    return clip;
  }
  // A token sent must be a live session's, wherever one is not needed too.
  if (caller.sent_token && caller.refused) return *caller.refused;
  if (method == "POST" && path == "/v1/answers") {
    return teaching_answer(200, {{"resposta", kFakeLessonAnswer}, {"request", next_request_++}});
  }
  if (method == "POST" && path == "/v1/scenes/say") {
    const Json body = teaching_body(request);
    // The contains test is needed: reading a missing key of a const object is undefined in
    // nlohmann::json. A body without lines becomes null and meets the same 400 as lines of another
    // type; an empty array passes and gives no sounds.
    const Json lines = body.is_object() && body.contains("lines") ? body["lines"] : Json(nullptr);
    if (!lines.is_array()) return teaching_refused(400, "lines");
    Json sounds = Json::array();
    // Each sound is made from its line's JSON text, quotes included, so different lines give
    // different sounds and a test can match them up.
    for (const Json& line : lines) sounds.push_back(fake_base64("sound of " + line.dump()));
    return teaching_answer(200, {{"sounds", sounds}, {"kind", "audio/mpeg"}});
  }
  if (method == "POST" && path.starts_with(kScenesPrefix) && path.ends_with(kSceneAskEnd)) {
    // For "/v1/scenes/balanca/ask" the length is 22 - 11 - 4 = 7, which leaves "balanca".
    const std::string_view scene =
        path.substr(kScenesPrefix.size(), path.size() - kScenesPrefix.size() - kSceneAskEnd.size());
    // One count for all scenes: a first ask returns "again-1", and an ask of another scene after
    // it "again-2".
    ++scene_rounds_;
    const Json body = teaching_body(request);
    // Without a readable body or a language the answer is the Portuguese one. Only the balance
    // scene's text depends on this.
    const bool english = body.is_object() && body.value("language", "") == "en";
    // The sample balance scene gets a composed answer that passes the
    // window's checks, inside prose as a model's reply may be.
    const std::string text = scene == "balanca" ? std::string("Here is the answer: ") +
                                                      (english ? kFakeBalanceAnswerEnglish : kFakeBalanceAnswer)
                                                : "The next line of " + std::string(scene);
    return teaching_answer(200, {{"text", text}, {"again", "again-" + std::to_string(scene_rounds_)}});
  }
  // Stands before the remaining routes and the final 404, so without a token an unknown path is
  // answered 401 too.
  if (!caller.sent_token) return teaching_refused(401, "session");
  if (caller.refused) return *caller.refused;
  if (method == "POST" && path == "/v1/heard") {
    if (request.body.empty()) return teaching_refused(422, "unheard");
    return teaching_answer(200, {{"said", kFakeHeardText}});
  }
  if (method == "GET" && path == "/v1/notebook/copy") {
    if (!copy_) return teaching_refused(404, "copy");
    FakeResponse copy;
    copy.headers = {{"Content-Type", "application/octet-stream"}};
    if (copy_disposition_) copy.headers.emplace_back("Content-Disposition", *copy_disposition_);
    // A copy of 150,000 bytes goes out as 65,536, 65,536 and 18,928; substr shortens the last
    // piece by itself. An empty copy has no pieces but is still found.
    for (std::size_t at = 0; at < copy_->size(); at += kCopyPieceBytes) {
      copy.chunks.push_back(copy_->substr(at, kCopyPieceBytes));
    }
    return copy;
  }
  if (method == "POST" && path == "/v1/readings/row") {
    return teaching_answer(200, {{"latex", kFakeRowLatex}, {"confidence", 0.9}, {"request", next_request_++}});
  }
  if (method == "POST" && path == "/v1/readings/page") {
    return teaching_answer(200, {{"text", kFakePageText},
                                 {"lines", Json::array({kFakePageText})},
                                 {"durationMs", 12},
                                 {"request", next_request_++}});
  }
  // A served path asked with the wrong method ends here as well, with 404 and not 405.
  return teaching_refused(404, "path");
}

}  // namespace kelvra::app::testing
