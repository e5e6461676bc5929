#include "core/working/number_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kelvra::core::number_tokens_test {
namespace {

TEST(NumberTokens, ListsTheNumbersThatAreNoDenominatorWithTheirBytePositions) {
  struct Case {
    std::string_view text;
    std::vector<NumberToken> tokens;
  } const cases[] = {
      {"2x+3=11", {{0, 1, "2"}, {3, 4, "3"}, {5, 7, "11"}}},
      {"0.5x=1.25", {{0, 3, "0.5"}, {5, 9, "1.25"}}},
      {"2(x+10)=4", {{0, 1, "2"}, {4, 6, "10"}, {8, 9, "4"}}},
      // The minus is no part of the number.
      {"-5=x", {{1, 2, "5"}}},
      {"x=x", {}},
      {"", {}},
      // A number right after a slash is a denominator, blanks between or not.
      {"3/4x=6", {{0, 1, "3"}, {5, 6, "6"}}},
      {"3/ \t4x=6", {{0, 1, "3"}, {7, 8, "6"}}},
      {"1/2+3/4=x", {{0, 1, "1"}, {4, 5, "3"}}},
      // A bracket after the slash ends the denominator test.
      {"6/(2)=3", {{0, 1, "6"}, {3, 4, "2"}, {6, 7, "3"}}},
      {"\\frac{3}{4}x=2.5", {{6, 7, "3"}, {13, 16, "2.5"}}},
      // A brace group deeper in the numerator is no group of the fraction.
      {"\\frac{x^{2}}{4}=1", {{9, 10, "2"}, {16, 17, "1"}}},
      // Once its denominator closes, the fraction counts no more groups.
      {"\\frac{1}{2}x^{3}=4", {{6, 7, "1"}, {14, 15, "3"}, {17, 18, "4"}}},
      {"\\frac{\\frac{1}{2}}{3}+7=x", {{12, 13, "1"}, {22, 23, "7"}}},
      // Positions count bytes. No-break space (2 bytes), ideographic space
      // (3 bytes) and line separator are white space: the slash still
      // reaches the 4.
      {"3/\u00A04x=6", {{0, 1, "3"}, {7, 8, "6"}}},
      {"3/\u30004x=6", {{0, 1, "3"}, {8, 9, "6"}}},
      {"3/\u20284x=6", {{0, 1, "3"}, {8, 9, "6"}}},
      // A multiplication sign is no white space: the 4 is a number of its own.
      {"3/\u00D74=12", {{0, 1, "3"}, {4, 5, "4"}, {6, 8, "12"}}},
      {"\u22122x=4", {{3, 4, "2"}, {6, 7, "4"}}},
      // Closing brackets before any opening one, a stray continuation byte
      // and a cut-off sequence at the end still scan through.
      {")}2", {{2, 3, "2"}}},
      {"5/\x80"
       "7",
       {{0, 1, "5"}, {3, 4, "7"}}},
      {"1/\xE3\x80", {{0, 1, "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(find_number_tokens(c.text), c.tokens);
  }
}

}  // namespace
}  // namespace kelvra::core::number_tokens_test
