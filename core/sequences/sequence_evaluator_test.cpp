/*
 * Pins down how sequence terms and expressions are evaluated: the values, the exact refusals and
 * the work charged for them. The SequenceTerm tests build an Operation, ask sequences_term for
 * indices in a chosen order, and tell remembered answers from recomputed ones by the meter's
 * counters and the evaluator's stores. A meter also charges the budget it was made from, so the
 * limit tests set either counter by hand to bring a limit within reach. The expression tests do
 * without an evaluator and hand sequences_evaluate_expression an index, parameters and a list of
 * earlier terms.
 */
#include "core/sequences/sequence_evaluator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "core/sequences/testing/sequence_builders.h"

namespace kelvra::core::sequence_evaluator_test {
namespace {

namespace se = sequence_expr;
namespace sd = sequence_definition;
using namespace sequence_testing;

// value() throws when the parts make no rational, so a mistyped constant stops the test instead of
// being evaluated.
SequenceExpr fraction(const char* numerator, const char* denominator) {
  return se::Rational{rational_from_parts(numerator, denominator).value()};
}


// Wraps a refusal in the same type as a result, so one EXPECT_EQ can compare either kind of
// outcome.
MathOutcome<BoundedRational> fails(const char* code, std::string message) {
  return std::unexpected(math_error_with_code(code, message));
}
MathOutcome<BoundedRational> is(std::int64_t value) { return rational_from_integer(value); }

// One operation: a fresh budget, its meter and an evaluator of the sequence.
struct Operation {
  explicit Operation(SequenceSpecification spec_in, ParameterValues parameters_in = {})
      : spec(std::move(spec_in)), parameters(std::move(parameters_in)) {}
  SequenceSpecification spec;
  ParameterValues parameters;
  // Members are initialised in declaration order, and each of these three is built from ones above
  // it: the meter from the budget, the evaluator from spec, parameters and meter. Reordering them
  // would hand over an object that does not exist yet.
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter{budget};
  SequenceEvaluator evaluator = sequences_new_evaluator(spec, parameters, meter);
};

TEST(SequenceTerm, FibonacciIsWalkedOnceAndRemembered) {
  // Both seeds are 1, so the terms run 1, 1, 2, 3, 5, 8 and term 10 is 89. Reaching it takes terms
  // 0 to 10, which is 11 evaluations with the seeds included.
  Operation op(spec_of(sd::Recurrence{{whole(1), whole(1)}, sequences_make_add(se::Previous{1}, se::Previous{2})}, 0));
  EXPECT_EQ(sequences_term(op.evaluator, 10), is(89));
  EXPECT_EQ(op.meter.term_evaluations, 11u);
  EXPECT_EQ(op.evaluator.computed_terms.size(), 11u);
  // Term 5 was passed on the way to term 10, so asking for it costs a single visit and no
  // evaluation.
  const std::uint64_t visits = op.meter.visits;
  EXPECT_EQ(sequences_term(op.evaluator, 5), is(8));
  EXPECT_EQ(op.meter.visits, visits + 1);
  EXPECT_EQ(op.meter.term_evaluations, 11u);
  EXPECT_EQ(op.budget.sequence_expression_visits, op.meter.visits);
  EXPECT_EQ(op.budget.sequence_term_evaluations, 11u);
  // The walk resumes after term 10: only terms 11 and 12 are new, which takes the count from 11 to
  // 13.
  EXPECT_EQ(sequences_term(op.evaluator, 12), is(233));
  EXPECT_EQ(op.meter.term_evaluations, 13u);
}

TEST(SequenceTerm, FailedRecurrenceTermBlocksLaterOnes) {
  // a_0 = 1, a_n = a_{n-1} / (n - 3): term 3 divides by zero.
  Operation op(spec_of(sd::Recurrence{{whole(1)}, se::Divide{se::Previous{1}, sequences_make_add(n(), whole(-3))}}, 0));
  const std::string division = "Division by zero at index 3.";
  // The walk gives 1, -1/2 and 1/2 for terms 0 to 2, then divides 1/2 by 3 - 3. The request that
  // runs into the failure gets the division error itself, although it asked for term 7.
  EXPECT_EQ(sequences_term(op.evaluator, 7), fails("undefined_expression", division));
  // The failure is remembered by now, so the same request names both the term asked for and the
  // term that blocks it.
  EXPECT_EQ(sequences_term(op.evaluator, 7),
            fails("undefined_expression", "Term 7 is blocked by term 3: " + division));
  EXPECT_EQ(sequences_term(op.evaluator, 3), fails("undefined_expression", division));
  EXPECT_EQ(sequences_term(op.evaluator, 2), rational_from_parts("1", "2"));
  // Terms 0 to 3 were evaluated once each. The repeated requests added nothing, and terms 4 to 7
  // were never tried.
  EXPECT_EQ(op.meter.term_evaluations, 4u);
}

TEST(SequenceTerm, ExplicitTermsAreRememberedInAnyOrder) {
  // a_n = 1 / (n - 2) from n = 1: term 2 divides by zero. Terms asked out of
  // order, a failure among them, are each computed once and answered alike
  // once the gaps before them close.
  Operation op(spec_of(sd::Explicit{se::Divide{whole(1), sequences_make_add(n(), whole(-2))}}, 1));
  const auto undefined = fails("undefined_expression", "Division by zero at index 2.");
  const std::vector<std::pair<std::int64_t, MathOutcome<BoundedRational>>> cases = {
      {5, rational_from_parts("1", "3")}, {2, undefined}, {1, is(-1)}, {4, rational_from_parts("1", "2")},
      {3, is(1)}, {6, rational_from_parts("1", "4")}};
  for (const auto& [index, expected] : cases) EXPECT_EQ(sequences_term(op.evaluator, index), expected) << index;
  EXPECT_EQ(op.meter.term_evaluations, 6u);
  // The second pass must give equal outcomes with the count still at 6, which shows that the
  // failure at index 2 is remembered just like a value.
  for (const auto& [index, expected] : cases) EXPECT_EQ(sequences_term(op.evaluator, index), expected) << index;
  EXPECT_EQ(op.meter.term_evaluations, 6u);
  // Indices 1 to 6 are all answered and leave no gap, so the six results, the failure included,
  // lie in dense_results and nothing is left waiting in the cache.
  EXPECT_EQ(op.evaluator.dense_results.size(), 6u);
  EXPECT_TRUE(op.evaluator.cache.empty());
}

TEST(SequenceTerm, DomainAndRecurrenceReach) {
  Operation explicit_op(spec_of(sd::Explicit{n()}, 3));
  EXPECT_EQ(sequences_term(explicit_op.evaluator, 2),
            fails("outside_domain", "Index 2 is outside the declared sequence domain."));
  // An explicit rule needs no predecessors, so a far index is evaluated directly, without a walk
  // from index 3.
  EXPECT_EQ(sequences_term(explicit_op.evaluator, 1'000'000'000'000), is(1'000'000'000'000));

  Operation list_op(spec_of(sd::Terms{{whole(4), whole(5)}}, 0, 1));
  EXPECT_EQ(sequences_term(list_op.evaluator, 1), is(5));
  EXPECT_EQ(sequences_term(list_op.evaluator, 2),
            fails("outside_domain", "Index 2 is outside the declared sequence domain."));
  // A list that lost its last index reads nothing past its end.
  Operation unended(spec_of(sd::Terms{{whole(4)}}, 0));
  EXPECT_EQ(sequences_term(unended.evaluator, std::numeric_limits<std::int64_t>::max()).error().code,
            "outside_domain");

  // a_5 = 0 and each step adds 1, so a_n = n - 5 and the value tells how many steps were taken.
  Operation counting(spec_of(sd::Recurrence{{whole(0)}, sequences_make_add(se::Previous{1}, whole(1))}, 5));
  // Term 5 + 4,096 needs 4,097 terms counting itself, one too many. Term 5 + 4,095 needs exactly
  // 4,096 and is answered below.
  EXPECT_EQ(sequences_term(counting.evaluator, 5 + 4'096),
            fails(kCodeComputationLimit.data(), "This recurrence needs more than 4,096 predecessor terms."));
  EXPECT_EQ(sequences_term(counting.evaluator, std::numeric_limits<std::int64_t>::max()).error().message,
            "This recurrence needs more than 4,096 predecessor terms.");
  // Both refusals came before the walk began, so nothing was charged and the whole allowance is
  // left for the next request.
  EXPECT_EQ(counting.meter.term_evaluations, 0u);
  EXPECT_EQ(sequences_term(counting.evaluator, 5 + 4'095), is(4'095));
}

TEST(SequenceTerm, TermEvaluationLimits) {
  // The 4,097th evaluation fails on the meter, however the requests spread.
  Operation op(spec_of(sd::Explicit{n()}, 0));
  // Only even indices are asked for, so 4,096 requests use up the allowance and leave index 1
  // still to be computed.
  for (std::int64_t i = 0; i < 4'096; ++i) ASSERT_EQ(sequences_term(op.evaluator, 2 * i), is(2 * i));
  const auto meter_limit =
      fails(kCodeComputationLimit.data(), "Evaluate at most 4,096 terms, including required predecessors and prefix terms.");
  EXPECT_EQ(sequences_term(op.evaluator, 1), meter_limit);
  // The refusal belongs to the meter and not to term 1, so it must not be stored as that term's
  // answer.
  EXPECT_FALSE(op.evaluator.cache.contains(1));
  // A remembered term needs no new evaluation and is still answered once the allowance is gone.
  EXPECT_EQ(sequences_term(op.evaluator, 8), is(8));

  // A second meter on the same budget meets the budget's own limit.
  SequenceMeter second(op.budget);
  // The new evaluator remembers nothing, so term 1 has to be counted. Its meter has room, but the
  // budget already carries 4,096 evaluations and refuses; the meter's own count then stays at 0.
  SequenceEvaluator again = sequences_new_evaluator(op.spec, op.parameters, second);
  EXPECT_EQ(sequences_term(again, 1),
            fails(kCodeComputationLimit.data(), "Sequence calculation reached 4,096 term evaluations."));
  EXPECT_EQ(second.term_evaluations, 0u);

  // A failed count is answered but is no failure of the recurrence; a limit
  // met inside a term's expression is.
  Operation recurrence(spec_of(sd::Recurrence{{whole(1)}, se::Multiply{whole(2), se::Previous{1}}}, 0));
  // Setting the counter by hand makes the very first term meet the limit, without 4,096
  // evaluations before it.
  recurrence.meter.term_evaluations = 4'096;
  EXPECT_EQ(sequences_term(recurrence.evaluator, 0), meter_limit);
  EXPECT_FALSE(recurrence.evaluator.failure);
  // With room on the meter again the same evaluator can go on, which works only because the
  // refused count left no failure behind.
  recurrence.meter.term_evaluations = 0;
  recurrence.meter.visits = kSequenceVisitLimit - 5;  // the limit falls inside the body of term 1
  const auto visits = fails(kCodeComputationLimit.data(), "The calculation reached one million expression visits.");
  EXPECT_EQ(sequences_term(recurrence.evaluator, 1), visits);
  ASSERT_TRUE(recurrence.evaluator.failure);
  EXPECT_EQ(recurrence.evaluator.failure->index, 1);
}

TEST(SequenceMeter, VisitLimitsAndCancel) {
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter(budget);
  // The budget stands at its limit while the meter is fresh, so the refusal can come only from the
  // budget. The meter has counted the visit by then: it shows 1 despite the error.
  budget.sequence_expression_visits = kBudgetSequenceVisitLimit;
  EXPECT_EQ(sequences_count_visit(meter).error().message,
            "Sequence calculation reached one million expression visits.");
  EXPECT_EQ(meter.visits, 1u);
  // Clearing the count takes the limit out of play, so the cancel flag is the one reason left to
  // refuse.
  budget.sequence_expression_visits = 0;
  budget.cancel_flag->store(true);
  EXPECT_EQ(sequences_count_visit(meter).error(), math_error_with_code("canceled", "The calculation was canceled."));
}

struct ExpressionCase {
  std::string name;
  SequenceExpr expression;
  MathOutcome<BoundedRational> expected;
  std::uint64_t visits;  // 0: not checked
};

TEST(SequenceEvaluateExpression, Table) {
  // 2^255 takes 256 bits and 2^256 takes 257, so the two large powers in the table lie on either
  // side of this bound.
  const std::string bound = "This operation exceeds the 256-bit exact integer limit.";
  // Each node visited costs one visit, so a power of two constants costs 3. 1,000,000 lies between
  // 2^19 and 2^20 and has 20 binary digits, which adds 20 rounds whatever the exponent's sign.
  // 1,000,001 is refused before the first round, so its count stays at 3.
  const std::vector<ExpressionCase> cases = {
      {"zero to the zero", se::IntegerPower{whole(0), whole(0)}, is(1), 3},
      {"zero to minus one", se::IntegerPower{whole(0), whole(-1)},
       fails("undefined_expression", "A negative power of zero is undefined."), 3},
      {"a million, twenty rounds", se::IntegerPower{whole(-1), whole(1'000'000)}, is(1), 3 + 20},
      {"minus a million", se::IntegerPower{whole(-1), whole(-1'000'000)}, is(1), 3 + 20},
      {"one past a million, no round", se::IntegerPower{whole(1), whole(1'000'001)},
       fails(kCodeComputationLimit.data(), "The exponent exceeds the finite calculation budget."), 3},
      {"exponent past 64 bits",
       se::IntegerPower{whole(1), se::Multiply{whole(std::numeric_limits<std::int64_t>::max()), whole(2)}},
       fails(kCodeComputationLimit.data(), "The exponent is too large."), 0},
      {"half exponent", se::IntegerPower{whole(4), fraction("1", "2")},
       fails("undefined_expression", "A sequence power needs an integer exponent."), 3},
      {"negative power", se::IntegerPower{fraction("2", "3"), whole(-3)}, rational_from_parts("27", "8"), 0},
      {"power past the bound", se::IntegerPower{whole(2), whole(256)}, fails(kCodeComputationLimit.data(), bound), 0},
      {"2^255 fits", se::IntegerPower{whole(2), whole(255)}, rational_from_parts(
           "57896044618658097711785492504343953926634992332820282019728792003956564819968", "1"), 0},
      {"index and negate", se::Negate{sequences_make_multiply(n(), whole(3))}, is(-21), 4},
      {"division by zero names the index", se::Divide{whole(1), sequences_make_add(n(), whole(-7))},
       fails("undefined_expression", "Division by zero at index 7."), 0},
      {"parameter", sequences_make_add(se::Parameter{"c"}, n()), is(10), 3},
      {"missing parameter", se::Parameter{"d_1"}, fails("missing_input", "Give an exact value for d_1."), 1},
      {"left failure stops the right", sequences_make_add(se::Parameter{"d"}, se::IntegerPower{whole(1), whole(8)}),
       fails("missing_input", "Give an exact value for d."), 2},
      {"previous outside a recurrence", se::Previous{1},
       fails("invalid_recurrence", "The required earlier term is missing."), 1},
  };
  // Only c has a value: at index 7 the sum is 3 + 7 = 10, while d and d_1 are missing. A failed
  // left operand keeps the right one from being visited, so that case costs 2, the add and the
  // parameter.
  const ParameterValues parameters = {{"c", rational_from_integer(3)}};
  for (const auto& c : cases) {
    // A fresh budget and meter for each case keep its visit count independent of the rows before
    // it.
    ComputationBudget budget = start_computation_budget();
    SequenceMeter meter(budget);
    EXPECT_EQ(sequences_evaluate_expression(c.expression, 7, parameters, {}, meter), c.expected) << c.name;
    if (c.visits != 0) {
      EXPECT_EQ(meter.visits, c.visits) << c.name;
    }
  }
}

TEST(SequenceEvaluateExpression, PreviousReachesBackFromTheEnd) {
  const std::vector<BoundedRational> earlier = {rational_from_integer(10), rational_from_integer(20),
                                                rational_from_integer(30)};
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter(budget);
  // Offsets count back from the end of the list: 1 is the last entry, 30, and 3 is the first, 10.
  EXPECT_EQ(sequences_evaluate_expression(se::Previous{1}, 3, {}, earlier, meter), is(30));
  EXPECT_EQ(sequences_evaluate_expression(se::Previous{3}, 3, {}, earlier, meter), is(10));
  // Offset 4 reaches before the first of the three terms, and offset 0 would mean the term being
  // computed, so both are refused.
  EXPECT_EQ(sequences_evaluate_expression(se::Previous{4}, 3, {}, earlier, meter).error().code,
            "invalid_recurrence");
  EXPECT_EQ(sequences_evaluate_expression(se::Previous{0}, 3, {}, earlier, meter).error().code,
            "invalid_recurrence");
}

}  // namespace
}  // namespace kelvra::core::sequence_evaluator_test
