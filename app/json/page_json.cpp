/*
 * Declares which JSON key belongs to which member of the page records and hands these tables to
 * the shared codec. The codec reaches a table through the json_record overload picked by the
 * JsonType argument, which carries a type and no data. Reading and writing work from the same
 * table, so a changed key or order alters both the stored text and what can be read back.
 */
#include "app/json/page_json.h"

#include "core/json/codec.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;

const core::JsonRecord<ImageAsset>& json_record(core::JsonType<ImageAsset>) {
  // The table is built on the first call and lives until the program ends, so the returned
  // reference stays valid. The order of the fields is the order in stored text and also the
  // position in the array form, where the first item fills id and the second notebookId.
  static const core::JsonRecord<ImageAsset> record(
      "ImageAsset", JsonUnknownKeys::Skip,
      {json_field<&ImageAsset::id>("id"), json_field<&ImageAsset::notebook_id>("notebookId"),
       json_field<&ImageAsset::sha256>("sha256"), json_field<&ImageAsset::mime>("mime"),
       json_field<&ImageAsset::byte_length>("byteLength"), json_field<&ImageAsset::width>("width"),
       json_field<&ImageAsset::height>("height"),
       json_field<&ImageAsset::left_out>("leftOut", core::kJsonLeftOutWhenFalse)});
  return record;
}

const core::JsonRecord<PageVersion>& json_record(core::JsonType<PageVersion>) {
  // An optional member needs no field option: without parentVersionId the key reads as null, and
  // an empty one is written as null.
  static const core::JsonRecord<PageVersion> record(
      "PageVersion", JsonUnknownKeys::Skip,
      {json_field<&PageVersion::id>("id"), json_field<&PageVersion::page_id>("pageId"),
       json_field<&PageVersion::notebook_id>("notebookId"),
       json_field<&PageVersion::parent_version_id>("parentVersionId"),
       json_field<&PageVersion::original_asset_id>("originalAssetId"), json_field<&PageVersion::name>("name"),
       json_field<&PageVersion::origin>("origin"), json_field<&PageVersion::created_at>("createdAt")});
  return record;
}

const core::JsonRecord<PageEntry>& json_record(core::JsonType<PageEntry>) {
  static const core::JsonRecord<PageEntry> record(
      "PageEntry", JsonUnknownKeys::Skip,
      {json_field<&PageEntry::page_id>("pageId"), json_field<&PageEntry::page_version_id>("pageVersionId"),
       json_field<&PageEntry::quarter_turns>("quarterTurns")});
  return record;
}

const core::JsonRecord<PageCollection>& json_record(core::JsonType<PageCollection>) {
  // The items of entries are read and written through the PageEntry table above.
  static const core::JsonRecord<PageCollection> record(
      "PageCollection", JsonUnknownKeys::Skip,
      {json_field<&PageCollection::id>("id"), json_field<&PageCollection::notebook_id>("notebookId"),
       json_field<&PageCollection::parent_id>("parentId"), json_field<&PageCollection::entries>("entries")});
  return record;
}

const core::JsonRecord<PageReading>& json_record(core::JsonType<PageReading>) {
  // corrected has no default for reading, so a missing key is an error although the struct starts
  // at false.
  static const core::JsonRecord<PageReading> record(
      "PageReading", JsonUnknownKeys::Skip,
      {json_field<&PageReading::id>("id"), json_field<&PageReading::notebook_id>("notebookId"),
       json_field<&PageReading::page_version_id>("pageVersionId"),
       json_field<&PageReading::extraction_id>("extractionId"), json_field<&PageReading::parent_id>("parentId"),
       json_field<&PageReading::text>("text"), json_field<&PageReading::corrected>("corrected")});
  return record;
}

const core::JsonRecord<PageReviewState>& json_record(core::JsonType<PageReviewState>) {
  // Refuse turns an undeclared key such as `note` into an error, so a new member must be declared
  // here before a sender may include its key.
  static const core::JsonRecord<PageReviewState> record(
      "PageReviewState", JsonUnknownKeys::Refuse,
      {json_field<&PageReviewState::id>("id"), json_field<&PageReviewState::selected_page_id>("selectedPageId"),
       json_field<&PageReviewState::source_mode>("sourceMode"),
       json_field<&PageReviewState::interpretation_mode>("interpretationMode"),
       json_field<&PageReviewState::passages>("passages")});
  return record;
}

core::JsonResult<std::string> wire_write_page_collection_json(const PageCollection& collection) {
  return core::write_json_text(collection);
}
core::JsonResult<std::string> wire_write_page_review_state_json(const PageReviewState& state) {
  return core::write_json_text(state);
}

}  // namespace kelvra::app
