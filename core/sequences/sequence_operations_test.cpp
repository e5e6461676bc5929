/*
 * Runs whole sequence requests and compares the printed JSON, or the returned error, with exact
 * expected text. Most tests go through run, which reads the arguments and evaluates on a new
 * budget, while two small helpers build the JSON of exact and failed results. One test checks
 * windows against rows worked out one by one, down to the evaluation counters on the budget. The
 * last test calls the prefix sum directly on evaluators it builds, because it depends on what an
 * evaluator remembers between calls.
 */
#include "core/sequences/sequence_operations.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/format.h"
#include "core/sequences/term_result.h"
#include "core/sequences/testing/sequence_builders.h"

namespace kelvra::core::sequence_operations_test {
namespace {

namespace se = sequence_expr;
namespace sd = sequence_definition;
using namespace sequence_testing;
using nlohmann::json;



// Each call starts its own budget, so the 4,096 evaluations one request may spend never run short
// because of an earlier request in the same test. Reading the arguments can't fail here: unusable
// ones show up as the error of the evaluated operation.
MathOutcome<json> run(const SequenceSpecification& spec, std::string_view operation, const json& arguments,
                      const ParameterValues& parameters = {}) {
  ComputationBudget budget = start_computation_budget();
  return sequences_evaluate_operation(spec, parameters, operation, read_sequence_arguments(arguments), budget);
}

// Builds the printed result of a whole number: for 3 the approximation is 3.0, the latex is 3 and
// the value is 3 over 1. The keys stand in alphabetical order because the comparison is on text
// and the answer's keys are sorted. Fractions can't be written with it, as the denominator is
// fixed at 1.
std::string exact(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return R"({"approximation":)" + digits + R"(.0,"latex":")" + digits + R"(","status":"exact","value":{"denominator":"1","numerator":")" +
         digits + R"("}})";
}
// The three texts are pasted in without JSON escaping, so a message with a quote or a backslash
// would not match the printed answer.
std::string failed(const std::string& status, const std::string& code, const std::string& message) {
  return R"({"diagnostic":{"code":")" + code + R"(","message":")" + message + R"("},"status":")" + status + R"("})";
}

TEST(SequenceOperation, TermsWindowWholeAnswer) {
  // a_n = n from 1, rows 0 to 2: before the domain, the first term, one more.
  const auto answer = run(spec_of(sd::Explicit{n()}, 1), "sequence_terms", {{"fromIndex", 0}, {"count", 3}});
  // Reading the value of an outcome that holds an error is undefined behaviour, so the test has to
  // stop here instead of carrying on as an EXPECT would.
  ASSERT_TRUE(answer) << answer.error();
  const std::string outside = failed("outsideDomain", "outside_domain", "Index 0 is outside the declared sequence domain.");
  // Index 0 has no term, so its difference repeats the term's failure while its prefix sum gives a
  // message of its own. Index 1 is the first term: the difference is null, not a failure, because
  // there is no predecessor. Index 2 gives 2 - 1 = 1 and 1 + 2 = 3.
  EXPECT_EQ(print_json_value(*answer),
            R"({"first":1,"kind":"terms","last":null,"rows":[)"
            R"({"difference":)" + outside + R"(,"n":0,"prefixSum":)" +
                failed("outsideDomain", "outside_domain", "The index precedes the first term.") + R"(,"term":)" + outside + "},"
            R"({"difference":null,"n":1,"prefixSum":)" + exact(1) + R"(,"term":)" + exact(1) + "},"
            R"({"difference":)" + exact(1) + R"(,"n":2,"prefixSum":)" + exact(3) + R"(,"term":)" + exact(2) + "}]}");
  // A count of 0 is a valid request: it succeeds, and rows is an empty array rather than null.
  EXPECT_EQ(print_json_value(*run(spec_of(sd::Explicit{n()}, 0), "sequence_terms", {{"fromIndex", 0}, {"count", 0}})),
            R"({"first":0,"kind":"terms","last":null,"rows":[]})");
}

TEST(SequenceOperation, WindowsPastTheEndAndPastTheBudget) {
  const auto list = run(spec_of(sd::Terms{{whole(4), whole(5)}}, 0, 1), "sequence_terms", {{"fromIndex", 1}, {"count", 2}});
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["last"], 1);
  // The window starts at 1, so this row is index 2, one past the end of the two-term list.
  const json& after = (*list)["rows"][1];
  EXPECT_EQ(after["term"]["status"], "outsideDomain");
  EXPECT_EQ(after["difference"], after["term"]);
  // A prefix up to index 2 would need three terms from a list of two, so the sum's range message
  // appears here and not the message of the missing term.
  EXPECT_EQ(print_json_value(after["prefixSum"]),
            failed("outsideDomain", "outside_domain", "Choose a sum of at most 4,096 terms inside the sequence domain."));

  // From 4,000 of an endless explicit rule: the 4,096 evaluations cover the
  // terms 0 to 4,095 and nothing more.
  const auto far = run(spec_of(sd::Explicit{n()}, 0), "sequence_terms", {{"fromIndex", 4'000}, {"count", 100}});
  ASSERT_TRUE(far);
  // Row 95 is index 4,000 + 95 = 4,095, the 4,096th term counted from 0 and so the last one the
  // budget pays for. Its prefix sum is 4,095 * 4,096 / 2 = 8,386,560.
  const json& last_exact = (*far)["rows"][95];
  EXPECT_EQ(last_exact["n"], 4'095);
  EXPECT_EQ(last_exact["prefixSum"]["value"]["numerator"], "8386560");
  // Index 4,096 would take evaluation number 4,097. The term reports the spent evaluations, while
  // its prefix, now 4,097 terms long, reports the limit on the length of a sum.
  const json& spent = (*far)["rows"][96];
  EXPECT_EQ(spent["term"]["diagnostic"]["message"],
            "Evaluate at most 4,096 terms, including required predecessors and prefix terms.");
  EXPECT_EQ(print_json_value(spent["prefixSum"]),
            failed("limitExceeded", "computation_limit", "Choose a sum of at most 4,096 terms inside the sequence domain."));
}

// The rows a window must hold, asked for one by one from an evaluator that
// keeps everything it computes: each row's term, its difference and its
// running sum, in the window's order.
json rows_asked_one_by_one(const SequenceSpecification& spec, std::int64_t from, std::int64_t count,
                           ComputationBudget& budget) {
  // The meter charges the caller's budget, which lets the test read the counters afterwards and
  // compare them with those of the window.
  SequenceMeter meter(budget);
  SequenceEvaluator evaluator = sequences_new_evaluator(spec, {}, meter);
  json rows = json::array();
  for (std::int64_t i = from; i < from + count; ++i) {
    const auto term = sequences_term(evaluator, i);
    json difference = nullptr;
    // Only the first index keeps a null difference. For other rows a failed term is written again
    // as the difference, since there is no value to subtract from.
    if (i != spec.first) {
      difference = sequences_write_term_result(term ? sequences_term_difference(evaluator, i, *term) : term);
    }
    // The comparison has to come before the cast. With first index 5 and i = 3, i - first + 1 is
    // -1, which as an unsigned count would become a huge number. With first index 3 and i = 7 the
    // count is 5, for the terms 3 to 7.
    const MathOutcome<BoundedRational> sum =
        i < spec.first ? std::unexpected(math_error_with_code("outside_domain", "The index precedes the first term."))
                       : sequences_sum_range(evaluator, spec.first, static_cast<std::uint64_t>(i - spec.first + 1));
    rows.push_back({{"difference", std::move(difference)},
                    {"n", i},
                    {"prefixSum", sequences_write_term_result(sum)},
                    {"term", sequences_write_term_result(term)}});
  }
  return rows;
}

// Rows and both counters must agree with the reference. Correct values alone are not enough: a
// window that evaluated a term twice, or left out a charge, would run out of budget at a different
// row than the reference does.
TEST(SequenceOperation, AWindowFarFromTheFirstIndexAnswersAndCountsAsEveryTermKept) {
  using test_support::seq::explicit_spec;
  using test_support::seq::idx;
  using test_support::seq::prev;
  using test_support::seq::recurrence_spec;
  using test_support::seq::terms_spec;
  using E = test_support::seq::E;
  struct Case {
    std::string name;
    SequenceSpecification spec;
    std::int64_t from;
    std::int64_t count;
  };
  // Three cases move a division by zero around the window 20 to 22. At 5 it lies well before the
  // rows and reaches them through the running sums. At 19 the first row's difference needs the
  // failed term too. At 21 the middle row itself fails, and the row after it loses its difference.
  // The blocked recurrence fails at 3, so the rows from 6 on have no computable term. The last
  // case covers indices 3 to 6 with first index 5: two rows outside, one without a predecessor and
  // one ordinary row.
  const std::vector<Case> cases = {
      {"quadratic from 3,800", explicit_spec(idx() * idx() + E(2) * idx()), 3'800, 256},
      {"a failure before the window", explicit_spec(E(1) / (idx() - E(5))), 20, 3},
      {"a failure just before the window", explicit_spec(E(1) / (idx() - E(19))), 20, 3},
      {"a failure inside the window", explicit_spec(E(1) / (idx() - E(21))), 20, 3},
      {"out of evaluations inside the window", explicit_spec(idx()), 4'000, 100},
      {"a blocked recurrence", recurrence_spec({E(1)}, prev(1) / (idx() - E(3))), 6, 3},
      {"a later first index", explicit_spec(idx() * idx(), 3), 7, 4},
      {"a list", terms_spec({E(4), E(5), E(6), E(7)}), 2, 3},
      {"from before the first index", explicit_spec(idx(), 5), 3, 4},
  };
  for (const Case& c : cases) {
    ComputationBudget window_budget = start_computation_budget();
    const SequenceArguments window = read_sequence_arguments({{"fromIndex", c.from}, {"count", c.count}});
    const auto answer = sequences_evaluate_operation(c.spec, {}, "sequence_terms", window, window_budget);
    ASSERT_TRUE(answer) << c.name << ": " << answer.error();
    // The reference needs a budget of its own. On the window's budget it would start with
    // evaluations already spent, and the counters could not be compared.
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(print_json_value((*answer)["rows"]), print_json_value(rows_asked_one_by_one(c.spec, c.from, c.count, budget)))
        << c.name;
    EXPECT_EQ(window_budget.sequence_expression_visits, budget.sequence_expression_visits) << c.name;
    EXPECT_EQ(window_budget.sequence_term_evaluations, budget.sequence_term_evaluations) << c.name;
  }
}

TEST(SequenceOperation, BlockedRecurrenceRows) {
  // a_0 = 1, a_n = a_{n-1} / (n - 3).
  const auto spec = spec_of(sd::Recurrence{{whole(1)}, se::Divide{se::Previous{1}, sequences_make_add(n(), whole(-3))}}, 0);
  const auto answer = run(spec, "sequence_terms", {{"fromIndex", 2}, {"count", 3}});
  ASSERT_TRUE(answer);
  const std::string division = "Division by zero at index 3.";
  const json& rows = (*answer)["rows"];
  // The terms before the failure are 1, -1/2 and 1/2, so the prefix up to index 2 is exactly 1.
  EXPECT_EQ(rows[0]["prefixSum"]["status"], "exact");
  EXPECT_EQ(rows[1]["term"]["diagnostic"]["message"], division);
  EXPECT_EQ(rows[1]["prefixSum"]["diagnostic"]["message"], division);
  // Term 4 never gets to its own division, as its predecessor has no value. The message therefore
  // names the blocking term and then repeats the cause.
  EXPECT_EQ(rows[2]["term"]["diagnostic"]["message"], "Term 4 is blocked by term 3: " + division);
  EXPECT_EQ(rows[2]["difference"], rows[2]["term"]);
  // The running sum meets term 3 first and keeps that failure, so the wording about a blocked term
  // does not appear here.
  EXPECT_EQ(rows[2]["prefixSum"]["diagnostic"]["message"], division);
}

// Failures in this table are part of a successful answer. The call must succeed in every case, and
// the failure is then found in the printed text.
TEST(SequenceOperation, TermsAndSums) {
  const auto explicit_n = spec_of(sd::Explicit{n()}, 1);
  const auto list = spec_of(sd::Terms{{whole(4), whole(5)}}, 0, 1);
  struct Case {
    std::string name;
    SequenceSpecification spec;
    std::string operation;
    json arguments;
    std::string expected;
  };
  const std::string sum_domain = "Choose a sum of at most 4,096 terms inside the sequence domain.";
  // The sums can be checked by hand: 2 + 3 + 4 = 9, 1 + 2 + 3 + 4 = 10, and 4,096 * 4,097 / 2 =
  // 8,390,656. In the last case a single term is asked for at the largest signed 64-bit index.
  // That index fits, but start + count is one more than the type can hold, which gives the range
  // message instead of the domain message.
  const std::vector<Case> cases = {
      {"term", explicit_n, "sequence_term", {{"index", 7}}, exact(7)},
      {"negative index", explicit_n, "sequence_term", {{"index", -2}},
       failed("outsideDomain", "outside_domain", "Index -2 is outside the declared sequence domain.")},
      {"empty sum", explicit_n, "sequence_sum", {{"from", 1}, {"count", 0}},
       R"({"count":0,"from":1,"kind":"sum","value":)" + exact(0) + "}"},
      {"sum inside", explicit_n, "sequence_sum", {{"from", 2}, {"count", 3}},
       R"({"count":3,"from":2,"kind":"sum","value":)" + exact(9) + "}"},
      // From the first term the remembered prefix sums answer: the range
      // ends on its last term, also at the limit of 4,096 terms.
      {"sum from the first term", explicit_n, "sequence_sum", {{"from", 1}, {"count", 4}},
       R"({"count":4,"from":1,"kind":"sum","value":)" + exact(10) + "}"},
      {"one term from the first", explicit_n, "sequence_sum", {{"from", 1}, {"count", 1}},
       R"({"count":1,"from":1,"kind":"sum","value":)" + exact(1) + "}"},
      {"4,096 terms from the first", explicit_n, "sequence_sum", {{"from", 1}, {"count", 4'096}},
       R"({"count":4096,"from":1,"kind":"sum","value":)" + exact(8'390'656) + "}"},
      {"sum before first", explicit_n, "sequence_sum", {{"from", -5}, {"count", 2}},
       R"({"count":2,"from":-5,"kind":"sum","value":)" + failed("outsideDomain", "outside_domain", sum_domain) + "}"},
      {"sum one past the list", list, "sequence_sum", {{"from", 0}, {"count", 3}},
       R"({"count":3,"from":0,"kind":"sum","value":)" + failed("outsideDomain", "outside_domain", sum_domain) + "}"},
      {"sum range too large", explicit_n, "sequence_sum",
       {{"from", std::numeric_limits<std::int64_t>::max()}, {"count", 1}},
       R"({"count":1,"from":9223372036854775807,"kind":"sum","value":)" +
           failed("outsideDomain", "outside_domain", "The sum range is too large.") + "}"},
  };
  for (const auto& c : cases) {
    const auto answer = run(c.spec, c.operation, c.arguments);
    ASSERT_TRUE(answer) << c.name << ": " << answer.error();
    EXPECT_EQ(print_json_value(*answer), c.expected) << c.name;
  }
}

// These requests give no answer at all. The whole error is compared, so both the code and the
// message are fixed by the test.
TEST(SequenceOperation, RefusedRequests) {
  const auto explicit_n = spec_of(sd::Explicit{n()}, 0);
  struct Case {
    std::string name;
    SequenceSpecification spec;
    std::string operation;
    json arguments;
    MathError expected;
  };
  const MathError integer_index{"invalid_index", "Choose an integer index."};
  const MathError count{"computation_limit", "Choose a nonnegative term count up to 4,096."};
  // Some cases fix which check comes first. A missing fromIndex is reported although the count is
  // negative too, and an invalid definition is reported although the operation is unknown. An
  // index of 2.0 is refused even though its value is whole. A window of 257 rows passes the
  // general count limit of 4,096 and is stopped by the row limit of 256.
  const std::vector<Case> cases = {
      {"index 2.0", explicit_n, "sequence_term", {{"index", 2.0}}, integer_index},
      {"index text", explicit_n, "sequence_term", {{"index", "3"}}, integer_index},
      {"index missing", explicit_n, "sequence_term", json::object(), integer_index},
      {"arguments no object", explicit_n, "sequence_term", json::array({1}), integer_index},
      {"index past 64 bits", explicit_n, "sequence_term", {{"index", std::numeric_limits<std::uint64_t>::max()}},
       integer_index},
      {"from missing", explicit_n, "sequence_sum", {{"count", 1}}, {"invalid_index", "Choose an integer from."}},
      {"fromIndex read before count", explicit_n, "sequence_terms", {{"count", -1}},
       {"invalid_index", "Choose an integer fromIndex."}},
      {"count 4,097", explicit_n, "sequence_sum", {{"from", 0}, {"count", 4'097}}, count},
      {"count negative", explicit_n, "sequence_terms", {{"fromIndex", 0}, {"count", -1}}, count},
      {"count fractional", explicit_n, "sequence_sum", {{"from", 0}, {"count", 1.5}}, count},
      {"window start", explicit_n, "sequence_terms", {{"fromIndex", -1}, {"count", 1}},
       {"outside_domain", "Choose a nonnegative starting index up to 1,000,000,000."}},
      {"window rows", explicit_n, "sequence_terms", {{"fromIndex", 0}, {"count", 257}},
       {"computation_limit", "A term window holds at most 256 rows."}},
      {"operation", explicit_n, "sequence_product", json::object(),
       {"unsupported_operation", "Choose a sequence operation."}},
      {"invalid definition first", spec_of(sd::Explicit{se::Previous{1}}, 0), "sequence_product", json::object(),
       {"invalid_recurrence", "A recurrence may reference only its declared earlier terms."}},
  };
  for (const auto& c : cases) {
    const auto answer = run(c.spec, c.operation, c.arguments);
    ASSERT_FALSE(answer) << c.name;
    EXPECT_EQ(answer.error(), c.expected) << c.name;
  }
}

TEST(SequencePrefixSum, RemembersFailuresAndItsLimits) {
  // a_n = 1/(n - 2) from 0: every prefix from three terms on fails as term 2.
  const auto spec = spec_of(sd::Explicit{se::Divide{whole(1), sequences_make_add(n(), whole(-2))}}, 0, 9);
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter(budget);
  SequenceEvaluator evaluator = sequences_new_evaluator(spec, {}, meter);
  // The terms are 1/(0 - 2) = -1/2 and 1/(1 - 2) = -1. The calls below share this evaluator, so
  // their order matters.
  EXPECT_EQ(sequences_prefix_sum(evaluator, 2), rational_from_parts("-3", "2"));
  EXPECT_EQ(sequences_prefix_sum(evaluator, 5).error().message, "Division by zero at index 2.");
  // Terms 0 and 1 were remembered, so the prefix of five added only the evaluation of term 2.
  // Terms 3 and 4 were not tried after the failure.
  EXPECT_EQ(meter.term_evaluations, 3u);
  EXPECT_EQ(sequences_prefix_sum(evaluator, 4).error().message, "Division by zero at index 2.");
  // The domain 0 to 9 holds ten terms. The domain error wins over the remembered division by zero.
  EXPECT_EQ(sequences_prefix_sum(evaluator, 11).error(),
            math_error_with_code("outside_domain", "The prefix exceeds the sequence domain."));
  // Validation would refuse this first index, so the evaluator is built directly. A prefix of one
  // term ends on the largest 64-bit index and works; a second term would lie beyond the type and
  // must be reported as outside the domain, not wrap around.
  const auto unvalidated = spec_of(sd::Explicit{n()}, std::numeric_limits<std::int64_t>::max());
  SequenceEvaluator at_the_end = sequences_new_evaluator(unvalidated, {}, meter);
  EXPECT_EQ(sequences_prefix_sum(at_the_end, 1), rational_from_integer(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(sequences_prefix_sum(at_the_end, 2).error().message, "The prefix exceeds the sequence domain.");
  // A prefix of 4,097 terms also exceeds the ten-term domain, so this fixes that the term limit is
  // checked first.
  EXPECT_EQ(sequences_prefix_sum(evaluator, 4'097).error(),
            math_error_with_code("computation_limit", "A prefix sum evaluates at most 4,096 terms."));
}

}  // namespace
}  // namespace kelvra::core::sequence_operations_test
