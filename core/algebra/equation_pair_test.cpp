#include "core/algebra/equation_pair.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::equation_pair_test {
namespace {

using test_support::read_test_item;

constexpr std::size_t kNotAPair = 0;
constexpr std::size_t kNoSolution = 1;
constexpr std::size_t kInfinitelyMany = 2;
constexpr std::size_t kOnePoint = 3;

TEST(EquationPair, ClassifiesLinesByCaseNumber) {
  struct Case {
    std::string_view text;
    std::size_t index;
    std::map<std::string, BoundedRational> point;
  };
  const Case cases[] = {
      {"x + y = 3 \xE2\x88\xA7 x - y = 1", kOnePoint, {{"s:x", rational_from_integer(2)}, {"s:y", rational_from_integer(1)}}},
      {"2x + y = 1 \xE2\x88\xA7 x - y = 1",
       kOnePoint,
       {{"s:x", rational_from_parts("2", "3").value()}, {"s:y", rational_from_parts("-1", "3").value()}}},
      // The unknowns are paired with the solver's values in sorted order,
      // not in the order the line mentions them.
      {"b = 5 \xE2\x88\xA7 a + b = 7", kOnePoint, {{"s:a", rational_from_integer(2)}, {"s:b", rational_from_integer(5)}}},
      {"x + y = 1 \xE2\x88\xA7 2x + 2y = 2", kInfinitelyMany, {}},
      {"x + y = 1 \xE2\x88\xA7 x + y = 2", kNoSolution, {}},
      {"x + y = 3 \xE2\x88\xA8 x - y = 1", kNotAPair, {}},
      {"x + y = 3 \xE2\x88\xA7 x - y = 1 \xE2\x88\xA7 x = 2", kNotAPair, {}},
      {"x + y = 3 \xE2\x88\xA7 x - y < 1", kNotAPair, {}},
      {"x + y = 3", kNotAPair, {}},
      {"x = 1 \xE2\x88\xA7 x = 2", kNotAPair, {}},
      {"x + y = 1 \xE2\x88\xA7 y + z = 2", kNotAPair, {}},
      {"x^2 + y = 1 \xE2\x88\xA7 x - y = 0", kNotAPair, {}},
      // Degree one in each unknown, refused by the linear solver.
      {"x*y = 1 \xE2\x88\xA7 x - y = 0", kNotAPair, {}},
      {"1/x + y = 1 \xE2\x88\xA7 x - y = 0", kNotAPair, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ComputationBudget budget = start_computation_budget();
    const auto solution = solve_equation_pair(read_test_item(c.text), budget);
    ASSERT_TRUE(solution) << solution.error();
    EXPECT_EQ(solution->index(), c.index);
    if (const auto* point = std::get_if<equation_pair::OnePoint>(&*solution)) {
      EXPECT_EQ(point->values, c.point);
    }
  }
}

// Eight equations joined by "and" are solved; a ninth makes the system
// larger than the solver takes, which is no system to compare, not a
// failure.
TEST(EquationPair, JoinedEquationsAreSolvedUpToTheirLimit) {
  const std::vector<std::string> unknowns = {"s:p", "s:q", "s:r", "s:s", "s:t", "s:u", "s:v", "s:w"};
  std::string eight = "p = 1";
  for (const char* equation : {"q = 2", "r = 3", "s = 4", "t = 5", "u = 6", "v = 7", "w = 8"}) {
    eight += " \xE2\x88\xA7 ";
    eight += equation;
  }
  ComputationBudget budget = start_computation_budget();
  const auto solved = solve_joined_equations(read_test_item(eight), unknowns, budget);
  ASSERT_TRUE(solved) << solved.error();
  ASSERT_TRUE(*solved) << "eight equations refused";
  EXPECT_FALSE((*solved)->empty);
  EXPECT_EQ((*solved)->origin.size(), 8u);
  EXPECT_EQ((*solved)->origin.back(), rational_from_integer(8));
  EXPECT_TRUE((*solved)->basis.empty());

  const auto nine = solve_joined_equations(read_test_item(eight + " \xE2\x88\xA7 p + q = 3"), unknowns, budget);
  ASSERT_TRUE(nine) << nine.error();
  EXPECT_FALSE(*nine) << "nine equations solved";
}

// Any number of equations with one common solution give it, in every letter
// they hold; fewer equations than letters, a contradiction or a member that
// is no affine equation give none.
TEST(EquationPair, JoinedEquationsGiveTheirOneCommonSolution) {
  struct Case {
    std::string_view text;
    std::map<std::string, BoundedRational> point;  // empty: none
  };
  const Case cases[] = {
      {"a + b + c = 12 \xE2\x88\xA7 a - b = 1 \xE2\x88\xA7 c = 5",
       {{"s:a", rational_from_integer(4)}, {"s:b", rational_from_integer(3)}, {"s:c", rational_from_integer(5)}}},
      {"p + q = 3 \xE2\x88\xA7 p - q = 1", {{"s:p", rational_from_integer(2)}, {"s:q", rational_from_integer(1)}}},
      // One equation more than letters, all agreeing.
      {"u + v = 4 \xE2\x88\xA7 u - v = 2 \xE2\x88\xA7 2u = 6",
       {{"s:u", rational_from_integer(3)}, {"s:v", rational_from_integer(1)}}},
      {"a + b + c = 12 \xE2\x88\xA7 a - b = 1", {}},
      {"a + b = 1 \xE2\x88\xA7 a + b = 2 \xE2\x88\xA7 c = 1", {}},
      {"a^2 + b = 1 \xE2\x88\xA7 a - b = 0 \xE2\x88\xA7 c = 1", {}},
      {"a + b = 1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ComputationBudget budget = start_computation_budget();
    const auto point = joined_equations_one_point(read_test_item(c.text), budget);
    ASSERT_TRUE(point) << point.error();
    if (c.point.empty()) {
      EXPECT_FALSE(*point);
    } else {
      ASSERT_TRUE(*point);
      EXPECT_EQ(**point, c.point);
    }
  }
}

TEST(EquationPair, BudgetFailuresPassThrough) {
  const CancelFlag flag = make_cancel_flag();
  flag->store(true);
  ComputationBudget budget = start_cancelable_computation_budget(flag);
  const auto solution = solve_equation_pair(read_test_item("x + y = 3 \xE2\x88\xA7 x - y = 1"), budget);
  ASSERT_FALSE(solution);
  EXPECT_EQ(solution.error().code, kCodeCanceled);
}

}  // namespace
}  // namespace kelvra::core::equation_pair_test
