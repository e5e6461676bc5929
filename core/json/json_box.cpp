#include "core/json/json_box.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member_lookups.h"

namespace kelvra::core {

JsonBox::JsonBox(const nlohmann::json& value) : value_(new nlohmann::json(value)) {}
JsonBox::JsonBox(nlohmann::json&& value) : value_(new nlohmann::json(std::move(value))) {}
JsonBox::JsonBox(const char* text) : value_(new nlohmann::json(text)) {}
JsonBox::JsonBox(std::initializer_list<nlohmann::detail::json_ref<nlohmann::json>> list)
    : value_(new nlohmann::json(list)) {}
JsonBox::JsonBox(const JsonBox& other) : value_(other.value_ ? new nlohmann::json(*other.value_) : nullptr) {}
JsonBox::~JsonBox() { delete value_; }

JsonBox& JsonBox::operator=(const JsonBox& other) {
  if (this == &other) return *this;
  if (other.value_ == nullptr) {
    delete std::exchange(value_, nullptr);
  } else if (value_ != nullptr) {
    *value_ = *other.value_;
  } else {
    value_ = new nlohmann::json(*other.value_);
  }
  return *this;
}

JsonBox& JsonBox::operator=(JsonBox&& other) noexcept {
  if (this != &other) {
    delete value_;
    value_ = std::exchange(other.value_, nullptr);
  }
  return *this;
}

JsonBox JsonBox::object() { return JsonBox(nlohmann::json::object()); }

const nlohmann::json& JsonBox::operator*() const { return value_ != nullptr ? *value_ : json_null(); }

nlohmann::json& JsonBox::operator*() {
  if (value_ == nullptr) value_ = new nlohmann::json();
  return *value_;
}

bool JsonBox::empty() const { return value_ == nullptr || value_->empty(); }

bool operator==(const JsonBox& a, const JsonBox& b) { return *a == *b; }
bool operator==(const JsonBox& a, const nlohmann::json& b) { return *a == b; }

}  // namespace kelvra::core
