#pragma once

// Small specifications for the data engine's tests.

#include <string>
#include <utility>
#include <vector>

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/data/cells.h"
#include "core/data/records.h"

namespace kelvra::test_support {

// A column with default reading settings, named "Column <id>".
inline core::data::Column data_column(std::string id, core::data::ColumnKind kind) {
  core::data::Column column;
  column.name = "Column " + id;
  column.id = std::move(id);
  column.kind = kind;
  return column;
}

// A valid observed investigation named "Pets" with these columns.
inline core::data::DataSpecification data_specification(std::vector<core::data::Column> columns) {
  core::data::DataSpecification specification;
  specification.kind = "dataInvestigation";
  specification.name = "Pets";
  specification.origin_kind = "observed";
  specification.columns = std::move(columns);
  return specification;
}

// The wire form of an exact number written "a/b" or "a".
inline nlohmann::json data_wire_rational(const char* text) {
  mpq_class value(text);
  value.canonicalize();
  return {{"numerator", value.get_num().get_str()}, {"denominator", value.get_den().get_str()}};
}

// The investigation the analyses are tried on: "height" (numeric, in cm),
// "pet" (categorical: cat, dog), "indoor" (boolean) and "note" (text).
inline core::data::DataSpecification data_analysis_specification() {
  using core::data::ColumnKind;
  core::data::Column height = data_column("height", ColumnKind::Numeric);
  height.unit_label = "cm";
  core::data::Column pet = data_column("pet", ColumnKind::Categorical);
  pet.category_levels = {{"cat", "Cat"}, {"dog", "Dog"}};
  return data_specification(
      {height, pet, data_column("indoor", ColumnKind::Boolean), data_column("note", ColumnKind::Text)});
}

// Rows "S:row:0", ... read from field texts, one record per row in the
// columns' order; a blank field is missing, an unreadable one invalid.
inline std::vector<core::data::Row> data_rows_of(const core::data::DataSpecification& specification,
                                                 const std::vector<std::vector<std::string>>& records) {
  auto rows = core::data::data_parse_table(specification, records, "S");
  EXPECT_TRUE(rows.has_value()) << rows.error().message;
  return rows ? std::move(*rows) : std::vector<core::data::Row>{};
}

}  // namespace kelvra::test_support
