/*
 * Reads an edit's payload into nested optionals: the outer one is set when the member is given,
 * the inner one when its form is usable.
 */
#include "app/json/ink_edit_request.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "core/json/member.h"

namespace kelvra::app {

InkEditChange read_ink_edit_change(const nlohmann::json& payload) {
  InkEditChange change;
  if (const nlohmann::json* removed = core::json_member(payload, "removeStrokeIds")) {
    change.removed_stroke_ids = read_text_list(*removed);
  }
  if (const nlohmann::json* added = core::json_member(payload, "addStroke")) {
    const std::string* id = added->is_object() ? core::json_text_member(*added, "id") : nullptr;
    // Both branches have the inner optional's type; a bare nullopt would clear the outer one and
    // look like a member not given.
    change.added_stroke_id = id != nullptr ? std::optional<std::string>(*id) : std::nullopt;
  }
  return change;
}

InkEdit read_ink_edit(const nlohmann::json& payload) {
  InkEdit edit;
  edit.change = read_ink_edit_change(payload);
  if (const nlohmann::json* added = core::json_member(payload, "addStroke")) {
    auto stroke = core::read_json_value<Stroke>(*added);
    // An addStroke with a text id and an unknown key fails here, yet its id stays in the change.
    edit.added_stroke = stroke ? std::optional<Stroke>(std::move(*stroke)) : std::nullopt;
  }
  if (const nlohmann::json* listed = core::json_member(payload, "activeStrokeIds")) {
    edit.active_stroke_ids = read_text_list(*listed);
  }
  return edit;
}

}  // namespace kelvra::app
