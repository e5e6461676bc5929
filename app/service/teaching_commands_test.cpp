/*
 * Runs the teaching commands by name against a fake of the service and checks both ends: the
 * answer a caller gets and the request the fake recorded. Arguments are given as raw JSON, so the
 * readers that turn them into records are covered too. Many tests count requests to prove that a
 * refusal was decided locally, before anything went out. A scripted reply stands in for the fake's
 * own answer and must be queued before the command it is meant for. Sign-in state and recorded
 * requests build up within a test, so the order of steps inside each one matters.
 */
#include "app/service/teaching_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/teaching_arms.h"
#include "app/account/account_files.h"
#include "app/document/ids.h"
#include "app/providers/voice_clips.h"
#include "app/testing/fake_json_reply.h"
#include "app/testing/fake_teaching.h"
#include "app/testing/signed_in_service.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::teaching_commands_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::expect_command_error;
using testing::fake_reply;
using testing::FakeResponse;
using testing::RecordedRequest;
using testing::answer_of;
using testing::refused;
using testing::SignedInService;

// Also the key under which the readings of the signed-in account are looked up.
constexpr std::string_view kAda = "ada@example.org";

// The encoder takes unsigned bytes, so the string's storage is viewed as such without a copy.
std::string base64_of(const std::string& bytes) {
  return base64_text(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(TeachingNames, ScenesAndLanguagesAreLowerCaseNamesOfTheirLengths) {
  // The bounds are tried on both sides: 40 letters pass here and 41 fail below. A lone dash is a
  // name, since only length and characters are checked.
  for (const std::string& name : std::vector<std::string>{"-", "seno", "area-nao-muda", std::string(40, 'a')}) {
    EXPECT_TRUE(is_scene_name(name)) << name;
  }
  // The accented letter is two bytes in UTF-8, both outside a to z, so it fails like the digit,
  // the capital, the underscore and the space.
  for (const std::string& name :
       std::vector<std::string>{"", std::string(41, 'a'), "Seno", "seno_2", "seno2", "se no", "s\xc3\xa9no"}) {
    EXPECT_FALSE(is_scene_name(name)) << name;
  }
  for (const std::string name : {"pt", "por"}) EXPECT_TRUE(is_language_name(name)) << name;
  // "p-" has a fitting length and fails on its dash alone, which a scene name would allow.
  for (const std::string name : {"", "p", "port", "PT", "p-", "pt-PT"}) EXPECT_FALSE(is_language_name(name)) << name;
}

TEST(TeachingArguments, TextsAreTheirStringsAndPassedValuesGoOnAsTheyCame) {
  // One object serves every reader, since each picks out only its own members. Several have the
  // wrong type on purpose, such as text 5, place 17 and now true.
  const json args = json::parse(R"({"text": 5, "from": "help", "device": null, "contexto": [1, {"a": 2}],
                                    "lugar": 17, "scene": "seno", "again": "", "now": true,
                                    "lines": "one", "audio": "QQ==", "kind": ["audio/webm"],
                                    "file": "eve/viii/viii.1.mp3", "hash": 12})");
  const HelpMessageArgs help = read_help_message_args(args);
  EXPECT_EQ(help.text, "");
  EXPECT_EQ(help.from, "help");
  EXPECT_EQ(help.device, "");
  const LessonAskArgs lesson = read_lesson_ask_args(args);
  EXPECT_EQ(lesson.context, json::parse(R"([1, {"a": 2}])"));
  EXPECT_EQ(lesson.place, std::nullopt);
  // The box always holds a JSON value, so an absent context reads as null and not as an empty box.
  EXPECT_EQ(*read_lesson_ask_args(json::object()).context, nullptr);
  const SceneAskArgs scene = read_scene_ask_args(args);
  // An empty text and no text differ for this member: "" stays present, while the number 3 two
  // lines on counts as absent.
  EXPECT_EQ(scene.again, "");
  EXPECT_EQ(scene.now, "");
  EXPECT_EQ(read_scene_ask_args(json{{"again", 3}}).again, std::nullopt);
  EXPECT_EQ(*read_scene_say_args(args).lines, "one");
  EXPECT_EQ(*read_scene_say_args(json::object()).lines, nullptr);
  EXPECT_EQ(read_heard_args(args).kind, std::nullopt);
  EXPECT_EQ(read_voice_clip_args(args).hash, std::nullopt);
  // Arguments that are not an object at all read like an object without members.
  EXPECT_EQ(read_voice_clip_args(json::array()).file, "");
}

// Gives each test its own signed-out service, and keeps per path how many requests were already
// looked at.
class TeachingCommandsTest : public ::testing::Test {
 protected:
  CommandAnswer run(std::string name, json args = json::object()) { return account.run(std::move(name), args); }

  // The one request the fake received on that path since the last look.
  RecordedRequest sent(std::string_view method, std::string_view path) {
    // With one request seen before, exactly two must be found now, and the newest is returned. A
    // command that sent nothing, or sent twice, is therefore reported here. The mark is kept by
    // path alone, whatever the method. When nothing was found an empty request is returned, so the
    // caller's checks fail instead of reading past the end.
    auto found = account.requests_to(method, path);
    EXPECT_EQ(found.size(), seen_[std::string(path)] + 1) << path;
    seen_[std::string(path)] = found.size();
    return found.empty() ? RecordedRequest{} : found.back();
  }
  std::size_t count(std::string_view method, std::string_view path) { return account.requests_to(method, path).size(); }

  SignedInService account;
  std::map<std::string, std::size_t> seen_;
};

TEST_F(TeachingCommandsTest, HelpGoesOutSignedOutTooAndACountNeverCarriesTheSession) {
  // The request asks for the session, but signed out there is none to add, and it goes out all the
  // same without the authorization header.
  EXPECT_EQ(answer_of(run("account_help_message", {{"text", "It stops"}, {"from", "reader"}, {"device", "linux"}})),
            json({{"ok", true}, {"received", 1}}));
  RecordedRequest message = sent("POST", "/v1/help");
  EXPECT_EQ(message.body, R"({"device":"linux","from":"reader","text":"It stops"})");
  EXPECT_EQ(message.header("authorization"), std::nullopt);
  EXPECT_EQ(message.header("kelvra-version"), "0.1.7");

  ASSERT_TRUE(account.sign_in(kAda));
  // A number for text is sent as the empty text and not refused. The fake's count of 2 shows that
  // both messages reached it.
  EXPECT_EQ(answer_of(run("account_help_message", {{"text", 3}})), json({{"ok", true}, {"received", 2}}));
  message = sent("POST", "/v1/help");
  EXPECT_EQ(message.body, R"({"device":"","from":"","text":""})");
  EXPECT_TRUE(message.header("authorization").has_value());

  // The device is signed in at this point, so the missing authorization header below is the
  // command's doing.
  EXPECT_EQ(answer_of(run("account_help_count")), json({{"ok", true}}));
  const RecordedRequest counted = sent("POST", "/v1/visit");
  EXPECT_EQ(counted.body, R"({"article":"","door":"","event":"","kind":"help","words":""})");
  EXPECT_EQ(counted.header("authorization"), std::nullopt);
  // A refused count is a bare "no", and signs nothing out.
  account.fake.script(fake_reply(401, R"({"error":"session"})"));
  // The status alone decides a count's answer, so the word "session" in the reply is dropped.
  EXPECT_EQ(answer_of(run("account_help_count", {{"event", "opened"}})), json({{"ok", false}}));
  EXPECT_TRUE(account.signed_in());
  account.fake.script(fake_reply(503, ""));
  // A 503 without a body is answered as trouble with the service. The 400 below names no error, so
  // the general word "refused" is used and its other member, left, is passed on.
  EXPECT_EQ(answer_of(run("account_help_message")), refused("service"));
  account.fake.script(fake_reply(400, R"({"left":2})"));
  EXPECT_EQ(answer_of(run("account_help_message")), json({{"ok", false}, {"refused", "refused"}, {"left", 2}}));
}

TEST_F(TeachingCommandsTest, AScenesNameAndLanguageAreCheckedBeforeAnythingIsSent) {
  ASSERT_TRUE(account.sign_in(kAda));
  struct Case {
    json args;
    json answer;
  };
  // When both names are wrong, as in the last row, the answer is "scene", because the scene is
  // checked first. The number 12 reads as the empty text and fails on its length.
  const std::vector<Case> refusals{
      {{{"scene", ""}, {"language", "pt"}}, refused("scene")},
      {{{"scene", std::string(41, 'a')}, {"language", "pt"}}, refused("scene")},
      {{{"scene", "Seno"}, {"language", "pt"}}, refused("scene")},
      {{{"scene", "se_no"}, {"language", "pt"}}, refused("scene")},
      {{{"scene", "seno"}, {"language", "p"}}, refused("language")},
      {{{"scene", "seno"}, {"language", "port"}}, refused("language")},
      {{{"scene", "seno"}, {"language", "PT"}}, refused("language")},
      {{{"scene", "seno"}, {"language", "p-t"}}, refused("language")},
      {{{"scene", "seno"}, {"language", 12}}, refused("language")},
      {{{"scene", 7}, {"language", 7}}, refused("scene")},
  };
  for (const Case& c : refusals) EXPECT_EQ(answer_of(run("account_scene_ask", c.args)), c.answer) << c.args.dump();
  EXPECT_EQ(account.fake.requests().size(), 2u);  // the code and the sign-in

  struct Sent {
    json args;
    std::string path;
    std::string body;
  };
  // An empty again is sent, while the number 2 is left out of the body altogether. A now that is
  // not a text is sent as "", so that key is in each body.
  const std::vector<Sent> asks{
      {{{"scene", "seno"}, {"language", "pt"}, {"now", "start"}, {"again", ""}},
       "/v1/scenes/seno/ask",
       R"({"again":"","language":"pt","now":"start"})"},
      {{{"scene", "area-nao-muda"}, {"language", "por"}, {"now", 4}, {"again", 2}},
       "/v1/scenes/area-nao-muda/ask",
       R"({"language":"por","now":""})"},
      {{{"scene", "-"}, {"language", "en"}}, "/v1/scenes/-/ask", R"({"language":"en","now":""})"},
  };
  for (const Sent& s : asks) {
    const json answer = answer_of(run("account_scene_ask", s.args));
    EXPECT_EQ(answer["ok"], true);
    EXPECT_TRUE(answer.contains("text") && answer.contains("again"));
    const RecordedRequest request = sent("POST", s.path);
    EXPECT_EQ(request.body, s.body);
    EXPECT_TRUE(request.header("authorization").has_value());
  }

  // The fake voices each line as a sound naming it, so the two sounds also show that the lines
  // kept their order.
  EXPECT_EQ(answer_of(run("account_scene_say", {{"lines", {"Olá", "Adeus"}}, {"voice", "eve"}, {"token", "t-1"}})),
            json::parse(R"({"ok":true,"kind":"audio/mpeg","sounds":[")" + base64_of("sound of \"Olá\"") + R"(",")" +
                        base64_of("sound of \"Adeus\"") + R"("]})"));
  EXPECT_EQ(sent("POST", "/v1/scenes/say").body, R"({"lines":["Olá","Adeus"],"token":"t-1","voice":"eve"})");
  // Lines are not checked on the device. The refusal comes from the service, as the recorded
  // request after it shows, and absent lines go out as null.
  EXPECT_EQ(answer_of(run("account_scene_say", {{"lines", "one"}})), refused("lines"));
  EXPECT_EQ(sent("POST", "/v1/scenes/say").body, R"({"lines":"one","token":"","voice":""})");
  EXPECT_EQ(answer_of(run("account_scene_say")), refused("lines"));
  EXPECT_EQ(sent("POST", "/v1/scenes/say").body, R"({"lines":null,"token":"","voice":""})");
}

TEST_F(TeachingCommandsTest, ALessonsAnswerNumberIsRecordedForItsPlace) {
  ASSERT_TRUE(account.sign_in(kAda));
  // The context is the whole request body, so it is compared as JSON and not wrapped in a further
  // member.
  const json context = json::parse(R"({"pergunta":"Porquê?","licao":{"id":"l1"},"conversa":[]})");
  EXPECT_EQ(answer_of(run("account_lesson_ask", {{"contexto", context}, {"lugar", "book:viii"}})),
            json({{"ok", true}, {"resposta", testing::kFakeLessonAnswer}, {"request", 1}}));
  EXPECT_EQ(json::parse(sent("POST", "/v1/answers").body), context);
  // Without arguments the body is a JSON null. This answer has number 2 but no place, so it leaves
  // no reading.
  EXPECT_EQ(answer_of(run("account_lesson_ask")),
            json({{"ok", true}, {"resposta", testing::kFakeLessonAnswer}, {"request", 2}}));
  EXPECT_EQ(sent("POST", "/v1/answers").body, "null");

  struct Case {
    std::string reply;
    unsigned status;
  };
  // Recorded only for a whole request number, a refusal's too.
  for (const Case& c : std::vector<Case>{
           {R"({"request":17.5})", 200}, {R"({"request":"17"})", 200}, {R"({"error":"busy","request":18})", 429}}) {
    account.fake.script(fake_reply(c.status, c.reply));
    (void)run("account_lesson_ask", {{"lugar", "page:n1"}});
  }
  // Request 1 was recorded with its place and 18 although its reply was a refusal. The numbers
  // 17.5 and "17" left nothing.
  EXPECT_EQ(account.readings_of(kAda), json({{"1", "book:viii"}, {"18", "page:n1"}}));

  // A place longer than a reading keeps is refused before anything is
  // sent, and the readings kept so far stay.
  const std::size_t asked = count("POST", "/v1/answers");
  // "page:" takes five bytes, so this place has exactly the allowed size and one more letter
  // exceeds it.
  const std::string longest = "page:" + std::string(kReadingPlaceLimit - 5, 'p');
  EXPECT_EQ(answer_of(run("account_lesson_ask", {{"lugar", longest + "p"}})), refused("place"));
  // Linking readings keeps the same kind of place and must hold to the same bound.
  EXPECT_EQ(answer_of(run("account_link_readings", {{"notebookId", longest + "p"}, {"requests", {30}}})),
            refused("place"));
  // The bound is the place's size as the readings file writes it: quotes,
  // backslashes and control characters count their escapes.
  for (const char escaped : {'"', '\\', '\x01'}) {
    // Unescaped, this place is only about half the limit. A quote or a backslash is written as two
    // bytes, which already gives the full limit plus the five bytes of "page:", and the control
    // character takes six.
    const std::string place = "page:" + std::string(kReadingPlaceLimit / 2, escaped);
    EXPECT_EQ(answer_of(run("account_lesson_ask", {{"lugar", place}})), refused("place")) << int(escaped);
    EXPECT_EQ(answer_of(run("account_link_readings", {{"notebookId", place}, {"requests", {30}}})), refused("place"))
        << int(escaped);
  }
  // Equal counts prove that the refusals came before the question was sent, so no answer was given
  // whose place could not be kept.
  EXPECT_EQ(count("POST", "/v1/answers"), asked);
  EXPECT_EQ(account.readings_of(kAda), json({{"1", "book:viii"}, {"18", "page:n1"}}));
  // The place of exactly the allowed size goes through, and its reading is the third.
  EXPECT_EQ(answer_of(run("account_lesson_ask", {{"lugar", longest}}))["ok"], true);
  // The latest requests were counted but not looked at one by one, so the mark is moved past them.
  // Otherwise a later look at this path would report more than one new request.
  seen_["/v1/answers"] = count("POST", "/v1/answers");
  EXPECT_EQ(account.readings_of(kAda).size(), 3u);

  // A reply that says the session is over signs the device out.
  account.fake.end_sessions(account.fake.account_of(kAda).value());
  // Here the session refusal ends the sign-in on the device, unlike the same word in answer to a
  // recording.
  EXPECT_EQ(answer_of(run("account_lesson_ask", {{"lugar", "book:ix"}})), refused("session"));
  EXPECT_FALSE(account.signed_in());
}

TEST_F(TeachingCommandsTest, ARecordingIsSentWholeUnderItsMediaTypeAndNeverSignsOut) {
  // The text is not base64 either, but the session is checked first, so "signed_out" is the
  // answer.
  EXPECT_EQ(answer_of(run("account_heard", {{"audio", "not base64"}})), refused("signed_out"));
  ASSERT_TRUE(account.sign_in(kAda));
  const json heard = json({{"ok", true}, {"said", testing::kFakeHeardText}});

  // The sizes are a single byte, both sides of 64 KiB, and the largest recording allowed.
  for (const std::size_t size : {std::size_t{1}, std::size_t{65'536}, std::size_t{65'537}, kMaxHeardAudioBytes}) {
    std::string audio(size, '\0');
    // Multiplying by 7 runs through all 256 byte values before repeating, so zero bytes and bytes
    // above 127 are included and a body treated as text would not match.
    for (std::size_t i = 0; i < size; ++i) audio[i] = static_cast<char>(i * 7);
    EXPECT_EQ(answer_of(run("account_heard", {{"audio", base64_of(audio)}, {"kind", "audio/ogg; codecs=opus"}})), heard)
        << size;
    const RecordedRequest request = sent("POST", "/v1/heard");
    // The body is the decoded recording itself, not its base64 text and not JSON.
    EXPECT_EQ(request.body, audio) << size;
    EXPECT_EQ(request.header("content-type"), "audio/ogg; codecs=opus");
  }
  // Nothing at all is sent as nothing, which the fake has not heard.
  EXPECT_EQ(answer_of(run("account_heard")), refused("unheard"));
  // Empty audio decodes without error and is sent, with the default media type because no kind was
  // given.
  const RecordedRequest empty = sent("POST", "/v1/heard");
  EXPECT_EQ(empty.body, "");
  EXPECT_EQ(empty.header("content-type"), "audio/webm");

  // The audio is refused for a missing pad, for stray bits after the last byte ("QR==", where
  // "QQ==" is valid) and for its size. A kind with a line break could add a header of its own, and
  // an empty kind is a text that is no media type, so the default does not step in.
  for (const json& args :
       {json{{"audio", "QUJ"}}, json{{"audio", "QQ=="}, {"kind", "audio/webm\r\nX-Other: 1"}}, json{{"audio", "QR=="}},
        json{{"audio", base64_of(std::string(kMaxHeardAudioBytes + 1, 'a'))}}, json{{"audio", "QQ=="}, {"kind", ""}}}) {
    // One byte over the limit, 8,388,609 bytes, encodes to 11,184,812 characters, just as the
    // limit itself does. It therefore passes the check on the text's length and is refused only by
    // its decoded size.
    EXPECT_EQ(answer_of(run("account_heard", args)), refused("recording")) << args.dump().substr(0, 80);
  }
  // Four sizes and the empty recording were sent, and none of the refused ones.
  EXPECT_EQ(count("POST", "/v1/heard"), 5u);

  account.fake.script(fake_reply(200, "not json"));
  EXPECT_EQ(answer_of(run("account_heard", {{"audio", "QQ=="}})), refused("service"));
  account.fake.script(fake_reply(200, ""));
  EXPECT_EQ(answer_of(run("account_heard", {{"audio", "QQ=="}})), refused("service"));
  account.fake.script(fake_reply(201, R"({"ok":false,"said":"x"})"));
  // The reply's own "ok" of false is overwritten, since the text heard is what makes this a
  // success.
  EXPECT_EQ(answer_of(run("account_heard", {{"audio", "QQ=="}})), json({{"ok", true}, {"said", "x"}}));
  account.fake.script(fake_reply(401, R"({"error":"session"})"));
  EXPECT_EQ(answer_of(run("account_heard", {{"audio", "QQ=="}})), refused("session"));
  // A recording's command does not take the path that signs the device out, so even a 401 about
  // the session leaves the sign-in in place.
  EXPECT_TRUE(account.signed_in());
}

// The first round has a service whose certificate is not trusted, the second no service settings
// at all. Both must look the same to the caller.
TEST(TeachingWithoutTheService, NoReplyIsOfflineAndAnUntrustedCertificateToo) {
  testing::ProductServiceFake untrusted(testing::FakeHttpServerOptions{.tls = true});
  ASSERT_TRUE(untrusted.origin().starts_with("https://"));
  for (const std::optional<ServiceSettings>& settings :
       {std::optional<ServiceSettings>(untrusted.settings()), std::optional<ServiceSettings>()}) {
    testing::TestService test(settings);
    for (const char* name : {"account_help_message", "account_lesson_ask", "account_scene_say"}) {
      EXPECT_EQ(answer_of(test.run(name, json::object())), refused("offline")) << name;
    }
    // Valid names are needed here, since a wrong one would be refused locally and say nothing
    // about the connection.
    EXPECT_EQ(answer_of(test.run("account_scene_ask", {{"scene", "seno"}, {"language", "pt"}})), refused("offline"));
    EXPECT_EQ(answer_of(test.run("account_help_count", json::object())), json({{"ok", false}}));
    // Nobody is signed in, and that is found out before any connection is tried, so the word
    // differs from the other commands.
    EXPECT_EQ(answer_of(test.run("account_heard", {{"audio", "QQ=="}})), refused("signed_out"));
    EXPECT_EQ(answer_of(test.run("account_send_code", {{"to", "ada@example.org"}})), refused("offline"));
  }
  // The connection failed before a request was passed over it, so the fake recorded none.
  EXPECT_TRUE(untrusted.requests().empty());
}

// The media folder named by the environment, for one test.
class MediaFolder {
 public:
  // The variable belongs to the whole process, and the command reads it on each call, so it must
  // be set only while the folder exists. The member folder is made before this body runs and
  // removed after the destructor's body, which keeps that order.
  MediaFolder() { ::setenv(std::string(kMediaFolderVariable).c_str(), folder.path().c_str(), 1); }
  ~MediaFolder() { ::unsetenv(std::string(kMediaFolderVariable).c_str()); }
  void put(const std::string& file, const std::string& bytes) const {
    fs::create_directories((folder.path() / file).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before a command reads them.
    std::ofstream(folder.path() / file, std::ios::binary) << bytes;
  }
  testing::TempFolder folder;
};

TEST_F(TeachingCommandsTest, AClipComesFromTheMediaFolderElseFromTheService) {
  const MediaFolder media;
  media.put("eve/viii/viii.1.mp3", "local dotted");
  const testing::TempFolder outside;
  fs::create_directories(outside.path() / "book");
  std::ofstream(outside.path() / "book" / "x.mp3") << "outside";
  // The link lies inside the media folder but leads out of it, to a file that does exist, so a
  // refusal below is not just a missing file.
  fs::create_directory_symlink(outside.path() / "book", media.folder.path() / "eve" / "linked");
  account.fake.put_voice_clip("rex/entries/euclides.mp3", "served");

  EXPECT_EQ(answer_of(run("voice_clip", {{"file", "eve/viii/viii.1.mp3"}})),
            json({{"base64", base64_of("local dotted")}, {"type", "audio/mpeg"}}));
  // A clip found locally is answered without asking the service.
  EXPECT_EQ(count("GET", "/v1/voice/eve/viii/viii.1.mp3"), 0u);

  EXPECT_EQ(answer_of(run("voice_clip", {{"file", "rex/entries/euclides.mp3"}, {"hash", "0123456789abcdef"}})),
            json({{"base64", base64_of("served")}, {"type", "audio/mpeg"}}));
  // A well-formed hash goes into the query. The next one holds characters that would add a
  // parameter of their own, and it is left out whole while the clip is still requested.
  EXPECT_EQ(account.requests_to("GET", "/v1/voice/rex/entries/euclides.mp3").back().target,
            "/v1/voice/rex/entries/euclides.mp3?hash=0123456789abcdef");
  (void)run("voice_clip", {{"file", "rex/entries/euclides.mp3"}, {"hash", "0123&x=1"}});
  EXPECT_EQ(account.requests_to("GET", "/v1/voice/rex/entries/euclides.mp3").back().target,
            "/v1/voice/rex/entries/euclides.mp3");

  const std::string unavailable = "The clip is not on this device, and could not be fetched.";
  // A link out of the media folder is not followed, and the service has
  // no such clip.
  expect_command_error(run("voice_clip", {{"file", "eve/linked/x.mp3"}}), "voice_unavailable", unavailable);
  // The link was passed over locally and the service was then asked once, so the error comes from
  // both sources failing.
  EXPECT_EQ(count("GET", "/v1/voice/eve/linked/x.mp3"), 1u);
  expect_command_error(run("voice_clip", {{"file", "eve/viii/none.mp3"}}), "voice_unavailable", unavailable);

  const std::size_t before = account.fake.requests().size();
  // A name with two dots anywhere is refused, even inside a file name as in a..b.mp3. The number 5
  // reads as the empty text, which is no name either.
  for (const json& file : {json("eve/../viii/x.mp3"), json(".."), json("."), json("eve/viii/a..b.mp3"), json(5)}) {
    expect_command_error(run("voice_clip", {{"file", file}}), "voice_unavailable", "The clip's name is not one.");
  }
  expect_command_error(run("voice_clip"), "voice_unavailable", "The clip's name is not one.");
  // The refused names caused no request, so they were checked before the service was asked.
  EXPECT_EQ(account.fake.requests().size(), before);
}

}  // namespace
}  // namespace kelvra::app::teaching_commands_test
