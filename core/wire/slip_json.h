#pragma once

// The JSON object of a slip, as the line operations answer it and the marks
// of a page keep it: {"kind":"moved-keeps-sign","right":"2x-x=5-3",
// "values":{"place":"3","term":"3"}}. The slip is named by its code text, the
// slots become one object keyed by slot name, and `right` is the text of the
// right line or null. Declared order and sorted order agree.

#include <map>
#include <optional>
#include <span>
#include <string>

#include "core/json/codec.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// A slip by its code text; reading refuses any text that is not a code, with
// the wording of the plain enumerations.
template <>
struct JsonCodec<Slip> {
  static bool read(const JsonNode& node, JsonReadContext& context, Slip& out);
  static void write_text(Slip value, JsonTextWriter& writer);
  static nlohmann::json write_value(Slip value);
};

struct SlipJson {
  Slip kind = Slip::MinusSquare;
  std::optional<std::string> right;
  std::map<std::string, std::string> values;
  friend bool operator==(const SlipJson&, const SlipJson&) = default;
};

const JsonRecord<SlipJson>& json_record(JsonType<SlipJson>);

// The record of a slip: of two slots with the same name the later one's text
// is kept; no slots give an empty `values` object.
SlipJson make_slip_json(Slip code, std::span<const SlipSlot> slots, std::optional<std::string> right);

// The slots as one JSON object keyed by slot name, keys sorted, texts as
// strings: the `values` member of a slip's object.
nlohmann::json json_object_from_pairs(std::span<const SlipSlot> slots);

// The slip's JSON object as a generic value (keys sorted).
nlohmann::json wire_write_slip_value(Slip code, std::span<const SlipSlot> slots, std::optional<std::string> right);

}  // namespace kelvra::core
