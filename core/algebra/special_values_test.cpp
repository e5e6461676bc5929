/*
 * Pins the tables of special values, the matching of equations against them and the search for the
 * first table row that makes a difference zero. Equation texts are read into a relation whose two
 * sides go to the matchers with "s:x" as the unknown; the search tests build their trees by hand.
 * Angles are fractions of π throughout, so 1/6 means π/6. Nearly every check starts its own
 * budget, so that work done for one case cannot use up the allowance of the next.
 */
#include "core/algebra/special_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/algebra/angle_forms.h"
#include "core/budget.h"
#include "core/expression/plain_text.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/testing/expr_trees.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::special_values_test {
namespace {

// The shared expression helpers; in a unity batch kelvra::core::test_support
// (the JSON cases) would otherwise be found first.
namespace test_support = kelvra::test_support;

using test_support::read_test_item;

// A text that is not a relation records a test failure as well as giving nullopt, so a mistyped
// equation cannot pass for a refused one. The budget comes from the caller so that a spent one can
// be tried.
std::optional<TrigEquationMatch> match_text(std::string_view text, ComputationBudget& budget) {
  const ScalarItem item = read_test_item(text);
  const auto* relation = std::get_if<item::Relation>(&item);
  if (relation == nullptr) {
    ADD_FAILURE() << text;
    return std::nullopt;
  }
  return match_trig_equation(relation->left, relation->right, "s:x", budget);
}

// The order of the rows matters, not just their content: the zeroing search answers with the first
// row that fits, and matched values are listed in table order. Each negative value stands before
// its positive twin.
TEST(SpecialValues, TablesInOrder) {
  std::string texts;
  std::string angles;
  for (const SpecialValue& row : special_values_of("sen")) {
    texts += expr_text(row.value) + " ";
    angles += rational_to_latex(row.angle) + " ";
  }
  EXPECT_EQ(texts, "0 -1/2 1/2 -√2/2 √2/2 -√3/2 √3/2 -1 1 ");
  EXPECT_EQ(angles, "0 -\\frac{1}{6} \\frac{1}{6} -\\frac{1}{4} \\frac{1}{4} -\\frac{1}{3} \\frac{1}{3} -\\frac{1}{2} "
                    "\\frac{1}{2} ");

  // The cosine's negative rows sit at 1 − angle, its zero at 1/2.
  const auto cosine = special_values_of("cos");
  // Stops the test before the indexed reads below can run past a shorter table. Row 1 is −√3/2 at
  // 1 − 1/6 = 5/6, and row 7 is −1 at 1 − 0 = 1.
  ASSERT_EQ(cosine.size(), 9u);
  EXPECT_EQ(cosine[0].angle, rational_fraction(1, 2));
  EXPECT_EQ(cosine[1].angle, rational_fraction(5, 6));
  EXPECT_EQ(cosine[7].angle, rational_one());
  // Two rows fewer than the sine, since the tangent has no value at ±π/2.
  EXPECT_EQ(special_values_of("tg").size(), 7u);
  EXPECT_EQ(special_values_of("ln"), (std::vector<SpecialValue>{{make_integer(0), rational_zero()}}));
}

TEST(SpecialValues, MatchesEquationsWithSpecialValues) {
  struct Case {
    std::string_view text;
    std::string_view function;
    // The call's argument is alpha·x + beta·π: tg(x − π/4) has alpha 1 and beta −1/4.
    BoundedRational alpha;
    BoundedRational beta;
    // The table's angle for the value, independent of alpha and beta: sen(2x) = √3/2 gives 1/3,
    // not the 1/6 that x itself would have.
    BoundedRational angle;
    std::string_view value;
  };
  // The call is treated as one quantity t, and the equation is solved for it. 2 sen x = 1 becomes
  // 2t − 1 = 0, so t = 1/2 at angle 1/6; the last case adds its two equal calls to 2t = 1 and
  // reaches the same row.
  const Case cases[] = {
      {"2 sen x = 1", "sen", rational_one(), rational_zero(), rational_fraction(1, 6), "1/2"},
      {"2 sen x - 1 = 0", "sen", rational_one(), rational_zero(), rational_fraction(1, 6), "1/2"},
      {"sen(2x) = \xE2\x88\x9A" "3/2", "sen", rational_from_integer(2), rational_zero(), rational_fraction(1, 3),
       "√3/2"},
      {"tg(x - \xCF\x80/4) = -1", "tg", rational_one(), rational_fraction(-1, 4), rational_fraction(-1, 4), "-1"},
      {"cos x = -1/2", "cos", rational_one(), rational_zero(), rational_fraction(2, 3), "-1/2"},
      {"cos x = 0", "cos", rational_one(), rational_zero(), rational_fraction(1, 2), "0"},
      {"sen x = 0.5", "sen", rational_one(), rational_zero(), rational_fraction(1, 6), "1/2"},
      // Two calls of one argument, written differently.
      {"sen(2x) + sen(x + x) = 1", "sen", rational_from_integer(2), rational_zero(), rational_fraction(1, 6), "1/2"},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto match = match_text(c.text, budget);
    // An assertion rather than an expectation, because the lines below dereference the match.
    ASSERT_TRUE(match) << c.text;
    EXPECT_EQ(match->function, c.function) << c.text;
    EXPECT_EQ(match->alpha, c.alpha) << c.text;
    EXPECT_EQ(match->beta, c.beta) << c.text;
    EXPECT_EQ(match->angle, c.angle) << c.text;
    EXPECT_EQ(expr_text(match->value), c.value) << c.text;
  }
}

TEST(SpecialValues, RefusesOtherEquations) {
  // In order: a value outside the table, the unknown outside a call, two functions, a shift that
  // is no multiple of π, two different arguments, the call in a denominator, and no call at all.
  for (std::string_view text : {"sen x = 1/3", "sen x = x", "sen x + cos x = 1", "sen(x + 1) = 1/2",
                                "sen(2x) = sen(3x)", "1/sen x = 2", "x = 1"}) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_FALSE(match_text(text, budget)) << text;
  }
}

TEST(SpecialValues, EquationsOfHigherDegreeInTheCallGiveEveryValue) {
  struct Case {
    std::string_view text;
    std::string_view values;  // the call's values in the table's order; empty: no match
  };
  // With t for the call, 2t² − t − 1 = (2t + 1)(t − 1) gives −1/2 and 1. t² + t = 3/4 has the
  // roots 1/2 and −3/2, and the second is dropped because no sine reaches it. t(3t − 1) = 0 has
  // the root 1/3, which a sine does reach but the table lacks, so the whole equation is refused,
  // its root 0 included.
  const Case cases[] = {
      {"sen(x)^2 = 1/4", "-1/2 1/2 "},
      {"cos(x)^2 = 1/4", "-1/2 1/2 "},
      {"4 sen(2x)^2 - 1 = 0", "-1/2 1/2 "},
      {"tg(x)^2 = 3", "-√3 √3 "},
      {"sen(x)^2 = 1/2", "-√2/2 √2/2 "},
      {"2 sen(x)^2 - sen x - 1 = 0", "-1/2 1 "},
      {"sen(x)^2 = sen x", "0 1 "},
      // A double root is one value; a root beyond the sine's range gives none.
      {"(2 sen x - 1)^2 = 0", "1/2 "},
      {"sen(x)^2 + sen x = 3/4", "1/2 "},
      {"cos(x)^2 = 1", "-1 1 "},
      // A root the table lacks, in the range, would lose solutions.
      {"sen x (3 sen x - 1) = 0", ""},
      {"tg(x)^2 = 2 tg x", ""},
      {"sen(x)^2 = 1/3", ""},
      // Only rational coefficients are counted: x outside the call is not.
      {"sen(x)^2 = x sen x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ComputationBudget budget = start_computation_budget();
    const ScalarItem item = read_test_item(c.text);
    const auto& relation = std::get<item::Relation>(item);
    const auto matched = match_trig_equation_values(relation.left, relation.right, "s:x", budget);
    std::string values;
    if (matched) {
      for (const SpecialValue& row : matched->values) values += expr_text(row.value) + " ";
    }
    EXPECT_EQ(values, c.values);
    // The single match stands for one value only.
    ComputationBudget single = start_computation_budget();
    // Both matchers must agree: "1/2 " requires a single match, while "-1/2 1/2 " and a refusal
    // require none.
    EXPECT_EQ(match_text(c.text, single).has_value(), matched && matched->values.size() == 1);
  }
}

// The same equation matches under a fresh budget above, so only the passed deadline can explain
// the refusal here. The budget keeps a pointer to the clock, which is therefore declared first.
TEST(SpecialValues, SpentBudgetMatchesNothing) {
  test_support::ManualBudgetClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  clock.pass_deadline();
  EXPECT_FALSE(match_text("2 sen x = 1", budget));
}

TEST(SpecialValues, FirstZeroingRowOfAListOfAnyLength) {
  // Stands for the value of the trigonometric call; the search puts each row's value in its place.
  const Expr t = make_symbol(std::string(kTrigValueSymbol));
  // t² − 1/4 vanishes first at −1/2, the earlier row of the table.
  const Expr difference =
      expr::Add{{expr::IntegerPower{t, 2}, expr::Negate{test_support::read_test_expression("1/4")}}};
  const auto rows = special_values_of("sen");
  ComputationBudget budget = start_computation_budget();
  const auto row = first_zeroing_special_value(rows, difference, budget);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->angle, rational_fraction(-1, 6));

  // A list longer than any function's table is tried to its end.
  std::vector<SpecialValue> longer(10, SpecialValue{test_support::n(0), rational_zero()});
  // The nine zero rows before it each leave 0 − 1/4, so the search has to reach index 9 to find
  // 1/2 at angle 1/6.
  longer.back() = rows[2];
  const auto last = first_zeroing_special_value(longer, difference, budget);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->angle, rational_fraction(1, 6));
}

TEST(SpecialValues, FirstZeroingRowReplacesOnlyTheTrigSymbol) {
  const Expr t = make_symbol(std::string(kTrigValueSymbol));
  const SpecialValue half{test_support::read_test_expression("1/2"), rational_fraction(1, 6)};
  const SpecialValue one{test_support::n(1), rational_fraction(1, 2)};
  // √y has no rational form: the row is passed over.
  const SpecialValue unreadable{Expr(expr::Root{make_symbol("s:y")}), rational_fraction(7, 1)};
  // Vanishes only where the value is 1: the row 1/2 leaves −1/2 and is passed, the row 1 leaves 0.
  const auto minus_one = [](Expr value) {
    return Expr(expr::Add{{std::move(value), test_support::neg(test_support::n(1))}});
  };
  struct Case {
    const char* name;
    Expr difference;
    std::vector<SpecialValue> rows;
    std::optional<BoundedRational> angle;
  };
  // The cases with another id use the row 1, which would give 1 − 1 = 0 if that symbol were
  // replaced by mistake. Without any symbol the rows have no influence: a zero difference matches
  // the first row, a nonzero one matches none.
  const Case cases[] = {
      {"the row that vanishes", minus_one(t), {half, one}, rational_fraction(1, 2)},
      {"an unreadable row passed over", minus_one(t), {unreadable, one}, rational_fraction(1, 2)},
      {"a longer id", minus_one(make_symbol("trig:values")), {one}, std::nullopt},
      {"a shorter id", minus_one(make_symbol("trig:valu")), {one}, std::nullopt},
      {"no symbol, zero", test_support::n(0), {half, one}, rational_fraction(1, 6)},
      {"no symbol, not zero", test_support::n(1), {half, one}, std::nullopt},
      {"no rows", test_support::n(0), {}, std::nullopt},
  };
  ComputationBudget reading = start_computation_budget();
  // Confirms the premise of the unreadable row; if √y could be reduced, that case would no longer
  // show a row being passed over.
  ASSERT_FALSE(expr_to_rational_form(unreadable.value, reading));
  for (const Case& entry : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto row = first_zeroing_special_value(entry.rows, entry.difference, budget);
    EXPECT_EQ(row ? std::optional(row->angle) : std::nullopt, entry.angle) << entry.name;
    if (entry.rows.empty()) {
      // An empty list must not charge any work.
      EXPECT_EQ(budget.steps, 0u) << entry.name;
    }
  }

  // The rows after a match are never reduced: both vanish, and the work is
  // that of the first alone.
  const Expr vanishing = expr::Multiply{{test_support::sum({t, test_support::neg(half.value)}), minus_one(t)}};
  ComputationBudget first_only = start_computation_budget();
  ASSERT_TRUE(first_zeroing_special_value(std::vector{half}, vanishing, first_only));
  ComputationBudget both = start_computation_budget();
  const auto row = first_zeroing_special_value(std::vector{half, one}, vanishing, both);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->angle, rational_fraction(1, 6));
  // Keeps the equality below from holding merely because neither search charged anything.
  EXPECT_GT(first_only.steps, 0u);
  EXPECT_EQ(both.steps, first_only.steps);

  test_support::ManualBudgetClock clock;
  ComputationBudget spent = start_computation_budget(clock);
  clock.pass_deadline();
  // A zero difference matches the first row under a fresh budget, so the empty answer comes from
  // the deadline.
  EXPECT_FALSE(first_zeroing_special_value(std::vector{half, one}, test_support::n(0), spent));
}

}  // namespace
}  // namespace kelvra::core::special_values_test
