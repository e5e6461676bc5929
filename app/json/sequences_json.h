#pragma once

// Stored versions of the sequence contexts and their parameters, and the
// keys of the sequence view patch.
//
//   SequenceContext: id, notebookId, scopeId, parentId, profile, scalarScope,
//     parameters. Unknown keys skipped; parentId and scalarScope written as
//     null when absent.
//   SequenceParameter (failures call it "Parameter"): symbolId, name,
//     binding (null: the parameter has no value yet).
//   Binding: the integer inputs' Binding (integers_json.h) with an exact
//     local value (kind "local" {value: rational or null}, "scalar"
//     {symbolId}).
//   ViewPatch and its drafts: every key may be absent; unknown keys refused.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/json/integers_json.h"
#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/rational.h"

namespace kelvra::app {

namespace binding {

// The exact value of a sequence parameter; none until one is given.
struct ExactLocal {
  std::optional<core::BoundedRational> value;
  friend bool operator==(const ExactLocal&, const ExactLocal&) = default;
};

}  // namespace binding

// Where a sequence parameter takes its value (failures: "Binding").
struct SequenceBinding : std::variant<binding::ExactLocal, binding::Scalar> {
  using variant::variant;
};

struct SequenceParameter {
  std::string symbol_id;
  std::string name;
  std::optional<SequenceBinding> binding;  // none: no value yet

  friend bool operator==(const SequenceParameter&, const SequenceParameter&) = default;
};

struct SequenceContext {
  std::string id;
  std::string notebook_id;
  std::string scope_id;
  std::optional<std::string> parent_id;
  core::JsonBox profile;
  std::optional<ScopeRef> scalar_scope;
  std::vector<SequenceParameter> parameters;

  friend bool operator==(const SequenceContext&, const SequenceContext&) = default;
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

const core::JsonTaggedFamily<SequenceBinding>& json_tagged(core::JsonType<SequenceBinding>);
const core::JsonRecord<SequenceParameter>& json_record(core::JsonType<SequenceParameter>);
const core::JsonRecord<SequenceContext>& json_record(core::JsonType<SequenceContext>);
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

nlohmann::json wire_write_sequence_context_value(const SequenceContext& context);

// The stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_sequence_context_json(const SequenceContext& context);

core::JsonResult<SequenceContext> wire_read_sequence_context_json(std::string_view text);
core::JsonResult<ViewPatch> wire_read_view_patch_value(const nlohmann::json& value);

// Key positions in declared order. The context skips other keys (answering
// the field count); a view patch and a formula draft refuse them with the
// unknown-field failure.
std::size_t wire_read_sequence_context_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_view_patch_field(std::string_view key);
core::JsonResult<std::size_t> wire_read_formula_draft_field(std::string_view key);

}  // namespace kelvra::app
