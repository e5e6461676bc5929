/*
 * Ties the five members of an interpretation to their JSON keys in one record, and hands the box
 * writer, the text writer, the value reader and the key matcher on to the shared codec.
 */
#include "core/logic/interpretation_json.h"

#include "core/json/codec.h"
#include "core/json/name_match.h"

namespace kelvra::core {

const JsonRecord<Interpretation>& json_record(JsonType<Interpretation>) {
  // Built on the first call and shared afterwards. The list order sets the key order of the text
  // and the positions the matcher gives.
  static const JsonRecord<Interpretation> record(
      "Interpretation", JsonUnknownKeys::Refuse,
      {json_field<&Interpretation::domain>("domain"), json_field<&Interpretation::constants>("constants"),
       json_field<&Interpretation::variables>("variables"), json_field<&Interpretation::predicates>("predicates"),
       json_field<&Interpretation::functions>("functions")});
  return record;
}

JsonBox wire_write_interpretation_value(const Interpretation& interpretation) {
  return write_json_box(interpretation);
}
JsonResult<std::string> wire_write_interpretation_json(const Interpretation& interpretation) {
  return write_json_text(interpretation);
}

JsonResult<Interpretation> wire_read_interpretation_value(const nlohmann::json& value) {
  return read_json_value<Interpretation>(value);
}
JsonResult<std::size_t> wire_read_interpretation_field(std::string_view key) {
  return match_json_record_field<Interpretation>(key);
}

}  // namespace kelvra::core
