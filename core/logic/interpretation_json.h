#pragma once

// The JSON form of a finite interpretation: the five keys "domain",
// "constants", "variables", "predicates", "functions" in this order, all
// required; any other key is refused. It stands with the engine because a
// model's size limit is the length of its compact text.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/codec.h"
#include "core/logic/interpretation.h"

namespace kelvra::core {

const JsonRecord<Interpretation>& json_record(JsonType<Interpretation>);

// Value writer: a generic value in a box, keys sorted at every level once
// printed.
JsonBox wire_write_interpretation_value(const Interpretation& interpretation);
JsonResult<Interpretation> wire_read_interpretation_value(const nlohmann::json& value);
// The compact text of an interpretation, keys in declared order and map keys
// byte-wise: {"domain":["a","b"],"constants":{"c":1},"variables":{},...}.
JsonResult<std::string> wire_write_interpretation_json(const Interpretation& interpretation);
// The position of an interpretation key ("domain" 0 to "functions" 4), or the
// unknown-field error listing the five keys.
JsonResult<std::size_t> wire_read_interpretation_field(std::string_view key);

}  // namespace kelvra::core
