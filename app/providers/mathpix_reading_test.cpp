#include "app/providers/mathpix_reading.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/format.h"

namespace kelvra::app::mathpix_reading_test {
namespace {

constexpr std::string_view kApplicationId = "mpx-ID-5b1e77";
constexpr std::string_view kApplicationKey = "mpx-KEY-93ad0c";
constexpr std::string_view kInvalidResponse =
    "invalid_provider_response: The provider returned an unreadable response. You can request another response "
    "explicitly.";
constexpr std::string_view kPageUnreadable =
    "page_unreadable: The page could not be read. Keep the original, correct its reading manually or retake it.";
constexpr std::string_view kImageProviderError =
    "image_provider_error: Page extraction failed. Your original is saved; you can retry explicitly.";
constexpr std::string_view kPageLimit =
    "response_limit: This extraction exceeds the page reading limit. The original is saved; try a smaller passage.";
constexpr std::string_view kHandUnreadable =
    "hand_unreadable: The row could not be read. Write it again, or use the keys.";
constexpr std::string_view kHandProviderError =
    "hand_provider_error: The reader refused this row. Its ink is kept; write it again or use the keys.";
constexpr std::string_view kRowLimit =
    "response_limit: This row is longer than a line may be. Write it as two rows.";

const std::chrono::steady_clock::time_point kStart{};

std::string described(const ProviderFailure& failure) { return failure.code + ": " + failure.message; }

// "text: <text>" for a reading, the code and message for a failure.
std::string page_outcome(const ProviderResult<PageRecognition>& result) {
  return result ? "text: " + result->text : described(result.error());
}

std::string line_outcome(const ProviderResult<HandRecognition>& result) {
  return result ? "latex: " + result->latex : described(result.error());
}

ProviderResult<PageRecognition> read_page(const nlohmann::json& answer,
                                          std::optional<std::string> header_id = std::nullopt) {
  return read_mathpix_page_answer(core::print_json_value(answer), std::move(header_id), kApplicationId,
                                  kApplicationKey, kStart, kStart);
}

// `repeat` copies of a character, as text.
std::string repeated(std::string_view character, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += character;
  return out;
}

TEST(MathpixPageRequest, BodyCarriesTheOptionsAndThePaddedImage) {
  const struct {
    std::vector<std::uint8_t> jpeg;
    std::string_view base64;
  } cases[] = {
      {{}, ""},
      {{0xFF}, "/w=="},
      {{0xFF, 0xD8}, "/9g="},
      {{0xFF, 0xD8, 0xFF}, "/9j/"},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'}, "/9j/4AAQSkZJRg=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mathpix_page_request_body(c.jpeg),
              R"({"disable_itemize":true,"disable_lstlisting":true,"enable_document_layout":true,)"
              R"("formats":["text"],"include_line_data":true,"include_lines_json":false,)"
              R"("metadata":{"improve_mathpix":false},"src":"data:image/jpeg;base64,)" +
                  std::string(c.base64) + R"("})")
        << c.base64;
  }
}

TEST(MathpixRequests, SendTheCredentialsAsHeadersOnly) {
  ProviderSettings settings;
  settings.page_reading_endpoint = "http://127.0.0.1:9/v3/text";
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF};
  const std::vector<HttpHeader> headers = {
      {"app_id", std::string(kApplicationId)},
      {"app_key", std::string(kApplicationKey)},
      {"Content-Type", "application/json"},
  };
  const ProviderHttpRequest page = mathpix_page_request(settings, kApplicationId, kApplicationKey, jpeg);
  EXPECT_EQ(page, (ProviderHttpRequest{"http://127.0.0.1:9/v3/text", headers, mathpix_page_request_body(jpeg)}));

  const std::string strokes_body = R"({"strokes":{"strokes":{"x":[[1,2]],"y":[[3,4]]}}})";
  const ProviderHttpRequest line =
      mathpix_line_request("http://127.0.0.1:9/v3/strokes", kApplicationId, kApplicationKey, strokes_body);
  EXPECT_EQ(line, (ProviderHttpRequest{"http://127.0.0.1:9/v3/strokes", headers, strokes_body}));
  for (const ProviderHttpRequest* request : {&page, &line}) {
    EXPECT_EQ(request->body.find(kApplicationKey), std::string::npos);
    EXPECT_EQ(request->body.find(kApplicationId), std::string::npos);
  }
}

TEST(MathpixPageAnswer, RefusalsAreSortedByTheirId) {
  const struct {
    std::string_view answer;
    std::string_view expected;
  } cases[] = {
      {R"({"error":"x","error_info":{"id":"image_no_content"}})", kPageUnreadable},
      {R"({"error":"x","error_info":{"id":"image_not_supported"}})", kPageUnreadable},
      {R"({"error":"x","error_info":{"id":"image_max_size"},"text":"a"})", kPageUnreadable},
      {R"({"error":false,"error_info":{"id":"image_no_content"}})", kPageUnreadable},
      {R"({"error":"x","error_info":{"id":"image_decode_error"}})", kImageProviderError},
      {R"({"error":"x","error_info":{"id":"IMAGE_NO_CONTENT"}})", kImageProviderError},
      {R"({"error":"x","error_info":{"id":["image_no_content"]}})", kImageProviderError},
      {R"({"error":"x","error_info":"image_no_content"})", kImageProviderError},
      {R"({"error":"x","text":"a"})", kImageProviderError},
      {R"({"error":{},"text":"a"})", kImageProviderError},
      {R"({"error":null,"text":"a"})", "text: a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_outcome(read_page(nlohmann::json::parse(c.answer))), c.expected) << c.answer;
  }
}

TEST(MathpixPageAnswer, TextAndLineDataLimits) {
  const std::string e_acute = "\xC3\xA9";
  nlohmann::json lines_at_limit = nlohmann::json::array();
  for (std::size_t i = 0; i < kMaxPageLineCount; ++i) lines_at_limit.push_back({{"type", "text"}});
  nlohmann::json lines_over_limit = lines_at_limit;
  lines_over_limit.push_back(nullptr);
  const std::string text_at_limit = repeated(e_acute, kMaxPageTextCharacters);

  const struct {
    std::string_view name;
    nlohmann::json answer;
    std::string expected;
  } cases[] = {
      {"no text", {{"line_data", nlohmann::json::array()}}, std::string(kInvalidResponse)},
      {"text not a text", {{"text", 12}}, std::string(kInvalidResponse)},
      {"an array answer", nlohmann::json::array({"text"}), std::string(kInvalidResponse)},
      {"untrimmed text kept", {{"text", "  a\n"}}, "text:   a\n"},
      {"128,000 two-byte characters", {{"text", text_at_limit}}, "text: " + text_at_limit},
      {"128,001 characters", {{"text", text_at_limit + "a"}}, std::string(kPageLimit)},
      {"2,000 lines", {{"text", "a"}, {"line_data", lines_at_limit}}, "text: a"},
      {"2,001 lines", {{"text", "a"}, {"line_data", lines_over_limit}}, std::string(kPageLimit)},
      {"null lines", {{"text", "a"}, {"line_data", nullptr}}, std::string(kPageLimit)},
      {"lines as an object", {{"text", "a"}, {"line_data", {{"0", 1}}}}, std::string(kPageLimit)},
  };
  for (const auto& c : cases) EXPECT_EQ(page_outcome(read_page(c.answer)), c.expected) << c.name;

  const ProviderResult<PageRecognition> without_lines = read_page({{"text", "a"}});
  ASSERT_TRUE(without_lines.has_value());
  EXPECT_EQ(without_lines->lines, nlohmann::json::array());
  const nlohmann::json odd_lines = nlohmann::json::parse(R"([{"cnt":[[1,2]],"type":"math"},7,null])");
  EXPECT_EQ(read_page({{"text", "a"}, {"line_data", odd_lines}}).value().lines, odd_lines);
}

TEST(MathpixAnswers, ConfidenceIsKeptOnlyBetweenZeroAndOne) {
  const struct {
    nlohmann::json confidence;
    std::optional<double> expected;
  } cases[] = {
      {1, 1.0},    {0, 0.0},     {0.25, 0.25},        {1.2, std::nullopt},  {-0.1, std::nullopt},
      {-1, std::nullopt}, {"0.5", std::nullopt}, {true, std::nullopt}, {nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_page({{"text", "a"}, {"confidence", c.confidence}}).value().confidence, c.expected)
        << c.confidence;
    EXPECT_EQ(map_mathpix_line_answer({{"latex_styled", "x"}, {"confidence", c.confidence}}).value().confidence,
              c.expected)
        << c.confidence;
  }
  EXPECT_EQ(read_page({{"text", "a"}}).value().confidence, std::nullopt);
}

TEST(MathpixPageAnswer, ChoosesTheRequestIdAndNeverKeepsACredential) {
  const std::optional<std::string> none;
  const struct {
    std::string_view name;
    nlohmann::json answer_id;  // null: the answer names none
    std::optional<std::string> header_id;
    std::optional<std::string> expected;
  } cases[] = {
      {"header only", nullptr, "hdr-1", "hdr-1"},
      {"answer replaces header", "2024_05-abcXYZ", "hdr-1", "2024_05-abcXYZ"},
      {"answer with a full stop", "a.b", "hdr-1", "hdr-1"},
      {"answer with a slash", "a/b", none, none},
      {"answer of 128 characters", std::string(128, 'r'), "hdr-1", std::string(128, 'r')},
      {"answer of 129 characters", std::string(129, 'r'), "hdr-1", "hdr-1"},
      {"empty answer id", "", "hdr-1", "hdr-1"},
      {"answer id not a text", 42, "hdr-1", "hdr-1"},
      {"answer id is the key", std::string(kApplicationKey), "hdr-1", none},
      {"answer id is the app id", std::string(kApplicationId), none, none},
      {"header id is the key", nullptr, std::string(kApplicationKey), none},
      {"header id is the app id, answer good", "good", std::string(kApplicationId), "good"},
      {"answer id holds the key", "req-" + std::string(kApplicationKey) + "-9", "hdr-1", none},
      {"answer id holds the app id", std::string(kApplicationId) + "_2", none, none},
      {"header id holds the key", nullptr, "x" + std::string(kApplicationKey), none},
  };
  for (const auto& c : cases) {
    nlohmann::json answer = {{"text", "a"}};
    if (!c.answer_id.is_null()) answer["request_id"] = c.answer_id;
    const ProviderResult<PageRecognition> reading = read_page(answer, c.header_id);
    ASSERT_TRUE(reading.has_value()) << c.name;
    EXPECT_EQ(reading->provider_request_id, c.expected) << c.name;
  }
}

TEST(MathpixPageAnswer, BodyMustBeJsonAndTheCallIsTimed) {
  for (const std::string_view body : {"", "{", "text", "{\"text\":\"a\"} x", "\xEF\xBB\xBF{\"text\":\"a\"}"}) {
    EXPECT_EQ(page_outcome(read_mathpix_page_answer(body, std::nullopt, kApplicationId, kApplicationKey, kStart,
                                                    kStart)),
              kInvalidResponse)
        << body;
  }
  const ProviderResult<PageRecognition> reading =
      read_mathpix_page_answer(R"({"text":"T","line_data":[1],"confidence":0.5,"request_id":"r1"})", "h",
                               kApplicationId, kApplicationKey, kStart, kStart + std::chrono::microseconds(1'999'999));
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(*reading, (PageRecognition{"T", nlohmann::json::array({1}), 0.5, "r1", 1999}));
}

TEST(MathpixLineAnswer, RefusalsAndReadings) {
  const std::string e_acute = "\xC3\xA9";
  const std::string row_at_limit = repeated(e_acute, kMaxRowLatexCharacters);
  const struct {
    std::string_view name;
    nlohmann::json answer;
    std::string expected;
  } cases[] = {
      {"no content", {{"error", "x"}, {"error_info", {{"id", "strokes_no_content"}}}}, std::string(kHandUnreadable)},
      {"the bare suffix", {{"error", "x"}, {"error_info", {{"id", "_no_content"}}}}, std::string(kHandUnreadable)},
      {"shorter id", {{"error", "x"}, {"error_info", {{"id", "no_content"}}}}, std::string(kHandProviderError)},
      {"other ending", {{"error", "x"}, {"error_info", {{"id", "strokes_no_contents"}}}},
       std::string(kHandProviderError)},
      {"no id", {{"error", "x"}, {"error_info", nlohmann::json::object()}}, std::string(kHandProviderError)},
      {"no info", {{"error", 0}, {"latex_styled", "x"}}, std::string(kHandProviderError)},
      {"null error", {{"error", nullptr}, {"latex_styled", "x"}}, "latex: x"},
      {"latex_styled trimmed", {{"latex_styled", "\t x^{2} \n"}, {"text", "other"}}, "latex: x^{2}"},
      {"latex_styled only spaces", {{"latex_styled", "   "}, {"text", "x"}}, std::string(kHandUnreadable)},
      {"text when no latex_styled", {{"text", " \\(y\\) "}}, "latex: \\(y\\)"},
      {"text when latex_styled is not a text", {{"latex_styled", nullptr}, {"text", "y"}}, "latex: y"},
      {"neither", {{"latex_styled", 3}}, std::string(kInvalidResponse)},
      {"1,024 characters", {{"latex_styled", " " + row_at_limit + " "}}, "latex: " + row_at_limit},
      {"1,025 characters", {{"latex_styled", row_at_limit + "x"}}, std::string(kRowLimit)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_outcome(read_mathpix_line_answer(core::print_json_value(c.answer))), c.expected) << c.name;
  }
  EXPECT_EQ(line_outcome(read_mathpix_line_answer("not json")), kInvalidResponse);
}

TEST(MathpixAnswers, NoFailureOrReadingCarriesACredential) {
  const std::string id(kApplicationId);
  const std::string key(kApplicationKey);
  const nlohmann::json answers[] = {
      {{"error", key}, {"error_info", {{"id", id}, {"message", key}}}},
      {{"error", id}, {"error_info", {{"id", key + "_no_content"}}}},
      {{"text", 7}, {"request_id", key}},
      {{"text", "a"}, {"request_id", key}},
      {{"text", "a"}, {"request_id", id}},
  };
  for (const nlohmann::json& answer : answers) {
    const std::string body = core::print_json_value(answer);
    for (const std::optional<std::string>& header_id : {std::optional<std::string>(), std::optional(key)}) {
      const ProviderResult<PageRecognition> page =
          read_mathpix_page_answer(body, header_id, kApplicationId, kApplicationKey, kStart, kStart);
      const std::string seen = page ? page->text + page->provider_request_id.value_or("") : described(page.error());
      EXPECT_EQ(seen.find(key), std::string::npos) << body;
      EXPECT_EQ(seen.find(id), std::string::npos) << body;
    }
    const ProviderResult<HandRecognition> line = read_mathpix_line_answer(body);
    const std::string seen = line ? line->latex : described(line.error());
    EXPECT_EQ(seen.find(key), std::string::npos) << body;
  }
}

}  // namespace
}  // namespace kelvra::app::mathpix_reading_test
