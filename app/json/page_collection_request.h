#pragma once

// The payload of the page commands that change the collection of pages
// (finish_page_import, reorder_pages, rotate_page, remove_page), read once
// where the command arrives. Reading never fails: each command refuses a
// member at its own step and in its own words.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "app/json/page_command_json.h"
#include "core/json/json_box.h"

namespace kelvra::app {

struct PageCollectionEdit {
  // "pageId" when it is text: the page acted on.
  std::optional<std::string> page_id;
  // "basePageVersionId" and "retakePageId" when they are given at all, as
  // given: a retake's target is compared with the one its import keeps.
  std::optional<core::JsonBox> base_page_version_id;
  std::optional<core::JsonBox> retake_page_id;
  // "pageIds" when it is given at all, as given: the new order.
  std::optional<core::JsonBox> page_ids;
  // "quarterTurns" when it is a whole number 0 or more.
  std::optional<std::uint64_t> quarter_turns;
  // "importId" and "publicationToken" when they are text.
  std::optional<std::string> import_id;
  std::optional<std::string> publication_token;
};

// The record of `payload`; a payload that is not an object names nothing.
PageCollectionEdit read_page_collection_edit(const nlohmann::json& payload);

// The four commands that change the collection, each its own record of the
// same edit, so the store applies each by its record alone.
struct FinishPageImportEdit {
  PageCollectionEdit edit;
};
struct ReorderPagesEdit {
  PageCollectionEdit edit;
};
struct RotatePageEdit {
  PageCollectionEdit edit;
};
struct RemovePageEdit {
  PageCollectionEdit edit;
};

// The payload of one page command of the notebook, as its row of the
// store's page kinds reads it: save_page_reading, adopt_page_extraction,
// save_page_review_state and prepare_page_draft into their own records, the
// collection's commands into their edits.
using PageCommandPayload =
    std::variant<SavePageReadingArguments, AdoptPageExtractionArguments, SavePageReviewStateArguments,
                 PreparePageDraftArguments, FinishPageImportEdit, ReorderPagesEdit, RotatePageEdit, RemovePageEdit>;

// The reader of a page command's payload into its record: `Read`, a reader
// of the record's own, or, for a collection's command, the edit it holds.
template <typename Record, auto Read>
PageCommandPayload read_page_command_payload(const nlohmann::json& payload) {
  return Record{Read(payload)};
}

}  // namespace kelvra::app
