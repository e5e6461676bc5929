#pragma once

// A data guide checks its cases against the data item as it was captured
// when the guide started, not against the live notebook, which may have
// moved on since. The guide keeps a snapshot of the item, its context, its
// dataset version and the row chunks of that version; this rebuilds from
// the snapshot alone a workspace the data operations run on unchanged.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"

namespace kelvra::app {

// The workspace of a guide snapshot {item, context, dataset, localChunks
// (chunk id to its rows), sourceRevisionId (optional), model (optional)}:
// the item as the one item version (the item's notebook, no current
// document), the one data context and dataset version, the chunks as the
// loaded rows, the draft "captured", notation "pt" and the source revision
// (empty unless a text). A `model` object is a compared probability
// model's captured context: its item versions follow the data item, its
// scalar context, probability context and group join the workspace's; a
// `model` of another type is ignored. invalid_data "The notebook command or
// stored record is invalid." for a required member that is missing or does
// not read (an absent `localChunks` included); the captured model's own
// refusal for a model that does not read.
Result<MathDocumentState> load_data_guide_context(const nlohmann::json& snapshot);

}  // namespace kelvra::app
