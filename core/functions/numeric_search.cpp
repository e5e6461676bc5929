/*
 * Solves f(x) = c numerically: the entry function checks the window, turns bounds, target and
 * parameters into doubles, and hands them to one run that scans 1,025 points from left to right. A
 * sign change between neighbouring points is bisected only when the interval enclosure succeeds,
 * and zeros from the scan or a bisection pass through one recording step that filters them. Visits
 * and evaluations accumulate across these stages, so early work leaves less for later work. A
 * search_limit error becomes a partial answer inside the run, while other residual failures travel
 * out to the caller.
 */
#include "core/functions/numeric_search.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/functions/function_expr_json.h"
#include "core/functions/interval_enclosure.h"
#include "core/functions/real_domain.h"
#include "core/json/codec.h"

namespace kelvra::core {
namespace {

// The run compares error codes with this one to tell a spent cap, which keeps the candidates found
// so far, from a failure that discards them.
constexpr std::string_view kSearchLimitCode = "search_limit";

MathError search_limit_error(std::string_view message) { return math_error_with_code(kSearchLimitCode, message); }

bool search_is_zero(double residual) { return std::fabs(residual) <= kSearchResidualTolerance; }

// The state of one search: its counters, bindings and what it found so far.
struct SearchRun {
  const FunctionSpec& spec;
  const RealDomain& window;
  ComputationBudget& budget;
  // Parameters are entered once before the scan; the entry for the argument is overwritten at each
  // evaluated point.
  NumericBindings bindings;
  double target = 0;
  std::uint64_t visits = 0;
  std::uint64_t evaluations = 0;
  std::vector<SearchCandidate> candidates;
  bool partial = false;

  MathOutcome<std::optional<double>> residual(double x) {
    return functions_search_residual(spec, bindings, x, target, visits, evaluations, budget);
  }

  // Appends the candidate unless the window excludes it or it repeats one
  // already held; answers false once the candidate cap ends the scan.
  bool record(const SearchCandidate& candidate) {
    if (domain_contains_value_numeric(window, candidate.input, visits) &&
        !functions_candidate_is_near(candidates, candidate.input)) {
      candidates.push_back(candidate);
    }
    // Tested after the append, so the 64th candidate is kept, and partial becomes true even if the
    // window holds no further zero.
    if (candidates.size() >= kSearchCandidateLimit) {
      partial = true;
      return false;
    }
    return true;
  }

  // Narrows the sign change between (left, left_residual) and `right` whose
  // scan point left `pending` when it was a zero. Answers false when the
  // scan must stop.
  MathOutcome<bool> bisect(double left, double left_residual, double right, std::optional<SearchCandidate> pending) {
    double u = left;
    double h = right;
    double ru = left_residual;
    for (std::size_t step = 0; step < kSearchBisectionStepLimit; ++step) {
      const double m = (h - u) * 0.5 + u;
      auto rm = residual(m);
      if (!rm) {
        if (rm.error().code != kSearchLimitCode) return std::unexpected(std::move(rm.error()));
        partial = true;
        // A zero already in hand is saved before the cap ends the scan.
        if (pending) record(*pending);
        return false;
      }
      // Without a value at the midpoint neither half can be chosen, so narrowing ends and the
      // latest zero, if there is one, is recorded.
      if (!rm->has_value()) break;
      const double value = **rm;
      // A zero within tolerance does not end the loop by itself; later ones replace it until the
      // bracket is narrow too. For x² = 2 on [0, 4] a cell is 0.00390625 wide, the bracket first
      // falls below 1e-10 after 26 halvings, and the 27th midpoint is the answer.
      if (search_is_zero(value)) {
        pending = SearchCandidate{m, value};
        if (h - u <= kSearchInputTolerance) break;
      }
      // A product of zero moves h, so u keeps a nonzero residual of its first sign and the sign
      // change stays between u and h.
      if (ru * value <= 0) {
        h = m;
      } else {
        u = m;
        ru = value;
      }
    }
    // With no zero met, nothing is recorded and the scan goes on.
    return pending ? record(*pending) : true;
  }

  MathOutcome<void> scan(double lo, double hi) {
    std::optional<SearchCandidate> previous;
    for (std::size_t i = 0; i <= kSearchScanCells; ++i) {
      // A window of [-1, 1] puts i = 512 exactly on 0, while [-1, 2] steps over 0 between i = 341
      // and i = 342.
      const double x = static_cast<double>(i) * (hi - lo) / static_cast<double>(kSearchScanCells) + lo;
      auto r = residual(x);
      if (!r) {
        if (r.error().code != kSearchLimitCode) return std::unexpected(std::move(r.error()));
        // Running out is a success marked partial, so candidates recorded earlier still reach the
        // caller.
        partial = true;
        return {};
      }
      if (!r->has_value()) {
        // Forgetting the left neighbour keeps a gap in the domain from being read as a sign change
        // between its two sides.
        previous.reset();
        continue;
      }
      const SearchCandidate point{x, **r};
      std::optional<SearchCandidate> pending;
      // Held back rather than recorded at once, since a bisection ending at this point may replace
      // it with a narrowed input and only one of the two should be kept.
      if (search_is_zero(point.residual)) pending = point;
      bool go_on = true;
      if (previous && previous->residual * point.residual < 0) {
        const auto enclosure =
            functions_enclose_numeric(spec.body, spec.argument, previous->input, x, bindings, 0, visits);
        if (!enclosure) {
          // A pole or a break lies between the two points: no zero to narrow.
          if (pending) go_on = record(*pending);
        } else {
          auto bisected = bisect(previous->input, previous->residual, x, pending);
          if (!bisected) return std::unexpected(std::move(bisected.error()));
          go_on = *bisected;
        }
      } else if (pending) {
        go_on = record(*pending);
      }
      if (!go_on) return {};
      // Kept even when this point was a zero; if the next cell narrows to the same solution, the
      // separation test drops the repeat.
      previous = point;
    }
    return {};
  }
};

}  // namespace

// Found by the codec beside the candidate's type; written here alone.
const JsonRecord<SearchCandidate>& json_record(JsonType<SearchCandidate>) {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const JsonRecord<SearchCandidate> record(
      "SearchCandidate", JsonUnknownKeys::Skip,
      {json_field<&SearchCandidate::input>("input"), json_field<&SearchCandidate::residual>("residual")});
  return record;
}

namespace {

// The answer of a search, as the functions workspace shows it.
struct NumericalCandidates {
  std::string kind = "numericalCandidates";
  std::vector<SearchCandidate> candidates;
  // Nothing here sets this to true: a scan can step over zeros, so even a run that met no cap
  // proves no completeness.
  bool complete = false;
  RealDomain window;
  // The cell count is written out as text, so a change to kSearchScanCells needs a matching change
  // here.
  std::string algorithm = "1024-cell scan with continuity-screened bisection";
  double input_tolerance = kSearchInputTolerance;
  double residual_tolerance = kSearchResidualTolerance;
  std::uint64_t evaluations = 0;
  std::uint64_t node_visits = 0;
  bool partial = false;
  std::string diagnostic;
};

const JsonRecord<NumericalCandidates>& json_record(JsonType<NumericalCandidates>) {
  using C = NumericalCandidates;
  static const JsonRecord<C> record(
      "NumericalCandidates", JsonUnknownKeys::Skip,
      {json_field<&C::kind>("kind"), json_field<&C::candidates>("candidates"), json_field<&C::complete>("complete"),
       json_field<&C::window>("window"), json_field<&C::algorithm>("algorithm"),
       json_field<&C::input_tolerance>("inputTolerance"), json_field<&C::residual_tolerance>("residualTolerance"),
       json_field<&C::evaluations>("evaluations"), json_field<&C::node_visits>("nodeVisits"),
       json_field<&C::partial>("partial"), json_field<&C::diagnostic>("diagnostic")});
  return record;
}

}  // namespace

MathOutcome<std::optional<double>> functions_search_residual(const FunctionSpec& spec, NumericBindings& bindings,
                                                             double x, double target, std::uint64_t& visits,
                                                             std::uint64_t& evaluations, ComputationBudget& budget) {
  // The budget is checked before the caps, so its failure wins when both apply.
  if (auto checked = check_computation_budget(budget, 0); !checked) return std::unexpected(std::move(checked.error()));
  // A refused call returns before the counter moves, so a search that runs out reports exactly
  // 8,192 evaluations.
  if (evaluations >= kSearchEvaluationLimit || visits >= kSearchVisitLimit) {
    return std::unexpected(search_limit_error("The numerical search reached its budget."));
  }
  ++evaluations;
  if (!domain_contains_value_numeric(spec.domain, x, visits)) return std::optional<double>{};
  bindings.insert_or_assign(spec.argument, x);
  auto value = functions_evaluate_numeric(spec.body, bindings, visits);
  if (value) return std::optional<double>{*value - target};
  // Only the code changes, so that the run recognises the limit; the evaluator's sentence is kept.
  // Another evaluation failure, such as a zero divisor, just means no value at this point.
  if (value.error().code == kCodeComputationLimit) return std::unexpected(search_limit_error(value.error().message));
  return std::optional<double>{};
}

bool functions_candidate_is_near(const std::vector<SearchCandidate>& candidates, double x) {
  for (const auto& candidate : candidates) {
    if (std::fabs(candidate.input - x) < kSearchCandidateSeparation) return true;
  }
  return false;
}

MathOutcome<JsonBox> functions_search_candidates(const FunctionSpec& spec, const FunctionBindings& parameters,
                                                 const FunctionExpr& target, const RealDomain& window,
                                                 ComputationBudget& budget) {
  if (auto valid = domain_validate(window, budget); !valid) return std::unexpected(std::move(valid.error()));
  // The size is tested first because front() on an empty list is undefined behaviour.
  if (window.intervals.size() != 1 || !window.intervals.front().lower || !window.intervals.front().upper) {
    return std::unexpected(math_error_with_code("window_required", "Choose one finite input window."));
  }
  // The initializers are positional: the three zeros are target, visits and evaluations. The run
  // holds references to spec, window and budget, so it must not outlive this call.
  SearchRun run{spec, window, budget, {}, 0, 0, 0, {}, false};
  const Interval& interval = window.intervals.front();
  // Evaluated without bindings, so a bound cannot mention a parameter, and its visits already
  // count against the search.
  auto lo = functions_evaluate_numeric(**interval.lower, {}, run.visits);
  if (!lo) return std::unexpected(std::move(lo.error()));
  auto hi = functions_evaluate_numeric(**interval.upper, {}, run.visits);
  if (!hi) return std::unexpected(std::move(hi.error()));
  // The order test is a negation so that NaN, for which < is false, is rejected along with equal
  // or reversed bounds.
  if (std::fabs(*lo) > kSearchWindowBoundLimit || !(*lo < *hi) || std::fabs(*hi) > kSearchWindowBoundLimit) {
    return std::unexpected(math_error_with_code("window_required", "Choose increasing finite bounds within ±10¹²."));
  }
  auto c = functions_evaluate_numeric(target, {}, run.visits);
  if (!c) return std::unexpected(std::move(c.error()));
  run.target = *c;
  // Each parameter is evaluated with no bindings, so one cannot refer to another.
  for (const auto& [id, expression] : parameters) {
    auto value = functions_evaluate_numeric(expression, {}, run.visits);
    if (!value) return std::unexpected(std::move(value.error()));
    run.bindings.insert_or_assign(id, *value);
  }

  if (auto scanned = run.scan(*lo, *hi); !scanned) return std::unexpected(std::move(scanned.error()));
  // Catches a cancellation that arrives after the last residual was computed.
  if (auto checked = check_computation_budget(budget, 0); !checked) return std::unexpected(std::move(checked.error()));

  NumericalCandidates result;
  result.candidates = std::move(run.candidates);
  result.window = window;
  result.evaluations = run.evaluations;
  result.node_visits = run.visits;
  result.partial = run.partial;
  result.diagnostic = run.partial ? "The search budget was reached; coverage is partial."
                                  : "Candidates from a bounded numerical search. Completeness is unavailable.";
  return write_json_box(result);
}

}  // namespace kelvra::core
