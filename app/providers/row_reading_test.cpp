/*
 * Checks the reading of one handwritten row at two levels. The first tests call the plain
 * functions directly: arguments in, address and body out, and the answer made from a reading. The
 * later ones run the whole `read_hand` command through a test service whose provider settings
 * point at a fake HTTP server. Each of those queues its replies with `fake.respond` before the
 * command runs, and many then look at `fake.requests()` to see what was sent, or that nothing was.
 */
#include "app/providers/row_reading.h"

#include <gtest/gtest.h>

#include <charconv>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "app/commands/hand_reading_arms.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"
#include "core/json/codec_value.h"

namespace kelvra::app::row_reading_test {
namespace {

using nlohmann::json;
using testing::expect_command_error;
using testing::FakeHttpServer;
using testing::FakeResponse;
using testing::TestService;

// Both values are distinctive texts, so that finding either one in an answer can only mean that
// the key itself got there.
constexpr std::string_view kMathpixId = "mathpix-id-ROWS-5521";
constexpr std::string_view kMathpixKey = "mathpix-key-ROWS-8804";

// Two points, (10, 30) and (20, 40), for tests in which the strokes only have to be valid.
json one_stroke() { return json::array({{{"x", {10, 20}}, {"y", {30, 40}}}}); }

// A wrong type in an optional argument makes it absent and the read still succeeds. An empty
// notebook id is a text and is kept as "", while a row above that trims to nothing is absent.
TEST(RowReading, ArgumentsKeepOnlyTextsAndAShortRowAbove) {
  // Exactly at the limit. With a no-break space and a newline around it, the text is 242
  // characters and still kept, because the limit counts after trimming; one more "x" makes 241 and
  // the row above is dropped.
  const std::string long_row(240, 'x');
  const struct {
    json notebook_id;
    json above;
    std::optional<std::string> read_notebook_id;
    std::optional<std::string> read_above;
  } cases[] = {
      {"nb-1", "  2x+1=5 \u2003", "nb-1", "2x+1=5"},
      {7, json::array({"x"}), std::nullopt, std::nullopt},
      {nullptr, " \t ", std::nullopt, std::nullopt},
      {"", "\u00a0" + long_row + "\n", "", long_row},
      {"nb-2", long_row + "x", "nb-2", std::nullopt},
      {"nb-3", std::string(240, 'a') + "\u00e9", "nb-3", std::nullopt},
  };
  for (const auto& [notebook_id, above, read_notebook_id, read_above] : cases) {
    auto read = read_hand_row_arguments({{"strokes", one_stroke()}, {"notebookId", notebook_id}, {"above", above}});
    ASSERT_TRUE(read) << above.dump();
    EXPECT_EQ(read->notebook_id, read_notebook_id) << notebook_id.dump();
    EXPECT_EQ(read->above, read_above) << above.dump();
  }
  // Strokes are the one required argument: a wrong type there refuses the whole read, where the
  // other two would just be left out.
  auto refused = read_hand_row_arguments({{"notebookId", "nb-1"}, {"strokes", "x"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Supply the strokes of the row.");
}

// Only a whole last segment "/text" is replaced. "/v3/text/" ends in a slash and "/v3/context"
// only ends in the letters, so both stay as they are.
TEST(RowReading, StrokesAddress) {
  const struct {
    const char* endpoint;
    const char* address;
  } cases[] = {
      {"https://api.mathpix.com/v3/text", "https://api.mathpix.com/v3/strokes"},
      {"http://127.0.0.1:9/text", "http://127.0.0.1:9/strokes"},
      {"http://127.0.0.1:9/v3/text/", "http://127.0.0.1:9/v3/text/"},
      {"http://127.0.0.1:9/v3/context", "http://127.0.0.1:9/v3/context"},
  };
  for (const auto& [endpoint, address] : cases) EXPECT_EQ(mathpix_strokes_address(endpoint), address);
}

TEST(RowReading, StrokesBodyWritesEveryNumberAsRead) {
  // The input spells its numbers in several ways to show that the value decides the output, not
  // the spelling: 4.0 becomes 4, 1e-3 becomes 0.001 and 0.0001 becomes 1e-04, one character
  // shorter. The sign of -0.0 survives, and the extra "t" list is left out.
  auto read = read_hand_row_arguments(json::parse(
      R"({"strokes":[{"x":[1,2.5,10000,0.1,120.000001,0.30000000000000004],)"
      R"("y":[0,-0.0,9999.999,1e-3,0.0001,1e-7]},{"x":[3],"y":[4.0],"t":[1]}]})"));
  ASSERT_TRUE(read);
  // Compared as text, since parsing the body first would hide how each number is written.
  EXPECT_EQ(mathpix_strokes_body(read->strokes),
            R"({"strokes":{"strokes":{"x":[[1,2.5,10000,0.1,120.000001,0.30000000000000004],[3]],)"
            R"("y":[[0,-0,9999.999,0.001,1e-04,1e-07],[4]]}}})");
}

TEST(RowReading, StrokesBodyNumbersReadBackAndAreNoLongerThanTheShortest) {
  // Coordinates with zero to nine decimals, as pens and screens give them.
  HandStroke stroke;
  // A fixed seed and unsigned arithmetic that wraps give the same 20,000 values on every run, so a
  // failure can be repeated.
  std::uint64_t seed = 12345;
  for (int k = 0; k < 20'000; ++k) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The scale runs from 1 to 1e9 as k % 10 goes from 0 to 9. With k = 2 it is 100, so 12.3456 is
    // rounded to 1235 and stored as 12.35.
    const double scale = std::pow(10.0, static_cast<double>(k % 10));
    // A whole part from 0 to 9999 plus a fraction below 1 with nine decimals, taken from different
    // bits of the seed.
    const double value =
        static_cast<double>((seed >> 33) % 10'000) + static_cast<double>((seed >> 11) % 1'000'000'000) / 1e9;
    stroke.x.push_back(std::round(value * scale) / scale);
    // One y for each x keeps the two axes of the stroke the same length.
    stroke.y.push_back(0);
  }
  const std::string body = mathpix_strokes_body({stroke});
  // The x axis comes first in the body and there is a single stroke, so the first "[[" and the
  // first "]]" enclose exactly its numbers.
  const std::size_t first = body.find("[[") + 2;
  std::string_view written(body.data() + first, body.find("]]") - first);
  for (const double value : stroke.x) {
    const std::string_view number = written.substr(0, written.find(','));
    // Steps over the number and its comma. The last number has no comma after it, and removing
    // more than the view holds would be undefined, hence the minimum.
    written.remove_prefix(std::min(written.size(), number.size() + 1));
    ASSERT_EQ(json::parse(number).get<double>(), value) << number;
    char shortest[32];
    // `std::to_chars` without a precision gives the shortest text that reads back the same. It
    // writes no terminating zero, so the length comes from the returned end.
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    ASSERT_LE(number.size(), static_cast<std::size_t>(end - shortest)) << number;
  }
  // Anything left here would be more numbers than the stroke has points.
  EXPECT_TRUE(written.empty());
}

// A finished row may hold several lines: "x=1 \quad x=2" splits in two and its text becomes
// "x=1=x=2". A row ending in an operator, an "=" or an open bracket is unfinished and keeps its
// own spelling as text.
TEST(RowReading, AnswerOfAReading) {
  const struct {
    const char* latex;
    bool finished;
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"2x+1=5", true, "2x+1=5", {"2x+1=5"}},
      {"x=1 \\quad x=2", true, "x=1=x=2", {"x=1", "x=2"}},
      {"\\frac{x}{2}=3", true, "(x)/(2)=3", {"(x)/(2)=3"}},
      {"2x+", false, "2x+", {"2x+"}},
      {"2x=", false, "2x=", {"2x="}},
      {"f(", false, "f(", {"f("}},
      {"(x+1)(x-1", false, "(x+1)(x-1", {"(x+1)(x-1"}},
  };
  for (const auto& [latex, finished, text, lines] : cases) {
    auto answer = hand_row_answer(HandRecognition{latex, std::nullopt}, std::nullopt);
    ASSERT_TRUE(answer) << latex;
    // Comparing the whole object also shows that the answer has no `request` member, and that a
    // missing confidence is written as null instead of being left out.
    EXPECT_EQ(core::write_json_value(*answer), (json{{"confidence", nullptr},
                             {"finished", finished},
                             {"latex", latex},
                             {"lines", lines},
                             {"text", text}}))
        << latex;
  }
  // Blanks, equals signs and math delimiters alone leave no line to mark. The confidence of 0.5
  // does not change that.
  for (const char* latex : {"", "  ", "==", "$ = $"}) {
    auto answer = hand_row_answer(HandRecognition{latex, 0.5}, std::nullopt);
    ASSERT_FALSE(answer) << latex;
    EXPECT_EQ(answer.error().code, "hand_unreadable");
    EXPECT_EQ(answer.error().message, "The row could not be read. Write it again, or use the keys.");
  }
}

// A JSON reply sent as a single chunk; tests of a refused request set the status afterwards.
FakeResponse strokes_answer(json body) {
  FakeResponse response;
  response.headers = {{"Content-Type", "application/json"}};
  response.chunks = {body.dump()};
  return response;
}

// Carries the reader's own `request_id`, which must not show up as `request` in the command's
// answer.
FakeResponse strokes_reading(const std::string& latex) {
  return strokes_answer({{"latex_styled", latex}, {"confidence", 0.9}, {"request_id", "2026_abc"}});
}

class ReadHandTest : public ::testing::Test {
 protected:
  ReadHandTest() { use_keys(kMathpixId, kMathpixKey); }

  // Starts from fresh loopback settings each time, so a key passed as nullopt does not linger from
  // an earlier call.
  void use_keys(std::optional<std::string_view> id, std::optional<std::string_view> key) {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    if (id) settings.mathpix_application_id = std::string(*id);
    if (key) settings.mathpix_application_key = std::string(*key);
    test.service->providers = std::move(settings);
  }

  CommandAnswer read_hand(json args) { return test.run("read_hand", std::move(args)); }

  // Neither key shows anywhere in an answer or an error.
  static void expect_no_key(const CommandAnswer& answer) {
    // A success is searched in its whole JSON text, an error in its code and message.
    const std::string shown = answer ? answer->dump() : answer.error().code + answer.error().message;
    EXPECT_EQ(shown.find(kMathpixId), std::string::npos) << shown;
    EXPECT_EQ(shown.find(kMathpixKey), std::string::npos) << shown;
  }

  // Declared before the service, so it is destroyed after it and the address in the settings stays
  // served for as long as the service exists.
  FakeHttpServer fake;
  TestService test;
};

TEST_F(ReadHandTest, WithoutBothKeysNothingIsSent) {
  // One key alone is as useless as none: id only, key only and neither all give the same error.
  for (const auto& [id, key] : {std::pair{std::optional(kMathpixId), std::optional<std::string_view>()},
                                std::pair{std::optional<std::string_view>(), std::optional(kMathpixKey)},
                                std::pair{std::optional<std::string_view>(), std::optional<std::string_view>()}}) {
    use_keys(id, key);
    expect_command_error(read_hand({{"strokes", one_stroke()}, {"notebookId", "nb"}}), "hand_reader_unavailable",
                         "Configure the Mathpix application ID and key to read handwriting. The keys need no reader.");
  }
  // Refused strokes are answered before the keys are looked at.
  expect_command_error(read_hand({{"strokes", json::array()}}), "invalid_request", "Supply the strokes of the row.");
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(ReadHandTest, SendsTheStrokesToMathpix) {
  fake.respond(strokes_reading("2x+1=5"));
  // The strokes come in both accepted shapes, an object with x and y and a pair of lists, and must
  // end up in the same body.
  auto answer = read_hand(json::parse(
      R"({"strokes":[{"x":[10,12.5],"y":[30,31]},[[40],[50.25]]],"notebookId":"nb-1","above":"x=1"})"));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, json::parse(R"({"confidence":0.9,"finished":true,"latex":"2x+1=5","lines":["2x+1=5"],)"
                                 R"("text":"2x+1=5"})"));
  expect_no_key(answer);

  const auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v3/strokes");
  EXPECT_EQ(requests[0].header("app_id"), kMathpixId);
  EXPECT_EQ(requests[0].header("app_key"), kMathpixKey);
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // The exact body also shows that neither the notebook id nor the row above goes to the reader.
  EXPECT_EQ(requests[0].body, R"({"strokes":{"strokes":{"x":[[10,12.5],[40]],"y":[[30,31],[50.25]]}}})");
}

TEST_F(ReadHandTest, AnEndpointNotEndingInTextIsUsedAsItIs) {
  // Replaces only the endpoint; the keys set by the fixture stay in force.
  test.service->providers.page_reading_endpoint = fake.url("/read/rows");
  // Without `latex_styled` the reading is taken from `text`, and with no confidence in the reply
  // the answer holds null.
  fake.respond(strokes_answer({{"text", "x+"}}));
  auto answer = read_hand({{"strokes", one_stroke()}});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["finished"], false);
  EXPECT_EQ((*answer)["text"], "x+");
  EXPECT_EQ((*answer)["confidence"], nullptr);
  EXPECT_FALSE(answer->contains("request"));
  ASSERT_EQ(fake.requests().size(), 1u);
  EXPECT_EQ(fake.requests()[0].target, "/read/rows");
}

TEST_F(ReadHandTest, FailuresOfTheReader) {
  FakeResponse unauthorized = strokes_answer({{"error", "bad key"}});
  unauthorized.status = 401;
  FakeResponse too_large = strokes_answer({{"error", "too large"}});
  too_large.status = 413;
  FakeResponse stalled;
  // The reply never starts, so only the command's own deadline can end the wait.
  stalled.no_head = true;
  const struct {
    FakeResponse response;
    const char* code;
    const char* message;
  } cases[] = {
      {strokes_answer({{"error", "No content"}, {"error_info", {{"id", "strokes_no_content"}}}}), "hand_unreadable",
       "The row could not be read. Write it again, or use the keys."},
      {strokes_answer({{"latex_styled", "  "}}), "hand_unreadable",
       "The row could not be read. Write it again, or use the keys."},
      {strokes_answer({{"latex_styled", "= ="}}), "hand_unreadable",
       "The row could not be read. Write it again, or use the keys."},
      {unauthorized, "provider_authentication",
       "The provider rejected its credentials. Check the local provider settings."},
      {too_large, "provider_limit",
       "The provider rejected the size of this request. Use a smaller expression or question."},
      {stalled, "timeout",
       "The provider request timed out. The received text has been kept; you can request another attempt explicitly."},
  };
  for (const auto& [response, code, message] : cases) {
    fake.respond(response);
    auto answer = read_hand({{"strokes", one_stroke()}});
    expect_command_error(answer, code, message);
    expect_no_key(answer);
  }
  // One request for each case: no failure, not even the timeout, is tried again.
  EXPECT_EQ(fake.requests().size(), std::size(cases));
}

TEST_F(ReadHandTest, RowsReadAtOnceEachGetTheirOwnAnswer) {
  // The fake answers in the order the requests arrive; each answer is made
  // slow so that all three rows wait at the same time.
  const std::vector<std::string> readings = {"x=1", "x=2", "x=3"};
  for (const std::string& latex : readings) {
    FakeResponse response = strokes_reading(latex);
    response.delay_before_head = std::chrono::milliseconds(100);
    fake.respond(response);
  }
  std::vector<std::future<CommandAnswer>> rows;
  for (int row = 0; row < 3; ++row) {
    // `std::launch::async` is needed for real overlap; under the default policy a row could be put
    // off until its `get` and the rows would run one after another.
    rows.push_back(std::async(std::launch::async, [this, row] {
      // The row's number is its only coordinate, which lets a request be traced back to its row
      // below.
      return read_hand({{"strokes", json::array({{{"x", {row}}, {"y", {row}}}})}});
    }));
  }
  std::vector<CommandAnswer> answers;
  for (auto& row : rows) answers.push_back(row.get());
  const auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (std::size_t k = 0; k < requests.size(); ++k) {
    // The request that came k-th carries the row's one coordinate.
    const json body = json::parse(requests[k].body);
    // Rows may arrive in any order. If row 2 comes first, it is request 0, and its answer must be
    // the first reading, "x=1".
    const int row = body["strokes"]["strokes"]["x"][0][0].get<int>();
    ASSERT_TRUE(answers[row]) << answers[row].error().message;
    EXPECT_EQ((*answers[row])["text"], readings[k]) << row;
  }
}

}  // namespace
}  // namespace kelvra::app::row_reading_test
