#pragma once

// JSON forms of data table records. The value writers build generic values
// (keys sorted once printed); the two text writers give compact text in
// declared order, whose bytes never vary for one record: the specification's
// text is digested to fingerprint a dataset and a row's text length bounds
// the rows of one answer. Every record reader refuses unknown keys.
//
// An exact data number is {"denominator":"4","numerator":"-3"} in both
// writers. Its reading is lenient: a written number ("0.25", "-3/4") is
// taken too, other members are ignored, and a bad part is "Invalid
// numerator" or "Invalid positive denominator". Records read it so
// (wire_read_rational); numbers sent in requests are read by
// wire_read_data_rational, whose integer texts may also group digits with
// "_".

#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/data/records.h"
#include "core/json/codec.h"

namespace kelvra::core {

template <>
struct JsonCodec<data::DataRational> {
  static bool read(const JsonNode& node, JsonReadContext& context, data::DataRational& out);
  static void write_text(const data::DataRational& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const data::DataRational& value);
};

// A cell's origin: read as any JSON value, written as one.
template <>
struct JsonCodec<data::CellOrigin> {
  static bool read(const JsonNode& node, JsonReadContext& context, data::CellOrigin& out);
  static void write_text(const data::CellOrigin& origin, JsonTextWriter& writer);
  static nlohmann::json write_value(const data::CellOrigin& origin);
};

const JsonEnum<data::ColumnKind>& json_enum(JsonType<data::ColumnKind>);
const JsonRecord<data::Level>& json_record(JsonType<data::Level>);
const JsonRecord<data::ColumnInterpretation>& json_record(JsonType<data::ColumnInterpretation>);
const JsonRecord<data::Column>& json_record(JsonType<data::Column>);
const JsonRecord<data::DataSpecification>& json_record(JsonType<data::DataSpecification>);
const JsonTaggedFamily<data::CellValue>& json_tagged(JsonType<data::CellValue>);
const JsonRecord<data::Cell>& json_record(JsonType<data::Cell>);
const JsonRecord<data::Row>& json_record(JsonType<data::Row>);
const JsonRecord<data::DataSquareRoot>& json_record(JsonType<data::DataSquareRoot>);

nlohmann::json wire_write_data_specification_value(const data::DataSpecification& specification);
nlohmann::json wire_write_column_value(const data::Column& column);
nlohmann::json wire_write_column_interpretation_value(const data::ColumnInterpretation& interpretation);
nlohmann::json wire_write_data_row_value(const data::Row& row);
nlohmann::json wire_write_data_cell_value(const data::Cell& cell);
nlohmann::json wire_write_cell_value_value(const data::CellValue& value);
nlohmann::json wire_write_data_rational_value(const data::DataRational& value);
// {approximate, exact} or {approximate, radicand}; approximate is null when
// not finite.
nlohmann::json wire_write_data_square_root_value(const data::DataSquareRoot& root);

// Text writers: append the compact text to `out`; on failure `out` is left
// as it was.
std::expected<void, JsonError> wire_write_data_specification_json(const data::DataSpecification& specification,
                                                                   std::string& out);
std::expected<void, JsonError> wire_write_data_row_json(const data::Row& row, std::string& out);

JsonResult<data::CellValue> wire_read_cell_value_value(const nlohmann::json& value);
// The lenient reading of an exact data number (histogram edges, claim
// values, the numbers of records): a written number in a JSON text, or the
// pair of base-10 integer texts of at most 160 bytes, each "-" or "+" and
// digits, the denominator positive; reduced and within the data bound.
JsonResult<data::DataRational> wire_read_rational(const nlohmann::json& value);
// The same two forms, read as numbers sent in a request are: after an
// optional sign (a "-" directly followed by "+" is no sign), the integer
// texts are digits that may be grouped by "_" after the first one, so
// "1_000" is 1000 while "_1" and "-+5" are "Invalid numerator". The
// denominator has no "-" and is not zero ("Invalid positive denominator").
JsonResult<data::DataRational> wire_read_data_rational(const nlohmann::json& value);
JsonResult<data::ColumnKind> wire_read_column_kind_value(const nlohmann::json& value);

}  // namespace kelvra::core
