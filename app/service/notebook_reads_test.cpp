/*
 * Runs read commands by name against a test service and checks their JSON replies and error codes.
 * Several tests start from a notebook whose stored analysis has been deleted, so the next read has
 * to compute it. Holding both computation permits brings out the busy answer, and counting the
 * rows of math_results shows whether an analysis was saved.
 */
#include "app/service/notebook_reads.h"

#include <gtest/gtest.h>

#include <string>

#include "app/testing/service_fixture.h"

namespace kelvra::app::notebook_reads_test {
namespace {

using nlohmann::json;
using testing::TestService;
constexpr auto expect_error = testing::expect_command_error;

// Compared word for word with the diagnostic's message, so a change of wording in the service must
// be made here too.
constexpr std::string_view kBusy = "Mathematical review is busy. Your input remains available.";

// Both parts travel as strings: rational("2") gives numerator "2" and denominator "1".
json rational(std::string_view numerator, std::string_view denominator = "1") {
  return json{{"numerator", numerator}, {"denominator", denominator}};
}

// A notebook with accepted mathematics whose stored analysis was removed, as
// an older program could leave it.
struct UnanalysedNotebook {
  // Drafts and then accepts the same expression, notes the id of the revision that acceptance
  // made, and finally deletes the analysis saved with it.
  explicit UnanalysedNotebook(TestService& test) : test(test), id(test.create_notebook()) {
    EXPECT_TRUE(test.run("save_expression_draft", test.edit(id, {{"expression", "p(x) = x^2 - 4"}})));
    auto accepted = test.run("accept_expression", test.edit(id, {{"expression", "p(x) = x^2 - 4"}}));
    EXPECT_TRUE(accepted);
    revision = (*accepted)["changes"]["mathematics"]["revision"]["id"].get<std::string>();
    // Empties the whole table, not just this revision's row. The lock is a temporary that ends
    // with the statement, so the commands that follow can take the store again.
    EXPECT_TRUE(store_execute(lock_notebook_store(*test.service)->connection(), "DELETE FROM math_results", {}));
  }
  std::int64_t stored_results() {
    return store_query_value<std::int64_t>(lock_notebook_store(*test.service)->connection(),
                                           "SELECT count(*) FROM math_results", {})
        .value();
  }

  // Held by reference: a test declares its service before the notebook, so the service outlives
  // it.
  TestService& test;
  std::string id;
  std::string revision;
};

TEST(NotebookReadsTest, ListsAndPages) {
  TestService test;
  const std::string first = test.create_notebook("First");
  test.create_notebook("Second");
  auto listed = test.run("list_notebooks", json::object());
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0]["title"], "Second");  // most recently updated first

  struct Case {
    json limit;
    std::size_t size;
  };
  // Two notebooks exist, so only the limit 0 shortens the page, to one summary. A limit of 500
  // finds no more than the two, and a negative number, a string and null are accepted rather than
  // refused.
  for (const auto& c : {Case{0, 1}, Case{500, 2}, Case{-3, 2}, Case{"10", 2}, Case{nullptr, 2}}) {
    auto page = test.run("list_notebook_summaries", {{"limit", c.limit}});
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_EQ(page->size(), c.size) << c.limit;
  }

  auto drafts = test.run("list_draft_versions", {{"notebookId", first}});
  ASSERT_TRUE(drafts) << drafts.error().message;
  EXPECT_EQ((*drafts)["hasMore"], false);
  expect_error(test.run("list_draft_versions", json::object()), "invalid_request", "Missing notebookId.");
}

// The marker takes a creation's answer as the notebook's opened view and
// never opens it again.
TEST(NotebookReadsTest, ACreationAnswersWithTheViewOpeningGives) {
  TestService test;
  auto created = test.run("create_notebook", {{"commandId", "create-fresh"}, {"title", "Fresh"}});
  ASSERT_TRUE(created) << created.error().message;
  auto opened = test.run("open_notebook", {{"notebookId", (*created)["notebook"]["id"]}});
  ASSERT_TRUE(opened) << opened.error().message;
  // Compares the whole replies, so a field that only one of the two commands fills in fails here.
  EXPECT_EQ(*created, *opened);
}

TEST(NotebookReadsTest, OpeningComputesAMissingAnalysisOrReportsWhyNot) {
  TestService test;
  UnanalysedNotebook book(test);
  {
    // Takes both permits (kComputationPermits is 2) and keeps them to the end of the block. The
    // open finds none left, yet must still succeed, with a diagnostic in place of the result and
    // nothing saved.
    auto first = test.service->computation_permits->try_acquire();
    auto second = test.service->computation_permits->try_acquire();
    auto busy = test.run("open_notebook", {{"notebookId", book.id}});
    ASSERT_TRUE(busy) << busy.error().message;
    EXPECT_EQ((*busy)["computationDiagnostic"]["code"], "computation_busy");
    EXPECT_TRUE((*busy)["result"].is_null());
    EXPECT_EQ(book.stored_results(), 0);
  }
  // With the permits given back, the same command computes the analysis and saves one row.
  auto opened = test.run("open_notebook", {{"notebookId", book.id}});
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_FALSE((*opened)["result"].is_null());
  EXPECT_TRUE((*opened)["computationDiagnostic"].is_null());
  EXPECT_EQ(book.stored_results(), 1);
  expect_error(test.run("open_notebook", json::object()), "invalid_request", "Missing notebookId.");
}

TEST(NotebookReadsTest, InspectingReportsAFailedEvaluationInsideItsReply) {
  TestService test;
  UnanalysedNotebook book(test);
  const json args{{"notebookId", book.id}, {"mathRevisionId", book.revision}};
  {
    // As in the opening test, no permit is left for the inspection, whose failure must arrive
    // inside a successful reply.
    auto first = test.service->computation_permits->try_acquire();
    auto second = test.service->computation_permits->try_acquire();
    auto busy = test.run("inspect_math_revision", args);
    ASSERT_TRUE(busy) << busy.error().message;
    EXPECT_EQ((*busy)["computationDiagnostic"]["message"], kBusy);
    EXPECT_TRUE((*busy)["result"].is_null());
  }
  auto inspected = test.run("inspect_math_revision", args);
  ASSERT_TRUE(inspected) << inspected.error().message;
  EXPECT_EQ((*inspected)["revision"]["id"], book.revision);
  EXPECT_FALSE((*inspected)["result"].is_null());
  EXPECT_TRUE((*inspected)["computationDiagnostic"].is_null());
  // Stored now: a second inspection needs no permit.
  auto first = test.service->computation_permits->try_acquire();
  auto second = test.service->computation_permits->try_acquire();
  auto again = test.run("inspect_math_revision", args);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["result"], (*inspected)["result"]);
  // Still one row: the repeated inspection read the stored analysis and added none.
  EXPECT_EQ(book.stored_results(), 1);
}

TEST(NotebookReadsTest, PreviewAndExpressionChecksReadTheirInputsInOrder) {
  TestService test;
  const std::string empty = test.create_notebook();
  // A notebook without accepted mathematics is refused before its missing parameter is noticed.
  expect_error(test.run("preview_math", {{"notebookId", empty}}), "not_found", "Accept mathematics before previewing.");
  UnanalysedNotebook book(test);
  struct Case {
    const char* name;
    const char* command;
    json args;
    const char* code;
    const char* message;
  };
  // Each message shows which check came first. The outdated revision, for instance, comes without
  // a parameter as well, yet the answer is about the revision; only with the current revision does
  // the missing parameter surface.
  const Case cases[] = {
      {"outdated revision before parameter", "preview_math", {{"notebookId", book.id}, {"mathRevisionId", "old"}},
       "stale_math_revision", "This preview belongs to earlier mathematics."},
      {"no parameter", "preview_math", {{"notebookId", book.id}, {"mathRevisionId", book.revision}},
       "invalid_request", "Choose a parameter."},
      {"malformed domain", "preview_math",
       {{"notebookId", book.id}, {"mathRevisionId", book.revision}, {"parameter", rational("2")}, {"domain", 3}},
       "invalid_data", "The notebook command or stored record is invalid."},
      {"evaluate without domain", "evaluate_expression", {{"expression", "p(x) = x"}, {"parameter", rational("1")}},
       "invalid_request", "Choose a domain."},
      {"no expression", "validate_expression", json::object(), "invalid_request", "Missing expression."},
  };
  for (const auto& c : cases) {
    // Names the case in a failure's output, since all of them share the assertion below.
    SCOPED_TRACE(c.name);
    expect_error(test.run(c.command, c.args), c.code, c.message);
  }

  // With every input present the preview succeeds, although the notebook's stored analysis was
  // deleted.
  auto preview = test.run("preview_math", {{"notebookId", book.id},
                                           {"mathRevisionId", book.revision},
                                           {"parameter", rational("2")},
                                           {"domain", "complex"}});
  ASSERT_TRUE(preview) << preview.error().message;
  EXPECT_EQ((*preview)["mathRevisionId"], book.revision);
  // Validation ignores a parameter and domain it does not read.
  auto valid = test.run("validate_expression", {{"expression", "p(x) = x^2 - 1"}, {"domain", 3}});
  ASSERT_TRUE(valid) << valid.error().message;
  EXPECT_TRUE(valid->is_object());
}

TEST(NotebookReadsTest, ExpressionReviewCarriesTheNotebookItWasReadAgainst) {
  TestService test;
  UnanalysedNotebook book(test);
  auto review = test.run("review_expression", {{"notebookId", book.id}, {"input", "p(x) = x^2 - 9"}});
  ASSERT_TRUE(review) << review.error().message;
  // The reply names the notebook and revisions it was read against, so a caller can tell when the
  // review no longer matches the notebook.
  EXPECT_EQ((*review)["notebookId"], book.id);
  EXPECT_EQ((*review)["mathRevisionId"], book.revision);
  EXPECT_TRUE((*review)["notebookRevision"].is_number_integer());
  EXPECT_TRUE((*review)["sourceRevisionId"].is_string());
  // Nothing follows the equals sign, and the call itself fails, unlike a busy computation, which
  // is reported inside a successful reply.
  auto refused = test.run("review_expression", {{"notebookId", book.id}, {"input", "p(x) = "}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "invalid_expression");
}

TEST(NotebookReadsTest, ProviderStatusNeedsNoStore) {
  TestService test;
  // A broken slot makes lock_notebook_store refuse, so a successful answer shows that the command
  // does not depend on the store.
  test.service->store.mark_broken();
  auto status = test.run("provider_status", json::object());
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_TRUE(status->contains("tutorAvailable"));
  EXPECT_TRUE(status->contains("configuration"));
}

}  // namespace
}  // namespace kelvra::app::notebook_reads_test
