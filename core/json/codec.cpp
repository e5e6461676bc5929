/*
 * Reads records, enumerations and tagged families from parsed JSON nodes, and writes them back as
 * text or as generic values. The header's templates turn a type into a table of keys and function
 * pointers; the functions here walk that table with a void pointer to the record. A read passes
 * one context down through the field readers, and a failure stores its error there and returns
 * false up the chain. The text writer instead raises flags and carries on, and the entry points
 * test them at the end. Record tables must come from make_json_record_ops, which derives the order
 * and key sizes the writers use.
 */
#include "core/json/codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <span>

#include "core/json/codec_value.h"
#include "core/text/utf8.h"

namespace kelvra::core {
namespace {

std::string count_of_elements(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " element" : " elements");
}

// A linear search in declared order that answers the first match, with a pointer into ops.fields.
// The index is set only on success; the object reader needs it for its flag of fields already
// given.
const JsonFieldOps* find_field(const JsonRecordOps& ops, std::string_view key, std::size_t& index) {
  for (std::size_t i = 0; i < ops.fields.size(); ++i) {
    const std::string_view declared = ops.fields[i].key;
    if (declared.size() == key.size() && declared == key) {
      index = i;
      return &ops.fields[i];
    }
  }
  return nullptr;
}

// Keys and names are shown as they came, with any ill-formed UTF-8 (possible
// in a value built in code) replaced by U+FFFD.
bool fail_unknown_field(const JsonRecordOps& ops, std::string_view key, JsonReadContext& context) {
  const std::string shown = utf8_lossy(key);
  if (ops.keys.empty()) return context.fail("unknown field `" + shown + "`, there are no fields");
  return context.fail("unknown field `" + shown + "`, expected " + json_name_list(ops.keys));
}

bool fail_unknown_variant(std::span<const std::string_view> names, std::string_view name, JsonReadContext& context) {
  const std::string shown = utf8_lossy(name);
  if (names.empty()) return context.fail("unknown variant `" + shown + "`, there are no variants");
  return context.fail("unknown variant `" + shown + "`, expected " + json_name_list(names));
}

// Leaves index untouched when the name is unknown, so callers may use it only after a true answer.
bool find_name(std::span<const std::string_view> names, std::string_view name, std::size_t& index) {
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return false;
  index = static_cast<std::size_t>(found - names.begin());
  return true;
}

// The tag of a tagged value: a variant's name, or on buffered content its
// position among the variants.
bool read_tag(const JsonFamilyOps& ops, const JsonNode& node, JsonReadContext& context, std::size_t& index) {
  if (node.is_broken()) return context.fail_broken();
  if (const auto* name = std::get_if<std::string>(&node.storage)) {
    if (find_name(ops.tags, *name, index)) return true;
    return fail_unknown_variant(ops.tags, *name, context);
  }
  // A number is a tag only on the content road. The tagged reader calls this before it switches
  // the road, so a 0 as the tag of an outermost family read from text is a type failure, while the
  // same 0 in a family nested in another's body picks the first variant.
  if (const auto* position = std::get_if<std::uint64_t>(&node.storage); position && context.road == JsonRoad::Content) {
    // With three variants, position 2 is taken and 3 fails with "variant index 0 <= i < 3".
    if (*position < ops.variants.size()) {
      index = static_cast<std::size_t>(*position);
      return true;
    }
    return context.fail_value(node, "variant index 0 <= i < " + std::to_string(ops.variants.size()));
  }
  return context.fail_type(node, "variant identifier");
}

// Whether a container holds no container: its compact text is then
// measured whole, as print_json_value writes it.
bool generic_container_is_flat(const nlohmann::json& value) {
  // The value must be an object or an array: the library throws if the array reference below is
  // asked of a scalar. An empty container counts as flat.
  if (value.is_object()) {
    const auto& members = value.get_ref<const nlohmann::json::object_t&>();
    return std::none_of(members.begin(), members.end(), [](const auto& member) { return member.second.is_structured(); });
  }
  const auto& items = value.get_ref<const nlohmann::json::array_t&>();
  return std::none_of(items.begin(), items.end(), [](const nlohmann::json& item) { return item.is_structured(); });
}

void write_generic_text(const nlohmann::json& value, JsonTextWriter& writer) {
  // A flat container (a chunk of an upload holds a list of 65,536 numbers)
  // is written without a step of the writer per member.
  if (value.is_structured() && generic_container_is_flat(value)) return writer.flat_container(value);
  // A container that gets this far holds at least one other container, so its members are walked
  // one by one and the writer can count the depth of each level.
  if (value.is_object()) {
    writer.open('{');
    for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>()) {
      writer.key(key);
      write_generic_text(member, writer);
    }
    writer.close('}');
  } else if (value.is_array()) {
    writer.open('[');
    for (const auto& item : value.get_ref<const nlohmann::json::array_t&>()) {
      // Array items ask for their comma here; object members get theirs inside writer.key.
      writer.comma_if_needed();
      write_generic_text(item, writer);
    }
    writer.close(']');
  } else if (value.is_string()) {
    // Written in place: strings are most of a record's text.
    writer.string(value.get_ref<const std::string&>());
  } else {
    writer.whole_value(value);
  }
}

}  // namespace

// Context.

bool JsonReadContext::fail_broken() {
  // The context has no syntax error to point to when a generic value was read rather than text,
  // hence the fallback message.
  error = syntax_error != nullptr ? *syntax_error : JsonError{JsonErrorKind::Syntax, "EOF while parsing a value"};
  return false;
}

bool JsonReadContext::fail_type(const JsonNode& found, std::string_view expected) {
  // A broken node must answer with the syntax error, not with a complaint about its type. Because
  // the test is made here, codecs can call this for whatever they did not expect without testing
  // for broken nodes first.
  if (found.is_broken()) return fail_broken();
  return fail("invalid type: " + describe_json_node(found) + ", expected " + std::string(expected));
}

bool JsonReadContext::fail_value(const JsonNode& found, std::string_view expected) {
  if (found.is_broken()) return fail_broken();
  return fail("invalid value: " + describe_json_node(found) + ", expected " + std::string(expected));
}

// Text writer.

namespace {

template <typename Int>
void write_number_digits(JsonTextWriter& writer, Int value) {
  // The longest 64-bit numbers, such as -9223372036854775808 and 18446744073709551615, take 20
  // characters, and to_chars adds no terminator, so 24 bytes suffice and its error code needs no
  // look.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  writer.raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

void JsonTextWriter::number(std::int64_t value) { write_number_digits(*this, value); }
void JsonTextWriter::number(std::uint64_t value) { write_number_digits(*this, value); }

void JsonTextWriter::number(double value) {
  // Appending straight to the text is correct here because a reply writer is never a measuring
  // one; the other branch goes through raw, which either keeps or counts.
  if (reply_) {
    append_json_reply_double(out_, value);
  } else {
    raw(format_json_double(value));
  }
}

void JsonTextWriter::whole_value(const nlohmann::json& value) {
  if (size_only_) {
    size_ += json_value_text_size(value);
  } else if (reply_) {
    // The flag is only ever raised, so one bad text anywhere in the reply is still known at the
    // end.
    if (!append_json_reply_value(out_, value)) not_utf8_ = true;
  } else {
    append_json_value(out_, value);
  }
}

void JsonTextWriter::open(char bracket) {
  // Too deep a nesting does not stop the output. The flag stays set after the containers close
  // again, and the entry points then drop the text and answer an error.
  if (++depth_ > kJsonMaxDepth) too_deep_ = true;
  put(bracket);
  first_.push_back(true);
}

// Must pair with an earlier open: pop_back on an empty stack is undefined behaviour.
void JsonTextWriter::close(char bracket) {
  --depth_;
  first_.pop_back();
  put(bracket);
}

void JsonTextWriter::flat_container(const nlohmann::json& value) {
  // The depth is kept as open and close would keep it.
  if (depth_ + 1 > kJsonMaxDepth) too_deep_ = true;
  whole_value(value);
}

void JsonTextWriter::comma_if_needed() {
  // Outside any open container there is nothing to separate. This also holds for a writer made
  // with a starting depth, which begins with a depth count but an empty stack.
  if (first_.empty()) return;
  // For three items the flag goes from true to false at the first, so commas are put before the
  // second and third only.
  if (!first_.back()) put(',');
  first_.back() = false;
}

// The value after the colon must be written without another call to comma_if_needed, or a comma
// would land between key and value.
void JsonTextWriter::key(std::string_view key) {
  comma_if_needed();
  string(key);
  put(':');
}

void JsonTextWriter::key(std::string_view key, std::size_t text_size) {
  comma_if_needed();
  if (size_only_) {
    // The key `kind` has a text size of 6 with its quotes, so 7 bytes are added here.
    size_ += text_size + 1;  // and the colon
    return;
  }
  // A text only two quotes longer than the key escapes nothing in it.
  if (text_size != key.size() + 2) {
    // A key with a double quote in it, for example, is three or more bytes shorter than its text
    // and takes the escaping path.
    string(key);
  } else {
    out_ += '"';
    out_ += key;
    out_ += '"';
  }
  put(':');
}

JsonError json_too_deep_error() {
  return JsonError{JsonErrorKind::Data, "The record nests deeper than 127 levels and could not be read back."};
}

JsonError json_not_utf8_error() { return JsonError{JsonErrorKind::Data, "A text of the answer is not UTF-8."}; }

// Values.

bool JsonStringCodec::read(const JsonNode& node, JsonReadContext& context, std::string& out) {
  const auto* text = std::get_if<std::string>(&node.storage);
  // On a mismatch the failure is stored and out keeps what it held; the boolean and number codecs
  // do the same.
  if (text == nullptr) return context.fail_type(node, "a string");
  out = *text;
  return true;
}

nlohmann::json JsonStringCodec::write_value(const std::string& value) {
  return value;
}

bool JsonBoolCodec::read(const JsonNode& node, JsonReadContext& context, bool& out) {
  const auto* value = std::get_if<bool>(&node.storage);
  if (value == nullptr) return context.fail_type(node, "a boolean");
  out = *value;
  return true;
}

nlohmann::json JsonBoolCodec::write_value(bool value) {
  return value;
}

void JsonBoolCodec::write_value_into(bool value, nlohmann::json& out) { out = value; }

// Whole numbers are accepted for a double and converted. Beyond 2^53 this can round:
// 9007199254740993 is read as 9007199254740992.
bool JsonDoubleCodec::read(const JsonNode& node, JsonReadContext& context, double& out) {
  switch (node.kind()) {
    case JsonNode::Kind::Float:
      out = std::get<double>(node.storage);
      return true;
    case JsonNode::Kind::Unsigned:
      out = static_cast<double>(std::get<std::uint64_t>(node.storage));
      return true;
    case JsonNode::Kind::Signed:
      out = static_cast<double>(std::get<std::int64_t>(node.storage));
      return true;
    default:
      return context.fail_type(node, "f64");
  }
}

nlohmann::json JsonDoubleCodec::write_value(double value) {
  // Without the test the library would hold a NaN or an infinity as a number and turn it into null
  // only when printing.
  return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

void JsonDoubleCodec::write_value_into(double value, nlohmann::json& out) { out = write_value(value); }

// Splits the number into a magnitude and a sign so that one function serves integer types of every
// width. Both outputs are set only on success, and the caller narrows them to its own type.
bool read_json_integer(const JsonNode& node, JsonReadContext& context, std::int64_t min, std::uint64_t max,
                       std::string_view type_name, std::uint64_t& magnitude, bool& negative) {
  if (const auto* value = std::get_if<std::uint64_t>(&node.storage)) {
    // For a u8 the maximum is 255, so 256 is a value failure, not a type failure.
    if (*value > max) return context.fail_value(node, type_name);
    magnitude = *value;
    negative = false;
    return true;
  }
  if (const auto* value = std::get_if<std::int64_t>(&node.storage)) {
    // Unsigned types pass a minimum of 0, so -1 is refused here as an invalid value.
    if (*value < min) return context.fail_value(node, type_name);
    // The magnitude of a negative value, without overflow at the minimum.
    magnitude = static_cast<std::uint64_t>(-(*value + 1)) + 1;
    // For -5 the line above gives -(-5 + 1) + 1 = 5, and JsonIntegerCodec undoes it as -(5 - 1) -
    // 1 = -5. At the 64-bit minimum the magnitude is 9223372036854775808, which fits only the
    // unsigned type.
    negative = true;
    return true;
  }
  return context.fail_type(node, type_name);
}

bool JsonCodec<nlohmann::json>::read(const JsonNode& node, JsonReadContext& context, nlohmann::json& out) {
  auto value = json_value_from_node(node, context.syntax_error);
  if (!value) {
    context.error = std::move(value.error());
    return false;
  }
  out = std::move(*value);
  return true;
}

void JsonCodec<nlohmann::json>::write_text(const nlohmann::json& value, JsonTextWriter& writer) {
  write_generic_text(value, writer);
}

nlohmann::json JsonCodec<nlohmann::json>::write_value(const nlohmann::json& value) {
  return value;
}

void JsonCodec<nlohmann::json>::write_value_into(const nlohmann::json& value, nlohmann::json& out) { out = value; }

bool JsonCodec<JsonBox>::read(const JsonNode& node, JsonReadContext& context, JsonBox& out) {
  // Read into a value of its own, so that the box may be shared once read.
  nlohmann::json value;
  const bool read = JsonCodec<nlohmann::json>::read(node, context, value);
  // The box is replaced even when the read failed, and then holds null, since the inner read sets
  // its output only on success.
  out = JsonBox(std::move(value));
  return read;
}

void JsonCodec<JsonBox>::write_text(const JsonBox& value, JsonTextWriter& writer) {
  write_generic_text(*value, writer);
}

nlohmann::json JsonCodec<JsonBox>::write_value(const JsonBox& value) { return *value; }

void JsonCodec<JsonBox>::write_value_into(const JsonBox& value, nlohmann::json& out) { out = *value; }

void json_put_null(nlohmann::json& out) { out = nullptr; }
void json_put_signed(nlohmann::json& out, std::int64_t value) { out = value; }
void json_put_unsigned(nlohmann::json& out, std::uint64_t value) { out = value; }
void json_put_text(nlohmann::json& out, std::string_view text) { out = std::string(text); }
void json_put_array(nlohmann::json& out) { out = nlohmann::json::array(); }
// The reference lasts until the next append, which may move the array's storage, so an item must
// be filled before another is added.
nlohmann::json& json_put_item(nlohmann::json& array) { return array.emplace_back(); }
void json_put_object(nlohmann::json& out) { out = nlohmann::json::object(); }
nlohmann::json& json_put_member(nlohmann::json& object, const std::string& key) { return object[key]; }

// Records.

JsonRecordOps make_json_record_ops(std::string expecting, JsonUnknownKeys unknown_keys,
                                   std::vector<JsonFieldOps> fields) {
  // Everything derived from the keys is worked out once here. Keys are held as views, so the text
  // behind them must outlive the table.
  JsonRecordOps ops;
  ops.expecting = std::move(expecting);
  ops.unknown_keys = unknown_keys;
  ops.fields = std::move(fields);
  for (auto& field : ops.fields) {
    // Positions in keys and fields must match: the sorted text writer compares keys[at] and then
    // writes fields[at].
    ops.keys.push_back(field.key);
    field.key_text_size = json_string_size(field.key);
  }
  ops.sorted_fields.resize(ops.fields.size());
  std::iota(ops.sorted_fields.begin(), ops.sorted_fields.end(), std::size_t{0});
  // Keys b, a, c give the positions 1, 0, 2. Views compare byte by byte as std::string does, which
  // is also the order of the library's object map; the hinted inserts of the value writer count on
  // that.
  std::ranges::sort(ops.sorted_fields, {}, [&](std::size_t index) { return ops.fields[index].key; });
  // Equal keys are neighbours once sorted, so one pass over adjacent pairs finds a repeat.
  ops.unique_keys =
      std::ranges::adjacent_find(ops.sorted_fields, {}, [&](std::size_t index) { return ops.fields[index].key; }) ==
      ops.sorted_fields.end();
  return ops;
}

bool read_json_record(const JsonRecordOps& ops, void* record, const JsonNode& node, JsonReadContext& context) {
  // A broken object or array is still passed on, so that a failure in the members before the break
  // is reported ahead of the syntax error.
  if (const auto* object = std::get_if<JsonObject>(&node.storage)) {
    return read_json_record_object(ops, record, *object, false, context);
  }
  if (const auto* array = std::get_if<JsonArray>(&node.storage)) {
    return read_json_record_sequence(ops, record, *array, 0, context);
  }
  return context.fail_type(node, ops.expecting);
}

// Members are read in the order they came, and the first problem met is the answer. Fields that
// were not given keep what the record already held, so the caller must pass one freshly made.
bool read_json_record_object(const JsonRecordOps& ops, void* record, const JsonObject& object, bool skip_tag,
                             JsonReadContext& context) {
  // Fields are few; a small flag per field tells which were given.
  std::vector<bool> seen(ops.fields.size(), false);
  for (const auto& [key, value] : object.members) {
    // Without this a body that refuses unknown keys would fail on its own tag.
    if (skip_tag && key == kJsonTagKey) continue;
    std::size_t index = 0;
    const JsonFieldOps* field = find_field(ops, key, index);
    if (field == nullptr) {
      if (ops.unknown_keys == JsonUnknownKeys::Refuse) return fail_unknown_field(ops, key, context);
      // A skipped value is not read by any codec, so a break inside it has to be caught here.
      if (value.is_broken()) return context.fail_broken();
      continue;
    }
    // Tested before the read, so the second value's own content is never judged.
    if (seen[index]) return context.fail("duplicate field `" + std::string(field->key) + "`");
    seen[index] = true;
    if (!field->read(record, value, context)) return false;
  }
  // Must come before the search for missing fields: in a text cut off after its first member, the
  // later fields are absent only because the text ended.
  if (object.broken) return context.fail_broken();
  for (std::size_t i = 0; i < ops.fields.size(); ++i) {
    if (!seen[i] && ops.fields[i].presence == JsonPresence::Required) {
      return context.fail("missing field `" + std::string(ops.fields[i].key) + "`");
    }
  }
  return true;
}

// Fields are matched by position from `first`, which is 1 when the tag takes the front element and
// 0 otherwise.
bool read_json_record_sequence(const JsonRecordOps& ops, void* record, const JsonArray& array, std::size_t first,
                               JsonReadContext& context) {
  std::size_t next = first;
  for (std::size_t k = 0; k < ops.fields.size(); ++k) {
    const JsonFieldOps& field = ops.fields[k];
    if (next < array.items.size()) {
      if (!field.read(record, array.items[next++], context)) return false;
      continue;
    }
    if (array.broken) return context.fail_broken();
    // A plain Optional is not let through: it may be absent from an object but needs its element
    // in an array. With three fields, one element and a required second field, the failure reads
    // "invalid length 1" and expects 3 elements.
    if (field.presence == JsonPresence::Defaulted || field.presence == JsonPresence::OptionalWithDefault) continue;
    // The count names the position of the field that is missing.
    return context.fail("invalid length " + std::to_string(k) + ", expected " + ops.expecting + " with " +
                        count_of_elements(ops.fields.size()));
  }
  // Elements are left over after the last field. A tagged array of a tag and three values for a
  // body of two fields has next at 3 and length 3, and fails with "invalid length 3, expected 2
  // elements in sequence".
  if (next < array.items.size()) {
    const std::size_t length = array.items.size() - first;
    switch (context.road) {
      case JsonRoad::Text:
        return context.fail("trailing characters", JsonErrorKind::Syntax);
      case JsonRoad::Value:
        return context.fail("invalid length " + std::to_string(length) + ", expected fewer elements in array");
      case JsonRoad::Content:
        return context.fail("invalid length " + std::to_string(length) + ", expected " +
                            count_of_elements(next - first) + " in sequence");
    }
  }
  if (array.broken) return context.fail_broken();
  return true;
}

void write_json_record_text(const JsonRecordOps& ops, const void* record, JsonTextWriter& writer,
                            std::string_view tag) {
  static const std::size_t tag_key_text_size = json_string_size(kJsonTagKey);
  writer.open('{');
  const auto write_tag = [&] {
    writer.key(kJsonTagKey, tag_key_text_size);
    writer.string(tag);
  };
  const auto write_field = [&](const JsonFieldOps& field) {
    // A field without an omitted function is written whatever it holds.
    if (field.omitted != nullptr && field.omitted(record)) return;
    writer.key(field.key, field.key_text_size);
    field.write_text(record, writer);
  };
  if (writer.sorts_keys()) {
    // The tag takes its place among the keys, as in the printed value.
    bool tag_written = tag.empty();
    for (const std::size_t at : ops.sorted_fields) {
      // With fields `count` and `name` the order is count, kind, name. The test comes before
      // write_field, so the tag takes its place even when the field after it is left out.
      if (!tag_written && kJsonTagKey < ops.keys[at]) {
        write_tag();
        tag_written = true;
      }
      write_field(ops.fields[at]);
    }
    // Reached with the tag still due when there are no fields or their keys all sort before it.
    if (!tag_written) write_tag();
  } else {
    if (!tag.empty()) write_tag();
    for (const auto& field : ops.fields) write_field(field);
  }
  writer.close('}');
}

void write_json_record_value(const JsonRecordOps& ops, const void* record, nlohmann::json& out,
                             std::string_view tag) {
  out = nlohmann::json::object();
  // With repeated keys the members are set by lookup, so the last field written under a key wins.
  // A hinted insert would find the key taken and keep the earlier value.
  if (!ops.unique_keys) {
    if (!tag.empty()) out[std::string(kJsonTagKey)] = std::string(tag);
    for (const auto& field : ops.fields) {
      if (field.omitted != nullptr && field.omitted(record)) continue;
      field.write_value(record, out[std::string(field.key)]);
    }
    return;
  }
  // Records are written by the hundred (a binding per input): the members go
  // in in key order, the tag in its place among them, so each is added at
  // the end of the object's map without a search. A field keyed as the tag
  // replaces it unless the field is left out.
  auto& members = out.get_ref<nlohmann::json::object_t&>();
  bool tag_pending = !tag.empty();
  for (const std::size_t index : ops.sorted_fields) {
    const JsonFieldOps& field = ops.fields[index];
    // Worked out before the tag is placed, because a left-out field keyed `kind` must not displace
    // the tag.
    const bool omitted = field.omitted != nullptr && field.omitted(record);
    if (tag_pending && field.key >= kJsonTagKey) {
      if (field.key != kJsonTagKey || omitted) members.emplace_hint(members.end(), kJsonTagKey, std::string(tag));
      tag_pending = false;
    }
    // The insert adds a null and the field fills it in place, which spares building the value
    // apart and moving it in.
    if (!omitted) field.write_value(record, members.emplace_hint(members.end(), field.key, nullptr)->second);
  }
  if (tag_pending) members.emplace_hint(members.end(), kJsonTagKey, std::string(tag));
}

// Plain enumerations.

bool read_json_enum(const JsonEnumOps& ops, const JsonNode& node, JsonReadContext& context, std::size_t& index) {
  if (node.is_broken()) return context.fail_broken();
  if (const auto* name = std::get_if<std::string>(&node.storage)) {
    if (find_name(ops.names, *name, index)) return true;
    return fail_unknown_variant(ops.names, *name, context);
  }
  const bool from_text = context.road == JsonRoad::Text;
  if (const auto* object = std::get_if<JsonObject>(&node.storage)) {
    // Read from text, a name is expected where an empty object stands.
    if (from_text && object->members.empty()) return context.fail("expected value", JsonErrorKind::Syntax);
    // An empty object from a road other than text also ends here, with the same message as one of
    // two or more keys.
    if (object->members.size() != 1) return context.fail("invalid value: map, expected map with a single key");
    const auto& [name, payload] = object->members.front();
    if (!find_name(ops.names, name, index)) return fail_unknown_variant(ops.names, name, context);
    // So {"red": null} reads as the name red, while {"red": 1} is a type failure that expects a
    // unit.
    if (payload.kind() != JsonNode::Kind::Null) return context.fail_type(payload, "unit");
    return true;
  }
  // Read from text, anything but a string or an object is not where a name
  // can start.
  if (from_text) return context.fail("expected value", JsonErrorKind::Syntax);
  return context.fail_type(node, "string or map");
}

// Tagged families.

bool read_json_tagged(const JsonFamilyOps& ops, void* family, const JsonNode& node, JsonReadContext& context) {
  // The object is walked twice, since the tag may stand after the members it governs: first to
  // find the tag and any break, then to read the fields once the variant is known.
  std::size_t index = 0;
  if (const auto* object = std::get_if<JsonObject>(&node.storage)) {
    // Split the object: the tag is read as soon as it is met, every other
    // member goes to the body.
    bool tagged = false;
    for (const auto& [key, value] : object->members) {
      if (key == kJsonTagKey) {
        if (tagged) return context.fail("duplicate field `kind`");
        if (!read_tag(ops, value, context, index)) return false;
        tagged = true;
      } else if (value.is_broken()) {
        return context.fail_broken();
      }
    }
    if (object->broken) return context.fail_broken();
    if (!tagged) return context.fail("missing field `kind`");
    const JsonVariantOps& variant = ops.variants[index];
    // Must precede body_of, which uses std::get and would throw if another alternative were held.
    // It also resets the body to its defaults, so the family has already changed if the body then
    // fails to read.
    variant.emplace(family);
    // A variant without fields returns before its other members are matched, so extra keys beside
    // the tag are accepted here.
    if (variant.unit) return true;
    // The switch comes after the tag was read, so the tag follows the rules of the outer road and
    // the body those of buffered content. The scope restores the road on each way out.
    JsonRoadScope content(context, JsonRoad::Content);
    return read_json_record_object(variant.body, variant.body_of(family), *object, true, context);
  }
  if (const auto* array = std::get_if<JsonArray>(&node.storage)) {
    if (array->items.empty()) {
      if (array->broken) return context.fail_broken();
      return context.fail("missing field `kind`");
    }
    if (!read_tag(ops, array->items.front(), context, index)) return false;
    const JsonVariantOps& variant = ops.variants[index];
    variant.emplace(family);
    JsonRoadScope content(context, JsonRoad::Content);
    if (variant.unit) {
      // The tag is not counted: a tag followed by one value fails with "invalid length 1".
      if (array->items.size() > 1) {
        return context.fail("invalid length " + std::to_string(array->items.size() - 1) +
                            ", expected 0 elements in sequence");
      }
      return !array->broken || context.fail_broken();
    }
    return read_json_record_sequence(variant.body, variant.body_of(family), *array, 1, context);
  }
  return context.fail_type(node, ops.expecting);
}

void write_json_tagged_text(const JsonFamilyOps& ops, const void* family, JsonTextWriter& writer) {
  // The index of the held alternative is the position in the table, so both must keep the same
  // order. The family must hold an alternative, as a valueless std::variant has no index in range.
  const JsonVariantOps& variant = ops.variants[ops.index_of(family)];
  write_json_record_text(variant.body, variant.body_of_const(family), writer, variant.tag);
}

void write_json_tagged_value(const JsonFamilyOps& ops, const void* family, nlohmann::json& out) {
  const JsonVariantOps& variant = ops.variants[ops.index_of(family)];
  write_json_record_value(variant.body, variant.body_of_const(family), out, variant.tag);
}

bool read_json_untagged_failed(const JsonNode&, JsonReadContext& context, std::string_view family_name) {
  // Replaces the error left by the last attempt, so the answer names the family rather than
  // whichever form was tried last.
  return context.fail("data did not match any variant of untagged enum " + std::string(family_name));
}

}  // namespace kelvra::core
