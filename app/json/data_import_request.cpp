/*
 * Turns a command's payload into a record of optional members, each read on its own, so one
 * unusable value leaves the others in place.
 */
#include "app/json/data_import_request.h"

#include <cstddef>

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::app {

DataImportRequest read_data_import_request(const nlohmann::json& payload) {
  return DataImportRequest{
      .import_id = core::json_optional_text(payload, "importId"),
      .byte_length = core::json_as_unsigned(core::json_member_or_null(payload, "byteLength")),
      .name = core::json_optional_text(payload, "name"),
      .offset = core::json_as_unsigned(core::json_member_or_null(payload, "offset")),
      .bytes = read_byte_list(core::json_member_or_null(payload, "bytes")),
      .sha256 = core::json_optional_text(payload, "sha256"),
  };
}

std::optional<std::vector<std::uint8_t>> read_byte_list(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  const auto& items = value.get_ref<const nlohmann::json::array_t&>();
  // Sized once and filled by index. An empty list gives an empty vector, which is not the same as
  // none.
  std::vector<std::uint8_t> bytes(items.size());
  for (std::size_t index = 0; index < items.size(); ++index) {
    const auto byte = core::json_as_unsigned(items[index]);
    // One bad element drops the whole list: [0, 255] gives two bytes, [0, 256] gives none. The
    // check also keeps the cast below from losing bits.
    if (!byte || *byte > 255) return std::nullopt;
    bytes[index] = static_cast<std::uint8_t>(*byte);
  }
  return bytes;
}

}  // namespace kelvra::app
