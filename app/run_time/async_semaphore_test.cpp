/*
 * Follows permits between a semaphore, the Permit objects that hold them and the queued waiters.
 * No thread or event loop takes part: the tests call poll themselves, so each outcome depends only
 * on the order of the statements. Permits go back by destruction, which makes the resets and inner
 * scopes the steps under test.
 */
#include "app/run_time/async_semaphore.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace kelvra::app::async_semaphore_test {
namespace {

using State = QueuedAcquisition::State;

State poll(QueuedAcquisition& waiter, std::optional<Permit>& permit) { return waiter.poll(permit); }

TEST(AsyncSemaphoreTest, TryAcquireNeverQueuesAndPermitsReturnWhenDropped) {
  auto semaphore = AsyncSemaphore::create(2);
  auto first = semaphore->try_acquire();
  auto second = semaphore->try_acquire();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(semaphore->try_acquire());
  EXPECT_EQ(semaphore->waiting(), 0u);

  Permit moved = std::move(*first);
  // Destroys a moved-from Permit: had it counted as a return, one permit would be available below.
  first.reset();
  EXPECT_EQ(semaphore->available(), 0u);  // the permit moved, it was not returned
  { Permit dropped = std::move(moved); }
  EXPECT_EQ(semaphore->available(), 1u);
}

TEST(AsyncSemaphoreTest, ReleasedPermitsGoToTheOldestWaiterBeforeTryAcquire) {
  auto semaphore = AsyncSemaphore::create(1);
  auto held = semaphore->try_acquire();
  auto oldest = semaphore->enqueue();
  auto younger = semaphore->enqueue();
  std::optional<Permit> got;
  EXPECT_EQ(poll(oldest, got), State::Waiting);

  held.reset();
  EXPECT_FALSE(semaphore->try_acquire());  // the permit already belongs to the oldest waiter
  // Asking first gains the younger waiter nothing; the place in the queue decides.
  EXPECT_EQ(poll(younger, got), State::Waiting);
  ASSERT_EQ(poll(oldest, got), State::Granted);
  ASSERT_TRUE(got && got->holds());

  got.reset();
  std::optional<Permit> second;
  EXPECT_EQ(poll(younger, second), State::Granted);
}

TEST(AsyncSemaphoreTest, AWaiterThatGivesUpLosesNoPermit) {
  auto semaphore = AsyncSemaphore::create(1);
  auto held = semaphore->try_acquire();
  {
    auto waiter = semaphore->enqueue();
    held.reset();  // granted to the waiter, which then leaves without collecting it
  }
  EXPECT_EQ(semaphore->available(), 1u);
  {
    auto waiter = semaphore->enqueue();  // granted at once: a permit is free
    std::optional<Permit> permit;
    EXPECT_EQ(waiter.poll(permit), State::Granted);
  }
  // One, not two: the collected permit came back once, and the waiter that had handed it over
  // added none.
  EXPECT_EQ(semaphore->available(), 1u);
  EXPECT_EQ(semaphore->waiting(), 0u);
}

TEST(AsyncSemaphoreTest, ClosingRefusesWaitersAndLaterAcquires) {
  auto semaphore = AsyncSemaphore::create(1);
  auto held = semaphore->try_acquire();
  auto waiter = semaphore->enqueue();
  semaphore->close();
  std::optional<Permit> permit;
  EXPECT_EQ(waiter.poll(permit), State::Closed);
  EXPECT_FALSE(permit);
  // Brings a permit back after the close, yet try_acquire still refuses.
  held.reset();
  EXPECT_FALSE(semaphore->try_acquire());
  // Queueing on a closed semaphore still gives a waiter; the refusal shows when it is polled.
  auto late = semaphore->enqueue();
  EXPECT_EQ(late.poll(permit), State::Closed);
}

}  // namespace
}  // namespace kelvra::app::async_semaphore_test
