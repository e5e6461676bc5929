#include "app/run_time/background_task.h"

#include <exception>
#include <utility>

#include <boost/asio/co_spawn.hpp>

namespace kelvra::app {

void spawn_background_task(ServiceRunTime& run_time, Task<void> task, std::string what, TaskCleanUp clean_up,
                           DiagnosticSink log) {
  boost::asio::co_spawn(
      run_time.tasks(), std::move(task),
      [what = std::move(what), clean_up = std::move(clean_up), log = std::move(log)](
          std::exception_ptr failure) mutable {
        if (!failure) return;
        log(what + ": " + exception_text(failure));
        // Nothing may leave this handler: it runs inside a task thread's
        // loop, which an exception would end.
        try {
          if (clean_up) clean_up();
        } catch (...) {
          log(what + ", and its clean-up stopped too: " + exception_text(std::current_exception()));
        }
      });
}

}  // namespace kelvra::app
