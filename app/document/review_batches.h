#pragma once

// A page or a handwritten block is read as one LaTeX text, often an aligned
// block of several statements. Before the student confirms them, the text is
// cut into single statements, one proposed item each, kept together as a
// review batch.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/batch_json.h"

namespace kelvra::app {

// The most statements one review takes; the whole reading stays saved.
inline constexpr std::size_t kMaxReviewStatements = 32;

// The statements of `text`, in order: its lines once the LaTeX that frames
// or separates statements is cut; review_limit when there are more than
// kMaxReviewStatements.
Result<std::vector<std::string>> review_statements_of(std::string_view text);

// The batch of the statements of `text`, in order, each with a scope of its
// own and the same `sources`. review_limit when there are more than
// kMaxReviewStatements; an empty text gives a batch without items.
Result<Batch> review_batch_from_reading(std::string notebook_id, std::optional<std::string> base_document_id,
                                        std::optional<std::string> draft_version_id, std::string_view text,
                                        const std::vector<nlohmann::json>& sources);

// The next line of a normalised draft worth proposing, taken from the front
// of `rest`, which is left after the line feed that ended it (or empty). A
// line is cut at a line feed (a carriage return before it goes too), trimmed
// of white space, of dollar signs at either end, and of white space again;
// lines with nothing left are passed over. None when `rest` holds no more.
std::optional<std::string> next_draft_line(std::string_view& rest);

// Appends one proposal {text, sources, scopeId} per line to `out`, in order:
// every proposal carries the same `sources` and a scope id of its own, so
// letters of different lines never meet.
void proposed_item_from_line(const std::vector<std::string>& lines, const nlohmann::json& sources,
                             std::vector<nlohmann::json>& out);

}  // namespace kelvra::app
