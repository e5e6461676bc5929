/*
 * Runs the checks on small items read from text, mostly as tables of input and expected answer.
 * Slips come from slip_with, which fills only the code, slots and parts, the fields these checks
 * read. Rebuilt items are compared as text through item_text, while the last test calls
 * replace_terms_in_expr directly on trees and ends with a comparison of the trees themselves.
 */
#include "core/slips/candidate_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "core/expression/plain_text.h"
#include "core/slips/normal_forms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::candidate_checks_test {
namespace {

using test_support::n;
using test_support::read_test_expression;
using test_support::read_test_item;

// Spelled with the same "s:" prefix as the letter passed to the quadratic check.
const Expr x = make_symbol("s:x");

std::optional<std::string> item_text(const std::optional<ScalarItem>& item) {
  // None stays distinct from every text, so a table row can expect nullopt for a slip that cannot
  // be undone.
  if (!item) return std::nullopt;
  return format_scalar_item_text(*item);
}

// Parts default to none, so a slip built from slots alone cannot reach the replacement of parts.
LineSlip slip_with(Slip code, std::vector<SlipSlot> slots, std::optional<SlipParts> parts = std::nullopt) {
  LineSlip slip;
  slip.code = code;
  slip.slots = std::move(slots);
  slip.parts = std::move(parts);
  return slip;
}

TEST(CandidateChecks, QuadraticEquationInTheLetter) {
  struct QuadraticCase {
    std::string_view item;
    std::string_view letter;
    bool quadratic;
  };
  // The false rows stop at different conditions: x^2<4 is no equation, x^3 goes past power 2, y is
  // another symbol, 1/x^2 is no monomial of power 0 to 2, x^2-4 is no relation and the last row
  // has no letter. In 2x^2=x the unknown stands on both sides, yet the squares differ by 2.
  const QuadraticCase cases[] = {
      {"x^2-4=0", "s:x", true},
      {"2x^2=x", "s:x", true},
      {"x^2<4", "s:x", false},
      {"x^2+x=x^2+1", "s:x", false},  // the squares cancel
      {"x^3=1", "s:x", false},
      {"x^2=y", "s:x", false},
      {"1/x^2=4", "s:x", false},
      {"x^2-4", "s:x", false},
      {"x^2-4=0", "", false},
  };
  for (const auto& [item, letter, quadratic] : cases) {
    EXPECT_EQ(is_quadratic_equation_in(read_test_item(item), letter), quadratic) << item << " in " << letter;
  }
}

TEST(CandidateChecks, PlusMinusWithDivision) {
  struct FormulaCase {
    std::string_view text;
    bool both;
  };
  // Each false row holds just one of the two signs: "3 +- 2" and "1±2" lack a division, "a:b" and
  // the plain fraction lack a plus-minus. Together the true rows cover the typed, Unicode and
  // LaTeX spellings.
  const FormulaCase cases[] = {
      {"x=(-5±√(25-24))/2", true},
      {"x=\\frac{-b\\pm\\sqrt{D}}{2a}", true},
      {"x=1∓4÷2", true},
      {"x=3\\mp 1 \\div 2", true},
      {"x = (-5 +- √(25 - 24))/2", true},
      {"x = 3 +- 2", false},
      {"x=1±2", false},
      {"a:b", false},
      {"\\frac{1}{2}", false},
  };
  for (const auto& [text, both] : cases) EXPECT_EQ(has_plus_minus_and_division(text), both) << text;
}

TEST(CandidateChecks, TrigonometricSlipsFitTheFunctionsTheItemUses) {
  const ScalarItem with_cos = read_test_item("cos α+sen α=1");
  const ScalarItem only_sin = read_test_item("2sen α=1");
  const ScalarItem no_trig = read_test_item("2x=1");
  // cos of a real argument is not a trigonometric call of an angle.
  const ScalarItem real_cos = read_test_item("cos x=1");

  // Only the slot "other" decides; "angle" is there as an extra slot that the check does not read.
  const LineSlip swapped = slip_with(Slip::TrigSwapped, {{"angle", "α"}, {"other", "cos"}});
  EXPECT_TRUE(slip_candidate_fits_item_functions(swapped, with_cos));
  EXPECT_FALSE(slip_candidate_fits_item_functions(swapped, only_sin));
  EXPECT_FALSE(slip_candidate_fits_item_functions(swapped, no_trig));
  EXPECT_FALSE(slip_candidate_fits_item_functions(swapped, real_cos));

  // The leading space matters: without trimming, the first word would be empty and the slip would
  // wrongly fit the item that uses cos.
  const LineSlip value_swapped = slip_with(Slip::TrigValueSwapped, {{"function", " cos 60°"}});
  EXPECT_FALSE(slip_candidate_fits_item_functions(value_swapped, with_cos));
  EXPECT_TRUE(slip_candidate_fits_item_functions(value_swapped, only_sin));
  // Only the first word is looked at.
  EXPECT_TRUE(slip_candidate_fits_item_functions(slip_with(Slip::TrigValueSwapped, {{"function", "tg cos"}}),
                                                 with_cos));
  // A missing slot and a blank one both come down to an empty word, which fits even though the
  // item uses cos.
  EXPECT_TRUE(slip_candidate_fits_item_functions(slip_with(Slip::TrigValueSwapped, {}), with_cos));
  EXPECT_TRUE(slip_candidate_fits_item_functions(slip_with(Slip::TrigValueSwapped, {{"function", " \t"}}),
                                                 with_cos));

  // Any code outside the two trigonometric ones is accepted before function names are collected.
  EXPECT_TRUE(slip_candidate_fits_item_functions(slip_with(Slip::MinusSquare, {}), no_trig));
}

TEST(CandidateChecks, SignSlipsUndone) {
  struct SignCase {
    std::string_view item;
    LineSlip slip;
    std::optional<std::string> undone;
  };
  // None is expected for different reasons: = and ≠ cannot be turned, "≠" and a missing slot name
  // no inequality to restore, and in the last row the slot is usable but x<3 is not an equation.
  const SignCase cases[] = {
      {"x<3", slip_with(Slip::SignNotTurned, {}), "x>3"},
      {"2x≥1", slip_with(Slip::SignNotTurned, {}), "2x≤1"},
      {"x=3", slip_with(Slip::SignNotTurned, {}), std::nullopt},
      {"x≠3", slip_with(Slip::SignNotTurned, {}), std::nullopt},
      {"x=3", slip_with(Slip::SignBecameEquals, {{"sign", "≤"}}), "x≤3"},
      {"x=3", slip_with(Slip::SignBecameEquals, {{"sign", "≠"}}), std::nullopt},
      {"x=3", slip_with(Slip::SignBecameEquals, {}), std::nullopt},
      {"x<3", slip_with(Slip::SignBecameEquals, {{"sign", "≤"}}), std::nullopt},
  };
  for (const auto& [item, slip, undone] : cases) {
    EXPECT_EQ(item_text(apply_relation_direction_candidate(read_test_item(item), slip)), undone)
        << item << " " << slip_code(slip.code);
  }
}

TEST(CandidateChecks, PartsReplacedInTheItem) {
  // Two wrong parts against one right part, so the sum gets shorter: 2x+3+1 has three terms and
  // 2x+4 has two.
  const SlipParts three_and_one{{n(3), n(1)}, {n(4)}};
  const SlipParts inner_sign{{x, n(1)}, {x, n(-1)}};
  // Holds the sum as one part instead of as a list of its terms, unlike inner_sign; that
  // difference alone makes the same item give none.
  const SlipParts whole_sum{{read_test_expression("x+1")}, {read_test_expression("x-1")}};
  struct PartsCase {
    std::string_view item;
    std::optional<SlipParts> parts;
    std::optional<std::string> undone;
  };
  // The last two rows do contain the run 3, 1, but a function definition and a conjunction are
  // neither a plain expression nor a single relation, so their insides are not searched.
  const PartsCase cases[] = {
      {"2x+3+1=7", three_and_one, "2x+4=7"},
      {"2x+1+3=7", three_and_one, std::nullopt},  // the run keeps its order
      {"7=2x+3+1", three_and_one, "7=2x+4"},
      {"2(x+1)=4", inner_sign, "2(x-1)=4"},  // found inside the factor
      {"2(x+1)=4", whole_sum, std::nullopt},  // a sum is never compared whole
      {"2x+3+1", three_and_one, "2x+4"},
      {"2x+3+1", std::nullopt, std::nullopt},
      {"f(x)=x+3+1", three_and_one, std::nullopt},
      {"x+3+1>0 ∧ x<5", three_and_one, std::nullopt},
  };
  for (const auto& [item, parts, undone] : cases) {
    // TermCancelled stands here for any code other than the two sign slips; the rest all take the
    // same path through the parts.
    EXPECT_EQ(item_text(apply_relation_direction_candidate(read_test_item(item),
                                                           slip_with(Slip::TermCancelled, {}, parts))),
              undone)
        << item;
  }
  // A sign slip on an item that is no relation is undone by its parts.
  EXPECT_EQ(item_text(apply_relation_direction_candidate(read_test_item("2x+3+1"),
                                                         slip_with(Slip::SignNotTurned, {}, three_and_one))),
            "2x+4");
}

TEST(CandidateChecks, TermRunsReplacedInATree) {
  struct ReplaceCase {
    std::string_view expression;
    std::vector<Expr> wrong;
    std::vector<Expr> right;
    std::optional<std::string> replaced;
  };
  // In x^2/2 the quotient itself does not equal x^2, so the search moves to the numerator, which
  // is no sum and is replaced whole.
  const ReplaceCase cases[] = {
      // No wrong parts: the right parts go before every term.
      {"x+1", {}, {n(5)}, "5+x+1"},
      {"-(x+3+1)", {n(3), n(1)}, {n(4)}, "-(x+4)"},
      {"(x+3+1)^2", {n(3), n(1)}, {n(4)}, "(x+4)^2"},
      {"(x+3+1)/2", {n(3), n(1)}, {n(4)}, "(x+4)/2"},
      {"x^2/2", {read_test_expression("x^2")}, {n(9)}, "9/2"},
      // Only numerators are searched.
      {"1/(x+3+1)", {n(3), n(1)}, {n(4)}, std::nullopt},
      // A single part spliced into the sum around it.
      {"2x+x^2", {read_test_expression("x^2")}, {x, x}, "2x+x+x"},
  };
  for (const auto& [expression, wrong, right, replaced] : cases) {
    // A run is matched only among the terms of one sum node. Nested as (x+3)+1, the terms 3 and 1
    // would sit in different nodes, so the tree is flattened first, as the item-level function
    // does for its own input.
    const auto result = replace_terms_in_expr(flatten_expr(read_test_expression(expression)), wrong, right);
    EXPECT_EQ(result ? std::optional<std::string>(expr_text(*result)) : std::nullopt, replaced) << expression;
  }
  // Terms are compared once their signs are normalised; the terms kept are
  // copied as written.
  using test_support::neg;
  using test_support::sum;
  // Normalised, the second term reads 3 and matches, so it gives way to 7. The first keeps its
  // double negation because splicing works on the original terms.
  const auto result = replace_terms_in_expr(sum({neg(neg(x)), neg(neg(n(3)))}), std::vector<Expr>{n(3)},
                                            std::vector<Expr>{n(7)});
  // Stops the test on none, since the next line dereferences the result.
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, sum({neg(neg(x)), n(7)}));
}

}  // namespace
}  // namespace kelvra::core::candidate_checks_test
