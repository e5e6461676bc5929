#include "core/json/json_box.h"

#include <atomic>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member_lookups.h"

namespace kelvra::core {

struct JsonBox::Shared {
  template <typename... Args>
  explicit Shared(Args&&... args) : value(std::forward<Args>(args)...) {}

  nlohmann::json value;
  // The boxes holding the value; boxes on other threads may share it.
  std::atomic<std::uint32_t> holders{1};
  // Set when the value was handed out for writing: from then on it is never
  // shared, since a reference to it may still be written through.
  bool written = false;
};

namespace {

// A box's own value for a copy of `from`: the same value when it may be
// shared, else a value of its own.
template <typename Shared>
Shared* held_for_copy(Shared* from) {
  if (from == nullptr) return nullptr;
  if (from->written) return new Shared(from->value);
  from->holders.fetch_add(1, std::memory_order_relaxed);
  return from;
}

}  // namespace

JsonBox::JsonBox(const nlohmann::json& value) : value_(new Shared(value)) {}
JsonBox::JsonBox(nlohmann::json&& value) : value_(new Shared(std::move(value))) {}
JsonBox::JsonBox(const char* text) : value_(new Shared(text)) {}
JsonBox::JsonBox(std::initializer_list<nlohmann::detail::json_ref<nlohmann::json>> list)
    : value_(new Shared(list)) {}
JsonBox::JsonBox(const JsonBox& other) : value_(held_for_copy(other.value_)) {}
JsonBox::~JsonBox() { release(); }

void JsonBox::release() noexcept {
  Shared* const held = std::exchange(value_, nullptr);
  if (held != nullptr && held->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete held;
}

JsonBox& JsonBox::operator=(const JsonBox& other) {
  if (this == &other || value_ == other.value_) return *this;
  if (other.value_ == nullptr) {
    release();
  } else if (value_ != nullptr && value_->holders.load(std::memory_order_acquire) == 1) {
    // A value of its own is written over in place, as a reference to it
    // may still be read.
    value_->value = other.value_->value;
  } else {
    Shared* const held = held_for_copy(other.value_);
    release();
    value_ = held;
  }
  return *this;
}

JsonBox& JsonBox::operator=(JsonBox&& other) noexcept {
  if (this != &other) {
    release();
    value_ = std::exchange(other.value_, nullptr);
  }
  return *this;
}

JsonBox JsonBox::object() { return JsonBox(nlohmann::json::object()); }

const nlohmann::json& JsonBox::operator*() const { return value_ != nullptr ? value_->value : json_null(); }

nlohmann::json& JsonBox::operator*() {
  if (value_ == nullptr) {
    value_ = new Shared();
  } else if (value_->holders.load(std::memory_order_acquire) != 1) {
    Shared* const own = new Shared(value_->value);
    release();
    value_ = own;
  }
  value_->written = true;
  return value_->value;
}

bool JsonBox::empty() const { return value_ == nullptr || value_->value.empty(); }

bool operator==(const JsonBox& a, const JsonBox& b) { return *a == *b; }
bool operator==(const JsonBox& a, const nlohmann::json& b) { return *a == b; }

}  // namespace kelvra::core
