#pragma once

// The page records: a photographed image, the versions of each page, the
// notebook's ordered page list, the text read from a page version and the
// review view. Stored text (the data columns of image_assets, page_versions,
// page_collections, page_reading_versions and page_review_state) keeps the
// declared order; values reach the front end with sorted keys.
//
//   ImageAsset       id, notebookId, sha256, mime, byteLength, width, height,
//                    leftOut (written only when true; absent reads as false)
//   PageVersion      id, pageId, notebookId, parentVersionId (null when none),
//                    originalAssetId, name, origin, createdAt
//   PageEntry        pageId, pageVersionId, quarterTurns
//   PageCollection   id, notebookId, parentId (null when none), entries
//   PageReading      id, notebookId, pageVersionId, extractionId, parentId
//                    (both null when none), text, corrected
//   PageReviewState  id, selectedPageId (null when none), sourceMode,
//                    interpretationMode, passages
//
// PageReviewState and its passages (PagePassage, ink_json.h) refuse keys they
// do not know, because the review view also arrives whole from the front end;
// the other records skip them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/ink_json.h"
#include "core/json/codec.h"

namespace kelvra::app {

// One stored image; its bytes live beside the record in the same row.
struct ImageAsset {
  std::string id;
  std::string notebook_id;
  std::string sha256;
  std::string mime;
  std::uint64_t byte_length = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The bytes were dropped when a copy of the store was made without
  // photographs; the sizes still describe the original.
  bool left_out = false;

  friend bool operator==(const ImageAsset&, const ImageAsset&) = default;
};

// One version of one page; versions of a page chain through the parent.
struct PageVersion {
  std::string id;
  std::string page_id;
  std::string notebook_id;
  std::optional<std::string> parent_version_id;
  std::string original_asset_id;
  std::string name;
  std::string origin;  // the text the creating command supplied, kept unchanged
  std::string created_at;

  friend bool operator==(const PageVersion&, const PageVersion&) = default;
};

// One page of a collection. The codec takes any 8-bit rotation; the page
// store keeps it within 0 to 3.
struct PageEntry {
  std::string page_id;
  std::string page_version_id;
  std::uint8_t quarter_turns = 0;

  friend bool operator==(const PageEntry&, const PageEntry&) = default;
};

// One revision of the notebook's ordered page list.
struct PageCollection {
  std::string id;
  std::string notebook_id;
  std::optional<std::string> parent_id;
  std::vector<PageEntry> entries;  // display order

  friend bool operator==(const PageCollection&, const PageCollection&) = default;
};

// One version of the text of one page version.
struct PageReading {
  std::string id;
  std::string notebook_id;
  std::string page_version_id;
  std::optional<std::string> extraction_id;
  std::optional<std::string> parent_id;
  std::string text;
  bool corrected = false;  // the student typed this text

  friend bool operator==(const PageReading&, const PageReading&) = default;
};

// One revision of the notebook's review view. The modes are plain texts
// here; the page store decides which it accepts.
struct PageReviewState {
  std::string id;
  std::optional<std::string> selected_page_id;
  std::string source_mode;
  std::string interpretation_mode;
  std::vector<PagePassage> passages;

  friend bool operator==(const PageReviewState&, const PageReviewState&) = default;
};

const core::JsonRecord<ImageAsset>& json_record(core::JsonType<ImageAsset>);
const core::JsonRecord<PageVersion>& json_record(core::JsonType<PageVersion>);
const core::JsonRecord<PageEntry>& json_record(core::JsonType<PageEntry>);
const core::JsonRecord<PageCollection>& json_record(core::JsonType<PageCollection>);
const core::JsonRecord<PageReading>& json_record(core::JsonType<PageReading>);
const core::JsonRecord<PageReviewState>& json_record(core::JsonType<PageReviewState>);

core::JsonResult<std::string> wire_write_page_collection_json(const PageCollection& collection);
core::JsonResult<std::string> wire_write_page_review_state_json(const PageReviewState& state);

}  // namespace kelvra::app
