/*
 * Drives counting operations end to end over small built notebooks, with requests written as JSON
 * and answers mostly compared as JSON. The run helper starts a fresh budget for each call, and
 * refusals are flattened to one line of text, so a table can compare answered and refused requests
 * alike. The tests cover the order of refusals, cursors bound to their view, late cancellation,
 * re-running from captured inputs, the size limit and the forecast of short counts.
 */
#include "app/foundation/counting/operations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/finite_items/counting_item.h"
#include "app/testing/counting_items.h"
#include "app/testing/number_items.h"
#include "app/testing/written_answers.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::choose_group_specification;
using testing::CountingItemsBuilder;

// The request passes through read_item_request, so a cursor or contextId of null is tested as it
// arrives in JSON: present, but null.
Result<json> run(CountingItemsBuilder& notebook, const json& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  return testing::written_answer(run_counting_operation(notebook.workspace(), read_item_request(request), budget));
}

std::string refusal_of(const Result<json>& answer) {
  return answer ? "answered" : answer.error().code + ": " + answer.error().message;
}

// Groups of three of five (10 outcomes), two a page.
json outcomes_page(const std::string& item_id = "c") {
  // Two rows of ten leave eight, so the first answer carries a nextCursor for the paging tests.
  json request = CountingItemsBuilder::request(item_id, "counting_outcomes");
  request["count"] = 2;
  return request;
}

TEST(CountingOperation, AnswersTheEnginesResultWithTheCapturedContext) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "3"}});
  const json request = CountingItemsBuilder::request("c");
  auto answer = run(notebook, request);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->at("arguments"), request);
  EXPECT_EQ(answer->at("operation"), "counting_count");
  EXPECT_EQ(answer->at("profile"), (json{{"id", "finite-counting-v1"}, {"version", 1}}));
  EXPECT_EQ(answer->at("inputs").at("item").at("id"), "c@1");
  // Three chosen from five gives 5 * 4 * 3 / (3 * 2 * 1) = 10, written as text rather than as a
  // JSON number.
  EXPECT_EQ(answer->at("result").at("value"), "10");
  EXPECT_EQ(answer->at("result").at("status"), "exact");
}

// The items lost and odd both carry a diagnostic, but only missing_dependency lets the operation
// go on. The odd row also names an unregistered operation, so it has two reasons to fail and shows
// that the diagnostic is met before the engine.
TEST(CountingOperation, RefusesInTheOrderOfItsChecks) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "3"}});
  notebook.counting("lost", choose_group_specification(), {{"k", "@c"}});
  notebook.counting("odd", choose_group_specification(), {{"k", "3"}});
  notebook.edit_item("lost", [](Item& item) {
    item.interpretation_diagnostic = new_app_error("missing_dependency", "The shared group was removed.");
  });
  notebook.edit_item("odd", [](Item& item) { item.interpretation_diagnostic = new_app_error("odd_code", "Odd."); });
  const auto with = [](json request, const char* key, json value) {
    request[key] = std::move(value);
    return request;
  };
  json no_operation = CountingItemsBuilder::request("c");
  no_operation.erase("operation");
  const struct {
    const char* label;
    json request;
    std::string outcome;
  } cases[] = {
      {"a contextId of null", with(CountingItemsBuilder::request("c"), "contextId", nullptr),
       "invalid_request: The requested context differs from this immutable item."},
      {"another contextId", with(CountingItemsBuilder::request("c"), "contextId", "c-context2"),
       "invalid_request: The requested context differs from this immutable item."},
      {"its own contextId", with(CountingItemsBuilder::request("c"), "contextId", "c-context"), "answered"},
      {"no operation", no_operation, "invalid_request: Missing operation."},
      {"an operation the engine does not offer", CountingItemsBuilder::request("c", "counting_total"),
       "invalid_counting: Choose a registered counting operation."},
      {"an item of a removed group still runs", CountingItemsBuilder::request("lost"), "answered"},
      {"another diagnostic is the refusal", CountingItemsBuilder::request("odd", "counting_total"), "odd_code: Odd."},
      {"a cursor of null is none", with(outcomes_page(), "cursor", nullptr), "answered"},
      {"the cursor {}", with(outcomes_page(), "cursor", json::object()),
       "invalid_request: This cursor belongs to another captured counting view."},
      {"the cursor \"abc\"", with(outcomes_page(), "cursor", "abc"),
       "invalid_request: This cursor belongs to another captured counting view."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal_of(run(notebook, c.request)), c.outcome) << c.label;
  // The lost group leaves its parameter missing, which the count reports.
  auto lost = run(notebook, CountingItemsBuilder::request("lost"));
  ASSERT_TRUE(lost);
  // The call succeeds and the gap shows up in the result's status, so callers must read that
  // before using a value.
  EXPECT_EQ(lost->at("result").at("status"), "missingInput");
}

TEST(CountingOperation, ACursorPagesOnlyTheViewItWasGivenFor) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "3"}});
  auto first = run(notebook, outcomes_page());
  ASSERT_TRUE(first) << first.error().message;
  const json cursor = first->at("result").at("nextCursor");
  const std::string fingerprint = cursor.at("fingerprint");
  EXPECT_EQ(fingerprint.size(), 64u);
  EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);

  const auto paged = [&](json request) {
    request["cursor"] = cursor;
    return request;
  };
  // The cursor's offset wins over the request's; only fingerprinted members
  // bind it.
  json next = paged(outcomes_page());
  // An offset of 0 would give the first page again if it won, so differing rows show that the
  // cursor's offset was used.
  next["offset"] = "0";
  next["count"] = 3;
  auto second = run(notebook, next);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_NE(second->at("result").at("rows"), first->at("result").at("rows"));
  // The page size grew from two to three under the same cursor. Together the pages cover five of
  // ten outcomes, so another cursor follows, with the same fingerprint because the view has not
  // changed.
  EXPECT_EQ(second->at("result").at("rows").size(), 3u);
  EXPECT_EQ(second->at("result").at("nextCursor").at("fingerprint"), fingerprint);

  const std::string other_view = "invalid_request: This cursor belongs to another captured counting view.";
  json node = paged(outcomes_page());
  node["nodeId"] = "group";
  json prefix = paged(outcomes_page());
  // An absent prefix is hashed as null and this one as an empty array, so even an empty prefix
  // makes another view.
  prefix["prefix"] = json::array();
  json operation = paged(outcomes_page());
  operation["operation"] = "counting_tree";
  json forged = paged(outcomes_page());
  forged["cursor"]["fingerprint"] = std::string(64, '0');
  for (const json& request : {node, prefix, operation, forged}) {
    EXPECT_EQ(refusal_of(run(notebook, request)), other_view) << request;
  }
  // After an edit the context is another record.
  notebook.context("c").bindings.front().sources.push_back("typed");
  // The edit leaves the context's id alone, but the hash covers the whole written context, so a
  // changed source list is enough to retire the cursor.
  EXPECT_EQ(refusal_of(run(notebook, paged(outcomes_page()))), other_view);
}

// The fingerprint stays, so the cursor is accepted. Its missing offset clears the request's 4
// instead of falling back to it, and the rows equal those of the first page, which asked for no
// offset.
TEST(CountingOperation, ACursorWithoutOffsetStartsAgain) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "3"}});
  auto first = run(notebook, outcomes_page());
  ASSERT_TRUE(first) << first.error().message;
  json request = outcomes_page();
  request["offset"] = "4";
  request["cursor"] = first->at("result").at("nextCursor");
  request["cursor"].erase("offset");
  auto again = run(notebook, request);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->at("result").at("rows"), first->at("result").at("rows"));
}

TEST(CountingOperation, ACancelSeenAfterACompleteResultFailsTheCall) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "3"}});
  const json request = CountingItemsBuilder::request("c");
  // Count the budget's checks of one call, then cancel at its last one.
  auto checks = std::make_shared<int>(0);
  core::ComputationBudget counted = core::start_computation_budget();
  // The counter only rises from zero, so this is never true: the hook counts checks and cancels
  // nothing.
  counted.outside_cancel_hook = [checks] { return ++*checks < 0; };
  ASSERT_TRUE(run_counting_operation(notebook.workspace(), read_item_request(request), counted));
  ASSERT_GT(*checks, 0);
  auto seen = std::make_shared<int>(0);
  core::ComputationBudget late = core::start_computation_budget();
  // Fires at exactly the check that came last in the counting call. If that call made five checks,
  // four pass here and the fifth cancels, after the engine has finished; both calls must therefore
  // make the same number of checks.
  late.outside_cancel_hook = [seen, last = *checks] { return ++*seen == last; };
  EXPECT_EQ(refusal_of(testing::written_answer(run_counting_operation(notebook.workspace(), read_item_request(request),
                                                                      late))),
            "canceled: The calculation was canceled.");
}

TEST(CountingOperation, AGuideReRunsItInTheCapturedContextAlone) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "@e"}});
  const json request = CountingItemsBuilder::request("c");
  auto answer = run(notebook, request);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->at("result").at("value"), "10");
  // The answer's inputs alone are turned back into a state, and the notebook is not passed to the
  // second run. Equal results show that the captured context holds what the linked parameter k
  // needs.
  auto captured = read_counting_guide_context(answer->at("inputs"));
  ASSERT_TRUE(captured) << captured.error().message;
  core::ComputationBudget budget = core::start_computation_budget();
  auto again = run_counting_operation(*captured, read_item_request(request), budget);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->result, answer->at("result"));
}

TEST(CountingOperation, AnAnswerMayFillTheLimitExactly) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "3"}});
  // The helper gets a way to run a request on this notebook, a request to start from and the
  // refusal text for an answer past the limit.
  testing::expect_answer_fills_the_limit([&](const json& request) { return run(notebook, request); },
                                         CountingItemsBuilder::request("c"), std::string(kCountingResultLimitMessage));
}

// A count is short when the engine counts it by its rules without a group
// to evaluate: a condition (a walk of the outcomes), a linked group or
// another operation goes to a blocking thread, as does an item
// the request does not find.
TEST(CountingOperation, OnlyACountByItsRulesOnTypedValuesRunsShort) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "3"}}, false);
  notebook.counting("linked", choose_group_specification(), {{"k", "3"}});
  // This item has no bindings and no group, so its specification alone keeps it from being short.
  notebook.counting("condition", testing::groups_without_ana_specification(), {}, false);
  struct Case {
    const char* item;
    const char* operation;
    bool short_run;
  };
  // The linked item has the same typed 3 as c and differs only in its group. The item lost was
  // never added to this notebook, so it stands for a failed lookup.
  const Case cases[] = {
      {"c", "counting_count", true},
      {"linked", "counting_count", false},
      {"condition", "counting_count", false},
      {"c", "counting_outcomes", false},
      {"lost", "counting_count", false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(counting_operation_runs_short(notebook.workspace(),
                                            read_item_request(CountingItemsBuilder::request(row.item, row.operation))),
              row.short_run)
        << row.item << " " << row.operation;
  }
}

}  // namespace
}  // namespace kelvra::app
