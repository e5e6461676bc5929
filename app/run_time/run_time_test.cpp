#include "app/run_time/run_time.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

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

// A task of the run time's io_context goes on from its job's answer on the
// thread that ran the job, with no task thread woken to take it; a task of
// a private lane goes on on its lane's one thread, which its other steps
// expect.
TEST(BlockingPoolTest, ATaskGoesOnWhereItsJobEndedAndALaneTaskOnItsLane) {
  ServiceRunTime run_time(1, 2);
  boost::asio::thread_pool& blocking = run_time.blocking();
  struct Threads {
    std::thread::id job;
    std::thread::id after;
  };
  auto wait_for_job = [&blocking]() -> Task<Threads> {
    Threads seen;
    auto ran = co_await run_on_blocking_pool(blocking, [&seen] {
      seen.job = std::this_thread::get_id();
      return true;
    });
    if (ran) seen.after = std::this_thread::get_id();
    co_return seen;
  };
  const Threads task = run_time.run(wait_for_job());
  EXPECT_EQ(task.after, task.job);

  auto on_lane = [&blocking, &wait_for_job]() -> Task<std::pair<std::thread::id, Threads>> {
    const std::thread::id lane = std::this_thread::get_id();
    co_return std::pair(lane, co_await wait_for_job());
  };
  auto lane = run_time.run(run_on_private_lane(blocking, on_lane()));
  ASSERT_TRUE(lane);
  const auto& [lane_thread, lane_task] = *lane;
  EXPECT_NE(lane_task.job, lane_thread);
  EXPECT_EQ(lane_task.after, lane_thread);
}

// The processor time a thread has used, read from any thread.
std::chrono::nanoseconds thread_time(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The processor-time clock of each of `threads` threads serving `executor`:
// every thread holds one of the calls until all have come, so no thread
// takes two.
template <typename Executor>
std::vector<clockid_t> thread_clocks(const Executor& executor, unsigned threads) {
  std::latch all_came(threads);
  std::vector<std::promise<clockid_t>> clocks(threads);
  for (auto& clock : clocks) {
    boost::asio::post(executor, [&all_came, &clock] {
      clockid_t id{};
      pthread_getcpuclockid(pthread_self(), &id);
      all_came.arrive_and_wait();
      clock.set_value(id);
    });
  }
  std::vector<clockid_t> ids;
  for (auto& clock : clocks) ids.push_back(clock.get_future().get());
  return ids;
}

// The service's threads sleep when they have nothing to do: over a stretch
// with no work after some, they use a small part of the wall time, where
// threads that kept looking for work would use most of it (a processor
// each on an idle machine, their share on a busy one).
TEST(ServiceRunTimeTest, IdleThreadsSleep) {
  ServiceRunTime run_time;
  std::vector<clockid_t> clocks = thread_clocks(run_time.tasks().get_executor(), kTaskThreads);
  const std::vector<clockid_t> blocking = thread_clocks(run_time.blocking().get_executor(), kBlockingThreads);
  clocks.insert(clocks.end(), blocking.begin(), blocking.end());
  // After work, as a command leaves them.
  auto step = [&run_time]() -> Task<int> {
    auto answered = co_await run_on_blocking_pool(run_time.blocking(), [] { return 7; });
    co_return answered ? *answered : 0;
  };
  ASSERT_EQ(run_time.run(step()), 7);

  constexpr auto kIdleStretch = std::chrono::milliseconds(300);
  // The threads together may use this part of the wall time.
  constexpr int kWallTimeShare = 20;
  const auto cpu_time = [&clocks] {
    std::chrono::nanoseconds total{0};
    for (const clockid_t clock : clocks) total += thread_time(clock);
    return total;
  };
  const std::chrono::nanoseconds cpu_before = cpu_time();
  const auto wall_before = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kIdleStretch);
  const std::chrono::nanoseconds cpu = cpu_time() - cpu_before;
  const auto wall = std::chrono::steady_clock::now() - wall_before;
  EXPECT_LT(cpu * kWallTimeShare, wall) << "idle threads used " << cpu.count() << " ns of processor time in "
                                        << std::chrono::nanoseconds(wall).count() << " ns";
}

}  // namespace
}  // namespace kelvra::app::run_time_test
