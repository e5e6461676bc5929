#include "app/service/geometry_computation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "app/testing/geometry_notebook.h"

namespace kelvra::app::geometry_computation_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::expect_command_error;
using testing::circle_and_line;
using testing::GeometryNotebook;

// The cache on its own, with a body that counts its runs.
class AnswerCache : public ::testing::Test {
 protected:
  Result<json> ask(const std::string& key, Result<json> answer) {
    core::ComputationBudget budget = core::start_computation_budget();
    return geometry_operation_cache(cache_, key, budget, [&] {
      ++runs_;
      return answer;
    });
  }
  std::size_t kept() { return (*cache_.lock())->size(); }

  ComputationResultCache cache_;
  int runs_ = 0;
};

TEST_F(AnswerCache, ARepeatIsAnsweredWithoutRunningAgain) {
  ASSERT_EQ(ask("k", json{{"value", 1}}), (json{{"value", 1}}));
  // The kept answer, not the one the body would give now.
  ASSERT_EQ(ask("k", json{{"value", 2}}), (json{{"value", 1}}));
  EXPECT_EQ(runs_, 1);
  ASSERT_TRUE(ask("other", json{{"value", 3}}));
  EXPECT_EQ(runs_, 2);
}

TEST_F(AnswerCache, FailuresAndLongKeysAreNotKept) {
  const Result<json> refused = std::unexpected(new_app_error("plot_limit", "Show at most four function curves."));
  ASSERT_FALSE(ask("k", refused));
  ASSERT_TRUE(ask("k", json(1)));
  EXPECT_EQ(runs_, 2);

  const std::string longest(kGeometryCacheKeyMaxBytes, 'k');
  const std::string longer(kGeometryCacheKeyMaxBytes + 1, 'k');
  ASSERT_TRUE(ask(longest, json(2)));
  ASSERT_TRUE(ask(longest, json(2)));
  ASSERT_TRUE(ask(longer, json(3)));
  ASSERT_TRUE(ask(longer, json(3)));
  EXPECT_EQ(runs_, 5);
  EXPECT_EQ(kept(), 2u);
}

TEST_F(AnswerCache, TheThirtyThirdAnswerEvictsOne) {
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(ask("k" + std::to_string(i), json(i)));
  EXPECT_EQ(kept(), kComputationResultCacheLimit);
  ASSERT_TRUE(ask("k32", json(32)));
  EXPECT_EQ(kept(), kComputationResultCacheLimit);
  // The newest is kept; exactly one of the others went.
  ASSERT_TRUE(ask("k32", json(-1)));
  EXPECT_EQ(runs_, 33);
  int evicted = 0;
  for (int i = 0; i < 32; ++i) {
    if (!(*cache_.lock())->contains("k" + std::to_string(i))) ++evicted;
  }
  EXPECT_EQ(evicted, 1);
}

TEST_F(AnswerCache, TheLookupIsChargedToTheBudgetFirst) {
  core::ComputationBudget budget = core::start_computation_budget();
  budget.cancel_flag->store(true);
  const Result<json> answer = geometry_operation_cache(cache_, "k", budget, [&]() -> Result<json> {
    ++runs_;
    return json(1);
  });
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, "canceled");
  EXPECT_EQ(runs_, 0);

  // A cache that cannot be used is passed by.
  cache_.mark_broken();
  EXPECT_EQ(ask("k", json(1)), json(1));
  EXPECT_EQ(ask("k", json(1)), json(1));
  EXPECT_EQ(runs_, 2);
}

TEST(GeometryCacheKey, TheRequestIdIsNotPartOfTheKey) {
  const json inputs = {{"documentId", "d"}};
  const json first = {{"operation", "plot"}, {"requestId", "r1"}, {"notebookId", "nb"}};
  const json second = {{"notebookId", "nb"}, {"operation", "plot"}, {"requestId", "r2"}};
  EXPECT_EQ(geometry_cache_key(inputs, first), geometry_cache_key(inputs, second));
  EXPECT_EQ(geometry_cache_key(inputs, first),
            R"({"inputs":{"documentId":"d"},"parameters":{"notebookId":"nb","operation":"plot"},"profileVersion":1})");
  EXPECT_NE(geometry_cache_key(inputs, first), geometry_cache_key({{"documentId", "e"}}, first));
  EXPECT_NE(geometry_cache_key(inputs, first), geometry_cache_key(inputs, {{"operation", "table"}}));
}

// Previews through the service while every permit is held: they wait under
// their request id, which runs once at a time and may be canceled.
class HeldPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    first_ = notebook_.test.service->computation_permits->try_acquire();
    second_ = notebook_.test.service->computation_permits->try_acquire();
    ASSERT_TRUE(first_ && second_);
  }

  json preview(const std::string& request_id) {
    return {{"notebookId", notebook_.id}, {"requestId", request_id}, {"baseDocumentId", nullptr}, {"generation", 3}};
  }

  std::future<CommandAnswer> start(json args) {
    return boost::asio::co_spawn(notebook_.test.run_time.tasks(),
                                 run_notebook_command(notebook_.test.service, "preview_geometry_inputs", args),
                                 boost::asio::use_future);
  }

  void wait_until_registered(const std::string& request_id) {
    const std::string key = notebook_.id + ":" + request_id;
    const auto until = steady_clock::now() + std::chrono::seconds(10);
    auto registered = [&] {
      auto table = notebook_.test.service->computations.lock();
      return table && (*table)->contains(key);
    };
    while (!registered() && steady_clock::now() < until) std::this_thread::sleep_for(milliseconds(5));
    ASSERT_TRUE(registered()) << key;
  }

  GeometryNotebook notebook_;
  std::optional<Permit> first_;
  std::optional<Permit> second_;
};

TEST_F(HeldPreview, TheSameRequestIdTwiceIsRefusedAndACancelEndsTheWait) {
  auto waiting = start(preview("drag-1"));
  wait_until_registered("drag-1");
  expect_command_error(notebook_.test.run("preview_geometry_inputs", preview("drag-1")), "request_in_progress",
                       "This request is already running.");
  auto canceled = notebook_.test.run("cancel_math_operation", {{"notebookId", notebook_.id}, {"requestId", "drag-1"}});
  ASSERT_TRUE(canceled);
  EXPECT_EQ((*canceled)["canceled"], true);
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  expect_command_error(waiting.get(), "canceled", "The calculation was canceled.");
}


// A notebook holding the stored construction A, B, c, l, P.
class StoredConstruction : public ::testing::Test {
 protected:
  void SetUp() override {
    auto accepted = notebook_.test.run("accept_geometry_construction", notebook_.edit(circle_and_line()));
    ASSERT_TRUE(accepted) << accepted.error().message;
    construction_ = notebook_.construction_ref();
    ASSERT_TRUE(construction_.is_object());
  }

  json preview(json values, json generation = 1) {
    return {{"notebookId", notebook_.id},          {"requestId", "drag"},
            {"baseDocumentId", notebook_.document_id()}, {"constructionRef", construction_},
            {"values", std::move(values)},         {"generation", std::move(generation)}};
  }

  // The report of the object `id` in an evaluation or a rendering.
  static json report_of(const json& reports, std::string_view id) {
    for (const json& report : reports) {
      if (report.value("id", "") == id) return report;
    }
    return nullptr;
  }

  GeometryNotebook notebook_;
  json construction_;
};

TEST_F(StoredConstruction, APreviewMovesAPointWithoutStoringAndEchoesItsGeneration) {
  const std::int64_t revision = notebook_.revision();
  auto previewed = notebook_.test.run("preview_geometry_inputs", preview({{"@object:B:y", "0"}}, "g-7"));
  ASSERT_TRUE(previewed) << previewed.error().message;
  EXPECT_EQ((*previewed)["generation"], "g-7");
  EXPECT_EQ((*previewed)["preview"], true);
  EXPECT_EQ((*previewed)["constructionRef"], construction_);
  const json moved = report_of((*previewed)["rendering"], "P");
  ASSERT_TRUE(moved.is_object()) << (*previewed)["rendering"].dump();
  // B moved to (1, 0): the line is the x-axis and P is (2, 0).
  EXPECT_EQ(moved["value"]["point"], (json{{"x", 2.0}, {"y", 0.0}}));
  EXPECT_EQ(notebook_.revision(), revision);
  EXPECT_EQ(notebook_.construction_ref(), construction_);

  // A preview sent in a payload is read the same way.
  json wrapped = {{"notebookId", notebook_.id}, {"requestId", "drag-2"}, {"payload", preview({{"@object:B:y", "0"}})}};
  auto from_payload = notebook_.test.run("preview_geometry_inputs", wrapped);
  ASSERT_TRUE(from_payload) << from_payload.error().message;
  EXPECT_EQ((*from_payload)["rendering"], (*previewed)["rendering"]);
}

TEST_F(StoredConstruction, APreviewOfAnotherDocumentOrConstructionIsStale) {
  json moved_on = preview({{"@object:B:y", "0"}});
  moved_on["baseDocumentId"] = "an-older-document";
  expect_command_error(notebook_.test.run("preview_geometry_inputs", moved_on), "stale_document",
                       "The document changed during this gesture.");
  auto stored = notebook_.test.run(
      "set_geometry_inputs", notebook_.edit({{"constructionRef", construction_}, {"values", {{"@object:B:x", "2"}}}}, false));
  ASSERT_TRUE(stored) << stored.error().message;
  expect_command_error(notebook_.test.run("preview_geometry_inputs", preview({{"@object:B:y", "0"}})),
                       "stale_construction", "Preview the current construction.");
}

}  // namespace
}  // namespace kelvra::app::geometry_computation_test
