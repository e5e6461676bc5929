#pragma once

// Stored versions of the probability contexts. A context's input bindings
// are the integer inputs' InputBinding records (integers_json.h): the same
// keys and the same Binding, whose local value the probability foundation
// reads as an exact rational text.
//
//   ProbabilityContext: copiedFrom (left out when absent), id, notebookId,
//     scopeId, parentId, profile, scalarScope, bindings. Unknown keys
//     skipped; parentId and scalarScope written as null when absent.
//   InputBinding: inputId, binding, sources, copiedFrom (left out when
//     absent). Unknown keys refused.
//
// So `copiedFrom` is the first key of a context and the last of a binding.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/integers_json.h"
#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

struct ProbabilityContext {
  std::optional<core::JsonBox> copied_from;  // not inspected here
  std::string id;
  std::string notebook_id;
  std::string scope_id;
  std::optional<std::string> parent_id;
  core::JsonBox profile;  // compared whole by the probability foundation; null included
  std::optional<ScopeRef> scalar_scope;
  std::vector<InputBinding> bindings;

  friend bool operator==(const ProbabilityContext&, const ProbabilityContext&) = default;
};

const core::JsonRecord<ProbabilityContext>& json_record(core::JsonType<ProbabilityContext>);

nlohmann::json wire_write_probability_context_value(const ProbabilityContext& context);

// The stored text; it fails only past the nesting limit.
core::JsonResult<std::string> wire_write_probability_context_json(const ProbabilityContext& context);

// Either form: the object written above or the array of the eight values in
// declared order.
core::JsonResult<ProbabilityContext> wire_read_probability_context_json(std::string_view text);
core::JsonResult<ProbabilityContext> wire_read_probability_context_value(const nlohmann::json& value);
core::JsonResult<InputBinding> wire_read_probability_input_binding_value(const nlohmann::json& value);
core::JsonResult<ValueBinding> wire_read_probability_binding_json(std::string_view text);
core::JsonResult<ValueBinding> wire_read_probability_binding_value(const nlohmann::json& value);

// A key's position in declared order, or the field count for a key the
// context skips. The counting context has the same eight keys.
std::size_t wire_read_probability_context_field(std::string_view key);

}  // namespace kelvra::app
