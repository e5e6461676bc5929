/*
 * Checks the readers that pick out equations in x and y among written lines, find the quadratic a
 * working is currently about, and turn it into vertex and axis formulas. Small helpers build the
 * inputs: a notation, a list of threads whose indexes match the written lines, and exact rational
 * coefficients. The lookups take lines, threads and a list of recent threads together, so those
 * three have to describe the same working. The formula checks compare whole strings, so spacing
 * and brackets in the output count.
 */
#include "app/marking/function_lines.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/written_line_list.h"
#include "core/rational.h"

namespace kelvra::app::function_lines_test {
namespace {

const core::Notation& pt() { return core::lookup_notation("pt"); }

// One thread per line, each with a relation, the latest line being the line.
std::vector<WorkingThread> thread_per_line(std::size_t count) {
  std::vector<WorkingThread> threads(count);
  for (std::size_t k = 0; k < count; ++k) {
    threads[k].relation = true;
    threads[k].opening_line = k;
    threads[k].latest_line = k;
    threads[k].latest_item = ItemRef{"i" + std::to_string(k), ""};
  }
  return threads;
}

core::QuadraticCoefficients quadratic(std::int64_t a, std::int64_t b, std::int64_t c) {
  return {core::rational_from_integer(a), core::rational_from_integer(b), core::rational_from_integer(c)};
}

TEST(FunctionLinesTest, TellsFunctionLinesFromOtherLines) {
  // Both letters must appear in a single equation, but y need not stand alone: "x + y = 3" passes,
  // while "2x + 3 = 7" has no y, "y = t" brings in another letter and "y = 2 = x" is a chain.
  const std::pair<std::string_view, bool> cases[] = {
      {"y = x^2 - 4x + 3", true}, {"y = 2x + 1", true}, {"y < x + 1", false}, {"y = 2 ∧ x = 1", false},
      {"x = 2", false},           {"y = 2 = x", false}, {"2 = t + 1", false}, {"y = t", false},
      {"x + y = 3", true},        {"2x + 3 = 7", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_plane_equation_line(text, pt()), expected) << text;
  EXPECT_FALSE(uses_only_x_and_y("2 = t + 1", pt()));
  // No foreign letter is present here, yet the line fails because it has neither x nor y; a point
  // passes without letters.
  EXPECT_FALSE(uses_only_x_and_y("2 = 1 + 1", pt()));
  EXPECT_TRUE(uses_only_x_and_y("(2; 3)", pt()));
}

TEST(FunctionLinesTest, FindsTheLatestFunctionLineAndTheQuadraticInForce) {
  const auto lines = testing::written_lines({"y = x^2 - 4x + 3", "(2; 3)"});
  const auto threads = thread_per_line(2);
  const std::vector<std::size_t> recent{0, 1};
  // The point is passed over by the function-line finder, not by the xy one.
  auto latest = latest_plane_equation_line(lines, threads, recent, pt());
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->latest_line, 0u);
  EXPECT_EQ(latest->latest_item.item_id, "i0");
  auto xy = find_latest_xy_thread(recent, threads, lines, pt());
  ASSERT_TRUE(xy);
  EXPECT_EQ(xy->latest_line, 1u);

  // The answer is also a quadratic but has to lose to the function line, so the coefficients
  // expected are 1, -4, 3 and not 1, 0, 1.
  auto in_force = quadratic_in_force(lines, threads, recent, pt(), std::string("y = x^2 + 1"));
  ASSERT_TRUE(in_force);
  EXPECT_TRUE(std::holds_alternative<QuadraticFromLine>(in_force->source));
  EXPECT_EQ(in_force->coefficients, quadratic(1, -4, 3));

  // No function line: the answer is fitted (a function of x written with y,
  // as the fit reads it); a straight line is no quadratic.
  const auto none = testing::written_lines({"2 = t + 1"});
  auto from_answer = quadratic_in_force(none, thread_per_line(1), {0}, pt(), std::string("y = x^2 + 1"));
  ASSERT_TRUE(from_answer);
  EXPECT_TRUE(std::holds_alternative<QuadraticFromAnswer>(from_answer->source));
  EXPECT_EQ(from_answer->opening_line, 0u);
  EXPECT_EQ(from_answer->coefficients, quadratic(1, 0, 1));
  EXPECT_FALSE(quadratic_in_force(none, thread_per_line(1), {0}, pt(), std::nullopt));
  // The straight line still counts as the function line, so it blocks the fallback to the answer
  // even though that answer is quadratic.
  EXPECT_FALSE(quadratic_in_force(testing::written_lines({"y = 2x + 1"}), thread_per_line(1), {0}, pt(), std::string("y = x^2 + 1")));
}

TEST(FunctionLinesTest, WritesTheVertexFormulasAndTheFormulaRecord) {
  const auto coefficients = quadratic(1, -4, 3);
  // With a = 1 and b = -4 the U formula comes to 4/2 = 2. The W formula puts that 2 back into the
  // quadratic: 4 - 8 + 3 = -1.
  EXPECT_EQ(vertex_formula_text("U = 2", coefficients)->text, "U=-(-4)/(2·(1))");
  EXPECT_EQ(vertex_formula_text("U = 2", coefficients)->kind, "vertex-x");
  EXPECT_EQ(vertex_formula_text(" W=-1", coefficients)->text, "W=(1)·(2)^2+(-4)·(2)+(3)");
  EXPECT_EQ(vertex_formula_text(" W=-1", coefficients)->kind, "vertex-y");
  // With a = 0 there is no vertex, and 2a could not be divided by.
  EXPECT_FALSE(vertex_formula_text("W = 1", quadratic(0, 2, 1)));
  EXPECT_FALSE(vertex_formula_text("V = 2", coefficients));
  const core::QuadraticCoefficients thirds{
      core::rational_from_integer(1), core::rational_from_integer(1),
      core::rational_divide(core::rational_from_integer(-1), core::rational_from_integer(3)).value()};
  // Nothing after the equals sign is needed, and the fractional c of -1/3 doesn't enter the U
  // formula.
  EXPECT_EQ(vertex_formula_text("U=", thirds)->text, "U=-(1)/(2·(1))");

  // Without a line index "lines" is an empty array, not a missing member; with index 4 it holds
  // just that number.
  EXPECT_EQ(quadratic_formula_value("axis", std::nullopt, coefficients)->dump(),
            R"({"function":"y=x^2-4x+3","kind":"axis","lines":[]})");
  EXPECT_EQ((*quadratic_formula_value("vertex", 4, coefficients))["lines"], nlohmann::json::array({4}));
}

TEST(FunctionLinesTest, MatchesAxisLines) {
  // The value may be an integer or a fraction, with an ASCII or a Unicode minus and spaces around
  // it; a decimal or a sum is turned down.
  const std::pair<std::string_view, bool> cases[] = {
      {"x = 3", true}, {" x=-3/2 ", true}, {"x = −2", true}, {"x = 1.5", false}, {"y = 3", false}, {"x = 3 + 1", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(axis_line_matches(text), expected) << text;
}

}  // namespace
}  // namespace kelvra::app::function_lines_test
