/*
 * Checks the pure recognition functions against fixed expected results, with nothing sent over a
 * network. One worked example links the stages: the two fixture strokes must build kTwoStrokeBody,
 * that text with the two keys must give kTwoStrokeSignature, and both must then appear unchanged
 * in the HTTP request. A change to the body format therefore needs a new body text and a freshly
 * computed signature. The refusal tables flatten a result into one "code: message" string, so a
 * row fixes both the failure code and the exact wording. Limits are tried at the last accepted
 * value and just past it, and some tests combine two faults to fix which one is reported.
 */
#include "app/providers/recognition_request.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/format.h"
#include "core/json/parse.h"

namespace kelvra::app::recognition_request_test {
namespace {

// The failure texts are written out here rather than taken from the code under test, so a changed
// wording fails a test. The stroke, sample and unprepared messages all come with the code
// invalid_ink, so only the text tells those refusals apart.
constexpr std::string_view kStrokeMessage = "The writing contains an invalid stroke or surface.";
constexpr std::string_view kSampleMessage = "The writing contains an invalid sample.";
constexpr std::string_view kUnpreparedMessage = "The writing could not be prepared for recognition.";
constexpr std::string_view kPointsMessage =
    "This writing exceeds 1000 strokes or 100,000 points. Interpret a smaller expression; the original writing "
    "stays saved.";
// Shares the code recognition_limit with kPointsMessage; only the wording shows whether the counts
// or the finished body broke a limit.
constexpr std::string_view kBodyLimitMessage =
    "This writing exceeds the 2 MiB recognition limit. Interpret a smaller expression; the original writing stays "
    "saved.";
constexpr std::string_view kInvalidResponseMessage =
    "The provider returned an unreadable response. You can request another response explicitly.";

// Takes the pointer type before the surface, whereas the Stroke fields run id, surface, pointer
// type, samples.
Stroke stroke_of(std::string id, std::string pointer_type, Surface surface, std::vector<Sample> samples) {
  return Stroke{std::move(id), surface, std::move(pointer_type), std::move(samples)};
}

// A pen stroke of `count` identical samples in the middle of a 100 by 100
// surface, all at time 0.
Stroke plain_stroke(std::string id, std::size_t count) {
  // Sample values are in the order x, y, elapsed milliseconds, pressure.
  return stroke_of(std::move(id), "pen", {100.0, 100.0}, std::vector<Sample>(count, Sample{50.0, 50.0, 0.0, 0.5}));
}

// The two strokes of the worked example: a mouse stroke with a half
// millisecond and both pressure extremes, then a touch stroke on a wider
// surface whose own clock starts again at 0.
std::vector<Stroke> two_stroke_fixture() {
  // Builds a new vector at each call, so a test can compare strokes it has already passed on with
  // an untouched copy.
  return {
      stroke_of("s1", "mouse", {800.0, 600.0},
                {{10.0, 20.0, 0.0, 0.0}, {12.5, 20.25, 12.5, 0.5}, {800.0, 600.0, 40.0, 1.0}}),
      stroke_of("s2", "touch", {1000.2, 700.0}, {{0.0, 0.1, 0.0, 0.3}, {1000.2, 699.9, 40.0, 0.7}}),
  };
}

constexpr std::string_view kTwoStrokeBody =
    R"({"configuration":{"math":{"solver":{"enable":false}}},"contentType":"Math","height":700,)"
    R"("strokeGroups":[{"strokes":[)"
    R"({"id":"s1","p":[0.001,0.5,0.999],"pointerId":0,"pointerType":"PEN","t":[0,13,40],)"
    R"("x":[10.0,12.5,800.0],"y":[20.0,20.25,600.0]},)"
    R"({"id":"s2","p":[0.3,0.7],"pointerId":0,"pointerType":"TOUCH","t":[41,81],"x":[0.0,1000.2],"y":[0.1,699.9]})"
    R"(]}],"width":1001,"xDPI":96,"yDPI":96})";

// Computed independently when the test was written:
//   printf '%s' "$BODY" | openssl dgst -sha512 -hmac 'app-KEY-7f3a91hmac-KEY-c0ffee42'
constexpr std::string_view kApplicationKey = "app-KEY-7f3a91";
constexpr std::string_view kHmacKey = "hmac-KEY-c0ffee42";
// The 64 bytes of an SHA-512 result as 128 lowercase hex digits, split into two halves of 64. The
// comparison is exact, so uppercase digits would fail.
constexpr std::string_view kTwoStrokeSignature =
    "02fb8806d2a1bc8785c709da2a5a01a17007a9944b49fd739f689087ca83cc80"
    "aa82d3b50f9254724cf68c0718327d40d339ba4715a63386d22b12a8b2c3a079";

// Turns success into "(accepted)", which has no "code: " prefix and so cannot equal a refusal. One
// string comparison then covers both outcomes in a table.
std::string failure_message(const ProviderResult<std::string>& result) {
  return result.has_value() ? std::string("(accepted)") : result.error().code + ": " + result.error().message;
}

// Must join code and message exactly as failure_message does, or the refusal rows would stop
// matching.
std::string expected_message(std::string_view code, std::string_view message) {
  return std::string(code) + ": " + std::string(message);
}

TEST(MyScriptRequestBody, TwoStrokeFixtureIsWrittenByteForByte) {
  const std::vector<Stroke> strokes = two_stroke_fixture();
  const ProviderResult<std::string> body = build_recognition_request_body(strokes);
  // Stops the test here on a refusal, since the lines below dereference the result.
  ASSERT_TRUE(body.has_value()) << failure_message(body);
  EXPECT_EQ(*body, kTwoStrokeBody);
  EXPECT_EQ(strokes, two_stroke_fixture()) << "the strokes themselves are never changed";
}

TEST(MyScriptRequestBody, IsCanonicalJsonThatReadsBackToTheSameCoordinates) {
  // Ids that need escaping or several bytes, and coordinates whose shortest
  // form is awkward: the body must be exactly the sorted compact printing of
  // its own value, and every coordinate must read back to the same double.
  const std::vector<Stroke> strokes = {
      stroke_of("quote\"back\\slash", "pen", {100000.0, 3.0},
                {{0.1 + 0.2, 1.5e-7, 0.0, 0.25}, {99999.99999999999, 3.0, 7.25, 0.123456789012345}}),
      stroke_of("\xC3\xA9t\xE2\x88\x9A", "touch", {2.0, 1.0}, {{5e-324, 1.0 / 3.0, 86400000.0, 0.999}}),
  };
  const ProviderResult<std::string> body = build_recognition_request_body(strokes);
  ASSERT_TRUE(body.has_value()) << failure_message(body);
  const auto parsed = core::parse_json_value(*body);
  ASSERT_TRUE(parsed.has_value());
  // Printing the parsed value again gives the same bytes only if the body already has the
  // printer's key order, spacing, escapes and number forms.
  EXPECT_EQ(core::print_json_value(*parsed), *body);

  const nlohmann::json& sent = (*parsed)["strokeGroups"][0]["strokes"];
  // The loop below indexes both sides by the same s, so unequal counts have to end the test first.
  ASSERT_EQ(sent.size(), strokes.size());
  for (std::size_t s = 0; s < strokes.size(); ++s) {
    EXPECT_EQ(sent[s]["id"].get_ref<const std::string&>(), strokes[s].id);
    // get_ref for a double throws if the parsed number is stored as an integer, so this also
    // demands that 3.0 is written with its decimal point. The comparison is for exact equality:
    // 0.1 + 0.2 must not come back as 0.3, and 5e-324, the smallest positive double, must not
    // become zero.
    for (std::size_t k = 0; k < strokes[s].samples.size(); ++k) {
      EXPECT_EQ(sent[s]["x"][k].get_ref<const double&>(), strokes[s].samples[k].x) << s << "/" << k;
      EXPECT_EQ(sent[s]["y"][k].get_ref<const double&>(), strokes[s].samples[k].y) << s << "/" << k;
    }
  }
  // The larger of each side over the two surfaces, 100000 by 3 and 2 by 1; unlike the coordinates,
  // these are written as integers.
  EXPECT_EQ((*parsed)["width"], 100000);
  EXPECT_EQ((*parsed)["height"], 3);
}

TEST(MyScriptRequestBody, TimesFollowOnFromStrokeToStroke) {
  // Each stroke starts one millisecond after the previous one's last sample,
  // on the running offset that keeps fractions: 12.5 + 1 puts the second
  // stroke at 13.5, whose first sample rounds half away from zero to 14.
  const std::vector<Stroke> strokes = {
      stroke_of("a", "pen", {10.0, 10.0}, {{1.0, 1.0, 0.0, 0.5}, {1.0, 1.0, 12.5, 0.5}}),
      stroke_of("b", "pen", {10.0, 10.0}, {{1.0, 1.0, 0.0, 0.5}, {1.0, 1.0, 0.4, 0.5}, {1.0, 1.0, 2.0, 0.5}}),
      stroke_of("c", "pen", {10.0, 10.0}, {{1.0, 1.0, 0.0, 0.5}}),
  };
  const ProviderResult<std::string> body = build_recognition_request_body(strokes);
  ASSERT_TRUE(body.has_value()) << failure_message(body);
  const nlohmann::json sent = core::parse_json_value(*body).value()["strokeGroups"][0]["strokes"];
  // Rounding halves to the even neighbour would give 12 here instead of 13.
  EXPECT_EQ(sent[0]["t"], nlohmann::json::parse("[0,13]"));
  // The unrounded times are 13.5, 13.9 and 15.5; two samples may end up on the same millisecond.
  EXPECT_EQ(sent[1]["t"], nlohmann::json::parse("[14,14,16]"));
  EXPECT_EQ(sent[2]["t"], nlohmann::json::parse("[17]"));  // 13.5 + 2 + 1 = 16.5
}

TEST(MyScriptRequestBody, CountLimitsComeBeforeAnyStrokeCheck) {
  // All these strokes share the id "s", and the row with 1000 of them is accepted, so ids need not
  // be unique.
  std::vector<Stroke> broken_first(kMaxRecognitionStrokes + 1, plain_stroke("s", 1));
  // With a capital letter this is an invalid pointer type, so on its own it would give
  // invalid_ink; getting recognition_limit shows that the count was judged first.
  broken_first.front().pointer_type = "Touch";
  // Four strokes of 25,000 samples make exactly 100,000. A sample adds about 16 bytes ("50.0,"
  // twice, "0.5," and a one-digit time with its comma), so the body is near 1.6 million bytes and
  // stays under the body ceiling. Longer coordinates here could turn the accepted row into a size
  // refusal.
  std::vector<Stroke> samples_at_limit(4, plain_stroke("s", kMaxRecognitionSamples / 4));
  std::vector<Stroke> samples_over_limit = samples_at_limit;
  // The extra sample goes on the last stroke, so the limit has to apply to the total: no single
  // stroke comes near it.
  samples_over_limit.back().samples.push_back(Sample{1.0, 1.0, 0.0, 0.5});
  samples_over_limit.front().samples.front().x = -1.0;  // never looked at

  const struct {
    std::string_view name;
    std::vector<Stroke> strokes;
    std::string expected;
  } cases[] = {
      {"no strokes", {}, expected_message("empty_source", "Write an expression before asking for its interpretation.")},
      {"1000 strokes", std::vector<Stroke>(kMaxRecognitionStrokes, plain_stroke("s", 1)), "(accepted)"},
      {"1001 strokes, the first invalid", broken_first, expected_message("recognition_limit", kPointsMessage)},
      {"100,000 samples over four strokes", samples_at_limit, "(accepted)"},
      {"100,001 samples, one invalid", samples_over_limit, expected_message("recognition_limit", kPointsMessage)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_message(build_recognition_request_body(c.strokes)), c.expected) << c.name;
  }
}

TEST(MyScriptRequestBody, RefusesFaultyStrokesAndSamples) {
  // The base stroke sits on the limits themselves: its samples lie in opposite corners of the
  // surface and have pressures 0 and 1. Its acceptance shows those bounds are inclusive, and since
  // each row makes one change, a refusal can be put down to that change.
  const auto with_stroke = [](auto change) {
    Stroke stroke = stroke_of("s", "pen", {100.0, 50.0}, {{0.0, 0.0, 0.0, 0.0}, {100.0, 50.0, 12.5, 1.0}});
    change(stroke);
    return stroke;
  };
  // Static, so the lambdas in the table can use these without capturing them.
  static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  static constexpr double infinity = std::numeric_limits<double>::infinity();
  // Some rows are chosen to separate similar rules. The 129-byte id is 127 letters and one
  // two-byte character, so it has only 128 characters and is refused because bytes are counted.
  // Time may stand still at 12.5 but not fall to 12.4. The id that is not UTF-8 passes the stroke
  // checks and fails only when the body is written, hence its different message.
  const struct {
    std::string_view name;
    Stroke stroke;
    std::string_view message;  // empty: accepted
  } cases[] = {
      {"the valid base", with_stroke([](Stroke&) {}), ""},
      {"mouse", with_stroke([](Stroke& s) { s.pointer_type = "mouse"; }), ""},
      {"touch", with_stroke([](Stroke& s) { s.pointer_type = "touch"; }), ""},
      {"Touch", with_stroke([](Stroke& s) { s.pointer_type = "Touch"; }), kStrokeMessage},
      {"stylus", with_stroke([](Stroke& s) { s.pointer_type = "stylus"; }), kStrokeMessage},
      {"empty id", with_stroke([](Stroke& s) { s.id.clear(); }), kStrokeMessage},
      {"128-byte id", with_stroke([](Stroke& s) { s.id = std::string(128, 'a'); }), ""},
      {"129-byte id", with_stroke([](Stroke& s) { s.id = std::string(127, 'a') + "\xC3\xA9"; }), kStrokeMessage},
      {"no samples", with_stroke([](Stroke& s) { s.samples.clear(); }), kStrokeMessage},
      {"width 0", with_stroke([](Stroke& s) { s.surface.width = 0.0; }), kStrokeMessage},
      {"negative height", with_stroke([](Stroke& s) { s.surface.height = -1.0; }), kStrokeMessage},
      {"infinite height", with_stroke([](Stroke& s) { s.surface.height = infinity; }), kStrokeMessage},
      {"NaN width", with_stroke([](Stroke& s) { s.surface.width = nan; }), kStrokeMessage},
      {"width 100,000", with_stroke([](Stroke& s) { s.surface.width = 100000.0; }), ""},
      {"width 100,000.5", with_stroke([](Stroke& s) { s.surface.width = 100000.5; }), kStrokeMessage},
      {"x one past the width", with_stroke([](Stroke& s) { s.samples[1].x = 101.0; }), kSampleMessage},
      {"y one past the height", with_stroke([](Stroke& s) { s.samples[1].y = 51.0; }), kSampleMessage},
      {"negative x", with_stroke([](Stroke& s) { s.samples[0].x = -0.5; }), kSampleMessage},
      {"NaN y", with_stroke([](Stroke& s) { s.samples[0].y = nan; }), kSampleMessage},
      {"infinite pressure", with_stroke([](Stroke& s) { s.samples[0].pressure = infinity; }), kSampleMessage},
      {"pressure above 1", with_stroke([](Stroke& s) { s.samples[0].pressure = 1.0000001; }), kSampleMessage},
      {"negative pressure", with_stroke([](Stroke& s) { s.samples[0].pressure = -0.1; }), kSampleMessage},
      {"first time negative", with_stroke([](Stroke& s) { s.samples[0].elapsed_ms = -1.0; }), kSampleMessage},
      {"time going back", with_stroke([](Stroke& s) { s.samples.push_back({1.0, 1.0, 12.4, 0.5}); }),
       kSampleMessage},
      {"time standing still", with_stroke([](Stroke& s) { s.samples.push_back({1.0, 1.0, 12.5, 0.5}); }), ""},
      {"one day", with_stroke([](Stroke& s) { s.samples[1].elapsed_ms = 86400000.0; }), ""},
      {"past one day", with_stroke([](Stroke& s) { s.samples[1].elapsed_ms = 86400000.5; }), kSampleMessage},
      {"NaN time", with_stroke([](Stroke& s) { s.samples[1].elapsed_ms = nan; }), kSampleMessage},
      {"id not UTF-8", with_stroke([](Stroke& s) { s.id = "s\xFF"; }), kUnpreparedMessage},
  };
  for (const auto& c : cases) {
    // The stroke under test comes second, behind a valid one, so checking only the first stroke
    // would not be enough to pass.
    const std::vector<Stroke> strokes = {plain_stroke("before", 2), c.stroke};
    EXPECT_EQ(failure_message(build_recognition_request_body(strokes)),
              c.message.empty() ? "(accepted)" : expected_message("invalid_ink", c.message))
        << c.name;
  }
}

// Strokes are judged one after another, each with its surface and then its samples, before the
// next is looked at.
TEST(MyScriptRequestBody, TheFirstFaultyStrokeDecidesTheMessage) {
  Stroke bad_surface = plain_stroke("surface", 1);
  bad_surface.surface.width = 0.0;
  Stroke bad_sample = plain_stroke("sample", 1);
  bad_sample.samples[0].pressure = 2.0;
  Stroke bad_id = plain_stroke("id\xFF", 1);

  // In the first row the sample fault of stroke one wins over the surface fault of stroke two.
  // Checking all surfaces first and all samples afterwards would report the surface instead.
  const struct {
    std::vector<Stroke> strokes;
    std::string_view message;
  } cases[] = {
      {{bad_sample, bad_surface}, kSampleMessage},
      {{bad_surface, bad_sample}, kStrokeMessage},
      // An id that cannot be written only matters once all ink is sound.
      {{bad_id, bad_sample}, kSampleMessage},
      {{bad_id, plain_stroke("fine", 1)}, kUnpreparedMessage},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_message(build_recognition_request_body(c.strokes)), expected_message("invalid_ink", c.message))
        << c.strokes.front().id;
  }
}

TEST(MyScriptRequestBody, AcceptsExactlyTwoMebibytes) {
  // Samples with long coordinates, all at time 0, so every sample adds the
  // same number of bytes; the id then pads the body to the exact size.
  const auto long_stroke = [](std::size_t samples, std::size_t id_bytes) {
    // The id is the fine adjustment: one more letter makes the body exactly one byte longer, while
    // one more sample adds a fixed larger step.
    return std::vector<Stroke>{stroke_of(std::string(id_bytes, 'i'), "pen", {99999.0, 99999.0},
                                         std::vector<Sample>(samples, {12345.678901234, 23456.789012345, 0.0,
                                                                       0.123456789012345}))};
  };
  // value() throws if the ink is refused, so this may only be called with sizes that stay within
  // the limits.
  const auto size_of = [&](std::size_t samples, std::size_t id_bytes) {
    return build_recognition_request_body(long_stroke(samples, id_bytes)).value().size();
  };
  // The smallest body, with one sample and a one-letter id; the next line finds the cost of a
  // further sample, commas included, as a difference.
  const std::size_t one = size_of(1, 1);
  const std::size_t per_sample = size_of(2, 1) - one;
  // The space left after the last whole sample is less than per_sample, so this keeps the padding
  // id, even with one extra letter, within the 128 bytes allowed.
  ASSERT_LT(per_sample, kMaxRecognitionStrokeIdBytes);
  // The first sample is already counted in `one`, hence the 1 added to the division. At 52 bytes a
  // sample this comes to roughly 40,000 samples.
  const std::size_t samples = 1 + (kMaxRecognitionBodyBytes - one) / per_sample;
  // Above this count the refusal would come from the sample limit, and the body size would never
  // be tested.
  ASSERT_LE(samples, kMaxRecognitionSamples);
  // Fills the remaining bytes with id letters; the 1 added is the letter already present in the
  // measured body.
  const std::size_t id_bytes = 1 + (kMaxRecognitionBodyBytes - size_of(samples, 1));

  const ProviderResult<std::string> at_limit = build_recognition_request_body(long_stroke(samples, id_bytes));
  ASSERT_TRUE(at_limit.has_value()) << failure_message(at_limit);
  EXPECT_EQ(at_limit->size(), kMaxRecognitionBodyBytes);
  // One more id letter takes the body to 2,097,153 bytes, the smallest size that is refused.
  EXPECT_EQ(failure_message(build_recognition_request_body(long_stroke(samples, id_bytes + 1))),
            expected_message("recognition_limit", kBodyLimitMessage));
  // A body far over the limit is refused the same way, however many strokes.
  std::vector<Stroke> many(10, long_stroke(kMaxRecognitionSamples / 10, 1).front());
  // Ten strokes of 10,000 samples meet the sample limit without passing it, so the message must be
  // the one about body size.
  EXPECT_EQ(failure_message(build_recognition_request_body(many)),
            expected_message("recognition_limit", kBodyLimitMessage));
}

// The block of SHA-512 is 128 bytes, and HMAC replaces a longer key with its digest. The 31-byte
// fixture key does not reach that path; the 200-byte key in the last check does.
TEST(MyScriptSignature, MatchesIndependentlyComputedDigests) {
  const ProviderResult<std::string> fixture = sign_recognition_request_body(kApplicationKey, kHmacKey, kTwoStrokeBody);
  ASSERT_TRUE(fixture.has_value());
  EXPECT_EQ(*fixture, kTwoStrokeSignature);
  // The two keys are joined with nothing between them.
  EXPECT_EQ(sign_recognition_request_body("app-KEY-7f3a91hmac", "-KEY-c0ffee42", kTwoStrokeBody).value(),
            kTwoStrokeSignature);
  // A joined key longer than the hash block (printf x | openssl dgst -sha512
  // -hmac "$(150 times A)$(50 times B)"): it must be hashed, not truncated.
  EXPECT_EQ(sign_recognition_request_body(std::string(150, 'A'), std::string(50, 'B'), "x").value(),
            "d940440eb30e3be4c9c17df81b49691dd3ff60b060b177dbe0362dcf0663fdc0"
            "d736674acc92d7882d4110ed56988ade3b16e0882fbdcadb85ed3ae4ee555eea");
}

TEST(MyScriptRequest, CarriesTheSignedBodyAndHeadersInOrder) {
  // Only the endpoint is set and the remaining settings keep their defaults. The request is built
  // and inspected but never sent, so nothing has to listen at that address.
  ProviderSettings settings;
  settings.recognition_endpoint = "http://127.0.0.1:9/api/v4.0/iink/batch";
  const ProviderHttpRequest request =
      myscript_recognition_request(settings, kApplicationKey, kTwoStrokeSignature, std::string(kTwoStrokeBody));
  EXPECT_EQ(request.url, "http://127.0.0.1:9/api/v4.0/iink/batch");
  const std::vector<HttpHeader> headers = {
      {"applicationKey", std::string(kApplicationKey)},
      {"hmac", std::string(kTwoStrokeSignature)},
      {"Accept", "application/x-latex,application/json"},
      {"Content-Type", "application/json"},
  };
  // Comparing whole vectors fixes the order and spelling of the headers and rules out additional
  // ones.
  EXPECT_EQ(request.headers, headers);
  EXPECT_EQ(request.body, kTwoStrokeBody);
  // The application key does travel in a header; the HMAC key may have its effect only through the
  // signature.
  for (const HttpHeader& header : request.headers) {
    EXPECT_EQ(header.value.find(kHmacKey), std::string::npos) << header.name;
  }
}

TEST(MyScriptAnswer, ContentTypeMustNameTextOrLatexExactly) {
  // The type ends at the first semicolon, and spaces or tabs around it are ignored, but letter
  // case counts. A line break or a non-ASCII byte refuses the header even when it stands after a
  // valid type. A missing header is refused just like an empty one.
  const struct {
    std::optional<std::string_view> header;
    bool accepted;
  } cases[] = {
      {"text/plain", true},
      {"text/plain; charset=utf-8", true},
      {" application/x-latex\t;charset=utf-8", true},
      {"application/x-latex", true},
      {"application/json", false},
      {"Text/Plain", false},
      {"text/plainx", false},
      {"text/plain\r\n", false},
      {"text/plain; name=\xC3\xA9", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    const ProviderResult<void> result = check_recognition_content_type(c.header);
    EXPECT_EQ(result.has_value(), c.accepted) << c.header.value_or("(none)");
    // Whatever is wrong with the header, the failure is the same one, so a caller cannot tell a
    // JSON answer from a missing type.
    if (!result) {
      EXPECT_EQ(result.error(), new_provider_failure("invalid_provider_response", std::string(kInvalidResponseMessage)));
    }
  }
}

TEST(MyScriptAnswer, TrimsAndLimitsTheRecognisedText) {
  const std::string e_acute = "\xC3\xA9";
  std::string multibyte_1024;
  // Builds 1024 characters in 1536 bytes, which pass only if the limit counts characters rather
  // than bytes.
  for (int i = 0; i < 512; ++i) multibyte_1024 += "x" + e_acute;
  // Trimming comes before counting: 1024 letters with a space on either side are accepted. Spaces
  // inside the text stay. In the em space row the literal is split because a hex escape takes in
  // all hex digits that follow, and the "a" would otherwise become part of it.
  const struct {
    std::string body;
    std::string expected;
  } cases[] = {
      {"  x^{2}+1\n", "ok: x^{2}+1"},
      {"\xE2\x80\x83" "a b\xC2\xA0", "ok: a b"},  // em space and no-break space trimmed
      {" \t\r\n\xE3\x80\x80", "empty_recognition: No expression was recognised. You can add more writing or type a "
                              "correction."},
      {"", "empty_recognition: No expression was recognised. You can add more writing or type a correction."},
      {multibyte_1024, "ok: " + multibyte_1024},
      {" " + std::string(1024, 'y') + " ", "ok: " + std::string(1024, 'y')},
      {std::string(1025, 'y'),
       "recognition_limit: The recognised expression exceeds 1024 characters. Interpret a smaller expression."},
      {"x\xC3", "invalid_provider_response: " + std::string(kInvalidResponseMessage)},
  };
  // Start and end are the same instant, as the duration plays no part in these rows.
  const auto start = std::chrono::steady_clock::time_point{};
  for (const auto& c : cases) {
    const ProviderResult<RecognitionAnswer> answer = read_recognition_answer(c.body, std::nullopt, start, start);
    EXPECT_EQ(answer ? "ok: " + answer->latex : answer.error().code + ": " + answer.error().message, c.expected)
        << c.body.substr(0, 20);
  }
}

TEST(MyScriptAnswer, KeepsTheRequestIdAndTimesFromTheStart) {
  // Starting five hours past the clock's zero point means that a duration measured from that zero,
  // rather than from start, would show up.
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(5);
  const ProviderResult<RecognitionAnswer> answer = read_recognition_answer(
      "x", "req-1", start, start + std::chrono::seconds(2) + std::chrono::nanoseconds(345'999'999));
  ASSERT_TRUE(answer.has_value());
  // The elapsed time is 2345.999999 ms and is cut down to 2345, not rounded to 2346.
  EXPECT_EQ(*answer, (RecognitionAnswer{"x", "req-1", 2345}));
  // A clock read out of order never yields a huge duration.
  EXPECT_EQ(read_recognition_answer("x", std::nullopt, start, start - std::chrono::seconds(1))->duration_ms, 0U);
}

}  // namespace
}  // namespace kelvra::app::recognition_request_test
