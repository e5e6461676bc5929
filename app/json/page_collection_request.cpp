/*
 * Fills the one edit record that the page collection commands share, reading every member
 * whichever command sent the payload.
 */
#include "app/json/page_collection_request.h"

#include "app/json/command_arguments.h"
#include "core/json/member.h"

namespace kelvra::app {

PageCollectionEdit read_page_collection_edit(const nlohmann::json& payload) {
  // Designated initializers must follow the order in which PageCollectionEdit declares its fields,
  // so reordering the struct means reordering this list.
  return PageCollectionEdit{
      .page_id = core::json_optional_text(payload, "pageId"),
      .base_page_version_id = given_member(payload, "basePageVersionId"),
      .retake_page_id = given_member(payload, "retakePageId"),
      .page_ids = given_member(payload, "pageIds"),
      .quarter_turns = core::json_as_unsigned(core::json_member_or_null(payload, "quarterTurns")),
      .import_id = core::json_optional_text(payload, "importId"),
      .publication_token = core::json_optional_text(payload, "publicationToken"),
  };
}

}  // namespace kelvra::app
