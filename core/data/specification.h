#pragma once

// The check of a data specification, the lookup of its columns, and the
// specification first proposed for a freshly read table.

#include <cstddef>
#include <string_view>

#include "core/data/delimited_table.h"
#include "core/data/records.h"
#include "core/errors.h"

namespace kelvra::core::data {

// Bounds of a specification (bytes unless said otherwise). They keep every
// label printable on one line and every token map small enough to look up
// per cell.
inline constexpr std::size_t kSpecificationNameByteLimit = 512;
inline constexpr std::size_t kSpecificationColumnLimit = 32;
inline constexpr std::size_t kSpecificationDescriptionByteLimit = 4'096;  // question, observation unit
inline constexpr std::size_t kSpecificationCollectionByteLimit = 8'192;
inline constexpr std::size_t kColumnIdByteLimit = 128;
inline constexpr std::size_t kColumnLabelCharacterLimit = 128;  // column names, units, level labels
inline constexpr std::size_t kColumnLevelLimit = 256;
inline constexpr std::size_t kColumnTokenLimit = 256;  // entries of each token list or map
inline constexpr std::size_t kColumnTokenByteLimit = 4'096;

// Checks, in order, the investigation, its descriptions and origin, and each
// column with its levels and token maps; the first fault fails with
// "invalid_data_schema". The column kind is not compared with the settings:
// a numeric column may declare levels, which then do nothing.
MathOutcome<void> validate_data_schema(const DataSpecification& specification);

// The first column whose id is `column_id` byte for byte; else
// "missing_column" "Choose a column in this captured schema.".
MathOutcome<const Column*> find_schema_column(const DataSpecification& specification, std::string_view column_id);

// One column per header text ("column-1", ... named by the header, or
// "Column 1", ... when it is empty), numeric when some field of the column
// is not empty and every non-empty field is an exact number with ".", else
// text. Not checked.
DataSpecification data_default_specification(const ParsedTable& table);

}  // namespace kelvra::core::data
