#pragma once

// The whole stored state of one notebook as one JSON document, for the
// front end's export: the notebook header, every record of every table, the
// heads that say which version is current and the editing position. The
// document is a generic JSON object, so its keys (and those of every object
// in it) are written in byte-wise order whatever order they were added in.
// Reading it changes nothing; the reads run one after another on the
// caller's connection under the store lock, without a transaction of their
// own.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The document is held whole, first as a value and then as the text it is
// answered in: it takes up to this many bytes of memory for each byte of the
// stored texts it is made from. A page of strokes takes about 7
// (bench/ink_bench.cpp); records of many small values (a data set's rows, a
// long history of edits) take about twice that.
inline constexpr std::uint64_t kExportDocumentMemoryPerStoredByte = 16;
// The memory one document may take. A larger notebook is refused before any
// of it is read; the archive file (store_write_notebook_archive) streams its
// records and serves a notebook of any size.
inline constexpr std::uint64_t kMaxExportDocumentMemory = 64ULL << 20;

// The bytes of the notebook's stored texts: every text column of its rows in
// every table that keeps rows by notebook, but the command receipts, which
// the document leaves out. Rows are summed by SQLite; none is read here.
Result<std::uint64_t> store_measure_notebook_records(StoreConnection& connection, std::string_view notebook_id);

// The whole-notebook state document; not_found "This notebook is
// unavailable." when there is no such notebook (nothing else is read then),
// export_limit "This notebook is too large to export in one piece." when its
// stored records, with every source revision's list as the document writes
// it whole, times kExportDocumentMemoryPerStoredByte pass
// kMaxExportDocumentMemory (measured before anything is read into memory).
// The first failure ends the read and no partial document is answered.
Result<nlohmann::json> store_read_notebook_export(StoreConnection& connection, std::string_view notebook_id);

// Adds the editing keys (draft and question versions, actions, input origins,
// current drafts, undo position, paper extent, results, requests, tutor
// contexts and message metadata) to `document`. A missing head row of the
// notebook is a storage failure.
Result<void> store_read_editing_export(StoreConnection& connection, std::string_view notebook_id,
                                       nlohmann::json& document);

// One `math_input_origins` row as {mathRevisionId, origin}; the origin is
// passed on as stored JSON. invalid_data when `data` is not JSON.
Result<nlohmann::json> build_math_input_origin_entry(std::string math_id, std::string_view data);

// One `math_results` row as {evaluation, mathRevisionId, result}; a NULL
// evaluation column gives a null evaluation. invalid_data when either text
// is not JSON (the result is judged first).
Result<nlohmann::json> build_math_result_entry(std::string math_id, std::string_view result_json,
                                               const std::optional<std::string>& evaluation_json);

}  // namespace kelvra::app
