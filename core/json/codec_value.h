#pragma once

// The generic-value half of the codec layer: the value writers of the codecs
// of core/json/codec.h, the fields of a record or variant declaration (whose
// value writers every declaring file makes) and write_json_value. A file that
// only reads records or writes them as text includes codec.h alone.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.h"

namespace kelvra::core {

template <typename Int, const char* TypeName>
nlohmann::json JsonIntegerCodec<Int, TypeName>::write_value(Int value) {
  return value;
}

template <typename Inner>
template <typename T>
nlohmann::json JsonOptionalCodec<Inner>::write_value(const std::optional<T>& value) {
  return value ? Inner::write_value(*value) : nlohmann::json(nullptr);
}

template <typename Inner>
template <typename T>
nlohmann::json JsonListCodec<Inner>::write_value(const std::vector<T>& values) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& value : values) out.push_back(Inner::write_value(value));
  return out;
}

template <typename T>
nlohmann::json JsonCodec<std::map<std::string, T>>::write_value(const std::map<std::string, T>& values) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : values) out[key] = JsonCodec<T>::write_value(value);
  return out;
}

template <JsonDeclaredRecord T>
nlohmann::json JsonCodec<T>::write_value(const T& value) {
  return write_json_record_value(ops(), &value);
}

template <JsonDeclaredEnum T>
nlohmann::json JsonCodec<T>::write_value(T value) {
  return std::string(decl().name(value));
}

template <JsonDeclaredFamily T>
nlohmann::json JsonCodec<T>::write_value(const T& value) {
  return write_json_tagged_value(ops(), &value);
}

template <typename T>
struct JsonMemberTraits;
template <typename Record, typename Member>
struct JsonMemberTraits<Member Record::*> {
  using RecordType = Record;
  using MemberType = Member;
};

template <typename T>
struct JsonIsOptional : std::false_type {};
template <typename T>
struct JsonIsOptional<std::optional<T>> : std::true_type {};

template <auto MemberPtr, typename Codec = JsonCodec<typename JsonMemberTraits<decltype(MemberPtr)>::MemberType>>
JsonFieldOps json_field(std::string_view key, JsonFieldOptions options = {}) {
  using Record = typename JsonMemberTraits<decltype(MemberPtr)>::RecordType;
  using Member = typename JsonMemberTraits<decltype(MemberPtr)>::MemberType;
  JsonFieldOps ops;
  ops.key = key;
  ops.presence = options.presence;
  if (ops.presence == JsonPresence::Auto) {
    ops.presence = JsonIsOptional<Member>::value ? JsonPresence::Optional : JsonPresence::Required;
  }
  ops.read = [](void* record, const JsonNode& node, JsonReadContext& context) {
    return Codec::read(node, context, static_cast<Record*>(record)->*MemberPtr);
  };
  ops.write_text = [](const void* record, JsonTextWriter& writer) {
    Codec::write_text(static_cast<const Record*>(record)->*MemberPtr, writer);
  };
  ops.write_value = [](const void* record) {
    return nlohmann::json(Codec::write_value(static_cast<const Record*>(record)->*MemberPtr));
  };
  switch (options.omit) {
    case JsonOmit::Never:
      break;
    case JsonOmit::WhenAbsent:
      if constexpr (JsonIsOptional<Member>::value) {
        ops.omitted = [](const void* record) { return !(static_cast<const Record*>(record)->*MemberPtr).has_value(); };
      }
      break;
    case JsonOmit::WhenEmpty:
      if constexpr (requires(const Member& m) { m.empty(); }) {
        ops.omitted = [](const void* record) { return (static_cast<const Record*>(record)->*MemberPtr).empty(); };
      }
      break;
    case JsonOmit::WhenFalse:
      if constexpr (std::is_same_v<Member, bool>) {
        ops.omitted = [](const void* record) { return !(static_cast<const Record*>(record)->*MemberPtr); };
      }
      break;
  }
  return ops;
}

// The value writer: a generic value, printed with sorted keys.
template <typename T, typename Codec = JsonCodec<T>>
nlohmann::json write_json_value(const T& value) {
  return Codec::write_value(value);
}

}  // namespace kelvra::core
