#pragma once

// Numerical candidates for f(x) = c when the equation cannot be settled
// exactly: a fixed scan of one bounded window, then bisection of each sign
// change of f(x) - c that an interval enclosure shows to be free of poles and
// breaks. The answer lists inputs where the residual came within tolerance;
// it never claims that no other solution exists.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_spec.h"
#include "core/functions/numeric_eval.h"
#include "core/json/json_box.h"

namespace kelvra::core {

// Cells of the scan; the scan points are the cell ends, both window ends
// included. A power of two, so each scan point is an exact fraction of the
// window's width.
inline constexpr std::size_t kSearchScanCells = 1'024;
// Bisection steps for one sign change: enough to narrow a scan cell of the
// widest window to the input tolerance.
inline constexpr std::size_t kSearchBisectionStepLimit = 48;
// A residual at most this in absolute value counts as a zero.
inline constexpr double kSearchResidualTolerance = 1e-9;
// A bracket this narrow around a zero ends its bisection.
inline constexpr double kSearchInputTolerance = 1e-10;
// Candidates closer than this to a recorded one are the same solution.
inline constexpr double kSearchCandidateSeparation = 1e-7;
// Candidates one search returns; a periodic body past this is cut off.
inline constexpr std::size_t kSearchCandidateLimit = 64;
// Residual evaluations one search may make: the scan takes about an eighth,
// the rest is left for bisections.
inline constexpr std::uint64_t kSearchEvaluationLimit = 8'192;
// Node visits of one search, window bounds, target, parameters, enclosures
// and domain tests included: the same allowance as one plot.
inline constexpr std::uint64_t kSearchVisitLimit = kNumericVisitLimit;
// Largest absolute value of a window bound.
inline constexpr double kSearchWindowBoundLimit = 1e12;

// One candidate: an input and its residual f(x) - c.
struct SearchCandidate {
  double input = 0;
  double residual = 0;
  friend bool operator==(const SearchCandidate&, const SearchCandidate&) = default;
};

// The residual f(x) - c of the declared function's body at `x`, with `bindings` holding
// the parameters (the argument is set to `x` in them). Nothing when `x` lies
// outside the declared domain or the body does not evaluate there. Every call
// that gets past the caps counts one evaluation. Failures: search_limit when
// the evaluation or visit cap is reached (also when the evaluator runs out of
// visits, with its sentence), and those of the budget.
MathOutcome<std::optional<double>> functions_search_residual(const FunctionSpec& spec, NumericBindings& bindings,
                                                             double x, double target, std::uint64_t& visits,
                                                             std::uint64_t& evaluations, ComputationBudget& budget);

// Whether a recorded candidate lies closer than the separation to `x`.
bool functions_candidate_is_near(const std::vector<SearchCandidate>& candidates, double x);

// The candidates for spec(x) = target inside `window`, as the JSON object
// the functions workspace shows: kind "numericalCandidates", the candidates
// in the order found, complete always false, the window, the algorithm, both
// tolerances, the evaluations and node visits spent, partial and a
// diagnostic. Reaching a cap is not a failure: the object comes back with
// partial true. The object is answered in a box. Failures: those of
// domain_validate for the window;
// window_required when it is not one interval with two finite increasing
// bounds within the limit; those of numeric evaluation for a bound, the
// target or a parameter; those of the budget.
MathOutcome<JsonBox> functions_search_candidates(const FunctionSpec& spec, const FunctionBindings& parameters,
                                                 const FunctionExpr& target, const RealDomain& window,
                                                 ComputationBudget& budget);

}  // namespace kelvra::core
