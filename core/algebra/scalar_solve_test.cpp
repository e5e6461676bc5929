/*
 * Checks the solver from item text to written JSON, then its helpers on polynomials built in
 * place. Most whole-item tests go through one wrapper that reads the text and solves with a fresh
 * work counter, while the tests about charges call the solver directly and keep the counter.
 * Several tests compare two routes to the same result, such as a polynomial used directly against
 * its text line, and demand equal charges as well as equal values. The counter is part of the
 * tested behaviour: it decides at which step a long computation is refused.
 */
#include "core/algebra/scalar_solve.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/algebra/scalar_solve_json.h"
#include "core/json/codec_value.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/polynomial_lines/polynomial_line.h"

namespace kelvra::core::scalar_solve_test {
namespace {

// The target is passed by id, not by the letter shown to the reader: "s:x" has the display name
// "x".
constexpr std::string_view kX = "s:x";

// Exact rational from a literal: "-1/2" splits at the slash into "-1" and "2", and a whole number
// gets the denominator "1". A literal that cannot be read throws from value().
BoundedRational q(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return rational_from_parts(text, "1").value();
  return rational_from_parts(text.substr(0, slash), text.substr(slash + 1)).value();
}

ScalarItem item_of(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  EXPECT_TRUE(reading) << text << ": " << reading.error();
  return reading->item;
}

// Each call starts its counter at zero, so no case eats into the work left for another. Tests that
// look at the charge call scalar_solve_equation themselves.
MathOutcome<ScalarSolution> solve(std::string_view text, Domain domain = Domain::Real,
                                  std::optional<BoundedRational> point = std::nullopt,
                                  std::string_view target = kX, const ScalarContext& context = {}) {
  std::uint64_t counter = 0;
  return scalar_solve_equation(item_of(text), target, context, domain, point, counter);
}

// The solution set as the answers write it.
nlohmann::json solutions_value(const ScalarSolution& solution) { return write_json_value(solution.solutions); }

// Terms are keyed by power, so the order in the list does not matter, and a repeated power keeps
// its first coefficient. A zero coefficient is stored as given, which one case below depends on.
TargetPolynomial polynomial(std::initializer_list<std::pair<std::uint32_t, std::string_view>> terms) {
  TargetPolynomial result;
  for (const auto& [power, coefficient] : terms) result.terms.emplace(power, q(coefficient));
  return result;
}

// The "exact" parts of the solution values, compactly: "r:3" for a rational,
// "q:minus" for a quadratic root; then "×multiplicity".
std::vector<std::string> value_summary(const ScalarSolution& solution) {
  std::vector<std::string> summary;
  // The summary is taken from the written JSON, not from the record, so the member names and kind
  // words are tested too. at() throws when a member is missing, for instance if the set were
  // written without its values.
  const nlohmann::json solutions = solutions_value(solution);
  for (const auto& value : solutions.at("values")) {
    const auto& exact = value.at("exact");
    // The denominator is always written, so the root 3 with multiplicity 1 reads "r:3/1x1". Any
    // kind other than "rational" is expected to carry a branch.
    std::string entry = exact.at("kind") == "rational"
                            ? "r:" + exact.at("value").at("numerator").get<std::string>() + "/" +
                                  exact.at("value").at("denominator").get<std::string>()
                            : "q:" + exact.at("branch").get<std::string>();
    entry += "x" + std::to_string(value.at("multiplicity").get<int>());
    summary.push_back(std::move(entry));
  }
  return summary;
}

TEST(ScalarSolve, SolutionsAndChecks) {
  struct Case {
    std::string_view text;
    std::vector<std::string> values;
    std::vector<std::string> check_lines;
    std::string_view set;
  };
  // An irrational root cannot be put into the sides as a rational number, so remainders are
  // compared instead. For x^2 = 2 the root equation is x² − 2: the left side leaves 2 and the
  // right side is 2 already.
  const std::string substitution =
      "Exact substitution: the original sides have equal remainders modulo the quadratic root equation.";
  // Roots come in ascending order, not in branch order: for -x^2 + 2 = 0 the divisor 2a is −2, so
  // the plus branch is −√2 and comes first. In x^3 + x = x^3 + 2 the cubes cancel and leave x − 2,
  // yet the check line still uses the full sides, 8 + 2 = 10. When everything cancels, a nonzero
  // constant gives "empty" and zero gives "all", both with no values listed.
  const Case cases[] = {
      {"x^2 - 5x + 6 = 0", {"r:2/1x1", "r:3/1x1"},
       {"x = 2: both original sides = 0", "x = 3: both original sides = 0"}, "finite"},
      {"2x = 6", {"r:3/1x1"}, {"x = 3: both original sides = 6"}, "finite"},
      {"2x + 1 = 0", {"r:-1/2x1"}, {"x = -\\frac{1}{2}: both original sides = 0"}, "finite"},
      {"x^2 = 2", {"q:minusx1", "q:plusx1"}, {substitution, substitution}, "finite"},
      {"-x^2 + 2 = 0", {"q:plusx1", "q:minusx1"}, {substitution, substitution}, "finite"},
      {"x^2 - 2x + 1 = 0", {"r:1/1x2"}, {"x = 1: both original sides = 0"}, "finite"},
      {"x^2 - 4", {"r:-2/1x1", "r:2/1x1"}, {}, "finite"},
      {"x^3 + x = x^3 + 2", {"r:2/1x1"}, {"x = 2: both original sides = 10"}, "finite"},
      {"x^3 = x^3 + 1", {}, {}, "empty"},
      {"x^2 + 1 = 0", {}, {}, "empty"},
      {"x = x", {}, {}, "all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto solution = solve(c.text);
    ASSERT_TRUE(solution) << solution.error();
    EXPECT_EQ(value_summary(*solution), c.values);
    EXPECT_EQ(solution->check_lines, c.check_lines);
    // The word for the root set appears in two places, the written solution set and the analysis,
    // and both must agree.
    EXPECT_EQ(solutions_value(*solution).at("set"), c.set);
    EXPECT_EQ(solution->analysis.root_set, c.set);
  }
}

TEST(ScalarSolve, ResultRecord) {
  const ScalarItem item = item_of("2x = 6");
  std::uint64_t counter = 0;
  const auto solution = scalar_solve_equation(item, kX, {}, Domain::Real, std::nullopt, counter);
  ASSERT_TRUE(solution) << solution.error();
  EXPECT_EQ(solution->target_id, "s:x");
  EXPECT_EQ(solution->target_name, "x");
  EXPECT_EQ(solution->item_latex, scalar_item_to_latex(item));
  // The analysis of the whole item shows the item's own LaTeX as its expression, whereas a side's
  // analysis, checked further down, shows its polynomial line.
  EXPECT_EQ(solution->analysis.expression, solution->item_latex);
  // The analysed polynomial is left minus right, so 2x = 6 becomes 2x - 6. The check line holds
  // the same polynomial with ascending powers, which puts the constant first.
  EXPECT_EQ(solution->analysis.forms.expanded, "2x - 6");
  EXPECT_EQ(solution->analysis.checks.front().left, "(-6)*x^0+(2)*x^1");
  EXPECT_FALSE(solution->value_at_point);
  // The whole text is compared, so member order counts: nlohmann::json sorts object keys by name.
  // Numerators and denominators are strings, while the multiplicity is a number.
  EXPECT_EQ(solutions_value(*solution).dump(),
            R"({"domain":"real","kind":"solutions","set":"finite","targetSymbolId":"s:x",)"
            R"("values":[{"exact":{"kind":"rational","value":{"denominator":"1","numerator":"3"}},)"
            R"("multiplicity":1}]})");
  ASSERT_TRUE(solution->left_analysis && solution->right_analysis);
  EXPECT_EQ(solution->left_analysis->expression, "(2)*x^1");
  EXPECT_EQ(solution->left_analysis->forms.expanded, "2x");
  EXPECT_EQ(solution->right_analysis->forms.expanded, "6");
  EXPECT_GT(counter, 0u);

  const auto root = solve("x^2 = 2", Domain::Complex);
  ASSERT_TRUE(root) << root.error();
  EXPECT_EQ(solutions_value(*root).at("domain"), "complex");
  // An irrational root is kept exact as the coefficients of its equation, here 1, 0 and −2, plus
  // the branch. With a positive leading coefficient the minus branch is the smaller root and comes
  // first.
  EXPECT_EQ(solutions_value(*root).at("values").at(0).dump(),
            R"({"exact":{"a":{"denominator":"1","numerator":"1"},"b":{"denominator":"1","numerator":"0"},)"
            R"("branch":"minus","c":{"denominator":"1","numerator":"-2"},"kind":"quadraticRoot"},"multiplicity":1})");

  // An expression item has no sides.
  const auto expression = solve("x^2 - 4");
  ASSERT_TRUE(expression);
  EXPECT_FALSE(expression->left_analysis);
  EXPECT_FALSE(expression->right_analysis);
}

TEST(ScalarSolve, TargetNameReplacesX) {
  const auto solution = solve("y^2 - 2y = 3", Domain::Real, std::nullopt, "s:y");
  ASSERT_TRUE(solution) << solution.error();
  EXPECT_EQ(solution->target_name, "y");
  // y² − 2y − 3 has the roots −1 and 3. The completed square gives (y − 1)² − 4, since 1 − 4 = −3,
  // and the root 3 stays in brackets in its factor.
  EXPECT_EQ(solution->analysis.forms.expanded, "y^{2} - 2y - 3");
  EXPECT_EQ(solution->analysis.forms.completed_square, "\\left(y - 1\\right)^{2} - 4");
  EXPECT_EQ(solution->analysis.forms.factored, "\\left(y + 1\\right)\\left(y - \\left(3\\right)\\right)");
  // The analysis itself works in x, so an x left in any check would mean that the renaming missed
  // a text.
  for (const IdentityCheck& check : solution->analysis.checks) {
    EXPECT_EQ(check.left.find('x'), std::string::npos) << check.left;
    EXPECT_EQ(check.right.find('x'), std::string::npos) << check.right;
  }
  EXPECT_EQ(solution->left_analysis->expression, "(-2)*y^1+(1)*y^2");
  // The check puts the root into the sides as written: (−1)² − 2·(−1) = 3 on the left, against 3
  // on the right.
  EXPECT_EQ(solution->check_lines.front(), "y = -1: both original sides = 3");

  // Other letters take their values from the context.
  ScalarContext context;
  context.emplace("s:a", q("2"));
  // With a = 2 from the context the item is 2x = 6. Without a value for the letter the solve is
  // refused, as the case x + y = 1 in Refusals shows.
  const auto with_context = solve("a*x = 6", Domain::Real, std::nullopt, kX, context);
  ASSERT_TRUE(with_context) << with_context.error();
  EXPECT_EQ(value_summary(*with_context), std::vector<std::string>{"r:3/1x1"});
}

TEST(ScalarSolve, SideAnalysesOfHighSides) {
  const auto solution = solve("x^3 + x = x^3 + 2");
  ASSERT_TRUE(solution) << solution.error();
  // Each side alone has a cube and so gets no analysis, while their difference x − 2 has degree 1
  // and is solved. Missing side analyses are therefore not a failure of the solve.
  EXPECT_FALSE(solution->left_analysis);
  EXPECT_FALSE(solution->right_analysis);
  EXPECT_EQ(solution->analysis.degree, 1);
}

TEST(ScalarSolve, Refusals) {
  struct Case {
    std::string_view text;
    std::string_view code;
    std::string_view message;
  };
  // Relations joined by ∧ or ∨ are refused as a whole, even when each part is an equation that
  // could be solved alone. The message about a missing value names the letter by its display name,
  // y, not by its id.
  const Case cases[] = {
      {"x^3 = 1", "degree_unavailable", "Polynomial calculation currently supports degree at most two."},
      {"x < 3", "relation_unavailable",
       "This relation is preserved; inequality solving is not available in this profile."},
      {"x \\ne 3", "relation_unavailable",
       "This relation is preserved; inequality solving is not available in this profile."},
      {"x = 1 \\land x = 2", "relation_unavailable",
       "Relations joined by ∧ or ∨ are compared as sets, not calculated here."},
      {"x < 1 \\lor x > 2", "relation_unavailable",
       "Relations joined by ∧ or ∨ are compared as sets, not calculated here."},
      {"x + y = 1", "needs_context", "Supply a value for y or choose it as the target."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto solution = solve(c.text);
    ASSERT_FALSE(solution);
    // Code and message are compared together, so rewording a refusal changes the tested result.
    EXPECT_EQ(solution.error(), math_error_with_code(c.code, c.message));
  }
}

TEST(ScalarSolve, ValueAtPoint) {
  const auto with_roots = solve("x^2 - 5x + 6 = 0", Domain::Real, q("1/2"));
  ASSERT_TRUE(with_roots);
  // The value is that of left minus right: 1/4 − 5/2 + 6 = 15/4.
  EXPECT_EQ(with_roots->value_at_point, q("15/4"));
  // A point of zero is still a point: the value is 0 + 1 = 1, and it is given although the
  // equation has no real roots.
  const auto without_roots = solve("x^2 + 1 = 0", Domain::Real, q("0"));
  ASSERT_TRUE(without_roots);
  EXPECT_EQ(without_roots->value_at_point, q("1"));
  // No solutions is written as an empty list, not as a missing member.
  EXPECT_TRUE(solutions_value(*without_roots).at("values").empty());
}

// Each side's analysis is the one that side has alone, in the target's
// name, whether or not it is the equation's whole polynomial (the other
// side zero), and the solve charges what analysing each side anew charges.
TEST(ScalarSolve, SideAnalysesAreThoseOfEachSideAlone) {
  // The work numbers are exact totals from a zero counter, so a change in what is charged fails
  // here even when the results stay the same. The cases put the zero side on the right and on the
  // left, and include t^2 + t = t, where neither side equals the whole polynomial t².
  const struct {
    std::string_view text;
    std::uint64_t work;
  } cases[] = {{"t^2 - 5t + 6 = 0", 255}, {"t^2 - 2 = 0", 214}, {"0 = t^2 - 4", 222}, {"3t = 0", 61},
               {"t^2 + t = t", 216},      {"2t + 1 = 2001", 108}, {"t = 0", 49}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ScalarItem item = item_of(c.text);
    std::uint64_t used = 0;
    const auto solution = scalar_solve_equation(item, "s:t", {}, Domain::Real, std::nullopt, used);
    ASSERT_TRUE(solution) << solution.error();
    EXPECT_EQ(used, c.work);
    // std::get throws unless the item is a plain relation, so each case must be a single equation.
    const auto& relation = std::get<item::Relation>(item);
    const std::pair<const Expr*, const std::optional<MathResult>*> sides[] = {
        {&relation.left, &solution->left_analysis}, {&relation.right, &solution->right_analysis}};
    for (const auto& [side, analysis] : sides) {
      std::uint64_t counter = 0;
      // This counter is separate from the solver's and only feeds the two calls below. The loop
      // compares results; the total charge was checked above.
      auto weighed = scalar_weigh_expression(*side, "s:t", {}, counter);
      ASSERT_TRUE(weighed) << weighed.error();
      const auto alone = scalar_analyze_side(Domain::Real, counter, "s:t", *weighed);
      ASSERT_TRUE(alone) << alone.error();
      // Both operands are optionals, so the comparison also covers whether an analysis is present.
      EXPECT_EQ(*analysis, *alone);
    }
  }
}

TEST(ScalarSolve, CounterLimit) {
  const ScalarItem item = item_of("x^2 - 5x + 6 = 0");
  std::uint64_t used = 0;
  ASSERT_TRUE(scalar_solve_equation(item, kX, {}, Domain::Real, std::nullopt, used));
  // The last charges are the four units before the checks and the two side
  // evaluations per root; starting higher runs out somewhere on the way.
  std::uint64_t counter = kExpansionLimit - used + 1;
  const auto refused = scalar_solve_equation(item, kX, {}, Domain::Real, std::nullopt, counter);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "computation_limit");
  // With exactly `used` units left the solve finishes and the counter ends on the limit itself:
  // the limit may be reached but not passed.
  counter = kExpansionLimit - used;
  EXPECT_TRUE(scalar_solve_equation(item, kX, {}, Domain::Real, std::nullopt, counter));
  EXPECT_EQ(counter, kExpansionLimit);
}

TEST(ScalarSolve, PolynomialText) {
  // The terms are given from the highest power down and still come out ascending. Brackets keep
  // each sign with its coefficient, and a coefficient of 1 is written out.
  EXPECT_EQ(target_polynomial_to_text(polynomial({{2, "3"}, {1, "-1/2"}, {0, "5"}})), "(5)*x^0+(-1/2)*x^1+(3)*x^2");
  EXPECT_EQ(target_polynomial_to_text(polynomial({{1, "1"}})), "(1)*x^1");
  EXPECT_EQ(target_polynomial_to_text(TargetPolynomial{}), "0");
}

// The polynomial built directly is the one its line reads as, charged the
// same units in the same order: from every start near the limit both stop
// at the same charge or both finish on the same count.
TEST(ScalarSolve, PolynomialBuiltAsItsLineReads) {
  // The cases cover the zero polynomial, gaps between powers, negative and fractional
  // coefficients, and a linear term stored with coefficient zero, which the direct build must
  // treat as reading its line does.
  const std::vector<TargetPolynomial> cases{
      TargetPolynomial{},
      polynomial({{0, "7"}}),
      polynomial({{1, "-1"}}),
      polynomial({{2, "3"}, {1, "-1/2"}, {0, "5"}}),
      polynomial({{2, "-2/3"}, {0, "-9"}}),
      polynomial({{2, "1/4"}, {1, "6"}}),
      polynomial({{1, "0"}, {0, "2"}}),
  };
  for (const TargetPolynomial& terms : cases) {
    const std::string text = target_polynomial_to_text(terms);
    std::uint64_t read_work = 0;
    const auto read = polynomial_parse_line(text, read_work);
    ASSERT_TRUE(read) << text;
    std::uint64_t built_work = 0;
    EXPECT_EQ(target_polynomial_to_xc(terms, built_work).value(), *read) << text;
    EXPECT_EQ(built_work, read_work) << text;
    // Zero spare units starts at the limit, and the last round leaves room for the whole charge,
    // so every possible stopping place is tried.
    for (std::uint64_t spare = 0; spare <= read_work; ++spare) {
      std::uint64_t reading = kExpansionLimit - spare;
      std::uint64_t building = reading;
      EXPECT_EQ(polynomial_parse_line(text, reading).has_value(), target_polynomial_to_xc(terms, building).has_value())
          << text << " with " << spare << " units left";
      // Equal success alone would not show a different order of charges; equal counters after a
      // refusal show that both stopped at the same place.
      EXPECT_EQ(building, reading) << text << " with " << spare << " units left";
    }
  }
}

// A polynomial is analysed from its own terms, never reading its line:
// the analysis is the one its line reads to, charged the same units in the
// same order, in both domains; from every start near the limit both stop
// at the same charge or both finish on the same count.
TEST(ScalarSolve, AnalysisIsThatOfItsLine) {
  // The quadratics cover each sign of the discriminant: 1 for coefficients 1, −5, 6; 0 for −1, −6,
  // −9; −24 for −2/3, 0, −9; and 3, not a square, for 1/2, −1, −1. The last case also gives 0,
  // from 16/225 − 16/225, with the double root 3/10.
  const std::vector<TargetPolynomial> cases{
      TargetPolynomial{},
      polynomial({{0, "2001"}}),
      polynomial({{0, "-1/2"}}),
      polynomial({{1, "1"}}),
      polynomial({{1, "-1"}, {0, "3"}}),
      polynomial({{1, "2"}, {0, "-2000"}}),
      polynomial({{1, "-3/4"}, {0, "1/2"}}),
      polynomial({{2, "1"}, {1, "-5"}, {0, "6"}}),
      polynomial({{2, "-1"}, {1, "-6"}, {0, "-9"}}),
      polynomial({{2, "1/2"}, {1, "-1"}, {0, "-1"}}),
      polynomial({{2, "-2/3"}, {0, "-9"}}),
      polynomial({{2, "1"}, {0, "1"}}),
      polynomial({{2, "4/9"}, {1, "-4/15"}, {0, "1/25"}}),
  };
  for (const TargetPolynomial& terms : cases) {
    const std::string text = target_polynomial_to_text(terms);
    // The domain matters where the discriminant is negative: such a quadratic has roots only among
    // the complex numbers.
    for (const Domain domain : {Domain::Real, Domain::Complex}) {
      SCOPED_TRACE(text + (domain == Domain::Real ? " (real)" : " (complex)"));
      std::uint64_t read_work = 0;
      const auto read = polynomial_analyze_text_for_solving(text, rational_zero(), domain, read_work);
      ASSERT_TRUE(read) << read.error();
      std::uint64_t built_work = 0;
      const auto built = scalar_analyze_side(domain, built_work, kX, terms);
      ASSERT_TRUE(built) << built.error();
      // The outcome holds an optional: the line above rules out an error, and this one rules out
      // the empty result meant for powers above two. Both must hold before the double dereference
      // below.
      ASSERT_TRUE(*built);
      EXPECT_EQ(**built, *read);
      EXPECT_EQ(built_work, read_work);
      for (std::uint64_t spare = 0; spare <= read_work; ++spare) {
        std::uint64_t reading = kExpansionLimit - spare;
        std::uint64_t building = reading;
        EXPECT_EQ(polynomial_analyze_text_for_solving(text, rational_zero(), domain, reading).has_value(),
                  scalar_analyze_side(domain, building, kX, terms).has_value())
            << spare << " units left";
        EXPECT_EQ(building, reading) << spare << " units left";
      }
    }
  }
}

TEST(ScalarSolve, Remainder) {
  std::uint64_t counter = 0;
  // x³ + 1 = x·(x² − 2) + 2x + 1.
  EXPECT_EQ(target_polynomial_remainder(polynomial({{3, "1"}, {0, "1"}}), polynomial({{2, "1"}, {0, "-2"}}), counter)
                .value(),
            polynomial({{1, "2"}, {0, "1"}}));
  // A dividend of lower degree than the divisor is already the remainder and comes back unchanged.
  EXPECT_EQ(target_polynomial_remainder(polynomial({{1, "3"}}), polynomial({{2, "1"}}), counter).value(),
            polynomial({{1, "3"}}));
  // 2x² − 4 is 2·(x² − 2), so nothing is left. The result must equal the polynomial without terms,
  // so cancelled powers may not stay behind as zero coefficients.
  EXPECT_EQ(target_polynomial_remainder(polynomial({{2, "2"}, {0, "-4"}}), polynomial({{2, "1"}, {0, "-2"}}), counter)
                .value(),
            TargetPolynomial{});
  // A divisor without terms is reported as an error, not divided by.
  EXPECT_EQ(target_polynomial_remainder(polynomial({{1, "1"}}), TargetPolynomial{}, counter).error(),
            math_error_with_code("check_failed", "A root equation is required."));
  // A division step needs one unit below the limit before it starts.
  counter = kExpansionLimit;
  const auto spent = target_polynomial_remainder(polynomial({{2, "1"}}), polynomial({{2, "1"}}), counter);
  ASSERT_FALSE(spent);
  EXPECT_EQ(spent.error().code, "computation_limit");
  // The refused step leaves the counter at the limit, not beyond it.
  EXPECT_EQ(counter, kExpansionLimit);
}

TEST(ScalarSolve, PickRationalRoot) {
  // With a = 1, b = −5 and s = 1 the candidates are (5 − 1)/2 = 2 and (5 + 1)/2 = 3, and the text
  // selects between them.
  EXPECT_EQ(scalar_pick_rational_root(q("1"), q("-5"), "2", q("1")).value(), q("2"));
  EXPECT_EQ(scalar_pick_rational_root(q("1"), q("-5"), "3", q("1")).value(), q("3"));
  // With a < 0 the minus root is the larger one.
  EXPECT_EQ(scalar_pick_rational_root(q("-1"), q("0"), "2", q("4")).value(), q("2"));
  EXPECT_EQ(scalar_pick_rational_root(q("-1"), q("0"), "-2", q("4")).value(), q("-2"));
}

}  // namespace
}  // namespace kelvra::core::scalar_solve_test
