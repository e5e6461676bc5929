/*
 * Declares the keys of a review batch and reads and writes batches and item references as whole
 * JSON texts. Each function hands back the codec's result, so the caller must check for an error
 * before using the value.
 */
#include "app/json/batch_json.h"

#include "core/json/codec_value.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;

// The two version ids carry no marker, so one that is none is written as null and its key stays in
// the text.
const core::JsonRecord<Batch>& json_record(core::JsonType<Batch>) {
  static const core::JsonRecord<Batch> record(
      "Batch", JsonUnknownKeys::Skip,
      {json_field<&Batch::id>("id"), json_field<&Batch::notebook_id>("notebookId"),
       json_field<&Batch::base_document_id>("baseDocumentId"), json_field<&Batch::draft_version_id>("draftVersionId"),
       json_field<&Batch::items>("items"), json_field<&Batch::created_at>("createdAt")});
  return record;
}

core::JsonResult<std::string> wire_write_batch_json(const Batch& batch) { return core::write_json_text(batch); }

core::JsonResult<Batch> wire_parse_batch(std::string_view text) { return core::read_json_text<Batch>(text); }
core::JsonResult<ItemRef> wire_read_item_ref_json(std::string_view text) {
  return core::read_json_text<ItemRef>(text);
}
// The answer is the complete list or an error; there is no partial list to work with.
core::JsonResult<std::vector<ItemRef>> wire_read_item_ref_list_json(std::string_view text) {
  return core::read_json_text<std::vector<ItemRef>>(text);
}
core::JsonResult<std::optional<ItemRef>> wire_read_optional_item_ref_json(std::string_view text) {
  return core::read_json_text<std::optional<ItemRef>>(text);
}

}  // namespace kelvra::app
