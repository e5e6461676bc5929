/*
 * Keeps a count of free permits and a queue of waiting slots under one mutex, and moves permits
 * between holders, slots and the count. A returned permit marks the front slot as granted, and its
 * waiter learns of it at the next poll, as nothing here wakes it. Permits and acquisitions share
 * ownership of the semaphore, so it outlives them.
 */
#include "app/run_time/async_semaphore.h"

#include <algorithm>
#include <utility>

namespace kelvra::app {

Permit::Permit(Permit&& other) noexcept
    : semaphore_(std::move(other.semaphore_)), count_(std::exchange(other.count_, 0)) {}

Permit& Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    // Permits already held go back first; overwriting the members would lose them.
    release();
    semaphore_ = std::move(other.semaphore_);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

void Permit::release() {
  if (semaphore_ == nullptr) return;
  // The local pointer keeps the semaphore alive through the call, even when this permit held the
  // last reference.
  auto semaphore = std::move(semaphore_);
  semaphore_ = nullptr;
  semaphore->release(std::exchange(count_, 0));
}

QueuedAcquisition::QueuedAcquisition(QueuedAcquisition&& other) noexcept
    : semaphore_(std::move(other.semaphore_)), slot_(std::move(other.slot_)) {}

// A grant is looked at before closing, so a permit assigned before close() can still be collected.
QueuedAcquisition::State QueuedAcquisition::poll(std::optional<Permit>& permit) {
  if (semaphore_ == nullptr) return State::Closed;
  std::lock_guard lock(semaphore_->mutex_);
  if (slot_->granted) {
    slot_->granted = false;
    permit.emplace(Permit(semaphore_, 1));
    // The permit now belongs to the caller; the slot is spent.
    slot_->closed = true;
    return State::Granted;
  }
  return slot_->closed ? State::Closed : State::Waiting;
}

void QueuedAcquisition::abandon() {
  if (semaphore_ == nullptr) return;
  bool return_permit = false;
  {
    std::lock_guard lock(semaphore_->mutex_);
    auto& queue = semaphore_->queue_;
    queue.erase(std::remove(queue.begin(), queue.end(), slot_), queue.end());
    return_permit = std::exchange(slot_->granted, false);
    slot_->closed = true;
  }
  // release() takes the same non-recursive mutex, so it must run after the block above has
  // unlocked it.
  if (return_permit) semaphore_->release(1);
  semaphore_ = nullptr;
}

std::shared_ptr<AsyncSemaphore> AsyncSemaphore::create(std::uint32_t permits) {
  return std::shared_ptr<AsyncSemaphore>(new AsyncSemaphore(permits));
}

std::optional<Permit> AsyncSemaphore::try_acquire() {
  std::lock_guard lock(mutex_);
  if (closed_ || free_ == 0) return std::nullopt;
  --free_;
  return Permit(shared_from_this(), 1);
}

QueuedAcquisition AsyncSemaphore::enqueue() {
  auto slot = std::make_shared<QueuedAcquisition::Slot>();
  std::lock_guard lock(mutex_);
  if (closed_) {
    slot->closed = true;
  } else if (free_ > 0 && queue_.empty()) {
    --free_;
    slot->granted = true;
  } else {
    queue_.push_back(slot);
  }
  return QueuedAcquisition(shared_from_this(), std::move(slot));
}

void AsyncSemaphore::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (auto& slot : queue_) slot->closed = true;
  queue_.clear();
}

// With 3 permits returned and 1 waiter, the waiter gets one and free_ grows by 2.
void AsyncSemaphore::release(std::uint32_t count) {
  std::lock_guard lock(mutex_);
  while (count > 0 && !queue_.empty()) {
    queue_.front()->granted = true;
    queue_.pop_front();
    --count;
  }
  free_ += count;
}

std::uint32_t AsyncSemaphore::available() const {
  std::lock_guard lock(mutex_);
  return free_;
}

std::size_t AsyncSemaphore::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace kelvra::app
