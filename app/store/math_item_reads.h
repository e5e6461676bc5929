#pragma once

// The reads behind the notebook's item and working-step panels: one item
// version with its context, what the context assumes and whether the item
// stands in the current document; one working step with its evidence and
// conclusion; and pages of item and step summaries of any document version.
// Nothing is written.

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/math_records_request.h"
#include "app/store/sql.h"

namespace kelvra::app {

// Entries of one page of item or step summaries.
inline constexpr std::size_t kMathRecordsPageSize = 50;
// The largest cursor a page is asked from: the listings show the first three
// pages of a document.
inline constexpr std::size_t kMathRecordsCursorMax = 100;

// Answers one of the reads of math records (MathRecordsRead) from a read request (`notebookId` always;
// `versionId`, `stepId` or `documentId`, and `cursor` for the listings).
Result<nlohmann::json> store_read_math_records(StoreConnection& connection, MathRecordsRead read,
                                               const MathRecordsRequest& request);

// Whether a step's algebra evidence was made against what the document still
// holds: the functions-geometry family names item, construction and scope
// versions that must all still be listed; any other family names one scope
// version that must be among the document's algebra scopes. Without a
// document, false.
bool connected_evidence_is_current(const std::optional<Document>& document, const nlohmann::json& algebra);

}  // namespace kelvra::app
