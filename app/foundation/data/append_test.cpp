/*
 * Appends a staged text import to the captured pets dataset and checks the rows, origins and
 * sources that come out, or the refusal. The notebook comes from pets_with_import, the request
 * from appending_pets, and append_pets joins the two with the captured specification. The default
 * request succeeds as it stands, so a refusal case replaces one member and leaves the rest valid.
 * Rows and sources belong to the test and are passed by reference, which lets it look at them
 * after the call.
 */
#include "app/foundation/data/append.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/data_documents.h"
#include "core/data/data_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::DataDocumentBuilder;

// The import's fields are the pets' columns in reverse order, under other
// ids and names.
json reversed_pets_specification() {
  core::data::DataSpecification specification = testing::pets_specification();
  std::ranges::reverse(specification.columns);
  // New ids and names show that a field is matched through the mapping and its reviewed type, not
  // by being called the same as its destination.
  for (auto& column : specification.columns) {
    column.id = "in-" + column.id;
    column.name = "Incoming " + column.name;
  }
  return core::wire_write_data_specification_value(specification);
}

// Members already in the payload are kept, so a case can override one of them. A member given as
// null counts as present, which is how the case without a specification keeps its null instead of
// receiving the default.
json appending_pets(json payload = json::object()) {
  payload["importId"] = "import-1";
  if (!payload.contains("mappingConfirmed")) payload["mappingConfirmed"] = true;
  if (!payload.contains("columnMapping")) {
    // Positions count the import's fields from zero in header order: note 0, indoor 1, pet 2,
    // height 3.
    payload["columnMapping"] = {{"height", 3}, {"pet", 2}, {"indoor", 1}, {"note", 0}};
  }
  if (!payload.contains("specification")) payload["specification"] = reversed_pets_specification();
  return payload;
}

DataDocumentBuilder pets_with_import() {
  DataDocumentBuilder notebook;
  // The second record leaves the note empty and gives "x" as a height, so that one import holds
  // both a clean number and a text that does not read as one.
  notebook.pets("d").staged_import("note,indoor,pet,height\nnew,false,dog,180\n,true,cat,x\n");
  return notebook;
}

Result<void> append_pets(DataDocumentBuilder& notebook, const json& payload, std::vector<core::data::Row>& rows,
                         std::vector<core::JsonBox>& sources) {
  // The change lives only for this call, so the records the append writes are dropped and a test
  // sees only the result, the rows and the sources.
  MathDocumentChange change;
  return append_data_import(notebook.input(), read_data_request(payload), testing::pets_specification(), rows, sources,
                            change.data_records);
}

TEST(DataAppend, MapsEveryImportedFieldOntoItsCapturedColumn) {
  DataDocumentBuilder notebook = pets_with_import();
  std::vector<core::data::Row> rows = notebook.rows("d");
  // Kept apart because the append changes rows in place.
  const std::vector<core::data::Row> captured = rows;
  std::vector<core::JsonBox> sources = {json{{"assetId", "asset-0"}, {"kind", "asset"}}};
  auto appended = append_pets(notebook, appending_pets(), rows, sources);
  ASSERT_TRUE(appended) << appended.error().message;
  ASSERT_EQ(rows.size(), captured.size() + 2);
  // The captured rows must still come first, unaltered. The three-iterator form needs at least as
  // many rows as were captured, which the size assertion before it has settled.
  EXPECT_TRUE(std::equal(captured.begin(), captured.end(), rows.begin()));
  EXPECT_EQ(sources.back(), json({{"assetId", "import-1"}, {"kind", "asset"}}));
  EXPECT_EQ(sources.size(), 2U);
  const core::data::Row& first = rows[captured.size()];
  const core::data::Row& second = rows[captured.size() + 1];
  EXPECT_EQ(first.id.size(), 36U);
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ((*first.origin)["assetId"], "import-1");
  EXPECT_EQ(first.cells.at("height").raw_text, "180");
  EXPECT_EQ(first.cells.at("note").raw_text, "new");
  // A height that is not a number does not refuse the import: the row is appended and the cell
  // carries the reason as its value.
  EXPECT_EQ(second.cells.at("height").value,
            core::data::CellValue(core::data::cell_value::Invalid{"invalid_number"}));
  const struct {
    const char* column;
    int field;
  } fields[] = {{"height", 3}, {"pet", 2}, {"indoor", 1}, {"note", 0}};
  for (const auto& f : fields) {
    // The origin records the position in the import, not the place of the destination column, so
    // height gives 3 although it is the first captured column.
    EXPECT_EQ(first.cells.at(f.column).origin.value()["field"], f.field) << f.column;
    EXPECT_EQ(first.cells.at(f.column).origin.value()["assetId"], "import-1") << f.column;
  }
}

TEST(DataAppend, RefusesAMappingThatDoesNotMatchTheCapturedColumns) {
  const auto mapped = [](json mapping) { return appending_pets({{"columnMapping", std::move(mapping)}}); };
  json other_unit = reversed_pets_specification();
  // Index 3 of the reversed columns is height, so only that field's unit differs from the captured
  // one.
  other_unit["columns"][3]["unitLabel"] = "mm";
  json fewer_fields = reversed_pets_specification();
  fewer_fields["columns"].erase(0);
  // Shared by three cases: a position used twice, another kind and another unit.
  const std::string mismatch =
      "invalid_request: Match each column's reviewed type, unit, token rules and category meanings before appending.";
  // Each case stops at a different point of the checks. The text "true" is no confirmation, a list
  // is not a mapping object, and 1.0 is not an integer position. With four fields the last
  // position is 3, so 4 names no field. In the case of another kind, height and note trade
  // positions 0 and 3, so each position is still used once and only the kinds disagree.
  const struct {
    const char* name;
    json payload;
    std::string refusal;
  } cases[] = {
      {"unconfirmed", appending_pets({{"mappingConfirmed", "true"}}),
       "invalid_request: Confirm the append column mapping."},
      {"no mapping object", mapped({3, 2, 1, 0}), "invalid_request: Map each destination column to a source field."},
      {"no specification", appending_pets({{"specification", nullptr}}),
       "invalid_data: The notebook command or stored record is invalid."},
      {"a position written 1.0", mapped({{"height", 3}, {"pet", 2}, {"indoor", 1.0}, {"note", 0}}),
       "invalid_request: Map every destination column."},
      {"a negative position", mapped({{"height", 3}, {"pet", 2}, {"indoor", -1}, {"note", 0}}),
       "invalid_request: Map every destination column."},
      {"an unmapped destination", mapped({{"height", 3}, {"pet", 2}, {"indoor", 1}}),
       "invalid_request: Map every destination column."},
      {"a position past the fields", mapped({{"height", 4}, {"pet", 2}, {"indoor", 1}, {"note", 0}}),
       "invalid_request: Map an existing source field."},
      {"a position used twice", mapped({{"height", 3}, {"pet", 2}, {"indoor", 1}, {"note", 1}}), mismatch},
      {"another kind", mapped({{"height", 0}, {"pet", 2}, {"indoor", 1}, {"note", 3}}), mismatch},
      {"another unit", appending_pets({{"specification", other_unit}}), mismatch},
  };
  for (const auto& c : cases) {
    // Notebook, rows and sources are made anew for each case, so no case can depend on what an
    // earlier one left behind.
    DataDocumentBuilder notebook = pets_with_import();
    std::vector<core::data::Row> rows = notebook.rows("d");
    std::vector<core::JsonBox> sources;
    auto appended = append_pets(notebook, c.payload, rows, sources);
    ASSERT_FALSE(appended) << c.name;
    EXPECT_EQ(appended.error().code + ": " + appended.error().message, c.refusal) << c.name;
  }
}

// Every destination column mapped, but the import has a fifth field.
TEST(DataAppend, RefusesAnImportWithAFieldNoColumnTakes) {
  DataDocumentBuilder notebook;
  notebook.pets("d").staged_import("note,indoor,pet,height,colour\nnew,false,dog,180,red\n");
  json specification = reversed_pets_specification();
  // The specification gains the same fifth field as the text, so the two agree with each other and
  // only the mapping, which still names positions 0 to 3, leaves colour without a column.
  specification["columns"].push_back(core::wire_write_column_value(test_support::data_column("colour", core::data::ColumnKind::Text)));
  std::vector<core::data::Row> rows = notebook.rows("d");
  std::vector<core::JsonBox> sources;
  auto appended = append_pets(notebook, appending_pets({{"specification", specification}}), rows, sources);
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error().message, "Map every incoming field; extra columns require structural Review.");
  // The rows are compared with the builder's own, which shows that the refusal came without a
  // partial append.
  EXPECT_EQ(rows, notebook.rows("d"));
  EXPECT_TRUE(sources.empty());
}

}  // namespace
}  // namespace kelvra::app
