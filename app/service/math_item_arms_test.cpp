/*
 * Runs the commands on a notebook's mathematical items through the service, from typed statements
 * to stored items. ReviewedNotebook saves a draft and prepares it, which gives the batch id that
 * review and acceptance must name; the first test then accepts the batch and reads, edits,
 * reorders and removes the resulting items. An item is referred to by its id together with a
 * version, so the items are listed again after a change of context. The second test holds the
 * computation permits to show that review and acceptance are turned away without leaving an item.
 */
#include "app/service/math_item_arms.h"

#include <gtest/gtest.h>

#include <string>

#include "app/service/computation.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::math_item_arms_test {
namespace {

using nlohmann::json;
using testing::TestService;

// A notebook whose draft holds the three statements, prepared for review.
struct ReviewedNotebook {
  TestService test;
  // Its initialiser uses test, so test must stay declared before it.
  std::string id = test.create_notebook();
  // Stays empty when the preparation fails.
  std::string batch_id;

  ReviewedNotebook() {
    // One statement on each line; the choices refer to them by position, from 0 to 2. A
    // constructor cannot use the ASSERT macros, so failures are only noted here and the batch id
    // is read under a check.
    EXPECT_TRUE(test.run("save_expression_draft", test.edit(id, {{"expression", "f(x) = x^2 - a\na = 9\n2x + 1 = 7"}})));
    auto prepared = test.run("prepare_math_items", test.edit(id, json::object()));
    EXPECT_TRUE(prepared) << prepared.error().message;
    if (prepared) batch_id = (*prepared)["changes"]["mathReviewBatchId"].get<std::string>();
  }

  // Reads the head directly from the store under its lock, which is released on return, before
  // list() runs its command. Empty when the lock or the head cannot be had.
  std::string document_id() {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) return {};
    auto head = store_query_value<std::string>(guard->connection(),
                                               "SELECT document_id FROM math_document_heads WHERE notebook_id=?1", {id});
    return head ? *head : std::string();
  }

  // A notebook without a document head gives an empty list and not a failure, which the busy test
  // relies on.
  json list() {
    const std::string document = document_id();
    if (document.empty()) return json::array();
    auto listed = test.run("list_math_items", {{"notebookId", id}, {"documentId", document}});
    EXPECT_TRUE(listed) << listed.error().message;
    return listed ? (*listed)["items"] : json::array();
  }
};

// One choice for each statement, by position. The first is accepted as it stands, a = 9 becomes a
// given of statement 0 and no item of its own, and the third is accepted with 9 in place of 7.
// Three statements therefore give two items.
const json kChoices = json::array({{{"mode", "acceptMeaning"}},
                                    {{"mode", "given"}, {"forIndex", 0}},
                                    {{"mode", "acceptMeaning"}, {"text", "2x + 1 = 9"}}});

TEST(MathItemArms, ReviewAcceptReadAndEditThroughTheService) {
  ReviewedNotebook notebook;
  TestService& test = notebook.test;

  // The review only shows what the choices would give: the batch is still there for the acceptance
  // below.
  auto review = test.run("review_math_items", {{"notebookId", notebook.id}, {"batchId", notebook.batch_id},
                                               {"choices", kChoices}});
  ASSERT_TRUE(review) << review.error().message;
  ASSERT_EQ((*review)["items"].size(), 3u);
  EXPECT_EQ((*review)["batchId"], notebook.batch_id);

  // Kept whole so that the second run repeats the same command and gets the recorded answer.
  const json accept = test.edit(notebook.id, {{"batchId", notebook.batch_id}, {"choices", kChoices}});
  auto accepted = test.run("accept_math_items", accept);
  ASSERT_TRUE(accepted) << accepted.error().message;
  auto replayed = test.run("accept_math_items", accept);
  ASSERT_TRUE(replayed) << replayed.error().message;
  EXPECT_EQ(*replayed, *accepted);

  json items = notebook.list();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["authoredText"], "f(x) = x^2 - a");
  EXPECT_EQ(items[1]["authoredText"], "2x + 1 = 9");

  auto read = test.run("read_math_item", {{"notebookId", notebook.id}, {"versionId", items[1]["versionId"]}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["capability"]["status"], "ready") << (*read)["capability"].dump();

  const json f_ref = {{"itemId", items[0]["itemId"]}, {"versionId", items[0]["versionId"]}};
  auto context = test.run("set_math_context", test.edit(notebook.id, {{"item", f_ref}, {"domain", "complex"}}));
  ASSERT_TRUE(context) << context.error().message;
  items = notebook.list();
  // Setting the context makes a new version of the item, so f_ref is out of date from here on.
  EXPECT_NE(items[0]["versionId"], f_ref["versionId"]);

  auto reordered = test.run("reorder_math_items",
                            test.edit(notebook.id, {{"itemIds", {items[1]["itemId"], items[0]["itemId"]}}}));
  ASSERT_TRUE(reordered) << reordered.error().message;
  EXPECT_EQ(notebook.list()[0]["authoredText"], "2x + 1 = 9");

  // These items were listed before the reordering, so the equation is still at index 1. Its
  // version is still current, because moving an item does not make a new one.
  const json equation_ref = {{"itemId", items[1]["itemId"]}, {"versionId", items[1]["versionId"]}};
  auto removed = test.run("remove_math_item", test.edit(notebook.id, {{"item", equation_ref}}));
  ASSERT_TRUE(removed) << removed.error().message;
  items = notebook.list();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["authoredText"], "f(x) = x^2 - a");

  // The review was consumed by the first acceptance.
  auto again = test.run("accept_math_items", test.edit(notebook.id, {{"batchId", notebook.batch_id},
                                                                    {"choices", kChoices}}));
  // The same batch and choices, but sent as a new command, so it is decided afresh and not
  // answered from the record as the replay was.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "stale_document");
}

TEST(MathItemArms, ItemEditsAndReadsAreRefusedWhileEveryPermitIsHeld) {
  ReviewedNotebook notebook;
  TestService& test = notebook.test;
  // Both permits live until the end of the test. Unlike a logic check, which waits for a permit,
  // these commands are refused at once.
  auto held = test.service->computation_permits->try_acquire();
  auto other = test.service->computation_permits->try_acquire();
  testing::expect_command_error(
      test.run("accept_math_items", test.edit(notebook.id, {{"batchId", notebook.batch_id}, {"choices", kChoices}})),
      "computation_busy", "Mathematical review is busy. Your input remains available.");
  // Sent without a batch id or choices, yet the answer is still busy: the permit is asked for
  // before these are missed.
  testing::expect_command_error(test.run("review_math_items", {{"notebookId", notebook.id}}), "computation_busy",
                                "Mathematical review is busy. Your input remains available.");
  // The refused acceptance stored nothing, so there are no items to list.
  EXPECT_TRUE(notebook.list().empty());
}

}  // namespace
}  // namespace kelvra::app::math_item_arms_test
