#pragma once

// The views of a data item with its captured material, each a generic JSON
// object (keys sorted) built from the loaded workspace and a request naming
// the item (`item`, optional `contextVersionId`, as find_document_item reads
// them). The item lookup's refusals come first, then those of the captured
// context and dataset lookups (captured.h, versions.h).

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/data_answers.h"
#include "app/json/data_json.h"
#include "app/json/data_request.h"
#include "app/json/math_document_json.h"

namespace kelvra::app {

// Rows and bytes of the row excerpt a data guide is given.
inline constexpr std::size_t kDataGuidePreviewRows = 32;
inline constexpr std::size_t kDataGuidePreviewRowBytes = 32768;

// The captured context of an item already found with its data context and
// that context's dataset version, for callers that looked them up.
CapturedDataContext captured_data_context(const MathDocumentState& workspace, const Item& item,
                                          const DataContext& context, const DataVersion& version);

// The captured context of the request's item. The rows are not read, nor
// the specification.
Result<CapturedDataContext> build_captured_data_context(const MathDocumentState& workspace, const DataRequest& request);

// The answer of reading a data item. The specification's refusals come
// before the captured context is built.
Result<DataItemView> read_data_item_view(const MathDocumentState& workspace, const DataRequest& request);

// Every loaded chunk of the workspace, by chunk id, as the rows' JSON forms:
// the `localChunks` a data guide's check rebuilds its workspace from.
nlohmann::json write_data_guide_chunks(const MathDocumentState& workspace);

// What a data guide works on: the captured context with localChunks (every
// loaded chunk by id), recipe (the request's, {} when absent), and, when the
// request's `model` is an object, model (the captured probability context of
// the model's `item`) and modelMapping (the whole `model`); then rowExcerpt
// (the `rows` of a "data_rows" preview of kDataGuidePreviewRows rows of at
// most kDataGuidePreviewRowBytes bytes under the recipe) and quality (the
// whole "data_quality" result), each engine call on a fresh budget of its
// own.
Result<nlohmann::json> build_data_guide_kernel(const MathDocumentState& workspace, const DataRequest& request);

}  // namespace kelvra::app
