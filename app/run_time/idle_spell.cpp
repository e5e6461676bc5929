/*
 * Serves an io_context by alternating a yielding poll with a blocking wait, until the context is
 * stopped or out of work.
 */
#include "app/run_time/idle_spell.h"

#include <thread>

namespace kelvra::app {

void run_looking_before_sleeping(boost::asio::io_context& io, std::chrono::microseconds spell,
                                 const std::function<bool()>& worth_looking) {
  while (!io.stopped()) {
    if (worth_looking()) {
      const auto until = std::chrono::steady_clock::now() + spell;
      bool ran = false;
      while (!ran && !io.stopped() && std::chrono::steady_clock::now() < until) {
        ran = io.poll_one() > 0;
        if (!ran) std::this_thread::yield();
      }
      // Asks worth_looking again and starts a full new spell.
      if (ran) continue;
    }
    if (io.run_one() == 0) return;
  }
}

}  // namespace kelvra::app
