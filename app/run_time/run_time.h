#pragma once

// The asynchronous run time of the notebook service: an io_context served
// by a few threads for command and background tasks, and a separate pool of
// blocking threads for exact computations, store opening and file work, so
// that a long computation never holds up a task thread.

// Boost 1.74's awaitable needs <utility> first on GCC 12.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/defer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/this_coro.hpp>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/errors.h"

namespace kelvra::app {

template <typename T>
using Task = boost::asio::awaitable<T>;

// Threads of each kind. Two task threads are plenty for work that only
// waits; the blocking pool holds the two computation permits, the lane kept
// for short work, the image worker and the permit-free logic and store work
// beside them.
inline constexpr unsigned kTaskThreads = 2;
inline constexpr unsigned kBlockingThreads = 5;

class ServiceRunTime {
 public:
  explicit ServiceRunTime(unsigned task_threads = kTaskThreads, unsigned blocking_threads = kBlockingThreads);
  ~ServiceRunTime();
  ServiceRunTime(const ServiceRunTime&) = delete;
  ServiceRunTime& operator=(const ServiceRunTime&) = delete;

  boost::asio::io_context& tasks() { return tasks_; }
  boost::asio::thread_pool& blocking() { return blocking_; }

  // Starts a task and waits for its value on the calling thread, which must
  // not be one of the run time's own threads.
  template <typename T>
  T run(Task<T> task) {
    return boost::asio::co_spawn(tasks_, std::move(task), boost::asio::use_future).get();
  }

 private:
  boost::asio::io_context tasks_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keep_running_;
  boost::asio::thread_pool blocking_;
  std::vector<std::thread> task_threads_;
};

// The text of a caught exception: its what() when it is a standard one.
std::string exception_text(const std::exception_ptr& failure);

// The code of a job that ended by an exception. Callers answer their own
// code and sentence in its place; the carried text is for diagnostics.
inline constexpr std::string_view kEndedJobCode = "computation_error";

// The failure of a job that ended by an exception: kEndedJobCode and the
// exception's text.
AppError ended_job_error(const std::exception_ptr& failure);

// Runs `job()` where it is called and answers its value, or the failure of
// ended_job_error when it ends by an exception.
template <typename Job>
Result<std::invoke_result_t<Job&>> run_job_catching(Job& job) {
  using Outcome = Result<std::invoke_result_t<Job&>>;
  try {
    return Outcome(std::in_place, job());
  } catch (...) {
    return Outcome(std::unexpect, ended_job_error(std::current_exception()));
  }
}

namespace run_time_detail {

// What a job on a blocking thread handed to free_on_blocking_pool, freed on
// that thread once the job's answer is on its way; null outside such a job.
using SpentAfterAnswer = std::vector<std::shared_ptr<void>>;

inline SpentAfterAnswer*& spent_after_answer() {
  thread_local SpentAfterAnswer* spent = nullptr;
  return spent;
}

// The task io_context whose task a thread is running: always on the run
// time's task threads, and on a blocking thread while it carries on a task
// its job answered; null on any other thread.
inline boost::asio::io_context*& served_tasks() {
  thread_local boost::asio::io_context* tasks = nullptr;
  return tasks;
}

// The task io_context the calling thread serves when `executor` is its own
// executor; null for any other (a private lane's, whose tasks expect its one
// thread, or a strand's, whose tasks expect one at a time).
template <typename Executor>
boost::asio::io_context* own_tasks_of(const Executor& executor) {
  boost::asio::io_context* const tasks = served_tasks();
  if (tasks == nullptr || !(executor == Executor(tasks->get_executor()))) return nullptr;
  return tasks;
}

}  // namespace run_time_detail

// Runs `job` once on a blocking thread and resumes the awaiting task with
// the job's value, or with the failure of ended_job_error when the job ended
// by an exception. The job is submitted before the task suspends; dropping
// the awaiting task does not stop the job.
//
// A task of the run time's own io_context carries on where its job ended,
// on the blocking thread, until it next waits: what usually follows is a
// short step that writes the answer, and handing it back would wake a task
// thread for it, often on a halted processor. The task threads' tasks
// already move between threads at every wait. Any other task (a private
// lane's) is resumed on its own executor.
template <typename Job>
Task<Result<std::invoke_result_t<Job&>>> run_on_blocking_pool(boost::asio::thread_pool& pool, Job job) {
  using Outcome = Result<std::invoke_result_t<Job&>>;
  auto initiate = [&pool](auto handler, Job job) {
    auto resume_on = boost::asio::get_associated_executor(handler);
    boost::asio::io_context* const carry_on_here = run_time_detail::own_tasks_of(resume_on);
    // Keeps the task's run time alive until the answer is delivered.
    auto work = boost::asio::make_work_guard(resume_on);
    auto run = [handler = std::move(handler), job = std::move(job), work = std::move(work), carry_on_here]() mutable {
      // Declared first, so freed last: after the answer has been handed on
      // (and, for a task that carries on here, after its step has run).
      run_time_detail::SpentAfterAnswer spent_trees;
      run_time_detail::spent_after_answer() = &spent_trees;
      Outcome outcome = run_job_catching(job);
      // The job (and whatever permit it owns) is gone before the task
      // sees the answer.
      { [[maybe_unused]] Job spent = std::move(job); }
      if (carry_on_here != nullptr) {
        run_time_detail::served_tasks() = carry_on_here;
        handler(std::move(outcome));
        run_time_detail::served_tasks() = nullptr;
      } else {
        auto resume = work.get_executor();
        boost::asio::post(resume, [handler = std::move(handler), outcome = std::move(outcome)]() mutable {
          handler(std::move(outcome));
        });
      }
      run_time_detail::spent_after_answer() = nullptr;
      work.reset();
    };
    boost::asio::post(pool, std::move(run));
  };
  co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(Outcome)>(
      initiate, boost::asio::use_awaitable, std::move(job));
}

// Frees `spent` once the answer that is done with it need not wait: a large
// tree takes about as long to free as to build. A job on a blocking thread
// frees it there after its answer is handed on, and a task thread after the
// step it is running (which hands on the answer of a short computation),
// neither waking another thread for it; any other thread hands it to a
// blocking thread.
template <typename Spent>
void free_on_blocking_pool(boost::asio::thread_pool& pool, Spent spent) {
  auto free = [spent = std::move(spent)]() mutable { [[maybe_unused]] Spent freed = std::move(spent); };
  if (run_time_detail::SpentAfterAnswer* after = run_time_detail::spent_after_answer()) {
    after->push_back(std::make_shared<decltype(free)>(std::move(free)));
  } else if (boost::asio::io_context* tasks = run_time_detail::served_tasks()) {
    // Deferred from its own thread, the step is queued on that thread alone.
    boost::asio::defer(*tasks, std::move(free));
  } else {
    boost::asio::post(pool, std::move(free));
  }
}

// Runs `task` to its end on a private io_context served by one blocking
// thread, and resumes the awaiting task on its own executor with its value
// (the failure of ended_job_error when it ended by an exception). A long
// chain of small steps then pays no hand-off between threads, and holds no
// task thread meanwhile.
template <typename T>
Task<Result<T>> run_on_private_lane(boost::asio::thread_pool& pool, Task<T> task) {
  auto job = [task = std::move(task)]() mutable {
    // A lane's many steps free what they are done with as they go, not all
    // at the lane's end.
    run_time_detail::SpentAfterAnswer* const outer = std::exchange(run_time_detail::spent_after_answer(), nullptr);
    boost::asio::io_context lane;
    // The lane ends on this thread, so its value is taken from the handler
    // directly: a future would wake nobody and still cost a system call. A
    // task that never ended (it waited on something outside the lane) fails
    // as a broken future did.
    std::exception_ptr ended;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
      boost::asio::co_spawn(lane, std::move(task), [&](std::exception_ptr failure) {
        ended = failure;
        done = true;
      });
      lane.run();
      run_time_detail::spent_after_answer() = outer;
      if (ended) std::rethrow_exception(ended);
      if (!done) throw std::future_error(std::future_errc::broken_promise);
    } else {
      std::optional<T> value;
      boost::asio::co_spawn(lane, std::move(task), [&](std::exception_ptr failure, T answer) {
        ended = failure;
        done = true;
        if (!failure) value.emplace(std::move(answer));
      });
      lane.run();
      run_time_detail::spent_after_answer() = outer;
      if (ended) std::rethrow_exception(ended);
      if (!done) throw std::future_error(std::future_errc::broken_promise);
      return std::move(*value);
    }
  };
  co_return co_await run_on_blocking_pool(pool, std::move(job));
}

// A sleep on the awaiting task's executor.
Task<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace kelvra::app
