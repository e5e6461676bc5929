#include "app/service/data_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "app/service/notebook_service.h"
#include "app/store/item_review_store.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::data_commands_test {
namespace {

using nlohmann::json;
using testing::expect_command_error;
using testing::TestService;

// A review over the notebook's review input that, when asked to, holds
// its worker until it is released or canceled, or fails by throwing.
struct HeldReview {
  std::atomic<bool> released{false};
  std::atomic<int> runs{0};
  DataTableReview steps{
      .load = [](StoreConnection& connection, const json& args) -> Result<ItemReviewInput> {
        if (args.contains("loadFails")) return std::unexpected(new_app_error("not_found", "No such table."));
        if (!args.contains("notebookId")) return ItemReviewInput{};
        return store_load_item_review(connection, args);
      },
      .review = [this](const ItemReviewInput&, const json& args,
                       const core::OutsideCancelHook& canceled) -> Result<json> {
        ++runs;
        if (args.contains("throw")) throw std::runtime_error("review failed");
        while (args.contains("hold") && !released && !canceled()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (canceled()) return std::unexpected(new_app_error("canceled", "Table review was canceled."));
        return json{{"reviewed", args.value("requestId", json())}};
      }};
};

class DataTableReviewFrame : public ::testing::Test {
 protected:
  std::future<CommandAnswer> start(json args) {
    return boost::asio::co_spawn(test_.run_time.tasks(), run_data_review(test_.service, std::move(args), held_.steps),
                                 boost::asio::use_future);
  }
  CommandAnswer run(json args) { return test_.run_time.run(run_data_review(test_.service, std::move(args), held_.steps)); }

  // The keys of this notebook in the computation table.
  std::vector<std::string> keys_of(const std::string& notebook) {
    std::vector<std::string> keys;
    auto table = test_.service->computations.lock();
    if (!table) return keys;
    for (const auto& [key, flag] : **table) {
      if (key.starts_with(notebook + ":")) keys.push_back(key);
    }
    return keys;
  }

  TestService test_;
  HeldReview held_;
  std::string notebook_ = test_.create_notebook();
  std::string review_key_ = notebook_ + ":data-import-parser";
};

TEST_F(DataTableReviewFrame, ANotebookReviewsOneTableAtATime) {
  const std::string other = test_.create_notebook("Other");
  auto first = start({{"notebookId", notebook_}, {"requestId", "r1"}, {"hold", true}});
  test_.wait_until_registered(review_key_);
  // Another request id, and the same one, of the same notebook.
  for (const char* request : {"r2", "r1"}) {
    expect_command_error(run({{"notebookId", notebook_}, {"requestId", request}}), "computation_busy",
                         "This notebook is already reviewing a table.");
  }
  // Another notebook reviews beside it.
  const CommandAnswer beside = run({{"notebookId", other}, {"requestId", "r1"}});
  ASSERT_TRUE(beside) << beside.error().message;
  EXPECT_TRUE(keys_of(other).empty());

  held_.released = true;
  const CommandAnswer answered = first.get();
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ(*answered, (json{{"reviewed", "r1"}}));
  EXPECT_TRUE(keys_of(notebook_).empty());
  // Finished, the notebook reviews again.
  EXPECT_TRUE(run({{"notebookId", notebook_}, {"requestId", "r2"}}));
  EXPECT_EQ(held_.runs, 3);
}

TEST_F(DataTableReviewFrame, AReviewWithoutARequestIdIsKeyedByAFreshId) {
  auto first = start({{"notebookId", notebook_}, {"requestId", 7}, {"hold", true}});
  test_.wait_until_registered(review_key_);
  const std::vector<std::string> keys = keys_of(notebook_);
  ASSERT_EQ(keys.size(), 2U);
  const std::string& request_key = keys[0] == review_key_ ? keys[1] : keys[0];
  const std::string id = request_key.substr(notebook_.size() + 1);
  EXPECT_EQ(id.size(), 36U);
  EXPECT_EQ(id[14], '4') << id;
  held_.released = true;
  EXPECT_TRUE(first.get());
}

TEST_F(DataTableReviewFrame, ACancelThroughTheRequestIdStopsTheReview) {
  auto review = start({{"notebookId", notebook_}, {"requestId", "r1"}, {"hold", true}});
  test_.wait_until_registered(notebook_ + ":r1");
  const CommandAnswer cancel = test_.run("cancel_math_operation", {{"notebookId", notebook_}, {"requestId", "r1"}});
  ASSERT_TRUE(cancel) << cancel.error().message;
  EXPECT_EQ((*cancel)["canceled"], true);
  expect_command_error(review.get(), "canceled", "Table review was canceled.");
  EXPECT_TRUE(keys_of(notebook_).empty());
}

TEST_F(DataTableReviewFrame, RefusalsLeaveNoKeyBehind) {
  struct Case {
    json args;
    bool hold_permits;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {{{"notebookId", notebook_}, {"requestId", "r1"}}, true, "computation_busy",
       "Mathematical review is busy. Your input remains available."},
      {{{"notebookId", notebook_}, {"requestId", "r1"}, {"throw", true}}, false, "computation_error",
       "The mathematical computation could not finish."},
      {{{"requestId", "r1"}}, false, "invalid_request", "Missing notebookId."},
      // The snapshot is read first, so its refusal wins over the ids'.
      {{{"requestId", "r1"}, {"loadFails", true}}, false, "not_found", "No such table."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    std::optional<Permit> first;
    std::optional<Permit> second;
    if (c.hold_permits) {
      first = test_.service->computation_permits->try_acquire();
      second = test_.service->computation_permits->try_acquire();
      ASSERT_TRUE(first && second);
    }
    expect_command_error(run(c.args), c.code, c.message);
    EXPECT_TRUE(keys_of(notebook_).empty());
  }
  // No review ran to its end, and the permits all came back.
  EXPECT_EQ(held_.runs, 1);
  EXPECT_TRUE(test_.service->computation_permits->try_acquire());
}

}  // namespace
}  // namespace kelvra::app::data_commands_test
