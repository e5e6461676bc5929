#pragma once

// Where the text of a reviewed table comes from, and the stored original its
// accepted rows point to. A table arrives as an uploaded file staged as an
// import, as the current expression draft, or as text typed into the
// request. The text is chosen once, so that a table typed over the draft is
// both what the rows are read from and what is sealed as their original.
// Nothing is stored here: sealing typed text adds records to the caller's
// change.

#include <string>

#include "app/errors.h"
#include "app/json/data_request.h"
#include "app/store/document_change.h"
#include "app/store/item_review_store.h"
#include "core/budget.h"
#include "core/data/delimited_table.h"

namespace kelvra::app {

// The source id rows read from typed or draft text carry.
inline constexpr std::string_view kTypedPreviewSourceId = "typed-preview";
// The name of an original sealed from typed or draft text.
inline constexpr std::string_view kTypedTableName = "Typed table";

// A table as read, with the source id its rows carry: the request's
// `importId` when a text, else kTypedPreviewSourceId.
struct DataTableSource {
  core::data::ParsedTable table;
  std::string source_id;
};

// The table of `request`, by the first rule that applies: a non-null
// `importId` reads the staged import's bytes ("Finish uploading this
// original." when the input holds none); `fromDraft` true reads the
// request's `text` when a text, else the current draft's; otherwise the
// request's `text`, which must be a text ("Bring a table into Review.").
// The delimiter is the first character of a non-empty text `delimiter`,
// else the comma; `header` counts only as a boolean, else true. The reader
// asks `is_canceled` as it goes; its refusals keep their code and message.
Result<DataTableSource> read_data_table_source(const ItemReviewInput& input, const DataRequest& request,
                                               const core::OutsideCancelHook& is_canceled);

// The asset id accepted rows point to. With an import in the input: its
// `assetId` once it is "sealed" (else "Seal the original import before
// acceptance."). Otherwise the text read_data_table_source reads (the
// empty text when the request gives none) is sealed as a new asset named
// kTypedTableName, cut into chunks of kDataImportChunkMaxBytes bytes, and
// the asset and its chunks join `writes`; an empty text is an asset of no
// chunk.
Result<std::string> seal_data_source_origin(const ItemReviewInput& input, const DataRequest& request,
                                            DataRecordWrites& writes);

}  // namespace kelvra::app
