/*
 * Builds columns, specifications and rows for tests, the larger fixtures out of the smaller ones.
 * Rows go through data_parse_table, so a test meets the parser's own reading of its field texts.
 */
#include "core/data/testing/data_fixtures.h"

#include <nlohmann/json.hpp>

namespace kelvra::test_support {

core::data::Column data_column(std::string id, core::data::ColumnKind kind) {
  core::data::Column column;
  // The name is built before the id is moved away; in the other order it would read a moved-from
  // string.
  column.name = "Column " + id;
  column.id = std::move(id);
  column.kind = kind;
  return column;
}

core::data::DataSpecification data_specification(std::vector<core::data::Column> columns) {
  core::data::DataSpecification specification;
  specification.kind = "dataInvestigation";
  specification.name = "Pets";
  specification.origin_kind = "observed";
  specification.columns = std::move(columns);
  return specification;
}

nlohmann::json data_wire_rational(const char* text) {
  mpq_class value(text);
  // GMP does not reduce a fraction read from text: without this step "2/4" would go out as 2 and 4
  // instead of 1 and 2.
  value.canonicalize();
  return {{"numerator", value.get_num().get_str()}, {"denominator", value.get_den().get_str()}};
}

core::data::DataSpecification data_analysis_specification() {
  using core::data::ColumnKind;
  core::data::Column height = data_column("height", ColumnKind::Numeric);
  height.unit_label = "cm";
  core::data::Column pet = data_column("pet", ColumnKind::Categorical);
  pet.category_levels = {{"cat", "Cat"}, {"dog", "Dog"}};
  return data_specification(
      {height, pet, data_column("indoor", ColumnKind::Boolean), data_column("note", ColumnKind::Text)});
}

std::vector<core::data::Row> data_rows_of(const core::data::DataSpecification& specification,
                                          const std::vector<std::vector<std::string>>& records) {
  auto rows = core::data::data_parse_table(specification, records, "S");
  // The error is read only when the check fails, and the test then runs on with no rows.
  EXPECT_TRUE(rows.has_value()) << rows.error().message;
  return rows ? std::move(*rows) : std::vector<core::data::Row>{};
}

}  // namespace kelvra::test_support
