#pragma once

// Stored versions of the integer contexts and their input bindings, and the
// integer specification's value form.
//
//   IntegerContext: id, notebookId, scopeId, parentId, profile, scalarScope,
//     bindings. Unknown keys skipped; parentId and scalarScope written as
//     null when absent.
//   InputBinding: inputId, binding, sources, copiedFrom (left out when
//     absent); unknown keys refused.
//   Binding (kind "local" {value: text or null}, "scalar" {symbolId}). The
//     scalar variant is shared with the sequence parameters' binding
//     (sequences_json.h).
//   IntegerSpecification (failures call it "Specification"): kind, name,
//     inputs, each a NamedInput {id, name}; unknown keys refused.
//   IntegerReviewAnswer: the review answer of item_answers.h.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/json/item_answers.h"
#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"

namespace kelvra::app {

namespace binding {

// A value typed by the student, kept as written; none until one is given.
struct Local {
  std::optional<std::string> value;
  friend bool operator==(const Local&, const Local&) = default;
};
// A scalar symbol of the context's algebra scope.
struct Scalar {
  std::string symbol_id;
  friend bool operator==(const Scalar&, const Scalar&) = default;
};

}  // namespace binding

// Where an input of an integer claim takes its value (failures: "Binding").
struct ValueBinding : std::variant<binding::Local, binding::Scalar> {
  using variant::variant;
};

struct InputBinding {
  std::string input_id;
  ValueBinding binding;
  std::vector<core::JsonBox> sources;  // kept as given
  std::optional<core::JsonBox> copied_from;

  friend bool operator==(const InputBinding&, const InputBinding&) = default;
};

struct IntegerContext {
  std::string id;
  std::string notebook_id;
  std::string scope_id;
  std::optional<std::string> parent_id;
  core::JsonBox profile;  // compared whole by its readers; null included
  std::optional<ScopeRef> scalar_scope;
  std::vector<InputBinding> bindings;

  friend bool operator==(const IntegerContext&, const IntegerContext&) = default;
};

struct NamedInput {
  std::string id;
  std::string name;

  friend bool operator==(const NamedInput&, const NamedInput&) = default;
};

// An integer investigation's named inputs (failures: "Specification").
struct IntegerSpecification {
  std::string kind;
  std::string name;
  std::vector<NamedInput> inputs;

  friend bool operator==(const IntegerSpecification&, const IntegerSpecification&) = default;
};

// The review of a proposed integer item shown before it is accepted.
using IntegerReviewAnswer = ItemReviewAnswer<IntegerContext, IntegerSpecification>;

const core::JsonTaggedFamily<ValueBinding>& json_tagged(core::JsonType<ValueBinding>);
const core::JsonRecord<InputBinding>& json_record(core::JsonType<InputBinding>);
const core::JsonRecord<IntegerContext>& json_record(core::JsonType<IntegerContext>);
const core::JsonRecord<NamedInput>& json_record(core::JsonType<NamedInput>);
const core::JsonRecord<IntegerSpecification>& json_record(core::JsonType<IntegerSpecification>);
const core::JsonRecord<IntegerReviewAnswer>& json_record(core::JsonType<IntegerReviewAnswer>);

nlohmann::json wire_write_integer_context_value(const IntegerContext& context);
nlohmann::json wire_write_input_binding_value(const InputBinding& binding);
nlohmann::json wire_write_binding_value(const ValueBinding& binding);
nlohmann::json wire_write_integer_specification_value(const IntegerSpecification& specification);
nlohmann::json wire_write_integer_review_answer_value(const IntegerReviewAnswer& answer);

// The stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_integer_context_json(const IntegerContext& context);
core::JsonResult<std::string> wire_write_binding_json(const ValueBinding& binding);

core::JsonResult<IntegerContext> wire_read_integer_context_json(std::string_view text);

// Key positions in declared order. The context skips other keys (answering
// the field count); an input binding refuses them with the unknown-field
// failure.
std::size_t wire_read_integer_context_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_input_binding_field(std::string_view key);

}  // namespace kelvra::app
