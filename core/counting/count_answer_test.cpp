/*
 * Pins the JSON text of count answers for several kinds of node, for calculations that stop early,
 * and for the mapping from error code to status. Small nodes from the test builders go through
 * counting_count_answer with a budget, and the printed result is compared as a whole string. Key
 * order therefore matters: keys print alphabetically, and the expected literals must spell them
 * that way. Counts are decimal text rather than JSON numbers, so large values lose no digits.
 */
#include "core/counting/count_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/counting/model.h"
#include "core/counting/testing/resolved_builders.h"

namespace kelvra::core::count_answer_test {
namespace {

using nlohmann::json;
using test_support::counting_constrained;
using test_support::counting_indexed_draw;
using test_support::counting_multiset;
using test_support::counting_named_draw;
using test_support::counting_outcome_text;
using test_support::counting_product;
using test_support::counting_union;

// Each call starts its own budget, so work charged for one row of a table cannot push a later row
// towards a limit.
std::string count_text(const ResolvedChoice& node) {
  ComputationBudget budget = start_computation_budget();
  return counting_outcome_text(counting_count_answer(node, budget));
}

// GMP computes the power directly, which gives the expected digits without going through the
// engine; 3^128 has 62 digits, more than a built-in integer holds.
std::string power_text(unsigned long base, unsigned long exponent) {
  mpz_class value;
  mpz_ui_pow_ui(value.get_mpz_t(), base, exponent);
  return value.get_str();
}

// A refused size carries neither value nor evidence, not even the node's id, so rows with
// different nodes can share this text.
const std::string kBeyond256Bits =
    R"({"diagnostic":{"code":"computation_limit","message":"The exact cardinality exceeds 256 bits."},)"
    R"("kind":"count","status":"limitExceeded"})";

TEST(CountingCountAnswerTest, AnswersByNodeKind) {
  const ResolvedChoice pair = counting_named_draw("pair", 4, 2, false, false);
  // A stock of two and one, all three items arranged: 3! / (2! * 1!) = 3, hence k is 3 and n is 2
  // in the expected conditions.
  const ResolvedChoice inventory = counting_multiset("inv", {2, 1});
  const ResolvedChoice either =
      counting_union("either", {{"one", counting_named_draw("one", 3, 1, true, false)}, {"two", inventory}});
  // The base has 3^2 = 9 ordered pairs; the 2^2 = 4 pairs that avoid member 1 fail the condition,
  // which leaves 5.
  const ResolvedChoice holds_m1 = counting_constrained("c", counting_named_draw("b", 3, 2, true, true),
                                                       resolved_predicate::Occurrences{1, "ge", 1});
  const std::string pair_answer =
      R"({"evidence":{"checkerVersion":1,"conditions":{"inventory":null,"k":"2","n":"4","order":"unordered",)"
      R"("repetition":"forbidden"},"nodeId":"pair","rule":"binomial"},"kind":"count","status":"exact","value":"6"})";
  const std::string inventory_answer =
      R"({"evidence":{"checkerVersion":1,"conditions":{"inventory":[2,1],"k":"3","n":"2","order":"ordered",)"
      R"("repetition":"allowed"},"nodeId":"inv","rule":"multinomial"},"kind":"count","status":"exact","value":"3"})";
  const std::string one_answer =
      R"({"evidence":{"checkerVersion":1,"conditions":{"inventory":null,"k":"1","n":"3","order":"ordered",)"
      R"("repetition":"forbidden"},"nodeId":"one","rule":"fallingProduct"},"kind":"count","status":"exact","value":"3"})";
  // A union embeds the complete count answer of each part, so this text is assembled from the ones
  // above. The outer id is the part's, the nodeId inside is the node's: part "two" holds node
  // "inv". The counts add, 3 + 3 = 6.
  const std::string either_answer = R"({"evidence":{"checkerVersion":1,"children":[{"count":)" + one_answer +
                                    R"(,"id":"one"},{"count":)" + inventory_answer +
                                    R"(,"id":"two"}],"nodeId":"either","rule":"taggedSum"},"kind":"count",)"
                                    R"("status":"exact","value":"6"})";

  struct Row {
    const char* label;
    ResolvedChoice node;
    std::string expected;
  };
  // The power rows bracket the size limit: 3^128 needs 203 bits and is given in full, while 4^128
  // is 2^256 itself, the smallest size refused. The product gives 6 * 6 = 36, and the multiset
  // selection C(3 + 2 - 1, 2) = 6.
  const std::vector<Row> rows = {
      {"binomial", pair, pair_answer},
      {"multinomial", inventory, inventory_answer},
      {"product of a draw and a union", counting_product("pr", {{"d", pair}, {"u", either}}),
       R"({"evidence":{"checkerVersion":1,"children":[{"count":)" + pair_answer + R"(,"id":"d"},{"count":)" +
           either_answer + R"(,"id":"u"}],"nodeId":"pr","rule":"independentProduct"},"kind":"count",)"
                           R"("status":"exact","value":"36"})"},
      {"power below 2^256", counting_named_draw("p3", 3, 128, true, true),
       R"({"evidence":{"checkerVersion":1,"conditions":{"inventory":null,"k":"128","n":"3","order":"ordered",)"
       R"("repetition":"allowed"},"nodeId":"p3","rule":"power"},"kind":"count","status":"exact","value":")" +
           power_text(3, 128) + R"("})"},
      {"multiset selection", counting_named_draw("ms", 3, 2, false, true),
       R"({"evidence":{"checkerVersion":1,"conditions":{"inventory":null,"k":"2","n":"3","order":"unordered",)"
       R"("repetition":"allowed"},"nodeId":"ms","rule":"multisetSelection"},"kind":"count","status":"exact",)"
       R"("value":"6"})"},
      {"exactly 2^256", counting_named_draw("p4", 4, 128, true, true), kBeyond256Bits},
      {"a million values", counting_indexed_draw("ix", 1'000'000, 128, true, true), kBeyond256Bits},
      // The scan walks the nine base outcomes and tests each.
      {"exhaustive filter", holds_m1,
       R"({"evidence":{"checkerVersion":1,"end":"9","exhausted":true,"nodeId":"c","rule":"exhaustiveFilter",)"
       R"("scanned":"9","start":"0"},"kind":"count","status":"exact","value":"5"})"},
  };
  for (const Row& row : rows) EXPECT_EQ(count_text(row.node), row.expected) << row.label;
}

TEST(CountingCountAnswerTest, LimitsAndCancellationAreAnswers) {
  const ResolvedChoice holds_m1 = counting_constrained("c", counting_named_draw("b", 3, 2, true, true),
                                                       resolved_predicate::Occurrences{1, "ge", 1});
  const ResolvedChoice product = counting_product("pr", {{"a", counting_named_draw("a", 3, 2, true, true)}});

  ComputationBudget near_limit = start_computation_budget();
  // Leaves room for five candidates, so the scan covers base ranks 0 to 4. By member index these
  // pairs are 00, 01, 02, 10 and 11; three of them hold member 1, and rank 5 comes next.
  near_limit.candidates = kBudgetCandidateLimit - 5;
  EXPECT_EQ(counting_outcome_text(counting_count_answer(holds_m1, near_limit)),
            R"({"kind":"count","matchedSoFar":"3","nextBaseRank":"5","reason":"workLimit","scanned":"5",)"
            R"("status":"partial"})");

  ComputationBudget canceled = start_computation_budget();
  // The flag stays set for both calls below. The constrained node reports its scan position, here
  // zero, as a partial answer; the product has no such position and turns the same cancellation
  // into a status answer.
  canceled.cancel_flag->store(true);
  EXPECT_EQ(counting_outcome_text(counting_count_answer(holds_m1, canceled)),
            R"({"kind":"count","matchedSoFar":"0","nextBaseRank":"0","reason":"canceled","scanned":"0",)"
            R"("status":"partial"})");
  EXPECT_EQ(counting_outcome_text(counting_count_answer(product, canceled)),
            R"({"diagnostic":{"code":"canceled","message":"The calculation was canceled."},"kind":"count",)"
            R"("status":"canceled"})");

  ComputationBudget spent = start_computation_budget();
  spent.integer_operations = kBudgetIntegerOperationLimit;
  EXPECT_EQ(counting_outcome_text(counting_count_answer(product, spent)),
            R"({"diagnostic":{"code":"computation_limit","message":"Integer calculation reached one million )"
            R"(operations."},"kind":"count","status":"limitExceeded"})");
}

TEST(CountingCountAnswerTest, StatusFollowsTheErrorCode) {
  // The last two rows show the fallback: a code that is not matched by name, even one that
  // concerns no limit, ends as limitExceeded.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"canceled", "canceled"},
      {"missing_input", "missingInput"},
      {"incompatible_input", "incompatibleInput"},
      {"nonnegative_integer_required", "incompatibleInput"},
      {"input_limit", "limitExceeded"},
      {"invalid_counting", "limitExceeded"},
  };
  for (const auto& [code, status] : rows) {
    const json answer = counting_status_answer(math_error_with_code(code, "Why."));
    EXPECT_EQ(print_json_value(answer), R"({"diagnostic":{"code":")" + code +
                                            R"(","message":"Why."},"kind":"count","status":")" + status + R"("})");
  }
}

}  // namespace
}  // namespace kelvra::core::count_answer_test
