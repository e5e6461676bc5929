/*
 * Starts and joins the run time's threads, and turns caught exceptions into text or errors.
 */
#include "app/run_time/run_time.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>

namespace kelvra::app {

ServiceRunTime::ServiceRunTime(unsigned task_threads, unsigned blocking_threads)
    : keep_running_(boost::asio::make_work_guard(tasks_)), blocking_(blocking_threads) {
  for (unsigned i = 0; i < task_threads; ++i) {
    task_threads_.emplace_back([this] {
      // Thread-local, so each thread sets its own before serving; own_tasks_of and
      // free_on_blocking_pool read it.
      run_time_detail::served_tasks() = &tasks_;
      tasks_.run();
    });
  }
}

ServiceRunTime::~ServiceRunTime() {
  keep_running_.reset();
  // Jobs finish while the task threads still run the answers they post; stopping first would leave
  // those unserved.
  blocking_.join();
  tasks_.stop();
  for (auto& thread : task_threads_) thread.join();
}

std::string exception_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an exception that is not a standard exception";
  }
}

AppError ended_job_error(const std::exception_ptr& failure) {
  return new_app_error_with_message(kEndedJobCode, exception_text(failure));
}

Task<void> sleep_for(std::chrono::steady_clock::duration duration) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, duration);
  boost::system::error_code ignored;
  // With the error redirected, a wait that is cut short resumes the task normally and does not
  // throw.
  co_await timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
}

}  // namespace kelvra::app
