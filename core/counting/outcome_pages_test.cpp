/*
 * Checks counting_outcomes on ranked and constrained nodes by comparing answers, flattened to one
 * line by page_summary, with expected texts. page runs a request under its own budget, while tests
 * that look at the budget or cancel it call the function themselves. The later tests reach the
 * byte limit by lengthening member ids inside a built draw, and stop running computations from a
 * second thread.
 */
#include "core/counting/counting_arguments.h"
#include "core/counting/outcome_pages.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/testing/resolved_builders.h"

namespace kelvra::core::outcome_pages_test {
namespace {

using nlohmann::json;
using test_support::counting_constrained;
using test_support::counting_indexed_draw;
using test_support::counting_named_draw;
using test_support::counting_outcome_text;
using test_support::counting_product;

json member(int index) { return {{"memberId", "m" + std::to_string(index)}, {"poolId", "p"}}; }

MathOutcome<json> page(const ResolvedChoice& node, const json& arguments) {
  ComputationBudget budget = start_computation_budget();
  return counting_outcomes(node, read_counting_arguments(arguments), budget);
}

// The ranks of the rows, then every other member of the answer.
std::string page_summary(const MathOutcome<json>& answer) {
  // Errors become text as well, so refusals and pages can share one expected column.
  if (!answer) return answer.error().code + ": " + answer.error().message;
  std::string ranks;
  for (const json& row : (*answer)["rows"]) ranks += row["rank"].get<std::string>() + " ";
  json rest = *answer;
  rest.erase("rows");
  rest.erase("kind");
  // A total that carries evidence shrinks to its status, for example "exact". Totals without
  // evidence, such as those of a scan or one past the limit, stay whole and are compared in full.
  if (rest["total"].contains("evidence")) rest["total"] = rest["total"]["status"];
  return "rows " + ranks + "| " + print_json_value(rest);
}

// Ordered 2 of 3 with repetition keeping the outcomes that hold m1: base
// ranks 1, 3, 4, 5, 7 of the nine.
ResolvedChoice holds_m1() {
  // A rank reads as two base-3 digits, one for each slot: 1 is (m0, m1), 3 is (m1, m0), 4 is (m1,
  // m1), 5 is (m1, m2) and 7 is (m2, m1).
  return counting_constrained("c", counting_named_draw("b", 3, 2, true, true),
                              resolved_predicate::Occurrences{1, "ge", 1});
}

TEST(CountingOutcomePagesTest, PagesOfRankedNodes) {
  const ResolvedChoice three = counting_product("pr", {{"a", counting_named_draw("a", 3, 1, true, false)}});
  const ResolvedChoice hundred = counting_named_draw("h", 10, 2, true, true);
  // 4^128 is exactly 2^256, which takes 257 bits and so is the smallest value past a 256-bit
  // limit.
  const ResolvedChoice beyond = counting_named_draw("p4", 4, 128, true, true);
  struct Row {
    const char* label;
    // Held by reference, so the nodes have to be locals that outlive the table.
    const ResolvedChoice& node;
    json arguments;
    std::string expected;
  };
  // "past the end" keeps the asked offset as both ends of the extent instead of pulling it back to
  // 3. In the case with the text count, 32 rows are allowed but only 20 remain from offset 80 of
  // 100.
  const std::vector<Row> rows = {
      {"last row of a product", three, {{"offset", "2"}, {"count", 5}},
       R"(rows 2 | {"baseExtent":{"end":"3","start":"2"},"exhausted":true,"nextCursor":null,"total":"exact"})"},
      {"past the end", three, {{"offset", "7"}},
       R"(rows | {"baseExtent":{"end":"7","start":"7"},"exhausted":true,"nextCursor":null,"total":"exact"})"},
      {"a number offset reads as 0", three, {{"offset", 5}, {"count", 1}},
       R"(rows 0 | {"baseExtent":{"end":"1","start":"0"},"exhausted":false,"nextCursor":{"offset":"1"},)"
       R"("total":"exact"})"},
      {"a text count reads as 32", hundred, {{"count", "10"}, {"offset", "80"}},
       R"(rows 80 81 82 83 84 85 86 87 88 89 90 91 92 93 94 95 96 97 98 99 | {"baseExtent":{"end":"100",)"
       R"("start":"80"},"exhausted":true,"nextCursor":null,"total":"exact"})"},
      {"no rows asked", hundred, {{"count", 0}},
       R"(rows | {"baseExtent":{"end":"0","start":"0"},"exhausted":false,"nextCursor":{"offset":"0"},)"
       R"("total":"exact"})"},
      // Without an exact total, only enumeration ends the outcomes.
      {"total beyond 2^256", beyond, {{"count", 2}, {"offset", "7"}},
       R"(rows 7 8 | {"baseExtent":{"end":"9","start":"7"},"exhausted":false,"nextCursor":{"offset":"9"},)"
       R"("total":{"diagnostic":{"code":"computation_limit","message":"The exact cardinality exceeds 256 bits."},)"
       R"("kind":"count","status":"limitExceeded"}})"},
      {"257 rows", three, {{"count", 257}}, "invalid_counting: Request at most 256 rows."},
      {"a signed offset", three, {{"offset", "-1"}},
       "nonnegative_integer_required: Use an exact nonnegative decimal integer."},
  };
  for (const Row& row : rows) EXPECT_EQ(page_summary(page(row.node, row.arguments)), row.expected) << row.label;

  // Whole pages of 2 of 3, with and without repetition.
  const json m0 = member(0);
  const json m1 = member(1);
  const json m2 = member(2);
  EXPECT_EQ(print_json_value((*page(counting_named_draw("d", 3, 2, false, false), json::object()))["rows"]),
            print_json_value(json::array({{{"outcome", {m0, m1}}, {"rank", "0"}},
                                          {{"outcome", {m0, m2}}, {"rank", "1"}},
                                          {{"outcome", {m1, m2}}, {"rank", "2"}}})));
  // Unordered pairs of three with repetition number six. Offset 2 skips (m0, m0) and (m0, m1) and
  // leaves the four listed here.
  EXPECT_EQ(print_json_value((*page(counting_named_draw("d", 3, 2, false, true), {{"offset", "2"}}))["rows"]),
            print_json_value(json::array({{{"outcome", {m0, m2}}, {"rank", "2"}},
                                          {{"outcome", {m1, m1}}, {"rank", "3"}},
                                          {{"outcome", {m1, m2}}, {"rank", "4"}},
                                          {{"outcome", {m2, m2}}, {"rank", "5"}}})));
}

TEST(CountingOutcomePagesTest, PagesOfAConstrainedNodeAreBaseRanks) {
  const ResolvedChoice node = holds_m1();
  struct Row {
    const char* label;
    json arguments;
    std::string expected;
  };
  // The page of two stops right after its second match at rank 3, so its cursor is base rank 4 and
  // not the next match. Starting from 1 finds all five matches, yet the total stays partial
  // because rank 0 was not looked at.
  const std::vector<Row> rows = {
      {"whole base from 0", {{"count", 10}},
       R"(rows 1 3 4 5 7 | {"baseExtent":{"end":"9","scanned":"9","start":"0"},"exhausted":true,)"
       R"("nextCursor":null,"total":{"status":"exact","value":"5"}})"},
      {"to the end from 1", {{"count", 10}, {"offset", "1"}},
       R"(rows 1 3 4 5 7 | {"baseExtent":{"end":"9","scanned":"8","start":"1"},"exhausted":true,)"
       R"("nextCursor":null,"total":{"matchedSoFar":"5","reason":"workLimit","status":"partial"}})"},
      {"a page that fills", {{"count", 2}},
       R"(rows 1 3 | {"baseExtent":{"end":"4","scanned":"4","start":"0"},"exhausted":false,)"
       R"("nextCursor":{"offset":"4"},"total":{"matchedSoFar":"2","reason":"workLimit","status":"partial"}})"},
      {"no rows asked", {{"count", 0}, {"offset", "6"}},
       R"(rows | {"baseExtent":{"end":"6","scanned":"0","start":"6"},"exhausted":false,)"
       R"("nextCursor":{"offset":"6"},"total":{"status":"unavailable"}})"},
  };
  for (const Row& row : rows) EXPECT_EQ(page_summary(page(node, row.arguments)), row.expected) << row.label;

  // The unavailable page is answered without any work.
  ComputationBudget budget = start_computation_budget();
  // Calls the function directly, because page keeps its budget to itself and the counters are read
  // below.
  ASSERT_TRUE(counting_outcomes(node, read_counting_arguments({{"count", 0}}), budget));
  EXPECT_EQ(budget.integer_operations, 0u);
  EXPECT_EQ(budget.candidates, 0u);
}

TEST(CountingOutcomePagesTest, RowsStopAtTheByteLimit) {
  // m1's id alone passes the byte limit.
  ResolvedChoice draw = counting_named_draw("b", 2, 1, true, false);
  // Reaches into the built draw and edits its member list in place, so the page requested
  // afterwards sees the long id.
  auto& members = *std::get<resolved_choice::Arrangement>(draw).arrangement.members;
  members[1]["memberId"] = std::string(kCountingRowByteLimit, 'x');
  // m0 fits and m1 does not, so the page ends early with a cursor at 1. The request that follows
  // from there meets m1 as its first row and fails.
  EXPECT_EQ(page_summary(page(draw, json::object())),
            R"(rows 0 | {"baseExtent":{"end":"1","start":"0"},"exhausted":false,"nextCursor":{"offset":"1"},)"
            R"("total":"exact"})");
  EXPECT_EQ(page_summary(page(draw, {{"offset", "1"}})),
            "presentation_limit: This single outcome exceeds the window record limit.");
  // All without terms holds for every outcome, so the scan meets the same two rows as the ranked
  // path and its own size limit can be compared.
  const ResolvedChoice every = counting_constrained("c", draw, resolved_predicate::All{});
  EXPECT_EQ(page_summary(page(every, json::object())),
            R"(rows 0 | {"baseExtent":{"end":"1","scanned":"1","start":"0"},"exhausted":false,)"
            R"("nextCursor":{"offset":"1"},"total":{"matchedSoFar":"1","reason":"recordLimit","status":"partial"}})");
  EXPECT_EQ(page_summary(page(every, {{"offset", "1"}})), "presentation_limit: This outcome exceeds the window limit.");

  // Rows of about 1,000 bytes: the array's text, commas and brackets
  // included, stays within the limit.
  ResolvedChoice wide = counting_named_draw("w", 400, 1, true, false);
  for (json& written : *std::get<resolved_choice::Arrangement>(wide).arrangement.members) {
    written["memberId"] = std::string(1'000, 'y');
  }
  const auto answer = page(wide, {{"count", 256}});
  ASSERT_TRUE(answer);
  const std::size_t shown = (*answer)["rows"].size();
  // 256 rows were asked for and 400 exist, so a shorter page can only have been ended by its size.
  EXPECT_LT(shown, 256u);
  EXPECT_LE(print_json_value((*answer)["rows"]).size(), kCountingRowByteLimit);
  json one_more = (*answer)["rows"];
  // Rebuilds the row that was left out. All the ids are alike, so any member will do, and its rank
  // equals the number of rows shown. Passing the limit with it proves that the page was filled as
  // far as possible.
  one_more.push_back({{"outcome", json::array({one_more.back()["outcome"][0]})}, {"rank", std::to_string(shown)}});
  EXPECT_GT(print_json_value(one_more).size(), kCountingRowByteLimit);
}

// The computation's own thread asks the other thread to cancel at its 100th
// budget check and waits until the flag is set.
MathOutcome<json> page_canceled_from_another_thread(const ResolvedChoice& node) {
  ComputationBudget budget = start_computation_budget();
  // This copy refers to the same flag as the budget, which lets the other thread set it while the
  // computation runs.
  CancelFlag flag = budget.cancel_flag;
  std::promise<void> asked;
  std::promise<void> done;
  std::future<void> asked_future = asked.get_future();
  std::future<void> done_future = done.get_future();
  std::thread canceller([&] {
    asked_future.wait();
    flag->store(true, std::memory_order_release);
    done.set_value();
  });
  int checks = 0;
  budget.outside_cancel_hook = [&] {
    // Tested for equality because a promise may be fulfilled only once; a second set_value would
    // throw.
    if (++checks == 100) {
      asked.set_value();
      // Holding the computation here until the flag is set makes the cancellation fall at the same
      // check on every run, instead of depending on thread timing.
      done_future.wait();
    }
    // The hook itself never asks to stop, so a cancellation seen by the computation comes from the
    // flag.
    return false;
  };
  auto answer = counting_outcomes(node, read_counting_arguments({{"count", 256}}), budget);
  // If the computation ended before its 100th check, the other thread would still be waiting and
  // the join below would never return.
  if (checks < 100) asked.set_value();
  // The thread uses locals of this function by reference, so it must finish before they go out of
  // scope.
  canceller.join();
  return answer;
}

TEST(CountingOutcomePagesTest, CancelFromAnotherThread) {
  // The base has 10^12 ranks and each one matches, so the scan has plenty left to do when the flag
  // is set.
  const ResolvedChoice every =
      counting_constrained("c", counting_indexed_draw("b", 1'000'000, 2, true, true), resolved_predicate::All{});
  const auto scanned = page_canceled_from_another_thread(every);
  // A canceled scan is still an answer: it keeps the rows found so far, reports a partial total
  // and is not exhausted.
  ASSERT_TRUE(scanned) << scanned.error();
  EXPECT_EQ(print_json_value((*scanned)["total"]).find(R"("reason":"canceled","status":"partial")") !=
                std::string::npos,
            true)
      << print_json_value((*scanned)["total"]);
  EXPECT_LT((*scanned)["rows"].size(), 256u);
  EXPECT_FALSE((*scanned)["exhausted"].get<bool>());

  // The ranked path has no partial form, so the same cancellation comes back as an error without
  // rows.
  const auto ranked = page_canceled_from_another_thread(counting_indexed_draw("d", 1'000'000, 64, false, false));
  EXPECT_EQ(counting_outcome_text(ranked), "canceled: The calculation was canceled.");
}

}  // namespace
}  // namespace kelvra::core::outcome_pages_test
