#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "core/errors.h"

namespace kelvra::core {

// Set from another thread (the notebook service) when the student cancels a
// request; read by the computation at its next budget check. Shared because
// the request and every budget started for it must see the same flag, and the
// flag has to outlive whichever of them is dropped first.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// A caller-supplied test that answers true when the computation must stop,
// for callers whose cancellation lives somewhere other than a CancelFlag.
// Empty means absent.
using OutsideCancelHook = std::function<bool()>;

// The monotonic clock a budget reads its deadline against. An interface so
// tests can place "now" exactly on or just past the deadline instead of
// sleeping for two seconds.
class BudgetClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~BudgetClock() = default;
  virtual TimePoint now() const = 0;
};

// The process-wide steady clock; the default of every budget.
const BudgetClock& steady_budget_clock();

// General work steps of one computation: room to spare for anything a student
// writes by hand, yet a runaway rewrite stops on its own count, with a sentence
// that says so, rather than at the deadline.
inline constexpr std::uint64_t kBudgetStepLimit = 16'384;
// Data and probability engines: a million operations covers a classroom-sized
// table many times over and still fits well inside the time allowance.
inline constexpr std::uint64_t kBudgetDataOperationLimit = 1'000'000;
// Integer, probability and counting engines: the same million, for the same
// reason.
inline constexpr std::uint64_t kBudgetIntegerOperationLimit = 1'000'000;
// Sequence engine: visits of expression nodes while evaluating terms.
inline constexpr std::uint64_t kBudgetSequenceVisitLimit = 1'000'000;
// Sequence engine: whole terms evaluated; far more than a page can show, few
// enough that each term may cost thousands of visits.
inline constexpr std::uint64_t kBudgetSequenceTermLimit = 4'096;
// Probability traversals and predicate scans: outcomes enumerated one by one
// grow exponentially, so the walk is cut off by count rather than by time.
inline constexpr std::uint64_t kBudgetCandidateLimit = 100'000;
// Nodes produced by expanding user definitions. Definitions may refer to each
// other, so expansion can blow up geometrically; 1,024 nodes is already larger
// than anything that still reads as one line of working.
inline constexpr std::uint64_t kBudgetDefinitionNodeLimit = 1'024;
// Wall time of one computation: the student is waiting for the answer, and
// past two seconds a faster exact answer is not coming.
inline constexpr std::chrono::seconds kBudgetTimeAllowance{2};

// Counters only grow and never wrap: a huge charge must not turn into a small
// one. Engines that raise a counter directly use the same rule.
constexpr std::uint64_t budget_saturating_add(std::uint64_t counter, std::uint64_t amount) {
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(counter, amount, &sum)) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return sum;
}

// The work budget of one computation, used by one thread at a time and handed
// by reference to everything the computation calls. Never reset: a
// computation that needs a fresh allowance starts a fresh budget. Not
// copyable, since a copy would silently double the allowance; movable so it
// can be returned from the start functions and held by a request.
struct ComputationBudget {
  ComputationBudget() = default;
  ComputationBudget(const ComputationBudget&) = delete;
  ComputationBudget& operator=(const ComputationBudget&) = delete;
  ComputationBudget(ComputationBudget&&) = default;
  ComputationBudget& operator=(ComputationBudget&&) = default;
  ~ComputationBudget() = default;

  std::uint64_t steps = 0;                       // saturating
  std::uint64_t sequence_expression_visits = 0;  // raised by the sequence engine
  std::uint64_t data_operations = 0;             // saturating
  std::uint64_t integer_operations = 0;          // saturating
  std::uint64_t candidates = 0;                  // raised by the probability engine
  std::uint64_t sequence_term_evaluations = 0;   // raised by the sequence engine
  std::uint64_t definition_nodes = 0;

  CancelFlag cancel_flag;
  OutsideCancelHook outside_cancel_hook;
  BudgetClock::TimePoint deadline{};
  // Not owned; the clock outlives every budget made with it (the default is a
  // process-wide object).
  const BudgetClock* clock = nullptr;
};

// A new cancel flag, not set.
CancelFlag make_cancel_flag();

// A fresh budget with a private cancel flag: every counter 0, no outside hook,
// deadline = clock.now() + kBudgetTimeAllowance, fixed here and not at the
// first check.
ComputationBudget start_computation_budget(const BudgetClock& clock = steady_budget_clock());

// The same, sharing the caller's flag so that cancelling the request reaches
// the running computation. A null flag gets a private one, as above.
ComputationBudget start_cancelable_computation_budget(
    CancelFlag cancel_flag, const BudgetClock& clock = steady_budget_clock());

// A budget for one part of a larger computation, such as one case of a
// guide's check: counters of its own, and the whole's cancel flag, outside
// hook, clock and deadline, so the whole still stops in time.
ComputationBudget start_part_budget(const ComputationBudget& whole);

// The shared check, run at fixed points of every engine with the work done
// since the last check (0 for only the cancel and time tests). In order:
// cancel flag or outside hook -> "canceled"; amount added to steps
// (saturating); steps or definition nodes over their limits ->
// "computation_limit"; only then the clock, where an instant equal to the
// deadline still passes. A failure changes nothing but the steps counter.
MathOutcome<void> check_computation_budget(ComputationBudget& budget, std::uint64_t amount);

// Loops that check at every node read the clock on the 1st check and every
// 64th after it: reading it costs more than the node, and 64 nodes pass in
// microseconds, far inside any deadline.
inline constexpr std::uint64_t kBudgetClockInterval = 64;

// The shared check with a work amount of 0, for a loop that checks at every
// node and numbers its checks with `tick` (from 1): the cancel flag and hook
// every time, the full check on the ticks that leave remainder 1 modulo
// kBudgetClockInterval. Fails as check_computation_budget does.
//
// Engines tick at every node, so the tick that can pass without looking
// further (no hook, flag clear, not a clock tick) is answered inline; every
// other tick takes the full check.
MathOutcome<void> check_computation_budget_at_tick_in_full(ComputationBudget& budget, std::uint64_t tick);
inline MathOutcome<void> check_computation_budget_at_tick(ComputationBudget& budget, std::uint64_t tick) {
  if (tick % kBudgetClockInterval != 1 && !budget.outside_cancel_hook &&
      !budget.cancel_flag->load(std::memory_order_acquire)) [[likely]] {
    return {};
  }
  return check_computation_budget_at_tick_in_full(budget, tick);
}

// Add to their own counter and fail with their own sentence when it crosses
// its limit; the counter test comes before the shared check, so a canceled
// computation that also crossed the limit reports the limit.
MathOutcome<void> count_data_operations(ComputationBudget& budget, std::uint64_t amount);
// The same for a loop that charges at every step and numbers its steps with
// `tick` (from 1): the counter and its limit every time, then the shared
// check as check_computation_budget_at_tick makes it.
MathOutcome<void> count_data_operations_at_tick(ComputationBudget& budget, std::uint64_t amount,
                                                std::uint64_t tick);
// The integer counter's shared check runs whole at the first charge and
// whenever the counter passes a multiple of kBudgetClockInterval, and less
// the clock at every other charge.
MathOutcome<void> count_integer_operations(ComputationBudget& budget, std::uint64_t amount);
// The same for a loop that charges at every step and numbers its steps with
// `tick` (from 1): the counter and its limit every time, then the shared
// check as check_computation_budget_at_tick makes it.
MathOutcome<void> count_integer_operations_at_tick(ComputationBudget& budget, std::uint64_t amount,
                                                   std::uint64_t tick);
// One expanded definition node.
MathOutcome<void> count_definition_expansion(ComputationBudget& budget);

// Node visits of one logic walk (a proof check, a formula evaluated in a
// model). A million is far beyond any proof or model a student writes, and
// the walk stays well inside the two seconds at that size.
inline constexpr std::uint64_t kVisitBudgetLimit = 1'000'000;
// The deadline is tested on the 1st visit and every 128th after it, so the
// per-visit cost stays a counter increment and a couple of tests.
inline constexpr std::uint64_t kVisitBudgetClockInterval = 128;

// The budget of one walk over logic formulas and proofs: the walker charges
// one visit per node and stops at the first failure. A separate record from
// ComputationBudget because its limit, its sentences and its per-visit cost
// are different. Not copyable, for the same reason as ComputationBudget.
struct VisitBudget {
  VisitBudget() = default;
  VisitBudget(const VisitBudget&) = delete;
  VisitBudget& operator=(const VisitBudget&) = delete;
  VisitBudget(VisitBudget&&) = default;
  VisitBudget& operator=(VisitBudget&&) = default;
  ~VisitBudget() = default;

  OutsideCancelHook outside_cancel_hook;
  std::uint64_t visits = 0;
  std::uint64_t visit_limit = kVisitBudgetLimit;
  CancelFlag cancel_flag;
  BudgetClock::TimePoint deadline{};
  // Not owned, as in ComputationBudget.
  const BudgetClock* clock = nullptr;
};

// A fresh visit budget with a private cancel flag: no hook, 0 visits, the
// million-visit limit, deadline = clock.now() + kBudgetTimeAllowance.
VisitBudget start_visit_budget(const BudgetClock& clock = steady_budget_clock());

// The same, sharing the caller's flag so that cancelling the request stops
// the walk at its next visit. A null flag gets a private one.
VisitBudget start_cancelable_visit_budget(CancelFlag cancel_flag,
                                          const BudgetClock& clock = steady_budget_clock());

// Charges one visit, always, then in order: cancel flag or outside hook ->
// "canceled"; visits over the limit -> "limit_exceeded"; on the visits that
// leave remainder 1 modulo kVisitBudgetClockInterval, the clock at or past the
// deadline -> "limit_exceeded". A failed check keeps the visit counted.
//
// Walks charge every node they visit, so the visit that can pass without
// looking further (no hook, flag clear, under the limit, not a clock visit)
// is answered inline; every other visit takes the full check.
MathOutcome<void> check_visit_budget_in_full(VisitBudget& budget);
inline MathOutcome<void> check_visit_budget(VisitBudget& budget) {
  if (budget.visits < budget.visit_limit && budget.visits % kVisitBudgetClockInterval != 0 &&
      !budget.outside_cancel_hook && !budget.cancel_flag->load(std::memory_order_acquire)) [[likely]] {
    ++budget.visits;
    return {};
  }
  return check_visit_budget_in_full(budget);
}

// The error of a polynomial expansion that outgrows what the notebook supports
// (for example, exponents whose sum leaves the unsigned 32-bit range).
MathError work_limit_error();

}  // namespace kelvra::core
