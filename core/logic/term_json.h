#pragma once

// The JSON form of first-order terms, tagged by "kind" ("variable",
// "parameter", "constant", "apply"); every body refuses keys it does not
// know. It stands with the engine because the proof kernel reads a rule's
// term argument in this form, and the formulas' form is built on it.

#include <cstddef>
#include <string_view>

#include "core/json/codec.h"
#include "core/logic/formula.h"

namespace kelvra::core {

const JsonTaggedFamily<logic::Term>& json_tagged(JsonType<logic::Term>);

// Value writer: a generic value in a box, keys sorted at every level once
// printed.
JsonBox wire_write_logic_term_value(const logic::Term& term);

// From a generic value.
JsonResult<logic::Term> wire_read_logic_term_value(const nlohmann::json& value);
// The position of a term kind ("variable" 0 to "apply" 3), or the
// unknown-variant error listing the four names.
JsonResult<std::size_t> wire_read_term_kind(std::string_view name);

}  // namespace kelvra::core
