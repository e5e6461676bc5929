/*
 * Runs the page reads against a real notebook store, going through the argument reader and the
 * command runner together, so that refused and clamped arguments are covered as well as the
 * queries. A shared fixture adds images, later page versions and the missing notebook id. Expected
 * answers are built from the stored records or from what SQLite itself returns, and whole JSON
 * values are compared, so an extra or missing key fails too. The tests go through image slices,
 * refusals, the paged history, damaged history records and the choice of a reading.
 */
#include "app/store/page_reads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/document/ids.h"
#include "app/store/page_store.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "core/json/codec_value.h"

namespace kelvra::app::page_reads_test {
namespace {

using nlohmann::json;
using testing::add_test_image;
using testing::add_test_notebook;
using testing::add_test_page;
using testing::must;
using testing::TestNotebook;
using testing::TestPage;

// A notebook store with the helpers the tests share. The run helper fills in the fixture's own
// notebook id only when the test gave none, which lets a case send a wrong one, such as 7 or
// another notebook's id, and have it arrive unchanged.
struct ReadStore : TestNotebook {
  Result<json> run(std::string_view command, json args) {
    if (!args.contains("notebookId")) args["notebookId"] = notebook_id;
    return store_run_page_read_command(connection(), read_page_read_arguments(command, args));
  }

  // An image whose bytes differ from position to position, so a slice cut
  // at the wrong place cannot pass.
  ImageAsset add_image(std::size_t length, bool left_out = false) {
    ImageAsset asset = add_test_image(connection(), notebook_id, length);
    asset.left_out = left_out;
    SqlBytes bytes(length);
    // The second term keeps the pattern from repeating every 256 bytes: position 0 holds 0, and
    // position 256 holds 3328 + 1, which is 1 after the cut to eight bits. Without it both would
    // be 0 and a slice shifted by 256 bytes would look right.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
    // Record and bytes are replaced together, under the id and length the image already had. A
    // left-out image keeps its bytes here, so its refusal can only come from the flag in the
    // record.
    must(store_execute(connection(), "UPDATE image_assets SET bytes=?1,data=?2 WHERE id=?3",
                       {bytes, core::write_json_text(asset).value(), asset.id})
             .has_value());
    return asset;
  }

  // What the database itself cuts from the stored bytes.
  SqlBytes substr_of(const ImageAsset& asset, std::uint64_t offset) {
    // SQL substr counts from 1, hence the added one: offset 0 reads from position 1. The length is
    // written out instead of taken from kPageAssetSliceBytes, so a changed constant shows up as a
    // failing test.
    return store_query_value<SqlBytes>(connection(),
                                       "SELECT substr(bytes,?1,?2) FROM image_assets WHERE id=?3 AND notebook_id=?4",
                                       {static_cast<std::int64_t>(offset) + 1, 262144, asset.id, notebook_id})
        .value();
  }

  // A later version of the page at `ordinal`, with only its unturned preview.
  PageVersion add_version(const TestPage& page, std::int64_t ordinal) {
    // Starts as a copy of the page's first version, so only the id and the parent differ. The
    // parent is that first version for each added one; the versions do not form a chain, and the
    // history is ordered by ordinal alone.
    PageVersion version = page.version;
    version.id = new_uuid_text();
    version.parent_version_id = page.version.id;
    must(store_execute(connection(), "INSERT INTO page_versions VALUES(?1,?2,?3,?4,?5)",
                       {version.id, notebook_id, page.page_id, core::write_json_text(version).value(), ordinal})
             .has_value());
    // Each history entry needs the preview at turn 0, so a version without this row would make the
    // whole listing fail.
    const auto preview = add_test_image(connection(), notebook_id, 4);
    must(store_execute(connection(), "INSERT INTO page_derivatives VALUES(?1,0,'preview','page-image-v1',?2)",
                       {version.id, preview.id})
             .has_value());
    return version;
  }
};

// Each case names the offset that is sent and, separately, the offset that should be read, because
// values that are no usable offset fall back to 0. The answer has to report the offset that was
// read, not the one that was sent.
TEST(PageReadsTest, AssetSlicesAreTheDatabasesOwnCutsAndEndWithDone) {
  struct Case {
    std::size_t size;
    json offset;  // null: no offset sent
    std::uint64_t read_from;
    std::size_t length;
    bool done;
  };
  const std::vector<Case> cases = {
      {262144, nullptr, 0, 262144, true},   // exactly one slice
      {262145, 0, 0, 262144, false},        // one byte more needs a second call
      {262145, 262144, 262144, 1, true},    // which holds the last byte
      {262145, 262145, 262145, 0, true},    // at the end: an empty slice
      {600000, 100, 100, 262144, false},    // from inside the image
      {262145, -1, 0, 262144, false},       // below the start reads from 0
      {262145, 2.5, 0, 262144, false},      // as does a fraction
      {262145, "7", 0, 262144, false},      // and any other value
  };
  ReadStore store;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " at " + c.offset.dump());
    const ImageAsset asset = store.add_image(c.size);
    json args = {{"assetId", asset.id}};
    // A null in the table leaves the key out altogether, which tests the default and not a null
    // value.
    if (!c.offset.is_null()) args["offset"] = c.offset;
    auto answer = store.run("read_page_asset", args);
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    const SqlBytes expected = store.substr_of(asset, c.read_from);
    ASSERT_EQ(expected.size(), c.length);
    EXPECT_EQ(*answer, (json{{"asset", core::write_json_value(asset)},
                             {"bytes", base64_text(expected)},
                             {"done", c.done},
                             {"offset", c.read_from}}));
  }
}

// Code and message are both compared, since the text itself reaches the user. The table includes
// pairs that must look alike: an image in another notebook and an id that does not exist get the
// same not_found answer, so the answer does not tell them apart.
TEST(PageReadsTest, EachRefusalIsWordedAsTheFrontEndShowsIt) {
  ReadStore store;
  const ImageAsset asset = store.add_image(10);
  const ImageAsset left_out = store.add_image(10, true);
  const std::string other_notebook = add_test_notebook(store.store, "Other");
  const ImageAsset foreign = add_test_image(store.connection(), other_notebook, 10);
  const TestPage page = add_test_page(store.connection(), store.notebook_id);
  struct Case {
    std::string command;
    json args;
    std::string code;
    std::string message;
  };
  // The image in the offset case has 10 bytes, so 11 is the first offset refused; 10 would still
  // return an empty slice. The misspelt command is sent with a good notebook id, so it gets as far
  // as the unknown name.
  const std::vector<Case> cases = {
      {"read_page_asset", {{"notebookId", 7}, {"assetId", asset.id}}, "invalid_request", "Missing notebookId."},
      {"read_page_asset", {{"notebookId", new_uuid_text()}, {"assetId", asset.id}}, "not_found",
       "This notebook is unavailable."},
      {"read_page_reading", json::object(), "invalid_request", "Missing pageVersionId."},
      {"read_page_reading", {{"pageVersionId", new_uuid_text()}}, "not_found",
       "This record does not belong to the notebook."},
      {"read_page_reading", {{"readingId", new_uuid_text()}}, "not_found",
       "This record does not belong to the notebook."},
      {"read_page_assets", {{"assetId", asset.id}}, "invalid_request", "Unknown page read."},
      {"read_page_asset", json::object(), "invalid_request", "Missing assetId."},
      {"read_page_asset", {{"assetId", foreign.id}}, "not_found", "This record does not belong to the notebook."},
      {"read_page_asset", {{"assetId", new_uuid_text()}}, "not_found",
       "This record does not belong to the notebook."},
      {"read_page_asset", {{"assetId", left_out.id}}, "image_left_out",
       "This page came from a copy made without its photograph."},
      {"read_page_asset", {{"assetId", asset.id}, {"offset", 11}}, "invalid_request",
       "Image offset is out of range."},
      {"list_page_versions", {{"pageId", nullptr}}, "invalid_request", "Missing pageId."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    auto answer = store.run(c.command, c.args);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().code, c.code);
    EXPECT_EQ(answer.error().message, c.message);
  }
  // A notebook without imports is an empty list, not a refusal.
  auto imports = store.run("list_page_imports", json::object());
  ASSERT_TRUE(imports.has_value());
  EXPECT_EQ(*imports, json::array());
}

// Builds exactly 50 versions, the size of one full answer, to test the border where a next ordinal
// is given although nothing older remains. The vector holds ordinal n at index n - 1, and the
// checks below convert between the two.
TEST(PageReadsTest, VersionsArePagedNewestFirstFiftyAtATime) {
  ReadStore store;
  const TestPage page = add_test_page(store.connection(), store.notebook_id);
  std::vector<PageVersion> versions = {page.version};  // ordinal 1
  for (std::int64_t ordinal = 2; ordinal <= 50; ++ordinal) versions.push_back(store.add_version(page, ordinal));
  // Its versions must not appear among those of the first page; one leaking in would change the
  // entries compared below.
  add_test_page(store.connection(), store.notebook_id, "Another page");
  // Only the version with ordinal 10 gets a reading. In the newest-first answer it stands at index
  // 40, and every other entry must show null.
  auto reading = store_save_page_reading(store.connection(), store.notebook_id, versions[9].id, "x = 1",
                                         std::nullopt, false, 51);
  ASSERT_TRUE(reading.has_value());

  auto first = store.run("list_page_versions", {{"pageId", page.page_id}});
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ((*first)["nextOrdinal"], 1);
  const json& entries = (*first)["versions"];
  ASSERT_EQ(entries.size(), 50u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The answer runs downwards while the vector runs upwards: entry 0 is ordinal 50 at index 49,
    // and entry 49 is ordinal 1 at index 0.
    const PageVersion& version = versions[49 - i];
    auto preview = store_read_page_derivative(store.connection(), store.notebook_id, version.id, 0, "preview");
    ASSERT_TRUE(preview.has_value());
    const json reading_id = version.id == versions[9].id ? json(reading->id) : json(nullptr);
    EXPECT_EQ(entries[i], (json{{"preview", core::write_json_value(*preview)},
                                {"readingId", reading_id},
                                {"version", core::write_json_value(version)}}))
        << i;
  }

  struct Case {
    json before;
    std::size_t count;
    std::optional<std::int64_t> newest;  // ordinal of the first entry
  };
  const std::vector<Case> cases = {
      {1, 0, std::nullopt},                        // the page after the last
      {50, 49, 49},                                // the version at the ordinal is left out
      {-3, 0, std::nullopt},
      {json(18446744073709551615u), 50, 50},       // clamped to the largest ordinal
      {2.5, 50, 50},                               // anything else starts at the newest
      {"10", 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before.dump());
    auto answer = store.run("list_page_versions", {{"pageId", page.page_id}, {"beforeOrdinal", c.before}});
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    ASSERT_EQ((*answer)["versions"].size(), c.count);
    // A count of 50 is a full page ending at ordinal 1; the 49 rows below ordinal 50 are not full,
    // so null follows although they end at the same ordinal.
    EXPECT_EQ((*answer)["nextOrdinal"], c.count == 50 ? json(1) : json(nullptr));
    if (c.newest) {
      EXPECT_EQ((*answer)["versions"][0]["version"]["id"], versions[*c.newest - 1].id);
    }
  }
}

// The newer version stays intact, so the failure shows that a single bad entry refuses the whole
// answer. The two damages give different codes: a missing derivative row is a storage failure, an
// unreadable record is invalid data.
TEST(PageReadsTest, AVersionWithoutItsPreviewFailsTheWholeHistoryPage) {
  ReadStore store;
  const TestPage page = add_test_page(store.connection(), store.notebook_id);
  store.add_version(page, 2);
  must(store_execute(store.connection(),
                     "DELETE FROM page_derivatives WHERE page_version_id=?1 AND quarter_turns=0 AND purpose='preview'",
                     {page.version.id})
           .has_value());
  auto answer = store.run("list_page_versions", {{"pageId", page.page_id}});
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, "storage_error");
  EXPECT_EQ(answer.error().message, "The notebook storage operation could not be completed.");

  // The preview of this version is still missing. The record is parsed before its preview is
  // looked up, so invalid_data is what comes back.
  must(store_execute(store.connection(), "UPDATE page_versions SET data='{' WHERE id=?1", {page.version.id})
           .has_value());
  auto broken = store.run("list_page_versions", {{"pageId", page.page_id}});
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().code, "invalid_data");
}

// The current reading follows the page version's head; a reading named
// directly is answered whichever version it belongs to, a reading of
// another notebook never.
TEST(PageReadsTest, AReadingIsTheVersionsCurrentOneOrTheOneNamed) {
  ReadStore store;
  const TestPage page = add_test_page(store.connection(), store.notebook_id);
  EXPECT_EQ(store.run("read_page_reading", {{"pageVersionId", page.version.id}}).value(), json(nullptr));

  const PageReading first =
      store_save_page_reading(store.connection(), store.notebook_id, page.version.id, "x+1", std::nullopt, false, 2)
          .value();
  // Saving a second reading moves the head, and the first stays stored, which is why it can still
  // be read by its id below.
  const PageReading second =
      store_save_page_reading(store.connection(), store.notebook_id, page.version.id, "x+2", std::nullopt, true, 3)
          .value();
  EXPECT_EQ(store.run("read_page_reading", {{"pageVersionId", page.version.id}}).value(),
            core::write_json_value(second));
  // A text readingId wins over the version.
  EXPECT_EQ(store.run("read_page_reading", {{"readingId", first.id}, {"pageVersionId", page.version.id}}).value(),
            core::write_json_value(first));

  const std::string other_notebook = add_test_notebook(store.store, "Other");
  // The reading exists and the other notebook does too; only the pair is wrong.
  auto foreign = store.run("read_page_reading", {{"notebookId", other_notebook}, {"readingId", first.id}});
  ASSERT_FALSE(foreign.has_value());
  EXPECT_EQ(foreign.error().message, "This record does not belong to the notebook.");
}

}  // namespace
}  // namespace kelvra::app::page_reads_test
