#include "app/service/probability_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "app/service/service_entry.h"
#include "app/testing/operation_documents.h"
#include "app/testing/probability_items.h"
#include "app/testing/service_fixture.h"
#include "app/testing/workspace_service_notebook.h"

namespace kelvra::app::probability_commands_test {
namespace {

using nlohmann::json;
using testing::expect_command_error;
using testing::ProbabilityItemsBuilder;

constexpr const char* kBusy = "Mathematical review is busy. Your input remains available.";

// The bindings of "Weighted outcomes" as a review sends them, with the
// weight of A given as `weight_a`.
json weighted_bindings(const json& weight_a = ProbabilityItemsBuilder::local("wA", "1")) {
  json bindings = json::array({weight_a});
  for (const auto& [input_id, value] : testing::weighted_outcomes_bindings()) {
    if (input_id != "wA") bindings.push_back(ProbabilityItemsBuilder::local(input_id, value));
  }
  return bindings;
}

// "Weighted outcomes" with A, B, C weighted 1, 2, 3 (and scores 1, 2, 3).
json weighted_proposal(json base_document_id) {
  return {{"specification", testing::weighted_outcomes_specification()},
          {"bindings", weighted_bindings()},
          {"text", "Weighted outcomes"},
          {"baseDocumentId", std::move(base_document_id)}};
}

struct ProbabilityNotebook : testing::WorkspaceServiceNotebook {
  std::int64_t contexts() { return count("SELECT count(*) FROM probability_contexts WHERE notebook_id=?1"); }
  std::int64_t revision() { return count("SELECT revision FROM notebooks WHERE id=?1"); }
  json accept(json proposal) { return accept_through("accept_probability", std::move(proposal)); }
};

TEST(ProbabilityWorkspaceCommands, AReviewPreviewsTheLawAndStoresNothing) {
  ProbabilityNotebook notebook;
  const std::int64_t revision = notebook.revision();
  json request = weighted_proposal(nullptr);
  request["notebookId"] = notebook.id;
  auto review = notebook.test.run("review_probability", request);
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ((*review)["authoredText"], "Weighted outcomes");
  EXPECT_EQ((*review)["baseDocumentId"], nullptr);
  EXPECT_EQ((*review)["specification"]["name"], "Weighted outcomes");
  // Weights 1, 2, 3 give A, B and C the probabilities 1/6, 1/3 and 1/2.
  const json& preview = (*review)["lawPreview"];
  EXPECT_EQ(preview["status"], "exact");
  EXPECT_EQ(preview["normalization"]["numerator"], "6");
  ASSERT_EQ(preview["rows"].size(), 3U);
  EXPECT_EQ(preview["rows"][2]["probability"], (json{{"denominator", "2"}, {"numerator", "1"}}));
  EXPECT_EQ(notebook.revision(), revision);
  EXPECT_EQ(notebook.contexts(), 0);

  json stale = request;
  stale["baseDocumentId"] = "older";
  expect_command_error(notebook.test.run("review_probability", stale), "stale_document",
                       "Review the current notebook.");
  expect_command_error(
      notebook.test.run("review_probability", {{"notebookId", notebook.id}, {"versionId", "nowhere"}}), "not_found",
      "This record does not belong to the notebook.");

  // Both permits held: a review and a copy answer at once.
  auto held = notebook.test.service->computation_permits->try_acquire();
  auto other = notebook.test.service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  const auto started = std::chrono::steady_clock::now();
  expect_command_error(notebook.test.run("review_probability", request), "computation_busy", kBusy);
  expect_command_error(notebook.test.run("prepare_probability_copy", {{"notebookId", notebook.id}, {"mode", "grouped"}}),
                       "computation_busy", kBusy);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_EQ(notebook.contexts(), 0);
}

TEST(ProbabilityWorkspaceCommands, TheViewIsReadByNotebook) {
  ProbabilityNotebook notebook;
  auto view = notebook.test.run("read_probability_view", {{"notebookId", notebook.id}});
  ASSERT_TRUE(view) << view.error().message;
  EXPECT_EQ(*view, (json{{"generation", 0}, {"items", json::object()}}));
  expect_command_error(notebook.test.run("read_probability_view", {{"notebookId", "nowhere"}}), "not_found",
                       "This notebook is unavailable.");
  ASSERT_TRUE(notebook.test.run("set_probability_view",
                                notebook.test.edit(notebook.id, {{"generation", 1}, {"reviewDraft", "p = 1/4"}})));
  auto saved = notebook.test.run("read_probability_view", {{"notebookId", notebook.id}});
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["reviewDraft"], "p = 1/4");
}

}  // namespace
}  // namespace kelvra::app::probability_commands_test
