/*
 * Defines the stored form of data versions and data contexts through one field table for each. The
 * value writers, text writers and readers all find their table through json_record, so a key is
 * named in a single place. The functions below the tables only forward to the shared codec and
 * keep no state beyond the tables.
 */
#include "app/json/data_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::json_field;
using core::JsonUnknownKeys;

const core::JsonRecord<DataVersion>& json_record(core::JsonType<DataVersion>) {
  using V = DataVersion;
  // Built on the first call and shared afterwards, so the returned reference stays valid. The
  // order of the fields is part of the format: it sets the key order of stored text, the element
  // order of the array form and the field positions.
  static const core::JsonRecord<V> record(
      "DataVersion", JsonUnknownKeys::Skip,
      {json_field<&V::id>("id"), json_field<&V::notebook_id>("notebookId"), json_field<&V::dataset_id>("datasetId"),
       json_field<&V::parent_id>("parentId"), json_field<&V::schema_hash>("schemaHash"),
       json_field<&V::chunks>("chunks"), json_field<&V::row_count, core::JsonUsizeCodec>("rowCount"),
       json_field<&V::sources>("sources")});
  return record;
}

const core::JsonRecord<DataContext>& json_record(core::JsonType<DataContext>) {
  using C = DataContext;
  // The profile is not optional, so its key must be present, though its value may be null.
  static const core::JsonRecord<C> record(
      "DataContext", JsonUnknownKeys::Skip,
      {json_field<&C::id>("id"), json_field<&C::notebook_id>("notebookId"), json_field<&C::parent_id>("parentId"),
       json_field<&C::dataset_version_id>("datasetVersionId"),
       json_field<&C::inactive_value_sources>("inactiveValueSources"), json_field<&C::profile>("profile")});
  return record;
}

nlohmann::json wire_write_data_version_value(const DataVersion& version) { return core::write_json_value(version); }
nlohmann::json wire_write_data_context_value(const DataContext& context) { return core::write_json_value(context); }

core::JsonResult<std::string> wire_write_data_version_json(const DataVersion& version) {
  return core::write_json_text(version);
}
core::JsonResult<std::string> wire_write_data_context_json(const DataContext& context) {
  return core::write_json_text(context);
}

core::JsonResult<DataVersion> wire_read_data_version_json(std::string_view text) {
  return core::read_json_text<DataVersion>(text);
}
core::JsonResult<DataContext> wire_read_data_context_json(std::string_view text) {
  return core::read_json_text<DataContext>(text);
}

core::JsonResult<DataVersion> wire_parse_data_version(std::string_view text) {
  // The reader already takes the text as a whole and refuses trailing characters, so nothing more
  // is needed here.
  return wire_read_data_version_json(text);
}
core::JsonResult<DataContext> wire_parse_data_context(std::string_view text) {
  return wire_read_data_context_json(text);
}

std::size_t wire_read_data_version_field(std::string_view key) { return core::skipping_record_field<DataVersion>(key); }

}  // namespace kelvra::app
