/*
 * Gathers the members of a view save into one record and refuses nothing: an unusable generation
 * or item id becomes an empty optional for the save to judge.
 */
#include "app/json/view_save_request.h"

#include "app/json/command_arguments.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app {

InvestigationViewSave read_investigation_view_save(const nlohmann::json& payload) {
  const nlohmann::json* generation = core::json_member(payload, "generation");
  // The text size covers the whole payload, including members not read here.
  return InvestigationViewSave{
      .generation = generation != nullptr ? core::json_as_unsigned(*generation) : std::nullopt,
      .review_draft = given_member(payload, "reviewDraft"),
      .item_view = given_member(payload, "itemView"),
      .item_id = core::json_optional_text(payload, "itemId"),
      .text_size = core::json_value_text_size(payload),
  };
}

}  // namespace kelvra::app
