/*
 * Builds the JSON shown for a review batch in two passes over its items: one joins their texts
 * into the draft text, the other turns each item into a row through a reader the caller passes in.
 * The scalar-item variant only supplies such a reader and its sentence, so the shape of the answer
 * is set in one place.
 */
#include "app/foundation/segmentation_answer.h"

#include <utility>

#include "app/scalar_items/review_helpers.h"
#include "core/json/argument_codecs.h"
#include "core/json/member.h"

namespace kelvra::app {

nlohmann::json batch_review_answer(const Batch& batch, const std::vector<nlohmann::json>& inputs,
                                   const ReviewRowReader& read_row, std::string_view segmentation) {
  std::string draft_text;
  // An item without text still gives an entry, so line k of the draft text belongs to row k unless
  // a text holds a line feed itself.
  const std::vector<std::string> texts = collect_text_members(batch.items);
  for (std::size_t position = 0; position < texts.size(); ++position) {
    // Texts "a", "" and "b" give "a\n\nb"; an empty last text leaves a line feed at the end.
    if (position > 0) draft_text += '\n';
    draft_text += texts[position];
  }
  nlohmann::json items = nlohmann::json::array();
  for (std::size_t position = 0; position < batch.items.size(); ++position) {
    // The items decide the number of rows; inputs beyond the last item are ignored.
    const nlohmann::json input = position < inputs.size() ? inputs[position] : nlohmann::json::object();
    items.push_back(read_row(position, batch.items[position], input));
  }
  nlohmann::json answer = nlohmann::json::object();
  answer["baseDocumentId"] = core::json_text_or_null(batch.base_document_id);
  answer["batchId"] = batch.id;
  answer["draftText"] = std::move(draft_text);
  answer["draftVersionId"] = core::json_text_or_null(batch.draft_version_id);
  answer["items"] = std::move(items);
  answer["segmentation"] = segmentation;
  return answer;
}

nlohmann::json segmentation_answer(const Batch& batch, const std::vector<nlohmann::json>& inputs,
                                   bool with_capability) {
  // Captures by reference, which holds because the reader is used only during the call below.
  const auto read_row = [&](std::size_t position, const nlohmann::json& proposal, const nlohmann::json& input) {
    return review_proposed_scalar_item(position, core::read_json_record_or_empty<ProposedScalarItem>(proposal),
                                       core::read_json_record_or_empty<ContextInputs>(input), batch.notebook_id,
                                       with_capability);
  };
  return batch_review_answer(batch, inputs, read_row,
                             "Confirm the role of every line; all source text remains saved.");
}

std::vector<std::string> collect_text_members(std::span<const nlohmann::json> values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const nlohmann::json& value : values) {
    const std::string* text = core::json_text_member(value, "text");
    texts.push_back(text != nullptr ? *text : std::string());
  }
  return texts;
}

}  // namespace kelvra::app
