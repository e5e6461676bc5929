/*
 * Saves dataset chunks, versions and contexts through a notebook change, then reads them back
 * through the paths that collect an item's data, answer a question about it, resolve a review
 * payload and load a review. Records are built in memory, written in one transaction and compared
 * with what the builder still holds. Order matters: collecting needs the item rows as well as the
 * data records, and these are stored by separate calls. Stored records do not change once written,
 * so the same contents may be written again but other contents under a stored id are refused.
 */
#include "app/store/domains/data.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/identity/data.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "app/store/domains/data_imports.h"
#include "app/store/record_readers.h"
#include "app/testing/data_documents.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/view_test_records.h"
#include "core/json/member.h"

namespace kelvra::app::data_store_test {
namespace {

using nlohmann::json;
using testing::DataDocumentBuilder;

// A notebook on a real store whose "Pets" item "d" (four rows in chunks of
// two) is built in memory; `commit` stores what the builder holds.
struct DataBook {
  DataBook() : built(fixture.notebook_id) { built.pets(); }

  // Shorthand for the fixture's connection. It is the same connection that commit opens its
  // transaction on.
  StoreConnection& db() { return fixture.connection(); }
  const std::string& notebook() const { return fixture.notebook_id; }

  // The data records of every built item, as a change carries them.
  DataRecordWrites writes() const {
    // Takes a copy of what the builder holds now; edits made to the builder afterwards are not in
    // it. Tests therefore change rows first and call this last.
    DataRecordWrites writes;
    writes.chunks = built.chunk_writes();
    writes.versions = built.state.data_versions;
    writes.contexts = built.state.data_contexts;
    return writes;
  }

  // Stores the built items and their data records, in a transaction.
  Result<void> commit(const DataRecordWrites& records) {
    // Saves only the records passed in; the item rows go in through store_items. The save runs
    // inside a transaction opened here, and a refusal rolls all of it back, which is what undoes
    // records written before the refused one. A failure to begin or end the transaction aborts,
    // since no later check would mean anything.
    if (!store_execute(db(), "BEGIN")) std::abort();
    MathDocumentChange change;
    change.data_records = records;
    auto saved = store_save_math_change(db(), notebook(), change);
    if (!store_execute(db(), saved ? "COMMIT" : "ROLLBACK")) std::abort();
    return saved;
  }
  void store_items() {
    // Writes the item rows directly, not through a change, so the tests can store items and data
    // records independently.
    for (const Item& item : built.state.items) {
      testing::insert_test_row(db(), "math_items", item.id, notebook(), wire_write_item_json(item).value());
    }
  }

  // Counts the whole table, over all notebooks. The table name is joined into the SQL text, so
  // pass only a fixed name.
  std::int64_t rows_of(std::string_view table) {
    return store_query_value<std::int64_t>(db(), "SELECT count(*) FROM " + std::string(table)).value();
  }

  // Must stay declared before the builder: members are initialized in declaration order, and the
  // constructor hands this fixture's notebook id to the builder.
  testing::TestNotebook fixture;
  DataDocumentBuilder built;
};

void expect_refusal(const Result<void>& outcome, std::string_view code, std::string_view message,
                    const std::string& name) {
  // Has to stop on a success, since there is then no error to read. It returns only from this
  // helper, so the calling test carries on.
  ASSERT_FALSE(outcome) << name;
  EXPECT_EQ(outcome.error().code, code) << name;
  EXPECT_EQ(outcome.error().message, message) << name;
}

TEST(DataStore, ChangesWriteImmutableRecordsWithTheirSources) {
  DataBook book;
  // Sources in row order, each row's cells by column id, each once (1 and
  // 1.0 are two sources).
  std::vector<core::data::Row>& first = book.built.chunk_to_change("d-chunk-0");
  // Traced through the rows: the first row gives page 2 and 1 from height, then page 1 from pet,
  // because "height" sorts before "pet". The second row's page 1 is already listed, so only 1.0 is
  // added, and the second chunk adds "typed". The expected list further down has exactly this
  // order.
  first[0].cells["pet"].required_sources = {json{{"page", 1}}};
  first[0].cells["height"].required_sources = {json{{"page", 2}}, 1};
  first[1].cells["note"].required_sources = {json{{"page", 1}}, 1.0};
  book.built.chunk_to_change("d-chunk-1")[0].cells["indoor"].required_sources = {"typed"};
  const DataRecordWrites writes = book.writes();
  ASSERT_TRUE(book.commit(writes));

  const std::string& notebook = book.notebook();
  EXPECT_EQ(store_read_data_version(book.db(), "data_versions", notebook, "d-version").value(),
            book.built.version("d"));
  EXPECT_EQ(store_read_data_context(book.db(), "data_contexts", notebook, "d-context").value(),
            book.built.context("d"));
  // The chunk's record is its sorted-key text, byte for byte: an identity
  // already stored is compared as text when it is written again.
  const std::string chunk_text = store_read_record_text(book.db(), "data_chunks", notebook, "d-chunk-1").value();
  const json chunk = json::parse(chunk_text);
  // Parsing and printing again must give back the same text. If the stored form had another key
  // order or spacing, writing the same chunk a second time would look like a change of contents.
  EXPECT_EQ(chunk_text, core::print_json_value(chunk));
  EXPECT_EQ(chunk, json({{"id", "d-chunk-1"},
                         {"notebookId", notebook},
                         {"rows", {core::wire_write_data_row_value(book.built.state.data_chunks.at("d-chunk-1")->rows.at(0)),
                                   core::wire_write_data_row_value(book.built.state.data_chunks.at("d-chunk-1")->rows.at(1))}}}));
  const json dependencies = store_read_record_json(book.db(), "data_source_dependencies", notebook, "d-version").value();
  // Compared as printed text because nlohmann treats 1 and 1.0 as equal, so comparing the JSON
  // values would not notice if one of them were stored as the other.
  EXPECT_EQ(core::print_json_value(dependencies),
            core::print_json_value(json{{"id", "d-version"},
                                        {"notebookId", notebook},
                                        {"sources", {json{{"page", 2}}, 1, json{{"page", 1}}, 1.0, "typed"}}}));

  // The same records again write nothing; another version naming the
  // stored chunks needs none of them in the change.
  const std::int64_t chunks = book.rows_of("data_chunks");
  ASSERT_TRUE(book.commit(writes));
  // The new version has its own id and names the first as its parent, but keeps the chunk list.
  // The change carries no chunks, so its sources have to come from the chunk rows already in the
  // store.
  DataVersion next = book.built.version("d");
  next.id = "d-version-2";
  next.parent_id = "d-version";
  DataRecordWrites later;
  later.versions = {next};
  ASSERT_TRUE(book.commit(later));
  EXPECT_EQ(book.rows_of("data_chunks"), chunks);
  EXPECT_EQ(book.rows_of("data_versions"), 2);
  EXPECT_EQ(store_read_record_json(book.db(), "data_source_dependencies", notebook, "d-version-2").value()["sources"],
            dependencies["sources"]);
}

TEST(DataStore, RefusesWritesThatDoNotBelongBeforeStoringAny) {
  DataBook book;
  // Stores a good set first, so the refusals can be checked against records that exist and must
  // stay as they are.
  ASSERT_TRUE(book.commit(book.writes()));
  const std::string& notebook = book.notebook();

  DataVersion foreign_version = book.built.version("d");
  foreign_version.id = "v-foreign";
  foreign_version.notebook_id = "another";
  // Each altered record except this next-but-one kind gets a new id, so it is judged on its one
  // defect. `changed` keeps the stored id and turns four rows into five, which makes it a conflict
  // with the record already there.
  DataVersion missing_chunk = book.built.version("d");
  missing_chunk.id = "v-missing";
  missing_chunk.chunks.push_back("no-such-chunk");
  DataVersion changed = book.built.version("d");
  changed.row_count = 5;
  DataContext foreign_context = book.built.context("d");
  foreign_context.id = "c-foreign";
  foreign_context.notebook_id = "another";
  DataContext missing_version = book.built.context("d");
  missing_version.id = "c-missing";
  // The version named here is the one refused earlier in the case list. Its change was rolled
  // back, so it is not in the store when this context arrives.
  missing_version.dataset_version_id = "v-missing";

  struct Case {
    std::string name;
    DataRecordWrites writes;
    std::string code;
    std::string message;
  };
  std::vector<Case> cases;
  // A case is added with no writes, and the line after it fills in the one kind of record it
  // needs. The rest of the change stays empty, so no other record can cause the refusal.
  cases.push_back({"version of another notebook", {}, "invalid_request", "Foreign dataset."});
  cases.back().writes.versions = {foreign_version};
  cases.push_back({"version naming a chunk not stored", {}, "not_found", "This record does not belong to the notebook."});
  cases.back().writes.versions = {missing_chunk};
  cases.push_back({"stored version with other contents", {}, "invalid_request",
                   "The immutable record identity already has different contents."});
  cases.back().writes.versions = {changed};
  cases.push_back({"context of another notebook", {}, "invalid_request", "Foreign dataset context."});
  cases.back().writes.contexts = {foreign_context};
  cases.push_back({"context naming a version not stored", {}, "not_found",
                   "This record does not belong to the notebook."});
  cases.back().writes.contexts = {missing_version};
  cases.push_back({"upload without an id", {}, "invalid_request", "Missing id."});
  cases.back().writes.assets = {json{{"status", "staging"}}};
  // A refusal late in the change undoes the chunk written before it.
  cases.push_back({"chunk then a foreign context", {}, "invalid_request", "Foreign dataset context."});
  cases.back().writes.chunks["late-chunk"] = {};
  cases.back().writes.contexts = {foreign_context};

  const std::int64_t chunks = book.rows_of("data_chunks");
  for (const Case& c : cases) expect_refusal(book.commit(c.writes), c.code, c.message, c.name);
  // Counts and contents are checked once after the whole loop: a record left behind by any refused
  // change would raise a count, and an overwritten version would differ from the builder's.
  EXPECT_EQ(book.rows_of("data_chunks"), chunks);
  EXPECT_EQ(book.rows_of("data_versions"), 1);
  EXPECT_EQ(book.rows_of("data_contexts"), 1);
  EXPECT_EQ(store_read_data_version(book.db(), "data_versions", notebook, "d-version").value(),
            book.built.version("d"));
}

TEST(DataStore, CollectsAnItemsCapturedRecordsEachChunkOnce) {
  DataBook book;
  // The second chunk is listed twice: its rows are read once.
  book.built.version("d").chunks.push_back("d-chunk-1");
  // The version now lists three chunks of two rows each, d-chunk-1 twice, so its row count has to
  // be 6 instead of 4 to agree with the list.
  book.built.version("d").row_count = 6;
  ASSERT_TRUE(book.commit(book.writes()));
  book.store_items();
  // An item that is not data, used below to show that collecting it adds the item but no context
  // or version.
  const ItemRef plain = testing::insert_test_item(book.db(), book.notebook(), "plain");

  MathDocumentState state;
  state.notebook_id = book.notebook();
  // With the last argument false the context and version are collected and the chunk map stays
  // empty. The same state is passed again with true, which adds the rows without listing the
  // context or version twice.
  ASSERT_TRUE(store_collect_data_item_context(book.db(), state, DataDocumentBuilder::ref("d"), false));
  EXPECT_EQ(state.data_contexts, std::vector<DataContext>{book.built.context("d")});
  EXPECT_EQ(state.data_versions, std::vector<DataVersion>{book.built.version("d")});
  EXPECT_TRUE(state.data_chunks.empty());

  ASSERT_TRUE(store_collect_data_item_context(book.db(), state, DataDocumentBuilder::ref("d"), true));
  EXPECT_EQ(testing::chunk_rows_of(state), book.built.written_chunks());
  // The next request shares the rows this one read.
  MathDocumentState next;
  next.notebook_id = book.notebook();
  ASSERT_TRUE(store_collect_data_item_context(book.db(), next, DataDocumentBuilder::ref("d"), true));
  EXPECT_EQ(next.data_chunks.at("d-chunk-1"), state.data_chunks.at("d-chunk-1"));
  // Rows already held are not read again, so a chunk gone from the store
  // since changes nothing.
  ASSERT_TRUE(store_execute(book.db(), "DELETE FROM data_chunks WHERE id='d-chunk-0'"));
  ASSERT_TRUE(store_collect_data_item_context(book.db(), state, DataDocumentBuilder::ref("d"), true));
  ASSERT_TRUE(store_collect_data_item_context(book.db(), state, plain, true));
  // Two items remain after four calls: the data item, collected three times, and the plain one. An
  // item already in the state is not added again.
  EXPECT_EQ(state.items.size(), 2U);
  EXPECT_EQ(state.data_contexts.size(), 1U);
  EXPECT_EQ(state.data_versions.size(), 1U);

  // A state that holds no rows has to read them from the store, so the deleted chunk that went
  // unnoticed above is now an error.
  MathDocumentState fresh;
  fresh.notebook_id = book.notebook();
  expect_refusal(store_collect_data_item_context(book.db(), fresh, DataDocumentBuilder::ref("d"), true), "not_found",
                 "This record does not belong to the notebook.", "missing chunk");
  // Puts the chunk back under its old id, but with a row that has an id and nothing else. The
  // record is found this time, and the refusal is about its contents.
  ASSERT_TRUE(store_execute(book.db(), "INSERT INTO data_chunks VALUES('d-chunk-0',?1,?2)",
                            {book.notebook(), R"({"id":"d-chunk-0","rows":[{"id":"r"}]})"}));
  // Starts from an empty state again, so nothing the refused collect may have added can affect the
  // next one.
  fresh = MathDocumentState{};
  fresh.notebook_id = book.notebook();
  expect_refusal(store_collect_data_item_context(book.db(), fresh, DataDocumentBuilder::ref("d"), true),
                 "invalid_data", "The notebook command or stored record is invalid.", "unreadable rows");
  // The version d@1 exists but belongs to item "d". Both halves of the reference are compared, not
  // the version id alone.
  expect_refusal(store_collect_data_item_context(book.db(), fresh, ItemRef{"other", "d@1"}, false), "invalid_request",
                 "Item and version do not match.", "another item's version");

  // A second version of the same data item with its context removed. The plain item above may lack
  // a context, but for a data item its absence is an error.
  Item bare = book.built.item("d");
  bare.id = "d@2";
  bare.context_version_id.reset();
  testing::insert_test_row(book.db(), "math_items", bare.id, book.notebook(), wire_write_item_json(bare).value());
  expect_refusal(store_collect_data_item_context(book.db(), fresh, ItemRef{"d", "d@2"}, false), "invalid_request",
                 "Missing data context.", "data item without a context");
}

TEST(DataStore, AQuestionReadsTheItemWithItsRowsOnlyInItsRecordedContext) {
  DataBook book;
  ASSERT_TRUE(book.commit(book.writes()));
  book.store_items();
  const std::string context_id = book.built.context("d").id;
  auto read = store_read_data_question(book.db(), book.notebook(), DataDocumentBuilder::ref("d"), context_id);
  ASSERT_TRUE(read) << read.error().message;
  // The answer holds the one item with its context and rows; no document is loaded with it.
  EXPECT_FALSE(read->document);
  EXPECT_EQ(read->items.size(), 1U);
  EXPECT_EQ(read->data_contexts, std::vector<DataContext>{book.built.context("d")});
  EXPECT_EQ(testing::chunk_rows_of(*read), book.built.written_chunks());

  Item bare = book.built.item("d");
  bare.id = "d@2";
  bare.context_version_id.reset();
  testing::insert_test_row(book.db(), "math_items", bare.id, book.notebook(), wire_write_item_json(bare).value());
  // The second case passes a context id that is right for d@1, but d@2 records none, so the
  // collect step fails before the ids can be compared. The order of these two checks decides which
  // message the caller sees.
  const struct {
    const char* name;
    ItemRef item;
    std::string context_id;
    const char* code;
    const char* message;
  } cases[] = {
      {"another context id", DataDocumentBuilder::ref("d"), context_id + "-other", "invalid_request",
       "This question does not match the data's recorded context."},
      {"no context recorded: the collect refuses first", ItemRef{"d", "d@2"}, context_id, "invalid_request",
       "Missing data context."},
      {"another item's version", ItemRef{"other", "d@1"}, context_id, "invalid_request",
       "Item and version do not match."},
  };
  for (const auto& c : cases) {
    auto refused = store_read_data_question(book.db(), book.notebook(), c.item, c.context_id);
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error().code, c.code) << c.name;
    EXPECT_EQ(refused.error().message, c.message) << c.name;
  }
}

TEST(DataStore, PayloadReferencesItemsInOrderAndTheNamedImport) {
  DataBook book;
  // A second item with one row, hence one chunk, where "d" has two. The number of chunks loaded
  // then tells which item's rows were read.
  book.built.data_item("e", testing::pets_specification(), {{"140", "cat", "true", "z"}});
  ASSERT_TRUE(book.commit(book.writes()));
  book.store_items();
  const std::string& notebook = book.notebook();
  // Returns nothing because a fatal googletest assertion can only be used in a function returning
  // void. A failure leaves this lambda but not the test, and the printed number tells which step
  // it was.
  auto run_import = [&](DataImportStep command, const json& payload) {
    ASSERT_TRUE(store_apply_data_import_command(book.db(), notebook, command, read_data_import_request(payload)))
        << static_cast<int>(command);
  };
  run_import(DataImportStep::begin, {{"importId", "imp"}, {"byteLength", 3}, {"name", "t.csv"}});
  run_import(DataImportStep::write_chunk, {{"importId", "imp"}, {"offset", 0}, {"bytes", {97, 10, 49}}});
  run_import(DataImportStep::finish, {{"importId", "imp"}});
  // This import has no name and receives no bytes. It is discarded at once, so that its record
  // exists with a status that must be refused.
  run_import(DataImportStep::begin, {{"importId", "gone"}, {"byteLength", 1}});
  run_import(DataImportStep::discard, {{"importId", "gone"}});

  const json d = DataDocumentBuilder::ref_value("d");
  const json e = DataDocumentBuilder::ref_value("e");
  struct Case {
    std::string name;
    json payload;
    std::vector<std::string> versions;  // the dataset versions collected, in order
    std::size_t chunks;                 // the row chunks loaded
    std::optional<std::string> refusal;
  };
  // The document's item "d" comes first and brings its version but no rows; rows are loaded only
  // for an item the payload names. Naming "e" gives 1 chunk, replacing "d" gives 2, and a null
  // item counts as none. Wrong kinds are treated differently by place: the text "e" is refused as
  // the item itself but ignored inside the source data, and a numeric import id is ignored.
  const std::vector<Case> cases = {
      {"the document's items, without rows", json::object(), {"d-version"}, 0, std::nullopt},
      {"the item with its rows", {{"item", e}}, {"d-version", "e-version"}, 1, std::nullopt},
      {"the replaced item", {{"replaceItem", d}, {"item", nullptr}}, {"d-version"}, 2, std::nullopt},
      {"the source data's item", {{"sourceData", {{"item", e}}}}, {"d-version", "e-version"}, 1, std::nullopt},
      {"a source item that is no object", {{"sourceData", {{"item", "e"}}}}, {"d-version"}, 0, std::nullopt},
      {"an item that is no reference", {{"item", "e"}}, {}, 0,
       "invalid_data: The notebook command or stored record is invalid."},
      {"an unknown import", {{"importId", "nowhere"}}, {}, 0,
       "not_found: This record does not belong to the notebook."},
      {"a discarded import", {{"importId", "gone"}}, {}, 0, "invalid_request: This import was discarded."},
      {"an import id that is no text", {{"importId", 7}}, {"d-version"}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // A new input for each case, because resolving adds to its state; versions and chunks from one
    // case would otherwise be counted in the next.
    ItemReviewInput input;
    input.state.notebook_id = notebook;
    input.state.items.push_back(book.built.item("d"));  // the document's
    auto resolved = store_resolve_data_payload_refs(book.db(), input, read_review_load_payload(c.payload));
    if (c.refusal) {
      ASSERT_FALSE(resolved) << c.name;
      // Versions and chunks are not checked after a refusal, since the input may then be partly
      // filled.
      EXPECT_EQ(resolved.error().code + ": " + resolved.error().message, *c.refusal) << c.name;
      continue;
    }
    ASSERT_TRUE(resolved) << c.name << ": " << resolved.error().message;
    std::vector<std::string> versions;
    for (const DataVersion& version : input.state.data_versions) versions.push_back(version.id);
    EXPECT_EQ(versions, c.versions) << c.name;
    EXPECT_EQ(input.state.data_chunks.size(), c.chunks) << c.name;
    // The bytes stay unset, which is different from an empty list: none of the payloads that
    // succeed in this table names an import that could be loaded.
    EXPECT_FALSE(input.data_import_bytes) << c.name;
  }

  // No document item is given here, so the import is resolved by itself. The input receives the
  // assembled bytes as well as the import's record.
  ItemReviewInput input;
  input.state.notebook_id = notebook;
  ASSERT_TRUE(store_resolve_data_payload_refs(book.db(), input, read_review_load_payload({{"importId", "imp"}})));
  EXPECT_EQ(input.data_import_bytes, (std::vector<std::uint8_t>{97, 10, 49}));
  EXPECT_EQ(core::json_member_or_null(*input.data_import, "status"), "sealed");
}

TEST(DataStore, FamilyTestAndReviewLoader) {
  DataBook book;
  ASSERT_TRUE(book.commit(book.writes()));
  book.store_items();
  StoreConnection& db = book.db();
  const json named = {{"notebookId", book.notebook()}, {"versionId", "d@1"}};
  EXPECT_EQ(store_is_data_item(db, read_item_version_arguments(named)).value(), true);
  // The family name differs from the real one only in its capital D, so the comparison must
  // respect letter case.
  const ItemRef near_miss =
      testing::insert_test_item(db, book.notebook(), "n", testing::family_meaning("Data-investigation-v1"));
  EXPECT_EQ(store_is_data_item(
                db, read_item_version_arguments({{"notebookId", book.notebook()}, {"versionId", near_miss.version_id}}))
                .value(),
            false);
  // A version that does not exist is an error, not the answer false, so callers can tell "not a
  // data item" from "no such version".
  auto unknown =
      store_is_data_item(db, read_item_version_arguments({{"notebookId", book.notebook()}, {"versionId", "nowhere"}}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, "not_found");

  auto review = store_load_data_item_review(db, read_review_load_request(named));
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ(review->state.data_contexts, std::vector<DataContext>{book.built.context("d")});
  EXPECT_EQ(testing::chunk_rows_of(review->state), book.built.written_chunks());
  json mismatched = named;
  // A null item id is not the same as leaving it out: the request without the key loaded above,
  // while this one is compared with the version's item and does not match.
  mismatched["itemId"] = nullptr;
  auto refused = store_load_data_item_review(db, read_review_load_request(mismatched));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), new_app_error("invalid_request", "Item and version do not match."));
}

TEST(DataStore, SourcesOfRecordsAndCellsOfAnInsertedRow) {
  // Only a list under "sources" contributes. The record without one and the record whose sources
  // are the plain text "b" add nothing, and the remaining entries keep their order across records.
  EXPECT_EQ(flatten_sources({{{"sources", {"a", 1}}}, {{"id", "x"}}, {{"sources", "b"}}, {{"sources", {{{"k", 2}}}}}}),
            (std::vector<json>{"a", 1, json{{"k", 2}}}));
  const std::vector<core::data::Column> columns = testing::pets_specification().columns;
  // The cells come back in column order, height, pet, indoor, note, although the JSON object keeps
  // its keys sorted and would give height, indoor, note, pet. An empty text counts as supplied,
  // and the key "x", which names no column, is ignored even though its value is a number.
  EXPECT_EQ(inserted_row_cells(columns, {{"height", "1"}, {"pet", "cat"}, {"indoor", ""}, {"note", "n"}, {"x", 1}})
                .value(),
            (std::vector<std::string>{"1", "cat", "", "n"}));
  // The rows fail in turn for a missing note, a height given as a number instead of text, and a
  // row that is text or null instead of an object. Numbers are not converted, and all four get the
  // same error.
  for (const json& row : {json{{"height", "1"}, {"pet", "cat"}, {"indoor", "true"}},
                          json{{"height", 1}, {"pet", "cat"}, {"indoor", "true"}, {"note", "n"}}, json("1,cat"),
                          json(nullptr)}) {
    auto refused = inserted_row_cells(columns, row);
    ASSERT_FALSE(refused) << row;
    EXPECT_EQ(refused.error(), new_app_error("invalid_request", "Supply all cells for an inserted row.")) << row;
  }
}

}  // namespace
}  // namespace kelvra::app::data_store_test
