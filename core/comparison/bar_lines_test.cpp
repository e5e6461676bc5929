#include "core/comparison/bar_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/exact_values.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::bar_lines_test {
namespace {

using testing::q;

ScalarItem line_of(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  if (!reading) {
    ADD_FAILURE() << text << ": " << reading.error();
    return item::Expression{make_integer(0)};
  }
  return reading->item;
}

const Notation& english() { return lookup_notation("en"); }

MathOutcome<LineComparison> compare(const ScalarItem& previous, const ScalarItem& next) {
  ComputationBudget budget = start_computation_budget();
  return compare_lines_with_bars(previous, next, english(), budget);
}

// "equivalent", "differs at <value of x>" or "unavailable <code>".
std::string describe(const MathOutcome<LineComparison>& outcome) {
  if (!outcome) return "error " + outcome.error().code;
  if (std::holds_alternative<line_comparison::Equivalent>(*outcome)) return "equivalent";
  if (const auto* unavailable = std::get_if<line_comparison::Unavailable>(&*outcome)) {
    return "unavailable " + unavailable->code;
  }
  const auto& witness = *std::get<line_comparison::Differs>(*outcome).witness;
  const auto* values = std::get_if<line_witness::Values>(&witness);
  if (values == nullptr || values->values.size() != 1 || !values->values.contains("s:x")) return "differs elsewhere";
  const std::optional<BoundedRational> value = expr_rational_value(values->values.at("s:x"));
  return value ? "differs at " + rational_to_latex(*value) : "differs at no number";
}

TEST(CompareLinesWithBars, Outcomes) {
  struct Case {
    std::string_view previous;
    std::string_view next;
    std::string_view outcome;
  };
  const Case cases[] = {
      // Bar point 0; both lines have the roots −3 and 3.
      {"|x| - 3 = 0", "|x| = 3", "equivalent"},
      {"|x - 1| + |x + 1|", "|x + 1| + |1 - x|", "equivalent"},
      {"|x^2 - 1|", "|x - 1| \\cdot |x + 1|", "equivalent"},
      {"|x| < 2", "-2 < x \xE2\x88\xA7 x < 2", "equivalent"},
      // Agree at every sample integer and differ only at 2/3, a critical
      // point that the sign chart reaches.
      {"|3x - 2| > 0", "|3x - 2| \\ge 0", "differs at \\frac{2}{3}"},
      // The quick comparison finds the edge of the interval.
      {"|x| \\le 1", "|x| < 1", "differs at 1"},
      // The integers agree; the chart's first candidates are −3/2 (the sample
      // of the first stretch) and then −1/2 (the first critical point).
      {"|2x - 1| \\le 2", "|2x - 1| < 2", "differs at -\\frac{1}{2}"},
      // The two cases of an equation with bars, and no case at all when the
      // bars equal a negative number.
      {"|3x + 2| = 5", "3x + 2 = 5 \\lor 3x + 2 = -5", "equivalent"},
      {"3x + 2 = 5 \\lor 3x + 2 = -5", "|3x + 2| = 5", "equivalent"},
      {"|3x + 2| = 5", "3x + 2 = 5 \\lor 3x - 2 = -5", "differs at -1"},
      {"|x - 1| = -2", "x \\ne x", "equivalent"},
      {"|x - 1| = -2", "x - 1 = -2 \\lor x - 1 = 2", "differs at -1"},
      {"x \\ge 0", "|x| = x", "unavailable relation_unavailable"},
      {"|x| = 1", "x + y = 1", "unavailable needs_context"},
      {"|x| + 1", "|x| + y", "unavailable needs_context"},
      {"|x|", "1", "unavailable needs_context"},
      {"|2| = 2", "2 = 2", "unavailable check_unavailable"},
      {"|x| = 1", "|x| - 1", "unavailable check_unavailable"},
      {"f(x) = |x|", "f(x) = |x|", "unavailable check_unavailable"},
      // Irrational bar points, bars inside bars, an inside with a definedness
      // condition, an inside of degree three.
      {"|x^2 - 2|", "x^2 - 2", "unavailable absolute_unavailable"},
      {"||x| - 1|", "|x| - 1", "unavailable absolute_unavailable"},
      {"|1/x|", "1/|x|", "unavailable absolute_unavailable"},
      {"|x^3 - x|", "x^3 - x", "unavailable absolute_unavailable"},
      // Bar points are rational but the bar-free relation has irrational roots.
      {"|x| = x^2 - 1", "|x| + 1 = x^2", "unavailable absolute_unavailable"},
      // Lines worth real numbers are compared as written on the whole
      // number line, not stretch by stretch: an even root of an even power
      // is a root of |x|.
      {"\\sqrt[4]{x^4}", "|x|", "equivalent"},
      {"(25x^2)^{1/2}", "5|x|", "equivalent"},
      {"\\sqrt[4]{16x^2}", "2\\sqrt{|x|}", "equivalent"},
      {"\\sqrt[4]{x^4} + |x|", "3|x|", "differs at 1"},
      {"\\sqrt[4]{16x^2} + |x|", "2\\sqrt{x} + |x|", "differs at -1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(compare(line_of(c.previous), line_of(c.next))), c.outcome)
        << c.previous << " then " << c.next;
  }
}

TEST(CompareLinesWithBars, WitnessEvaluatesTheLinesAsWritten) {
  // On (−∞, 0) x + |x| is 0 and 2x is not: the witness sits at that
  // stretch's sample, with the bars kept in both evaluations.
  auto outcome = compare(line_of("x + |x|"), line_of("2x"));
  ASSERT_TRUE(outcome) << outcome.error();
  const auto* differs = std::get_if<line_comparison::Differs>(&*outcome);
  ASSERT_NE(differs, nullptr) << describe(outcome);
  const auto* values = std::get_if<line_witness::Values>(&*differs->witness);
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->values.size(), 1u);
  EXPECT_EQ(expr_rational_value(values->values.at("s:x")), q("-1"));
  EXPECT_EQ(values->previous.value, q("0"));
  EXPECT_EQ(values->next.value, q("-2"));
}

TEST(CompareLinesWithBars, RealValuedLinesKeepTheNumericWitness) {
  // ln 2 has no exact value, so the lines as written cannot be evaluated;
  // the approximate values at the same point are shown instead of failing.
  auto outcome = compare(line_of("x + |x| + ln 2"), line_of("2x + ln 2"));
  ASSERT_TRUE(outcome) << outcome.error();
  const auto* differs = std::get_if<line_comparison::Differs>(&*outcome);
  ASSERT_NE(differs, nullptr) << describe(outcome);
  const auto* values = std::get_if<line_witness::Values>(&*differs->witness);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(expr_rational_value(values->values.at("s:x")), q("-1"));
  EXPECT_TRUE(values->previous.value_latex.has_value());
  EXPECT_TRUE(values->next.value_latex.has_value());
}

// |x| ≥ 0 and x ≠ 1, …, x ≠ n: the bar point 0 and n more critical points.
ScalarItem bar_line_with_points(std::int64_t n) {
  const Expr x = make_symbol("s:x");
  item::Joined joined{"and", {ScalarRelation{"ge", expr::Absolute{x}, make_integer(0)}}};
  for (std::int64_t k = 1; k <= n; ++k) joined.relations.push_back(ScalarRelation{"ne", x, make_integer(k)});
  return joined;
}

TEST(CompareLinesWithBars, CriticalPointLimit) {
  const ScalarItem always = line_of("|x| \\ge 0");
  static_assert(kBarCriticalPointLimit == 32);
  // 32 points are charted (the lines differ at 1); 33 are refused before
  // any value is tried.
  EXPECT_EQ(describe(compare(bar_line_with_points(31), always)), "differs at 1");
  EXPECT_EQ(describe(compare(bar_line_with_points(32), always)), "unavailable computation_limit");
}

TEST(CompareLinesWithBars, FailuresOfTheStepsAreTheResult) {
  // A bar holds no value at the sample 0 of the stretch between its points.
  ComputationBudget budget = start_computation_budget();
  auto at_zero = resolve_bars_at_value(line_of("|1/x + 1| = 1"), "s:x", q("0"), budget);
  ASSERT_FALSE(at_zero);
  EXPECT_EQ(at_zero.error(), (MathError{"absolute_unavailable", "A bar holds a value that has none here."}));

  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  auto stopped = compare_lines_with_bars(line_of("|x| < 1"), line_of("|x| \\le 1"), english(), canceled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().code, "canceled");
}

Expr expression_of(std::string_view text) {
  const ScalarItem line = line_of(text);
  const auto* expression = std::get_if<item::Expression>(&line);
  if (expression == nullptr) {
    ADD_FAILURE() << text << ": not an expression";
    return make_integer(0);
  }
  return expression->value;
}

TEST(BarLines, InsidesAndCriticalPoints) {
  // Outermost insides that mention a name, in walking order.
  std::vector<Expr> insides;
  EXPECT_TRUE(collect_bar_insides(expression_of("|x - 1| + |3| + 2|x^2 - 4|"), insides));
  EXPECT_EQ(insides, (std::vector<Expr>{expression_of("x - 1"), expression_of("x^2 - 4")}));
  EXPECT_FALSE(collect_bar_insides(expression_of("2 + ||x| - 1|"), insides));

  struct Case {
    std::string_view line;
    std::optional<std::vector<BoundedRational>> points;
  };
  const Case cases[] = {
      {"|x^2 - 4| > 0 \xE2\x88\xA7 |2x + 4| < 1", std::vector<BoundedRational>{q("-2"), q("2")}},
      {"|x^2 - 4| < |2x + 4| \xE2\x88\xA8 |x/3 - 1| = 0", std::vector<BoundedRational>{q("-2"), q("2"), q("3")}},
      {"|x^2 + 1| = 2", std::vector<BoundedRational>{}},
      {"|x^2 + 2x - 1| = 2", std::nullopt},
      {"|x| = |1/(x + 1)|", std::nullopt},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    auto points = bar_critical_points(line_of(c.line), "s:x", budget);
    ASSERT_TRUE(points) << c.line << ": " << points.error();
    EXPECT_EQ(*points, c.points) << c.line;
  }
}

TEST(BarLines, HoldingAtAValue) {
  struct Case {
    std::string_view line;
    std::int64_t at;
    bool holds;
  };
  const Case cases[] = {
      {"|x - 3| < 2", 2, true},
      {"|x - 3| < 2", 5, false},
      {"|x| > 1 \xE2\x88\xA7 x < 0", -2, true},
      {"|x| > 1 \xE2\x88\xA7 x < 0", 2, false},
      {"|x| > 1 \xE2\x88\xA8 x < 0", 2, true},
      {"x > 1 \xE2\x88\xA8 x < -1", 0, false},
      // A side without a value makes its relation false.
      {"1/x \\ne 0", 0, false},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    auto holds = item_holds_at_value(line_of(c.line), "s:x", rational_from_integer(c.at), budget);
    ASSERT_TRUE(holds) << c.line << ": " << holds.error();
    EXPECT_EQ(*holds, c.holds) << c.line << " at " << c.at;
  }
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(item_holds_at_value(line_of("|x| + 1"), "s:x", q("1"), budget).error(),
            (MathError{"check_unavailable", "Only relations hold or do not."}));
  // Joined relations with none to test hold under "and" and not under "or".
  EXPECT_TRUE(item_holds_at_value(item::Joined{"and", {}}, "s:x", q("1"), budget).value());
  EXPECT_FALSE(item_holds_at_value(item::Joined{"or", {}}, "s:x", q("1"), budget).value());
}

TEST(BarLines, ResolvingKeepsTheShapeOfTheLine) {
  // At −1 both insides are negative: each bar becomes the negated inside,
  // operators and joiner kept.
  const ScalarItem line = line_of("|x - 1| \\le 2 \xE2\x88\xA8 |x| > 5");
  ScalarItem expected = line;
  for (Expr* expression : scalar_item_expressions(expected)) {
    if (const auto* absolute = expression->as<expr::Absolute>()) *expression = Expr(expr::Negate{*absolute->value});
  }
  ComputationBudget budget = start_computation_budget();
  auto resolved = resolve_bars_at_value(line, "s:x", q("-1"), budget);
  ASSERT_TRUE(resolved) << resolved.error();
  EXPECT_TRUE(*resolved == expected);
  EXPECT_FALSE(line == expected);

  const ScalarItem definition = line_of("f(x) = |x|");
  auto kept = resolve_bars_at_value(definition, "s:x", q("-1"), budget);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_TRUE(*kept == definition);
}

}  // namespace
}  // namespace kelvra::core::bar_lines_test
