#pragma once

// Small specifications for the data engine's tests.

#include <string>
#include <utility>
#include <vector>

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

}  // namespace kelvra::test_support
