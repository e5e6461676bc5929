#pragma once

// A thread that serves an io_context and has just run a handler looks for
// the next one for a short spell before it sleeps. The window's commands
// come in runs (an edit, then the reads that show it), and on a machine
// whose idle processors halt, waking a sleeping thread takes about as long
// as a small command's whole answer; a thread that is still looking takes
// the next handler at once. While it looks it gives way to any other thread
// that can run, so the spell only uses time nothing else wants.

#include <chrono>
#include <functional>

#include <boost/asio/io_context.hpp>

namespace kelvra::app {

// About the time from one answer to the next request of a run: the page
// reads the answer and sends its next command well within it.
inline constexpr std::chrono::microseconds kIdleSpell{300};

// Runs `io` as io_context::run does (until it is stopped or out of work,
// passing on what a handler throws), except that after each handler, when
// `worth_looking()` holds, the thread polls for up to `spell` before it
// waits for the next handler asleep.
void run_looking_before_sleeping(boost::asio::io_context& io, std::chrono::microseconds spell,
                                 const std::function<bool()>& worth_looking);

}  // namespace kelvra::app
