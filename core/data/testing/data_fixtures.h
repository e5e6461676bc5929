#pragma once

// Small specifications for the data engine's tests.

#include <string>
#include <utility>
#include <vector>

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <nlohmann/json_fwd.hpp>

#include "core/data/cells.h"
#include "core/data/records.h"

namespace kelvra::test_support {

// A column with default reading settings, named "Column <id>".
core::data::Column data_column(std::string id, core::data::ColumnKind kind);

// A valid observed investigation named "Pets" with these columns.
core::data::DataSpecification data_specification(std::vector<core::data::Column> columns);

// The wire form of an exact number written "a/b" or "a".
nlohmann::json data_wire_rational(const char* text);

// The investigation the analyses are tried on: "height" (numeric, in cm),
// "pet" (categorical: cat, dog), "indoor" (boolean) and "note" (text).
core::data::DataSpecification data_analysis_specification();

// Rows "S:row:0", ... read from field texts, one record per row in the
// columns' order; a blank field is missing, an unreadable one invalid.
std::vector<core::data::Row> data_rows_of(const core::data::DataSpecification& specification,
                                          const std::vector<std::vector<std::string>>& records);

}  // namespace kelvra::test_support
