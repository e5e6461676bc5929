#include "app/run_time/run_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace kelvra::app::run_time_test {
namespace {

TEST(BlockingPoolTest, AJobThatThrowsAnswersAFailureWithItsText) {
  ServiceRunTime run_time(1, 1);
  auto thrown =
      run_time.run(run_on_blocking_pool(run_time.blocking(), []() -> int { throw std::runtime_error("no memory left"); }));
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().code, kEndedJobCode);
  EXPECT_EQ(thrown.error().message, "no memory left");

  auto answered = run_time.run(run_on_blocking_pool(run_time.blocking(), [] { return 7; }));
  EXPECT_EQ(answered, Result<int>(7));
}

// A tree handed to free_on_blocking_pool that, as it is freed, waits for the
// answer that was done with it to be delivered: freed any sooner, on the
// thread that must still deliver that answer, it waits in vain.
struct AnswerWatch {
  std::atomic<bool> delivered{false};
  std::promise<bool> freed_after_answer;
};

struct WatchedTree {
  std::shared_ptr<AnswerWatch> watch;
  WatchedTree(std::shared_ptr<AnswerWatch> watched) : watch(std::move(watched)) {}
  WatchedTree(WatchedTree&&) = default;
  ~WatchedTree() {
    if (watch == nullptr) return;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!watch->delivered && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    watch->freed_after_answer.set_value(watch->delivered);
  }
};

TEST(BlockingPoolTest, WhatAnAnswerIsDoneWithIsFreedOnlyOnceTheAnswerIsOnItsWay) {
  ServiceRunTime run_time(1, 1);
  // Done with by a job on a blocking thread, and by a short step on a task thread.
  for (const bool on_blocking_thread : {true, false}) {
    SCOPED_TRACE(on_blocking_thread ? "blocking thread" : "task thread");
    auto watch = std::make_shared<AnswerWatch>();
    auto freed = watch->freed_after_answer.get_future();
    boost::asio::thread_pool& blocking = run_time.blocking();
    auto step = [&blocking, watch, on_blocking_thread]() -> Task<int> {
      if (!on_blocking_thread) {
        free_on_blocking_pool(blocking, WatchedTree(watch));
        co_return 7;
      }
      auto answered = co_await run_on_blocking_pool(blocking, [&blocking, watch] {
        free_on_blocking_pool(blocking, WatchedTree(watch));
        return 7;
      });
      co_return answered ? *answered : 0;
    };
    boost::asio::co_spawn(run_time.tasks(), step(), [watch](std::exception_ptr, int answer) {
      if (answer == 7) watch->delivered = true;
    });
    ASSERT_EQ(freed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(freed.get());
  }
}

}  // namespace
}  // namespace kelvra::app::run_time_test
