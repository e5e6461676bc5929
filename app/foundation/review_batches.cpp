#include "app/foundation/review_batches.h"

#include <array>
#include <utility>

#include "app/foundation/scalar/review_helpers.h"
#include "app/store/ids.h"
#include "core/json/member.h"
#include "core/text/replace.h"

namespace kelvra::app {

namespace {

// The LaTeX that frames or separates statements, each turned into a line
// break in this order. Every pass is linear: a reading can be long.
constexpr std::array<std::string_view, 8> kStatementFrames = {
    "\\begin{aligned}", "\\end{aligned}", "\\begin{align}", "\\end{align}", "\\[", "\\]", "\\(", "\\)"};

}  // namespace

Result<Batch> review_batch_from_reading(std::string notebook_id, std::optional<std::string> base_document_id,
                                        std::optional<std::string> draft_version_id, std::string_view text,
                                        const std::vector<nlohmann::json>& sources) {
  std::string cut(text);
  for (const std::string_view frame : kStatementFrames) core::replace_every(cut, frame, "\n");
  core::replace_every(cut, "\\\\", "\n");  // the row break
  core::replace_every(cut, "&", "");        // alignment marks
  core::replace_every(cut, "$$", "\n");

  // Each line is trimmed of white space and "$" at both ends, and empty ones
  // are passed over, so the text's own leading and trailing white space
  // needs no pass of its own.
  std::vector<std::string> statements;
  std::string_view rest = cut;
  while (auto line = next_draft_line(rest)) {
    if (statements.size() == kMaxReviewStatements) {
      return std::unexpected(new_app_error(
          "review_limit", "Select at most 32 mathematical items for one review; the complete reading stays saved."));
    }
    statements.push_back(std::move(*line));
  }

  Batch batch;
  batch.id = new_uuid_text();
  batch.notebook_id = std::move(notebook_id);
  batch.base_document_id = std::move(base_document_id);
  batch.draft_version_id = std::move(draft_version_id);
  proposed_item_from_line(statements, nlohmann::json(sources), batch.items);
  return batch;
}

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
