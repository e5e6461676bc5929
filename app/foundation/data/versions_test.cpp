/*
 * Exercises write_dataset_version from single writes to edits, branches and refusals, and then the
 * lookup of a context's version. A write puts its chunks into the MathDocumentChange it is given
 * and hands the version and context back in its result, so the tests read rows from the change and
 * ids from the result. Follow-up writes pass the first result's version as `previous`. Two tests
 * also pass stored chunks, built from the first write's change the way a store would have loaded
 * them.
 */
#include "app/foundation/data/versions.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/data/captured.h"
#include "app/testing/data_documents.h"
#include "core/data/cells.h"
#include "core/data/data_json.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::data_refusal;
using testing::pets_specification;

// `count` observations of the pets investigation, rows "S:row:0", ...
std::vector<core::data::Row> versioned_pets_rows(std::size_t count) {
  // The values repeat after 40 rows: index 40 gives 150 and "cat" again, just as index 0 does.
  // Only the row ids keep such rows apart.
  std::vector<std::vector<std::string>> records;
  for (std::size_t index = 0; index < count; ++index) {
    records.push_back({std::to_string(150 + index % 40), index % 2 == 0 ? "cat" : "dog", "true", "n"});
  }
  return test_support::data_rows_of(pets_specification(), records);
}

// Passes no stored chunks, so whatever sharing these writes show comes from the chunk ids already
// in `change`. Passing the same change to several calls is therefore part of what a test sets up.
Result<DatasetVersionRecords> write_pets_version(std::vector<core::data::Row> rows, MathDocumentChange& change,
                                         const DataVersion* previous = nullptr, bool branch = false,
                                         std::string_view notebook_id = "nb") {
  return write_dataset_version(notebook_id, pets_specification(), std::move(rows), previous, change, branch,
                               {json{{"kind", "import"}, {"importId", "i"}}});
}

TEST(DatasetVersion, RowsAreKeptInChunksOfAtMost128InOrder) {
  const struct {
    std::size_t rows;
    // No rows give no chunk at all, 128 rows fill one chunk with no empty one after it, and 129
    // spill a single row into a second.
    std::vector<std::size_t> chunk_rows;
  } cases[] = {{0, {}}, {1, {1}}, {128, {128}}, {129, {128, 1}}, {300, {128, 128, 44}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    const std::vector<core::data::Row> rows = versioned_pets_rows(c.rows);
    // A fresh change for each case, as the chunk count below is compared with this case alone.
    MathDocumentChange change;
    auto written = write_pets_version(rows, change);
    ASSERT_TRUE(written) << written.error().message;
    const DataVersion& version = written->version;
    EXPECT_EQ(version.row_count, c.rows);
    ASSERT_EQ(version.chunks.size(), c.chunk_rows.size());
    EXPECT_EQ(change.data_records.chunks.size(), c.chunk_rows.size());
    std::vector<core::data::Row> rejoined;
    for (std::size_t index = 0; index < version.chunks.size(); ++index) {
      // Row order is held by the version's chunk list, not by the change's container, so the rows
      // are joined by walking that list.
      const auto& chunk = change.data_records.chunks.at(version.chunks[index]).rows;
      EXPECT_EQ(chunk.size(), c.chunk_rows[index]);
      rejoined.insert(rejoined.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(rejoined, rows);
    // The two records name each other and nothing else of the change.
    EXPECT_EQ(version.notebook_id, "nb");
    EXPECT_EQ(version.sources, (std::vector<core::JsonBox>{{{"kind", "import"}, {"importId", "i"}}}));
    EXPECT_FALSE(version.parent_id);
    const DataContext& context = written->context;
    EXPECT_EQ(context.dataset_version_id, version.id);
    EXPECT_EQ(context.notebook_id, "nb");
    EXPECT_FALSE(context.parent_id);
    EXPECT_TRUE(context.inactive_value_sources.empty());
    EXPECT_EQ(context.profile, data_profile_value());
    // The version and context come back only in the result; the chunks are all that the call adds
    // to the change.
    EXPECT_TRUE(change.data_records.versions.empty());
    EXPECT_TRUE(change.data_records.contexts.empty());
  }
}

TEST(DatasetVersion, ChunksAreAddressedByTheirNotebookAndRows) {
  // With 129 rows the second slice is just the last row, which keeps its digest easy to rebuild by
  // hand below.
  const std::vector<core::data::Row> rows = versioned_pets_rows(129);
  MathDocumentChange change;
  auto first = write_pets_version(rows, change);
  ASSERT_TRUE(first) << first.error().message;

  // The id digests {"book", "rows"} as compact sorted-key text.
  json last_slice = {{"book", "nb"}, {"rows", {core::wire_write_data_row_value(rows.back())}}};
  EXPECT_EQ(first->version.chunks[1], core::sha256_hex(core::print_json_value(last_slice)));
  // Hashed from the specification writer's own text. A json value prints its keys sorted, and that
  // order could give another hash.
  std::string specification_text;
  ASSERT_TRUE(core::wire_write_data_specification_json(pets_specification(), specification_text));
  EXPECT_EQ(first->version.schema_hash, core::sha256_hex(specification_text));

  // The same rows again share every chunk and add none; a changed row gives
  // its own slice a new id and leaves the other alone.
  std::vector<core::data::Row> edited = rows;
  // The raw text and the read value change together, so the cell still says one thing. Row 128 is
  // alone in the second slice, so the first slice stays as it was.
  edited.back().cells.at("note").raw_text = "m";
  edited.back().cells.at("note").value = core::data::cell_value::Text{"m"};
  auto again = write_pets_version(rows, change, &first->version);
  auto changed = write_pets_version(edited, change, &first->version);
  ASSERT_TRUE(again && changed);
  EXPECT_EQ(again->version.chunks, first->version.chunks);
  EXPECT_EQ(again->version.schema_hash, first->version.schema_hash);
  EXPECT_EQ(changed->version.chunks[0], first->version.chunks[0]);
  EXPECT_NE(changed->version.chunks[1], first->version.chunks[1]);
  // Three writes went into this change: the first added two chunks, the repeat none and the edited
  // one a single chunk, 2 + 0 + 1 = 3.
  EXPECT_EQ(change.data_records.chunks.size(), 3u);

  MathDocumentChange elsewhere;
  auto other_book = write_pets_version(rows, elsewhere, nullptr, false, "nb2");
  ASSERT_TRUE(other_book);
  EXPECT_NE(other_book->version.chunks[0], first->version.chunks[0]);
}

// With the stored rows at hand, an unchanged slice keeps its chunk without
// writing it; a slice equal only loosely (an origin of 1.0 where 1 was
// stored) is written text and all, as is the changed one.
TEST(DatasetVersion, StoredChunksUnchangedInTheirPlaceAreNotWrittenAgain) {
  // 300 rows make the slices 0 to 127, 128 to 255 and 256 to 299. The edits below touch rows 5 and
  // 200, so only the third slice is unchanged.
  const std::vector<core::data::Row> rows = versioned_pets_rows(300);
  MathDocumentChange first_change;
  auto first = write_pets_version(rows, first_change);
  ASSERT_TRUE(first) << first.error().message;
  std::map<std::string, DataChunkRows> stored;
  for (const auto& [chunk_id, chunk] : first_change.data_records.chunks) {
    stored.emplace(chunk_id, std::make_shared<const LoadedDataChunk>(chunk.rows));
  }

  std::vector<core::data::Row> edited = rows;
  edited[5].cells.at("note").raw_text = "m";
  edited[5].cells.at("note").value = core::data::cell_value::Text{"m"};
  // nlohmann's comparison takes 1.0 and 1 as equal, so comparing rows with == alone would keep the
  // stored chunk and lose the changed number.
  edited[200].origin = json{{"record", 1.0}};
  // Stored chunks are held as const, so the entry is replaced by an altered copy under the same
  // id. The lambda runs at once and copies the old rows before the assignment lets go of them.
  stored.at(first->version.chunks[1]) = [&] {
    auto chunk = std::make_shared<LoadedDataChunk>(stored.at(first->version.chunks[1])->rows);
    // Row 200 of the dataset is row 200 - 128 = 72 of the second chunk.
    chunk->rows[200 - 128].origin = json{{"record", 1}};
    return chunk;
  }();
  MathDocumentChange change;
  auto next = write_dataset_version("nb", pets_specification(), edited, &first->version, change, false, {}, &stored);
  ASSERT_TRUE(next) << next.error().message;
  MathDocumentChange plain;
  // The same write without stored rows gives the ids to expect: stored chunks may save work but
  // must not change which ids a version lists.
  auto reference = write_dataset_version("nb", pets_specification(), edited, &first->version, plain, false, {});
  ASSERT_TRUE(reference);
  EXPECT_EQ(next->version.chunks[2], first->version.chunks[2]);
  EXPECT_EQ(next->version.chunks[0], reference->version.chunks[0]);
  EXPECT_EQ(next->version.chunks[1], reference->version.chunks[1]);
  EXPECT_NE(next->version.chunks[1], first->version.chunks[1]);
  // Only the slices of rows 5 and 200 are written. The third is named by the version but absent
  // from the change, so it has to be in the store already.
  EXPECT_EQ(change.data_records.chunks.size(), 2u);
  EXPECT_FALSE(change.data_records.chunks.contains(first->version.chunks[2]));
}

// A version made of rows lying in the loaded chunks adds up the snapshot's
// length from the kept chunks' measures and the new slices' texts: it must
// come to the length of all the rows' text, so the 32 MiB limit refuses
// exactly what checking the rows as one list refuses.
TEST(DatasetVersion, RowsKeptInTheirChunksMeetTheSnapshotLimitExactly) {
  const core::data::DataSpecification specification =
      test_support::data_specification({test_support::data_column("t", core::data::ColumnKind::Text)});
  // Rows of about 4 KiB until one more would pass the limit; the last row's
  // value then pads the text to exactly the limit.
  std::vector<core::data::Row> rows;
  // Starts at 2 for the brackets of the JSON list; every row after the first adds one more byte
  // for its comma.
  std::size_t total = 2;
  for (;;) {
    core::data::Row row;
    row.id = "r" + std::to_string(rows.size());
    // The raw text gives the row its bulk, while the value stays empty so that it can take the
    // padding later.
    row.cells.emplace("t", core::data::Cell{std::string(4'000, 'a'), core::data::cell_value::Text{""}, json::object(), {}});
    const std::size_t size = core::json_text_size(row).value() + (rows.empty() ? 0 : 1);
    if (total + size > core::data::kDatasetSnapshotByteLimit) break;
    total += size;
    rows.push_back(std::move(row));
  }
  auto& padding = std::get<core::data::cell_value::Text>(rows.back().cells.at("t").value).value;
  // A 'p' takes one byte in JSON, so padding by the bytes left lands exactly on the limit. The
  // loop stopped because another row would not fit, so what is left is less than one row with its
  // comma.
  padding.assign(core::data::kDatasetSnapshotByteLimit - total, 'p');
  ASSERT_EQ(core::json_text_size(rows).value(), core::data::kDatasetSnapshotByteLimit);

  MathDocumentChange first_change;
  // `rows` is passed as a copy here. The test still owns its rows, and `padding` goes on pointing
  // into them until the last part.
  auto first = write_dataset_version("nb", specification, rows, nullptr, first_change, false, {});
  ASSERT_TRUE(first) << first.error().message;
  std::map<std::string, DataChunkRows> stored;
  for (auto& [chunk_id, chunk] : first_change.data_records.chunks) {
    stored.emplace(chunk_id, std::make_shared<const LoadedDataChunk>(std::move(chunk.rows)));
  }
  const auto view_of_stored = [&](std::size_t longer_by) {
    CapturedRowView view;
    for (const std::string& chunk_id : first->version.chunks) {
      for (const core::data::Row& row : stored.at(chunk_id)->rows) view.rows.push_back(&row);
    }
    // The last row is copied into the view because the stored one is const. Its pointer is taken
    // once the copy is in place, and no copy is added afterwards that could move it.
    core::data::Row& last = view.copies.emplace_back(*view.rows.back());
    std::get<core::data::cell_value::Text>(last.cells.at("t").value).value.append(longer_by, 'p');
    // Even when nothing is appended, the last row now lies at another address than the stored one,
    // so keeping its chunk has to rest on the contents and not on the pointer.
    view.rows.back() = &last;
    return view;
  };
  for (const std::size_t longer_by : {0, 1}) {
    SCOPED_TRACE(longer_by);
    MathDocumentChange change;
    auto next = write_dataset_version("nb", specification, view_of_stored(longer_by), &first->version, change, false,
                                      {}, &stored);
    // The unlengthened rows come to exactly 32 MiB, which is still accepted; a single byte more is
    // refused and leaves no chunk in the change.
    if (longer_by == 0) {
      ASSERT_TRUE(next) << next.error().message;
      EXPECT_EQ(next->version.chunks, first->version.chunks);
      EXPECT_TRUE(change.data_records.chunks.empty());
    } else {
      ASSERT_FALSE(next);
      EXPECT_EQ(next.error().message, "Keep the interpreted snapshot within 32 MiB.");
      EXPECT_TRUE(change.data_records.chunks.empty());
    }
  }
  // Lengthens the last row of `rows` through the reference, so the path that takes whole rows
  // meets the same one byte too many. It must come before the rows are moved away.
  padding += 'p';
  MathDocumentChange plain;
  auto whole = write_dataset_version("nb", specification, std::move(rows), nullptr, plain, false, {});
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error().message, "Keep the interpreted snapshot within 32 MiB.");
}

TEST(DatasetVersion, ABranchStartsADatasetAndAnEditContinuesIt) {
  MathDocumentChange change;
  auto first = write_pets_version(versioned_pets_rows(3), change);
  ASSERT_TRUE(first) << first.error().message;
  // The rows are the same in every write here, so differing ids come from the `previous` and
  // `branch` arguments and not from the data.
  auto edit = write_pets_version(versioned_pets_rows(3), change, &first->version);
  auto branch = write_pets_version(versioned_pets_rows(3), change, &first->version, true);
  auto fresh_branch = write_pets_version(versioned_pets_rows(3), change, nullptr, true);
  ASSERT_TRUE(edit && branch && fresh_branch);
  EXPECT_EQ(edit->version.dataset_id, first->version.dataset_id);
  EXPECT_EQ(edit->version.parent_id, first->version.id);
  EXPECT_NE(branch->version.dataset_id, first->version.dataset_id);
  // A branch gets a dataset id of its own but still names the version it came from; without a
  // previous version there is no parent to name.
  EXPECT_EQ(branch->version.parent_id, first->version.id);
  EXPECT_FALSE(fresh_branch->version.parent_id);
  // Every record gets an id of its own.
  for (const auto* written : {&*edit, &*branch, &*fresh_branch}) {
    EXPECT_NE(written->version.id, first->version.id);
    EXPECT_NE(written->context.id, first->context.id);
    EXPECT_NE(written->version.id, written->context.id);
  }
  EXPECT_NE(fresh_branch->version.dataset_id, first->version.dataset_id);
}

TEST(DatasetVersion, ADatasetTheEngineRefusesLeavesTheChangeAsItWas) {
  std::vector<core::data::Row> rows = versioned_pets_rows(130);
  // The repeated id sits in row 129, in the second slice, while the first 128 rows are fine by
  // themselves. The check must cover all the rows before the first chunk is added, or the change
  // would keep a chunk of a refused dataset.
  rows[129].id = rows[0].id;
  MathDocumentChange change;
  auto written = write_pets_version(rows, change);
  EXPECT_EQ(data_refusal(written), "invalid_rows: Each observation needs a distinct identity and one cell per column.");
  EXPECT_TRUE(change.data_records.empty());
}

TEST(DatasetVersion, AContextFindsTheVersionOfItsOwnNotebook) {
  testing::DataDocumentBuilder notebook;
  notebook.pets();
  DataVersion foreign = notebook.version("d");
  foreign.notebook_id = "other";
  DataVersion twin = notebook.version("d");
  twin.row_count = 0;
  // The list is now the foreign version, the real one and the twin, all with one id. The foreign
  // one is passed over for its notebook and the twin for coming later, which leaves index 1.
  notebook.state.data_versions.insert(notebook.state.data_versions.begin(), foreign);
  notebook.state.data_versions.push_back(twin);
  auto found = find_context_data_version(notebook.state, notebook.context("d"));
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(*found, &notebook.state.data_versions[1]);
  // Erases from index 1 on, so only the foreign version remains: a matching id is not enough
  // without the notebook. `found` pointed into this list and must not be used after this.
  notebook.state.data_versions.erase(notebook.state.data_versions.begin() + 1, notebook.state.data_versions.end());
  EXPECT_EQ(data_refusal(find_context_data_version(notebook.state, notebook.context("d"))),
            "invalid_request: The captured dataset is unavailable.");
}

}  // namespace
}  // namespace kelvra::app
