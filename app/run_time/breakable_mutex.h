#pragma once

// A mutex over a value that remembers when a holder failed while holding it.
// A failure in the middle of a change may leave the value half-changed, so
// every later lock attempt is refused and the value is never used again;
// each lock site answers the refusal with its own error.

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace kelvra::app {

template <typename T>
class BreakableMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_(other.exceptions_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    // A guard dropped while an exception unwinds through its holder marks
    // the mutex broken before it unlocks.
    ~Guard() {
      if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_) owner_->mark_broken();
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class BreakableMutex;
    Guard(BreakableMutex& owner, std::unique_lock<std::mutex> lock)
        : owner_(&owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}

    BreakableMutex* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  template <typename... Args>
  explicit BreakableMutex(Args&&... args) : value_(std::forward<Args>(args)...) {}

  // The guard, or none when an earlier holder failed while holding it.
  std::optional<Guard> lock() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (broken_.load(std::memory_order_acquire)) return std::nullopt;
    return Guard(*this, std::move(lock));
  }

  bool is_broken() const { return broken_.load(std::memory_order_acquire); }
  void mark_broken() { broken_.store(true, std::memory_order_release); }

 private:
  std::mutex mutex_;
  std::atomic<bool> broken_{false};
  T value_;
};

}  // namespace kelvra::app
