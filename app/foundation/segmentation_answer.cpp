#include "app/foundation/segmentation_answer.h"

#include <cstddef>
#include <string>
#include <utility>

#include "app/foundation/scalar/review_helpers.h"
#include "core/json/member.h"

namespace kelvra::app {

nlohmann::json segmentation_answer(const Batch& batch, const std::vector<nlohmann::json>& inputs) {
  std::string draft_text;
  nlohmann::json items = nlohmann::json::array();
  for (std::size_t position = 0; position < batch.items.size(); ++position) {
    const nlohmann::json& item = batch.items[position];
    if (position > 0) draft_text += '\n';
    if (const nlohmann::json* text = core::json_member(item, "text"); text != nullptr && text->is_string()) {
      draft_text += text->get_ref<const std::string&>();
    }
    const nlohmann::json input = position < inputs.size() ? inputs[position] : nlohmann::json::object();
    items.push_back(review_proposed_scalar_item(position, item, input, batch.notebook_id));
  }
  nlohmann::json answer = nlohmann::json::object();
  answer["baseDocumentId"] = batch.base_document_id ? nlohmann::json(*batch.base_document_id) : nlohmann::json();
  answer["batchId"] = batch.id;
  answer["draftText"] = std::move(draft_text);
  answer["draftVersionId"] = batch.draft_version_id ? nlohmann::json(*batch.draft_version_id) : nlohmann::json();
  answer["items"] = std::move(items);
  answer["segmentation"] = "Confirm the role of every line; all source text remains saved.";
  return answer;
}

}  // namespace kelvra::app
