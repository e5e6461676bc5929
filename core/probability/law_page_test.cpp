/*
 * Checks the law page through the operation that serves it, from a six-faced die up to a space of
 * 10^70 outcomes. The small spaces pin down ranks, cursors, masses and shares exactly. The huge
 * one shows that a page can start at the last rank, and that the byte limit, not only the row
 * count, can end a page. JSON values are mostly compared as printed text, so a failure shows both
 * sides in full.
 */
#include "core/probability/law_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/format.h"
#include "core/probability/limits.h"
#include "core/probability/testing/probability_builders.h"

namespace kelvra::core::probability_law_page_test {
namespace {

using nlohmann::json;
using test_support::probability_model_fixture_exact;
using test_support::probability_run_operation;
using test_support::probability_wire_rational;

// A failed operation is recorded with its error and yields a null value, so the caller's own
// checks still run and report.
json law_page(const ProbabilitySpecification& specification, const json& statuses, const json& arguments) {
  auto answer = probability_run_operation(specification, statuses, "probability_law", arguments);
  EXPECT_TRUE(answer.has_value()) << answer.error();
  return answer.value_or(json());
}

// Takes the page by value because the non-const subscript inserts a null for a missing key, which
// then changes only this copy. On a const value a missing key would be undefined behaviour.
std::vector<std::string> ranks_of(json page) {
  std::vector<std::string> ranks;
  for (const json& row : page["rows"]) ranks.push_back(row["rank"]);
  return ranks;
}

// One request and what its page must show. `next_cursor` is null exactly in the cases where the
// page is exhausted.
struct PageCase {
  std::string name;
  json arguments;
  std::vector<std::string> ranks;
  bool exhausted = false;
  json next_cursor;
};

TEST(ProbabilityLawPage, PagesTheDieFromAnyOffset) {
  const ProbabilitySpecification die = test_support::probability_die_specification();
  const json statuses = test_support::probability_die_statuses();
  // A request without a count lists up to 64 rows, so all six faces fit. A count of zero still
  // answers where the reader stands: at offset 3 the cursor repeats 3, while at offset 6 nothing
  // is left and the page is exhausted.
  const std::vector<PageCase> cases = {
      {"default count", json::object(), {"0", "1", "2", "3", "4", "5"}, true, nullptr},
      {"first two", {{"count", 2}}, {"0", "1"}, false, {{"offset", "2"}}},
      {"ends on the last outcome", {{"offset", "4"}, {"count", 2}}, {"4", "5"}, true, nullptr},
      {"count zero", {{"offset", "3"}, {"count", 0}}, {}, false, {{"offset", "3"}}},
      {"count zero at the end", {{"offset", "6"}, {"count", 0}}, {}, true, nullptr},
      {"past the end", {{"offset", "99"}}, {}, true, nullptr},
  };
  for (const PageCase& row : cases) {
    SCOPED_TRACE(row.name);
    json page = law_page(die, statuses, row.arguments);
    EXPECT_EQ(ranks_of(page), row.ranks);
    EXPECT_EQ(page["exhausted"], row.exhausted);
    EXPECT_EQ(print_json_value(page["nextCursor"]), print_json_value(row.next_cursor));
    EXPECT_EQ(page["cardinality"], "6");
    EXPECT_EQ(page["supportCardinality"], "6");
    EXPECT_EQ(page["kind"], "law");
    EXPECT_EQ(page["status"], "exact");
  }
}

TEST(ProbabilityLawPage, ListsEveryOutcomeWithItsMassAndItsShareOfTheCondition) {
  const ProbabilitySpecification die = test_support::probability_die_specification();
  // The condition does not shorten the list: all six faces come back, those outside it with
  // probability 0.
  json page = law_page(die, test_support::probability_die_statuses(), {{"given", "high"}, {"count", 6}});
  ASSERT_EQ(page["rows"].size(), 6u);
  EXPECT_EQ(print_json_value(page["rows"][0]),
            R"({"included":false,"mass":{"denominator":"6","numerator":"1"},"outcome":{"id":"d1","kind":"atom"},)"
            R"("probability":{"denominator":"1","numerator":"0"},"rank":"0"})");
  // The last face has mass 1/6 and share 1/2, so the condition has probability 1/3.
  EXPECT_EQ(print_json_value(page["rows"][5]["probability"]), print_json_value(probability_wire_rational("1", "2")));
  EXPECT_EQ(page["rows"][5]["included"], true);

  // Without a condition the probability is the mass itself.
  json whole = law_page(die, test_support::probability_die_statuses(), json::object());
  for (const json& row : whole["rows"]) {
    EXPECT_EQ(row["included"], true);
    EXPECT_EQ(print_json_value(row["probability"]), print_json_value(row["mass"]));
  }
}

TEST(ProbabilityLawPage, CountsTheSupportOfALawTable) {
  ProbabilitySpecification coins = test_support::probability_two_coins_specification(law::Probabilities{{
      LawEntry{json::array({test_support::probability_member("H", "p"), test_support::probability_member("H", "p")}),
               "hh"},
      LawEntry{json::array({test_support::probability_member("H", "p"), test_support::probability_member("T", "p")}),
               "ht"},
      LawEntry{json::array({test_support::probability_member("T", "p"), test_support::probability_member("H", "p")}),
               "th"},
      LawEntry{json::array({test_support::probability_member("T", "p"), test_support::probability_member("T", "p")}),
               "tt"},
  }});
  // The masses 1/2 + 1/4 + 1/4 + 0 sum to exactly 1, as a law of probabilities must. Three of them
  // are nonzero, hence a support of 3 in a space of 4.
  const json statuses = {{"hh", probability_model_fixture_exact("1/2")},
                         {"ht", probability_model_fixture_exact("1/4")},
                         {"th", probability_model_fixture_exact("1/4")},
                         {"tt", probability_model_fixture_exact("0")}};
  json page = law_page(coins, statuses, json::object());
  EXPECT_EQ(page["cardinality"], "4");
  EXPECT_EQ(page["supportCardinality"], "3");
  ASSERT_EQ(page["rows"].size(), 4u);
  // The outcome of zero mass is still listed.
  EXPECT_EQ(print_json_value(page["rows"][3]["mass"]), print_json_value(probability_wire_rational("0", "1")));
  EXPECT_EQ(print_json_value(page["rows"][0]["mass"]), print_json_value(probability_wire_rational("1", "2")));
}

TEST(ProbabilityLawPage, ReachesAnyRankOfAHugeSpaceWithoutWalkingToIt) {
  // 10^70 outcomes: ten members drawn seventy times in order.
  const ProbabilitySpecification huge = test_support::probability_indexed_sum_specification(10, 70);
  const json statuses = test_support::probability_indexed_statuses(10, [](std::uint64_t) { return "1"; });
  // Seventy nines are 10^70 - 1, the last rank, far beyond any 64-bit index. The default count
  // would allow 64 rows, but the space ends after this one.
  const std::string last(70, '9');
  json page = law_page(huge, statuses, {{"offset", last}});
  EXPECT_EQ(page["cardinality"], "1" + std::string(70, '0'));
  ASSERT_EQ(page["rows"].size(), 1u);
  EXPECT_EQ(page["rows"][0]["rank"], last);
  // Position 69 is the last of the seventy draws.
  EXPECT_EQ(page["rows"][0]["outcome"][69], test_support::probability_indexed_member(9));
  EXPECT_EQ(print_json_value(page["rows"][0]["mass"]),
            print_json_value(probability_wire_rational("1", "1" + std::string(70, '0'))));
  EXPECT_EQ(page["exhausted"], true);
}

TEST(ProbabilityLawPage, LeavesTheRowThatWouldOverfillThePageForTheNext) {
  // Outcomes of 70 members: about 2 KiB of text each, so 256 rows cannot fit.
  const ProbabilitySpecification long_rows = test_support::probability_indexed_sum_specification(10, 70);
  const json statuses = test_support::probability_indexed_statuses(10, [](std::uint64_t) { return "1"; });
  // 256 is the largest count a page allows. At about 2 KiB a row, the 184,320 bytes are used up
  // after roughly 90 rows, so the byte limit must end this page first.
  json page = law_page(long_rows, statuses, {{"count", 256}});
  const std::size_t listed = page["rows"].size();
  // An empty page would meet the byte check below without showing anything, so the test stops here
  // and prints the start of the answer.
  ASSERT_GT(listed, 0u) << print_json_value(page).substr(0, 400);
  ASSERT_LT(listed, 256u);
  std::size_t bytes = 0;
  for (const json& row : page["rows"]) bytes += print_json_value(row).size();
  EXPECT_LE(bytes, kProbabilityPageByteLimit);
  EXPECT_EQ(page["exhausted"], false);
  // The page starts at rank 0, so the number of rows listed is also the rank of the first row left
  // out.
  EXPECT_EQ(page["nextCursor"]["offset"], std::to_string(listed));
  // The row left out opens the next page, and would not have fitted.
  json next = law_page(long_rows, statuses, {{"offset", std::to_string(listed)}, {"count", 1}});
  ASSERT_EQ(next["rows"].size(), 1u);
  EXPECT_EQ(next["rows"][0]["rank"], std::to_string(listed));
  // Together with the upper bound above, this shows the page is as full as it can be: one more row
  // would cross the limit.
  EXPECT_GT(bytes + print_json_value(next["rows"][0]).size(), kProbabilityPageByteLimit);
}

}  // namespace
}  // namespace kelvra::core::probability_law_page_test
