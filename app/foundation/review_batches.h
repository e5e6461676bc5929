#pragma once

// A page or a handwritten block is read as one LaTeX text, often an aligned
// block of several statements. Before the student confirms them, the text is
// cut into single statements, one proposed item each, kept together as a
// review batch; the segmentation answer shows such a batch for review.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/json/batch_json.h"

namespace kelvra::app {

// The most statements one review takes; the whole reading stays saved.
inline constexpr std::size_t kMaxReviewStatements = 32;

// The batch of the statements of `text`, in order, each with a scope of its
// own and the same `sources`. review_limit when there are more than
// kMaxReviewStatements; an empty text gives a batch without items.
Result<Batch> review_batch_from_reading(std::string notebook_id, std::optional<std::string> base_document_id,
                                        std::optional<std::string> draft_version_id, std::string_view text,
                                        const std::vector<nlohmann::json>& sources);

// The batch shown for review: one review row per item, read with the
// caller's input at the same position (an empty object past the end).
nlohmann::json segmentation_answer(const Batch& batch, const std::vector<nlohmann::json>& inputs);

}  // namespace kelvra::app
