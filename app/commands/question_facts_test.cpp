/*
 * Checks the three states of the facts, absent, available and unavailable, and the refusal of a
 * foreign revision. Each test with a revision gets it through the real draft and accept commands,
 * then runs the coroutine to its end on the fixture's run time.
 */
#include "app/commands/question_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/run_time/async_semaphore.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::question_facts_test {
namespace {

using nlohmann::json;
using testing::TestService;

// A notebook whose current mathematics is p(x) = x^2 - 4, answering the id
// of that revision.
std::string accept(TestService& test, const std::string& notebook) {
  // The draft is saved before the accept, both with the same expression. `EXPECT_TRUE` does not
  // stop the function, so the later lines check `accepted` before they touch its value or its
  // error.
  const json payload{{"expression", "p(x) = x^2 - 4"}};
  EXPECT_TRUE(test.run("save_expression_draft", test.edit(notebook, {{"expression", "p(x) = x^2 - 4"}})));
  auto accepted = test.run("accept_expression", test.edit(notebook, payload));
  EXPECT_TRUE(accepted) << (accepted ? "" : accepted.error().message);
  return accepted ? (*accepted)["changes"]["mathematics"]["revision"]["id"].get<std::string>() : std::string();
}

// The outer result fails only when the facts could not be built; a failed analysis is a value with
// its own state.
Result<json> facts(TestService& test, const std::string& notebook, std::optional<std::string> revision) {
  return test.run_time.run(read_question_facts(test.service, notebook, std::move(revision)));
}

TEST(QuestionFacts, DescribeTheRevisionWithItsExactAnalysis) {
  TestService test;
  const std::string notebook = test.create_notebook();
  EXPECT_EQ(facts(test, notebook, std::nullopt).value(), (json{{"revisionId", nullptr}, {"state", "absent"}}));

  const std::string revision = accept(test, notebook);
  auto described = facts(test, notebook, revision);
  ASSERT_TRUE(described) << described.error().message;
  EXPECT_EQ((*described)["state"], "available");
  EXPECT_EQ((*described)["revisionId"], revision);
  EXPECT_EQ((*described)["expression"], "p(x) = x^2 - 4");
  EXPECT_EQ((*described)["domain"], "real");
  // The revision was accepted without an evaluation input, so both the argument and the evaluation
  // are present as null.
  EXPECT_EQ((*described)["evaluationArgument"], nullptr);
  EXPECT_EQ((*described)["evaluation"], nullptr);
  EXPECT_TRUE((*described)["facts"].is_object());
  EXPECT_FALSE(described->contains("diagnostic"));
}

TEST(QuestionFacts, ABusyAnalysisIsReportedInsideTheFacts) {
  TestService test;
  const std::string notebook = test.create_notebook();
  const std::string revision = accept(test, notebook);
  // A revision with a stored analysis answers from the store, so remove it.
  ASSERT_TRUE(store_execute(lock_notebook_store(*test.service)->connection(), "DELETE FROM math_results", {}));
  // Taking permits until none is left makes the analysis find no free one. The vector must outlive
  // the call below, because a destroyed permit would be given back.
  std::vector<Permit> held;
  while (auto permit = test.service->computation_permits->try_acquire()) held.push_back(std::move(*permit));
  auto described = facts(test, notebook, revision);
  // The call itself still succeeds; the busy error appears only under `diagnostic`, and the keys
  // of a finished analysis are missing.
  ASSERT_TRUE(described);
  EXPECT_EQ((*described)["state"], "unavailable");
  EXPECT_EQ((*described)["diagnostic"]["code"], "computation_busy");
  EXPECT_FALSE(described->contains("facts"));
  EXPECT_FALSE(described->contains("evaluation"));
}

TEST(QuestionFacts, ARevisionOfAnotherNotebookIsRefused) {
  TestService test;
  const std::string first = test.create_notebook("First");
  const std::string second = test.create_notebook("Second");
  // The revision exists, but in the first notebook, so the lookup through the second one tests
  // ownership and not a mistyped id.
  const std::string revision = accept(test, first);
  auto refused = facts(test, second, revision);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "not_found");
  // This message differs from the one `read_question_facts` gives for an empty result, which shows
  // that the refusal comes from the store read and is passed on unchanged.
  EXPECT_EQ(refused.error().message, "This record does not belong to the notebook.");
}

}  // namespace
}  // namespace kelvra::app::question_facts_test
