#include "app/json/copy_json.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;

const core::JsonRecord<Made>& json_record(core::JsonType<Made>) {
  static const core::JsonRecord<Made> record(
      "Made", JsonUnknownKeys::Skip, {json_field<&Made::id>("id"), json_field<&Made::shown>("shown")});
  return record;
}

const core::JsonRecord<CopyEntry>& json_record(core::JsonType<CopyEntry>) {
  static const core::JsonRecord<CopyEntry> record(
      "CopyEntry", JsonUnknownKeys::Skip,
      {json_field<&CopyEntry::name>("name"), json_field<&CopyEntry::bytes>("bytes"),
       json_field<&CopyEntry::sha256>("sha256")});
  return record;
}

const core::JsonRecord<First>& json_record(core::JsonType<First>) {
  static const core::JsonRecord<First> record(
      "First", JsonUnknownKeys::Skip,
      {json_field<&First::format>("format"), json_field<&First::made>("made"), json_field<&First::app>("app"),
       json_field<&First::account>("account"), json_field<&First::pages>("pages"),
       json_field<&First::photographs>("photographs"), json_field<&First::with_photographs>("with_photographs"),
       json_field<&First::store>("store"), json_field<&First::entries>("entries")});
  return record;
}

const core::JsonRecord<Copies>& json_record(core::JsonType<Copies>) {
  static const core::JsonRecord<Copies> record(
      "Copies", JsonUnknownKeys::Skip,
      {json_field<&Copies::last_made>("last_made"), json_field<&Copies::pages_at_last>("pages_at_last")});
  return record;
}

core::JsonResult<First> wire_read_copy_manifest_json(std::string_view text) {
  return core::read_json_text<First>(text);
}

core::JsonResult<First> wire_read_copy_manifest_value(const nlohmann::json& value) {
  return core::read_json_value<First>(value);
}

core::JsonResult<std::string> wire_write_copy_manifest_json(const First& first) {
  return core::write_json_text(first);
}

Copies wire_read_copies_json(std::string_view text) {
  auto copies = core::read_json_text<Copies>(text);
  return copies ? *copies : Copies{};
}

core::JsonResult<std::string> wire_write_copies_json(const Copies& copies) {
  return core::write_json_text(copies);
}

}  // namespace kelvra::app
