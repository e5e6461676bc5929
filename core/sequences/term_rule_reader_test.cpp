/*
 * Tests the formula reader by turning each result back into LaTeX, so one string comparison covers
 * both the shape of the tree and the distances in it. A table drives the full path from text to
 * rule, including refused references and shifts near the 64-bit limits. Further tests call the
 * normalizing, index and conversion steps directly, which reaches inputs that the full path turns
 * away earlier, such as hand-written slots.
 */
#include "core/sequences/term_rule_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/functions/function_reader.h"
#include "core/sequences/sequence_latex.h"

namespace kelvra::core::term_rule_reader_test {
namespace {

// The rule read for sequence a over n, shown as LaTeX, or the failure's
// message.
std::string read(std::string_view text, std::int64_t shift) {
  // The sequence is always a and the index n, so the table needs only text and shift. The "! " in
  // front keeps a failure message from being mistaken for LaTeX.
  const auto rule = sequences_read_term_rule(text, "n", "a", shift);
  return rule ? sequences_expression_latex(*rule, "n", "a") : "! " + rule.error().message;
}

constexpr std::string_view kDistance = "! Reference one of the previous eight terms, with no self or future reference.";

TEST(SequenceReadTermRule, References) {
  struct Case {
    std::string_view text;
    std::int64_t shift;
    std::string expected;
  };
  // With the lowest shift and offset 2^63 − 1, the true distance is −2^64 + 1, which 64-bit
  // arithmetic would wrap to 1 and accept as a valid reference.
  const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  const std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  // Expected strings show the tree as built, without simplification: a shift leaves n+-1 in place.
  // The shift −9223372036854775806 with offset −2^63 gives a true distance of 2, so extreme
  // operands are accepted when their difference is in range.
  const std::vector<Case> cases = {
      {"a_n", 0, std::string(kDistance)},
      {"a_{n}", 0, std::string(kDistance)},
      {"a_{n-1}", 0, "a_{n-1}"},
      {"a_{n-8}", 0, "a_{n-8}"},
      {"a_{n-9}", 0, std::string(kDistance)},
      {"a_n", 1, "a_{n-1}"},
      {"a_{n-7}", 1, "a_{n-8}"},
      {"a_{n+1}", 1, std::string(kDistance)},
      {"a_{n+2}", 1, std::string(kDistance)},
      {"a_0", 0, "! Use the declared index plus an integer offset."},
      {"a_{2n}", 0, "! Use the declared index plus an integer offset."},
      {"a_{n + 1}", 2, "a_{n-1}"},
      {"a_{n+1.5}", 2, "! Use a constant integer index offset."},
      {"a_{n+k}", 2, "! Use a constant integer index offset."},
      {"a_{n+}", 2, "! Use a constant integer index offset."},
      {"a[n-1]", 0, "a_{n-1}"},
      {"a_[n-1]", 0, "a_{n-1}"},
      {"a_(n-1)", 0, "a_{n-1}"},
      {"a_{n-1", 0, "! Close the sequence index."},
      {"a_{n-{1}}", 0, "! Use a constant integer index offset."},
      {"a_ n", 0, "! Use a subscript or brackets for a sequence index."},
      {"ba_n", 0, "ba\\_n"},
      // A number written before a term is its factor; digits that end a name
      // leave the name whole.
      {"2a_n", 1, "2\\cdot a_{n-1}"},
      {"2a_n", 0, std::string(kDistance)},
      {"12a_{n-1}", 0, "12\\cdot a_{n-1}"},
      {"1.5a_{n-1}", 0, "\\frac{3}{2}\\cdot a_{n-1}"},
      {"(n+1)2a_{n-1}", 0, "\\left(n+1\\right)\\cdot 2\\cdot a_{n-1}"},
      {"b2a_n", 0, "b2a\\_n"},
      {"x_2a_n", 0, "x\\_2a\\_n"},
      {"x+a_{n-1}", 0, "\\left(x+a_{n-1}\\right)"},
      {"2\\cdot a_{n-1}", 0, "2\\cdot a_{n-1}"},
      {"a_{n-1}2", 0, "a_{n-12}"},
      {"a_{n-1}b", 0, "! Invalid previous term."},
      {"a_{n-1}*2", 0, "a_{n-1}\\cdot 2"},
      {"a\xE2\x82\x99\xE2\x82\x8B\xE2\x82\x81", 0, "a_{n-1}"},  // aₙ₋₁
      {"a_{n+1} + a_n + n", 2, "\\left(\\left(a_{n-1}+a_{n-2}\\right)+\\left(n+-2\\right)\\right)"},
      // The distance k − t is exact: these offsets would wrap to 1 in 64 bits.
      {"a_{n+9223372036854775807}", lowest, std::string(kDistance)},
      {"a_{n-9223372036854775808}", highest, std::string(kDistance)},
      {"a_{n-9223372036854775809}", 0, "! Use a constant integer index offset."},
      {"a_{n-9223372036854775808}", -9'223'372'036'854'775'807 + 1, "a_{n-2}"},
      {"PrevTerm1", 0, "! PrevTerm is reserved for recurrence slots."},
      {"xPrevTermy", 0, "! PrevTerm is reserved for recurrence slots."},
      {"n^2", 0, "\\left(n\\right)^{2}"},
      {"2^n", 0, "\\left(2\\right)^{n}"},
      // The index before a bracket is a factor; any other name is a call.
      {"n(n+1)", 0, "n\\cdot \\left(n+1\\right)"},
      {"2n (n-1)", 0, "2\\cdot n\\cdot \\left(n+-\\left(1\\right)\\right)"},
      {"\\frac{1}{n\\left(n+1\\right)}", 0, "\\frac{1}{n\\cdot \\left(n+1\\right)}"},
      {"n(n+1)", 1, "\\left(n+-1\\right)\\cdot \\left(\\left(n+-1\\right)+1\\right)"},
      {"sin(n)", 0, "! This sequence profile uses rational arithmetic and integer powers."},
      {"c(n+1)", 0, "! This sequence profile uses rational arithmetic and integer powers."},
      {"pi", 0, "! This sequence profile uses rational arithmetic and integer powers."},
  };
  for (const auto& c : cases) {
    // The text and shift are added to the failure output because all rows share this one
    // assertion.
    EXPECT_EQ(read(c.text, c.shift), c.expected) << c.text << " shift " << c.shift;
  }
}

TEST(SequenceReadTermRule, TextLimitAndSubscripts) {
  const std::string exact(8'192, ' ');
  // 8,191 spaces and one letter make exactly 8,192 bytes, the longest text accepted; the next
  // check adds one byte more.
  EXPECT_EQ(read(exact.substr(0, 8'191) + "n", 0), "n");
  EXPECT_EQ(sequences_read_term_rule(exact + "n", "n", "a", 0).error(),
            math_error_with_code("input_limit", "Keep a sequence definition within 8 KiB."));
  // The subscript n is rewritten, but the subscript a has no plain form in the reader's table and
  // passes through unchanged. The minus sign and the en dash both become "-".
  EXPECT_EQ(sequences_normalize_text("a\xE2\x82\x99 \xE2\x82\x90 x\xE2\x88\x92y\xE2\x80\x93z"),
            "a_{n} \xE2\x82\x90 x-y-z");
  EXPECT_EQ(sequences_normalize_text("\\begin{aligned}a_0 &= 1\\\\ a_n &= $2$\\end{aligned}"), "a_0 = 1\n a_n = 2");
  // The run stops at "+", so the consumed part is "_12": the underscore and two digits.
  EXPECT_EQ(sequences_read_term_index("_12+n")->consumed, 3u);
  EXPECT_EQ(sequences_read_term_index("[n[1]]x")->text, "n[1]");
  // Leading white space is skipped and counted in what was consumed.
  EXPECT_EQ(sequences_read_term_index("\xC2\xA0 _n+")->consumed, 5u);
  EXPECT_EQ(sequences_read_term_index("\xC2\xA0 ").error().message, "Use a subscript or brackets for a sequence index.");
  EXPECT_EQ(sequences_read_index_offset("n + 12", "n"), 12);
  // Two signs in a row are not a constant integer, although n+-1 would have a meaning as
  // arithmetic.
  EXPECT_EQ(sequences_read_index_offset("n+-1", "n").error().message, "Use a constant integer index offset.");
}

TEST(SequenceExprFromFunction, PreviousSlotsAndRefusals) {
  // Slots are written by hand here and bypass sequences_read_term_rule, which would refuse the
  // reserved prefix. The conversion is thus tested without the limit of eight terms.
  const auto convert = [](std::string_view text) {
    auto read = functions_read_expression(text);
    if (!read) return "reader: " + read.error().message;
    const auto converted = sequences_expr_from_function(std::move(*read), "n");
    return converted ? sequences_expression_latex(*converted, "n", "a") : converted.error().message;
  };
  EXPECT_EQ(convert("PrevTerm0"), "a_{n-0}");
  // The largest unsigned 64-bit distance is still read; the next line goes one beyond it and must
  // fail rather than wrap to 0.
  EXPECT_EQ(convert("PrevTerm18446744073709551615"), "a_{n-18446744073709551615}");
  EXPECT_EQ(convert("PrevTerm18446744073709551616"), "Invalid previous term.");
  EXPECT_EQ(convert("PrevTerm"), "Invalid previous term.");
  // The minus sign is an operator to the reader, so the slot name itself has no digits and is
  // refused.
  EXPECT_EQ(convert("PrevTerm-1"), "Invalid previous term.");
  EXPECT_EQ(convert("e^n"), "This sequence profile uses rational arithmetic and integer powers.");
  EXPECT_EQ(convert("k/n"), "\\frac{k}{n}");
}

}  // namespace
}  // namespace kelvra::core::term_rule_reader_test
