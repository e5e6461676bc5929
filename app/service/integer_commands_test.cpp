/*
 * Runs the integer review and the view reads through a test service with its own notebook. The
 * review test compares the notebook before and after, then checks the refusals, leaving the one
 * for held permits to the end. The view test covers the sequence view too, as both views share
 * their empty form and their errors.
 */
#include "app/service/integer_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/testing/service_fixture.h"

namespace kelvra::app::integer_commands_test {
namespace {

using nlohmann::json;

constexpr const char* kBusy = "Mathematical review is busy. Your input remains available.";

// Takes the proposal by value, so adding the notebook id leaves the caller's JSON unchanged.
json review_request(const std::string& notebook_id, json proposal) {
  proposal["notebookId"] = notebook_id;
  return proposal;
}

TEST(IntegerCommands, AReviewShowsTheValuesAndStoresNothing) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  // Read before the review and compared after it, to show that a review does not advance the
  // notebook.
  const std::int64_t revision = test.count(notebook, "SELECT revision FROM notebooks WHERE id=?1");
  auto review = test.run("review_integer", review_request(notebook, {{"text", "a = 240, b = 46"}}));
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ((*review)["authoredText"], "a = 240, b = 46");
  // One input each for a and b.
  EXPECT_EQ((*review)["specification"]["inputs"].size(), 2U);
  // A new notebook has no document yet, so the review is based on none.
  EXPECT_EQ((*review)["baseDocumentId"], nullptr);
  EXPECT_EQ(test.count(notebook, "SELECT revision FROM notebooks WHERE id=?1"), revision);
  EXPECT_EQ(test.count(notebook, "SELECT count(*) FROM integer_contexts WHERE notebook_id=?1"), 0);

  // With no document in the notebook, any named base differs from the current one and the review
  // is refused as outdated.
  testing::expect_command_error(
      test.run("review_integer", review_request(notebook, {{"text", "a = 1"}, {"baseDocumentId", "older"}})),
      "stale_document", "Review the current notebook.");
  testing::expect_command_error(test.run("review_integer", review_request(notebook, {{"versionId", "nowhere"}})),
                                "not_found", "This record does not belong to the notebook.");

  // Held until the test ends, so the reviews that need a permit have to come before this point.
  // With both taken, the next review is refused instead of waiting.
  auto held = test.service->computation_permits->try_acquire();
  auto other = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  testing::expect_command_error(test.run("review_integer", review_request(notebook, {{"text", "a = 1"}})),
                                "computation_busy", kBusy);
}

TEST(IntegerCommands, ViewsAreReadByNotebook) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  for (const char* name : {"read_integer_view", "read_sequence_view"}) {
    SCOPED_TRACE(name);
    auto view = test.run(name, {{"notebookId", notebook}});
    ASSERT_TRUE(view) << view.error().message;
    // A view that was never saved reads as generation 0 with no items, not as an error.
    EXPECT_EQ(*view, (json{{"generation", 0}, {"items", json::object()}}));
    testing::expect_command_error(test.run(name, {{"notebookId", "nowhere"}}), "not_found",
                                  "This notebook is unavailable.");
    // A missing notebook id is an invalid request, while an unknown one is reported as not found.
    testing::expect_command_error(test.run(name, json::object()), "invalid_request", "Missing notebookId.");
  }
  // A saved lens is read back.
  ASSERT_TRUE(test.run("set_sequence_view", test.edit(notebook, {{"generation", 1}, {"reviewDraft", "a_0 = 1"}})));
  auto saved = test.run("read_sequence_view", {{"notebookId", notebook}});
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["reviewDraft"], "a_0 = 1");
}

}  // namespace
}  // namespace kelvra::app::integer_commands_test
