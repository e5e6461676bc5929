#pragma once

// The counting semaphore that bounds exact computations and image work.
// Unlike std::counting_semaphore it serves waiters first in first out, has a
// try-acquire that never queues, can be closed, and hands out permits as
// move-only values that return themselves when dropped. A released permit
// goes to the oldest queued waiter before it counts as free, so waiters are
// never starved by a stream of try-acquires.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace kelvra::app {

class AsyncSemaphore;

// One or more permits of a semaphore, owned by one holder at a time.
class Permit {
 public:
  Permit() = default;
  Permit(Permit&& other) noexcept;
  Permit& operator=(Permit&& other) noexcept;
  Permit(const Permit&) = delete;
  Permit& operator=(const Permit&) = delete;
  ~Permit() { release(); }

  bool holds() const { return semaphore_ != nullptr; }
  std::uint32_t count() const { return count_; }

 private:
  friend class AsyncSemaphore;
  friend class QueuedAcquisition;
  Permit(std::shared_ptr<AsyncSemaphore> semaphore, std::uint32_t count)
      : semaphore_(std::move(semaphore)), count_(count) {}
  void release();

  std::shared_ptr<AsyncSemaphore> semaphore_;
  std::uint32_t count_ = 0;
};

// One permit of the computation semaphore.
using ComputationPermit = Permit;

// A place in the semaphore's queue. The permit is assigned to it by the
// releasing holder; the waiter collects it with `poll`. Dropping the
// acquisition leaves the queue, and a permit granted in the meantime goes
// back to the semaphore (to the next waiter) rather than being lost.
class QueuedAcquisition {
 public:
  enum class State { Waiting, Granted, Closed };

  QueuedAcquisition(QueuedAcquisition&& other) noexcept;
  QueuedAcquisition& operator=(QueuedAcquisition&&) = delete;
  QueuedAcquisition(const QueuedAcquisition&) = delete;
  QueuedAcquisition& operator=(const QueuedAcquisition&) = delete;
  ~QueuedAcquisition() { abandon(); }

  // Granted: the permit is handed over (once). Closed: the semaphore was
  // closed before a permit came. Waiting: still queued.
  State poll(std::optional<Permit>& permit);
  // Leaves the queue; returns a permit granted meanwhile to the semaphore.
  void abandon();

 private:
  friend class AsyncSemaphore;
  struct Slot {
    bool granted = false;
    bool closed = false;
  };
  QueuedAcquisition(std::shared_ptr<AsyncSemaphore> semaphore, std::shared_ptr<Slot> slot)
      : semaphore_(std::move(semaphore)), slot_(std::move(slot)) {}

  std::shared_ptr<AsyncSemaphore> semaphore_;
  std::shared_ptr<Slot> slot_;
};

class AsyncSemaphore : public std::enable_shared_from_this<AsyncSemaphore> {
 public:
  static std::shared_ptr<AsyncSemaphore> create(std::uint32_t permits);

  // One permit when one is free and nobody is queued; never waits or queues.
  std::optional<Permit> try_acquire();
  // A place at the end of the queue (granted at once when a permit is free
  // and nobody is ahead; closed at once on a closed semaphore).
  QueuedAcquisition enqueue();
  // Refuses every later acquire and every queued waiter.
  void close();

  std::uint32_t available() const;
  std::size_t waiting() const;

 private:
  friend class Permit;
  friend class QueuedAcquisition;
  explicit AsyncSemaphore(std::uint32_t permits) : free_(permits) {}
  void release(std::uint32_t count);

  mutable std::mutex mutex_;
  std::uint32_t free_;
  bool closed_ = false;
  std::deque<std::shared_ptr<QueuedAcquisition::Slot>> queue_;
};

}  // namespace kelvra::app
