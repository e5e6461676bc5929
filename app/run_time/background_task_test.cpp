/*
 * Runs five tasks on one task thread, one ending normally and the others by an exception, and
 * compares the logged lines and the clean-ups that ran with what each ending should leave. The log
 * and clean-up closures run on the task thread while the test waits on its own, so the vectors
 * they share are guarded by one mutex. The last task's clean-up sets a promise, and the vectors
 * are read only after that.
 */
#include "app/run_time/background_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::app::background_task_test {
namespace {

Task<void> ends_normally() { co_return; }

Task<void> throws_runtime_error(std::string text) {
  throw std::runtime_error(text);
  // Never reached, but it makes the function a coroutine, so the throw happens when the task runs
  // and not at the call that builds it.
  co_return;
}

Task<void> throws_a_number() {
  throw 42;
  co_return;
}

TEST(BackgroundTaskTest, AStoppedTaskIsCleanedUpAndItsReasonWrittenDown) {
  // One task thread: the tasks, and what follows each, run in the order
  // they were started.
  ServiceRunTime run_time(1, 1);
  std::mutex lock;
  std::vector<std::string> lines;
  std::vector<std::string> cleaned;
  DiagnosticSink log = [&](std::string_view line) {
    std::lock_guard held(lock);
    lines.emplace_back(line);
  };
  auto clean_up = [&](std::string name) {
    // The name is copied because the parameter is gone by the time the closure runs.
    return [&, name] {
      std::lock_guard held(lock);
      cleaned.push_back(name);
    };
  };
  std::promise<void> last;
  spawn_background_task(run_time, ends_normally(), "the first task stopped", clean_up("first"), log);
  spawn_background_task(run_time, throws_runtime_error("the disk is full"), "the second task stopped",
                        clean_up("second"), log);
  spawn_background_task(run_time, throws_a_number(), "the third task stopped", clean_up("third"), log);
  // A clean-up that throws in turn is written down too, and the task
  // thread goes on.
  spawn_background_task(
      run_time, throws_runtime_error("the store is gone"), "the fourth task stopped",
      [] { throw std::runtime_error("the flag is gone too"); }, log);
  // The line is logged before the clean-up runs, so once the promise is set this task's own line
  // is in the vector too.
  spawn_background_task(
      run_time, throws_runtime_error("the last one"), "the last task stopped", [&] { last.set_value(); }, log);
  ASSERT_EQ(last.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

  std::lock_guard held(lock);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "the second task stopped: the disk is full",
                       "the third task stopped: an exception that is not a standard exception",
                       "the fourth task stopped: the store is gone",
                       "the fourth task stopped, and its clean-up stopped too: the flag is gone too",
                       "the last task stopped: the last one",
                   }));
  // "first" is absent because a task that ends normally gets no clean-up.
  EXPECT_EQ(cleaned, (std::vector<std::string>{"second", "third"}));
}

}  // namespace
}  // namespace kelvra::app::background_task_test
