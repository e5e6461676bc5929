#pragma once

// The change an ink edit names when it sends no whole active list, read
// once where the edit arrives: the strokes it takes out and the stroke it
// adds. Reading never fails: a member in a form the edit refuses is kept as
// given in none, so the edit refuses it at its own step.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

struct InkEditChange {
  // "removeStrokeIds" when it is given at all: its texts when it is a list
  // of texts, else none.
  std::optional<std::optional<std::vector<std::string>>> removed_stroke_ids;
  // "addStroke" when it is given at all: its id when it is an object whose
  // "id" is text, else none.
  std::optional<std::optional<std::string>> added_stroke_id;
};

// The record of an edit's `payload`; a payload that is not an object names
// no change.
InkEditChange read_ink_edit_change(const nlohmann::json& payload);

}  // namespace kelvra::app
