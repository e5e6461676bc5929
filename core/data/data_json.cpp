/*
 * Maps columns, rows, cells and exact numbers to JSON and back. Most types are described by a
 * table of fields that the generic readers and writers look up by type; exact numbers and cell
 * origins have hand-written codecs. Output comes as a JSON value or as text, and the two forms
 * must agree in member order. Exact numbers have two readers: wire_read_rational goes through the
 * codec, while wire_read_data_rational reads a request's value directly, with its own rules for
 * integer texts.
 */
#include "core/data/data_json.h"

#include <charconv>
#include <optional>

#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/value_json/integer_text.h"

namespace kelvra::core {

using namespace data;

namespace {

// A numerator or denominator text of the lenient reading, sign included. A
// longer text is refused before it is parsed, even when the reduced value
// would fit.
constexpr std::size_t kDataPartTextByteLimit = 160;

// The member `name` of an object node; of a name given twice the later one,
// as a parsed value would keep it. Anything but an object has no members.
const JsonNode* find_member(const JsonNode& node, std::string_view name) {
  const auto* object = std::get_if<JsonObject>(&node.storage);
  if (object == nullptr) return nullptr;
  const JsonNode* found = nullptr;
  // The loop runs on after a match so that the last one wins: with "numerator" given as "1" and
  // then as "2", the result is "2".
  for (const auto& [key, value] : object->members) {
    if (key == name) found = &value;
  }
  return found;
}

// A JSON string of at most kDataPartTextByteLimit bytes holding one optional
// sign and decimal digits.
std::optional<mpz_class> read_part(const JsonNode* node) {
  // A missing member arrives as null, so callers can pass find_member's result straight in. A part
  // written as a JSON number, such as 12, is refused below because it is not a string.
  if (node == nullptr) return std::nullopt;
  const auto* text = std::get_if<std::string>(&node->storage);
  if (text == nullptr || text->size() > kDataPartTextByteLimit) return std::nullopt;
  auto value = data_parse_signed_integer(*text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

// Reads a nested record into a fresh value, so that settings left out of the
// JSON take the record's own defaults, not those of the member's initializer
// (a column without `interpretation` reads the default boolean tokens; an
// `interpretation` of {} has none).
template <typename T>
struct FreshRecordCodec : JsonCodec<T> {
  // out is assigned only after the whole record has been read, so a failure leaves it as it was.
  static bool read(const JsonNode& node, JsonReadContext& context, T& out) {
    T value{};
    if (!JsonCodec<T>::read(node, context, value)) return false;
    out = std::move(value);
    return true;
  }
};

}  // namespace

// Accepts a text such as "13/2" or an object with numerator and denominator texts. Any other
// unbroken node, a plain JSON number included, has no members and ends as "Invalid numerator".
// Further members of the object are ignored, unlike in the records below, which refuse unknown
// keys.
bool JsonCodec<DataRational>::read(const JsonNode& node, JsonReadContext& context, DataRational& out) {
  if (node.is_broken()) return context.fail_broken();
  if (const auto* text = std::get_if<std::string>(&node.storage)) {
    auto value = data_parse_exact_number(*text, ".");
    if (!value) return context.fail(value.error().message, JsonErrorKind::Check);
    out = std::move(*value);
    return true;
  }
  auto numerator = read_part(find_member(node, "numerator"));
  if (!numerator) return context.fail("Invalid numerator", JsonErrorKind::Check);
  auto denominator = read_part(find_member(node, "denominator"));
  // This must come before the fraction is built, since GMP cannot take a zero denominator. The
  // sign belongs to the numerator, so "1" over "-2" is refused rather than read as -1/2.
  if (!denominator || sgn(*denominator) <= 0) {
    return context.fail("Invalid positive denominator", JsonErrorKind::Check);
  }
  auto value = data_bound_rational(mpq_class(*numerator, *denominator));
  if (!value) return context.fail(value.error().message, JsonErrorKind::Check);
  out = std::move(*value);
  return true;
}

// Both writers put the denominator first: the value form's sorted order.
void JsonCodec<DataRational>::write_text(const DataRational& value, JsonTextWriter& writer) {
  // The key sizes are worked out on the first call and reused. The fraction 13/2 comes out as
  // {"denominator":"2","numerator":"13"}, with both parts as strings, the form the reader
  // requires.
  static const std::size_t denominator_key_size = json_string_size("denominator");
  static const std::size_t numerator_key_size = json_string_size("numerator");
  writer.open('{');
  writer.key("denominator", denominator_key_size);
  write_integer_decimal_string(value.value.get_den(), writer);
  writer.key("numerator", numerator_key_size);
  write_integer_decimal_string(value.value.get_num(), writer);
  writer.close('}');
}

nlohmann::json JsonCodec<DataRational>::write_value(const DataRational& value) {
  return rational_parts_value(value.value.get_num(), value.value.get_den());
}

// Any JSON value is taken as an origin. Its members are not checked here, so code that needs
// field, record or sourceId cannot rely on a successful read.
bool JsonCodec<CellOrigin>::read(const JsonNode& node, JsonReadContext& context, CellOrigin& out) {
  nlohmann::json value;
  if (!JsonCodec<nlohmann::json>::read(node, context, value)) return false;
  out = std::move(value);
  return true;
}

namespace {

// A count as a JSON number: its digits, or in a measuring writer their
// number alone.
void write_origin_count(std::size_t count, JsonTextWriter& writer) {
  // The largest 64-bit count has 20 digits, so to_chars has room and its error code needs no test.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, count).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  // The length given to a measuring writer must be what the other branch would write, 3 for a
  // count of 120, or the measured size and the text would differ.
  if (writer.measures_only()) {
    writer.raw_length(length);
  } else {
    writer.raw(std::string_view(digits, length));
  }
}

}  // namespace

// A table cell's origin is written member by member, in the sorted order
// of the object it stands for, as the writer of a generic value writes that.
void JsonCodec<CellOrigin>::write_text(const CellOrigin& origin, JsonTextWriter& writer) {
  // An origin is either a table field or a held JSON value; held_json() is dereferenced only when
  // table_field() gives null.
  const CellOrigin::TableField* parts = origin.table_field();
  if (parts == nullptr) return JsonCodec<nlohmann::json>::write_text(*origin.held_json(), writer);
  static const std::size_t field_key_size = json_string_size("field");
  static const std::size_t record_key_size = json_string_size("record");
  static const std::size_t source_key_size = json_string_size("sourceId");
  writer.open('{');
  writer.key("field", field_key_size);
  write_origin_count(parts->field, writer);
  writer.key("record", record_key_size);
  write_origin_count(parts->record, writer);
  writer.key("sourceId", source_key_size);
  writer.string(*parts->source_id);
  writer.close('}');
}

nlohmann::json JsonCodec<CellOrigin>::write_value(const CellOrigin& origin) { return origin.value(); }

// The names come without their enumerators, so they are matched by position and must follow the
// order in which ColumnKind declares its kinds.
const JsonEnum<ColumnKind>& json_enum(JsonType<ColumnKind>) {
  static const JsonEnum<ColumnKind> names{"numeric", "categorical", "boolean", "text"};
  return names;
}

// Like the other tables here, this one is a function-local static: built on the first call and
// shared by reference afterwards. A field without a mode such as kJsonDefaulted must be present,
// so a level needs both id and label.
const JsonRecord<Level>& json_record(JsonType<Level>) {
  static const JsonRecord<Level> record("Level", JsonUnknownKeys::Refuse,
                                        {json_field<&Level::id>("id"), json_field<&Level::label>("label")});
  return record;
}

// Failures name the reading settings "Interpretation" and the dataset's
// schema "Specification", the short names the other specification and model
// records share.
const JsonRecord<ColumnInterpretation>& json_record(JsonType<ColumnInterpretation>) {
  static const JsonRecord<ColumnInterpretation> record(
      "Interpretation", JsonUnknownKeys::Refuse,
      {json_field<&ColumnInterpretation::trim_whitespace>("trimWhitespace", kJsonDefaulted),
       json_field<&ColumnInterpretation::decimal_mark>("decimalMark", kJsonDefaulted),
       json_field<&ColumnInterpretation::missing_tokens>("missingTokens", kJsonDefaulted),
       json_field<&ColumnInterpretation::category_token_map>("categoryTokenMap", kJsonDefaulted),
       json_field<&ColumnInterpretation::boolean_token_map>("booleanTokenMap", kJsonDefaulted)});
  return record;
}

const JsonRecord<Column>& json_record(JsonType<Column>) {
  // Only id, name and kind are required. A column without interpretation keeps the member's
  // initial value, while one that gives an object, even an empty one, goes through
  // FreshRecordCodec.
  static const JsonRecord<Column> record(
      "Column", JsonUnknownKeys::Refuse,
      {json_field<&Column::id>("id"), json_field<&Column::name>("name"), json_field<&Column::kind>("kind"),
       json_field<&Column::unit_label>("unitLabel", kJsonDefaulted),
       json_field<&Column::category_levels>("categoryLevels", kJsonDefaulted),
       json_field<&Column::interpretation, FreshRecordCodec<ColumnInterpretation>>("interpretation", kJsonDefaulted)});
  return record;
}

// A dataset needs kind, name and columns; the rest fall back to defaults. Because unknown keys are
// refused, a misspelt optional key fails the read instead of silently leaving the default in
// place.
const JsonRecord<DataSpecification>& json_record(JsonType<DataSpecification>) {
  static const JsonRecord<DataSpecification> record(
      "Specification", JsonUnknownKeys::Refuse,
      {json_field<&DataSpecification::kind>("kind"), json_field<&DataSpecification::name>("name"),
       json_field<&DataSpecification::question>("question", kJsonDefaulted),
       json_field<&DataSpecification::observation_unit>("observationUnit", kJsonDefaulted),
       json_field<&DataSpecification::collection_description>("collectionDescription", kJsonDefaulted),
       json_field<&DataSpecification::origin_kind>("originKind", kJsonDefaulted),
       json_field<&DataSpecification::columns>("columns")});
  return record;
}

// The tag selects the variant, and each variant has one member of its own: "missing" carries a
// reason and "invalid" a code where the other four carry a value. A member that belongs to another
// variant is refused as an unknown key.
const JsonTaggedFamily<CellValue>& json_tagged(JsonType<CellValue>) {
  using namespace cell_value;
  static const JsonTaggedFamily<CellValue> family(
      "CellValue",
      {json_variant("numeric", "Numeric", JsonUnknownKeys::Refuse, {json_field<&Numeric::value>("value")}),
       json_variant("categorical", "Categorical", JsonUnknownKeys::Refuse,
                    {json_field<&Categorical::value>("value")}),
       json_variant("boolean", "Boolean", JsonUnknownKeys::Refuse, {json_field<&Boolean::value>("value")}),
       json_variant("text", "Text", JsonUnknownKeys::Refuse, {json_field<&Text::value>("value")}),
       json_variant("missing", "Missing", JsonUnknownKeys::Refuse, {json_field<&Missing::reason>("reason")}),
       json_variant("invalid", "Invalid", JsonUnknownKeys::Refuse, {json_field<&Invalid::code>("code")})});
  return family;
}

// All four members are required, so a missing or invalid cell still needs its rawText and origin.
const JsonRecord<Cell>& json_record(JsonType<Cell>) {
  static const JsonRecord<Cell> record(
      "Cell", JsonUnknownKeys::Refuse,
      {json_field<&Cell::raw_text>("rawText"), json_field<&Cell::value>("value"), json_field<&Cell::origin>("origin"),
       json_field<&Cell::required_sources>("requiredSources")});
  return record;
}

const JsonRecord<Row>& json_record(JsonType<Row>) {
  static const JsonRecord<Row> record("Row", JsonUnknownKeys::Refuse,
                                      {json_field<&Row::id>("id"), json_field<&Row::cells>("cells"),
                                       json_field<&Row::origin>("origin")});
  return record;
}

// approximate is required, while exact and radicand are left out of the output when they hold
// nothing, so readers must not expect a null in their place.
const JsonRecord<DataSquareRoot>& json_record(JsonType<DataSquareRoot>) {
  static const JsonRecord<DataSquareRoot> record(
      "DataSquareRoot", JsonUnknownKeys::Refuse,
      {json_field<&DataSquareRoot::approximate>("approximate"),
       json_field<&DataSquareRoot::exact>("exact", kJsonLeftOutWhenAbsent),
       json_field<&DataSquareRoot::radicand>("radicand", kJsonLeftOutWhenAbsent)});
  return record;
}

// This and the value writers after it have no failure result, whereas the text writers further
// down can return a JsonError.
nlohmann::json wire_write_data_specification_value(const DataSpecification& specification) {
  return write_json_value(specification);
}
nlohmann::json wire_write_column_value(const Column& column) { return write_json_value(column); }
nlohmann::json wire_write_column_interpretation_value(const ColumnInterpretation& interpretation) {
  return write_json_value(interpretation);
}
nlohmann::json wire_write_data_row_value(const Row& row) { return write_json_value(row); }
nlohmann::json wire_write_data_cell_value(const Cell& cell) { return write_json_value(cell); }
nlohmann::json wire_write_cell_value_value(const CellValue& value) { return write_json_value(value); }
nlohmann::json wire_write_data_rational_value(const DataRational& value) { return write_json_value(value); }
nlohmann::json wire_write_data_square_root_value(const DataSquareRoot& root) { return write_json_value(root); }

namespace {

// The text is built in full before out is touched, so a failure leaves out unchanged. Success
// appends, keeping what the caller has already put there.
template <typename T>
std::expected<void, JsonError> append_json_text(const T& value, std::string& out) {
  auto text = write_json_text(value);
  if (!text) return std::unexpected(std::move(text.error()));
  out += *text;
  return {};
}

}  // namespace

std::expected<void, JsonError> wire_write_data_specification_json(const DataSpecification& specification,
                                                                   std::string& out) {
  return append_json_text(specification, out);
}

std::expected<void, JsonError> wire_write_data_row_json(const Row& row, std::string& out) {
  return append_json_text(row, out);
}

JsonResult<CellValue> wire_read_cell_value_value(const nlohmann::json& value) {
  return read_json_value<CellValue>(value);
}
// The claim check reads both the number it found and the proposed one through this function.
JsonResult<DataRational> wire_read_rational(const nlohmann::json& value) {
  return read_json_value<DataRational>(value);
}

namespace {

// One integer text of a request's number pair, read as a general big-integer
// reader does: a leading "-" is the sign unless a "+" follows it; then one
// optional "+", and digits where "_" after the first character is skipped.
// None for an empty text, a leading "_" or any other character.
struct RequestIntegerText {
  // negative is kept beside the value because "-0" has a sign that a value of 0 cannot show.
  mpz_class value;
  bool negative = false;
};

std::optional<RequestIntegerText> read_request_integer_text(std::string_view text) {
  RequestIntegerText read;
  // For "-12" the sign is taken off and 12 is read. In "-+5" the "-" stays in the text, so the
  // digit loop refuses it; "+-5" fails there too.
  if (text.size() >= 1 && text.front() == '-' && !(text.size() >= 2 && text[1] == '+')) {
    read.negative = true;
    text.remove_prefix(1);
  } else if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  // The loop now refuses the first character or keeps it as a digit, so digits is not empty when
  // GMP parses it. "1_000" gives 1000, while "-" and "-_5" stop here.
  if (text.empty() || text.front() == '_') return std::nullopt;
  std::string digits;
  digits.reserve(text.size());
  for (const char c : text) {
    if (c == '_') continue;
    if (c < '0' || c > '9') return std::nullopt;
    digits.push_back(c);
  }
  // Only digits remain, so GMP's parse cannot fail.
  read.value = mpz_class(digits, 10);
  if (read.negative) read.value = -read.value;
  return read;
}

std::optional<RequestIntegerText> read_request_integer_member(const nlohmann::json& value, std::string_view key) {
  const std::string* text = json_text_member(value, key);
  // The limit counts signs and underscores as well as digits, and it applies before parsing, which
  // bounds the size of the integer built.
  if (text == nullptr || text->size() > kDataPartTextByteLimit) return std::nullopt;
  return read_request_integer_text(*text);
}

JsonError data_number_refusal(std::string_view message) { return JsonError{JsonErrorKind::Check, std::string(message)}; }

}  // namespace

// Checks in the same order as the DataRational codec and with the same messages for a bad part,
// numerator first. The parts go through read_request_integer_text instead of read_part, so a
// change to one reader's rules does not reach the other.
JsonResult<DataRational> wire_read_data_rational(const nlohmann::json& value) {
  if (const auto* text = value.get_ptr<const std::string*>()) {
    auto read = data_parse_exact_number(*text, ".");
    if (!read) return std::unexpected(data_number_refusal(read.error().message));
    return std::move(*read);
  }
  auto numerator = read_request_integer_member(value, "numerator");
  if (!numerator) return std::unexpected(data_number_refusal("Invalid numerator"));
  auto denominator = read_request_integer_member(value, "denominator");
  // The sign flag is tested besides the value: "-0" is refused by its sign and "0" by its value,
  // so the fraction below has a denominator of at least 1.
  if (!denominator || denominator->negative || sgn(denominator->value) == 0) {
    return std::unexpected(data_number_refusal("Invalid positive denominator"));
  }
  auto bounded = data_bound_rational(mpq_class(numerator->value, denominator->value));
  if (!bounded) return std::unexpected(data_number_refusal(bounded.error().message));
  return std::move(*bounded);
}
JsonResult<ColumnKind> wire_read_column_kind_value(const nlohmann::json& value) {
  return read_json_value<ColumnKind>(value);
}

}  // namespace kelvra::core
