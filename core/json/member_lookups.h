#pragma once

// The lookups of a generic value's members, defined out of line, so that a
// file that only looks into values it is handed needs the JSON library's
// declarations alone. The builders of values are in core/json/member.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::core {

// The member `key` of an object, or null when the value is no object or lacks
// it: stored and sent values are never taken on trust to have their shape.
const nlohmann::json* json_member(const nlohmann::json& value, std::string_view key);

// A JSON null that outlives every caller, for readers that answer by
// reference.
const nlohmann::json& json_null();

// The member `key`, or a JSON null when the value is no object or lacks it:
// for requests in which an absent member reads as null.
const nlohmann::json& json_member_or_null(const nlohmann::json& value, std::string_view key);

// The member `key` when it is a JSON string, or null.
const std::string* json_text_member(const nlohmann::json& value, std::string_view key);

// A copy of the member `key` when it is a JSON string, else nothing.
std::optional<std::string> json_optional_text(const nlohmann::json& value, std::string_view key);

// A non-negative whole number as itself; a negative number, a fraction or any
// other value gives none.
std::optional<std::uint64_t> json_as_unsigned(const nlohmann::json& value);

// A whole number within signed 64 bits as itself; a fraction (2.0 too), a
// number past the signed range or any other value gives none.
std::optional<std::int64_t> json_as_signed(const nlohmann::json& value);

// The value's text when it is a JSON string, or null.
const std::string* json_as_text(const nlohmann::json& value);

// Whether the value is JSON null: for a file that asks only that of a value
// it is handed, such as a member that names nothing when null.
bool json_is_null(const nlohmann::json& value);

// The number of members of an object, or none when the value is no object.
std::optional<std::size_t> json_object_size(const nlohmann::json& value);

// Takes the member `key` out of an object; an object without it, or a value
// that is no object, is left as it is.
void json_remove_member(nlohmann::json& value, std::string_view key);

// The number of items of an array, or none when the value is no array; and
// the item at `index`, which must be below that number.
std::optional<std::size_t> json_array_size(const nlohmann::json& value);
const nlohmann::json& json_array_item(const nlohmann::json& array, std::size_t index);

// The value when it is a JSON boolean, else nothing.
std::optional<bool> json_as_boolean(const nlohmann::json& value);

// JSON equality that keeps the kinds apart: the whole numbers 1 and 1.0 and
// the text "1" are three different values here, where nlohmann's `==` takes
// 1.0 for 1. A whole number is one kind whether it was read signed or
// unsigned. Stored records name their versions with whole numbers, and a
// record written with 2.0 was not written by this program.
bool json_strictly_equal(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace kelvra::core
