/*
 * Runs the schema steps against SQLite files in temporary folders and checks three things: the
 * names in sqlite_master, the stored user_version, and the rows the steps fill in. A test either
 * builds a store with the fixture's open_store, which makes the early tables and then claims a
 * version, or takes a complete store from open_test_store and sets it back by hand. It then calls
 * one step or run_module_migrations and reads the outcome with SQL. Because the claimed version
 * may be ahead of the tables really present, a step that trusts the version can be told apart from
 * one that looks at the schema. Repeat runs are compared through snapshot.
 */
#include "app/store/module_migrations.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/store/notebook_creation.h"
#include "app/store/notebook_store.h"
#include "app/store/page_markings.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::module_migrations_test {
namespace {

using testing::TempFolder;

// What steps 4 to 19 add to sqlite_master, sorted.
const std::set<std::string> kModuleNames = {
    "algebra_scope_versions", "algebra_scopes_book", "algebra_system_versions", "algebra_systems_book",
    "algebra_view_state", "counting_contexts", "counting_contexts_book", "counting_view_state", "data_asset_chunks",
    "data_asset_chunks_book", "data_assets", "data_assets_book", "data_chunks", "data_chunks_book", "data_contexts",
    "data_contexts_book", "data_imports", "data_imports_book", "data_source_dependencies", "data_sources_book",
    "data_versions", "data_versions_book", "data_view_state", "geometry_constructions",
    "geometry_constructions_book", "geometry_view_state", "guide_attempts", "guide_attempts_book",
    "guide_message_contexts", "guide_positions", "image_assets", "integer_contexts", "integer_contexts_book",
    "integer_view_state", "logic_checks", "logic_checks_proof", "logic_models", "logic_models_book",
    "logic_proof_versions", "logic_proofs_book", "logic_view_state", "math_contexts", "math_document_heads",
    "math_documents", "math_evidence", "math_items", "math_items_book", "math_review_batches", "math_steps",
    "math_steps_book", "math_view_state", "page_attempts_version", "page_collection_heads", "page_collections",
    "page_derivatives", "page_extraction_attempts", "page_extraction_jobs", "page_import_chunks", "page_imports",
    "page_jobs_status", "page_marking_heads", "page_markings", "page_reading_heads", "page_reading_versions",
    "page_readings_book", "page_review_heads", "page_review_state", "page_versions", "page_versions_book",
    "probability_contexts", "probability_contexts_book", "probability_run_request", "probability_runs",
    "probability_view_state", "question_contexts", "sequence_contexts", "sequence_contexts_book",
    "sequence_view_state", "source_pages", "page_marking_summaries", "commands_book", "guide_message_contexts_book",
    "math_contexts_book", "math_documents_book", "math_evidence_book", "math_input_origins_book",
    "math_review_batches_book", "page_collections_book", "page_extraction_attempts_book",
    "page_extraction_jobs_book", "page_imports_book", "page_markings_book", "page_review_state_book",
    "question_contexts_book", "source_pages_book", "notebooks_listed", "candidates_source_ref",
    "current_drafts_draft_ref", "current_questions_draft_ref", "messages_math_ref", "notebooks_math_ref",
    "notebooks_source_ref", "page_collection_heads_ref", "page_derivatives_asset_ref",
    "page_extraction_attempts_job_ref", "page_imports_asset_ref", "page_marking_heads_ref",
    "page_marking_summaries_ref", "page_reading_heads_ref", "page_reading_versions_page_ref",
    "page_review_heads_ref", "page_versions_page_ref", "requests_math_ref", "requests_source_ref",
};

// The helpers are static and take the connection, so they work equally on a store from open_store
// and on one from open_test_store. Only open_store uses the fixture's own folder.
class ModuleMigrationsTest : public ::testing::Test {
 protected:
  // A store as the earlier steps leave it at `version`, holding `notebooks`.
  StoreConnection open_store(std::uint32_t version, const std::vector<std::string>& notebooks = {"nb-1", "nb-2"}) {
    // The file name is fixed, so a test that calls open_store more than once has to empty the
    // folder in between, or the second call would meet the first store's tables and notebooks.
    auto opened = store_open_connection(folder_.file("notebooks.sqlite3"));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
    StoreConnection connection = std::move(*opened);
    must(store_execute_batch(connection, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL;"));
    must(store_execute_batch(connection, kBaseSchemaTables));
    for (const std::string& id : notebooks) add_notebook(connection, id);
    // From version 3 on a store has its editing tables, which later steps
    // index.
    if (version >= 3) {
      auto editing = migrate_editing_tables(connection);
      EXPECT_TRUE(editing) << (editing ? "" : editing.error().message);
    }
    // Written last, so the store claims exactly `version` whatever the editing step left there.
    // Only the number is raised: open_store(16) has the base and editing tables but none that
    // steps 4 to 16 would have made.
    must(store_set_pragma(connection, "user_version", version));
    return connection;
  }

  // Inserts the bare row and no page heads, which leaves the notebook in the state that
  // store_ensure_page_heads has to repair. The statement names its columns, so it works both
  // before and after later steps add columns to the table.
  static void add_notebook(StoreConnection& connection, const std::string& id) {
    must(store_execute(connection, "INSERT INTO notebooks(id,title,revision,updated_at) VALUES(?1,'T',0,'now')",
                       {id}));
  }

  // A fatal assertion returns only from the function it stands in, so a failure here marks the
  // test as failed but the calling test goes on. It must return void, because ASSERT_TRUE cannot
  // be used in a function that returns a value.
  template <typename T>
  static void must(const StoreResult<T>& done) {
    ASSERT_TRUE(done) << done.error().message;
  }

  static std::uint32_t version(StoreConnection& connection) { return store_read_user_version(connection).value(); }

  // Leaves out the names SQLite reserves for itself, such as the automatic indexes behind primary
  // keys and unique constraints. The total in the first test counts only declared tables and
  // indexes, so it depends on this filter.
  static std::set<std::string> schema_names(StoreConnection& connection) {
    auto query = store_prepare(connection, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
    auto names = store_query_column<std::string>(query.value()).value();
    return {names.begin(), names.end()};
  }

  // Keeps only expected names, so comparing the result with kModuleNames finds a missing name but
  // never an extra one. Extra names show up only in a count of schema_names.
  static std::set<std::string> module_names(StoreConnection& connection) {
    std::set<std::string> out;
    for (const std::string& name : schema_names(connection)) {
      if (kModuleNames.contains(name)) out.insert(name);
    }
    return out;
  }

  static std::int64_t count(StoreConnection& connection, const std::string& sql, const SqlParams& params = {}) {
    return store_query_value<std::int64_t>(connection, sql, params).value();
  }

  // Everything the steps could have changed, for comparing two runs.
  static std::vector<std::tuple<std::string, std::string>> snapshot(StoreConnection& connection) {
    // Each branch puts a word before its key, so rows of different tables cannot be mistaken for
    // each other, and the final ordering makes two results comparable. Automatic indexes have a
    // NULL sql, hence the coalesce. The query reads the notation column and the page tables, so it
    // can run only once steps 4 and 16 have been applied.
    auto query = store_prepare(connection,
                               "SELECT name,coalesce(sql,'') FROM sqlite_master UNION ALL "
                               "SELECT 'collection '||id,data FROM page_collections UNION ALL "
                               "SELECT 'head '||notebook_id,collection_id FROM page_collection_heads UNION ALL "
                               "SELECT 'review '||id,data FROM page_review_state UNION ALL "
                               "SELECT 'view '||notebook_id,state_id FROM page_review_heads UNION ALL "
                               "SELECT 'notation '||id,notation FROM notebooks ORDER BY 1,2");
    return store_query_all<std::string, std::string>(query.value()).value();
  }

  TempFolder folder_;
};

TEST_F(ModuleMigrationsTest, FromVersionThreeEveryStepRunsAndASecondRunChangesNothing) {
  StoreConnection connection = open_store(3);
  ASSERT_TRUE(run_module_migrations(connection));
  EXPECT_EQ(version(connection), kNotebookStoreVersion);
  EXPECT_EQ(module_names(connection), kModuleNames);
  // Nothing beyond the base schema (13 names) and the editing tables (14).
  EXPECT_EQ(schema_names(connection).size(), kModuleNames.size() + 13 + 14);

  // The unique run index refuses a second run of one request in one notebook.
  must(store_execute(connection, "INSERT INTO probability_runs VALUES('r1','nb-1','q','{}')"));
  EXPECT_FALSE(store_execute(connection, "INSERT INTO probability_runs VALUES('r2','nb-1','q','{}')"));
  must(store_execute(connection, "INSERT INTO probability_runs VALUES('r3','nb-2','q','{}')"));

  // Taken after the inserts above and compared after a full second run. The page store step does
  // real work again on that run, and new collections and states get fresh random ids, so equal
  // snapshots show that the existing heads were kept and not replaced.
  const auto first = snapshot(connection);
  ASSERT_TRUE(run_module_migrations(connection));
  EXPECT_EQ(version(connection), kNotebookStoreVersion);
  EXPECT_EQ(snapshot(connection), first);
}

TEST_F(ModuleMigrationsTest, EveryNotebookGetsItsFirstPageCollectionAndView) {
  // The second id contains double quotes, which must be escaped when the id is written into the
  // collection's JSON. Without escaping, the parse below would fail.
  StoreConnection connection = open_store(3, {"nb-1", "nb \"quoted\""});
  ASSERT_TRUE(store_migrate_page_tables(connection));
  EXPECT_EQ(version(connection), 4u);

  for (const std::string notebook : {"nb-1", "nb \"quoted\""}) {
    SCOPED_TRACE(notebook);
    // The notebook is matched on both the head and the collection, so a head that pointed at
    // another notebook's collection would return no row.
    auto collection = store_query_row<std::string, std::string, std::int64_t>(
        connection,
        "SELECT c.id,c.data,c.ordinal FROM page_collections c JOIN page_collection_heads h ON h.collection_id=c.id "
        "WHERE h.notebook_id=?1 AND c.notebook_id=?1",
        {notebook});
    ASSERT_TRUE(collection);
    const auto& [collection_id, collection_data, collection_ordinal] = *collection;
    EXPECT_EQ(collection_ordinal, 0);
    // Parsed objects compare without regard to key order, so this checks the content only. The
    // text check that follows covers the order: nlohmann::json sorts its keys, and a sorted dump
    // would begin with "entries" instead of "id".
    EXPECT_EQ(nlohmann::json::parse(collection_data),
              (nlohmann::json{{"id", collection_id}, {"notebookId", notebook}, {"parentId", nullptr},
                              {"entries", nlohmann::json::array()}}));
    EXPECT_TRUE(collection_data.starts_with("{\"id\":"));  // declared key order, not sorted

    auto view = store_query_row<std::string, std::string, std::int64_t>(
        connection,
        "SELECT s.id,s.data,s.ordinal FROM page_review_state s JOIN page_review_heads h ON h.state_id=s.id "
        "WHERE h.notebook_id=?1 AND s.notebook_id=?1",
        {notebook});
    ASSERT_TRUE(view);
    const auto& [state_id, state_data, state_ordinal] = *view;
    EXPECT_EQ(state_ordinal, 0);
    EXPECT_EQ(nlohmann::json::parse(state_data),
              (nlohmann::json{{"id", state_id}, {"selectedPageId", nullptr}, {"sourceMode", "writing"},
                              {"interpretationMode", "mathematics"}, {"passages", nlohmann::json::array()}}));
    EXPECT_NE(state_id, collection_id);
    // Fresh ids are version-4 UUIDs in lower-case hyphenated form.
    for (const std::string& id : {collection_id, state_id}) {
      // Fatal, because the next checks index into the string. The groups are 8-4-4-4-12 characters
      // with four hyphens, 36 in all. Index 14 is therefore the first digit of the third group,
      // which holds the version, and index 19 the first digit of the fourth, which holds the
      // variant.
      ASSERT_EQ(id.size(), 36u) << id;
      EXPECT_EQ(id[14], '4') << id;
      EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;
      EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) {
        return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
      })) << id;
    }
  }

  // A notebook made later gets its state on the next open; one that has a
  // collection head but lost its view head is left alone.
  add_notebook(connection, "nb-3");
  must(store_execute(connection, "DELETE FROM page_review_heads WHERE notebook_id='nb-1'"));
  // A version far past 4 shows that the step runs regardless of it and does not lower it: 16 must
  // still be there afterwards.
  must(store_set_pragma(connection, "user_version", 16));
  ASSERT_TRUE(store_migrate_page_tables(connection));
  EXPECT_EQ(version(connection), 16u);
  // Two heads from the first run plus one for nb-3 make three. A fourth collection would mean that
  // nb-1 had been given a second one because its review head is gone; the collection head alone
  // decides whether a notebook is filled in.
  EXPECT_EQ(count(connection, "SELECT count(*) FROM page_collection_heads"), 3);
  EXPECT_EQ(count(connection, "SELECT count(*) FROM page_collections"), 3);
  EXPECT_EQ(count(connection, "SELECT count(*) FROM page_review_heads WHERE notebook_id='nb-1'"), 0);
  EXPECT_EQ(count(connection, "SELECT count(*) FROM page_review_heads WHERE notebook_id='nb-3'"), 1);
}

TEST_F(ModuleMigrationsTest, PageStoreRecoversInterruptedExtractionWorkOnEveryOpen) {
  // The store claims version 16 but has no page tables yet, so the first call must create them
  // whatever the version says. The second call, further down, plays the part of the next open
  // after a crash.
  StoreConnection connection = open_store(16, {"nb-1"});
  ASSERT_TRUE(store_migrate_page_tables(connection));
  must(store_execute_batch(connection,
                           "INSERT INTO source_pages VALUES('p','nb-1','t');"
                           "INSERT INTO page_versions VALUES('v','nb-1','p','{}',1);"
                           "INSERT INTO page_imports VALUES('i','nb-1','{}','token','receiving',NULL);"));
  struct Row {
    const char* table;
    const char* id;
    const char* status;
    const char* recovered;
  };
  // Jobs and attempts follow different rules for the same word: a save-failed job becomes
  // interrupted, while a save-failed attempt stays as it is. A pending row becomes interrupted in
  // both tables, and a queued attempt becomes canceled. Jobs come first because every attempt here
  // names j-running as its job.
  const Row rows[] = {
      {"page_extraction_jobs", "j-pending", "pending", "interrupted"},
      {"page_extraction_jobs", "j-save-failed", "save-failed", "interrupted"},
      {"page_extraction_jobs", "j-running", "running", "running"},
      {"page_extraction_jobs", "j-complete", "complete", "complete"},
      {"page_extraction_attempts", "a-pending", "pending", "interrupted"},
      {"page_extraction_attempts", "a-queued", "queued", "canceled"},
      {"page_extraction_attempts", "a-complete", "complete", "complete"},
      {"page_extraction_attempts", "a-save-failed", "save-failed", "save-failed"},
  };
  for (const Row& row : rows) {
    // The status is stored twice, in its own column and inside the JSON, and recovery has to
    // change both. The extra "keep" member shows that the rest of the JSON survives the change.
    const std::string data = nlohmann::json{{"id", row.id}, {"status", row.status}, {"keep", 1}}.dump();
    if (std::string_view(row.table) == "page_extraction_jobs") {
      must(store_execute(connection, "INSERT INTO page_extraction_jobs VALUES(?1,'nb-1',?2,?3,1)",
                         {row.id, row.status, data}));
    } else {
      must(store_execute(connection, "INSERT INTO page_extraction_attempts VALUES(?1,'nb-1','j-running','v',?2,?3,1)",
                         {row.id, row.status, data}));
    }
  }

  ASSERT_TRUE(store_migrate_page_tables(connection));
  EXPECT_EQ(version(connection), 16u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // A table name cannot be bound as a parameter, so it is joined into the text; only the id is
    // bound.
    auto stored = store_query_row<std::string, std::string>(
        connection, std::string("SELECT status,data FROM ") + row.table + " WHERE id=?1", {row.id});
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::get<0>(*stored), row.recovered);
    const auto data = nlohmann::json::parse(std::get<1>(*stored));
    EXPECT_EQ(data["status"], row.recovered);
    EXPECT_EQ(data["keep"], 1);
  }
  // Imports survive a restart untouched.
  EXPECT_EQ(count(connection, "SELECT count(*) FROM page_imports WHERE status='receiving' AND publication_token='token'"),
            1);
}

// Removing a row looks for the rows that refer to it: every column that
// refers to another table's row leads a key or an index, so that no
// deletion reads a table whole.
TEST_F(ModuleMigrationsTest, EveryReferringColumnLeadsAnIndexFromVersionEighteen) {
  TempFolder opened_folder;
  NotebookStore store = testing::open_test_store(opened_folder);
  StoreConnection& connection = store.connection;
  // Lists each foreign key column that is neither the first column of an index (seqno 0) nor the
  // first of the primary key (pk 1). The pk test is needed because an INTEGER PRIMARY KEY has no
  // entry in the index list. In page_marking_heads, for example, notebook_id leads the key
  // (notebook_id,page_key) and passes, while marking_id is in no key and needs an index of its
  // own.
  auto query = store_prepare(
      connection,
      "SELECT t.name||'.'||f.\"from\" FROM sqlite_master t,pragma_foreign_key_list(t.name) f "
      "WHERE t.type='table' AND NOT EXISTS(SELECT 1 FROM pragma_index_list(t.name) l,pragma_index_info(l.name) i "
      "WHERE i.seqno=0 AND i.name=f.\"from\") AND NOT EXISTS(SELECT 1 FROM pragma_table_info(t.name) c "
      "WHERE c.pk=1 AND c.name=f.\"from\") ORDER BY 1");
  // Comparing with an empty list instead of counting makes a failure print the table and column
  // that lack an index.
  EXPECT_EQ(store_query_column<std::string>(query.value()).value(), std::vector<std::string>{});

  // A store at 17 gets them with the step to 18, and a second run changes
  // nothing.
  must(store_execute_batch(connection, "DROP INDEX page_marking_heads_ref; PRAGMA user_version=17;"));
  // Only one index was dropped, so the step meets all its others already in place and must get
  // past them to restore the missing one.
  ASSERT_TRUE(store_migrate_reference_indexes(connection));
  EXPECT_EQ(version(connection), 18u);
  EXPECT_TRUE(schema_names(connection).contains("page_marking_heads_ref"));
  const auto first = snapshot(connection);
  ASSERT_TRUE(store_migrate_reference_indexes(connection));
  EXPECT_EQ(snapshot(connection), first);
}

// The step to 19 notes for every notebook where the page list finds its
// rows, as the saves note them from then on, whether the store lost the
// columns or only its version was set back; a second run changes nothing.
TEST_F(ModuleMigrationsTest, TheStepToNineteenNotesWhereThePageListFindsEveryNotebooksRows) {
  // The first text removes the columns and the second only empties them, so the step has to handle
  // both a missing and an existing column. The index is dropped first because SQLite refuses to
  // drop a column that an index uses; its narrower form, on updated_at and id, is then put back
  // under the same name.
  const char* set_backs[] = {
      "DROP INDEX notebooks_listed; ALTER TABLE notebooks DROP COLUMN listed_collection_head_row; "
      "ALTER TABLE notebooks DROP COLUMN listed_collection_row; ALTER TABLE notebooks DROP COLUMN "
      "listed_marking_head_row; ALTER TABLE notebooks DROP COLUMN listed_summary_row; "
      "CREATE INDEX notebooks_listed ON notebooks(updated_at DESC,id); PRAGMA user_version=18;",
      "UPDATE notebooks SET listed_collection_head_row=NULL,listed_collection_row=NULL,listed_marking_head_row=NULL,"
      "listed_summary_row=NULL; PRAGMA user_version=18;",
  };
  for (const char* set_back : set_backs) {
    SCOPED_TRACE(set_back);
    TempFolder opened_folder;
    NotebookStore store = testing::open_test_store(opened_folder);
    StoreConnection& connection = store.connection;
    // One notebook gets a page marking and the other stays without, so the comparison covers both
    // a notebook with marking rows to find and one that has none.
    const std::string marked = testing::add_test_notebook(store);
    testing::add_test_notebook(store);
    {
      auto transaction = store_begin(connection);
      ASSERT_TRUE(transaction);
      ASSERT_TRUE(store_insert_page_marking(connection, marked, "pt", "2024-01-01T00:00:00.000Z",
                                            nlohmann::json{{"exercises", nlohmann::json::array()}}));
      must(store_commit(std::move(*transaction)));
    }
    // Joining text with NULL gives NULL in SQLite, so without the coalesce one empty column would
    // hide the other three.
    auto notes = [&] {
      auto query = store_prepare(connection,
                                 "SELECT id,coalesce(listed_collection_head_row,'')||' '||"
                                 "coalesce(listed_collection_row,'')||' '||coalesce(listed_marking_head_row,'')||' '||"
                                 "coalesce(listed_summary_row,'') FROM notebooks ORDER BY id");
      return store_query_all<std::string, std::string>(query.value()).value();
    };
    // The values as the ordinary saves wrote them. The step has to work out the same ones from the
    // tables alone.
    const auto saved = notes();

    must(store_execute_batch(connection, set_back));
    ASSERT_TRUE(store_migrate_page_list_rows(connection));
    EXPECT_EQ(version(connection), 19u);
    EXPECT_EQ(notes(), saved);
    // The narrow index has two columns, updated_at and id; the four listed columns bring it to
    // six.
    EXPECT_EQ(count(connection, "SELECT count(*) FROM pragma_index_info('notebooks_listed')"), 6);
    const auto first = snapshot(connection);
    ASSERT_TRUE(store_migrate_page_list_rows(connection));
    EXPECT_EQ(snapshot(connection), first);
    EXPECT_EQ(notes(), saved);
  }
}

TEST_F(ModuleMigrationsTest, AStoreAtVersionTenRunsOnlyTheLaterSteps) {
  StoreConnection connection = open_store(3);
  // Seven steps from version 3: each raises it by one, from 4 for the page tables to 10 for the
  // sequence tables.
  for (auto step : {store_migrate_page_tables, store_migrate_guide_tables, migrate_math_documents,
                    store_migrate_logic_tables, store_migrate_connected_tables, store_migrate_geometry_tables,
                    store_migrate_sequence_tables}) {
    ASSERT_TRUE(step(connection));
  }
  ASSERT_EQ(version(connection), 10u);
  // A step that ran again would bring back what it made.
  must(store_execute_batch(connection,
                           "DROP TABLE guide_attempts; DROP TABLE logic_checks; DROP TABLE algebra_view_state; "
                           "DROP TABLE geometry_constructions; DROP TABLE sequence_contexts;"));
  ASSERT_TRUE(run_module_migrations(connection));
  EXPECT_EQ(version(connection), kNotebookStoreVersion);
  const std::set<std::string> names = module_names(connection);
  // No page store table is among the dropped ones, since that step runs on every call whatever the
  // version.
  for (const char* skipped :
       {"guide_attempts", "logic_checks", "algebra_view_state", "geometry_constructions", "sequence_contexts"}) {
    EXPECT_FALSE(names.contains(skipped)) << skipped;
  }
  for (const char* created : {"integer_contexts", "counting_view_state", "probability_runs", "data_sources_book",
                              "page_marking_heads", "page_marking_summaries", "math_review_batches_book"}) {
    EXPECT_TRUE(names.contains(created)) << created;
  }
  EXPECT_EQ(count(connection, "SELECT count(*) FROM notebooks WHERE notation='pt'"), 2);
}

TEST_F(ModuleMigrationsTest, NotationColumnIsAddedOnceWithItsDefault) {
  StoreConnection connection = open_store(15);
  ASSERT_TRUE(store_migrate_notation_column(connection));
  EXPECT_EQ(version(connection), 16u);
  EXPECT_EQ(count(connection, "SELECT count(*) FROM notebooks WHERE notation='pt'"), 2);
  must(store_execute(connection, "INSERT INTO notebooks(id,title,revision,updated_at) VALUES('nb-3','T',0,'now')"));
  EXPECT_EQ(count(connection, "SELECT count(*) FROM notebooks WHERE notation='pt'"), 3);

  // A file that has the column but an older version only has its version
  // raised; adding the column twice would fail.
  must(store_execute(connection, "UPDATE notebooks SET notation='fr' WHERE id='nb-1'"));
  must(store_set_pragma(connection, "user_version", 15));
  ASSERT_TRUE(store_migrate_notation_column(connection));
  EXPECT_EQ(version(connection), 16u);
  EXPECT_EQ(count(connection, "SELECT count(*) FROM pragma_table_info('notebooks') WHERE name='notation'"), 1);
  EXPECT_EQ(count(connection, "SELECT count(*) FROM notebooks WHERE notation='fr'"), 1);
}

TEST_F(ModuleMigrationsTest, NotebooksFromBeforeTheNotationColumnWriteInTheSourceNotation) {
  StoreConnection connection = open_store(15);
  ASSERT_TRUE(store_migrate_notation_column(connection));
  EXPECT_EQ(store_read_notation_code(connection, "nb-2"), "pt");
  // A notebook that is not there is a failed store read, not a missing record.
  auto missing = store_read_notation_code(connection, "nb-9");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "storage_error");
  EXPECT_EQ(missing.error().message, "The notebook storage operation could not be completed.");
}

TEST_F(ModuleMigrationsTest, PageMarkingTablesComeOnlyWithTheStepToFifteen) {
  struct Case {
    std::uint32_t start;
    std::uint32_t after;
    bool created;
  };
  // The version alone decides. The stores at 15 and 16 also lack the marking tables, yet the step
  // creates nothing there, and it leaves 16 as it is instead of setting it back to 15.
  for (const Case c : {Case{14, 15, true}, Case{15, 15, false}, Case{16, 16, false}}) {
    SCOPED_TRACE(c.start);
    {
      StoreConnection connection = open_store(c.start);
      ASSERT_TRUE(store_migrate_page_markings(connection));
      EXPECT_EQ(version(connection), c.after);
      // sqlite_master keeps the text of each CREATE TABLE, so this compares the definitions word
      // for word; even a change of spacing in the step would lower the count.
      EXPECT_EQ(count(connection,
                      "SELECT count(*) FROM sqlite_master WHERE sql IN ('CREATE TABLE page_markings(id TEXT PRIMARY "
                      "KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT NULL)','CREATE TABLE "
                      "page_marking_heads(notebook_id TEXT NOT NULL REFERENCES notebooks(id),page_key TEXT NOT "
                      "NULL,marking_id TEXT NOT NULL REFERENCES page_markings(id),PRIMARY KEY(notebook_id,page_key))')"),
                c.created ? 2 : 0);
    }
    // The block above has already destroyed the connection. Emptying the folder gives the next
    // case a new database under the same file name.
    std::filesystem::remove_all(folder_.path());
    std::filesystem::create_directories(folder_.path());
  }
}

TEST_F(ModuleMigrationsTest, AFailingStepLeavesTheVersionThePreviousStepSet) {
  struct Case {
    std::uint32_t start;
    const char* existing_table;  // made before the step that creates it without "IF NOT EXISTS"
    std::uint32_t stops_at;
    const char* absent;          // created by the failing step after its first statement
  };
  // In the first case steps 4 to 9 commit, then step 10 meets a sequence_contexts table it did not
  // make and fails, so the version stays 9. Starting at 12 with data_chunks, step 13 commits and
  // step 14 fails, which leaves 13. Where the very next step fails, as from 10 or 14, the version
  // does not move.
  const Case cases[] = {
      {3, "sequence_contexts", 9, "sequence_view_state"},
      {10, "integer_contexts", 10, "integer_view_state"},
      {3, "counting_contexts", 11, "counting_view_state"},
      {12, "data_chunks", 13, "data_view_state"},
      {14, "page_markings", 14, "page_marking_heads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing_table);
    {
      StoreConnection connection = open_store(c.start);
      must(store_execute(connection, std::string("CREATE TABLE ") + c.existing_table + "(id TEXT)"));
      auto migrated = run_module_migrations(connection);
      ASSERT_FALSE(migrated);
      EXPECT_EQ(migrated.error().code, "storage_error");
      EXPECT_EQ(migrated.error().message, "The notebook storage operation could not be completed.");
      EXPECT_EQ(version(connection), c.stops_at);
      EXPECT_FALSE(schema_names(connection).contains(c.absent));
      // The page store step comes first in every run, even when the store starts past 4, and what
      // it committed outlasts the later failure.
      EXPECT_TRUE(schema_names(connection).contains("page_collections"));
      // The failed step's transaction is gone: a new one can start.
      auto again = store_begin_immediate(connection);
      ASSERT_TRUE(again);
      must(store_commit(std::move(*again)));
    }
    std::filesystem::remove_all(folder_.path());
    std::filesystem::create_directories(folder_.path());
  }
}

}  // namespace
}  // namespace kelvra::app::module_migrations_test
