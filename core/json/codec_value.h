#pragma once

// The generic-value half of the codec layer: the value writers of the codecs
// of core/json/codec.h, which answer a generic value, and write_json_value.
// A file that declares or reads records or writes them as text includes
// codec.h alone.

#include <map>
#include <optional>
#include <string>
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
  nlohmann::json out;
  write_value_into(value, out);
  return out;
}

template <typename Inner>
template <typename T>
nlohmann::json JsonListCodec<Inner>::write_value(const std::vector<T>& values) {
  nlohmann::json out;
  write_value_into(values, out);
  return out;
}

template <typename T>
nlohmann::json JsonCodec<std::map<std::string, T>>::write_value(const std::map<std::string, T>& values) {
  nlohmann::json out;
  write_value_into(values, out);
  return out;
}

template <JsonDeclaredRecord T>
nlohmann::json JsonCodec<T>::write_value(const T& value) {
  nlohmann::json out;
  write_value_into(value, out);
  return out;
}

template <JsonDeclaredEnum T>
nlohmann::json JsonCodec<T>::write_value(T value) {
  return std::string(decl().name(value));
}

template <JsonDeclaredFamily T>
nlohmann::json JsonCodec<T>::write_value(const T& value) {
  nlohmann::json out;
  write_value_into(value, out);
  return out;
}

// The value writer: a generic value, printed with sorted keys.
template <typename T, typename Codec = JsonCodec<T>>
nlohmann::json write_json_value(const T& value) {
  return Codec::write_value(value);
}

}  // namespace kelvra::core
