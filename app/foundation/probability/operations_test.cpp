/*
 * Runs run_probability_operation on notebooks made by ProbabilityItemsBuilder. run_probability
 * gives a call a new budget and turns the answer into the JSON the expectations read, and law_page
 * is the base request that the refusal and cursor cases change. The tests fix the order of the
 * refusals, the text a fingerprint is the digest of, and how a cancel at the last budget check is
 * answered. Where the budget or the captured state is the point, the operation is called directly
 * instead of through the helper.
 */
#include "app/foundation/probability/operations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/testing/number_items.h"
#include "app/testing/probability_items.h"
#include "app/testing/written_answers.h"
#include "core/json/format.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::ProbabilityItemsBuilder;

Result<json> run_probability(ProbabilityItemsBuilder& notebook, const json& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  return testing::written_answer(run_probability_operation(notebook.workspace(), read_item_request(request), budget));
}

// The law of "Weighted outcomes", one outcome a page.
json law_page() {
  json request = ProbabilityItemsBuilder::request("w", "probability_law");
  // "w" has three outcomes, so a page of one leaves two behind it and the answer has to hand out a
  // nextCursor, which the cursor test takes up.
  request["count"] = 1;
  return request;
}

TEST(ProbabilityOperation, AnswersTheEnginesResultWithTheCapturedContext) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  json request = ProbabilityItemsBuilder::request("w", "probability_event");
  request["eventId"] = "notC";
  auto answer = run_probability(notebook, request);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->at("arguments"), request);
  EXPECT_EQ(answer->at("operation"), "probability_event");
  EXPECT_EQ(answer->at("profile"), (json{{"id", "finite-probability-v1"}, {"version", 1}}));
  EXPECT_EQ(answer->at("inputs").at("item").at("id"), "w@1");
  EXPECT_EQ(answer->at("inputs").at("context"), wire_write_probability_context_value(notebook.context("w")));
  // The weights of A, B and C are 1, 2 and 3, with 6 as their sum. Without C the event holds 1 + 2
  // = 3 of 6, written in lowest terms as 1/2 with both parts as text.
  EXPECT_EQ(answer->at("result").at("probability"), (json{{"denominator", "2"}, {"numerator", "1"}}));
}

TEST(ProbabilityOperation, RefusesInTheOrderOfItsChecks) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  notebook.probability("lost", testing::weighted_outcomes_specification(),
                       {{"wA", "@c"}, {"wB", "2"}, {"wC", "3"}});
  notebook.weighted("odd");
  // The diagnostic is set straight on the stored items, because the operation reads it from there:
  // missing_dependency lets the run go on, while the code of "odd" is answered as it stands.
  notebook.edit_item("lost", [](Item& item) {
    item.interpretation_diagnostic = new_app_error("missing_dependency", "The shared group was removed.");
  });
  notebook.edit_item("odd", [](Item& item) { item.interpretation_diagnostic = new_app_error("odd_code", "Odd."); });
  const auto with = [](json request, const char* key, json value) {
    request[key] = std::move(value);
    return request;
  };
  json no_operation = law_page();
  no_operation.erase("operation");
  const struct {
    const char* label;
    json request;
    std::string expected;
  } cases[] = {
      {"another diagnostic, unchanged", ProbabilityItemsBuilder::request("odd"), "odd_code: Odd."},
      // A lost group only makes its linked inputs missing, so the law of a
      // weight without value is what the engine says of it.
      {"a lost group runs", ProbabilityItemsBuilder::request("lost"), "answered"},
      {"contextId null", with(law_page(), "contextId", nullptr),
       "invalid_request: The requested context differs from this immutable item."},
      {"contextId of another", with(law_page(), "contextId", "x"),
       "invalid_request: The requested context differs from this immutable item."},
      {"contextId its own", with(law_page(), "contextId", "w-context"), "answered"},
      {"no operation", no_operation, "invalid_request: Missing operation."},
      {"cursor {}", with(law_page(), "cursor", json::object()),
       "invalid_request: This cursor belongs to another captured probability view."},
      {"cursor \"abc\"", with(law_page(), "cursor", "abc"),
       "invalid_request: This cursor belongs to another captured probability view."},
      {"cursor null", with(law_page(), "cursor", nullptr), "answered"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::probability_refusal(run_probability(notebook, c.request)), c.expected) << c.label;
  }
  auto lost = run_probability(notebook, ProbabilityItemsBuilder::request("lost"));
  ASSERT_TRUE(lost);
  // The operation itself succeeds, and the lack of a value for wA is told inside the result. A
  // caller therefore has to read the result's status as well as look for a refusal.
  EXPECT_EQ(lost->at("result").at("status"), "unavailable");
  EXPECT_EQ(lost->at("result").at("diagnostic").at("code"), "missing_input");
}

TEST(ProbabilityOperation, ACursorPagesOnlyTheViewItWasGivenFor) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  auto first = run_probability(notebook, law_page());
  ASSERT_TRUE(first) << first.error().message;
  const json cursor = first->at("result").at("nextCursor");
  const std::string fingerprint = cursor.at("fingerprint");
  EXPECT_EQ(fingerprint.size(), 64u);
  EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The digest of the whole view's text, however that text is put together.
  json view_request = law_page();
  // law_page sets neither a cursor nor an offset, so requestId is the one member to take out
  // before the request equals the part the fingerprint covers.
  view_request.erase("requestId");
  const json view{{"context", wire_write_probability_context_value(notebook.context("w"))},
                  {"request", view_request},
                  {"version", 1}};
  EXPECT_EQ(fingerprint, core::sha256_hex(core::print_json_value(view)));

  const auto paged = [&](json request) {
    request["cursor"] = cursor;
    return request;
  };
  // The cursor's offset wins over the request's; the answer echoes what
  // was sent. Another requestId keeps the view.
  json next = paged(law_page());
  // Were this offset used, the answer would be the first page again. The differing rows below show
  // that the cursor's offset replaced it.
  next["offset"] = "0";
  next["requestId"] = "r2";
  auto second = run_probability(notebook, next);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_NE(second->at("result").at("rows"), first->at("result").at("rows"));
  EXPECT_EQ(second->at("arguments"), next);
  EXPECT_EQ(second->at("result").at("nextCursor").at("fingerprint"), fingerprint);

  const std::string other_view = "invalid_request: This cursor belongs to another captured probability view.";
  json count = paged(law_page());
  // The page size belongs to the view: going from 1 to 2 changes the digest, so a cursor given for
  // pages of one is refused for pages of two.
  count["count"] = 2;
  json given = paged(law_page());
  given["given"] = "notC";
  json forged = paged(law_page());
  forged["cursor"]["fingerprint"] = std::string(64, '0');
  for (const json& request : {count, given, forged}) {
    EXPECT_EQ(testing::probability_refusal(run_probability(notebook, request)), other_view) << request;
  }
  // After an edit the context is another record.
  notebook.context("w").bindings.front().sources.push_back("typed");
  // Neither the request nor an input value has changed here, yet the context's written text has,
  // and the fingerprint covers that text.
  EXPECT_EQ(testing::probability_refusal(run_probability(notebook, paged(law_page()))), other_view);
}

TEST(ProbabilityOperation, ACancelAfterTheEngineFailsACompleteResultAndKeepsAPartialOne) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  // An event the engine must scan for: A or C, through a reference.
  json request = ProbabilityItemsBuilder::request("w", "probability_event");
  request["event"] = {{"kind", "any"},
                      {"terms", {{{"kind", "ref"}, {"eventId", "onlyA"}},
                                 {{"kind", "outcomes"}, {"keys", {testing::probability_atom("C")}}}}}};
  // Counts the budget's checks of one call, then cancels at its last one.
  const auto cancelled_at_the_end = [&](std::uint64_t candidates_used) {
    auto checks = std::make_shared<int>(0);
    core::ComputationBudget counted = core::start_computation_budget();
    counted.candidates = candidates_used;
    // The count goes up from 1 and is never below 0, so this hook counts without cancelling.
    counted.outside_cancel_hook = [checks] { return ++*checks < 0; };
    EXPECT_TRUE(run_probability_operation(notebook.workspace(), read_item_request(request), counted));
    auto seen = std::make_shared<int>(0);
    core::ComputationBudget late = core::start_computation_budget();
    late.candidates = candidates_used;
    // True at one check alone, the one whose number equals the first run's total. Both runs start
    // from the same candidates_used so that they make the same checks; with 5 checks counted, the
    // second run is cancelled at its fifth.
    late.outside_cancel_hook = [seen, last = *checks] { return ++*seen == last; };
    return run_probability_operation(notebook.workspace(), read_item_request(request), late);
  };
  // After a complete result the last check is the one made once the engine is done, so the cancel
  // replaces the answer.
  EXPECT_EQ(testing::probability_refusal(cancelled_at_the_end(0)), "canceled: The calculation was canceled.");
  // Two candidates left: the scan stops after two outcomes.
  auto partial = cancelled_at_the_end(core::kBudgetCandidateLimit - 2);
  // A partial result skips the check after the engine, so it is still answered where the complete
  // one above was refused.
  ASSERT_TRUE(partial) << partial.error().message;
  EXPECT_EQ(partial->result->at("status"), "partial");
}

TEST(ProbabilityOperation, AGuideReRunsItInTheCapturedContextAlone) {
  ProbabilityItemsBuilder notebook;
  // wA is linked to the shared symbol c, so the second run needs the group's value, and that has
  // to come out of the captured inputs.
  notebook.probability("w", testing::weighted_outcomes_specification(),
                       {{"wA", "@c"}, {"wB", "2"}, {"wC", "3"}});
  auto answer = run_probability(notebook, law_page());
  ASSERT_TRUE(answer) << answer.error().message;
  auto captured = read_captured_probability_context(answer->at("inputs"));
  ASSERT_TRUE(captured) << captured.error().message;
  core::ComputationBudget budget = core::start_computation_budget();
  auto again = run_probability_operation(*captured, read_item_request(law_page()), budget);
  ASSERT_TRUE(again) << again.error().message;
  // The results are compared whole, nextCursor and its fingerprint included, so the context read
  // back from the answer must be written as the same text as the notebook's own.
  EXPECT_EQ(again->result, answer->at("result"));
}

TEST(ProbabilityOperation, AnAnswerMayFillTheLimitExactly) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  testing::expect_answer_fills_the_limit([&](const json& request) { return run_probability(notebook, request); },
                                         law_page(), std::string(kProbabilityResultLimitMessage));
}

}  // namespace
}  // namespace kelvra::app
