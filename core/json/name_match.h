#pragma once

// Key and name matchers for callers that identify a key or a variant name on
// their own, outside a declared reader. They answer exactly what the declared
// readers decide: names compared byte for byte (no case folding, trimming or
// prefixes), an unknown key refused or skipped by the record's own policy,
// an unknown variant or enumeration name always refused, with the same
// failure texts.

#include <cstddef>
#include <span>
#include <string_view>

#include "core/json/codec.h"

namespace kelvra::core {

// The index of the field named `key` in declared order; for a record that
// skips unknown keys, the index one past the last field for any other key;
// else the unknown-field error listing the declared keys.
JsonResult<std::size_t> match_json_field(const JsonRecordOps& ops, std::string_view key);

// The index of `name` among `names`, or the unknown-variant error listing them.
JsonResult<std::size_t> match_json_name(std::span<const std::string_view> names, std::string_view name);

template <JsonDeclaredRecord T>
JsonResult<std::size_t> match_json_record_field(std::string_view key) {
  return match_json_field(JsonCodec<T>::ops(), key);
}

// The same for a record that skips unknown keys, where matching never fails.
template <JsonDeclaredRecord T>
std::size_t skipping_record_field(std::string_view key) {
  return *match_json_record_field<T>(key);
}

template <JsonDeclaredFamily T>
JsonResult<std::size_t> match_json_variant(std::string_view name) {
  return match_json_name(JsonCodec<T>::ops().tags, name);
}

// The field matcher of one variant body of a tagged family.
template <JsonDeclaredFamily T>
JsonResult<std::size_t> match_json_variant_field(std::size_t variant, std::string_view key) {
  return match_json_field(JsonCodec<T>::ops().variants.at(variant).body, key);
}

template <JsonDeclaredEnum T>
JsonResult<std::size_t> match_json_enum(std::string_view name) {
  return match_json_name(JsonCodec<T>::decl().ops().names, name);
}

}  // namespace kelvra::core
