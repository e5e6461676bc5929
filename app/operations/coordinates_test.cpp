/*
 * Checks the coordinate helpers on small exact examples, from reading a point out of a statement
 * to comparing lines, graphs and the sides of relations. Statements are written as text and
 * parsed, so expected letters appear as ids such as s:x, and numbers are exact rationals compared
 * without tolerance. An empty optional means there is no answer, which the tests keep apart from a
 * failed computation. The last two tests share a fixture that finds an item and its context in a
 * sample document, because those helpers take both.
 */
#include "app/operations/coordinates.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "app/foundation/request_readers.h"
#include "app/testing/operation_documents.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"

namespace kelvra::app::coordinates_test {
namespace {

using nlohmann::json;
using testing::exact_rational;
using testing::scalar_statement;

// Coefficients run from the highest power down, so quadratic(1, -3, 2) is x² - 3x + 2.
core::QuadraticCoefficients quadratic(std::int64_t a, std::int64_t b, std::int64_t c) {
  return {exact_rational(a), exact_rational(b), exact_rational(c)};
}

const core::Notation& plain_notation() { return core::lookup_notation("en"); }

// Relation 0 is the one read; the second relation only makes the statement a joined one. The right
// side may be arithmetic, as -4 + 1 gives -3, but the letter has to stand alone on the left: 2 = x
// and x + 1 = 2 both fix x and are still not read.
TEST(CoordinateHelpers, ReadsOnlyLetterEqualsNumber) {
  const struct {
    const char* text;
    std::optional<std::pair<std::string, core::BoundedRational>> first;
  } cases[] = {
      {"x = 2/3 \xE2\x88\xA7 y = 1", std::pair{std::string("s:x"), exact_rational(2, 3)}},
      {"y = -4 + 1 \xE2\x88\xA7 x = 1", std::pair{std::string("s:y"), exact_rational(-3)}},
      {"2 = x \xE2\x88\xA7 y = 1", std::nullopt},
      {"x + 1 = 2 \xE2\x88\xA7 y = 1", std::nullopt},
      {"x < 2 \xE2\x88\xA7 y = 1", std::nullopt},
      {"x = y \xE2\x88\xA7 y = 1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const core::ScalarItem item = scalar_statement(c.text);
    const auto* joined = std::get_if<core::item::Joined>(&item);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(read_coordinate_equation(joined->relations, 0), c.first);
  }
}

// Swapping the recorded (3;1) gives (1;3), which fits since 2 · 1 + 1 = 3. The letters say which
// coordinate is which: with s:y named first, (1;3) means y = 1 and x = 3, where the line gives 7,
// so nothing matches.
TEST(CoordinateHelpers, FirstCandidateOnTheLineSkipsTheRecordedPoint) {
  const core::ScalarItem line = scalar_statement("y = 2x + 1");
  const PointCandidate swapped{"coordinates-swapped", exact_rational(1), exact_rational(3), std::nullopt};
  EXPECT_EQ(
      first_point_candidate_on_line(line, "s:x", "s:y", exact_rational(3), exact_rational(1), std::array{swapped}),
      swapped);

  const std::array candidates{
      PointCandidate{"coordinates-swapped", exact_rational(-1), exact_rational(0), std::nullopt},
      PointCandidate{"coordinate-sign", exact_rational(0), exact_rational(-1), "x"},
      PointCandidate{"coordinate-sign", exact_rational(0), exact_rational(1), "y"},
  };
  // At x = -1 the line gives -1, not 0, and at x = 0 it gives 1, not -1, so the third candidate,
  // (0;1), is the one that fits.
  EXPECT_EQ(first_point_candidate_on_line(line, "s:x", "s:y", exact_rational(0), exact_rational(-1), candidates),
            candidates[2]);
  // The recorded point itself lies on y = 2x + 1 but is never a candidate.
  EXPECT_EQ(first_point_candidate_on_line(line, "s:x", "s:y", exact_rational(0), exact_rational(1), candidates),
            std::nullopt);
  // The letters are those of the recorded point, in the order written.
  EXPECT_EQ(
      first_point_candidate_on_line(line, "s:y", "s:x", exact_rational(1), exact_rational(3), std::array{swapped}),
      std::nullopt);
}

TEST(CoordinateHelpers, PointSlipResult) {
  // The marked point is passed in as text, while the asked point is written from the candidate. A
  // swap concerns both coordinates, so its values have no coordinate member.
  EXPECT_EQ(
      write_point_slip_result("(3;1)", {"coordinates-swapped", exact_rational(1), exact_rational(3), std::nullopt}),
      (json{
          {"kind", "coordinates-swapped"}, {"right", "(1;3)"}, {"values", {{"asked", "(1;3)"}, {"marked", "(3;1)"}}}}));
  EXPECT_EQ(write_point_slip_result("(1/2;3)", {"coordinate-sign", exact_rational(1, 2), exact_rational(-3), "y"}),
            (json{{"kind", "coordinate-sign"},
                  {"right", "(1/2;-3)"},
                  {"values", {{"asked", "(1/2;-3)"}, {"coordinate", "y"}, {"marked", "(1/2;3)"}}}}));
}

// Take the residual as left minus right. For 2y = 4x + 2 at x = 1 it is -6 at y = 0 and -4 at y =
// 1, so it rises by 2 per unit and reaches zero at y = 3. In x + 0y = 2 the two residuals are
// equal, which leaves no y to report.
TEST(CoordinateHelpers, SolvesALineForYThroughTwoResiduals) {
  const struct {
    const char* text;
    std::int64_t x;
    std::optional<core::BoundedRational> y;
  } cases[] = {
      {"2y = 4x + 2", 1, exact_rational(3)},
      {"2y = 4x + 2", -1, exact_rational(-1)},
      {"3y = x", 1, exact_rational(1, 3)},
      // No y at all: the item does not depend on it.
      {"x = 2", 2, std::nullopt},
      {"x + 0y = 2", 2, std::nullopt},
      // Not a root: the zero of the straight line through y = 0 \xE2\x88\xA7 y
      // = 1.
      {"y^2 = x", 4, exact_rational(4)},
      // Undefined at this x: no residual.
      {"y = 1/x", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    core::ComputationBudget budget = core::start_computation_budget();
    const auto y = solve_relation_for_y_at(scalar_statement(c.text), "s:x", exact_rational(c.x), "s:y", budget);
    ASSERT_TRUE(y) << y.error().message;
    EXPECT_EQ(*y, c.y);
  }
}

TEST(CoordinateHelpers, EvaluationFailureWhileSolvingForYIsAnError) {
  core::ComputationBudget budget = core::start_computation_budget();
  // A step count already at its maximum makes the evaluation hit the limit. This has to surface as
  // an error, because an empty y would read as a relation that does not depend on y.
  budget.steps = std::numeric_limits<std::uint64_t>::max();
  const auto y = solve_relation_for_y_at(scalar_statement("2y = 4x + 2"), "s:x", exact_rational(1), "s:y", budget);
  ASSERT_FALSE(y);
  EXPECT_EQ(y.error().code, "computation_limit");
  EXPECT_FALSE(y.error().message.empty());
}

// The x values are tried in the order given, not by size: x² and x part at -1, with values 1 and
// -1, after agreeing at 0 and 1. With no x values there is nothing to report, even for different
// graphs.
TEST(CoordinateHelpers, FirstWholeNumberWhereGraphsDiffer) {
  const std::array<std::int64_t, 4> xs{0, 1, -1, 2};
  EXPECT_EQ(first_x_where_graphs_differ(xs, quadratic(1, -3, 2), quadratic(1, -3, 2)), std::nullopt);
  // x² \xE2\x88\xA7 x agree at 0 and 1, part at −1.
  EXPECT_EQ(first_x_where_graphs_differ(xs, quadratic(1, 0, 0), quadratic(0, 1, 0)), exact_rational(-1));
  EXPECT_EQ(first_x_where_graphs_differ(xs, quadratic(0, 0, 1), quadratic(0, 0, 2)), exact_rational(0));
  EXPECT_EQ(first_x_where_graphs_differ({}, quadratic(0, 0, 1), quadratic(0, 0, 2)), std::nullopt);
}

TEST(CoordinateHelpers, FindsTheXAndYLettersOfBothItems) {
  using Letters = std::optional<std::pair<std::string, std::string>>;
  // The first pair has no y, so there is no answer. In the second, x comes from one item and y
  // from the other, and t is ignored.
  EXPECT_EQ(find_xy_letters(scalar_statement("t = 2x"), scalar_statement("x = 1")), Letters{});
  EXPECT_EQ(find_xy_letters(scalar_statement("t = 2x"), scalar_statement("y = 1")), (Letters{{"s:x", "s:y"}}));
  auto other_scope = core::read_scalar_item("y = x", "a");
  ASSERT_TRUE(other_scope);
  // Byte order over the letters of both items picks the first scope.
  EXPECT_EQ(find_xy_letters(scalar_statement("y = x"), other_scope->item), (Letters{{"a:x", "a:y"}}));
}

// Lets a test see that a letter is gone after substitution without fixing the form of the
// resulting expression.
std::set<std::string> letters_of(const core::ScalarItem& item) {
  std::set<std::string> letters;
  for (const core::Expr* expression : core::scalar_item_expressions(item)) {
    core::collect_expr_symbols(*expression, letters);
  }
  return letters;
}

TEST(CoordinateHelpers, PutsGivenValuesIntoExpressionsAndRelationsOnly) {
  const core::ScalarContext given{{"s:a", exact_rational(4)}};
  // The letter a stands on both sides, so its absence afterwards shows that both were substituted.
  const core::ScalarItem relation = substitute_given_values(scalar_statement("x^2 - a < a"), given);
  EXPECT_EQ(letters_of(relation), std::set<std::string>{"s:x"});
  EXPECT_EQ(std::get<core::item::Relation>(relation).op, "lt");
  EXPECT_EQ(letters_of(substitute_given_values(scalar_statement("x - a"), given)), std::set<std::string>{"s:x"});

  // Both texts contain a, yet a joined statement and a function definition come back equal to what
  // went in.
  for (const char* text : {"x = a \xE2\x88\xA7 y = 1", "f(x) = x - a"}) {
    SCOPED_TRACE(text);
    const core::ScalarItem item = scalar_statement(text);
    EXPECT_EQ(substitute_given_values(item, given), item);
  }
  const core::ScalarItem item = scalar_statement("x = a");
  EXPECT_EQ(substitute_given_values(item, {}), item);
}

TEST(CoordinateHelpers, BuildsBothSidesExpressionsSideFirst) {
  const core::Expr side = core::make_symbol("s:x");
  const core::Expr operand = core::make_integer(3);
  EXPECT_EQ(both_sides_side_expression("add_both_sides", operand, side), core::Expr(core::expr::Add{{side, operand}}));
  // Division shares the product form with multiplication: here both rules yield x times 3, with
  // the side first.
  for (const char* rule : {"multiply_both_sides", "divide_both_sides"}) {
    EXPECT_EQ(both_sides_side_expression(rule, operand, side), core::Expr(core::expr::Multiply{{side, operand}}))
        << rule;
  }
  EXPECT_EQ(equation_of_sides(side, operand), core::ScalarItem(core::item::Relation{"eq", side, operand}));
}

TEST(CoordinateHelpers, InformativeDiagnosticsAndTheSameGraphAnswer) {
  const struct {
    const char* name;
    std::optional<AppError> diagnostic;
    bool informative;
  } cases[] = {
      {"relation_unavailable", new_app_error("relation_unavailable", ""), false},
      {"needs_context", new_app_error("needs_context", ""), true},
      {"no code", AppError{}, true},
      {"absent", std::nullopt, false},
  };
  for (const auto& c : cases) {
    OperationRecord record;
    record.diagnostic = c.diagnostic;
    EXPECT_EQ(has_informative_diagnostic(record), c.informative) << c.name;
  }

  const testing::OperationDocument document;
  const Item& item = document.item("linear");
  OperationRecord record = new_operation_record(item, **find_item_context(document.state, item), "check_identity");
  // The diagnostic is planted so that the test can show the established answer removing it.
  set_operation_diagnostic(record, "relation_unavailable", "x");
  set_same_graph_established(record);
  json written = write_operation_record(record);
  EXPECT_FALSE(written.contains("diagnostic"));
  EXPECT_EQ(written["outcome"], "established");
  EXPECT_EQ(written["claim"], "The line is the graph of the equation");
  EXPECT_EQ(written["method"], "sameGraph");
  EXPECT_EQ(written["result"], nullptr);
}

// 2y - 4x = 2 is y = 2x + 1 doubled and rearranged, so scaling does not matter. Joined statements
// are compared by their common solution: adding x + y = 3 and x - y = -1 gives 2x = 2, hence x = 1
// and y = 2.
TEST(CoordinateHelpers, SameLineWithoutEvaluation) {
  const struct {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {
      // Joined as a pair, they have infinitely many common solutions.
      {"y = 2x + 1", "2y - 4x = 2", true},
      {"y = 2x + 1", "y = 2x + 2", false},
      {"x = 1 \xE2\x88\xA7 y = 2", "y = 2 \xE2\x88\xA7 x = 1", true},
      {"x = 1 \xE2\x88\xA7 y = 2", "x + y = 3 \xE2\x88\xA7 x - y = -1", true},
      {"x = 1 \xE2\x88\xA7 y = 2", "x = 2 \xE2\x88\xA7 y = 1", false},
      // Equations in one letter go to the line comparison.
      {"2x + 4 = 0", "x = -2", true},
      {"2x + 4 = 0", "x = 2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " | " + c.second);
    EXPECT_EQ(same_line_without_evaluation(scalar_statement(c.first), scalar_statement(c.second), std::nullopt,
                                           core::Domain::Real, plain_notation()),
              c.same);
  }
}

TEST(CoordinateHelpers, LineAgreesWithAPointOrAReference) {
  // Agreement with a known point means the line holds there: 2 = 2 · 1 does, 2 = 1 does not.
  // Without a value for t, y = t counts as no agreement.
  const LineAgreementMode point = KnownPointMode{two_letter_values("s:x", exact_rational(1), "s:y", exact_rational(2))};
  EXPECT_TRUE(line_agrees_without_evaluation(point, scalar_statement("y = 2x")));
  EXPECT_FALSE(line_agrees_without_evaluation(point, scalar_statement("y = x")));
  EXPECT_FALSE(line_agrees_without_evaluation(point, scalar_statement("y = t")));

  const core::ScalarItem reference = scalar_statement("y = 2x + 1");
  const LineAgreementMode by_reference =
      ReferenceLineMode{reference, std::nullopt, core::Domain::Real, plain_notation()};
  // Repeating the reference is not agreement in this mode; writing the same line differently is.
  EXPECT_FALSE(line_agrees_without_evaluation(by_reference, scalar_statement("y = 2x + 1")));
  EXPECT_TRUE(line_agrees_without_evaluation(by_reference, scalar_statement("2y - 4x = 2")));
  EXPECT_FALSE(line_agrees_without_evaluation(by_reference, scalar_statement("y = 2x")));
}

// Members are initialised in the order declared. The item refers into the document and the context
// is looked up through both, so this order has to stay.
class CoordinateHelpersInContext : public ::testing::Test {
 protected:
  const testing::OperationDocument document;
  const Item& item = document.item("quadratic");
  const Context& context = **find_item_context(document.state, item);
};

TEST_F(CoordinateHelpersInContext, RightStepWithEvaluation) {
  std::uint64_t counter = 0;
  const auto evaluation = prepare_scalar_evaluation(item, context, counter);
  ASSERT_TRUE(evaluation);
  // A right step keeps the solutions 2 and 3 and also changes the line, so the reference repeated
  // is refused. x = 1 fails because 1 - 5 + 6 is 2.
  const core::ScalarItem reference = scalar_statement("x^2 - 5x + 6 = 0");
  const struct {
    const char* line;
    bool right;
  } cases[] = {
      {"(x - 2)(x - 3) = 0", true},
      {"x^2 = 5x - 6", true},
      {"x^2 - 5x + 6 = 0", false},
      {"x = 1", false},
      {"x^2 - 5x + 6", false},
      // A line that cannot be evaluated in the context is no right step.
      {"x^2 - 5x + t = 0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(right_step_with_evaluation(reference, item, context, *evaluation, true, scalar_statement(c.line)),
              c.right);
  }
}

TEST_F(CoordinateHelpersInContext, SideViews) {
  const auto recorded = relation_side_view(item, context, scalar_statement("2x + 4 = 0"));
  ASSERT_TRUE(recorded);
  // The left side reads as 0x² + 2x + 4, hence 0, 2, 4.
  EXPECT_EQ(*recorded, (RelationSideView{"eq", {exact_rational(0), exact_rational(2), exact_rational(4)}, {}}));
  EXPECT_EQ(relation_side_view(item, context, scalar_statement("2x + 4")), std::nullopt);
  EXPECT_EQ(relation_side_view(item, context, scalar_statement("x = 1 \xE2\x88\xA7 y = 2")), std::nullopt);

  // What counts is what stands on the sides, not the solutions: reordering 2x + 4 changes nothing,
  // but 2x = -4 differs although x = -2 solves both. With no recorded view, no difference is
  // reported.
  EXPECT_FALSE(side_view_differs(item, context, recorded, scalar_statement("4 + 2x = 0")));
  EXPECT_TRUE(side_view_differs(item, context, recorded, scalar_statement("2x = -4")));
  EXPECT_TRUE(side_view_differs(item, context, recorded, scalar_statement("2x + 4 < 0")));
  EXPECT_TRUE(side_view_differs(item, context, recorded, scalar_statement("2x + 4")));
  EXPECT_FALSE(side_view_differs(item, context, std::nullopt, scalar_statement("2x + 4")));
}

}  // namespace
}  // namespace kelvra::app::coordinates_test
