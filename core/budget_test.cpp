/*
 * Drives both budget kinds through a hand-moved clock, so deadlines are hit or missed by exact
 * amounts and clock readings can be counted. A typical test starts a budget, charges it or sets
 * its flag, hook, counters or clock directly, then compares the reported error with a constant
 * that holds the expected code and sentence. Since several causes are often present at once, the
 * error that comes back also shows which test ran first. A budget keeps a pointer to its clock, so
 * the clock is declared before the budgets that read it.
 */
#include "core/budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace kelvra::core::budget_test {
namespace {

using std::chrono::nanoseconds;

// A clock that stands still until told otherwise and counts how often it is
// read, so deadline tests are exact and the "clock last" rule is observable.
class FakeClock final : public BudgetClock {
 public:
  TimePoint now() const override {
    ++reads;
    return instant;
  }

  // One hour past the epoch, so a default deadline, which is the epoch itself, already lies in the
  // past. A budget whose deadline was never set would therefore fail its first clock test instead
  // of passing by luck.
  TimePoint instant{std::chrono::hours(1)};
  // Mutable because now() is const in the interface. Starting a budget is itself one reading, as
  // the deadline is computed from it, so tests compare with a count taken after the start or set
  // this back to 0.
  mutable int reads = 0;
};

const MathError kCanceled{"canceled", "The calculation was canceled."};
// The limit constants from here to kNodeLimit share one code, so only the sentence tells which
// limit was reached. This one serves the step limit, the deadline and a node count found over its
// limit by the shared check.
const MathError kGeneralLimit{"computation_limit",
                              "The exact calculation reached its work or time limit."};
const MathError kDataLimit{"computation_limit", "Data calculation reached one million operations."};
const MathError kIntegerLimit{"computation_limit",
                              "Integer calculation reached one million operations."};
const MathError kNodeLimit{"computation_limit", "Definition expansion exceeds 1,024 nodes."};

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The error of a check, or a marker that cannot match any real error when
// the check passed, so a wrong pass fails cleanly instead of reading error()
// of a success.
MathError check_failure(const MathOutcome<void>& outcome) {
  // Returns a copy, so the temporary outcome of a check can be passed straight in.
  return outcome ? MathError{"(passed)", ""} : outcome.error();
}

TEST(ComputationBudgetTest, StartsEmptyWithItsOwnFlagAndATwoSecondDeadline) {
  FakeClock clock;
  ComputationBudget first = start_computation_budget(clock);
  ComputationBudget second = start_computation_budget(clock);

  EXPECT_EQ(first.steps, 0u);
  EXPECT_EQ(first.sequence_expression_visits, 0u);
  EXPECT_EQ(first.data_operations, 0u);
  EXPECT_EQ(first.integer_operations, 0u);
  EXPECT_EQ(first.candidates, 0u);
  EXPECT_EQ(first.sequence_term_evaluations, 0u);
  EXPECT_EQ(first.definition_nodes, 0u);
  EXPECT_FALSE(first.outside_cancel_hook);
  ASSERT_NE(first.cancel_flag, nullptr);
  EXPECT_FALSE(first.cancel_flag->load());
  // A count of 1 proves that the budget alone holds the flag, so nothing else can cancel it.
  EXPECT_EQ(first.cancel_flag.use_count(), 1);
  EXPECT_EQ(first.deadline, clock.instant + std::chrono::seconds(2));

  // Independent flags and counters.
  first.cancel_flag->store(true);
  // Charging the second budget while the first is canceled shows both separations at once: the
  // second still passes, and its 10 steps do not appear in the first.
  ASSERT_TRUE(check_computation_budget(second, 10).has_value());
  EXPECT_EQ(check_failure(check_computation_budget(first, 0)), kCanceled);
  EXPECT_EQ(first.steps, 0u);
}

TEST(ComputationBudgetTest, DefaultClockIsTheSteadyClock) {
  // A running clock allows no exact comparison, so the start is bracketed by two readings, and the
  // deadline must lie between them once two seconds are added to each.
  const auto before = std::chrono::steady_clock::now();
  ComputationBudget budget = start_computation_budget();
  const auto after = std::chrono::steady_clock::now();
  EXPECT_GE(budget.deadline, before + std::chrono::seconds(2));
  EXPECT_LE(budget.deadline, after + std::chrono::seconds(2));
  EXPECT_TRUE(check_computation_budget(budget, 1).has_value());
}

TEST(ComputationBudgetTest, StepLimitIsInclusiveAndAccumulatesAcrossChecks) {
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  // 16,000 + 384 is exactly 16,384, and a counter equal to its limit still passes; the zero charge
  // that follows tests the same total again without moving it.
  ASSERT_TRUE(check_computation_budget(budget, 16'000).has_value());
  ASSERT_TRUE(check_computation_budget(budget, 384).has_value());
  EXPECT_EQ(budget.steps, 16'384u);
  EXPECT_TRUE(check_computation_budget(budget, 0).has_value());

  EXPECT_EQ(check_failure(check_computation_budget(budget, 1)), kGeneralLimit);
  EXPECT_EQ(budget.steps, 16'385u);
  // Over the limit for good: even a zero charge fails from now on.
  EXPECT_EQ(check_failure(check_computation_budget(budget, 0)), kGeneralLimit);
}

TEST(ComputationBudgetTest, HugeAmountSaturatesInsteadOfWrapping) {
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  ASSERT_TRUE(check_computation_budget(budget, 5).has_value());
  // 5 + max would wrap to 4 without saturation and pass.
  EXPECT_EQ(check_failure(check_computation_budget(budget, kMax)), kGeneralLimit);
  // The counter stays at the maximum through a second huge charge, so a budget that has overflowed
  // can never come back under its limit.
  EXPECT_EQ(budget.steps, kMax);
  EXPECT_EQ(check_failure(check_computation_budget(budget, kMax)), kGeneralLimit);
  EXPECT_EQ(budget.steps, kMax);

  // The data counter is only 1 here, so its own limit passes and the shared check reports the
  // exhausted steps. The next charge takes the data counter to the maximum, and its own sentence
  // wins because that limit is tested first.
  EXPECT_EQ(check_failure(count_data_operations(budget, 1)), kGeneralLimit);
  EXPECT_EQ(check_failure(count_data_operations(budget, kMax)), kDataLimit);
  EXPECT_EQ(budget.data_operations, kMax);
}

TEST(ComputationBudgetTest, CancelComesFirstAndLeavesCountersAndClockAlone) {
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  budget.cancel_flag->store(true);
  const int reads_after_start = clock.reads;

  EXPECT_EQ(check_failure(check_computation_budget(budget, 0)), kCanceled);
  // Cancel beats a charge that would also cross the step limit, and the
  // charge is not recorded.
  EXPECT_EQ(check_failure(check_computation_budget(budget, kMax)), kCanceled);
  EXPECT_EQ(budget.steps, 0u);
  // Cancel also beats a passed deadline.
  clock.instant += std::chrono::hours(1);
  EXPECT_EQ(check_failure(check_computation_budget(budget, 0)), kCanceled);
  // The clock has not been read since the start, so the cancel was answered before the deadline
  // was considered, not merely given priority afterwards.
  EXPECT_EQ(clock.reads, reads_after_start);
}

TEST(ComputationBudgetTest, ClockIsReadOnlyAfterTheCounterTestsPass) {
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  // Drops the reading made by the start, so the counts below belong to the checks alone.
  clock.reads = 0;
  ASSERT_TRUE(check_computation_budget(budget, 1).has_value());
  EXPECT_EQ(clock.reads, 1);
  // One step is already charged, so adding 16,384 gives 16,385, one over the limit. The check
  // fails there and the clock count stays at 1.
  ASSERT_FALSE(check_computation_budget(budget, kBudgetStepLimit).has_value());
  EXPECT_EQ(clock.reads, 1);
}

TEST(ComputationBudgetTest, DeadlineItselfPassesAndOneNanosecondLaterFails) {
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  // The deadline is fixed at start, not at the first check.
  clock.instant += std::chrono::seconds(2);
  // Now equals the deadline exactly, which still counts as in time; one nanosecond more is the
  // smallest step that can fail.
  EXPECT_TRUE(check_computation_budget(budget, 0).has_value());
  clock.instant += nanoseconds(1);
  EXPECT_EQ(check_failure(check_computation_budget(budget, 0)), kGeneralLimit);
  // However little work was done.
  EXPECT_EQ(budget.steps, 0u);
}

TEST(ComputationBudgetTest, TickedCheckReadsTheClockEvery64thTickAndTheFlagAlways) {
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  // With the deadline already past, a tick can pass only if it does not look at the clock. Ticks 2
  // and 64 leave remainders 2 and 0 modulo 64 and pass; 65 and 1 leave remainder 1 and fail.
  clock.instant = budget.deadline + nanoseconds(1);
  const int reads = clock.reads;
  EXPECT_TRUE(check_computation_budget_at_tick(budget, 2).has_value());
  EXPECT_TRUE(check_computation_budget_at_tick(budget, 64).has_value());
  EXPECT_EQ(clock.reads, reads);
  EXPECT_EQ(check_failure(check_computation_budget_at_tick(budget, 65)), kGeneralLimit);
  EXPECT_EQ(check_failure(check_computation_budget_at_tick(budget, 1)), kGeneralLimit);
  budget.cancel_flag->store(true);
  // Tick 2 passed above with the same late clock, so the new failure comes from the flag, which is
  // tested on the ticks that skip the clock too.
  EXPECT_EQ(check_failure(check_computation_budget_at_tick(budget, 2)), kCanceled);
}

TEST(ComputationBudgetTest, TickedIntegerChargeCountsEveryTimeAndReadsTheClockOnTicks) {
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  clock.instant = budget.deadline + nanoseconds(1);
  const int reads = clock.reads;
  // The charge is 3 and the tick is 2: the counter moves to 3 although the clock is left unread
  // and the deadline has passed.
  EXPECT_TRUE(count_integer_operations_at_tick(budget, 3, 2).has_value());
  EXPECT_EQ(budget.integer_operations, 3u);
  EXPECT_EQ(clock.reads, reads);
  EXPECT_EQ(check_failure(count_integer_operations_at_tick(budget, 3, 65)), kGeneralLimit);
  // The counter's own limit comes first, on any tick.
  budget.integer_operations = kBudgetIntegerOperationLimit;
  // One more than the limit fails on tick 2, which reads no clock, so the counter's limit does not
  // wait for a clock tick.
  EXPECT_EQ(check_failure(count_integer_operations_at_tick(budget, 1, 2)), kIntegerLimit);
}

TEST(ComputationBudgetTest, SharedFlagCancelsEveryBudgetMadeWithIt) {
  FakeClock clock;
  CancelFlag flag = make_cancel_flag();
  ComputationBudget first = start_cancelable_computation_budget(flag, clock);
  ComputationBudget second = start_cancelable_computation_budget(flag, clock);
  // Three owners: the local flag and one in each budget. A budget with a flag of its own would
  // leave this lower, and the store below would not reach it.
  EXPECT_EQ(flag.use_count(), 3);
  ASSERT_TRUE(check_computation_budget(first, 0).has_value());
  ASSERT_TRUE(check_computation_budget(second, 0).has_value());

  flag->store(true);
  EXPECT_EQ(check_failure(check_computation_budget(first, 0)), kCanceled);
  EXPECT_EQ(check_failure(check_computation_budget(second, 0)), kCanceled);

  // A null flag is not shared with anyone but still works.
  ComputationBudget own = start_cancelable_computation_budget(nullptr, clock);
  ASSERT_NE(own.cancel_flag, nullptr);
  EXPECT_TRUE(check_computation_budget(own, 0).has_value());
}

TEST(ComputationBudgetTest, OutsideHookCancelsLikeTheFlag) {
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  bool stop = false;
  int calls = 0;
  // Captures by reference, so changing stop later changes the hook's answer without installing it
  // again.
  budget.outside_cancel_hook = [&] {
    ++calls;
    return stop;
  };
  EXPECT_TRUE(check_computation_budget(budget, 1).has_value());
  EXPECT_EQ(calls, 1);

  stop = true;
  EXPECT_EQ(check_failure(check_computation_budget(budget, kMax)), kCanceled);
  // Still the 1 step from the passing check: a charge refused by the hook is not recorded, just as
  // with the flag.
  EXPECT_EQ(budget.steps, 1u);
  EXPECT_EQ(check_failure(count_integer_operations(budget, 1)), kCanceled);
}

// The data and integer counters follow the same rules with their own
// sentences; one table covers both.
struct OperationCounterCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits or underscores.
  const char* name;
  MathOutcome<void> (*count)(ComputationBudget&, std::uint64_t);
  // A pointer to member, so one test body can read whichever counter the function raises. It must
  // name the same counter that count charges.
  std::uint64_t ComputationBudget::*counter;
  const MathError* limit_error;
};

class OperationCounterTest : public ::testing::TestWithParam<OperationCounterCase> {};

TEST_P(OperationCounterTest, MillionPassesAndOneMoreFailsWithItsOwnSentence) {
  const OperationCounterCase& c = GetParam();
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  // 999,999 + 1 lands exactly on the limit and passes; the next charge fails but stays counted,
  // leaving 1,000,001.
  ASSERT_TRUE(c.count(budget, 999'999).has_value());
  ASSERT_TRUE(c.count(budget, 1).has_value());
  EXPECT_EQ(budget.*c.counter, 1'000'000u);
  EXPECT_EQ(check_failure(c.count(budget, 1)), *c.limit_error);
  EXPECT_EQ(budget.*c.counter, 1'000'001u);
  // The counter carries no step charge of its own.
  EXPECT_EQ(budget.steps, 0u);
}

TEST_P(OperationCounterTest, CounterTestComesBeforeCancelButCancelStillStopsUnderIt) {
  const OperationCounterCase& c = GetParam();
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  budget.cancel_flag->store(true);
  EXPECT_EQ(check_failure(c.count(budget, 10)), kCanceled);
  // This also proves that the canceled charge of 10 was kept. A million alone would equal the
  // limit, pass it and report the cancel; with the 10 the total is 1,000,010 and the limit answers
  // first.
  EXPECT_EQ(check_failure(c.count(budget, 1'000'000)), *c.limit_error);
}

TEST_P(OperationCounterTest, RunsTheSharedCheckWhenUnderItsLimit) {
  const OperationCounterCase& c = GetParam();
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  // Set directly, so the failure can only come from the shared check: the operation counter itself
  // holds just 1.
  budget.steps = kBudgetStepLimit + 1;
  EXPECT_EQ(check_failure(c.count(budget, 1)), kGeneralLimit);
  // Steps return to 0 so that only the clock, now one second past the deadline, can fail the next
  // charge. That charge takes the counter from 1 to 65, across the multiple 64 at which the
  // integer counter's check includes the clock.
  budget.steps = 0;
  clock.instant += std::chrono::seconds(3);
  // Far enough to pass the integer counter's next clock reading.
  EXPECT_EQ(check_failure(c.count(budget, kBudgetClockInterval)), kGeneralLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, OperationCounterTest,
    ::testing::Values(OperationCounterCase{"data", &count_data_operations,
                                           &ComputationBudget::data_operations, &kDataLimit},
                      OperationCounterCase{"integer", &count_integer_operations,
                                           &ComputationBudget::integer_operations, &kIntegerLimit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComputationBudgetTest, NodeLimitFailsWithItsSentenceThenPoisonsPlainChecks) {
  FakeClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  for (int node = 1; node <= 1'024; ++node) {
    ASSERT_TRUE(count_definition_expansion(budget).has_value()) << "node " << node;
  }
  // Exactly 1,024 nodes still pass the shared check, which compares the node count with the same
  // inclusive limit.
  EXPECT_TRUE(check_computation_budget(budget, 0).has_value());
  EXPECT_EQ(check_failure(count_definition_expansion(budget)), kNodeLimit);
  EXPECT_EQ(budget.definition_nodes, 1'025u);
  // The failed expansion stays counted, so the shared check finds 1,025 nodes from now on and
  // every later check of this budget fails, even a data charge of 0.
  EXPECT_EQ(check_failure(check_computation_budget(budget, 0)), kGeneralLimit);
  EXPECT_EQ(check_failure(count_data_operations(budget, 0)), kGeneralLimit);
}

TEST(ComputationBudgetTest, ExpansionLimitError) {
  EXPECT_EQ(work_limit_error(),
            math_error_with_code("computation_limit",
                                 "This expression requires more symbolic expansion than the "
                                 "current notebook supports."));
}

// The visit budget has its own wording: computation here, calculation in kCanceled. Its count and
// deadline errors share the code limit_exceeded and differ only in the sentence.
const MathError kVisitCanceled{"canceled", "The computation was canceled."};
const MathError kVisitLimit{"limit_exceeded", "The node-visit budget was reached."};
const MathError kVisitDeadline{"limit_exceeded", "The two-second computation deadline was reached."};

TEST(VisitBudgetTest, StartsEmptyWithTheMillionLimitAndATwoSecondDeadline) {
  FakeClock clock;
  const CancelFlag flag = make_cancel_flag();
  const VisitBudget shared = start_cancelable_visit_budget(flag, clock);
  EXPECT_EQ(shared.visits, 0U);
  EXPECT_EQ(shared.visit_limit, 1'000'000U);
  EXPECT_EQ(shared.cancel_flag, flag);
  EXPECT_FALSE(shared.outside_cancel_hook);
  EXPECT_EQ(shared.deadline, clock.instant + std::chrono::seconds(2));

  const VisitBudget own = start_visit_budget(clock);
  ASSERT_NE(own.cancel_flag, nullptr);
  EXPECT_NE(own.cancel_flag, flag);
  EXPECT_NE(start_cancelable_visit_budget(nullptr, clock).cancel_flag, nullptr);
}

TEST(VisitBudgetTest, MillionthVisitPassesAndTheNextFailsAndStaysCounted) {
  FakeClock clock;
  VisitBudget budget = start_visit_budget(clock);
  // The clock stands still, so the readings at visits 1, 129, 257 and so on never meet the
  // deadline and the count alone can end the walk.
  for (std::uint64_t visit = 1; visit <= 1'000'000; ++visit) {
    ASSERT_TRUE(check_visit_budget(budget)) << visit;
  }
  EXPECT_EQ(check_failure(check_visit_budget(budget)), kVisitLimit);
  EXPECT_EQ(budget.visits, 1'000'001U);
  EXPECT_EQ(check_failure(check_visit_budget(budget)), kVisitLimit);
}

TEST(VisitBudgetTest, CancelIsSeenFirstEvenPastTheLimitAndTheDeadline) {
  FakeClock clock;
  const CancelFlag flag = make_cancel_flag();
  VisitBudget budget = start_cancelable_visit_budget(flag, clock);
  // Cancel, count and deadline would all fail this visit, so the error returned shows which is
  // tested first.
  budget.visits = 5'000'000;
  clock.instant += std::chrono::hours(1);
  flag->store(true);
  const int reads_before = clock.reads;
  EXPECT_EQ(check_failure(check_visit_budget(budget)), kVisitCanceled);
  // Unlike the steps of a ComputationBudget, a visit is counted even when the cancel refuses it.
  EXPECT_EQ(budget.visits, 5'000'001U);
  EXPECT_EQ(clock.reads, reads_before);

  // Started after the clock was moved, so its deadline is still two seconds ahead and only the
  // hook can stop it.
  VisitBudget hooked = start_visit_budget(clock);
  hooked.outside_cancel_hook = [] { return true; };
  EXPECT_EQ(check_failure(check_visit_budget(hooked)), kVisitCanceled);
}

TEST(VisitBudgetTest, DeadlineIsSeenAtTheNextVisitOneModulo128) {
  FakeClock clock;
  VisitBudget budget = start_visit_budget(clock);
  ASSERT_TRUE(check_visit_budget(budget));  // visit 1 reads the clock
  EXPECT_EQ(clock.reads, 2);                // start + visit 1
  clock.instant = budget.deadline;          // the deadline itself already fails
  // Visits 2 to 128 pass with the deadline already reached because none reads the clock. The next
  // starts with 128 visits counted, a multiple of 128, so it leaves the inline path and reads the
  // clock as visit 129.
  for (std::uint64_t visit = 2; visit <= 128; ++visit) {
    ASSERT_TRUE(check_visit_budget(budget)) << visit;
  }
  EXPECT_EQ(clock.reads, 2);
  EXPECT_EQ(check_failure(check_visit_budget(budget)), kVisitDeadline);  // visit 129
  EXPECT_EQ(clock.reads, 3);
}

TEST(VisitBudgetTest, DeadlineAlreadyPastFailsTheFirstVisit) {
  FakeClock clock;
  VisitBudget budget = start_visit_budget(clock);
  clock.instant += std::chrono::seconds(2);
  // The first visit is a clock visit, so a walk that starts late stops at once instead of running
  // 128 nodes first. Now equals the deadline here, which fails a visit budget though it would pass
  // a ComputationBudget.
  EXPECT_EQ(check_failure(check_visit_budget(budget)), kVisitDeadline);
  EXPECT_EQ(budget.visits, 1U);
}

}  // namespace
}  // namespace kelvra::core::budget_test
