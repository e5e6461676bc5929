/*
 * Checks functions_exact_range and functions_critical_points by turning each outcome, success or
 * failure, into one string and comparing it with a table entry. The first table goes the whole way
 * from a body in text through its admitted shape and expression domain. The second builds
 * AdmittedShape values by hand to reach the constant cases, and the third calls
 * functions_critical_points directly. Error codes and messages are part of the expected text, so
 * rewording a message in the code breaks these tests.
 */
#include "core/functions/exact_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/functions/admitted_shapes.h"
#include "core/functions/expression_domain.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_latex.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::core::exact_range_test {
namespace {

using namespace kelvra::core::testing;

// "image, monotone" or "image, not monotone" in LaTeX, or "code: message".
std::string range_text(const MathOutcome<ExactRange>& range) {
  if (!range) return range.error().code + ": " + range.error().message;
  return domain_format_latex(range->image) + (range->strictly_monotone ? ", monotone" : ", not monotone");
}

// The range of f(x) = body on the declared domain, as the properties
// analysis asks for it: with the body's own shape and expression domain.
std::string body_range(std::string_view body, std::string_view declared, bool totality_established) {
  // functions_exact_range reads only the domain of this spec; the body is needed for the shape and
  // the expression domain computed below.
  const FunctionSpec spec{.kind = "functionSpec",
                          .name = "f",
                          .argument = "x",
                          .body = fx_read(body),
                          .domain = fx_read_domain(declared),
                          .codomain = domain_whole_line()};
  // Any outcome other than "established" makes functions_exact_range intersect the declared domain
  // with the body's own.
  const Decision totality{totality_established ? "established" : "unavailable", "", nullptr};
  ComputationBudget budget = start_computation_budget();
  const auto shape = functions_admitted_shape(spec.body, "x", budget);
  // The plain strings returned for failed preparation match no expected value in the table, so
  // such a failure shows up as a mismatch.
  if (!shape) return "no shape";
  const auto natural = functions_expression_domain(spec.body, "x", budget);
  if (!natural || !*natural) return "no expression domain";
  return range_text(functions_exact_range(ExactRangeContext{totality, spec}, *shape, **natural, budget));
}

// Covers ends, turning points, limits and failures. For 3sin(2x) − 1 on [0, π] the inner image is
// [0, 2π], sin turns at π/2 and 3π/2 with values 1 and −1, and the outer part maps [−1, 1] to [−4,
// 2]. x² − 2x is (x − 1)² − 1, so [0, 3] has its turn inside at 1, while [1, 3] has it at an end
// and stays monotone. The square of 10^40 needs more than 256 bits, so that case must report an
// error.
TEST(FunctionsExactRange, ImagesOfAdmittedShapes) {
  const struct {
    const char* body;
    const char* declared;
    // With true, the declared domain is taken as it stands, so sqrt(x) on R is refused; with
    // false, sqrt(x) on [−1, 4] is first cut to where the body is defined.
    bool totality_established;
    std::string expected;
  } cases[] = {
      {"2x+1", "[0,1]", true, "[1,3], monotone"},
      {"0*x+1", "[0,1]", true, "[1,1], not monotone"},
      {"(x-1)^2", "R", true, "[0,\\infty), not monotone"},
      {"x^2-2x", "[0,3]", true, "[-1,3], not monotone"},
      // A critical point at an end is no turn.
      {"x^2-1", "[0,inf)", true, "[-1,\\infty), monotone"},
      {"x^2-2x", "[1,3]", true, "[-1,3], monotone"},
      {"sin(x)", "[0,pi/2]", true, "[0,1], monotone"},
      {"sin(x)", "[0,pi]", true, "[0,1], not monotone"},
      {"sin(x)", "(0,pi)", true, "(0,1], not monotone"},
      {"3sin(2x)-1", "[0,pi]", true, "[-4,2], not monotone"},
      {"sin(x)", "R", true, "[-1,1], not monotone"},
      {"cos(x)", "[0,inf)", true, "[-1,1], not monotone"},
      {"exp(x)", "(-inf,2]", true, "(0,\\operatorname{exp}\\left(2\\right)], monotone"},
      {"-exp(x)", "R", true, "(-\\infty,0), monotone"},
      {"exp(x)", "R\\{0}", true, "(0,1)\\cup (1,\\infty), not monotone"},
      {"2^x", "R", true, "(0,\\infty), monotone"},
      {"(1/2)^x", "[0,inf)", true, "(0,1], monotone"},
      {"log(x)", "(0,inf)", true, "\\mathbb{R}, monotone"},
      {"atan(x)", "[0,inf)", true, "[0,\\frac{1}{2} \\cdot \\pi), monotone"},
      {"atan(x)", "R", true, "(-\\frac{1}{2} \\cdot \\pi,\\frac{1}{2} \\cdot \\pi), monotone"},
      {"tan(x)", "(-pi/2,pi/2)", true, "\\mathbb{R}, monotone"},
      {"acos(x)", "[-1,1]", true, "[0,\\pi], monotone"},
      {"sqrt(x)", "[-1,4]", false, "[0,2], monotone"},
      {"sqrt(x)", "[-2,-1]", false, "\\varnothing, monotone"},
      {"tan(x)", "[0,pi]", true,
       "range_unavailable: Establish totality on the declared domain before computing its range."},
      {"sin(x)", "[1,2]", true, "comparison_unavailable: The exact range endpoint ordering is unresolved."},
      // A closed end whose value exceeds the exact arithmetic fails rather
      // than dropping out of the image.
      {"x^2", "[0,10^40]", true, "invalid_expression: This operation exceeds the 256-bit exact integer limit."},
      {"sqrt(x)", "R", true,
       "range_unavailable: Establish totality on the declared domain before computing its range."},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(body_range(test.body, test.declared, test.totality_established), test.expected)
        << test.body << " on " << test.declared;
  }
}

// Each constant shape must give a single closed point and no monotonicity: 3·exp(0) + 1 is 4, and
// 2·1^x is 2. The log case is refused because the declared [0, 1] contains 0, where log has no
// value.
TEST(FunctionsExactRange, DegenerateShapes) {
  const FunctionSpec spec{.kind = "functionSpec",
                          .name = "f",
                          .argument = "x",
                          .body = fx_read("x"),
                          .domain = fx_read_domain("[0,1]"),
                          .codomain = domain_whole_line()};
  const Decision established{"established", "", nullptr};
  const struct {
    const char* name;
    AdmittedShape shape;
    std::string expected;
  } cases[] = {
      {"linear without slope", AdmittedShape{"linear", fx_num(0), fx_num(1), fx_num(0), fx_num(5), std::nullopt},
       "[5,5], not monotone"},
      {"outer scale zero", AdmittedShape{"sin", fx_num(0), fx_num(1), fx_num(0), fx_num(2), std::nullopt},
       "[2,2], not monotone"},
      {"inner scale zero", AdmittedShape{"exp", fx_num(3), fx_num(0), fx_num(0), fx_num(1), std::nullopt},
       "[4,4], not monotone"},
      {"power of one", AdmittedShape{"power", fx_num(2), fx_num(1), fx_num(0), fx_num(0), fx_num(1)},
       "[2,2], not monotone"},
      {"no image on the whole line", AdmittedShape{"log", fx_num(1), fx_num(1), fx_num(0), fx_num(0), std::nullopt},
       "range_unavailable: Establish totality on the declared domain before computing its range."},
  };
  for (const auto& test : cases) {
    // A fresh budget for each case keeps the steps spent by one from failing the next.
    ComputationBudget budget = start_computation_budget();
    // The whole line passed as expression domain has no effect here, because totality is
    // established.
    EXPECT_EQ(range_text(
                  functions_exact_range(ExactRangeContext{established, spec}, test.shape, domain_whole_line(), budget)),
              test.expected)
        << test.name;
  }
}

std::string points_text(const MathOutcome<std::vector<FunctionExpr>>& points) {
  if (!points) return points.error().code + ": " + points.error().message;
  std::string text;
  for (const FunctionExpr& point : *points) text += (text.empty() ? "" : ", ") + exact_shape(point);
  // "none" makes a successful call without points visible in the table.
  return text.empty() ? "none" : text;
}

// Shows that membership, not just position, decides: cos keeps −π and π on the closed interval and
// drops them on the open one. sin on [0, 1] has no turn because π/2 is greater than 1, while [0,
// ∞) gives none because an end is missing. On [0, 1000] sin turns 318 times, and the call must
// fail with computation_limit, not return part of the list.
TEST(FunctionsCriticalPoints, TurningPointsInsideTheInterval) {
  const struct {
    const char* kind;
    const char* interval;
    std::string expected;
  } cases[] = {
      {"sin", "[0,2pi]", "(1/2 * pi), (3/2 * pi)"},
      {"cos", "[-pi,pi]", "(-1 * pi), 0, pi"},
      {"cos", "(-pi,pi)", "0"},
      {"sin", "[0,1]", "none"},
      {"sin", "[0,inf)", "none"},
      {"abs", "[-1,1]", "0"},
      {"square", "(0,1]", "none"},
      {"exp", "[-1,1]", "none"},
      {"sin", "[0,1000]", "computation_limit: The exact branch enumeration exceeds its bounded window."},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(points_text(functions_critical_points(test.kind, fx_read_domain(test.interval), budget)), test.expected)
        << test.kind << " on " << test.interval;
  }
}

}  // namespace
}  // namespace kelvra::core::exact_range_test
