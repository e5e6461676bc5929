#include "core/text/unicode_classes.h"

#include <gtest/gtest.h>

namespace kelvra::core::unicode_classes_test {
namespace {

TEST(UnicodeClasses, WhiteSpaceIsTheUnicodeProperty) {
  for (const char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                           U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_unicode_white_space(c)) << static_cast<unsigned>(c);
  }
  // The information separators that some libraries count as space, and the
  // zero-width characters, are not white space.
  for (const char32_t c : {U'\u001C', U'\u001F', U'\u200B', U'\u180E', U'\uFEFF', U'x', U'\0'}) {
    EXPECT_FALSE(is_unicode_white_space(c)) << static_cast<unsigned>(c);
  }
}

TEST(UnicodeClasses, AlphabeticAndNumeric) {
  struct Case {
    char32_t c;
    bool alphabetic;
    bool numeric;
  };
  const Case cases[] = {
      {U'a', true, false},       {U'Z', true, false},       {U'7', false, true},     {U'_', false, false},
      {U'\u00AA', true, false},  {U'é', true, false},       {U'α', true, false},     {U'ℯ', true, false},
      {U'\u0345', true, false},  // a combining mark counted as alphabetic
      {U'\u24B6', true, false},  // Ⓐ, a symbol counted as alphabetic
      {U'²', false, true},       {U'½', false, true},       {U'\u2081', false, true}, {U'\u216B', true, true},
      {U'\u0663', false, true},  {U'°', false, false},      {U'∑', false, false},    {U'\U0001D7CE', false, true},
      {U'\U00020000', true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_unicode_alphabetic(c.c), c.alphabetic) << static_cast<unsigned>(c.c);
    EXPECT_EQ(is_unicode_numeric(c.c), c.numeric) << static_cast<unsigned>(c.c);
  }
  EXPECT_EQ(unicode_classes_version(), "14.0.0");
}

TEST(UnicodeClasses, Utf8RoundTripAndRepair) {
  const std::u32string scalars = U"a\u00E9\u2146\U0001D7CE";
  const std::string text = scalars_to_utf8(scalars);
  EXPECT_EQ(text, "a\u00E9\u2146\U0001D7CE");
  EXPECT_EQ(utf8_to_scalars(text), scalars);
  // A lone continuation byte and a cut-off sequence each become U+FFFD.
  EXPECT_EQ(utf8_to_scalars("x\x80y\xE2\x88"), U"x\uFFFDy\uFFFD");
}

}  // namespace
}  // namespace kelvra::core::unicode_classes_test
