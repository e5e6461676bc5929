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
// numerator" or "Invalid positive denominator".

#include <expected>
#include <string>

#include "core/data/records.h"
#include "core/json/codec.h"

namespace kelvra::core {

template <>
struct JsonCodec<data::DataRational> {
  static bool read(const JsonNode& node, JsonReadContext& context, data::DataRational& out);
  static void write_text(const data::DataRational& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const data::DataRational& value);
};

const JsonEnum<data::ColumnKind>& json_enum(JsonType<data::ColumnKind>);
const JsonRecord<data::Level>& json_record(JsonType<data::Level>);
const JsonRecord<data::ColumnInterpretation>& json_record(JsonType<data::ColumnInterpretation>);
const JsonRecord<data::Column>& json_record(JsonType<data::Column>);
const JsonRecord<data::DataSpecification>& json_record(JsonType<data::DataSpecification>);
const JsonTaggedFamily<data::CellValue>& json_tagged(JsonType<data::CellValue>);
const JsonRecord<data::Cell>& json_record(JsonType<data::Cell>);
const JsonRecord<data::Row>& json_record(JsonType<data::Row>);

nlohmann::json wire_write_data_specification_value(const data::DataSpecification& specification);
nlohmann::json wire_write_column_value(const data::Column& column);
nlohmann::json wire_write_column_interpretation_value(const data::ColumnInterpretation& interpretation);
nlohmann::json wire_write_data_row_value(const data::Row& row);
nlohmann::json wire_write_data_cell_value(const data::Cell& cell);
nlohmann::json wire_write_cell_value_value(const data::CellValue& value);
nlohmann::json wire_write_data_rational_value(const data::DataRational& value);

// Text writers: append the compact text to `out`; on failure `out` is left
// as it was.
std::expected<void, JsonError> wire_write_data_specification_json(const data::DataSpecification& specification,
                                                                   std::string& out);
std::expected<void, JsonError> wire_write_data_row_json(const data::Row& row, std::string& out);

JsonResult<data::CellValue> wire_read_cell_value_value(const nlohmann::json& value);
JsonResult<data::DataRational> wire_read_data_rational(const nlohmann::json& value);
JsonResult<data::ColumnKind> wire_read_column_kind_value(const nlohmann::json& value);

}  // namespace kelvra::core
