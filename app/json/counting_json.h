#pragma once

// Stored versions of the counting contexts and their parameter bindings.
//
//   CountingContext: copiedFrom (left out when absent), id, notebookId,
//     scopeId, parentId, profile, scalarScope, bindings. Unknown keys
//     skipped; parentId and scalarScope written as null when absent.
//   InputBinding (CountingInputBinding here): parameterId, binding, sources,
//     copiedFrom (left out when absent). Unknown keys refused, the integer
//     binding's `inputId` among them.
//   Binding: the integer inputs' Binding (integers_json.h); a local value is
//     text, read as a nonnegative integer by the counting foundation.
//
// So `copiedFrom` is the first key of a context and the last of a binding.
//
//   CountingReviewAnswer: the review answer of item_answers.h.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/integers_json.h"
#include "app/json/item_answers.h"
#include "app/json/question_context_json.h"
#include "core/counting/specification.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// How one parameter of the item's counting specification gets its value
// (failures: "InputBinding").
struct CountingInputBinding {
  std::string parameter_id;
  ValueBinding binding;
  std::vector<core::JsonBox> sources;  // kept as given
  std::optional<core::JsonBox> copied_from;

  friend bool operator==(const CountingInputBinding&, const CountingInputBinding&) = default;
};

struct CountingContext {
  std::optional<core::JsonBox> copied_from;  // not inspected here
  std::string id;
  std::string notebook_id;
  std::string scope_id;
  std::optional<std::string> parent_id;
  core::JsonBox profile;  // compared whole by the counting foundation; null included
  std::optional<ScopeRef> scalar_scope;
  std::vector<CountingInputBinding> bindings;

  friend bool operator==(const CountingContext&, const CountingContext&) = default;
};

// The review of a proposed counting item shown before it is accepted, its
// notation the specification's name in LaTeX.
using CountingReviewAnswer = ItemReviewAnswer<CountingContext, core::CountingSpecification>;

const core::JsonRecord<CountingInputBinding>& json_record(core::JsonType<CountingInputBinding>);
const core::JsonRecord<CountingContext>& json_record(core::JsonType<CountingContext>);
const core::JsonRecord<CountingReviewAnswer>& json_record(core::JsonType<CountingReviewAnswer>);

nlohmann::json wire_write_counting_context_value(const CountingContext& context);
nlohmann::json wire_write_counting_review_answer_value(const CountingReviewAnswer& answer);

// The stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_counting_context_json(const CountingContext& context);
core::JsonResult<std::string> wire_write_counting_input_binding_json(const CountingInputBinding& binding);

core::JsonResult<CountingContext> wire_read_counting_context_json(std::string_view text);
core::JsonResult<CountingContext> wire_read_counting_context_value(const nlohmann::json& value);
core::JsonResult<CountingInputBinding> wire_read_counting_input_binding_json(std::string_view text);
core::JsonResult<ValueBinding> wire_read_counting_binding_json(std::string_view text);
core::JsonResult<ValueBinding> wire_read_counting_binding_value(const nlohmann::json& value);

// Key positions in declared order. The context skips other keys (answering
// the field count); a binding refuses them with the unknown-field failure.
std::size_t wire_read_counting_context_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_counting_input_binding_field(std::string_view key);

}  // namespace kelvra::app
