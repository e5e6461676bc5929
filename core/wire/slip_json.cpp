#include "core/wire/slip_json.h"

#include <utility>
#include <vector>

#include "core/json/codec_value.h"

namespace kelvra::core {
namespace {

const JsonEnumOps& slip_enum_ops() {
  static const JsonEnumOps ops{std::vector<std::string_view>(kSlipCodes.begin(), kSlipCodes.end())};
  return ops;
}

// Of two slots with the same name the later one's text is kept.
std::map<std::string, std::string> slot_values(std::span<const SlipSlot> slots) {
  std::map<std::string, std::string> values;
  for (const SlipSlot& slot : slots) values.insert_or_assign(std::string(slot.name), slot.value);
  return values;
}

}  // namespace

bool JsonCodec<Slip>::read(const JsonNode& node, JsonReadContext& context, Slip& out) {
  std::size_t index = 0;
  if (!read_json_enum(slip_enum_ops(), node, context, index)) return false;
  out = static_cast<Slip>(index);
  return true;
}

void JsonCodec<Slip>::write_text(Slip value, JsonTextWriter& writer) { writer.string(slip_code(value)); }

nlohmann::json JsonCodec<Slip>::write_value(Slip value) { return std::string(slip_code(value)); }

// Answers and marks written by newer builds may carry more members; they are
// skipped. `right` is always written, null when the caller has no right line.
// Declared in byte-wise key order, so the text writer and the generic value
// give the same object.
const JsonRecord<SlipJson>& json_record(JsonType<SlipJson>) {
  static const JsonRecord<SlipJson> record("Slip", JsonUnknownKeys::Skip,
                                           {json_field<&SlipJson::kind>("kind"), json_field<&SlipJson::right>("right"),
                                            json_field<&SlipJson::values>("values")});
  return record;
}

SlipJson make_slip_json(Slip code, std::span<const SlipSlot> slots, std::optional<std::string> right) {
  return SlipJson{code, std::move(right), slot_values(slots)};
}

nlohmann::json json_object_from_pairs(std::span<const SlipSlot> slots) { return write_json_value(slot_values(slots)); }

nlohmann::json wire_write_slip_value(Slip code, std::span<const SlipSlot> slots, std::optional<std::string> right) {
  return write_json_value(make_slip_json(code, slots, std::move(right)));
}

}  // namespace kelvra::core
