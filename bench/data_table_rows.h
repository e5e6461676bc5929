#pragma once

// The table T of bench/data_table_t.h as the data benchmarks declare and
// read it: its reviewed specification, the parsed records and the typed
// rows, each made once per run.

#include <string>
#include <vector>

#include "bench/data_table_t.h"
#include "core/data/cells.h"
#include "core/data/delimited_table.h"
#include "core/data/records.h"

namespace kelvra::bench {

inline core::data::Column table_column(std::string id, core::data::ColumnKind kind) {
  core::data::Column column;
  column.name = id;
  column.id = std::move(id);
  column.kind = kind;
  return column;
}

// The table's columns as a reviewer would declare them: six numeric ("NA"
// an unrecorded level), the sites and colours as categories, two texts.
inline const core::data::DataSpecification& table_specification() {
  using core::data::ColumnKind;
  using core::data::Column;
  using core::data::Level;
  static const core::data::DataSpecification made = [] {
    core::data::DataSpecification specification;
    specification.kind = "dataInvestigation";
    specification.name = "Station readings";
    specification.origin_kind = "observed";
    for (const char* id : {"count", "mass", "ratio", "reading", "visits", "level"}) {
      specification.columns.push_back(table_column(id, ColumnKind::Numeric));
    }
    specification.columns.back().interpretation.missing_tokens = {"NA"};
    Column site = table_column("site", ColumnKind::Categorical);
    for (std::size_t index = 0; index < kDataTableSites; ++index) {
      site.category_levels.push_back(Level{data_table_site(index), "Site " + std::to_string(index)});
    }
    Column colour = table_column("colour", ColumnKind::Categorical);
    for (std::string_view name : kDataTableColours) colour.category_levels.push_back(Level{std::string(name), std::string(name)});
    specification.columns.push_back(std::move(site));
    specification.columns.push_back(std::move(colour));
    specification.columns.push_back(table_column("note", ColumnKind::Text));
    specification.columns.push_back(table_column("comment", ColumnKind::Text));
    return specification;
  }();
  return made;
}

inline const core::data::ParsedTable& parsed_table() {
  static const core::data::ParsedTable made =
      core::data::data_read_delimited_table(data_table_t(), U',', true, [] { return false; }).value();
  return made;
}

// The 10,000 rows under the table's own specification.
inline const std::vector<core::data::Row>& table_rows() {
  static const std::vector<core::data::Row> made =
      core::data::data_parse_table(table_specification(), parsed_table().records, "T").value();
  return made;
}

}  // namespace kelvra::bench
