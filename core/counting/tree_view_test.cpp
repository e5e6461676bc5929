/*
 * Checks the tree answer from JSON arguments through to the written result. The table test
 * squeezes each answer or error into one line of text, so successes and refusals share the same
 * comparison. That summary drops the prefix and kind, which the second test covers by comparing a
 * whole answer. The last test forces the byte limit to end the walk before any row is written.
 */
#include "core/counting/counting_arguments.h"
#include "core/counting/tree_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/testing/resolved_builders.h"

namespace kelvra::core::tree_view_test {
namespace {

using nlohmann::json;
using test_support::counting_constrained;
using test_support::counting_named_draw;
using test_support::counting_product;

// The reference form used both to build prefixes and to state expected members; the number is the
// value's index in pool "p".
json member(int index) { return {{"memberId", "m" + std::to_string(index)}, {"poolId", "p"}}; }

// Each row as member id, completions and "+" when it completes the outcome;
// then the answer's own members.
std::string tree_summary(const ResolvedChoice& node, const json& arguments) {
  ComputationBudget budget = start_computation_budget();
  const auto answer = counting_tree(node, read_counting_arguments(arguments), budget);
  // A refusal becomes "code: message", so the table pins the exact wording of errors as well as
  // their code.
  if (!answer) return answer.error().code + ": " + answer.error().message;
  std::string rows;
  for (const json& row : (*answer)["rows"]) {
    const json& completions = row["completions"];
    // A count is shown when there is one, otherwise the status stands in for it, as in
    // "m0=unavailable".
    rows += row["member"]["memberId"].get<std::string>() + "=" +
            (completions.contains("value") ? completions["value"].get<std::string>()
                                           : completions["status"].get<std::string>()) +
            (row["complete"].get<bool>() ? "+" : "") + " ";
  }
  // The answer is const, so the members to leave out are erased from a copy.
  json rest = *answer;
  rest.erase("rows");
  rest.erase("prefix");
  rest.erase("kind");
  return "rows " + rows + "| " + print_json_value(rest);
}

TEST(CountingTreeViewTest, ChildrenOfAPrefix) {
  // The numbers are the pool size and the number of positions; the flags are ordered, then
  // repetition. This one picks 3 of 5 values, unordered and without repeats.
  const ResolvedChoice subsets = counting_named_draw("s", 5, 3, false, false);
  const ResolvedChoice orders = counting_named_draw("o", 3, 3, true, false);
  const ResolvedChoice conditioned = counting_constrained("c", orders, resolved_predicate::PositionIs{0, 0});
  const ResolvedChoice single = counting_named_draw("one", 2, 1, true, false);
  // The first child fixes one of 65 positions and leaves 16^64 = 2^256 completions, which is
  // already reported as over the limit. The 64-position draw below leaves 16^63 = 2^252, which is
  // still written exactly.
  const ResolvedChoice sixteen = counting_named_draw("x", 16, 65, true, true);
  const ResolvedChoice fifteen = counting_named_draw("y", 16, 64, true, true);
  const ResolvedChoice product = counting_product("pr", {{"a", single}});
  const std::string open_end = R"({"baseOnly":false,"complete":false,"nextCursor":null})";
  // The node is held by reference, so every draw used in the table must be a local that outlives
  // it.
  struct Row {
    const char* label;
    const ResolvedChoice& node;
    json arguments;
    std::string expected;
  };
  // Worked counts for the unordered draw: after m1, choosing m2 leaves m3 or m4, so 2, and
  // choosing m3 leaves only m4, so 1. From offset 1 with no prefix, m1 leaves 2 of the 3 later
  // values, so 3, and the one-row page points on to offset 2.
  const std::vector<Row> rows = {
      // Children keep pool order and skip the prefix's own value.
      {"unordered", subsets, {{"prefix", {member(1)}}}, "rows m2=2 m3=1 | " + open_end},
      {"ordered without repetition", orders, {{"prefix", {member(2)}}}, "rows m0=1 m1=1 | " + open_end},
      {"a row that completes", single, json::object(), "rows m0=1+ m1=1+ | " + open_end},
      {"from an offset", subsets, {{"offset", "1"}, {"count", 1}},
       R"(rows m1=3 | {"baseOnly":false,"complete":false,"nextCursor":{"offset":"2"}})"},
      {"the condition is not applied", conditioned, {{"prefix", {member(1)}}},
       R"(rows m0=unavailable m2=unavailable | {"baseOnly":true,"complete":false,"nextCursor":null})"},
      {"a full prefix", single, {{"prefix", {member(1)}}},
       R"(rows | {"baseOnly":false,"complete":true,"nextCursor":{"offset":"0"}})"},
      {"the largest offset", single, {{"offset", "1000000"}}, "rows | " + open_end},
      {"a number offset reads as 0", single, {{"offset", 1}, {"count", 1}},
       R"(rows m0=1+ | {"baseOnly":false,"complete":false,"nextCursor":{"offset":"1"}})"},
      {"exactly 2^256 completions", sixteen, {{"count", 1}},
       R"(rows m0=limitExceeded | {"baseOnly":false,"complete":false,"nextCursor":{"offset":"1"}})"},
      {"below 2^256", fifteen, {{"count", 1}},
       "rows m0=" + mpz_class(mpz_class(1) << 252).get_str() +
           R"( | {"baseOnly":false,"complete":false,"nextCursor":{"offset":"1"}})"},
      {"past the offset limit", single, {{"offset", "1000001"}},
       "invalid_counting: Choose a child offset within the pool."},
      {"65 rows", single, {{"count", 65}}, "invalid_counting: Request at most 64 rows."},
      {"prefix out of pool order", subsets, {{"prefix", {member(2), member(1)}}},
       "invalid_counting: Put an unordered outcome in captured pool order."},
      {"an infeasible prefix", orders, {{"prefix", {member(1), member(1)}}}, "invalid_counting: Choose a feasible prefix."},
      {"a prefix that is not a list", orders, {{"prefix", member(1)}},
       "invalid_counting: Use a member sequence for this outcome."},
      {"a product", product, json::object(),
       "invalid_counting: Choose a primitive construction to explore its branches."},
  };
  for (const Row& row : rows) EXPECT_EQ(tree_summary(row.node, row.arguments), row.expected) << row.label;
}

// With repetition allowed, an unordered draw may take m1 again after m1, while m0 would break pool
// order and gets no row. Both rows fill the second and last position, so each is complete with
// exactly one outcome, although the answer's own prefix is not complete. The walk reaches the end
// of the pool, hence the null cursor.
TEST(CountingTreeViewTest, RowsAreWrittenWithTheirPrefix) {
  ComputationBudget budget = start_computation_budget();
  const auto answer = counting_tree(counting_named_draw("s", 3, 2, false, true),
                                    read_counting_arguments({{"prefix", {member(1)}}}), budget);
  ASSERT_TRUE(answer);
  EXPECT_EQ(print_json_value(*answer),
            print_json_value(json{
                {"baseOnly", false},
                {"complete", false},
                {"kind", "tree"},
                {"nextCursor", nullptr},
                {"prefix", {member(1)}},
                {"rows",
                 {{{"complete", true},
                   {"completions", {{"status", "exact"}, {"value", "1"}}},
                   {"member", member(1)},
                   {"prefix", {member(1), member(1)}}},
                  {{"complete", true},
                   {"completions", {{"status", "exact"}, {"value", "1"}}},
                   {"member", member(2)},
                   {"prefix", {member(1), member(2)}}}}},
            }));
}

// A row writes its member twice, once as the member and once at the end of its prefix. An id of
// half the limit therefore takes the whole limit by itself, and the rest of the row's text pushes
// it over. Starting at offset 1 makes that member the first one tried.
TEST(CountingTreeViewTest, AFirstRowOverTheByteLimitEndsTheWalk) {
  ResolvedChoice draw = counting_named_draw("b", 3, 1, true, false);
  (*std::get<resolved_choice::Arrangement>(draw).arrangement.members)[1]["memberId"] =
      std::string(kCountingRowByteLimit / 2, 'x');
  EXPECT_EQ(tree_summary(draw, {{"offset", "1"}}),
            R"(rows | {"baseOnly":false,"complete":false,"nextCursor":{"offset":"1"}})");
}

}  // namespace
}  // namespace kelvra::core::tree_view_test
