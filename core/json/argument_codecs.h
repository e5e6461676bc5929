#pragma once

// Codecs for the members of a command's arguments whose refusal is not the
// reader's to word: a road that reads the arguments once, at the command's
// edge, still refuses a member at its own step and in its own words (an item
// that is not there, an operation that is missing), so these readings never
// fail and keep what the member held in a form the road can judge.

#include <optional>
#include <string>
#include <utility>

#include "core/json/codec.h"

namespace kelvra::core {

// The member as T when it reads as one (a record only from an object, never
// from an array of its fields), else none.
template <typename T>
struct JsonIfReadsCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<T>& out) {
    if (node.is_broken()) return context.fail_broken();
    out.reset();
    if constexpr (JsonDeclaredRecord<T>) {
      if (node.kind() != JsonNode::Kind::Object) return true;
    }
    JsonReadContext attempt{context.road, context.syntax_error, {}};
    T value{};
    if (JsonCodec<T>::read(node, attempt, value)) out = std::move(value);
    return true;
  }
  static void write_text(const std::optional<T>& value, JsonTextWriter& writer) {
    JsonOptionalCodec<JsonCodec<T>>::write_text(value, writer);
  }
  static nlohmann::json write_value(const std::optional<T>& value) {
    return JsonOptionalCodec<JsonCodec<T>>::write_value(value);
  }
};

// A member given at all: its text, or the empty text when it is anything
// else (null included).
struct JsonTextOrEmptyCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<std::string>& out) {
    if (node.is_broken()) return context.fail_broken();
    const auto* text = std::get_if<std::string>(&node.storage);
    out = text != nullptr ? *text : std::string();
    return true;
  }
  static void write_text(const std::optional<std::string>& value, JsonTextWriter& writer) {
    JsonOptionalCodec<JsonStringCodec>::write_text(value, writer);
  }
  static nlohmann::json write_value(const std::optional<std::string>& value) {
    return JsonOptionalCodec<JsonStringCodec>::write_value(value);
  }
};

}  // namespace kelvra::core
