#include "core/polynomial_lines/polynomial_latex.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kelvra::core::polynomial_latex_test {
namespace {

const MathError kNeedsGroups{"invalid_expression", "A LaTeX fraction needs two braced groups."};
const MathError kCloseGroup{"invalid_expression", "Close the braced LaTeX fraction group."};

MathError unsupported(std::string_view name) {
  return MathError{"invalid_expression", "Unsupported LaTeX command \\" + std::string(name) +
                                             ". Use polynomial-v1 notation."};
}

TEST(PolynomialLatex, ConvertsTheAdmittedCommands) {
  struct Case {
    std::string_view text;
    std::string_view plain;
  };
  const Case cases[] = {
      {"\\frac{x}{2}", "((x)/(2))"},
      {"\\frac{\\frac{1}{2}}{3}", "((((1)/(2)))/(3))"},
      {"\\dfrac {x+1} {2}", "((x+1)/(2))"},
      {"\\tfrac{\\left(x\\right)}{\\frac{4}{3}}", "(((x))/(((4)/(3))))"},
      {"\\left( x + 1 \\right)^{2}", "( x + 1 )^{2}"},
      {"\\bigl[x\\bigr] \\Big( \\big(", "[x] ( ("},
      {"2 \\cdot x", "2 * x"},
      {"2 \\times x", "2 * x"},
      {"x \\div 2", "x / 2"},
      {"x\\,+\\;1\\!\\:", "x+1"},
      {"\\quad x\\qquad", " x"},
      {"x^{2} − 3·x", "x^{2} − 3·x"},
      {"", ""},
  };
  for (const auto& [text, plain] : cases) {
    auto converted = polynomial_latex_to_plain(text);
    ASSERT_TRUE(converted.has_value()) << text << ": " << converted.error();
    EXPECT_EQ(*converted, plain) << text;
  }
}

TEST(PolynomialLatex, RefusesOtherCommandsAndBrokenFractions) {
  struct Case {
    std::string_view text;
    MathError error;
  };
  const Case cases[] = {
      {"\\sqrt{x}", unsupported("sqrt")},
      {"x \\", unsupported("")},
      {"\\{x\\}", unsupported("")},
      {"\\2", unsupported("")},
      {"\\Bigl(x", unsupported("Bigl")},
      {"\\Left(x", unsupported("Left")},
      {"\\cdotx", unsupported("cdotx")},
      {"\\frac 1 2", kNeedsGroups},
      {"\\frac{1}", kNeedsGroups},
      {"\\frac{1}{2", kCloseGroup},
      {"\\frac{1", kCloseGroup},
      // Both groups are found before the numerator is converted.
      {"\\frac{\\sqrt{2}}{3", kCloseGroup},
      {"\\frac{\\sqrt{2}}{\\pi}", unsupported("sqrt")},
      {"\\frac{1}{\\pi} \\sqrt", unsupported("pi")},
  };
  for (const auto& [text, error] : cases) {
    EXPECT_EQ(polynomial_latex_to_plain(text), std::unexpected(error)) << text;
  }
}

TEST(PolynomialLatex, BracedGroupSkipsWhiteSpaceAndCountsNesting) {
  const std::u32string text = U" \u00A0{a{b}c} {";
  std::size_t position = 0;
  auto group = read_latex_braced_group(text, position);
  ASSERT_TRUE(group.has_value());
  EXPECT_EQ(*group, U"a{b}c");
  EXPECT_EQ(position, 9U);
  EXPECT_EQ(read_latex_braced_group(text, position), std::unexpected(kCloseGroup));
  EXPECT_EQ(position, 9U);
  position = text.size();
  EXPECT_EQ(read_latex_braced_group(text, position), std::unexpected(kNeedsGroups));
}

}  // namespace
}  // namespace kelvra::core::polynomial_latex_test
