#pragma once

// What one review of proposed math items is made from: the notebook, its
// math document with the document's items, contexts and working steps, the
// draft the proposal comes from, the batch of proposed items and the current
// ink. The store gathers it for a notebook's command
// (app/store/item_review_store.h); the marker holds one for its working's
// document; the family appliers make the review from it alone.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/json/ink_json.h"
#include "app/json/notebook_json.h"
#include "core/json/json_box.h"

namespace kelvra::app {

struct ItemReviewInput {
  NotebookSummary notebook;
  // The document with its items, scalar contexts and steps, the draft, the
  // batch (stored, or prepared now with a new id and not yet stored), the
  // notation, and the current math revision of a notebook without a
  // document.
  MathDocumentState state;
  SourceRevision ink_source;  // the notebook's current ink; its id is also the state's source revision
  // The staged upload a data command names by `importId`: the bytes of its
  // file and its import record (the import store's JSON); none otherwise.
  // The data items' contexts, versions and rows are in the state.
  std::optional<std::vector<std::uint8_t>> data_import_bytes;
  std::optional<core::JsonBox> data_import;
};

}  // namespace kelvra::app
