/*
 * Defines the one record that both writes and reads a probability context, and wraps the shared
 * codec around it for text and for generic values. Text keeps the declared order of the fields,
 * and the array form depends on that order too. Bindings are read through their own types, and the
 * review answer, which is only written, is put together key by key.
 */
#include "app/json/probability_context_json.h"

#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/json/name_match.h"
#include "core/probability/specification_json.h"

namespace kelvra::app {

using core::json_field;
using core::JsonUnknownKeys;

// The record is built on the first call and lives until the program ends, so the returned
// reference stays valid. Moving a field changes the written text, the array form and the positions
// given by `wire_read_probability_context_field`.
const core::JsonRecord<ProbabilityContext>& json_record(core::JsonType<ProbabilityContext>) {
  using C = ProbabilityContext;
  // copiedFrom comes first, yet an array may leave it out: an empty array
  // then fails at the id, the first element it must hold.
  static const core::JsonRecord<C> record(
      "ProbabilityContext", JsonUnknownKeys::Skip,
      {json_field<&C::copied_from>("copiedFrom", core::kJsonLeftOutWhenAbsent), json_field<&C::id>("id"),
       json_field<&C::notebook_id>("notebookId"), json_field<&C::scope_id>("scopeId"),
       json_field<&C::parent_id>("parentId"), json_field<&C::profile>("profile"),
       json_field<&C::scalar_scope>("scalarScope"), json_field<&C::bindings>("bindings")});
  return record;
}

nlohmann::json wire_write_probability_context_value(const ProbabilityContext& context) {
  return core::write_json_value(context);
}

nlohmann::json wire_write_probability_review_answer_value(const ProbabilityReviewAnswer& answer) {
  const ReviewedProbabilityItem& review = answer.review;
  // Keys and values alternate here. The law preview and the values are taken out of their boxes
  // with `*`, and a review without a document still has its `baseDocumentId` key, as null.
  return core::json_object_of(
      "authoredText", review.authored_text, "baseDocumentId", core::json_text_or_null(answer.base_document_id),
      "baseDraftId", answer.base_draft_id, "context", wire_write_probability_context_value(review.context),
      "lawPreview", *answer.law_preview, "notation", answer.notation, "specification",
      core::wire_write_probability_specification_value(review.specification), "values", *review.values);
}

core::JsonResult<std::string> wire_write_probability_context_json(const ProbabilityContext& context) {
  return core::write_json_text(context);
}

core::JsonResult<ProbabilityContext> wire_read_probability_context_json(std::string_view text) {
  return core::read_json_text<ProbabilityContext>(text);
}

core::JsonResult<ProbabilityContext> wire_read_probability_context_value(const nlohmann::json& value) {
  return core::read_json_value<ProbabilityContext>(value);
}

core::JsonResult<InputBinding> wire_read_probability_input_binding_value(const nlohmann::json& value) {
  return core::read_json_value<InputBinding>(value);
}

core::JsonResult<ValueBinding> wire_read_probability_binding_json(std::string_view text) {
  return core::read_json_text<ValueBinding>(text);
}

core::JsonResult<ValueBinding> wire_read_probability_binding_value(const nlohmann::json& value) {
  return core::read_json_value<ValueBinding>(value);
}

std::size_t wire_read_probability_context_field(std::string_view key) {
  return core::skipping_record_field<ProbabilityContext>(key);
}

}  // namespace kelvra::app
