#pragma once

// An ink edit's payload, read once: the change an edit names when it sends
// no whole active list (the strokes it takes out and the stroke it adds),
// and the whole edit the store applies (the stroke itself and the whole
// active list beside that change). Reading never fails: a member in a form
// the edit refuses is kept as given in none, so the edit refuses it at its
// own step.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/ink_json.h"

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

struct InkEdit {
  InkEditChange change;
  // "addStroke" when it is given at all (null included): the stroke when it
  // reads as one, else none.
  std::optional<std::optional<Stroke>> added_stroke;
  // "activeStrokeIds" when it is given at all: its texts when it is a list
  // of texts, else none.
  std::optional<std::optional<std::vector<std::string>>> active_stroke_ids;
};

// The record of an edit's `payload`, its change included.
InkEdit read_ink_edit(const nlohmann::json& payload);

}  // namespace kelvra::app
