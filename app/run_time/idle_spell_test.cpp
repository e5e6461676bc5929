#include "app/run_time/idle_spell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

namespace kelvra::app::idle_spell_test {
namespace {

// Whether the thread is looking or asleep when work comes, the work runs,
// and a stop ends the run from either state.
TEST(IdleSpellTest, PostedWorkRunsAndAStopEndsTheRunLookingOrAsleep) {
  for (const bool looking : {true, false}) {
    SCOPED_TRACE(looking ? "looking" : "asleep");
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    std::thread server([&io, looking] {
      run_looking_before_sleeping(io, std::chrono::seconds(60), [looking] { return looking; });
    });
    for (int round = 0; round < 3; ++round) {
      std::promise<std::thread::id> ran;
      boost::asio::post(io, [&ran] { ran.set_value(std::this_thread::get_id()); });
      auto on = ran.get_future();
      ASSERT_EQ(on.wait_for(std::chrono::seconds(20)), std::future_status::ready);
      EXPECT_EQ(on.get(), server.get_id());
    }
    // Within a spell that would outlast the test.
    boost::asio::post(io, [&io] { io.stop(); });
    server.join();
    EXPECT_TRUE(io.stopped());
  }
}

TEST(IdleSpellTest, EndsOutOfWorkAndPassesOnWhatAHandlerThrows) {
  boost::asio::io_context io;
  run_looking_before_sleeping(io, kIdleSpell, [] { return true; });
  EXPECT_TRUE(io.stopped());

  io.restart();
  boost::asio::post(io, [] { throw std::runtime_error("handler failed"); });
  EXPECT_THROW(run_looking_before_sleeping(io, kIdleSpell, [] { return true; }), std::runtime_error);
}

}  // namespace
}  // namespace kelvra::app::idle_spell_test
