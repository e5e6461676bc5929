#include "core/comparison/expression_lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/testing/expr_trees.h"

namespace kelvra::core::expression_lines_test {

using test_support::read_test_item;

std::optional<BoundedRational> integer(std::int64_t value) { return rational_from_integer(value); }

// What a comparison shows: its case, the code of an unavailable one, and for
// a values witness its bindings and the two lines' values.
struct Shown {
  std::size_t index = 0;
  std::string code;
  std::vector<std::pair<std::string, std::int64_t>> point;
  std::optional<BoundedRational> previous_value;
  std::optional<BoundedRational> next_value;
  std::optional<std::string> previous_latex;
  std::optional<std::string> next_latex;
};

Shown shown(const LineComparison& comparison) {
  Shown out;
  out.index = comparison.index();
  if (const auto* unavailable = std::get_if<line_comparison::Unavailable>(&comparison)) out.code = unavailable->code;
  if (const auto* differs = std::get_if<line_comparison::Differs>(&comparison)) {
    const auto* values = std::get_if<line_witness::Values>(&*differs->witness);
    if (values == nullptr) return out;
    for (const auto& [name, value] : values->values) {
      const auto* number = value.as<expr::Rational>();
      out.point.emplace_back(name, number != nullptr ? number->value.numerator().get_si() : 999);
    }
    out.previous_value = values->previous.value;
    out.next_value = values->next.value;
    out.previous_latex = values->previous.value_latex;
    out.next_latex = values->next.value_latex;
  }
  return out;
}

TEST(CompareLinesGeneral, DecidesEachRoad) {
  struct Case {
    const char* previous;
    const char* next;
    std::size_t index;
    std::string code;
    std::vector<std::pair<std::string, std::int64_t>> point;
    std::optional<BoundedRational> previous_value;
    std::optional<BoundedRational> next_value;
  };
  const std::vector<Case> cases = {
      {"2x + 2", "2(x + 1)", 0, "", {}, {}, {}},
      // Definedness is not compared.
      {"x/x", "1", 0, "", {}, {}, {}},
      {"x + 1", "x + 2", 1, "", {{"s:x", 0}}, integer(1), integer(2)},
      // x = 0 is undefined on both lines and skipped.
      {"1/x", "1/x + 1", 1, "", {{"s:x", 1}}, integer(1), integer(2)},
      {"x + y", "y + x + 1", 1, "", {{"s:x", 0}, {"s:y", 1}}, integer(1), integer(2)},
      {"x", "y", 2, "needs_context", {}, {}, {}},
      {"x + 1", "y + z", 2, "needs_context", {}, {}, {}},
      // A line that lost a letter is compared over the other's: x = 0 gives
      // 2 on both lines of the cancelled fraction, x = 1 shows 9/5 and 2.
      {"(x + 8)/(x + 4)", "8/4", 1, "", {{"s:x", 1}}, *rational_from_parts("9", "5"), integer(2)},
      {"1/x", "1", 1, "", {{"s:x", -1}}, integer(-1), integer(1)},
      {"x", "x + y", 1, "", {{"s:x", 0}, {"s:y", 1}}, integer(0), integer(1)},
      // Powers of one symbol by their exponents, past the degree a rational
      // form holds: 0 and 1 agree, −1 tells odd from even, 2 the rest.
      {"b^3 \\cdot b^6", "b^9", 0, "", {}, {}, {}},
      {"b^3 \\cdot b^6", "b^18", 1, "", {{"s:b", -1}}, integer(-1), integer(1)},
      {"(b^{10})^2", "b^{20}", 0, "", {}, {}, {}},
      {"b^{20} / b^5", "b^{15}", 0, "", {}, {}, {}},
      {"b^{20} \\cdot b^{10}", "b^{200}", 1, "", {{"s:b", 2}}, integer(1073741824), *rational_from_parts("1606938044258990275541962092341162602522202993782792835301376", "1")},
      // b^−2 is undefined at 0, where b^2 is 0: the witness is 2.
      {"1/b^2", "b^2", 1, "", {{"s:b", 2}}, *rational_from_parts("1", "4"), integer(4)},
      {"x + 1", "x + 1 = 2", 2, "check_unavailable", {}, {}, {}},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    auto comparison =
        compare_lines_general(read_test_item(c.previous), read_test_item(c.next), lookup_source_notation(), budget);
    ASSERT_TRUE(comparison) << c.previous << ": " << comparison.error();
    const Shown got = shown(*comparison);
    EXPECT_EQ(got.index, c.index) << c.previous << " / " << c.next;
    EXPECT_EQ(got.code, c.code) << c.previous;
    EXPECT_EQ(got.point, c.point) << c.previous;
    EXPECT_EQ(got.previous_value, c.previous_value) << c.previous;
    EXPECT_EQ(got.next_value, c.next_value) << c.previous;
  }
}

TEST(CompareLinesGeneral, RealValuesAndFixedAnglesAreComparedNumerically) {
  struct Case {
    const char* previous;
    const char* next;
    const Notation& notation;
    std::size_t index;
    std::string code;
    std::optional<std::string> previous_latex;
    std::optional<std::string> next_latex;
  };
  const Notation& source = lookup_notation("en");
  const Notation& comma = lookup_source_notation();
  const std::vector<Case> cases = {
      {"sen 30°", "1/2", source, 0, "", {}, {}},
      // Undefined points are skipped, not held against either line.
      {"ln(x^2)", "2 ln x", source, 0, "", {}, {}},
      {"x^(1/2)", "x/2", source, 1, "", "\\approx 1", "\\approx 0.5"},
      {"x^(1/2)", "x/2", comma, 1, "", "\\approx 1", "\\approx 0{,}5"},
      {"ln(-x^2 - 1)", "0", source, 2, "check_unavailable", {}, {}},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    auto comparison = compare_lines_general(read_test_item(c.previous), read_test_item(c.next), c.notation, budget);
    ASSERT_TRUE(comparison) << c.previous << ": " << comparison.error();
    const Shown got = shown(*comparison);
    EXPECT_EQ(got.index, c.index) << c.previous << " / " << c.next;
    EXPECT_EQ(got.code, c.code) << c.previous;
    EXPECT_EQ(got.previous_latex, c.previous_latex) << c.previous;
    EXPECT_EQ(got.next_latex, c.next_latex) << c.previous;
  }
}

// An even root of an even power has a value for every real number: a next
// line without one, for a root of a negative number, has lost part of the
// line before; where the previous line has none the point is still skipped,
// and so is a logarithm without a value.
TEST(CompareLinesGeneral, AnEvenRootOfAnEvenPowerKeepsTheNegativeNumbers) {
  struct Case {
    const char* previous;
    const char* next;
    std::size_t index;
    std::vector<std::pair<std::string, std::int64_t>> point;
    std::optional<std::string> previous_latex;
  };
  const Notation& notation = lookup_notation("en");
  const std::vector<Case> cases = {
      {"\\sqrt[4]{9t^2}", "\\sqrt{3t}", 1, {{"s:t", -1}}, "\\approx 1.7321"},
      {"(4m^2)^{1/2}", "2m^{1/2}", 1, {{"s:m", -1}}, "\\approx 2"},
      {"\\sqrt[6]{a^6} + 1", "\\sqrt[6]{a} \\cdot \\sqrt[6]{a^5} + 1", 1, {{"s:a", -1}}, "\\approx 2"},
      // Right: the even roots of even powers are roots of |t|.
      {"\\sqrt[4]{9t^2}", "\\sqrt{3} \\cdot \\sqrt{|t|}", 0, {}, {}},
      {"(4m^2)^{1/2}", "2|m|", 0, {}, {}},
      // Restricted on both lines, or only the line before: skipped.
      {"t^{1/2}", "\\sqrt{t}", 0, {}, {}},
      {"\\sqrt{3t}", "\\sqrt[4]{9t^2}", 0, {}, {}},
      {"\\ln(t^2)", "2 \\ln t", 0, {}, {}},
      // An odd root has a value everywhere already.
      {"\\sqrt[3]{8t^3}", "2t", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.previous) + " / " + c.next);
    ComputationBudget budget = start_computation_budget();
    auto comparison = compare_lines_general(read_test_item(c.previous), read_test_item(c.next), notation, budget);
    ASSERT_TRUE(comparison) << comparison.error();
    const Shown got = shown(*comparison);
    EXPECT_EQ(got.index, c.index);
    EXPECT_EQ(got.point, c.point);
    EXPECT_EQ(got.previous_latex, c.previous_latex);
    if (const auto* differs = std::get_if<line_comparison::Differs>(&*comparison)) {
      // The next line has no value there.
      EXPECT_EQ(std::get<line_witness::Values>(*differs->witness).next, ItemEvaluation{});
    }
  }
}

TEST(CompareLinesGeneral, BudgetFailuresPassThrough) {
  ComputationBudget budget = start_computation_budget();
  *budget.cancel_flag = true;
  auto comparison =
      compare_lines_general(read_test_item("x + 1"), read_test_item("x + 2"), lookup_source_notation(), budget);
  ASSERT_FALSE(comparison);
  EXPECT_EQ(comparison.error().code, kCodeCanceled);
}

TEST(LineSamplePoints, RotatesTheIntegersThenWalksTheGrid) {
  const std::vector<std::string> one = {"s:x"};
  const auto single = line_sample_points(one);
  ASSERT_EQ(single.size(), 16u);
  EXPECT_EQ(single[5].at("s:x"), make_integer(5));

  const std::vector<std::string> two = {"s:x", "s:y"};
  const auto pair = line_sample_points(two);
  ASSERT_EQ(pair.size(), 16u + 9u);
  EXPECT_EQ(pair[0].at("s:y"), make_integer(1));
  EXPECT_EQ(pair[15].at("s:x"), make_integer(10));
  EXPECT_EQ(pair[15].at("s:y"), make_integer(0));
  EXPECT_EQ(pair[3].at("s:x"), make_integer(2));
  EXPECT_EQ(pair[3].at("s:y"), make_integer(-2));
  // Grid point 5 has the base-3 digits 2, 1, least significant first.
  EXPECT_EQ(pair[16 + 5].at("s:x"), make_integer(2));
  EXPECT_EQ(pair[16 + 5].at("s:y"), make_integer(-1));

  const std::vector<std::string> three = {"s:x", "s:y", "s:z"};
  EXPECT_EQ(line_sample_points(three).size(), 16u + 27u);
  const std::vector<std::string> four = {"s:a", "s:b", "s:c", "s:d"};
  EXPECT_EQ(line_sample_points(four).size(), 16u);
  EXPECT_EQ(line_sample_points({}).size(), 16u);
}

TEST(FormatApproximateLatex, KeepsAtMostFourDecimals) {
  const Notation& source = lookup_notation("en");
  EXPECT_EQ(format_approximate_latex(2.5, source), "\\approx 2.5");
  EXPECT_EQ(format_approximate_latex(3.0, source), "\\approx 3");
  EXPECT_EQ(format_approximate_latex(1.41421356, source), "\\approx 1.4142");
  EXPECT_EQ(format_approximate_latex(-0.00001, source), "\\approx -0");
  EXPECT_EQ(format_approximate_latex(1.25, lookup_notation("pt")), "\\approx 1{,}25");
  EXPECT_TRUE(format_approximate_latex(std::numeric_limits<double>::max(), source).starts_with("\\approx 17976"));
}

TEST(WitnessAtValue, BindsNothingForAnEmptyName) {
  ComputationBudget budget = start_computation_budget();
  auto witness = witness_at_value(read_test_item("3 = 3"), read_test_item("3 = 4"), "", *integer(7), budget);
  ASSERT_TRUE(witness);
  const auto& values = std::get<line_witness::Values>(*witness);
  EXPECT_TRUE(values.values.empty());
  EXPECT_EQ(values.next.value, integer(-1));
}

TEST(LineDifferenceWitness, DiffersAtTheOnePoint) {
  ComputationBudget budget = start_computation_budget();
  const ScalarItem previous = test_support::read_test_item("x^2 = 4");
  const ScalarItem next = test_support::read_test_item("x = 2");
  auto witness = line_difference_witness(previous, next, "s:x", rational_from_integer(-2), budget);
  ASSERT_TRUE(witness) << witness.error();
  const auto* differs = std::get_if<line_comparison::Differs>(&*witness);
  ASSERT_NE(differs, nullptr);
  const auto* values = std::get_if<line_witness::Values>(&*differs->witness);
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->values.size(), 1u);
  EXPECT_EQ(values->values.begin()->first, "s:x");
  EXPECT_EQ(values->previous.value, rational_from_integer(0));
  EXPECT_EQ(values->next.value, rational_from_integer(-4));
}

// A relation put to a value in floating point: sides equal within the
// tolerance hold, and a side with no real value there decides nothing.
TEST(RelationHoldsApproximately, WeighsRealFunctionsAtAValue) {
  struct Case {
    const char* relation;
    std::int64_t x;
    std::optional<bool> holds;
  };
  const std::vector<Case> cases = {
      {"\\log_{2}(x) = 5", 32, true},   {"\\log_{2}(x) = 5", 10, false},
      {"\\log_{10}(x) = 2", 100, true}, {"\\sqrt{x} \\cdot \\sqrt{x} = x", 2, true},
      {"\\ln(x) < 1", 2, true},         {"\\ln(x) < 1", 3, false},
      {"2^{x/2} \\le 4", 4, true},      {"\\log_{2}(x) = 5", -32, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relation);
    const ScalarItem item = read_test_item(c.relation);
    const auto* relation = std::get_if<item::Relation>(&item);
    ASSERT_NE(relation, nullptr);
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(relation_holds_approximately(relation->op, relation->left, relation->right,
                                           SymbolValues{{"s:x", make_integer(c.x)}}, budget),
              c.holds);
  }
}

}  // namespace kelvra::core::expression_lines_test
