#pragma once

// Review batches of proposed math items, and the readers of item references
// that other stored records use for their references.
//
//   Batch  id, notebookId, baseDocumentId (null), draftVersionId (null), items, createdAt
//
// Every key is written; a batch skips keys it does not know. The items are
// kept as the JSON the review wrote: the scalar item review reads them when
// the batch is accepted.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/question_context_json.h"
#include "core/json/codec.h"

namespace kelvra::app {

// One review batch, a row of math_review_batches.
struct Batch {
  std::string id;
  std::string notebook_id;
  std::optional<std::string> base_document_id;  // the document version the review was made against
  std::optional<std::string> draft_version_id;  // the draft version the review was made against
  std::vector<nlohmann::json> items;
  std::string created_at;  // as written; no format is checked

  friend bool operator==(const Batch&, const Batch&) = default;
};

const core::JsonRecord<Batch>& json_record(core::JsonType<Batch>);

core::JsonResult<std::string> wire_write_batch_json(const Batch& batch);

// Readers of one whole stored text.
core::JsonResult<Batch> wire_parse_batch(std::string_view text);
core::JsonResult<ItemRef> wire_read_item_ref_json(std::string_view text);
core::JsonResult<std::vector<ItemRef>> wire_read_item_ref_list_json(std::string_view text);
// null reads as no reference.
core::JsonResult<std::optional<ItemRef>> wire_read_optional_item_ref_json(std::string_view text);

}  // namespace kelvra::app
