#pragma once

// Codecs for the members of a command's arguments whose refusal is not the
// reader's to word: a road that reads the arguments once, at the command's
// edge, still refuses a member at its own step and in its own words (an item
// that is not there, an operation that is missing), so these readings never
// fail and keep what the member held in a form the road can judge. They
// fill generic values in place (write_value_into), so this header needs only
// the library's declarations.

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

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
  static void write_value_into(const std::optional<T>& value, nlohmann::json& out) {
    JsonOptionalCodec<JsonCodec<T>>::write_value_into(value, out);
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
  static void write_value_into(const std::optional<std::string>& value, nlohmann::json& out) {
    JsonOptionalCodec<JsonStringCodec>::write_value_into(value, out);
  }
};

// A member given in any form, told apart from a member left out: given as
// null, given as T, or given in another form, which the road refuses at its
// own step.
template <typename T>
struct JsonGiven {
  bool null = false;
  // The member when `Inner` reads it.
  std::optional<T> value;
};

// Whether the member was given as anything but null.
template <typename T>
bool json_given_not_null(const std::optional<JsonGiven<T>>& member) {
  return member && !member->null;
}

// Reads a member given at all into a JsonGiven, through `Inner`; declare the
// field std::optional<JsonGiven<T>> with kJsonDefaulted, so that a member
// left out stays none. Never fails.
template <typename T, typename Inner = JsonCodec<T>>
struct JsonGivenCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<JsonGiven<T>>& out) {
    if (node.is_broken()) return context.fail_broken();
    JsonGiven<T> given;
    if (node.kind() == JsonNode::Kind::Null) {
      given.null = true;
    } else {
      JsonReadContext attempt{context.road, context.syntax_error, {}};
      T value{};
      if (Inner::read(node, attempt, value)) given.value = std::move(value);
    }
    out = std::move(given);
    return true;
  }
  static void write_text(const std::optional<JsonGiven<T>>& value, JsonTextWriter& writer) {
    if (value && value->value) {
      Inner::write_text(*value->value, writer);
    } else {
      writer.raw("null");
    }
  }
  static void write_value_into(const std::optional<JsonGiven<T>>& value, nlohmann::json& out) {
    if (value && value->value) {
      json_write_value_into<Inner>(*value->value, out);
    } else {
      json_put_null(out);
    }
  }
};

// A record read only from an object, never from an array of its fields, for
// a member whose road looks its fields up by name.
template <typename T>
struct JsonObjectRecordCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, T& out) {
    if (node.is_broken()) return context.fail_broken();
    if (node.kind() != JsonNode::Kind::Object) return context.fail_type(node, "an object");
    return JsonCodec<T>::read(node, context, out);
  }
  static void write_text(const T& value, JsonTextWriter& writer) { JsonCodec<T>::write_text(value, writer); }
  static void write_value_into(const T& value, nlohmann::json& out) { JsonCodec<T>::write_value_into(value, out); }
};

// A record read from an object, else the record's defaults: an element of a
// list of rows whose members read with codecs that never fail, so that every
// row is kept and the road refuses a row at its own step, and a row given as
// an array is never read by position.
template <typename T>
struct JsonRecordOrEmptyCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, T& out) {
    if (node.is_broken()) return context.fail_broken();
    out = T{};
    if (node.kind() != JsonNode::Kind::Object) return true;
    JsonReadContext attempt{context.road, context.syntax_error, {}};
    T value{};
    if (JsonCodec<T>::read(node, attempt, value)) out = std::move(value);
    return true;
  }
  static void write_text(const T& value, JsonTextWriter& writer) { JsonCodec<T>::write_text(value, writer); }
  static void write_value_into(const T& value, nlohmann::json& out) { JsonCodec<T>::write_value_into(value, out); }
};

// A command's arguments read into a record whose members' codecs never fail:
// the record of an object, else the record's defaults (arguments given as an
// array are never read by position as the record's fields). The arguments
// are looked at through their reading tree, so that a file that reads them
// needs only the library's declarations.
template <JsonDeclaredRecord T>
T read_json_record_or_empty(const JsonNode& arguments) {
  if (arguments.kind() != JsonNode::Kind::Object) return T{};
  auto read = read_json_node<T>(arguments, JsonRoad::Value);
  return read ? std::move(*read) : T{};
}

// The same, of arguments not yet read into a tree. A reader of several
// records of the same arguments makes the tree once and reads each of it.
template <JsonDeclaredRecord T>
T read_json_record_or_empty(const nlohmann::json& arguments) {
  return read_json_record_or_empty<T>(json_node_from_value(arguments));
}

}  // namespace kelvra::core
