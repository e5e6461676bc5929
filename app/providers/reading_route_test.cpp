/*
 * Checks which reader is chosen, the error made of each refusal, and whole readings of a row and a
 * page run as commands against a fake service. The two plain functions are tested on values alone;
 * the rest runs on a signed-in account whose fake server keeps the requests it got and can be
 * scripted to give a set answer to the next one. Each route test is one sequence over one account:
 * reading numbers, recorded notebooks and request counts build up, so a step added in the middle
 * changes what later steps must expect.
 */
#include "app/providers/reading_route.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/fake_http_server.h"
#include "app/testing/fake_teaching.h"
#include "app/testing/photographed_pages.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/signed_in_service.h"

namespace kelvra::app::reading_route_test {
namespace {

using Json = nlohmann::json;
using testing::expect_command_error;

// The settings fill up step by step. The identifier alone counts for as little as no value at all,
// so the session still decides; once the key is there too, Mathpix wins even over a signed-in
// device.
TEST(ReadingRoute, MathpixWithBothValuesElseTheServiceWhenSignedIn) {
  ProviderSettings settings;
  // With neither reader at hand the answer is still a route, not an error: the missing keys are
  // reported later, by the Mathpix route itself.
  EXPECT_EQ(choose_reading_route(settings, false), ReadingRoute::Mathpix);
  EXPECT_EQ(choose_reading_route(settings, true), ReadingRoute::Service);
  settings.mathpix_application_id = "id";
  EXPECT_EQ(choose_reading_route(settings, true), ReadingRoute::Service);
  EXPECT_EQ(choose_reading_route(settings, false), ReadingRoute::Mathpix);
  settings.mathpix_application_key = "key";
  EXPECT_EQ(choose_reading_route(settings, true), ReadingRoute::Mathpix);
}

// The status picks the code first, and for some statuses the body's `why` or `reader` refines it.
// The time is read on its own, so a refusal can have any mix of code and time.
TEST(ReadingRefusalError, EachStatusItsCodeAndMessageAndTheUntilOfTheBody) {
  struct Case {
    std::uint16_t status;
    std::string body;
    std::string code;
    std::string message;
    std::optional<std::int64_t> until;
  };
  const std::string signed_out = "Sign in to Kelvra's account again.";
  const std::string unread = "The reader could not read this, or did not answer.";
  const std::string could_not = "Kelvra's service could not read this.";
  // Pairs that differ in one thing show the rules. `resets` 99 wins over `until` 5, but `resets`
  // "soon" is no number and gives way to 5. `why` "load" pauses reading for a 503 but is a plain
  // provider error for a 429. 9223372036854775808 is one more than a signed 64-bit integer holds
  // and gives no time, as 2.5 does, while -3 is whole and is kept.
  const std::vector<Case> cases{
      {401, R"({"error":"session"})", "reading_signed_out", signed_out, std::nullopt},
      {403, R"({"error":"closed","until":12})", "reading_signed_out", signed_out, 12},
      {422, R"({"reader":"hand_unreadable","until":5})", "hand_unreadable", unread, std::nullopt},
      {502, R"({"reader":7})", "provider_error", unread, std::nullopt},
      {502, "null", "provider_error", unread, std::nullopt},
      {426, "null", "reading_outdated", "This version no longer reads through the service.", std::nullopt},
      {429, R"({"why":"ceiling","resets":99,"until":5})", "reading_paused_today", "Reading has stopped until tomorrow.",
       99},
      {503, R"({"why":"address","resets":"soon","until":5})", "reading_paused_today",
       "Reading has stopped until tomorrow.", 5},
      {503, R"({"why":"load"})", "reading_paused", "Reading has stopped for now.", std::nullopt},
      {503, R"({"until":9223372036854775808})", "reading_paused", "Reading has stopped for now.", std::nullopt},
      {429, R"({"why":"load","until":-3})", "provider_error", could_not, -3},
      {201, R"({"latex":"x"})", "provider_error", could_not, std::nullopt},
      {500, R"({"until":2.5})", "provider_error", could_not, std::nullopt},
  };
  for (const Case& c : cases) {
    // The text "null" parses to a null value, which is how a reply that was not JSON reaches the
    // function.
    const AppError error = reading_refusal_error(c.status, Json::parse(c.body));
    EXPECT_EQ(error.code, c.code) << c.status << " " << c.body;
    EXPECT_EQ(error.message, c.message) << c.status << " " << c.body;
    EXPECT_EQ(error.until, c.until) << c.status << " " << c.body;
  }
}

constexpr std::string_view kAda = "ada@example.org";

// A command that failed fails the check with its code and message and yields a null value in place
// of an answer. The check does not stop the test, so later checks on that value fail as well.
Json answer_of(const CommandAnswer& answer) {
  EXPECT_TRUE(answer) << (answer ? "" : answer.error().code + ": " + answer.error().message);
  return answer ? *answer : Json();
}

// The whole body goes out as one chunk, and no header is set, so a reply made here carries no
// content type of its own.
testing::FakeResponse json_reply(unsigned status, std::string body) {
  testing::FakeResponse response;
  response.status = status;
  response.chunks = {std::move(body)};
  return response;
}

// The first stroke has times and the second has none. Both must reach the service with `x` and `y`
// alone, so the `t` here is what shows that other members are dropped.
const Json kStrokes = Json::parse(R"([{"x":[1,2.5],"y":[3,4],"t":[0,1]},{"x":[7],"y":[8]}])");

// Signed in while the device still works on its own store, before any
// carry-up is due: the state in which the device's own readers take the
// service route. Once the store is carried up, these commands are relayed.
::testing::AssertionResult sign_in_on_the_device(testing::SignedInService& account) {
  // Each step that can fail returns its own text, so callers assert the result and stop before a
  // reading is asked for in the wrong state.
  if (!account.sign_in(kAda)) return ::testing::AssertionFailure() << "the sign-in failed";
  auto inner = account.test.service->account.inner().lock();
  if (!inner) return ::testing::AssertionFailure() << "no account state";
  (*inner)->carry = false;
  return ::testing::AssertionSuccess();
}

// The steps depend on their order: signed out, signed in, scripted refusals, Mathpix configured,
// and last the session ended by the service.
TEST(ServiceReadingRoute, ARowIsReadByTheServiceForASignedInDeviceWithoutMathpix) {
  testing::SignedInService account;
  // Signed out and without keys the command fails before anything is sent, which is why the
  // service has seen exactly one row request after the first reading below.
  expect_command_error(account.run("read_hand", {{"strokes", kStrokes}}), "hand_reader_unavailable",
                       "Configure the Mathpix application ID and key to read handwriting. The keys need no reader.");
  EXPECT_EQ(answer_of(account.run("provider_status"))["imageRecognitionAvailable"], false);
  ASSERT_TRUE(sign_in_on_the_device(account));
  EXPECT_EQ(answer_of(account.run("provider_status"))["imageRecognitionAvailable"], true);

  // The fake numbers its own readings from 1, and the notebook given here is what that number is
  // recorded under.
  const Json read = answer_of(account.run("read_hand", {{"strokes", kStrokes}, {"notebookId", "n1"}}));
  EXPECT_EQ(read["latex"], testing::kFakeRowLatex);
  EXPECT_EQ(read["request"], 1);
  EXPECT_EQ(read["confidence"], 0.9);
  const auto sent = account.requests_to("POST", "/v1/readings/row");
  ASSERT_EQ(sent.size(), 1u);
  // The body is compared as text, so number forms count too: 1 stays 1 and 2.5 stays 2.5.
  EXPECT_EQ(sent[0].body, R"({"strokes":[{"x":[1,2.5],"y":[3,4]},{"x":[7],"y":[8]}]})");
  EXPECT_TRUE(sent[0].header("authorization").value_or("").starts_with("Bearer "));
  EXPECT_EQ(sent[0].header("content-type"), "application/json");
  EXPECT_EQ(account.readings_of(kAda), Json({{"1", "n1"}}));

  // Without a notebook the number is answered and not recorded; a number
  // comes before the check of the reading, and stays recorded after it.
  EXPECT_EQ(answer_of(account.run("read_hand", {{"strokes", kStrokes}}))["request"], 2);
  // A `latex` that is a number makes this no reading, yet 12 is recorded under "n2" because the
  // number is taken before the check. The next answer is not JSON, has no number, and so adds
  // nothing to the record.
  account.fake.script(json_reply(200, R"({"latex":5,"request":12})"));
  expect_command_error(account.run("read_hand", {{"strokes", kStrokes}, {"notebookId", "n2"}}),
                       "invalid_provider_response", "Kelvra's service answered with something that is not a reading.");
  account.fake.script(json_reply(200, "not json"));
  expect_command_error(account.run("read_hand", {{"strokes", kStrokes}, {"notebookId", "n2"}}),
                       "invalid_provider_response", "Kelvra's service answered with something that is not a reading.");
  EXPECT_EQ(account.readings_of(kAda), Json({{"1", "n1"}, {"12", "n2"}}));
  // A 201 is refused although its body would pass as a reading: success is not judged by the 2xx
  // range.
  account.fake.script(json_reply(201, R"({"latex":"x"})"));
  expect_command_error(account.run("read_hand", {{"strokes", kStrokes}}), "provider_error",
                       "Kelvra's service could not read this.");
  account.fake.script(json_reply(422, R"({"reader":"hand_unreadable"})"));
  expect_command_error(account.run("read_hand", {{"strokes", kStrokes}}), "hand_unreadable",
                       "The reader could not read this, or did not answer.");
  // The student sees the same error as for an ended session, but `error` is not "session", so the
  // device must stay signed in.
  account.fake.script(json_reply(401, R"({"error":"other"})"));
  expect_command_error(account.run("read_hand", {{"strokes", kStrokes}}), "reading_signed_out",
                       "Sign in to Kelvra's account again.");
  EXPECT_TRUE(account.signed_in());

  // With both Mathpix values the row goes there even when signed in.
  testing::FakeHttpServer mathpix;
  ProviderSettings settings = testing::loopback_provider_settings(mathpix);
  // The identifier without the key leaves the row with the service. Its number is 3, not 8,
  // because the scripted answers did not advance the fake's own count.
  settings.mathpix_application_id = "id";
  account.test.service->providers = settings;
  EXPECT_EQ(answer_of(account.run("read_hand", {{"strokes", kStrokes}}))["request"], 3);
  account.test.service->providers.mathpix_application_key = "key";
  // Mathpix names its result `latex_styled`; the command answers it as `latex`, and without
  // `request`, since only the service numbers its readings.
  mathpix.respond(json_reply(200, R"({"latex_styled":"y = 2"})"));
  const Json from_mathpix = answer_of(account.run("read_hand", {{"strokes", kStrokes}, {"notebookId", "n3"}}));
  EXPECT_EQ(from_mathpix["latex"], "y = 2");
  EXPECT_FALSE(from_mathpix.contains("request"));
  EXPECT_EQ(mathpix.requests().size(), 1u);
  // Eight rows reached the service: two plain readings, five scripted answers and the one with
  // only the identifier set. The Mathpix row must not add a ninth.
  EXPECT_EQ(account.requests_to("POST", "/v1/readings/row").size(), 8u);
  // Without the key the next row goes to the service again, which it must do to meet the ended
  // session.
  account.test.service->providers.mathpix_application_key.reset();

  // A refusal that ends the session signs the device out, and the next row
  // finds no reader.
  account.fake.end_sessions(account.fake.account_of(kAda).value());
  expect_command_error(account.run("read_hand", {{"strokes", kStrokes}}), "reading_signed_out",
                       "Sign in to Kelvra's account again.");
  EXPECT_FALSE(account.signed_in());
  account.test.service->providers.mathpix_application_id.reset();
  expect_command_error(account.run("read_hand", {{"strokes", kStrokes}}), "hand_reader_unavailable",
                       "Configure the Mathpix application ID and key to read handwriting. The keys need no reader.");
  EXPECT_EQ(answer_of(account.run("provider_status"))["imageRecognitionAvailable"], false);
}

// The command only admits the job; the reading is made in the background, so the test has to wait
// before it looks at the page's text.
TEST(ServiceReadingRoute, APageIsReadByTheServiceAndItsNumberKeptForTheNotebook) {
  testing::SignedInService account;
  ASSERT_TRUE(sign_in_on_the_device(account));
  const std::string notebook = account.test.create_notebook();
  const std::string page =
      testing::add_photographed_page(account.test, notebook, "photo-1", testing::seeded_photograph(3));
  auto admitted =
      account.run("extract_pages", account.test.edit(notebook, {{"pageVersionIds", {page}}, {"force", false}}));
  ASSERT_TRUE(admitted) << admitted.error().message;
  // Polls for at most 500 times 10 ms, about five seconds, until no activity is reported. Running
  // out of time is not a failure here; it shows in the checks that follow.
  for (int i = 0; i < 500 && !answer_of(account.run("page_extraction_activity")).is_null(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const Json reading = answer_of(account.run("read_page_reading", {{"notebookId", notebook}, {"pageVersionId", page}}));
  EXPECT_EQ(reading["text"], testing::kFakePageText);
  const auto sent = account.requests_to("POST", "/v1/readings/page");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("content-type"), "image/jpeg");
  // FF D8 are the two bytes every JPEG starts with, so the image went out as raw bytes and not
  // wrapped in JSON or base64.
  EXPECT_TRUE(sent[0].body.starts_with("\xff\xd8"));
  EXPECT_TRUE(sent[0].header("authorization").has_value());
  EXPECT_EQ(account.readings_of(kAda), Json({{"1", notebook}}));
}

// The newest attempt of a page, in full, as the front end lists it, once it
// has ended and says how: a cancel marks the attempt at once, and the
// request it stops writes why when it ends, which a loaded machine may take
// a while to get to. None is an empty object, so that a missing member
// fails a check rather than the run.
Json ended_page_attempt(testing::SignedInService& account, const std::string& notebook, const std::string& page) {
  // The limit is generous because it is only reached when something is wrong; a finished attempt
  // returns at the next poll, 10 ms apart.
  constexpr auto kAttemptWait = std::chrono::seconds(20);
  const auto give_up = std::chrono::steady_clock::now() + kAttemptWait;
  for (;;) {
    // Two calls are needed: the first lists the attempts, newest first, and the second asks for
    // that one by its identifier to get it in full.
    Json listed =
        answer_of(account.run("list_page_extractions", {{"notebookId", notebook}, {"pageVersionId", page}}));
    Json attempt = Json::object();
    if (listed.is_object() && listed["attempts"].is_array() && !listed["attempts"].empty()) {
      const Json id = listed["attempts"][0]["id"];
      attempt = answer_of(account.run("list_page_extractions",
                                      {{"notebookId", notebook}, {"pageVersionId", page}, {"extractionId", id}}));
    }
    if (!attempt.is_object()) attempt = Json::object();
    // `value` throws on anything but an object, so the line above has to replace a null answer
    // first.
    const std::string status = attempt.value("status", "");
    const auto error = attempt.find("error");
    // The status "canceled" alone does not count as ended. The loop goes on until the error object
    // is there as well, since the tests read its code. On a timeout the attempt is returned as
    // last seen.
    const bool ended = status == "complete" || status == "empty" || (error != attempt.end() && error->is_object());
    if (ended || std::chrono::steady_clock::now() > give_up) return attempt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The same page is extracted twice: the first job is canceled while the service holds its answer
// back, the second is refused as signed out.
TEST(ServiceReadingRoute, APageRefusedAsSignedOutSignsOutAndACancelEndsTheRequestInFlight) {
  testing::SignedInService account;
  ASSERT_TRUE(sign_in_on_the_device(account));
  const std::string notebook = account.test.create_notebook();
  const std::string first =
      testing::add_photographed_page(account.test, notebook, "photo-1", testing::seeded_photograph(3));

  testing::FakeResponse held;
  // Without a response head the request stays open until the client gives it up, so only the
  // cancel can end this attempt in time.
  held.no_head = true;
  account.fake.script(held);
  auto admitted =
      account.run("extract_pages", account.test.edit(notebook, {{"pageVersionIds", {first}}, {"force", false}}));
  ASSERT_TRUE(admitted) << admitted.error().message;
  ASSERT_TRUE(account.fake.requests().size() >= 2);
  // The cancel is for a request in flight: it waits for the request to
  // reach the service, however long a loaded machine takes.
  for (int i = 0; i < 2'000 && account.requests_to("POST", "/v1/readings/page").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(account.requests_to("POST", "/v1/readings/page").size(), 1u);
  EXPECT_TRUE(account.run("cancel_page_extraction", {{"notebookId", notebook}, {"jobId", (*admitted)["jobId"]}}));
  Json canceled = ended_page_attempt(account, notebook, first);
  EXPECT_EQ(canceled["status"], "canceled");
  EXPECT_EQ(canceled["error"]["code"], "canceled");

  // The `error` "session" is what signs the device out, unlike the "other" of the row test.
  account.fake.script(json_reply(401, R"({"error":"session","until":77})"));
  admitted = account.run("extract_pages", account.test.edit(notebook, {{"pageVersionIds", {first}}, {"force", true}}));
  ASSERT_TRUE(admitted) << admitted.error().message;
  Json refused = ended_page_attempt(account, notebook, first);
  EXPECT_EQ(refused["error"]["code"], "reading_signed_out");
  EXPECT_EQ(refused["error"]["message"], "Sign in to Kelvra's account again.");
  // One request was canceled and one refused, so a third would mean that a page is sent again
  // after either ending.
  EXPECT_EQ(account.requests_to("POST", "/v1/readings/page").size(), 2u);
  EXPECT_FALSE(account.signed_in());
}

}  // namespace
}  // namespace kelvra::app::reading_route_test
