#pragma once

// The builders of generic values, inline where answers are made for every
// question asked; with them the lookups of core/json/member_lookups.h.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member_lookups.h"

namespace kelvra::core {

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

}  // namespace kelvra::core
