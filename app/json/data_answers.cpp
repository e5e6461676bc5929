/*
 * Builds the JSON answers about data items by putting together values from the writers of their
 * parts. One function writes the captured context, and both the item view and the empirical model
 * answer embed its result, so they carry the same inputs in the same form. Members that may be
 * absent are written as null and empty lists as [], so an answer's keys do not depend on what was
 * given.
 */
#include "app/json/data_answers.h"

#include <nlohmann/json.hpp>

#include "app/json/item_operation_answer.h"
#include "core/data/data_json.h"
#include "core/data/profile.h"
#include "core/json/codec_value.h"
#include "core/probability/specification_json.h"

namespace kelvra::app {

nlohmann::json write_captured_data_context_value(const CapturedDataContext& captured) {
  // Both arms of the documentId conditional must be json; the empty one is a default json, which
  // is null.
  return {{"context", wire_write_data_context_value(captured.context)},
          {"dataset", wire_write_data_version_value(captured.dataset)},
          {"documentId", captured.document_id ? nlohmann::json(*captured.document_id) : nlohmann::json()},
          {"item", wire_write_item_value(captured.item)},
          {"profile", item_operation_profile_value(core::data::kFiniteDataProfileId)},
          {"sourceRevisionId", captured.source_revision_id}};
}

nlohmann::json write_data_item_view(const DataItemView& view) {
  nlohmann::json inputs = write_captured_data_context_value(view.inputs);
  // A braced list is evaluated left to right, so context, dataset and item are copied out before
  // the last entry moves inputs away. Placed earlier, the move would leave a null value, on which
  // at() throws.
  return nlohmann::json{
      {"capability",
       {{"availableViews", {"data", "distribution", "groups", "relationships", "model", "working", "connections"}},
        {"status", "ready"}}},
      {"context", inputs.at("context")},
      {"dataset", inputs.at("dataset")},
      {"item", inputs.at("item")},
      {"notation", view.inputs.item.authored_text},
      {"specification", core::wire_write_data_specification_value(view.specification)},
      {"inputs", std::move(inputs)}};
}

nlohmann::json write_data_review_answer(const DataReviewAnswer& answer, const DataRequest& request) {
  // Starts as an array because a default json is null and would stay null when there are no rows.
  nlohmann::json rows = nlohmann::json::array();
  for (const core::data::Row& row : answer.rows) rows.push_back(core::wire_write_data_row_value(row));
  return {{"baseDocumentId", answer.base_document_id ? nlohmann::json(*answer.base_document_id) : nlohmann::json()},
          {"baseDraftId", answer.base_draft_id},
          {"importId", *request.import_id},
          {"quality", *answer.quality},
          {"rowCount", answer.row_count},
          {"rows", std::move(rows)},
          {"specification", core::wire_write_data_specification_value(answer.specification)}};
}

nlohmann::json write_empirical_model_answer(const EmpiricalModelAnswer& answer) {
  nlohmann::json bindings = nlohmann::json::array();
  for (const InputBinding& binding : answer.bindings) bindings.push_back(wire_write_input_binding_value(binding));
  // The recipe is an optional around a boxed value, so it is tested first and then dereferenced
  // once for each layer; an absent one becomes null.
  nlohmann::json source_data = {{"item", core::write_json_value(answer.item)},
                                {"contextId", answer.estimated_from.context.id},
                                {"columnId", answer.column_id},
                                {"recipe", answer.request.recipe ? **answer.request.recipe : nlohmann::json()}};
  return {{"specification", core::wire_write_probability_specification_value(answer.specification)},
          {"bindings", std::move(bindings)},
          {"sourceData", std::move(source_data)},
          {"estimatedFrom", write_captured_data_context_value(answer.estimated_from)}};
}

}  // namespace kelvra::app
