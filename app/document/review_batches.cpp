#include "app/document/review_batches.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "core/text/replace.h"
#include "core/text/trim.h"

namespace kelvra::app {

namespace {

// The LaTeX that frames or separates statements, each turned into a line
// break in this order. Every pass is linear: a reading can be long.
constexpr std::array<std::string_view, 8> kStatementFrames = {
    "\\begin{aligned}", "\\end{aligned}", "\\begin{align}", "\\end{align}", "\\[", "\\]", "\\(", "\\)"};

bool review_is_dollar(char32_t c) { return c == U'$'; }

}  // namespace

Result<std::vector<std::string>> review_statements_of(std::string_view text) {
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
  return statements;
}

Result<Batch> review_batch_from_reading(std::string notebook_id, std::optional<std::string> base_document_id,
                                        std::optional<std::string> draft_version_id, std::string_view text,
                                        const std::vector<nlohmann::json>& sources) {
  auto statements = review_statements_of(text);
  if (!statements) return std::unexpected(std::move(statements.error()));
  Batch batch;
  batch.id = new_uuid_text();
  batch.notebook_id = std::move(notebook_id);
  batch.base_document_id = std::move(base_document_id);
  batch.draft_version_id = std::move(draft_version_id);
  proposed_item_from_line(*statements, nlohmann::json(sources), batch.items);
  return batch;
}

std::optional<std::string> next_draft_line(std::string_view& rest) {
  while (!rest.empty()) {
    const std::size_t feed = rest.find('\n');
    std::string_view piece = rest.substr(0, feed);
    rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
    if (feed != std::string_view::npos && piece.ends_with('\r')) piece.remove_suffix(1);

    const std::u32string scalars = core::utf8_to_scalars(piece);
    std::u32string_view kept = core::trim_unicode_white_space(scalars);
    while (!kept.empty() && review_is_dollar(kept.front())) kept.remove_prefix(1);
    while (!kept.empty() && review_is_dollar(kept.back())) kept.remove_suffix(1);
    kept = core::trim_unicode_white_space(kept);
    if (!kept.empty()) return core::scalars_to_utf8(kept);
  }
  return std::nullopt;
}

void proposed_item_from_line(const std::vector<std::string>& lines, const nlohmann::json& sources,
                             std::vector<nlohmann::json>& out) {
  for (const std::string& line : lines) {
    out.push_back(nlohmann::json{{"text", line}, {"sources", sources}, {"scopeId", new_uuid_text()}});
  }
}

}  // namespace kelvra::app
