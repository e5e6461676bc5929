#include "app/run_time/run_time.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>

namespace kelvra::app {

ServiceRunTime::ServiceRunTime(unsigned task_threads, unsigned blocking_threads)
    : keep_running_(boost::asio::make_work_guard(tasks_)), blocking_(blocking_threads) {
  for (unsigned i = 0; i < task_threads; ++i) task_threads_.emplace_back([this] { tasks_.run(); });
}

ServiceRunTime::~ServiceRunTime() {
  keep_running_.reset();
  blocking_.join();
  tasks_.stop();
  for (auto& thread : task_threads_) thread.join();
}

Task<void> sleep_for(std::chrono::steady_clock::duration duration) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, duration);
  boost::system::error_code ignored;
  co_await timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
}

}  // namespace kelvra::app
