#include "core/algebra/special_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <variant>

#include "core/algebra/angle_forms.h"
#include "core/budget.h"
#include "core/expression/plain_text.h"
#include "core/testing/expr_trees.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::special_values_test {
namespace {

// The shared expression helpers; in a unity batch kelvra::core::test_support
// (the JSON cases) would otherwise be found first.
namespace test_support = kelvra::test_support;

using test_support::read_test_item;

std::optional<TrigEquationMatch> match_text(std::string_view text, ComputationBudget& budget) {
  const ScalarItem item = read_test_item(text);
  const auto* relation = std::get_if<item::Relation>(&item);
  if (relation == nullptr) {
    ADD_FAILURE() << text;
    return std::nullopt;
  }
  return match_trig_equation(relation->left, relation->right, "s:x", budget);
}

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
  ASSERT_EQ(cosine.size(), 9u);
  EXPECT_EQ(cosine[0].angle, rational_fraction(1, 2));
  EXPECT_EQ(cosine[1].angle, rational_fraction(5, 6));
  EXPECT_EQ(cosine[7].angle, rational_one());
  EXPECT_EQ(special_values_of("tg").size(), 7u);
  EXPECT_EQ(special_values_of("ln"), (std::vector<SpecialValue>{{make_integer(0), rational_zero()}}));
}

TEST(SpecialValues, MatchesEquationsWithSpecialValues) {
  struct Case {
    std::string_view text;
    std::string_view function;
    BoundedRational alpha;
    BoundedRational beta;
    BoundedRational angle;
    std::string_view value;
  };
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
    ASSERT_TRUE(match) << c.text;
    EXPECT_EQ(match->function, c.function) << c.text;
    EXPECT_EQ(match->alpha, c.alpha) << c.text;
    EXPECT_EQ(match->beta, c.beta) << c.text;
    EXPECT_EQ(match->angle, c.angle) << c.text;
    EXPECT_EQ(expr_text(match->value), c.value) << c.text;
  }
}

TEST(SpecialValues, RefusesOtherEquations) {
  for (std::string_view text : {"sen x = 1/3", "sen x = x", "sen x + cos x = 1", "sen(x + 1) = 1/2",
                                "sen(2x) = sen(3x)", "1/sen x = 2", "x = 1"}) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_FALSE(match_text(text, budget)) << text;
  }
}

TEST(SpecialValues, SpentBudgetMatchesNothing) {
  test_support::ManualBudgetClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  clock.pass_deadline();
  EXPECT_FALSE(match_text("2 sen x = 1", budget));
}

TEST(SpecialValues, FirstZeroingRowAndRowLimit) {
  const Expr t = make_symbol(std::string(kTrigValueSymbol));
  // t² − 1/4 vanishes first at −1/2, the earlier row of the table.
  const Expr difference =
      expr::Add{{expr::IntegerPower{t, 2}, expr::Negate{test_support::read_test_expression("1/4")}}};
  const auto rows = special_values_of("sen");
  ComputationBudget budget = start_computation_budget();
  const auto row = first_zeroing_special_value(rows, difference, budget);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->angle, rational_fraction(-1, 6));

  std::vector<SpecialValue> too_many = rows;
  too_many.push_back(rows.back());
  EXPECT_FALSE(first_zeroing_special_value(too_many, difference, budget));
}

}  // namespace
}  // namespace kelvra::core::special_values_test
