/*
 * Checks counting_order_groups by turning its JSON answers into short strings and comparing them
 * with pages written out by hand. letter_draw builds the node, groups_of runs the call under a
 * fresh budget and expects it to succeed, and rows_text with letters_of renders the group, member
 * and projection rows. Two tests cover whole small answers and paging, one covers lists cut by
 * rows or bytes, and the last calls the function directly because it expects errors.
 */
#include "core/counting/counting_arguments.h"
#include "core/counting/order_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/counting/model.h"
#include "core/counting/testing/resolved_builders.h"
#include "core/json/format.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::counting_order_groups_test {
namespace {

using nlohmann::json;

// A draw of `length` from as many members as `letters` has; rows show the
// members m0, m1, ... as the letters a, b, ...
ResolvedChoice letter_draw(const std::string& letters, std::uint64_t length, bool ordered, bool repetition) {
  // Only the length of `letters` is used, not its characters: "abc" gives three members. Pass the
  // letters from a onward without gaps, so that the argument agrees with what letters_of prints.
  return test_support::counting_named_draw("draw", letters.size(), length, ordered, repetition);
}

// "ab" for the written forms of m0 and m1.
std::string letters_of(const json& outcome) {
  // Looping over a JSON null visits nothing, so without this branch a null outcome would print
  // like an empty one.
  if (outcome.is_null()) return "null";
  std::string letters;
  for (const json& member : outcome) {
    // Drops the leading "m" and counts on from 'a': "m2" gives 2 and so 'c'. This suits pools of
    // up to 26 members.
    letters += static_cast<char>('a' + std::stoi(member["memberId"].get<std::string>().substr(1)));
  }
  return letters;
}

// "rank letters[ multiplicity][ group]; ..." of a list of rows.
std::string rows_text(const json& rows) {
  std::string text;
  for (const json& row : rows) {
    if (!text.empty()) text += "; ";
    text += row["rank"].get<std::string>() + " " + letters_of(row["outcome"]);
    // Group rows carry a multiplicity while member and projection rows carry a group, so one
    // renderer serves all three lists: "0 ab 2" is a group, "1 ba ab" an ordering of it.
    if (row.contains("multiplicity")) {
      // A multiplicity past the limit has a status but no value, and operator[] on a const json
      // must not be asked for a missing key. The status is therefore tested first and printed in
      // place of the number.
      text += " " + (row["multiplicity"]["status"] == "exact" ? row["multiplicity"]["value"].get<std::string>()
                                                              : row["multiplicity"]["status"].get<std::string>());
    }
    if (row.contains("group")) text += " " + letters_of(row["group"]);
  }
  return text;
}

json groups_of(const ResolvedChoice& node, const json& arguments) {
  // A clock that stands still: the long lists are cut by their rows and
  // bytes, never by a busy machine running past the time allowance.
  static const test_support::ManualBudgetClock still;
  // A new budget for each call keeps the work of one table case from counting against the next.
  ComputationBudget budget = start_computation_budget(still);
  auto answer = counting_order_groups(node, read_counting_arguments(arguments), budget);
  // The streamed error is evaluated only when the expectation fails, so error() is not called on
  // an answer that holds a value.
  EXPECT_TRUE(answer.has_value()) << answer.error();
  return answer ? *answer : json();
}

// Follows one small draw through the whole answer: 3 * 2 = 6 ordered outcomes fall into 3 groups
// of 2! = 2 orderings each.
TEST(CountingOrderGroups, TwoOfThreeWithoutRepetition) {
  const json answer = groups_of(letter_draw("abc", 2, true, false), json::object());
  EXPECT_EQ(answer["kind"], "groups");
  EXPECT_EQ(answer["checkerVersion"], 1);
  EXPECT_EQ(answer["relation"], "uniformFactorial");
  EXPECT_EQ(answer["length"], "2");
  EXPECT_EQ(answer["orderedTotal"]["value"], "6");
  EXPECT_EQ(answer["orderedTotal"]["evidence"]["rule"], "fallingProduct");
  EXPECT_EQ(answer["unorderedTotal"]["value"], "3");
  EXPECT_EQ(answer["unorderedTotal"]["evidence"]["rule"], "binomial");
  EXPECT_EQ(rows_text(answer["groups"]), "0 ab 2; 1 ac 2; 2 bc 2");
  EXPECT_EQ(answer["exhausted"], true);
  EXPECT_TRUE(answer["nextCursor"].is_null());
  EXPECT_EQ(answer["groupRank"], "0");
  EXPECT_EQ(letters_of(answer["selectedGroup"]), "ab");
  // Member ranks count within the opened group and start again at 0; they are not ranks of the
  // ordered space.
  EXPECT_EQ(rows_text(answer["members"]), "0 ab ab; 1 ba ab");
  EXPECT_TRUE(answer["nextMemberOffset"].is_null());
  EXPECT_EQ(answer["projectionScope"], "orderedSpace");
  // The projection runs in ordered rank and names the group of each outcome, so "ca" at rank 4
  // points back to "ac".
  EXPECT_EQ(rows_text(answer["projection"]), "0 ab ab; 1 ac ac; 2 ba ab; 3 bc bc; 4 ca ac; 5 cb bc");
}

TEST(CountingOrderGroups, PagesGroupsAndOrderings) {
  struct Case {
    const char* what;
    ResolvedChoice node;
    const char* arguments;
    const char* expected;  // groups | exhausted | groupRank | members | next member | scope
  };
  // In these cases the scope is orderedSpace just where the page starts at group 0, lists every
  // group and the ordered space has at most 64 outcomes. Nine letters taken two at a time give 36
  // groups, which fit a page of 64, but 72 ordered outcomes, so the scope falls back to
  // selectedGroup. With repetition, three groups of one and three of two add up to the 3 * 3 = 9
  // ordered outcomes.
  const std::vector<Case> cases = {
      {"with repetition the group sizes vary", letter_draw("abc", 2, true, true), "{}",
       "0 aa 1; 1 ab 2; 2 ac 2; 3 bb 1; 4 bc 2; 5 cc 1 | true | 0 | 0 aa aa | null | orderedSpace"},
      {"an unordered node groups its own ordered draw", letter_draw("abc", 2, false, false), R"({"count":1})",
       "0 ab 2 | false | 0 | 0 ab ab; 1 ba ab | null | selectedGroup"},
      {"past the first page the selected group is projected", letter_draw("abc", 2, true, false), R"({"offset":"1"})",
       "1 ac 2; 2 bc 2 | true | 1 | 0 ac ac; 1 ca ac | null | selectedGroup"},
      {"groupRank opens another group", letter_draw("abc", 2, true, false), R"({"offset":"1","groupRank":"0"})",
       "1 ac 2; 2 bc 2 | true | 0 | 0 ab ab; 1 ba ab | null | selectedGroup"},
      {"a groupRank that is no text opens group 0", letter_draw("abc", 2, true, false),
       R"({"offset":"2","groupRank":2})", "2 bc 2 | true | 0 | 0 ab ab; 1 ba ab | null | selectedGroup"},
      {"a null groupRank is given: it opens group 0, not the offset's", letter_draw("abc", 2, true, false),
       R"({"offset":"2","groupRank":null})", "2 bc 2 | true | 0 | 0 ab ab; 1 ba ab | null | selectedGroup"},
      {"a groupRank past the last group", letter_draw("abc", 2, true, false), R"({"groupRank":"7"})",
       "0 ab 2; 1 ac 2; 2 bc 2 | true | 7 | null | null | orderedSpace"},
      {"count 0 lists nothing and is not exhausted", letter_draw("abc", 2, true, false), R"({"count":0})",
       " | false | 0 | 0 ab ab; 1 ba ab | null | selectedGroup"},
      {"count 0 at the end is exhausted", letter_draw("abc", 2, true, false), R"({"count":0,"offset":"3"})",
       " | true | 3 | null | null | selectedGroup"},
      {"a count that is no number reads as 32", letter_draw("abc", 2, true, false), R"({"count":"1"})",
       "0 ab 2; 1 ac 2; 2 bc 2 | true | 0 | 0 ab ab; 1 ba ab | null | orderedSpace"},
      {"an ordered space of more than 64 is never shown whole", letter_draw("abcdefghi", 2, true, false),
       R"({"count":64})",
       "0 ab 2; 1 ac 2; 2 ad 2; 3 ae 2; 4 af 2; 5 ag 2; 6 ah 2; 7 ai 2; 8 bc 2; 9 bd 2; 10 be 2; 11 bf 2; 12 bg 2; "
       "13 bh 2; 14 bi 2; 15 cd 2; 16 ce 2; 17 cf 2; 18 cg 2; 19 ch 2; 20 ci 2; 21 de 2; 22 df 2; 23 dg 2; "
       "24 dh 2; 25 di 2; 26 ef 2; 27 eg 2; 28 eh 2; 29 ei 2; 30 fg 2; 31 fh 2; 32 fi 2; 33 gh 2; 34 gi 2; "
       "35 hi 2 | true | 0 | 0 ab ab; 1 ba ab | null | selectedGroup"},
      {"orderings past the memberOffset", letter_draw("abcd", 4, true, false), R"({"memberOffset":"21"})",
       "0 abcd 24 | true | 0 | 21 dbca abcd; 22 dcab abcd; 23 dcba abcd | null | orderedSpace"},
  };
  for (const Case& c : cases) {
    const json answer = groups_of(c.node, json::parse(c.arguments));
    // empty() holds for a JSON null as well as for an array without rows, so both print as "null"
    // here.
    const std::string members = answer["members"].empty() ? "null" : rows_text(answer["members"]);
    const std::string next_member =
        answer["nextMemberOffset"].is_null() ? "null" : answer["nextMemberOffset"].get<std::string>();
    EXPECT_EQ(rows_text(answer["groups"]) + " | " + answer["exhausted"].dump() + " | " +
                  answer["groupRank"].get<std::string>() + " | " + members + " | " + next_member + " | " +
                  answer["projectionScope"].get<std::string>(),
              c.expected)
        << c.what;
    // The cursor must be null exactly when the groups are exhausted. With count 0 at offset 0
    // nothing is listed, yet a cursor is still due.
    EXPECT_EQ(answer["nextCursor"].is_null(), answer["exhausted"] == true) << c.what;
    // For a selected group the projection has to repeat the member rows exactly, including where
    // they are cut.
    if (answer["projectionScope"] == "selectedGroup") {
      EXPECT_EQ(answer["projection"], answer["members"]) << c.what;
    }
  }
}

TEST(CountingOrderGroups, LongGroupsAreCutByRowsAndBytes) {
  // One group of five distinct members has 120 orderings: 64 are listed.
  const json five = groups_of(letter_draw("abcde", 5, true, false), json::object());
  EXPECT_EQ(five["members"].size(), 64U);
  EXPECT_EQ(five["nextMemberOffset"], "64");
  EXPECT_EQ(five["groups"][0]["multiplicity"], json::parse(R"({"status":"exact","value":"120"})"));

  // 128 distinct members of an indexed pool: 128! orderings pass 2^256, and
  // each ordering row is long enough that 51,200 bytes end the list early.
  const json answer = groups_of(test_support::counting_indexed_draw("wide", 128, 128, false, false), json::object());
  EXPECT_EQ(answer["groups"][0]["multiplicity"], json::parse(R"({"status":"limitExceeded"})"));
  // Drawing all 128 members leaves a single group, so the ordered total is the same 128! and
  // passes the limit too.
  EXPECT_EQ(answer["orderedTotal"]["status"], "limitExceeded");
  // Fatal on purpose, since the checks below read the first row.
  ASSERT_FALSE(answer["members"].empty());
  EXPECT_LT(answer["members"].size(), 64U);
  std::size_t bytes = 0;
  for (const json& row : answer["members"]) bytes += print_json_value(row).size();
  EXPECT_LE(bytes, 51'200U);
  // Every ordering of this group has the same members, and a later rank is at least as long as
  // "0", so the first row is no longer than the one left out. If even that row would pass the
  // limit, the list was not cut too early.
  EXPECT_GT(bytes + print_json_value(answer["members"][0]).size(), 51'200U);
  // The list began at ordering 0, so the next offset equals the number of rows shown.
  EXPECT_EQ(answer["nextMemberOffset"], std::to_string(answer["members"].size()));
}

TEST(CountingOrderGroups, RefusesWhatIsNoDraw) {
  const std::vector<std::pair<ResolvedChoice, std::string>> cases = {
      {test_support::counting_multiset("m", {2, 1}), "Grouping order applies to a draw."},
      {test_support::counting_constrained("k", letter_draw("abc", 2, true, false),
                                          resolved_predicate::PositionIs{.position = 0, .member = 0}),
       "Grouping order applies to an unconstrained draw."},
      {test_support::counting_product("both", {}), "Grouping order applies to an unconstrained draw."},
      {letter_draw("abc", 2, true, false), "Request at most 64 rows."},
  };
  // All four calls ask for 65 rows, which is itself refused. The first three still report the
  // node, which pins the order of the checks: first the kind of node, then the count.
  for (const auto& [node, message] : cases) {
    ComputationBudget budget = start_computation_budget();
    auto answer = counting_order_groups(node, read_counting_arguments(json{{"count", 65}}), budget);
    ASSERT_FALSE(answer.has_value()) << message;
    EXPECT_EQ(answer.error(), math_error_with_code("invalid_counting", message));
  }
}

}  // namespace
}  // namespace kelvra::core::counting_order_groups_test
