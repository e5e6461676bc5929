/*
 * Ties the stored sequence context, its parameters and the patch of the sequence view to their
 * JSON. Each struct has a static table of keys, which the generic readers, writers and key
 * matchers behind the wire functions work from; the plot bounds have a codec of their own, being a
 * bare array of numbers. Field order in a table matters: it is the order of the written text, of
 * the array form and of the positions the key matchers answer. Contexts skip keys they do not
 * know, while patches, drafts, parameters and bindings refuse them.
 */
#include "app/json/sequences_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

constexpr std::size_t kViewBoundsLength = 4;  // left, right, bottom, top
constexpr std::string_view kViewBoundsExpecting = "an array of length 4";

}  // namespace

// The order of the checks decides which failure is reported: wrong kind, too few elements, a bad
// number among the first four, too many elements, then broken input. For [-10,10,"a",5,1] the bad
// third element is reported and not the length of 5. Elements read before a failure stay in `out`.
bool JsonCodec<app::ViewBounds>::read(const JsonNode& node, JsonReadContext& context, app::ViewBounds& out) {
  // A broken array is let through here, so that the elements it does hold are judged first.
  if (node.is_broken() && node.kind() != JsonNode::Kind::Array) return context.fail_broken();
  const auto* array = std::get_if<JsonArray>(&node.storage);
  if (array == nullptr) return context.fail_type(node, kViewBoundsExpecting);
  const std::size_t length = array->items.size();
  if (length < kViewBoundsLength) {
    // The length of a broken array does not tell how long it was meant to be, so the break is
    // reported instead.
    if (array->broken) return context.fail_broken();
    return context.fail("invalid length " + std::to_string(length) + ", expected " +
                        std::string(kViewBoundsExpecting));
  }
  for (std::size_t i = 0; i < kViewBoundsLength; ++i) {
    if (!JsonDoubleCodec::read(array->items[i], context, out.values[i])) return false;
  }
  if (length > kViewBoundsLength) {
    return context.fail("invalid length " + std::to_string(length) + ", expected fewer elements in array");
  }
  // Four good numbers are not enough when the array itself is broken after them.
  return !array->broken || context.fail_broken();
}

void JsonCodec<app::ViewBounds>::write_text(const app::ViewBounds& value, JsonTextWriter& writer) {
  writer.open('[');
  for (const double bound : value.values) {
    writer.comma_if_needed();
    JsonDoubleCodec::write_text(bound, writer);
  }
  writer.close(']');
}

// The bounds stay doubles, so a bound sent as 10 is written as 10.0.
nlohmann::json JsonCodec<app::ViewBounds>::write_value(const app::ViewBounds& value) {
  nlohmann::json out = nlohmann::json::array();
  for (const double bound : value.values) out.push_back(bound);
  return out;
}

}  // namespace kelvra::core

namespace kelvra::app {

using core::json_field;
using core::json_variant;
using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;

namespace {

// Draft texts not sent are empty, and an array form may stop early.
constexpr JsonFieldOptions kDraftText = core::kJsonDefaulted;

}  // namespace

const core::JsonTaggedFamily<SequenceBinding>& json_tagged(core::JsonType<SequenceBinding>) {
  // A local binding without `value` reads as one holding none: {"kind":"local"} is written back
  // with a null value. The array form puts the kind first, as in ["local",null].
  static const core::JsonTaggedFamily<SequenceBinding> family(
      "Binding", {
                     json_variant("local", "Local", JsonUnknownKeys::Refuse,
                                  {json_field<&binding::ExactLocal::value>("value")}),
                     json_variant("scalar", "Scalar", JsonUnknownKeys::Refuse,
                                  {json_field<&binding::Scalar::symbol_id>("symbolId")}),
                 });
  return family;
}

const core::JsonRecord<SequenceParameter>& json_record(core::JsonType<SequenceParameter>) {
  // Other optional members, such as parentId in the context, read as none when their key is
  // missing; `binding` does not, and leaving it out fails.
  static const core::JsonRecord<SequenceParameter> record(
      "Parameter", JsonUnknownKeys::Refuse,
      {json_field<&SequenceParameter::symbol_id>("symbolId"), json_field<&SequenceParameter::name>("name"),
       // Always written; null stands for a parameter without a value, which
       // a stored context may hold.
       json_field<&SequenceParameter::binding>("binding", {JsonPresence::Required, JsonOmit::Never})});
  return record;
}

const core::JsonRecord<SequenceContext>& json_record(core::JsonType<SequenceContext>) {
  using C = SequenceContext;
  // These positions are what wire_read_sequence_context_field answers: id is 0 and parameters is
  // 6. Stored texts are written in this order, so moving a field changes them.
  static const core::JsonRecord<C> record(
      "SequenceContext", JsonUnknownKeys::Skip,
      {json_field<&C::id>("id"), json_field<&C::notebook_id>("notebookId"), json_field<&C::scope_id>("scopeId"),
       json_field<&C::parent_id>("parentId"), json_field<&C::profile>("profile"),
       json_field<&C::scalar_scope>("scalarScope"), json_field<&C::parameters>("parameters")});
  return record;
}

const core::JsonRecord<WindowDraft>& json_record(core::JsonType<WindowDraft>) {
  // A key left out gives an empty text, but null is refused, since the member is a plain string.
  static const core::JsonRecord<WindowDraft> record(
      "WindowDraft", JsonUnknownKeys::Refuse,
      {json_field<&WindowDraft::from>("from", kDraftText), json_field<&WindowDraft::count>("count", kDraftText)});
  return record;
}

const core::JsonRecord<SumDraft>& json_record(core::JsonType<SumDraft>) {
  static const core::JsonRecord<SumDraft> record(
      "SumDraft", JsonUnknownKeys::Refuse,
      {json_field<&SumDraft::from>("from", kDraftText), json_field<&SumDraft::count>("count", kDraftText)});
  return record;
}

const core::JsonRecord<FormulaDraft>& json_record(core::JsonType<FormulaDraft>) {
  static const core::JsonRecord<FormulaDraft> record(
      "FormulaDraft", JsonUnknownKeys::Refuse,
      {json_field<&FormulaDraft::claim>("claim", kDraftText),
       json_field<&FormulaDraft::candidate>("candidate", kDraftText),
       json_field<&FormulaDraft::scope>("scope", kDraftText), json_field<&FormulaDraft::from>("from", kDraftText),
       json_field<&FormulaDraft::count>("count", kDraftText)});
  return record;
}

const core::JsonRecord<ViewPatch>& json_record(core::JsonType<ViewPatch>) {
  using P = ViewPatch;
  // In the array form all twelve positions must be there, with null for no change; only the drafts
  // inside may stop early.
  static const core::JsonRecord<P> record(
      "ViewPatch", JsonUnknownKeys::Refuse,
      {json_field<&P::lens>("lens"), json_field<&P::compare>("compare"),
       json_field<&P::comparison_view>("comparisonView"), json_field<&P::window>("window"),
       json_field<&P::selection>("selection"), json_field<&P::bounds>("bounds"),
       json_field<&P::sum_draft>("sumDraft"), json_field<&P::formula_draft>("formulaDraft"),
       json_field<&P::parameter_draft>("parameterDraft"), json_field<&P::scroll_top>("scrollTop"),
       json_field<&P::stems>("stems"), json_field<&P::comparison_items>("comparisonItems")});
  return record;
}

nlohmann::json wire_write_sequence_context_value(const SequenceContext& context) {
  return core::write_json_value(context);
}

core::JsonResult<std::string> wire_write_sequence_context_json(const SequenceContext& context) {
  return core::write_json_text(context);
}

core::JsonResult<SequenceContext> wire_read_sequence_context_json(std::string_view text) {
  return core::read_json_text<SequenceContext>(text);
}

core::JsonResult<ViewPatch> wire_read_view_patch_value(const nlohmann::json& value) {
  return core::read_json_value<ViewPatch>(value);
}

// Needs no JsonResult, since an unknown key is an answer here and not a failure.
std::size_t wire_read_sequence_context_field(std::string_view key) {
  return core::skipping_record_field<SequenceContext>(key);
}

core::JsonResult<std::size_t> wire_read_view_patch_field(std::string_view key) {
  return core::match_json_record_field<ViewPatch>(key);
}

core::JsonResult<std::size_t> wire_read_formula_draft_field(std::string_view key) {
  return core::match_json_record_field<FormulaDraft>(key);
}

}  // namespace kelvra::app
