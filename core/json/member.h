#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace kelvra::core {

// The member `key` of an object, or null when the value is no object or lacks
// it: stored and sent values are never taken on trust to have their shape.
inline const nlohmann::json* json_member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

// A JSON null that outlives every caller, for readers that answer by
// reference.
inline const nlohmann::json& json_null() {
  static const nlohmann::json null_value;
  return null_value;
}

// The member `key`, or a JSON null when the value is no object or lacks it:
// for requests in which an absent member reads as null.
inline const nlohmann::json& json_member_or_null(const nlohmann::json& value, std::string_view key) {
  const nlohmann::json* member = json_member(value, key);
  return member != nullptr ? *member : json_null();
}

// The member `key` when it is a JSON string, or null.
inline const std::string* json_text_member(const nlohmann::json& value, std::string_view key) {
  const nlohmann::json* member = json_member(value, key);
  return member != nullptr && member->is_string() ? member->get_ptr<const std::string*>() : nullptr;
}

// A copy of the member `key` when it is a JSON string, else nothing.
inline std::optional<std::string> json_optional_text(const nlohmann::json& value, std::string_view key) {
  const std::string* text = json_text_member(value, key);
  return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

namespace member_detail {
inline void add_members(nlohmann::json::object_t&) {}
template <typename Value, typename... Rest>
void add_members(nlohmann::json::object_t& members, std::string_view key, Value&& value, Rest&&... rest) {
  members.emplace(std::string(key), nlohmann::json(std::forward<Value>(value)));
  add_members(members, std::forward<Rest>(rest)...);
}
}  // namespace member_detail

// An object of the given keys and values, in turn: json_object_of("id", id,
// "version", 1). Each value is moved in when it can be; a braced list would
// copy every value once more, which counts where records are built for
// every question asked. A repeated key keeps its first value, as a braced
// list does.
template <typename... KeysAndValues>
nlohmann::json json_object_of(KeysAndValues&&... keys_and_values) {
  static_assert(sizeof...(KeysAndValues) % 2 == 0, "keys and values come in pairs");
  nlohmann::json value(nlohmann::json::value_t::object);
  member_detail::add_members(value.get_ref<nlohmann::json::object_t&>(),
                             std::forward<KeysAndValues>(keys_and_values)...);
  return value;
}

// The text as a JSON string, or JSON null when there is none: how an
// optional text member is written.
inline nlohmann::json json_text_or_null(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// A non-negative whole number as itself; a negative number, a fraction or any
// other value gives none.
inline std::optional<std::uint64_t> json_as_unsigned(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0) return static_cast<std::uint64_t>(number);
  }
  return std::nullopt;
}

// A whole number within signed 64 bits as itself; a fraction (2.0 too), a
// number past the signed range or any other value gives none.
inline std::optional<std::int64_t> json_as_signed(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// JSON equality that keeps the kinds apart: the whole numbers 1 and 1.0 and
// the text "1" are three different values here, where nlohmann's `==` takes
// 1.0 for 1. A whole number is one kind whether it was read signed or
// unsigned. Stored records name their versions with whole numbers, and a
// record written with 2.0 was not written by this program.
inline bool json_strictly_equal(const nlohmann::json& a, const nlohmann::json& b) {
  const bool a_whole = a.is_number_integer();
  const bool b_whole = b.is_number_integer();
  if (a_whole || b_whole) return a_whole && b_whole && a == b;
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    // Both maps keep their keys sorted, so two objects of one size with the
    // same keys pair their members off in order.
    const auto& a_members = a.get_ref<const nlohmann::json::object_t&>();
    const auto& b_members = b.get_ref<const nlohmann::json::object_t&>();
    if (a_members.size() != b_members.size()) return false;
    for (auto member = a_members.begin(), other = b_members.begin(); member != a_members.end(); ++member, ++other) {
      if (member->first != other->first || !json_strictly_equal(member->second, other->second)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t index = 0; index < a.size(); ++index) {
      if (!json_strictly_equal(a[index], b[index])) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace kelvra::core
