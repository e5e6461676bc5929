#pragma once

// Exact evaluation of sequence terms. One operation makes one meter and one
// evaluator; the evaluator remembers every term it computed, so a window, its
// differences and its running sums compute each term once, and the meter
// bounds the whole operation, however its requests are spread.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/sequences/sequence_expr.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

// Expression visits of one operation: far more than any window of a page
// needs, few enough to finish well inside the time allowance.
inline constexpr std::uint64_t kSequenceVisitLimit = 1'000'000;
// Term evaluations of one operation, predecessors and prefix terms included.
inline constexpr std::uint64_t kSequenceTermEvaluationLimit = 4'096;
// A recurrence reaches at most this many terms past its first index, so its
// forward walk stays within one operation's term evaluations.
inline constexpr std::uint64_t kSequenceRecurrenceTermLimit = 4'096;
// Largest size of a whole exponent: twenty squaring rounds, and any base
// other than 0 and ±1 leaves the 256-bit bound long before.
inline constexpr std::int64_t kSequenceExponentLimit = 1'000'000;

// Index arithmetic that cannot wrap: a sum or difference of two signed 64-bit
// indices, or of an index and a count, is exact here and compared against
// the signed range before it becomes an index again.
__extension__ using SequenceWideIndex = __int128;

// The exact value of each parameter, by id, in byte order.
using ParameterValues = std::map<std::string, BoundedRational>;

// The work of one sequence operation. The budget's own sequence counters add
// up every meter of the same computation.
struct SequenceMeter {
  explicit SequenceMeter(ComputationBudget& budget_in) : budget(budget_in) {}

  ComputationBudget& budget;
  std::uint64_t visits = 0;
  std::uint64_t term_evaluations = 0;
};

// The recurrence term whose evaluation failed; every later term is blocked
// by it.
struct SequenceTermFailure {
  std::int64_t index = 0;
  std::string message;
  std::string code;
};

// What is known of one specification's terms during one operation. A
// recurrence's successes live in `computed_terms` (the terms first, first + 1,
// ... without gaps), which is their cache. Every other result, failures
// included, lives in `dense_results` while the results from the first kept
// position (the first index, unless the caller says otherwise) on have no
// gap (the common walk of windows and running sums, which a tree
// would spend an allocation and a search on per term), and in `cache` past
// the first gap; a result joins the dense run as soon as the gap before it
// closes. A deque, so a lent result stays where it is while the run grows.
//
// A caller that will never ask again for the terms before a position, nor for
// the prefix sums of fewer than some number of terms (a window far from the
// first index), says so with `kept_terms_from` and `kept_sums_from` before its
// first request: those values are then worked out on the way exactly as they
// would be otherwise, with the same visits and evaluations, but not kept, so
// the evaluator holds little more than what the caller reads.
struct SequenceEvaluator {
  const SequenceSpecification& spec;
  const ParameterValues& parameters;
  SequenceMeter& meter;
  std::vector<BoundedRational> computed_terms;
  // Entry k: the sum of the first prefix_sums_base + k terms, or the failure
  // that stopped it; entry 0 is 0 from the start.
  // A deque: a rational's move allocates and is not noexcept, so a growing
  // vector would copy every sum kept so far on each reallocation.
  std::deque<MathOutcome<BoundedRational>> prefix_sums;
  std::optional<SequenceTermFailure> failure;
  std::deque<MathOutcome<BoundedRational>> dense_results;
  std::map<std::int64_t, MathOutcome<BoundedRational>> cache;
  // Working values of a rule's nodes, one per depth, reused from term to
  // term; a deque, so a deeper node's slot never moves a shallower one.
  std::deque<BoundedRational> scratch;
  // Positions from the first index: `dense_results` begins at this one; an
  // explicit or listed term before it is not kept (unless `cache` has it).
  std::uint64_t kept_terms_from = 0;
  // Prefix sums of fewer terms are not kept but the walk's last one.
  std::uint64_t kept_sums_from = 0;
  // The number of terms the sum `prefix_sums[0]` adds up.
  std::uint64_t prefix_sums_base = 0;
  // A term that is not kept, lent until the next request.
  MathOutcome<BoundedRational> passing_term;
};

// A fresh evaluator: no terms, prefix sums [0], no failure, empty caches. The
// specification, parameters and meter must outlive it.
SequenceEvaluator sequences_new_evaluator(const SequenceSpecification& spec, const ParameterValues& parameters,
                                          SequenceMeter& meter);

// Term n: outside [first, last] refused; a cached result answered as it was;
// otherwise computed (a recurrence walks forward from its last computed term)
// and remembered.
MathOutcome<BoundedRational> sequences_term(SequenceEvaluator& evaluator, std::int64_t n);
// The same, the value lent from the evaluator's memory rather than copied;
// valid until the evaluator is next asked for a term.
MathOutcome<const BoundedRational*> sequences_term_view(SequenceEvaluator& evaluator, std::int64_t n);

// The value of one expression at index n; `earlier_terms` are the terms
// before the one being computed, oldest first (empty outside a recurrence).
// Each node costs one visit; the first failure ends the evaluation.
MathOutcome<BoundedRational> sequences_evaluate_expression(const SequenceExpr& expression, std::int64_t n,
                                                           const ParameterValues& parameters,
                                                           std::span<const BoundedRational> earlier_terms,
                                                           SequenceMeter& meter);

// base^exponent by squaring, one visit per round; exponents beyond
// ±kSequenceExponentLimit are refused before any product. 0^0 is 1.
MathOutcome<BoundedRational> sequences_integer_power(BoundedRational base, std::int64_t exponent,
                                                     SequenceMeter& meter);

// One expression visit on the meter and on the budget, then the shared check.
MathOutcome<void> sequences_count_visit(SequenceMeter& meter);
// One term evaluation (itself a visit); the meter's count is raised only once
// every test passed.
MathOutcome<void> sequences_count_term_evaluation(SequenceMeter& meter);

// A failure of an exact operation inside a term: the sequence engine reports
// the bound under computation_limit, with the operation's own sentence.
MathError sequences_exact_operation_error(const MathError& error);

}  // namespace kelvra::core
