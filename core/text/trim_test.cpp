#include "core/text/trim.h"

#include <gtest/gtest.h>

namespace kelvra::core::trim_test {
namespace {

TEST(TrimmedUtf8, AsciiAndUnicodeEndsAndFaults) {
  EXPECT_EQ(trimmed_utf8(std::string_view(" \t a b \n")), "a b");
  EXPECT_EQ(trimmed_utf8(std::string_view("   ")), "");
  // No-break space and ideographic space are White_Space too.
  EXPECT_EQ(trimmed_utf8(std::string_view("\xC2\xA0x\xE3\x80\x80")), "x");
  EXPECT_EQ(trimmed_utf8(std::string_view(" \xC3\xA9 ")), "\xC3\xA9");
  // An ill-formed byte inside ASCII ends still becomes U+FFFD.
  EXPECT_EQ(trimmed_utf8(std::string_view(" a\xFFz ")), "a\xEF\xBF\xBDz");
}

}  // namespace
}  // namespace kelvra::core::trim_test
