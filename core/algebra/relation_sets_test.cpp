#include "core/algebra/relation_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/algebra/testing/real_roots.h"
#include "core/algebra/testing/relation_forms.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::relation_sets_test {
namespace {

using testing::failure_of;
using testing::monic_root;
using testing::poly;
using testing::rational_root;
using testing::relation_of;

MathOutcome<RelationValueSets> value_sets_of(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  if (!reading) return std::unexpected(reading.error());
  ComputationBudget budget = start_computation_budget();
  return relation_value_sets(reading->item, budget);
}

MathOutcome<bool> collect(std::string_view text, std::vector<RealRoot>& points) {
  auto sets = value_sets_of(text);
  if (!sets) return std::unexpected(sets.error());
  ComputationBudget budget = start_computation_budget();
  return collect_relation_roots(sets->relations, "s:x", points, budget);
}

TEST(RelationSets, ReadingLines) {
  auto single = value_sets_of("x^2 < 4");
  ASSERT_TRUE(single) << single.error();
  ASSERT_EQ(single->relations.size(), 1u);
  EXPECT_EQ(single->relations[0].op, "lt");
  EXPECT_EQ(single->relations[0].form.numerator, poly({{1, Monomial{{"s:x", 2}}}, {-4}}));
  EXPECT_TRUE(single->all_required);

  auto either = value_sets_of("x > 1 \\lor x < -1");
  ASSERT_TRUE(either) << either.error();
  EXPECT_EQ(either->relations.size(), 2u);
  EXPECT_FALSE(either->all_required);
  EXPECT_TRUE(value_sets_of("x > 1 \\land x < 3").value().all_required);

  EXPECT_EQ(failure_of(value_sets_of("x + 1")),
            (MathError{"check_unavailable", "Only relations are sets of values."}));
}

TEST(RelationSets, CriticalPoints) {
  const RealRoot minus_sqrt2 = monic_root(0, -2, "minus");
  const RealRoot plus_sqrt2 = monic_root(0, -2, "plus");
  struct Case {
    std::string_view text;
    std::vector<RealRoot> points;
  };
  const Case cases[] = {
      {"x^2 < 4", {rational_root("-2"), rational_root("2")}},
      // Increasing order whatever the order of the relations.
      {"x > 1 \\lor x < -1", {rational_root("-1"), rational_root("1")}},
      // The denominator's root is a point.
      {"1/(x - 1) >= 0", {rational_root("1")}},
      // 3x² − 6 has the roots of x² − 2 again; each is listed once, between
      // the rational points.
      {"x^2 = 2 \\land 3x^2 - 6 < 0 \\land x^2 - 1 \\ne 0",
       {minus_sqrt2, rational_root("-1"), rational_root("1"), plus_sqrt2}},
  };
  for (const Case& c : cases) {
    std::vector<RealRoot> points;
    auto collected = collect(c.text, points);
    ASSERT_TRUE(collected) << c.text << ": " << collected.error();
    EXPECT_TRUE(*collected) << c.text;
    EXPECT_EQ(points, c.points) << c.text;
  }

  // Degree three answers false; the points of the relations before it stay.
  std::vector<RealRoot> points;
  auto cubic = collect("x > 5 \\land x^3 = 1 \\land x < 7", points);
  ASSERT_TRUE(cubic) << cubic.error();
  EXPECT_FALSE(*cubic);
  EXPECT_EQ(points, std::vector<RealRoot>{rational_root("5")});
}

// The tests at the irrational roots ±√2, where the sign of each polynomial
// is decided by exact arithmetic in the field of √2.
TEST(RelationSets, TestsAtPlusAndMinusSqrt2) {
  const RealRoot minus_sqrt2 = monic_root(0, -2, "minus");
  const RealRoot plus_sqrt2 = monic_root(0, -2, "plus");
  struct Case {
    std::string_view text;
    bool holds_at_minus;
    bool holds_at_plus;
    bool defined;
  };
  const Case cases[] = {
      {"x^2 = 2", true, true, true},
      {"x > 0", false, true, true},
      {"x^3 = 2x", true, true, true},
      {"x^2 - 2 >= 0 \\land x < 0", true, false, true},
      {"x > 1 \\lor x < -1", true, true, true},
      {"x > 2 \\lor x < -2", false, false, true},
      // √2 is a root of the denominator: undefined, so never holding.
      {"1/(x^2 - 2) \\ne 0", false, false, false},
      // The condition x² − 2 vanishes though the form cancels it.
      {"(x^2 - 2)/(x^2 - 2) = 1", false, false, false},
      {"(x - 1)/(x + 2) < 0", true, false, true},
  };
  ComputationBudget budget = start_computation_budget();
  for (const Case& c : cases) {
    auto sets = value_sets_of(c.text);
    ASSERT_TRUE(sets) << c.text << ": " << sets.error();
    EXPECT_EQ(relation_sets_hold_at_root(*sets, minus_sqrt2, "s:x", budget).value(), c.holds_at_minus) << c.text;
    EXPECT_EQ(relation_sets_hold_at_root(*sets, plus_sqrt2, "s:x", budget).value(), c.holds_at_plus) << c.text;
    EXPECT_EQ(relation_sets_defined_at_root(sets->relations, plus_sqrt2, "s:x", budget).value(), c.defined)
        << c.text;
    if (sets->all_required) {
      EXPECT_EQ(relations_hold_at_root_strict(sets->relations, plus_sqrt2, "s:x", budget).value(), c.holds_at_plus)
          << c.text;
    }
  }
}

// An unknown operator is read as "ge" by the lenient test and refused by
// the strict one, but only once its relation is defined and tested.
TEST(RelationSets, OperatorReadings) {
  ComputationBudget budget = start_computation_budget();
  RelationSet odd = relation_of("x > 0");
  odd.op = "gte";
  const RealRoot zero = rational_root("0");
  EXPECT_TRUE(relation_sets_hold_at_root(RelationValueSets{{odd}, true}, zero, "s:x", budget).value());
  EXPECT_EQ(failure_of(relations_hold_at_root_strict({&odd, 1}, zero, "s:x", budget)),
            (MathError{"relation_required", "Choose an equality or order relation."}));

  RelationSet undefined_there = relation_of("1/x > 0");
  undefined_there.op = "gte";
  EXPECT_FALSE(relations_hold_at_root_strict({&undefined_there, 1}, zero, "s:x", budget).value());
  // The first relation that fails ends the strict test.
  const RelationSet failing = relation_of("x > 1");
  EXPECT_FALSE(relations_hold_at_root_strict(std::vector<RelationSet>{failing, odd}, zero, "s:x", budget).value());
}

}  // namespace
}  // namespace kelvra::core::relation_sets_test
