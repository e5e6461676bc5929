#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

namespace kelvra::core::utf8_test {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

TEST(Utf8, ValidatesAndReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string_view input;
    bool valid;
    std::string expected;
  };
  const std::string r(kReplacement);
  const Case cases[] = {
      {"", true, ""},
      {"plain ascii", true, "plain ascii"},
      {"\xC3\xA9\xE2\x89\x88\xF0\x9F\x98\x80", true, "\xC3\xA9\xE2\x89\x88\xF0\x9F\x98\x80"},
      {"a\xFF", false, "a" + r},
      {"\xC0\xAF", false, r + r},                      // overlong lead bytes are never valid
      {"\xE0\x80\xAF", false, r + r + r},              // overlong three-byte form
      {"\xED\xA0\x80", false, r + r + r},              // a surrogate
      {"\xF4\x90\x80\x80", false, r + r + r + r},      // above U+10FFFF
      {"\xE2\x89", false, r},                          // a truncated sequence is one subpart
      {"\xF0\x9F\x98x", false, r + "x"},
      {"\x80\x80", false, r + r},
      // Long ASCII runs are passed eight bytes at a time: what follows them,
      // or straddles the eighth byte, is still checked.
      {"abcdefghijklmnop\xFFq", false, "abcdefghijklmnop" + r + "q"},
      {"abcdefg\xC3\xA9stuvwxyz0123", true, "abcdefg\xC3\xA9stuvwxyz0123"},
      {"abcdefg\xE2\x89", false, "abcdefg" + r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    EXPECT_EQ(is_valid_utf8(c.input), c.valid);
    EXPECT_EQ(utf8_lossy(c.input), c.expected);
  }
}

TEST(Utf8, CountsCharactersNotBytesAndEachIllFormedSubpartOnce) {
  struct Case {
    std::string_view input;
    std::size_t characters;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9\xE2\x89\x88\xF0\x9F\x98\x80", 3},  // two, three and four bytes
      {"a\xFF", 2},
      {"\xE0\x80\xAF", 3},  // counted as its three replacements
      {"\xE2\x89x", 2},      // a truncated sequence is one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    EXPECT_EQ(count_scalars(c.input), c.characters);
  }
}

TEST(Utf8, FirstScalarValueDecodesEachSequenceLength) {
  const std::pair<std::string_view, std::optional<char32_t>> cases[] = {
      {"", std::nullopt},          {";,", U';'},           {"\u00e9t\u00e9", U'\u00e9'},
      {"\u20ac", U'\u20ac'},       {"\U0001F600", U'\U0001F600'}, {"\xFF" "a", std::nullopt},
      {"\xE2\x82", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(first_scalar_value(text), value) << text;
}

TEST(Utf8, LastCharactersNeverSplitASequence) {
  const std::string_view text = "a\xC3\xA9\xF0\x9F\x98\x80";  // a, two bytes, four bytes
  EXPECT_EQ(last_scalars(text, 1), "\xF0\x9F\x98\x80");
  EXPECT_EQ(last_scalars(text, 2), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(last_scalars(text, 3), text);
  EXPECT_EQ(last_scalars(text, 10), text);
  EXPECT_EQ(last_scalars(text, 0), "");
}

TEST(Utf8, AByteLimitCutsBetweenCharacters) {
  const std::string_view text = "a\xC3\xA9\xF0\x9F\x98\x80";  // 1 + 2 + 4 bytes
  const std::pair<std::size_t, std::string_view> cases[] = {
      {0, ""}, {1, "a"}, {2, "a"}, {3, "a\xC3\xA9"}, {6, "a\xC3\xA9"}, {7, text}, {100, text},
  };
  for (const auto& [limit, kept] : cases) EXPECT_EQ(first_bytes_of_whole_scalars(text, limit), kept) << limit;
}

}  // namespace
}  // namespace kelvra::core::utf8_test
