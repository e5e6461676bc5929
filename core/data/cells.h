#pragma once

// Typed cells and rows from field texts, and the check every captured
// dataset passes. A text that does not fit its column becomes a missing or
// invalid cell that keeps its raw text; only sizes, structure and the
// specification stop the work.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/data/records.h"
#include "core/errors.h"

namespace kelvra::core::data {

// Longest raw text of one cell, the longest field a table may hold.
inline constexpr std::size_t kCellTextByteLimit = 4'096;
// Most rows, and most cells (rows times columns), of one dataset.
inline constexpr std::size_t kDatasetRowLimit = 10'000;
inline constexpr std::size_t kDatasetCellLimit = 100'000;
// Longest JSON text of a dataset's rows: what a stored version may hold.
inline constexpr std::size_t kDatasetSnapshotByteLimit = 32 * 1024 * 1024;

// One text of `column` as a cell keeping `origin` and `required_sources`.
// Blank (after the column's optional trimming) is missing "blank", a missing
// token missing "notRecorded"; otherwise the column's kind reads it, and a
// text it cannot read is invalid with "unknown_category", "unknown_boolean"
// or "invalid_number". Only a text over kCellTextByteLimit fails.
MathOutcome<Cell> data_parse_cell(const Column& column, std::string_view text, CellOrigin origin,
                                  std::vector<nlohmann::json> required_sources);

// The records of a read table as rows "<source_id>:row:<n>" (n from 0), one
// field per column in specification order, with cell and row origins that
// name the source, the record and the field; then checked as a dataset.
MathOutcome<std::vector<Row>> data_parse_table(const DataSpecification& specification,
                                               const std::vector<std::vector<std::string>>& records,
                                               std::string_view source_id);

// The specification is valid, the rows within the dataset limits, each row
// has a distinct non-empty id and exactly one cell per column whose value
// agrees with the column, and the rows' JSON text fits
// kDatasetSnapshotByteLimit.
MathOutcome<void> data_check_dataset(const DataSpecification& specification, const std::vector<Row>& rows);

// The same check in two halves, for rows that lie in several places, such as
// a new version keeping most of its chunks: every check of the rows but the
// snapshot's size, then that size, `text_size` being the JSON text length of
// all the rows as one list (json_text_size of them), none when they could
// not be written.
MathOutcome<void> data_check_dataset_rows(const DataSpecification& specification, std::span<const Row* const> rows);
MathOutcome<void> data_check_snapshot_size(std::optional<std::size_t> text_size);

}  // namespace kelvra::core::data
