/*
 * Checks the review of a proposed dataset from its three sources: typed tables, a captured item
 * read under a changed specification, and a saved trial run. Tests of the answer go through
 * written_review, which yields the reply's JSON, while tests of the rows call
 * build_data_review_rows and look at typed cells. The table makers produce inputs on either side
 * of the row and byte limits.
 */
#include "app/foundation/data/review.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/data_documents.h"
#include "app/testing/probability_trial_runs.h"
#include "core/data/data_json.h"

namespace kelvra::app {
namespace {

using core::data::ColumnKind;
using nlohmann::json;
using testing::DataDocumentBuilder;
namespace cell_value = core::data::cell_value;

// The review of `request` as its reply writes it.
Result<json> written_review(const ItemReviewInput& input, const DataRequest& request,
                            const core::OutsideCancelHook& is_canceled) {
  // The writer is given the request too, because the reply repeats its import id.
  auto answer = review_data_proposal(input, request, is_canceled);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return write_data_review_answer(*answer, request);
}

// Folds the outcome into one text, so a table of cases can state success and refusal in the same
// column.
std::string data_review_refusal(const Result<json>& answer) {
  return answer ? "answered" : answer.error().code + ": " + answer.error().message;
}

// A typed table: the header "n,label" and one record per number.
std::string numbered_table(int rows) {
  // For two rows the text is the header, then `0,r0` and `1,r1`, each ending in a newline.
  std::string text = "n,label\n";
  for (int i = 0; i < rows; ++i) text += std::to_string(i) + ",r" + std::to_string(i) + "\n";
  return text;
}

// A header of `width` columns and `rows` records of fields of 4,096 bytes.
std::string wide_table(int width, int rows) {
  std::string text;
  for (int c = 0; c < width; ++c) text += (c == 0 ? "" : ",") + std::string("c") + std::to_string(c);
  text += "\n";
  for (int r = 0; r < rows; ++r) {
    // All fields of a record repeat one letter chosen by its row: `a` for the first, `b` for the
    // second, starting over after 26.
    for (int c = 0; c < width; ++c) text += (c == 0 ? "" : ",") + std::string(4'096, 'a' + static_cast<char>(r % 26));
    text += "\n";
  }
  return text;
}

TEST(DataReview, ShowsAnExcerptWhileCountingAndCheckingEveryRow) {
  DataDocumentBuilder notebook;
  // 150 rows pass the limit of 100, so the count and the quality can be told apart from what is
  // shown.
  auto answer = written_review(
      notebook.input(),
      read_data_request({{"baseDocumentId", "doc"}, {"text", numbered_table(150)}, {"importId", nullptr}}), {});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["rowCount"], 150);
  ASSERT_EQ((*answer)["rows"].size(), 100U);
  // Row ids count from zero, so the last of the 100 shown ends in 99.
  EXPECT_EQ((*answer)["rows"][99]["id"], "typed-preview:row:99");
  EXPECT_EQ((*answer)["baseDocumentId"], "doc");
  EXPECT_EQ((*answer)["baseDraftId"], "draft@1");
  EXPECT_EQ((*answer)["importId"], nullptr);
  // Without a specification the table's default one is proposed.
  const json& columns = (*answer)["specification"]["columns"];
  // The default specification takes the column type from the values: `n` holds only numbers,
  // `label` holds texts such as `r0`.
  ASSERT_EQ(columns.size(), 2U);
  EXPECT_EQ(columns[0]["name"], "n");
  EXPECT_EQ(columns[0]["kind"], "numeric");
  EXPECT_EQ(columns[1]["kind"], "text");
  // All 150 values are counted as valid, though only 100 rows are in the answer.
  EXPECT_EQ((*answer)["quality"]["columns"][0]["valid"], 150);

  // Rows of about 72 KiB of JSON each: the second would pass 128 KiB. A
  // first row of about 136 KiB leaves the excerpt empty.
  const struct {
    int width;
    std::size_t shown;
  } wide_cases[] = {{9, 1}, {17, 0}};
  // A field adds about 8 KiB to its row's JSON. Nine make about 72 KiB, so two rows would need 144
  // and only one fits; seventeen make about 136, more than the whole allowance of 128. The count
  // and the quality still cover all three rows.
  for (const auto& c : wide_cases) {
    auto wide = written_review(
        notebook.input(), read_data_request({{"baseDocumentId", "doc"}, {"text", wide_table(c.width, 3)}}), {});
    ASSERT_TRUE(wide) << wide.error().message;
    EXPECT_EQ((*wide)["rowCount"], 3) << c.width;
    EXPECT_EQ((*wide)["rows"].size(), c.shown) << c.width;
    EXPECT_EQ((*wide)["quality"]["columns"][0]["valid"], 3) << c.width;
  }
}

TEST(DataReview, ChecksTheDraftTheDocumentAndCancellation) {
  // Leaves a notebook that has no document, the one state in which a request without
  // `baseDocumentId` is current.
  const std::function<void(DataDocumentBuilder&)> no_document = [](DataDocumentBuilder& b) { b.state.document.reset(); };
  const std::function<void(DataDocumentBuilder&)> as_built = [](DataDocumentBuilder&) {};
  const json table = numbered_table(2);
  // The cases come in pairs around each rule. Naming no document is refused while there is one and
  // accepted while there is none, and the same old draft id passes without `fromDraft` but is
  // refused with it. The last case gets past those checks and fails only when its specification is
  // read.
  const struct {
    const char* name;
    std::function<void(DataDocumentBuilder&)> prepare;
    json request;
    bool canceled;
    std::string answer;
  } cases[] = {
      {"the current document", as_built, {{"baseDocumentId", "doc"}, {"text", table}}, false, "answered"},
      {"no document named", as_built, {{"text", table}}, false, "stale_document: Review the current notebook."},
      {"another document", as_built, {{"baseDocumentId", "doc@0"}, {"text", table}}, false,
       "stale_document: Review the current notebook."},
      {"no document yet", no_document, {{"text", table}}, false, "answered"},
      {"no document yet, one named", no_document, {{"baseDocumentId", "doc"}, {"text", table}}, false,
       "stale_document: Review the current notebook."},
      {"an old draft, not from it", as_built, {{"baseDocumentId", "doc"}, {"baseDraftId", "draft@0"}, {"text", table}},
       false, "answered"},
      {"an old draft", as_built,
       {{"baseDocumentId", "doc"}, {"fromDraft", true}, {"baseDraftId", "draft@0"}, {"text", table}}, false,
       "stale_draft: The source reading changed. Open its current reading in Review."},
      {"the current draft", as_built,
       {{"baseDocumentId", "doc"}, {"fromDraft", true}, {"baseDraftId", "draft@1"}, {"text", table}}, false,
       "answered"},
      {"canceled", as_built, {{"baseDocumentId", "doc"}, {"text", table}}, true, "canceled: Table review was canceled."},
      {"a specification that does not read", as_built,
       {{"baseDocumentId", "doc"}, {"text", table}, {"specification", {{"kind", 3}}}}, false,
       "invalid_data: The notebook command or stored record is invalid."},
  };
  for (const auto& c : cases) {
    // A new notebook for each case, since `prepare` may change it.
    DataDocumentBuilder notebook;
    c.prepare(notebook);
    const bool canceled = c.canceled;
    // The hook gives the same answer each time it is asked, so the canceled case ends at the first
    // look, before the draft and document are compared.
    auto answer = written_review(notebook.input(), read_data_request(c.request), [canceled] { return canceled; });
    EXPECT_EQ(data_review_refusal(answer), c.answer) << c.name;
  }
}

// The pets' note read as a number, the pet dropped and the height renamed;
// the first row's note cites a withdrawn source.
TEST(DataReview, ReReadsCapturedCellsUnderAChangedStructure) {
  DataDocumentBuilder notebook;
  notebook.pets("d");
  const json withdrawn = {{"kind", "draft"}, {"id", "old-reading"}};
  // The cell's required source and the context's inactive sources must hold the same JSON; that
  // match is what makes the captured note read as withdrawn.
  notebook.chunk_to_change("d-chunk-0")[0].cells.at("note").required_sources = {withdrawn};
  notebook.context("d").inactive_value_sources = {withdrawn};
  core::data::DataSpecification changed = testing::pets_specification();
  // Erasing the pet shifts the later columns down by one, so the indexes below are those of the
  // shortened list, where the note is at 2.
  changed.columns.erase(changed.columns.begin() + 1);
  changed.columns[0].name = "Height";
  changed.columns[2].kind = ColumnKind::Numeric;
  const json request = {{"replaceItem", {{"itemId", "d"}, {"versionId", "d@1"}}},
                        {"specification", core::wire_write_data_specification_value(changed)}};
  auto proposal = build_data_review_rows(notebook.input(), read_data_request(request), {});
  ASSERT_TRUE(proposal) << proposal.error().message;
  EXPECT_EQ(proposal->specification, changed);
  const std::vector<core::data::Row> captured = notebook.rows("d");
  ASSERT_EQ(proposal->rows.size(), 4U);
  for (std::size_t at = 0; at < 4; ++at) {
    const core::data::Row& row = proposal->rows[at];
    EXPECT_EQ(row.id, captured[at].id);
    EXPECT_EQ(row.origin, captured[at].origin);
    EXPECT_EQ(row.cells.size(), 3U);
    EXPECT_FALSE(row.cells.contains("pet"));
    // The height changed its name but not its id or type, so reading the same raw text again gives
    // an equal cell.
    EXPECT_EQ(row.cells.at("height"), captured[at].cells.at("height"));
  }
  const auto note = [&](std::size_t at) { return proposal->rows[at].cells.at("note"); };
  // The four notes show different outcomes under the numeric type. The withdrawn one keeps its
  // reason and its source, the blank one stays blank, and `b` becomes an invalid number that still
  // holds its raw text and origin.
  EXPECT_EQ(note(0).value, core::data::CellValue(cell_value::Missing{"sourceRemoved"}));
  EXPECT_EQ(note(0).required_sources, std::vector<json>{withdrawn});
  EXPECT_EQ(note(1).value, core::data::CellValue(cell_value::Missing{"blank"}));
  EXPECT_EQ(note(2).value, core::data::CellValue(cell_value::Invalid{"invalid_number"}));
  EXPECT_EQ(note(2).raw_text, "b");
  EXPECT_EQ(note(2).origin, captured[2].cells.at("note").origin);

  // A column of a new identity is refused; a kept column may not be lost
  // from a damaged stored row.
  core::data::DataSpecification added = testing::pets_specification();
  // The pets' own columns are all kept here, so the extra one is the only thing that can be
  // refused.
  added.columns.push_back(test_support::data_column("weight", ColumnKind::Numeric));
  json adding = request;
  adding["specification"] = core::wire_write_data_specification_value(added);
  auto refused = build_data_review_rows(notebook.input(), read_data_request(adding), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "Structural review keeps captured column identities; append observations through their mapping.");
  // The first request still asks for the height, so a stored row without that cell has to fail as
  // invalid data instead of yielding a row with a gap.
  notebook.chunk_to_change("d-chunk-1")[0].cells.erase("height");
  auto damaged = build_data_review_rows(notebook.input(), read_data_request(request), {});
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().code, "invalid_data");
}

// A saved run is the source even when the request also names an item to
// restructure.
TEST(DataReview, ATrialRunComesBeforeAReplacedItem) {
  testing::SavedDieRun saved;
  // Names the very item the saved run belongs to, so the request offers two sources at once.
  const json replaced = {{"itemId", saved.book.item.item_id}, {"versionId", saved.book.item.version_id}};
  auto proposal =
      build_data_review_rows(saved.input, read_data_request(saved.request({{"replaceItem", replaced}})), {});
  ASSERT_TRUE(proposal) << proposal.error().message;
  // The simulated origin, the run id inside the row ids and the trial origin all show that the
  // rows came from the run and not from the item's captured rows.
  EXPECT_EQ(proposal->specification.origin_kind, "simulated");
  ASSERT_EQ(proposal->rows.size(), 5U);
  EXPECT_EQ(proposal->rows[0].id, "trial:" + saved.run_id + ":row:0");
  EXPECT_EQ((*proposal->rows[0].origin)["kind"], "trial");
}

}  // namespace
}  // namespace kelvra::app
