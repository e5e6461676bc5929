/*
 * Feeds short texts to the notation rewrites and compares the whole result, spaces included. Most
 * tests loop over a table of input and output pairs with EXPECT_EQ, so the remaining rows still
 * run after one fails, and the streamed input tells which row it was. Normalization is exercised
 * as a full chain, while the exponent and Leibniz rewrites are called on their own, where no other
 * pass can alter their input. The argument reader is checked by position as well as text, because
 * its callers resume scanning at the index it returns.
 */
#include "core/parser/notation_rewrites.h"

#include <gtest/gtest.h>

namespace kelvra::core::notation_rewrites_test {
namespace {

// Both views point at string literals, which outlive the loop, so no row owns or copies text.
struct RewriteCase {
  std::string_view input;
  std::string_view output;
};

// Rows cover both routes through the function. "1+...+n" has no backslash, "d", "{}", "+-" or
// non-ASCII byte and takes the short one; "x = 2+-3" is plain ASCII too, but its "+-" sends it
// through every pass. A command's replacement leaves the space typed after it, hence "a* b* c".
TEST(NotationRewrites, NormalizeCommandsAndSigns) {
  const RewriteCase cases[] = {
      {"\\left(x\\right)", "(x)"},
      // \left goes first, so the arrow keeps only its letters.
      {"\\leftarrow", "arrow"},
      {"1+\\cdots+n", "1+…+n"},
      {"1+...+n", "1+…+n"},
      {"a\\cdot b\\times c", "a* b* c"},
      {"a\\leqslant b", "a≤ b"},
      {"a\\leq b\\le c\\geq d\\ge e\\neq f\\ne g", "a≤ b≤ c≥ d≥ e≠ f≠ g"},
      {"\\lvert x\\rvert+\\vert y\\vert", "| x|+| y|"},
      {"6\\div 2", "6÷ 2"},
      {"\\sqrt{2}", "√{2}"},
      {"20\\%", "20%"},
      {"m.m.c.(4,6)", "mmc(4,6)"},
      {"\\operatorname{mdc}(4,6)+\\text{mmc}(2,3)", "mdc(4,6)+mmc(2,3)"},
      {"\\gcd(4,6)+\\mathrm{lcm}(2,3)", "gcd(4,6)+lcm(2,3)"},
      {"p\\land q\\lor r\\wedge s\\vee t", "p∧ q∨ r∧ s∨ t"},
      {"x−1", "x-1"},
      // A typed ± in either minus, in a plain text and in LaTeX alike.
      {"x = 2+-3", "x = 2±3"},
      {"x = 2 +− 3", "x = 2 ± 3"},
      {"\\frac{1+-\\sqrt{5}}{2}", "\\frac{1±√{5}}{2}"},
      {"x + -3", "x + -3"},
      {"1\\,000", "1 000"},
      {"\\operatorname{sen}(x)", " sen (x)"},
      {"\\sin x", " sen  x"},
      {"\\operatorname{tan}x+\\tg y", " tg x+ tg  y"},
      {"30^{\\circ}+40^\\circ+{}^{\\circ}+\\degree+5º", "30°+40°+°+°+5°"},
      {"\\alpha+\\vartheta+\\varphi+\\phi+\\pi", "α+θ+φ+φ+π"},
      {"\\operatorname{cotan}x+\\cot y+\\csc z", " cotg x+ cotg  y+ cosec  z"},
      {"\\arcsin x+\\operatorname{arcsen}y", " arcsen  x+ arcsen y"},
      {"\\log_{3}x", " log_{3}x"},
      {"\\ln x+\\exp y", " ln  x+ exp  y"},
      {"\\mathrm{e}^x+\\text{e}", "ℯ^x+ℯ"},
      {"\\binom{5}{2}", "comb{5}{2}"},
      {"f′(x)+g″(x)", "f'(x)+g''(x)"},
      // Unknown commands stay for the tokenizer to refuse.
      {"\\delta+\\text{para}", "\\delta+\\text{para}"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_item_notation(c.input), c.output) << c.input;
}

// The spaced and unspaced \text forms must both end with exactly one space on each side of the
// word. These rows depend on "de" and "of" being in the list from collect_notation_of_words.
TEST(NotationRewrites, OfWordsOfEveryLanguage) {
  const RewriteCase cases[] = {
      {"20\\%\\text{ de }50", "20% de 50"},
      {"20\\%\\text{de}50", "20% de 50"},
      {"20\\%\\text{of}50", "20% of 50"},
      {"20\\%\\text{ of }50", "20% of 50"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_item_notation(c.input), c.output) << c.input;
}

// Counting prefixes are read before superscripts become exponents. An incomplete form writes
// nothing to the output, so "⁵C", which lacks a subscript, falls through to the exponent pass as
// "^(5)C".
TEST(NotationRewrites, CountingPrefixes) {
  const RewriteCase cases[] = {
      {"⁵C₂", " comb(5,2) "},
      {"5 ⁵C₂", "5  comb(5,2) "},
      {"ⁿA'ₖ", " arrrep(n,k) "},
      {"¹⁰P₃", " arr(10,3) "},
      {"⁴V₂", " arr(4,2) "},
      // A repetition mark on combinations is consumed and ignored.
      {"⁵C'₂", " comb(5,2) "},
      // After a letter the superscript is an exponent; ₂ is left for the tokenizer.
      {"x⁵C₂", "x^(5)C₂"},
      {"⁵C", "^(5)C"},
      {"⁵K₂", "^(5)K₂"},
      {"{}^{5}C_{2}", " comb(5,2) "},
      {"{} ^ {5} C_{2}", " comb(5,2) "},
      {"{}^{n+1}C_{k}", " comb(n+1,k) "},
      {"{}^{n}A'_{k}", " arrrep(n,k) "},
      {"{}^5C_2", " comb(5,2) "},
      // The "_" must follow the letter directly.
      {"{}^{5}C _{2}", "{}^{5}C _{2}"},
      {"{}^{5}C_{2", "{}^{5}C_{2"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_item_notation(c.input), c.output) << c.input;
}

// A "⁻" is consumed only when a superscript digit follows it; alone it is copied unchanged.
TEST(NotationRewrites, SuperscriptExponents) {
  const RewriteCase cases[] = {
      {"x²", "x^(2)"}, {"x⁻¹", "x^(-1)"}, {"2¹²", "2^(12)"},
      {"x⁻", "x⁻"},    {"xⁿ", "xⁿ"},      {"x⁰+y³", "x^(0)+y^(3)"},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite_superscript_exponents(c.input), c.output) << c.input;
}

// In "dy/dx^n" the unreadable order counts as 1 on both sides, so the derivative matches and "^n"
// stays behind it.
TEST(NotationRewrites, LeibnizDerivatives) {
  const RewriteCase cases[] = {
      {"\\frac{d}{dx}", "ⅆ1x"},
      {"\\frac{dy}{dx}", "ⅆ1x(y)"},
      {"\\frac{d^2y}{dx^2}", "ⅆ2x(y)"},
      {"\\frac{d^{2}y}{dx^{2}}", "ⅆ2x(y)"},
      // Orders that differ, or an order that cannot be read, leave the text.
      {"\\frac{d^2y}{dx^3}", "\\frac{d^2y}{dx^3}"},
      {"\\frac{d^ny}{dx^n}", "\\frac{d^ny}{dx^n}"},
      {"d/dx", "ⅆ1x"},
      {"dy/dx", "ⅆ1x(y)"},
      {"d^2y/dx^2", "ⅆ2x(y)"},
      {"d^(2)y/dx^(2)", "ⅆ2x(y)"},
      {"dy/dx^n", "ⅆ1x(y)^n"},
      {"d^2y/dx", "d^2y/dx"},
      {"ad/dx", "ad/dx"},
      {"2d/dx", "2ⅆ1x"},
      {"\\d/dx", "\\d/dx"},
      {"d/d2", "d/d2"},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite_leibniz_derivatives(c.input), c.output) << c.input;
  // Inside the whole rewrite the derivative marker survives.
  EXPECT_EQ(normalize_item_notation("\\frac{d}{dx}(x^2)"), "ⅆ1x(x^2)");
}

// Leibniz forms are rewritten before differentials are marked, so neither "d" of "dy/dx" becomes
// ⅅ. A "d" counts only before "(" or a single letter, which is why "dxy" stays.
TEST(NotationRewrites, DifferentialText) {
  const RewriteCase cases[] = {
      {"dx", "ⅅx"},
      {"2x\\,dx", "2x ⅅx"},
      {"\\mathrm{d}x", "ⅅx"},
      {"d(x^2)", "ⅅ(x^2)"},
      {"dxy", "dxy"},
      {"d2", "d2"},
      {"ad", "ad"},
      {"dd(x)", "ⅅd(x)"},
      {"d", "d"},
      {"dy/dx", "ⅆ1x(y)"},
      // Superscripts are exponents before counting prefixes are looked for.
      {"⁵C₂", "^(5)C₂"},
  };
  for (const auto& c : cases) EXPECT_EQ(prepare_differential_text(c.input), c.output) << c.input;
}

TEST(NotationRewrites, BraceArgument) {
  const std::u32string chars = U"  {ab}c  ";
  auto group = read_brace_argument(chars, 0);
  // Stops the test here if nothing was read, before the optional is dereferenced.
  ASSERT_TRUE(group);
  EXPECT_EQ(group->text, U"ab");
  // The two leading spaces are skipped and "{ab}" fills indexes 2 to 5, so reading resumes at 6,
  // on the "c".
  EXPECT_EQ(group->next, 6U);
  auto single = read_brace_argument(chars, 6);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->text, U"c");
  EXPECT_EQ(single->next, 7U);
  EXPECT_FALSE(read_brace_argument(chars, 7));
  EXPECT_FALSE(read_brace_argument(U"{ab", 0));
  // No nesting: the group ends at the first "}".
  EXPECT_EQ(read_brace_argument(U"{a{b}c}", 0)->text, U"a{b");
}

// The byte 0xFF never occurs in valid UTF-8, and being above ASCII it rules out the short route,
// which copies its input without the repair.
TEST(NotationRewrites, IllFormedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(normalize_item_notation("x\xFF"), "x\uFFFD");
}

}  // namespace
}  // namespace kelvra::core::notation_rewrites_test
