/*
 * Reads generic JSON values by checking the kind first, so that a value of the wrong shape gives
 * null or nothing where the library would throw or answer for another kind. The member readers go
 * through json_member, and the pointers and references they return point into the value passed in,
 * or at the one shared null. json_array_item alone checks nothing and relies on a size obtained
 * beforehand.
 */
#include "core/json/member_lookups.h"

#include <cstddef>
#include <limits>

#include <nlohmann/json.hpp>

namespace kelvra::core {

// A member that is present and holds JSON null gives a pointer to that null, so callers can tell
// it from an absent one.
const nlohmann::json* json_member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

const nlohmann::json& json_null() {
  static const nlohmann::json null_value;
  return null_value;
}

bool json_is_null(const nlohmann::json& value) { return value.is_null(); }

const nlohmann::json& json_member_or_null(const nlohmann::json& value, std::string_view key) {
  const nlohmann::json* member = json_member(value, key);
  return member != nullptr ? *member : json_null();
}

const std::string* json_text_member(const nlohmann::json& value, std::string_view key) {
  const nlohmann::json* member = json_member(value, key);
  return member != nullptr && member->is_string() ? member->get_ptr<const std::string*>() : nullptr;
}

std::optional<std::string> json_optional_text(const nlohmann::json& value, std::string_view key) {
  const std::string* text = json_text_member(value, key);
  return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

// The library's is_number_integer holds for unsigned numbers too, so those are taken first:
// 18446744073709551615 read as signed would come out negative and be refused.
std::optional<std::uint64_t> json_as_unsigned(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0) return static_cast<std::uint64_t>(number);
  }
  return std::nullopt;
}

std::optional<std::int64_t> json_as_signed(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // 9223372036854775807 passes and 9223372036854775808 gives none; without the check the cast
    // would turn it negative.
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

const std::string* json_as_text(const nlohmann::json& value) {
  return value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
}

std::optional<std::size_t> json_object_size(const nlohmann::json& value) {
  // The library's size() answers 1 for a string and 0 for null, which would pass for member
  // counts.
  if (!value.is_object()) return std::nullopt;
  return value.size();
}

void json_remove_member(nlohmann::json& value, std::string_view key) {
  // Erasing by key throws on a value that is no object.
  if (value.is_object()) value.erase(std::string(key));
}

std::optional<std::size_t> json_array_size(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  return value.size();
}

const nlohmann::json& json_array_item(const nlohmann::json& array, std::size_t index) { return array[index]; }

std::optional<bool> json_as_boolean(const nlohmann::json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

bool json_strictly_equal(const nlohmann::json& a, const nlohmann::json& b) {
  const bool a_whole = a.is_number_integer();
  const bool b_whole = b.is_number_integer();
  // Settled before the types are compared, because a 2 built in code and a 2 parsed from text have
  // different types yet must match. With 1 and 1.0 only one side is whole, so they differ.
  if (a_whole || b_whole) return a_whole && b_whole && a == b;
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    // Both maps keep their keys sorted, so two objects of one size with the
    // same keys pair their members off in order.
    const auto& a_members = a.get_ref<const nlohmann::json::object_t&>();
    const auto& b_members = b.get_ref<const nlohmann::json::object_t&>();
    if (a_members.size() != b_members.size()) return false;
    // The sizes are equal here, so checking one iterator for the end is enough for both.
    for (auto member = a_members.begin(), other = b_members.begin(); member != a_members.end(); ++member, ++other) {
      if (member->first != other->first || !json_strictly_equal(member->second, other->second)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t index = 0; index < a.size(); ++index) {
      // Recurses rather than using the library's ==, which would take [1,[2]] and [1,[2.0]] for
      // equal.
      if (!json_strictly_equal(a[index], b[index])) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace kelvra::core
