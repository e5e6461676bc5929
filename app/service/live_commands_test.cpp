/*
 * Runs the live session commands by name against a fake service and checks both the JSON each one
 * answers and the HTTP request it leaves behind. The first three tests need no account: they pin
 * the id check, the list path and the voice type as plain functions. The fixture signs in before
 * each of its tests, and those tests read the fake's recorded requests to tell a local refusal,
 * which sends nothing, from one the service gave. Replies scripted on the fake stand in for
 * failures, and the last test runs without any sign-in.
 */
#include "app/service/live_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/live_arms.h"
#include "app/document/ids.h"
#include "app/testing/fake_json_reply.h"
#include "app/testing/fake_live.h"
#include "app/testing/service_fixture.h"
#include "app/testing/signed_in_service.h"

namespace kelvra::app::live_commands_test {
namespace {

using nlohmann::json;
using testing::fake_reply;
using testing::FakeResponse;
using testing::RecordedRequest;
using testing::answer_of;
using testing::refused;
using testing::SignedInService;

constexpr std::string_view kAda = "ada@example.org";
// Well formed but never begun, so it passes the id check and lets a later refusal show.
const std::string kSomeSession(32, 'a');

std::string base64_of(std::string_view bytes) {
  return base64_text(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(LiveSessionIds, AreThirtyTwoHexadecimalDigitsOfEitherCase) {
  EXPECT_TRUE(is_live_session_id("0123456789abcdefABCDEF0123456789"));
  // 31 and 33 sit on either side of the right length, and "g" is the first letter past the
  // hexadecimal ones. The accented letter takes two bytes, so 30 + 2 makes 32 and only the digit
  // check can refuse it.
  for (const std::string& id : {std::string(31, 'a'), std::string(33, 'a'), std::string(31, 'a') + "g",
                               std::string(30, 'a') + "\xc3\xa9", std::string()}) {
    EXPECT_FALSE(is_live_session_id(id)) << id;
  }
  EXPECT_EQ(read_live_session(json{{"session", 7}}), std::nullopt);
  // Arguments that are not an object at all read as an absent session instead of failing.
  EXPECT_EQ(read_live_session(json::array()), std::nullopt);
}

// An unusable "before" is dropped and the plain list is asked for; it is not refused.
// 9223372036854775807 is the largest signed 64-bit value, so one more falls out, and 10.0 falls
// out because JSON parsing makes it a floating-point number although it is whole.
TEST(LiveSessionList, AsksBeforeOnlyAWholeNumberWithinSixtyFourSignedBits) {
  const std::map<std::string, std::string> paths{
      {R"({"before": -5})", "/v1/live/sessions?before=-5"},
      {R"({"before": 9223372036854775807})", "/v1/live/sessions?before=9223372036854775807"},
      {R"({"before": 9223372036854775808})", "/v1/live/sessions"},
      {R"({"before": 1.5})", "/v1/live/sessions"},
      {R"({"before": 10.0})", "/v1/live/sessions"},
      {R"({"before": "10"})", "/v1/live/sessions"},
      {R"({})", "/v1/live/sessions"},
  };
  for (const auto& [args, path] : paths) EXPECT_EQ(live_list_path(read_live_list_args(json::parse(args))), path) << args;
}

// Parameters after the type are kept as they came. An empty type counts as none, and one byte
// outside ASCII discards the whole value.
TEST(LiveVoiceType, IsTheServicesVisibleTypeElseMpeg) {
  EXPECT_EQ(live_voice_type("audio/wav; rate=8000"), "audio/wav; rate=8000");
  EXPECT_EQ(live_voice_type(std::nullopt), "audio/mpeg");
  EXPECT_EQ(live_voice_type(""), "audio/mpeg");
  EXPECT_EQ(live_voice_type("audio/\xc3\xa9"), "audio/mpeg");
}

class LiveCommandsTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on without an account.
  void SetUp() override { ASSERT_TRUE(account.sign_in(kAda)); }

  CommandAnswer run(std::string name, json args = json::object()) { return account.run(std::move(name), args); }

  // Keeps only live targets, so that counts and back() are not disturbed by other requests the
  // fake records, such as those of signing in.
  std::vector<RecordedRequest> live_requests() const {
    std::vector<RecordedRequest> found;
    for (RecordedRequest& request : account.fake.requests()) {
      if (request.target.starts_with("/v1/live/")) found.push_back(std::move(request));
    }
    return found;
  }

  SignedInService account;
};

TEST_F(LiveCommandsTest, ASessionIsBegunSpokenToHeardEndedListedReadAndForgotten) {
  // Beginning takes no session argument, so the malformed one given here is ignored, not refused.
  const json begun = answer_of(run("account_live_begin", {{"session", "not one"}}));
  ASSERT_EQ(begun["ok"], true);
  const std::string id = begun["id"];
  EXPECT_TRUE(is_live_session_id(id));

  const json turned = answer_of(run("account_live_turn", {{"session", id}, {"turn", {{"said", "What is x^2?"}}}}));
  EXPECT_EQ(turned["ok"], true);
  EXPECT_EQ(turned["person"]["said"], "What is x^2?");
  EXPECT_EQ(turned["kelvra"]["parts"], 2);
  EXPECT_EQ(turned["kelvra"]["text"], testing::kFakeLiveReplyText);

  const json voiced =
      answer_of(run("account_live_voice", {{"session", id}, {"turn", 1}, {"part", 0}, {"voice", "eve"}}));
  EXPECT_EQ(voiced, json({{"ok", true}, {"audio", base64_of(testing::fake_silent_wav())}, {"kind", "audio/wav"}}));

  const json heard = answer_of(run("account_live_heard", {{"session", id}, {"audio", base64_of("speech")}}));
  EXPECT_EQ(heard, json({{"ok", true}, {"said", testing::kFakeLiveSaid}}));

  EXPECT_EQ(answer_of(run("account_live_end", {{"session", id}})), json({{"ok", true}}));
  const json listed = answer_of(run("account_live_list"));
  // Fatal, because the next line indexes the first entry.
  ASSERT_EQ(listed["sessions"].size(), 1u);
  EXPECT_EQ(listed["sessions"][0]["id"], id);
  const json read = answer_of(run("account_live_read", {{"session", id}}));
  ASSERT_EQ(read["turns"].size(), 2u);
  EXPECT_EQ(read["turns"][0]["said"], "What is x^2?");
  EXPECT_EQ(read["turns"][1]["text"], testing::kFakeLiveReplyText);
  EXPECT_EQ(answer_of(run("account_live_forget", {{"session", id}})), json({{"ok", true}}));
  // The id is still well formed, so this refusal comes from the service: the read goes out and is
  // the ninth request below.
  EXPECT_EQ(answer_of(run("account_live_read", {{"session", id}})), refused("live_session"));

  const std::vector<RecordedRequest> sent = live_requests();
  // Must stop the test on a mismatch, since the loop below indexes the expected list by the
  // position in the sent one.
  ASSERT_EQ(sent.size(), 9u);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"POST", "/v1/live/sessions"},
      {"POST", "/v1/live/sessions/" + id + "/turns"},
      {"POST", "/v1/live/sessions/" + id + "/voice"},
      {"POST", "/v1/live/sessions/" + id + "/heard"},
      {"POST", "/v1/live/sessions/" + id + "/end"},
      {"GET", "/v1/live/sessions"},
      {"GET", "/v1/live/sessions/" + id},
      {"DELETE", "/v1/live/sessions/" + id},
      {"GET", "/v1/live/sessions/" + id},
  };
  for (std::size_t at = 0; at < sent.size(); ++at) {
    EXPECT_EQ(sent[at].method, expected[at].first) << at;
    EXPECT_EQ(sent[at].target, expected[at].second) << at;
    EXPECT_TRUE(sent[at].header("authorization").value_or("").starts_with("Bearer ")) << at;
    EXPECT_EQ(sent[at].header("kelvra-version"), "0.1.7") << at;
  }
  EXPECT_EQ(sent[0].body, "");
  // The turn's value is the whole body; the session travels only in the path.
  EXPECT_EQ(sent[1].body, R"({"said":"What is x^2?"})");
  // The text is compared exactly; the JSON library keeps object keys sorted, hence part, turn,
  // voice whatever order the call used.
  EXPECT_EQ(sent[2].body, R"({"part":0,"turn":1,"voice":"eve"})");
  // The recording leaves as its decoded bytes, not as base64, and without a "kind" it is labelled
  // audio/webm.
  EXPECT_EQ(sent[3].body, "speech");
  EXPECT_EQ(sent[3].header("content-type"), "audio/webm");
}

TEST_F(LiveCommandsTest, AbsentValuesGoOutAsNullAndTheDeskIsKeptAsItCame) {
  const std::string id = answer_of(run("account_live_begin"))["id"];
  // This holds for any answer, a refusal included, so the check on the recorded body is what shows
  // the turn was sent.
  ASSERT_TRUE(run("account_live_turn", {{"session", id}}));
  EXPECT_EQ(live_requests().back().body, "null");
  // A voice that is not a text becomes the empty text, while the absent turn and part become null.
  ASSERT_TRUE(run("account_live_voice", {{"session", id}, {"voice", 3}}));
  EXPECT_EQ(live_requests().back().body, R"({"part":null,"turn":null,"voice":""})");

  EXPECT_EQ(answer_of(run("account_live_desk")), json({{"ok", true}, {"desk", nullptr}}));
  const json desk = json::parse(R"({"tabs": [{"id": "t1", "kind": "book"}], "open": "t1"})");
  // The desk belongs to no session, so the stray session argument neither refuses the call nor
  // reaches the kept value.
  EXPECT_EQ(answer_of(run("account_live_desk_keep", {{"desk", desk}, {"session", 5}})), json({{"ok", true}}));
  EXPECT_EQ(live_requests().back().method, "PUT");
  EXPECT_EQ(answer_of(run("account_live_desk")), json({{"ok", true}, {"desk", desk}}));
  ASSERT_TRUE(run("account_live_desk_keep"));
  EXPECT_EQ(live_requests().back().body, "null");
}

TEST_F(LiveCommandsTest, AnInvalidSessionIsRefusedWithoutAskingTheService) {
  const std::size_t before = live_requests().size();
  for (const std::string name : {"account_live_turn", "account_live_read", "account_live_end", "account_live_forget",
                                 "account_live_voice", "account_live_heard"}) {
    for (const json& session : {json(std::string(31, 'a')), json(std::string(33, 'a')),
                                json(std::string(31, 'a') + "g"), json(32), json(nullptr)}) {
      // The empty audio is itself an acceptable recording, so the refusal can only come from the
      // session. Six commands by five bad ids make 30 calls, and the count after the loop must not
      // have moved.
      EXPECT_EQ(answer_of(run(name, {{"session", session}, {"audio", ""}})), refused("live_session")) << name;
    }
  }
  EXPECT_EQ(live_requests().size(), before);
  // Upper-case digits are a session's too, sent as given.
  const std::string upper = "ABCDEF0123456789ABCDEF0123456789";
  // The answer has the same word as a local refusal, so only the recorded target shows that the
  // request was sent.
  EXPECT_EQ(answer_of(run("account_live_read", {{"session", upper}})), refused("live_session"));
  EXPECT_EQ(live_requests().back().target, "/v1/live/sessions/" + upper);
}

TEST_F(LiveCommandsTest, TheServicesRefusalsAreAnswersAndOnlySessionCommandsSignOut) {
  const std::string id = answer_of(run("account_live_begin"))["id"];
  account.fake.script(fake_reply(503, ""));
  EXPECT_EQ(answer_of(run("account_live_end", {{"session", id}})), refused("service"));
  // The service's error word becomes "refused", and the other members of its body come through
  // beside it.
  account.fake.script(fake_reply(409, R"({"error": "unheard", "again": 2})"));
  EXPECT_EQ(answer_of(run("account_live_heard", {{"session", id}, {"audio", "QQ=="}})),
            json({{"ok", false}, {"refused", "unheard"}, {"again", 2}}));
  // An error body that is not an object names no word, so the general "refused" is answered.
  account.fake.script(fake_reply(400, R"([1])"));
  EXPECT_EQ(answer_of(run("account_live_voice", {{"session", id}})), refused("refused"));
  account.fake.script(fake_reply(200, "not json"));
  EXPECT_EQ(answer_of(run("account_live_heard", {{"session", id}, {"audio", ""}})), refused("service"));
  // Valid JSON is not enough for a success: a heard reply that is not an object counts as a
  // service failure, like the unparsable one before it.
  account.fake.script(fake_reply(200, "[1, 2]"));
  EXPECT_EQ(answer_of(run("account_live_heard", {{"session", id}, {"audio", ""}})), refused("service"));
  // A voice reply is taken as raw bytes and never parsed, so text that is not JSON succeeds here.
  account.fake.script(fake_reply(200, "bytes"));
  EXPECT_EQ(answer_of(run("account_live_voice", {{"session", id}})),
            json({{"ok", true}, {"audio", base64_of("bytes")}, {"kind", "audio/mpeg"}}));

  // A recording never signs out; a turn told the session is over does.
  account.fake.script(fake_reply(401, R"({"error": "session"})"));
  EXPECT_EQ(answer_of(run("account_live_heard", {{"session", id}, {"audio", ""}})), refused("session"));
  EXPECT_TRUE(account.signed_in());
  account.fake.script(fake_reply(401, R"({"error": "session"})"));
  EXPECT_EQ(answer_of(run("account_live_turn", {{"session", id}, {"turn", 1}})), refused("session"));
  EXPECT_FALSE(account.signed_in());
  // The id is still valid; the sign-out made by the turn just before is what refuses this call.
  EXPECT_EQ(answer_of(run("account_live_voice", {{"session", id}})), refused("signed_out"));
}

TEST_F(LiveCommandsTest, ARecordingIsCanonicalBase64AndItsTypeAMediaType) {
  const std::string id = answer_of(run("account_live_begin"))["id"];
  const std::size_t before = live_requests().size();
  // "abc" lacks its padding. "QR==" decodes to the same byte as "QQ==", but R is 17 (010001) and
  // its last four bits, which belong to no byte, are not zero, so it is not canonical. The third
  // has good audio, but its kind holds a line break, which cannot stand in a header value.
  for (const json& args : {json{{"audio", "abc"}}, json{{"audio", "QR=="}}, json{{"audio", "QQ=="}, {"kind", "a\r\nb: c"}}}) {
    json call = args;
    call["session"] = id;
    EXPECT_EQ(answer_of(run("account_live_heard", call)), refused("recording")) << args;
  }
  EXPECT_EQ(live_requests().size(), before);
  ASSERT_TRUE(run("account_live_heard", {{"session", id}, {"audio", "QQ=="}, {"kind", "audio/ogg"}}));
  EXPECT_EQ(live_requests().back().header("content-type"), "audio/ogg");
}

// The ids are valid, so the missing account decides the answer, and its word depends on the
// command: reading and beginning say "offline", voice and recording say "signed_out".
TEST(LiveCommandsWithoutService, SessionCallsAreOfflineAndSpeechIsSignedOut) {
  testing::TestService device;
  EXPECT_EQ(answer_of(device.run("account_live_read", {{"session", kSomeSession}})), refused("offline"));
  EXPECT_EQ(answer_of(device.run("account_live_begin", json::object())), refused("offline"));
  EXPECT_EQ(answer_of(device.run("account_live_voice", {{"session", kSomeSession}})), refused("signed_out"));
  EXPECT_EQ(answer_of(device.run("account_live_heard", {{"session", kSomeSession}})), refused("signed_out"));
}

}  // namespace
}  // namespace kelvra::app::live_commands_test
