#pragma once

// A reading cut into a review batch is shown to the student line by line
// before anything is accepted: the segmentation answer.

#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/batch_json.h"

namespace kelvra::app {

// The batch shown for review: one review row per item, read with the
// caller's input at the same position (an empty object past the end).
nlohmann::json segmentation_answer(const Batch& batch, const std::vector<nlohmann::json>& inputs);

}  // namespace kelvra::app
