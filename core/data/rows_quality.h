#pragma once

// The two analyses that look at whole rows: a page of the included rows,
// optionally sorted by one column and shortened for a preview table, and
// the quality of every column with the rows that repeat an earlier row.

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "core/data/analysis.h"
#include "core/errors.h"

namespace kelvra::core::data {

// Bounds of one page of rows: the rows it lists, and the bytes of their
// compact JSON text (a first row larger than that is still listed alone, so
// paging always moves on).
inline constexpr std::size_t kRowPageDefaultCount = 100;
inline constexpr std::size_t kRowPageCountLimit = 200;
inline constexpr std::size_t kRowPageBytesMinimum = 4'096;
inline constexpr std::size_t kRowPageBytesLimit = 131'072;
// Texts in a preview show their first 128 characters.
inline constexpr std::size_t kRowPreviewCharacterLimit = 128;
// Invalid cells named per column by the quality answer.
inline constexpr std::size_t kQualityDiagnosticLimit = 32;

// "data_rows": arguments `sort` {columnId, descending}, `offset`, `count`,
// `maxRowBytes`, `preview`; answers {counts, offset, preview, rows, total}.
MathOutcome<nlohmann::json> data_rows(const DataAnalysisInput& input);

// "data_quality": answers {columns, counts, duplicateValueRows}, a column
// entry {columnId, diagnostics, invalid, missing, valid}.
MathOutcome<nlohmann::json> data_quality(const DataAnalysisInput& input);

}  // namespace kelvra::core::data
