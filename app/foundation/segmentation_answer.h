#pragma once

// A reading cut into a review batch is shown to the student line by line
// before anything is accepted: the segmentation answer. Every family shows
// it in one shape; what differs is how one row is read and the sentence
// that asks for the confirmation.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/batch_json.h"

namespace kelvra::app {

// One review row: the proposal at a position, read with the caller's input
// at the same position (an empty object past the end of the inputs).
using ReviewRowReader =
    std::function<nlohmann::json(std::size_t position, const nlohmann::json& proposal, const nlohmann::json& input)>;

// The batch shown for review: batchId, baseDocumentId, draftVersionId (each
// null when absent), items (one row each), draftText (the proposals' own
// texts joined by line feeds) and the family's segmentation sentence; keys
// sorted.
nlohmann::json batch_review_answer(const Batch& batch, const std::vector<nlohmann::json>& inputs,
                                   const ReviewRowReader& read_row, std::string_view segmentation);

// The same for scalar items; rows without their capability unless
// `with_capability` (review_proposed_scalar_item).
nlohmann::json segmentation_answer(const Batch& batch, const std::vector<nlohmann::json>& inputs,
                                   bool with_capability = true);

// The member `text` of each value, in order: the empty text for a value
// that has none, or one that is no JSON text.
std::vector<std::string> collect_text_members(std::span<const nlohmann::json> values);

}  // namespace kelvra::app
