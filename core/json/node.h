#pragma once

// The reading tree of the codec layer. Unlike a generic JSON value it keeps
// the members of an object in document order with repeated keys visible, and
// it remembers where a text stopped parsing, so that a record reader walking
// the tree meets a syntax error exactly where a reader of the text itself
// would have met it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/results/expected.h"

namespace kelvra::core {

enum class JsonErrorKind {
  Syntax,  // the text is not well-formed JSON (or nests too deeply)
  Data,    // well-formed JSON of the wrong shape for the record
  Check,   // the record's own check of a value refused it (its sentence alone)
};

struct JsonError {
  JsonErrorKind kind = JsonErrorKind::Data;
  std::string message;

  friend bool operator==(const JsonError&, const JsonError&) = default;
};

template <typename T>
using JsonResult = Expected<T, JsonError>;

// The roads by which a record reaches its reader. The rules that differ
// between them (surplus elements, integer tags, plain enumerations) switch on
// this flag; every other rule is the same on all three.
enum class JsonRoad {
  Text,     // stored text: members in document order, repeats visible
  Value,    // an already-parsed generic value: keys once each, byte-wise sorted
  Content,  // the buffered body of a tagged record (and everything inside it)
};

struct JsonNode;

struct JsonNull {
  friend bool operator==(JsonNull, JsonNull) = default;
};

// A place where the text stopped parsing: no value could be read here.
struct JsonBroken {
  friend bool operator==(JsonBroken, JsonBroken) = default;
};

struct JsonArray {
  std::vector<JsonNode> items;
  // The text broke after these items, before the array closed. Every
  // container still open when a text breaks is marked, so a broken node
  // anywhere inside a value shows on the value itself.
  bool broken = false;
};

struct JsonObject {
  std::vector<std::pair<std::string, JsonNode>> members;
  // The text broke after these members, before the object closed.
  bool broken = false;
};

struct JsonNode {
  using Storage =
      std::variant<JsonNull, bool, std::uint64_t, std::int64_t, double, std::string, JsonArray, JsonObject, JsonBroken>;
  enum class Kind { Null, Bool, Unsigned, Signed, Float, String, Array, Object, Broken };

  Storage storage;

  Kind kind() const { return static_cast<Kind>(storage.index()); }
  // Broken here or anywhere inside.
  bool is_broken() const {
    if (std::holds_alternative<JsonBroken>(storage)) return true;
    if (const auto* array = std::get_if<JsonArray>(&storage)) return array->broken;
    if (const auto* object = std::get_if<JsonObject>(&storage)) return object->broken;
    return false;
  }
};

// A parsed text: its root and, when the text is not well-formed, the syntax
// error that broken nodes stand for. `error_after_root` means the root was
// read completely and only what followed it was wrong ("trailing characters").
struct JsonDocument {
  JsonNode root;
  std::optional<JsonError> syntax_error;
  bool error_after_root = false;
};

}  // namespace kelvra::core
