#pragma once

// The one codec layer for records. A record type declares its fields once;
// one reader applies every reading rule with its exact failure wording on
// all three roads, and two writers (text in declared order, generic value
// printed with sorted keys) serve every record.
//
// Declaring a record (found by argument-dependent lookup):
//
//   const JsonRecord<ItemRef>& json_record(JsonType<ItemRef>) {
//     static const JsonRecord<ItemRef> record("ItemRef", JsonUnknownKeys::Refuse,
//         {json_field<&ItemRef::item_id>("itemId"), json_field<&ItemRef::version_id>("versionId")});
//     return record;
//   }
//
// Tagged families (`json_tagged`) are tables of variants over a std::variant
// whose alternatives are the variants in declared order; plain enumerations
// (`json_enum`) are name lists in the order of the enumerators.
//
// This header only names the generic value: a field of a declaration
// (`json_field`) fills a generic value through the out-of-line writers
// below, and the value writers that answer a generic value are in
// core/json/codec_value.h, so that a file that declares or reads records or
// writes them as text does not compile the whole JSON library.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/format.h"
#include "core/json/json_box.h"
#include "core/json/node.h"
#include "core/json/parse.h"

namespace kelvra::core {

template <typename T>
struct JsonType {};

// The state of one read: the road, what a broken node stands for, and the
// first failure.
struct JsonReadContext {
  JsonRoad road = JsonRoad::Text;
  const JsonError* syntax_error = nullptr;
  JsonError error;

  bool fail(std::string message, JsonErrorKind kind = JsonErrorKind::Data) {
    error = JsonError{kind, std::move(message)};
    return false;
  }
  // The node is where the text stopped parsing: its syntax error is the answer.
  bool fail_broken();
  bool fail_type(const JsonNode& found, std::string_view expected);
  bool fail_value(const JsonNode& found, std::string_view expected);
};

// Switches the road for a nested read (the body of a tagged record and all it
// holds is buffered content) and restores it afterwards.
class JsonRoadScope {
 public:
  JsonRoadScope(JsonReadContext& context, JsonRoad road) : context_(context), saved_(context.road) {
    context.road = road;
  }
  ~JsonRoadScope() { context_.road = saved_; }
  JsonRoadScope(const JsonRoadScope&) = delete;
  JsonRoadScope& operator=(const JsonRoadScope&) = delete;

 private:
  JsonReadContext& context_;
  JsonRoad saved_;
};

// Compact text output in declared order. Nesting deeper than the readers
// accept is refused, so a record is never stored that could not be read back.
// A writer made with JsonTextWriter::Output::SizeOnly keeps no text: it walks
// the same calls and only adds up the length the text would have, for a
// check of an answer's size that has no use for the text itself.
class JsonTextWriter {
 public:
  // SortedText writes every record's members in key order, as the value
  // writer's printed form has them (see write_json_sorted_text). ReplyText
  // writes them so too, in the spelling of the reply writer (see
  // write_json_reply_text), and notes a text that is not UTF-8.
  enum class Output { Text, SizeOnly, SortedText, ReplyText };

  JsonTextWriter() = default;
  explicit JsonTextWriter(Output output)
      : size_only_(output == Output::SizeOnly),
        sorted_keys_(output == Output::SortedText || output == Output::ReplyText),
        reply_(output == Output::ReplyText) {}
  // The same, for a text that will sit `depth` containers deep in a larger
  // one: nesting is refused as it would be in the whole.
  JsonTextWriter(Output output, std::size_t depth) : JsonTextWriter(output) { depth_ = depth; }

  void open(char bracket);
  void close(char bracket);
  void comma_if_needed();
  void key(std::string_view key);
  // A key whose JSON text, quotes included, is known to be `text_size`
  // bytes (a declared name, measured once): a measuring writer adds that
  // length without looking at the key again.
  void key(std::string_view key, std::size_t text_size);
  void raw(std::string_view text) {
    if (size_only_) {
      size_ += text.size();
    } else {
      out_ += text;
    }
  }
  // A whole number's decimal digits, written without a string made for them.
  void number(std::int64_t value);
  void number(std::uint64_t value);
  void number(double value);
  void string(std::string_view text) {
    if (size_only_) {
      size_ += json_string_size(text);
    } else if (reply_) {
      if (!append_json_reply_string(out_, text)) not_utf8_ = true;
    } else {
      append_json_string(out_, text);
    }
  }
  // A generic value written whole, as the printed form has it (or the
  // reply's, in a reply).
  void whole_value(const nlohmann::json& value);

  // Whether the writer only measures: a writer of a value whose text costs
  // more to make than to measure may then give its length alone.
  bool measures_only() const { return size_only_; }
  // Whether records are written with their members in key order.
  bool sorts_keys() const { return sorted_keys_; }
  // In a measuring writer, `length` bytes of text written as they are.
  void raw_length(std::size_t length) { size_ += length; }
  // A generic container holding no container, as one value: its text
  // written (or measured) whole, as whole_value writes it.
  void flat_container(const nlohmann::json& value);

  bool too_deep() const { return too_deep_; }
  // Whether a reply's text met a text that is not UTF-8, which the reply
  // writer refuses.
  bool not_utf8() const { return not_utf8_; }
  // The length of the text written so far, in either output.
  std::size_t size() const { return size_only_ ? size_ : out_.size(); }
  // The text; empty for a writer that only measures.
  std::string take() && { return std::move(out_); }

 private:
  void put(char c) {
    if (size_only_) {
      ++size_;
    } else {
      out_ += c;
    }
  }

  std::string out_;
  std::size_t size_ = 0;
  bool size_only_ = false;
  bool sorted_keys_ = false;
  bool reply_ = false;
  std::vector<bool> first_;  // per open container: nothing written yet
  std::size_t depth_ = 0;
  bool too_deep_ = false;
  bool not_utf8_ = false;
};

// ---------------------------------------------------------------------------
// Codecs of values. Each codec has
//   static bool read(const JsonNode&, JsonReadContext&, T& out);
//   static void write_text(const T&, JsonTextWriter&);
//   static nlohmann::json write_value(const T&);
// and the codecs of this header also
//   static void write_value_into(const T&, nlohmann::json& out);
// which fills `out` whole without naming more than the library's
// declarations (the write_value bodies are defined in codec_value.h).

template <typename T, typename = void>
struct JsonCodec;

// Generic values set through the library's own code: each replaces `out`
// whole. json_put_item appends a null to an array and json_put_member
// finds or adds the member `key` of an object (null when added), for the
// caller to fill.
void json_put_null(nlohmann::json& out);
void json_put_signed(nlohmann::json& out, std::int64_t value);
void json_put_unsigned(nlohmann::json& out, std::uint64_t value);
void json_put_text(nlohmann::json& out, std::string_view text);
void json_put_array(nlohmann::json& out);
nlohmann::json& json_put_item(nlohmann::json& array);
void json_put_object(nlohmann::json& out);
nlohmann::json& json_put_member(nlohmann::json& object, const std::string& key);

// `value` written into `out` by its codec: in place where the codec can,
// else as the value it answers (then the caller's file includes the library,
// as a codec's own writer does).
template <typename Codec, typename T>
void json_write_value_into(const T& value, nlohmann::json& out) {
  if constexpr (requires { Codec::write_value_into(value, out); }) {
    Codec::write_value_into(value, out);
  } else {
    out = Codec::write_value(value);
  }
}

struct JsonStringCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, std::string& out);
  static void write_text(const std::string& value, JsonTextWriter& writer) { writer.string(value); }
  static nlohmann::json write_value(const std::string& value);
  static void write_value_into(const std::string& value, nlohmann::json& out) { json_put_text(out, value); }
};

struct JsonBoolCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, bool& out);
  static void write_text(bool value, JsonTextWriter& writer) { writer.raw(value ? "true" : "false"); }
  static nlohmann::json write_value(bool value);
  static void write_value_into(bool value, nlohmann::json& out);
};

struct JsonDoubleCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, double& out);
  static void write_text(double value, JsonTextWriter& writer) { writer.number(value); }
  // A non-finite number has no JSON form: the value holds null, as the text
  // writer writes it.
  static nlohmann::json write_value(double value);
  static void write_value_into(double value, nlohmann::json& out);
};

// Reads an integer node within [min, max]; `type_name` is the word the
// failures use ("u32", "usize", ...).
bool read_json_integer(const JsonNode& node, JsonReadContext& context, std::int64_t min, std::uint64_t max,
                       std::string_view type_name, std::uint64_t& magnitude, bool& negative);

template <typename Int, const char* TypeName>
struct JsonIntegerCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, Int& out) {
    std::uint64_t magnitude = 0;
    bool negative = false;
    const auto min = static_cast<std::int64_t>(std::numeric_limits<Int>::min());
    const auto max = static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
    if (!read_json_integer(node, context, min, max, TypeName, magnitude, negative)) return false;
    out = negative ? static_cast<Int>(-static_cast<std::int64_t>(magnitude - 1) - 1) : static_cast<Int>(magnitude);
    return true;
  }
  static void write_text(Int value, JsonTextWriter& writer) {
    if constexpr (std::is_signed_v<Int>) {
      writer.number(static_cast<std::int64_t>(value));
    } else {
      writer.number(static_cast<std::uint64_t>(value));
    }
  }
  static nlohmann::json write_value(Int value);
  // Signed types are held as the library's signed numbers, the others as
  // its unsigned ones, as the library itself holds them.
  static void write_value_into(Int value, nlohmann::json& out) {
    if constexpr (std::is_signed_v<Int>) {
      json_put_signed(out, value);
    } else {
      json_put_unsigned(out, value);
    }
  }
};

inline constexpr char kJsonU8[] = "u8";
inline constexpr char kJsonU16[] = "u16";
inline constexpr char kJsonU32[] = "u32";
inline constexpr char kJsonU64[] = "u64";
inline constexpr char kJsonUsize[] = "usize";
inline constexpr char kJsonI32[] = "i32";
inline constexpr char kJsonI64[] = "i64";

// A count or position: an unsigned 64-bit value that failures call "usize".
using JsonUsizeCodec = JsonIntegerCodec<std::uint64_t, kJsonUsize>;

template <typename Inner>
struct JsonOptionalCodec;

template <typename Inner>
struct JsonListCodec;

template <>
struct JsonCodec<std::string> : JsonStringCodec {};
template <>
struct JsonCodec<bool> : JsonBoolCodec {};
template <>
struct JsonCodec<double> : JsonDoubleCodec {};
template <>
struct JsonCodec<std::uint8_t> : JsonIntegerCodec<std::uint8_t, kJsonU8> {};
template <>
struct JsonCodec<std::uint16_t> : JsonIntegerCodec<std::uint16_t, kJsonU16> {};
template <>
struct JsonCodec<std::uint32_t> : JsonIntegerCodec<std::uint32_t, kJsonU32> {};
template <>
struct JsonCodec<std::uint64_t> : JsonIntegerCodec<std::uint64_t, kJsonU64> {};
template <>
struct JsonCodec<std::int32_t> : JsonIntegerCodec<std::int32_t, kJsonI32> {};
template <>
struct JsonCodec<std::int64_t> : JsonIntegerCodec<std::int64_t, kJsonI64> {};

// A kept JSON value: anything, null included, taken as a generic value.
template <>
struct JsonCodec<nlohmann::json> {
  static bool read(const JsonNode& node, JsonReadContext& context, nlohmann::json& out);
  static void write_text(const nlohmann::json& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const nlohmann::json& value);
  static void write_value_into(const nlohmann::json& value, nlohmann::json& out);
};

// A kept JSON value held out of line: read and written as the value itself.
template <>
struct JsonCodec<JsonBox> {
  static bool read(const JsonNode& node, JsonReadContext& context, JsonBox& out);
  static void write_text(const JsonBox& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const JsonBox& value);
  static void write_value_into(const JsonBox& value, nlohmann::json& out);
};

template <typename Inner>
struct JsonOptionalCodec {
  template <typename T>
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<T>& out) {
    if (node.is_broken()) return context.fail_broken();
    if (node.kind() == JsonNode::Kind::Null) {
      out.reset();
      return true;
    }
    T value{};
    if (!Inner::read(node, context, value)) return false;
    out = std::move(value);
    return true;
  }
  template <typename T>
  static void write_text(const std::optional<T>& value, JsonTextWriter& writer) {
    if (value) {
      Inner::write_text(*value, writer);
    } else {
      writer.raw("null");
    }
  }
  template <typename T>
  static nlohmann::json write_value(const std::optional<T>& value);
  template <typename T>
  static void write_value_into(const std::optional<T>& value, nlohmann::json& out) {
    if (value) {
      json_write_value_into<Inner>(*value, out);
    } else {
      json_put_null(out);
    }
  }
};

template <typename T>
struct JsonCodec<std::optional<T>> : JsonOptionalCodec<JsonCodec<T>> {};

template <typename Inner>
struct JsonListCodec {
  template <typename T>
  static bool read(const JsonNode& node, JsonReadContext& context, std::vector<T>& out) {
    if (node.is_broken() && node.kind() != JsonNode::Kind::Array) return context.fail_broken();
    const auto* array = std::get_if<JsonArray>(&node.storage);
    if (array == nullptr) return context.fail_type(node, "a sequence");
    out.clear();
    out.reserve(array->items.size());
    for (const auto& item : array->items) {
      T value{};
      if (!Inner::read(item, context, value)) return false;
      out.push_back(std::move(value));
    }
    return !array->broken || context.fail_broken();
  }
  template <typename T>
  static void write_text(const std::vector<T>& values, JsonTextWriter& writer) {
    writer.open('[');
    for (const auto& value : values) {
      writer.comma_if_needed();
      Inner::write_text(value, writer);
    }
    writer.close(']');
  }
  template <typename T>
  static nlohmann::json write_value(const std::vector<T>& values);
  template <typename T>
  static void write_value_into(const std::vector<T>& values, nlohmann::json& out) {
    json_put_array(out);
    for (const auto& value : values) json_write_value_into<Inner>(value, json_put_item(out));
  }
};

template <typename T>
struct JsonCodec<std::vector<T>> : JsonListCodec<JsonCodec<T>> {};

// A map keyed by text; of a key given twice the later entry is kept.
template <typename T>
struct JsonCodec<std::map<std::string, T>> {
  static bool read(const JsonNode& node, JsonReadContext& context, std::map<std::string, T>& out) {
    if (node.is_broken() && node.kind() != JsonNode::Kind::Object) return context.fail_broken();
    const auto* object = std::get_if<JsonObject>(&node.storage);
    if (object == nullptr) return context.fail_type(node, "a map");
    out.clear();
    for (const auto& [key, member] : object->members) {
      T value{};
      if (!JsonCodec<T>::read(member, context, value)) return false;
      out.insert_or_assign(key, std::move(value));
    }
    return !object->broken || context.fail_broken();
  }
  static void write_text(const std::map<std::string, T>& values, JsonTextWriter& writer) {
    writer.open('{');
    for (const auto& [key, value] : values) {
      writer.key(key);
      JsonCodec<T>::write_text(value, writer);
    }
    writer.close('}');
  }
  static nlohmann::json write_value(const std::map<std::string, T>& values);
  static void write_value_into(const std::map<std::string, T>& values, nlohmann::json& out) {
    json_put_object(out);
    for (const auto& [key, value] : values) json_write_value_into<JsonCodec<T>>(value, json_put_member(out, key));
  }
};

// ---------------------------------------------------------------------------
// Records.

enum class JsonPresence {
  Auto,                 // Required, or Optional for a std::optional member
  Required,             // absent: "missing field"; its element must be in an array
  Optional,             // absent or null: none; its element must be in an array (null → none)
  Defaulted,            // absent: the member's default; null is read like any value
  OptionalWithDefault,  // absent or null: none; an array may end before it
};

enum class JsonUnknownKeys { Skip, Refuse };

// When the writers leave a field out. Anything not left out is written,
// an absent optional as null.
enum class JsonOmit { Never, WhenAbsent, WhenEmpty, WhenFalse };

struct JsonFieldOptions {
  JsonPresence presence = JsonPresence::Auto;
  JsonOmit omit = JsonOmit::Never;
};

// The field rules records share, named once.
// Optional and left out when absent; absent or null read as none, and an
// array form may end before it.
inline constexpr JsonFieldOptions kJsonLeftOutWhenAbsent{JsonPresence::OptionalWithDefault, JsonOmit::WhenAbsent};
// Optional and written as null when absent; an array form may end before it.
inline constexpr JsonFieldOptions kJsonMayEndBefore{JsonPresence::OptionalWithDefault, JsonOmit::Never};
// Optional and left out when absent, but an array form must hold its element
// (null for none) because required fields follow it.
inline constexpr JsonFieldOptions kJsonNullablePresent{JsonPresence::Optional, JsonOmit::WhenAbsent};
// Absent reads as the member's default; always written.
inline constexpr JsonFieldOptions kJsonDefaulted{JsonPresence::Defaulted, JsonOmit::Never};
// Absent reads as empty, and empty is not written.
inline constexpr JsonFieldOptions kJsonLeftOutWhenEmpty{JsonPresence::Defaulted, JsonOmit::WhenEmpty};
// Absent reads as false, and false is not written.
inline constexpr JsonFieldOptions kJsonLeftOutWhenFalse{JsonPresence::Defaulted, JsonOmit::WhenFalse};

// One field, with the record type erased so the reading rules are compiled
// once for every record.
struct JsonFieldOps {
  std::string_view key;
  std::size_t key_text_size = 0;  // of the key's JSON text; set as the record's ops are made
  JsonPresence presence = JsonPresence::Required;
  bool (*read)(void* record, const JsonNode& node, JsonReadContext& context) = nullptr;
  bool (*omitted)(const void* record) = nullptr;
  void (*write_text)(const void* record, JsonTextWriter& writer) = nullptr;
  // Fills `out` whole with the field's generic value.
  void (*write_value)(const void* record, nlohmann::json& out) = nullptr;
};

struct JsonRecordOps {
  std::string expecting;  // "struct AppError", "struct variant Expr::Add"
  JsonUnknownKeys unknown_keys = JsonUnknownKeys::Skip;
  std::vector<JsonFieldOps> fields;
  std::vector<std::string_view> keys;
  // The fields' positions in the byte-wise order of their keys, in which
  // the writers add them.
  std::vector<std::size_t> sorted_fields;
  bool unique_keys = true;  // no two fields share a key
};

JsonRecordOps make_json_record_ops(std::string expecting, JsonUnknownKeys unknown_keys,
                                   std::vector<JsonFieldOps> fields);

// Reads the fields of a record from an object (members in road order) or an
// array (fields by position). With `skip_tag` the object's `kind` members
// were already taken out by the caller.
bool read_json_record(const JsonRecordOps& ops, void* record, const JsonNode& node, JsonReadContext& context);
bool read_json_record_object(const JsonRecordOps& ops, void* record, const JsonObject& object, bool skip_tag,
                             JsonReadContext& context);
bool read_json_record_sequence(const JsonRecordOps& ops, void* record, const JsonArray& array, std::size_t first,
                               JsonReadContext& context);
void write_json_record_text(const JsonRecordOps& ops, const void* record, JsonTextWriter& writer,
                            std::string_view tag = {});
// Fills `out` whole with the record's generic value.
void write_json_record_value(const JsonRecordOps& ops, const void* record, nlohmann::json& out,
                             std::string_view tag = {});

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

// The field of a declaration: json_field<&Record::member>(key, options).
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
  ops.write_value = [](const void* record, nlohmann::json& out) {
    json_write_value_into<Codec>(static_cast<const Record*>(record)->*MemberPtr, out);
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

template <typename Record>
class JsonRecord {
 public:
  // `name` as failures show it: "AppError" reads "struct AppError".
  JsonRecord(std::string_view name, JsonUnknownKeys unknown_keys, std::vector<JsonFieldOps> fields)
      : ops_(make_json_record_ops("struct " + std::string(name), unknown_keys, std::move(fields))) {}

  const JsonRecordOps& ops() const { return ops_; }

 private:
  JsonRecordOps ops_;
};

template <typename T>
concept JsonDeclaredRecord = requires { json_record(JsonType<T>{}); };

template <JsonDeclaredRecord T>
struct JsonCodec<T> {
  static const JsonRecordOps& ops() { return json_record(JsonType<T>{}).ops(); }
  // A record is read into a fresh value, so fields it leaves absent take the
  // record type's own defaults, not whatever the enclosing member held.
  static bool read(const JsonNode& node, JsonReadContext& context, T& out) {
    T fresh{};
    if (!read_json_record(ops(), &fresh, node, context)) return false;
    out = std::move(fresh);
    return true;
  }
  static void write_text(const T& value, JsonTextWriter& writer) { write_json_record_text(ops(), &value, writer); }
  static nlohmann::json write_value(const T& value);
  static void write_value_into(const T& value, nlohmann::json& out) { write_json_record_value(ops(), &value, out); }
};

// ---------------------------------------------------------------------------
// Plain enumerations: names in the order of the enumerators.

struct JsonEnumOps {
  std::vector<std::string_view> names;
};

// Reads an enumeration's name (a string, or an object with one key and a null
// value); answers the enumerator's position.
bool read_json_enum(const JsonEnumOps& ops, const JsonNode& node, JsonReadContext& context, std::size_t& index);

template <typename Enum>
class JsonEnum {
 public:
  JsonEnum(std::initializer_list<std::string_view> names) : ops_{std::vector<std::string_view>(names)} {}
  const JsonEnumOps& ops() const { return ops_; }
  std::string_view name(Enum value) const { return ops_.names[static_cast<std::size_t>(value)]; }

 private:
  JsonEnumOps ops_;
};

template <typename T>
concept JsonDeclaredEnum = requires { json_enum(JsonType<T>{}); };

template <JsonDeclaredEnum T>
struct JsonCodec<T> {
  static const JsonEnum<T>& decl() { return json_enum(JsonType<T>{}); }
  static bool read(const JsonNode& node, JsonReadContext& context, T& out) {
    std::size_t index = 0;
    if (!read_json_enum(decl().ops(), node, context, index)) return false;
    out = static_cast<T>(index);
    return true;
  }
  static void write_text(T value, JsonTextWriter& writer) { writer.string(decl().name(value)); }
  static nlohmann::json write_value(T value);
  static void write_value_into(T value, nlohmann::json& out) { json_put_text(out, decl().name(value)); }
};

// ---------------------------------------------------------------------------
// Tagged families: an object with the tag key `kind` beside the variant's
// fields (or an array whose first element is the tag).

inline constexpr std::string_view kJsonTagKey = "kind";

struct JsonVariantOps {
  std::string_view tag;  // "integerPower"
  bool unit = false;     // a variant without fields
  JsonRecordOps body;
  void (*emplace)(void* family) = nullptr;
  void* (*body_of)(void* family) = nullptr;
  const void* (*body_of_const)(const void* family) = nullptr;
};

struct JsonFamilyOps {
  std::string name;       // "Expr"
  std::string expecting;  // "internally tagged enum Expr"
  std::vector<JsonVariantOps> variants;
  std::vector<std::string_view> tags;
  std::size_t (*index_of)(const void* family) = nullptr;
};

bool read_json_tagged(const JsonFamilyOps& ops, void* family, const JsonNode& node, JsonReadContext& context);
void write_json_tagged_text(const JsonFamilyOps& ops, const void* family, JsonTextWriter& writer);
// Fills `out` whole with the family's generic value.
void write_json_tagged_value(const JsonFamilyOps& ops, const void* family, nlohmann::json& out);

// One variant of a family. `Body` is the std::variant alternative.
struct JsonVariantDecl {
  std::string_view tag;
  std::string_view display;  // "IntegerPower", as failures name it
  bool unit = false;
  JsonUnknownKeys unknown_keys = JsonUnknownKeys::Skip;
  std::vector<JsonFieldOps> fields;
};

inline JsonVariantDecl json_variant(std::string_view tag, std::string_view display, JsonUnknownKeys unknown_keys,
                                    std::vector<JsonFieldOps> fields) {
  return JsonVariantDecl{tag, display, false, unknown_keys, std::move(fields)};
}

inline JsonVariantDecl json_unit_variant(std::string_view tag, std::string_view display) {
  return JsonVariantDecl{tag, display, true, JsonUnknownKeys::Skip, {}};
}

template <typename Family>
class JsonTaggedFamily {
 public:
  // `variants` in the order of the alternatives of Family (a std::variant or a
  // type derived from one).
  JsonTaggedFamily(std::string_view name, std::vector<JsonVariantDecl> variants) {
    ops_.name = name;
    ops_.expecting = "internally tagged enum " + std::string(name);
    ops_.index_of = [](const void* family) { return as_variant(*static_cast<const Family*>(family)).index(); };
    fill(std::move(variants), std::make_index_sequence<std::variant_size_v<VariantType>>{});
  }

  const JsonFamilyOps& ops() const { return ops_; }

 private:
  template <typename... Ts>
  static std::variant<Ts...>& as_variant(std::variant<Ts...>& value) {
    return value;
  }
  template <typename... Ts>
  static const std::variant<Ts...>& as_variant(const std::variant<Ts...>& value) {
    return value;
  }
  using VariantType = std::remove_cvref_t<decltype(as_variant(std::declval<Family&>()))>;

  template <std::size_t... I>
  void fill(std::vector<JsonVariantDecl> variants, std::index_sequence<I...>) {
    if (variants.size() != sizeof...(I)) std::abort();
    (add<I>(std::move(variants[I])), ...);
    for (const auto& variant : ops_.variants) ops_.tags.push_back(variant.tag);
  }

  template <std::size_t I>
  void add(JsonVariantDecl decl) {
    using Body = std::variant_alternative_t<I, VariantType>;
    JsonVariantOps variant;
    variant.tag = decl.tag;
    variant.unit = decl.unit;
    variant.body = make_json_record_ops("struct variant " + ops_.name + "::" + std::string(decl.display),
                                        decl.unknown_keys, std::move(decl.fields));
    variant.emplace = [](void* family) { as_variant(*static_cast<Family*>(family)).template emplace<I>(); };
    variant.body_of = [](void* family) -> void* { return &std::get<I>(as_variant(*static_cast<Family*>(family))); };
    variant.body_of_const = [](const void* family) -> const void* {
      return &std::get<I>(as_variant(*static_cast<const Family*>(family)));
    };
    static_assert(std::is_default_constructible_v<Body>);
    ops_.variants.push_back(std::move(variant));
  }

  JsonFamilyOps ops_;
};

template <typename T>
concept JsonDeclaredFamily = requires { json_tagged(JsonType<T>{}); };

template <JsonDeclaredFamily T>
struct JsonCodec<T> {
  static const JsonFamilyOps& ops() { return json_tagged(JsonType<T>{}).ops(); }
  static bool read(const JsonNode& node, JsonReadContext& context, T& out) {
    return read_json_tagged(ops(), &out, node, context);
  }
  static void write_text(const T& value, JsonTextWriter& writer) { write_json_tagged_text(ops(), &value, writer); }
  static nlohmann::json write_value(const T& value);
  static void write_value_into(const T& value, nlohmann::json& out) { write_json_tagged_value(ops(), &value, out); }
};

// ---------------------------------------------------------------------------
// Untagged families: the value is tried as each form in turn, as buffered
// content; the first that reads wins.

bool read_json_untagged_failed(const JsonNode& node, JsonReadContext& context, std::string_view family_name);

template <typename T>
using JsonUntaggedAttempt = bool (*)(const JsonNode& node, JsonReadContext& context, T& out);

template <typename T>
bool read_json_untagged(const JsonNode& node, JsonReadContext& context, T& out, std::string_view family_name,
                        std::initializer_list<JsonUntaggedAttempt<T>> attempts) {
  if (node.is_broken()) return context.fail_broken();
  JsonRoadScope content(context, JsonRoad::Content);
  for (const auto attempt : attempts) {
    T value{};
    if (attempt(node, context, value)) {
      out = std::move(value);
      return true;
    }
  }
  return read_json_untagged_failed(node, context, family_name);
}

// ---------------------------------------------------------------------------
// Entry points.

template <typename T, typename Codec = JsonCodec<T>>
JsonResult<T> read_json_node(const JsonNode& node, JsonRoad road, const JsonError* syntax_error = nullptr) {
  JsonReadContext context{road, syntax_error, {}};
  T value{};
  if (!Codec::read(node, context, value)) return std::unexpected(std::move(context.error));
  return value;
}

// Reads a record from stored text (document order, repeated keys visible).
template <typename T, typename Codec = JsonCodec<T>>
JsonResult<T> read_json_text(std::string_view text) {
  const JsonDocument document = parse_json_document(text);
  const JsonError* syntax_error = document.syntax_error ? &*document.syntax_error : nullptr;
  auto value = read_json_node<T, Codec>(document.root, JsonRoad::Text, syntax_error);
  if (value && syntax_error != nullptr) return std::unexpected(*syntax_error);
  return value;
}

// Reads a record from an already-parsed generic value.
template <typename T, typename Codec = JsonCodec<T>>
JsonResult<T> read_json_value(const nlohmann::json& value) {
  return read_json_node<T, Codec>(json_node_from_value(value), JsonRoad::Value);
}

// The text writer: compact, declared order, `kind` first.
JsonError json_too_deep_error();
JsonError json_not_utf8_error();

template <typename T, typename Codec = JsonCodec<T>>
JsonResult<std::string> write_json_text(const T& value) {
  JsonTextWriter writer;
  Codec::write_text(value, writer);
  if (writer.too_deep()) return std::unexpected(json_too_deep_error());
  return std::move(writer).take();
}

// The text of print_json_value(write_json_value(value)) (every object's keys
// in order), written without making the value.
template <typename T, typename Codec = JsonCodec<T>>
JsonResult<std::string> write_json_sorted_text(const T& value) {
  JsonTextWriter writer(JsonTextWriter::Output::SortedText);
  Codec::write_text(value, writer);
  if (writer.too_deep()) return std::unexpected(json_too_deep_error());
  return std::move(writer).take();
}

// The text print_json_reply writes for write_json_value(value), written
// without making the value, for a text `depth` containers deep in the
// reply: refused when it would nest too deep there, and when a text in it is
// not UTF-8, as the reply writer refuses it.
template <typename T, typename Codec = JsonCodec<T>>
JsonResult<std::string> write_json_reply_text(const T& value, std::size_t depth = 0) {
  JsonTextWriter writer(JsonTextWriter::Output::ReplyText, depth);
  Codec::write_text(value, writer);
  if (writer.too_deep()) return std::unexpected(json_too_deep_error());
  if (writer.not_utf8()) return std::unexpected(json_not_utf8_error());
  return std::move(writer).take();
}

// The length of write_json_text(value), measured without keeping the text.
template <typename T, typename Codec = JsonCodec<T>>
JsonResult<std::size_t> json_text_size(const T& value) {
  JsonTextWriter writer(JsonTextWriter::Output::SizeOnly);
  Codec::write_text(value, writer);
  if (writer.too_deep()) return std::unexpected(json_too_deep_error());
  return writer.size();
}

// The value writer, write_json_value, is in codec_value.h.

// The generic value of `value` (as write_json_value makes it) in a box: for
// a file that makes a record's value only to hand it on, which then needs the
// library's declarations alone.
template <typename T, typename Codec = JsonCodec<T>>
JsonBox write_json_box(const T& value) {
  JsonBox out;
  json_write_value_into<Codec>(value, *out);
  return out;
}

}  // namespace kelvra::core
