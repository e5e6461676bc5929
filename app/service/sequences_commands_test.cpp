#include "app/service/sequences_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/testing/service_fixture.h"

namespace kelvra::app::sequences_commands_test {
namespace {

using nlohmann::json;

// The walk of a sequence through the service: reviewed with its first six
// terms and totality, accepted, checked against formulas, branched, and its
// view kept.
TEST(SequenceWorkspaceCommands, ARecurrenceIsReviewedAcceptedCheckedAndBranched) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  json proposal = {{"first", 0},           {"last", nullptr},
                   {"name", "a"},          {"index", "n"},
                   {"mode", "recurrence"}, {"text", "a_0 = 1; a_{n+1} = a_n + 2"}};
  json review_args = proposal;
  review_args["notebookId"] = notebook;
  auto review = test.run("review_sequence", review_args);
  ASSERT_TRUE(review) << review.error().message;
  json shown = json::array();
  for (const json& row : (*review)["preview"]["rows"]) shown.push_back(row["term"]["latex"]);
  EXPECT_EQ(shown.dump(), R"(["1","3","5","7","9","11"])");
  EXPECT_EQ((*review)["totality"]["outcome"], "established");
  EXPECT_EQ(test.count(notebook, "SELECT count(*) FROM sequence_contexts WHERE notebook_id=?1"), 0);

  testing::expect_command_error(test.run("accept_sequence", test.edit(notebook, proposal)), "invalid_request",
                                "Confirm the sequence's indices, initial values and bindings.");
  proposal["mappingConfirmed"] = true;
  proposal["baseDocumentId"] = nullptr;
  auto accepted = test.run("accept_sequence", test.edit(notebook, proposal));
  ASSERT_TRUE(accepted) << accepted.error().message;
  json document = test.current_document(notebook);
  ASSERT_EQ(document["items"].size(), 1U);
  const json item = document["items"][0];

  const struct {
    const char* claim;
    const char* candidate;
    const char* outcome;
  } checks[] = {{"term", "2n + 1", "established"}, {"prefixSum", "m^2", "established"}, {"term", "2n + 3", "refuted"}};
  int request = 0;
  for (const auto& c : checks) {
    SCOPED_TRACE(c.candidate);
    json check = {{"notebookId", notebook},
                  {"requestId", "r" + std::to_string(++request)},
                  {"profile", "rational-sequences-v1"},
                  {"item", item},
                  {"operation", "check_sequence_formula"},
                  {"claim", c.claim},
                  {"candidate", c.candidate},
                  {"scope", "declaredDomain"}};
    auto checked = test.run("run_math_operation", check);
    ASSERT_TRUE(checked) << checked.error().message;
    EXPECT_EQ((*checked)["result"]["outcome"], c.outcome) << (*checked)["result"].dump();
  }

  // A window of terms kept in Working.
  json step = {{"baseDocumentId", document["id"]}, {"item", item}, {"profile", "rational-sequences-v1"},
               {"operation", "sequence_terms"}, {"fromIndex", 0}, {"count", 4}};
  auto kept = test.run("append_working_step", test.edit(notebook, step));
  ASSERT_TRUE(kept) << kept.error().message;
  document = test.current_document(notebook);
  EXPECT_EQ(document["workingStepIds"].size(), 1U);

  auto state = test.run("read_math_item", {{"notebookId", notebook}, {"versionId", item["versionId"]}});
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ((*state)["totality"]["outcome"], "established");

  auto branched =
      test.run("branch_sequence", test.edit(notebook, {{"baseDocumentId", document["id"]}, {"item", item}}));
  ASSERT_TRUE(branched) << branched.error().message;
  EXPECT_EQ(test.current_document(notebook)["items"].size(), 2U);
}

}  // namespace
}  // namespace kelvra::app::sequences_commands_test
