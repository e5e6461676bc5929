#pragma once

// Stored versions of the integer and sequence contexts, their input
// bindings and parameters, the integer specification's value form, and the
// keys of the sequence view patch.
//
//   IntegerContext: id, notebookId, scopeId, parentId, profile, scalarScope,
//     bindings. SequenceContext: the same six, then parameters. Unknown keys
//     skipped; parentId and scalarScope written as null when absent.
//   InputBinding: inputId, binding, sources, copiedFrom (left out when
//     absent); unknown keys refused.
//   Binding (kind "local" {value: text or null}, "scalar" {symbolId}); the
//     sequence parameter's Binding is the same with an exact local value.
//   SequenceParameter (failures call it "Parameter"): symbolId, name,
//     binding (null: the parameter has no value yet).
//   ViewPatch and its drafts: every key may be absent; unknown keys refused.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/rational.h"

namespace kelvra::app {

namespace binding {

// A value typed by the student, kept as written; none until one is given.
struct Local {
  std::optional<std::string> value;
  friend bool operator==(const Local&, const Local&) = default;
};
// The exact value of a sequence parameter; none until one is given.
struct ExactLocal {
  std::optional<core::BoundedRational> value;
  friend bool operator==(const ExactLocal&, const ExactLocal&) = default;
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

// Where a sequence parameter takes its value (failures: "Binding").
struct SequenceBinding : std::variant<binding::ExactLocal, binding::Scalar> {
  using variant::variant;
};

struct InputBinding {
  std::string input_id;
  ValueBinding binding;
  std::vector<nlohmann::json> sources;  // kept as given
  std::optional<nlohmann::json> copied_from;

  friend bool operator==(const InputBinding&, const InputBinding&) = default;
};

struct SequenceParameter {
  std::string symbol_id;
  std::string name;
  std::optional<SequenceBinding> binding;  // none: no value yet

  friend bool operator==(const SequenceParameter&, const SequenceParameter&) = default;
};

struct IntegerContext {
  std::string id;
  std::string notebook_id;
  std::string scope_id;
  std::optional<std::string> parent_id;
  nlohmann::json profile;  // compared whole by its readers; null included
  std::optional<ScopeRef> scalar_scope;
  std::vector<InputBinding> bindings;

  friend bool operator==(const IntegerContext&, const IntegerContext&) = default;
};

struct SequenceContext {
  std::string id;
  std::string notebook_id;
  std::string scope_id;
  std::optional<std::string> parent_id;
  nlohmann::json profile;
  std::optional<ScopeRef> scalar_scope;
  std::vector<SequenceParameter> parameters;

  friend bool operator==(const SequenceContext&, const SequenceContext&) = default;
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

// The drafts of the sequence view: what the student typed, as text.
// The window and the sum share their keys; each is named in failures.
struct WindowDraft {
  std::string from;
  std::string count;

  friend bool operator==(const WindowDraft&, const WindowDraft&) = default;
};
struct SumDraft {
  std::string from;
  std::string count;

  friend bool operator==(const SumDraft&, const SumDraft&) = default;
};

struct FormulaDraft {
  std::string claim;
  std::string candidate;
  std::string scope;
  std::string from;
  std::string count;

  friend bool operator==(const FormulaDraft&, const FormulaDraft&) = default;
};

// The plot bounds of the sequence view, in the order the front end sends them.
struct ViewBounds {
  std::array<double, 4> values{};
  friend bool operator==(const ViewBounds&, const ViewBounds&) = default;
};

// A change to the sequence view; an absent member is left as it is.
struct ViewPatch {
  std::optional<std::string> lens;
  std::optional<bool> compare;
  std::optional<std::string> comparison_view;
  std::optional<WindowDraft> window;
  std::optional<SequenceSelection> selection;
  std::optional<ViewBounds> bounds;
  std::optional<SumDraft> sum_draft;
  std::optional<FormulaDraft> formula_draft;
  std::optional<std::map<std::string, std::string>> parameter_draft;
  std::optional<double> scroll_top;
  std::optional<bool> stems;
  std::optional<std::vector<std::string>> comparison_items;

  friend bool operator==(const ViewPatch&, const ViewPatch&) = default;
};

const core::JsonTaggedFamily<ValueBinding>& json_tagged(core::JsonType<ValueBinding>);
const core::JsonTaggedFamily<SequenceBinding>& json_tagged(core::JsonType<SequenceBinding>);
const core::JsonRecord<InputBinding>& json_record(core::JsonType<InputBinding>);
const core::JsonRecord<SequenceParameter>& json_record(core::JsonType<SequenceParameter>);
const core::JsonRecord<IntegerContext>& json_record(core::JsonType<IntegerContext>);
const core::JsonRecord<SequenceContext>& json_record(core::JsonType<SequenceContext>);
const core::JsonRecord<NamedInput>& json_record(core::JsonType<NamedInput>);
const core::JsonRecord<IntegerSpecification>& json_record(core::JsonType<IntegerSpecification>);
const core::JsonRecord<WindowDraft>& json_record(core::JsonType<WindowDraft>);
const core::JsonRecord<SumDraft>& json_record(core::JsonType<SumDraft>);
const core::JsonRecord<FormulaDraft>& json_record(core::JsonType<FormulaDraft>);
const core::JsonRecord<ViewPatch>& json_record(core::JsonType<ViewPatch>);

}  // namespace kelvra::app

namespace kelvra::core {

// Exactly four numbers. Short arrays and other values name "an array of
// length 4"; a longer array fails after its first four elements have read.
template <>
struct JsonCodec<app::ViewBounds> {
  static bool read(const JsonNode& node, JsonReadContext& context, app::ViewBounds& out);
  static void write_text(const app::ViewBounds& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const app::ViewBounds& value);
};

}  // namespace kelvra::core

namespace kelvra::app {

nlohmann::json wire_write_integer_context_value(const IntegerContext& context);
nlohmann::json wire_write_sequence_context_value(const SequenceContext& context);
nlohmann::json wire_write_input_binding_value(const InputBinding& binding);
nlohmann::json wire_write_binding_value(const ValueBinding& binding);
nlohmann::json wire_write_sequence_parameter_value(const SequenceParameter& parameter);
nlohmann::json wire_write_sequence_binding_value(const SequenceBinding& binding);
nlohmann::json wire_write_integer_specification_value(const IntegerSpecification& specification);
nlohmann::json wire_write_named_input_value(const NamedInput& input);

// The stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_integer_context_json(const IntegerContext& context);
core::JsonResult<std::string> wire_write_sequence_context_json(const SequenceContext& context);
core::JsonResult<std::string> wire_write_input_binding_json(const InputBinding& binding);
core::JsonResult<std::string> wire_write_binding_json(const ValueBinding& binding);
core::JsonResult<std::string> wire_write_sequence_parameter_json(const SequenceParameter& parameter);
core::JsonResult<std::string> wire_write_sequence_binding_json(const SequenceBinding& binding);

core::JsonResult<IntegerContext> wire_read_integer_context_json(std::string_view text);
core::JsonResult<SequenceContext> wire_read_sequence_context_json(std::string_view text);
core::JsonResult<ValueBinding> wire_read_input_binding_binding_value(const nlohmann::json& value);
core::JsonResult<ValueBinding> wire_read_input_binding_binding_json(std::string_view text);
core::JsonResult<SequenceBinding> wire_read_symbol_binding_value(const nlohmann::json& value);
core::JsonResult<SequenceBinding> wire_read_symbol_binding_json(std::string_view text);
core::JsonResult<ViewPatch> wire_read_view_patch_value(const nlohmann::json& value);

// Key positions in declared order. The contexts skip other keys (answering
// the field count); an input binding, a view patch and a formula draft
// refuse them with the unknown-field failure.
std::size_t wire_read_integer_context_field(std::string_view key);
std::size_t wire_read_sequence_context_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_input_binding_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_view_patch_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_formula_draft_field(std::string_view key);

}  // namespace kelvra::app
