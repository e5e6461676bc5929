/*
 * Checks acceptance through its three outputs together: the accepted dataset, the item's source
 * list and the pending change. Refusals come first, then one test for each place rows can come
 * from: a newly sealed table, a captured version and a trial run. The pets payload is valid as
 * built, so each case shows the effect of the few keys it sets.
 */
#include "app/foundation/data/accept.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/data_documents.h"
#include "app/testing/probability_trial_runs.h"
#include "core/data/data_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::DataDocumentBuilder;

// The pets as typed text under their specification, one pet a row.
json accepting_pets(json payload = json::object()) {
  // The confirmation and the specification overwrite whatever the payload holds, so a test that
  // wants them wrong must change them afterwards. The text is filled in only when absent, which
  // lets a case bring its own table.
  core::data::DataSpecification specification = testing::pets_specification();
  specification.observation_unit = "One pet";
  payload["mappingConfirmed"] = true;
  payload["specification"] = core::wire_write_data_specification_value(specification);
  if (!payload.contains("text")) payload["text"] = "height,pet,indoor,note\n150,cat,true,a\n162,dog,false,\n";
  return payload;
}

// accept_data writes to its caller's source list and change, so both are kept beside the result
// for the tests to look at.
struct AcceptedPets {
  Result<AcceptedDataset> accepted;
  std::vector<json> item_sources;
  MathDocumentChange change;
};

AcceptedPets accept_pets(const DataDocumentBuilder& notebook, const json& payload, const Item* item = nullptr,
                         std::vector<json> item_sources = {}) {
  // The error only fills the result until the call on the next line replaces it; the source list
  // and the change must exist before that call, which takes them by reference.
  AcceptedPets result{std::unexpected(invalid_data_error()), std::move(item_sources), {}};
  result.accepted = accept_data(notebook.input(), read_data_request(payload), item, result.item_sources, result.change);
  return result;
}

TEST(DataAccept, RefusesUnconfirmedOrUnsaidProposals) {
  DataDocumentBuilder notebook;
  json blank_unit = accepting_pets();
  blank_unit["specification"]["observationUnit"] = " \t ";
  // Only the JSON value true confirms. The text "true" and the number 1 are both refused, so a
  // loosely typed request cannot pass as a confirmation.
  json unconfirmed_text = accepting_pets();
  unconfirmed_text["mappingConfirmed"] = "true";
  json unconfirmed_number = accepting_pets();
  unconfirmed_number["mappingConfirmed"] = 1;
  const struct {
    const char* name;
    json payload;
    std::string refusal;
  } cases[] = {
      {"confirmed as text", unconfirmed_text, "invalid_request: Confirm the column meanings and observation unit."},
      {"confirmed as a number", unconfirmed_number,
       "invalid_request: Confirm the column meanings and observation unit."},
      {"a blank observation unit", blank_unit, "invalid_request: State what one row represents."},
      {"an old draft", accepting_pets({{"fromDraft", true}, {"baseDraftId", "draft@0"}}),
       "stale_draft: Review the current source reading."},
  };
  for (const auto& c : cases) {
    AcceptedPets result = accept_pets(notebook, c.payload);
    ASSERT_FALSE(result.accepted) << c.name;
    // The message is compared too, because three of the four cases share the code invalid_request.
    EXPECT_EQ(result.accepted.error().code + ": " + result.accepted.error().message, c.refusal) << c.name;
  }
}

TEST(DataAccept, ANewItemsRowsPointAtTheSealedTableByRecord) {
  DataDocumentBuilder notebook;
  Batch batch;
  batch.id = "batch";
  const json reading = {{"kind", "draft"}, {"id", "draft@1"}};
  // The second entry has no sources, so the batch gives exactly one reading and the entry is
  // passed over without an error.
  batch.items = {json{{"sources", {reading}}}, json{{"text", "no sources"}}};
  notebook.state.batch = batch;
  // A header given as the text "false" is not the boolean, so the table is still read as headed
  // and its first row is record 1. The case without a header also drops that line from its text,
  // and its first row is record 0.
  const struct {
    const char* name;
    json payload;
    std::size_t first_record;
    bool cells_cite_reading;
  } cases[] = {
      {"a header line", accepting_pets({{"fromDraft", true}, {"baseDraftId", "draft@1"}}), 1, true},
      {"header given as text", accepting_pets({{"fromDraft", true}, {"baseDraftId", "draft@1"}, {"header", "false"}}),
       1, true},
      {"no header line",
       accepting_pets({{"fromDraft", true},
                       {"baseDraftId", "draft@1"},
                       {"header", false},
                       {"text", "150,cat,true,a\n162,dog,false,\n"}}),
       0, true},
      {"a definition",
       accepting_pets({{"fromDraft", true}, {"baseDraftId", "draft@1"}, {"sourceRole", "definition"}}), 1, false},
  };
  for (const auto& c : cases) {
    AcceptedPets result = accept_pets(notebook, c.payload);
    ASSERT_TRUE(result.accepted) << c.name << ": " << result.accepted.error().message;
    const DataRecordWrites& writes = result.change.data_records;
    // The asset's id is made anew on each acceptance, so it is read back from the change and then
    // looked for in every origin.
    ASSERT_EQ(writes.assets.size(), 1U) << c.name;
    const json asset_id = (*writes.assets[0])["id"];
    EXPECT_EQ(result.accepted->version_sources, std::vector<core::JsonBox>({json{{"assetId", asset_id}, {"kind", "asset"}}}))
        << c.name;
    EXPECT_EQ(result.change.accepted_source_lists, std::vector<std::vector<json>>{{reading}}) << c.name;
    // A definition keeps the reading on the item; otherwise the cells cite it.
    EXPECT_EQ(result.item_sources, c.cells_cite_reading ? std::vector<json>{} : std::vector<json>{reading}) << c.name;
    const auto& rows = result.accepted->rows;
    ASSERT_EQ(rows.size(), 2U) << c.name;
    EXPECT_NE(rows[0].id, rows[1].id);
    for (std::size_t at = 0; at < rows.size(); ++at) {
      // A UUID written with its hyphens has 36 characters, which shows the row got a fresh id
      // without fixing its value.
      EXPECT_EQ(rows[at].id.size(), 36U) << c.name;
      // With a header the two rows are records 1 and 2; without one they are 0 and 1.
      EXPECT_EQ((*rows[at].origin)["record"], c.first_record + at) << c.name;
      EXPECT_EQ((*rows[at].origin)["assetId"], asset_id) << c.name;
      for (const auto& [column_id, cell] : rows[at].cells) {
        EXPECT_EQ(cell.origin.value()["assetId"], asset_id) << c.name << " " << column_id;
        EXPECT_EQ(cell.origin.value()["sourceId"], asset_id) << c.name << " " << column_id;
        EXPECT_EQ(cell.origin.value()["record"], c.first_record + at) << c.name << " " << column_id;
        // The opposite of the item's list above: the reading is on the cells or on the item, never
        // on both.
        EXPECT_EQ(cell.required_sources, c.cells_cite_reading ? std::vector<json>{reading} : std::vector<json>{})
            << c.name << " " << column_id;
      }
    }
  }
}

TEST(DataAccept, ANewVersionKeepsTheCapturedSourcesAndRows) {
  DataDocumentBuilder notebook;
  notebook.pets("d");
  const json original = {{"assetId", "asset-0"}, {"kind", "asset"}};
  // Set to a known value, so the result can be seen to carry over the captured version's sources.
  notebook.version("d").sources = {original};
  core::data::DataSpecification renamed = testing::pets_specification();
  renamed.observation_unit = "One pet";
  renamed.columns[0].name = "Height";
  // Used without accepting_pets, so there is no typed text and the rows have to come from the
  // version being replaced.
  const json payload = {{"mappingConfirmed", true},
                        {"replaceItem", {{"itemId", "d"}, {"versionId", "d@1"}}},
                        {"specification", core::wire_write_data_specification_value(renamed)}};
  const json cited = {{"kind", "draft"}, {"id", "draft@0"}};
  AcceptedPets result = accept_pets(notebook, payload, &notebook.item("d"), {cited});
  ASSERT_TRUE(result.accepted) << result.accepted.error().message;
  EXPECT_EQ(result.accepted->version_sources, std::vector<core::JsonBox>{original});
  // Equality of whole rows covers their ids and origins, which must survive a renamed column.
  EXPECT_EQ(result.accepted->rows, notebook.rows("d"));
  // Nothing new was imported, so no table is sealed; the cited draft passed in is dropped from the
  // item, as this is no definition.
  EXPECT_TRUE(result.change.data_records.empty());
  EXPECT_TRUE(result.item_sources.empty());
}

// The version of a trial run cites the run, not the version it replaces,
// and its rows are new observations.
TEST(DataAccept, ATrialRunGivesItsOwnSourceAndFreshRows) {
  testing::SavedDieRun saved;
  const json replaced = {{"itemId", saved.book.item.item_id}, {"versionId", saved.book.item.version_id}};
  std::vector<json> item_sources = {json{{"kind", "draft"}, {"id", "draft@0"}}};
  MathDocumentChange change;
  // Guards the call to front() below, which is undefined on an empty list.
  ASSERT_FALSE(saved.input.state.items.empty());
  const Item* item = &saved.input.state.items.front();
  const DataRequest request =
      read_data_request(saved.request({{"mappingConfirmed", true}, {"replaceItem", replaced}}));
  // An item is passed as well, which would mean keeping its version's sources; the run in the
  // request has to win over it.
  auto accepted = accept_data(saved.input, request, item, item_sources, change);
  ASSERT_TRUE(accepted) << accepted.error().message;
  ASSERT_EQ(accepted->version_sources.size(), 1U);
  EXPECT_EQ((*accepted->version_sources[0])["runId"], saved.run_id);
  // The run's source names the model it was drawn from, here the same item version the request
  // replaces.
  EXPECT_EQ((*accepted->version_sources[0])["model"], replaced);
  ASSERT_EQ(accepted->rows.size(), 5U);
  EXPECT_EQ(accepted->rows[0].id.size(), 36U);
  EXPECT_EQ((*accepted->rows[0].origin)["kind"], "trial");
  EXPECT_TRUE(change.data_records.empty());
  EXPECT_TRUE(item_sources.empty());
}

}  // namespace
}  // namespace kelvra::app
