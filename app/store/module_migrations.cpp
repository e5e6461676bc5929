/*
 * Upgrades a notebook database in place through numbered steps, each raising SQLite's user_version
 * to its own number, from 4 up to 19. The runner at the end calls the steps in ascending order on
 * one connection and stops at the first error. Each step opens its own transaction, so finished
 * steps stay committed when a later one fails, and the next run resumes from the stored version.
 * The step for version 4 is the exception to the version check: it does its work on every run,
 * which is how notebooks lacking page heads and unfinished extraction records get repaired. Later
 * schemas index or reference tables made by earlier ones, so the order matters.
 */
#include "app/store/module_migrations.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/json/page_json.h"
#include "app/store/page_markings.h"

namespace kelvra::app {
namespace {

// Every step's tables and indexes, in the order the step creates them. The
// statements carry their own "IF NOT EXISTS" (or lack it) exactly as the
// step's schema was first shipped: a step whose tables already exist below
// its version fails rather than adopting tables of unknown shape.

constexpr std::string_view kPageStoreSchema =
    "CREATE TABLE IF NOT EXISTS image_assets(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),"
    "sha256 TEXT NOT NULL,data TEXT NOT NULL,bytes BLOB NOT NULL,UNIQUE(notebook_id,sha256));\n"
    "CREATE TABLE IF NOT EXISTS source_pages(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),"
    "created_at TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS page_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),"
    "page_id TEXT NOT NULL REFERENCES source_pages(id),data TEXT NOT NULL,ordinal INTEGER NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS page_derivatives(page_version_id TEXT NOT NULL REFERENCES page_versions(id),"
    "quarter_turns INTEGER NOT NULL,purpose TEXT NOT NULL,profile TEXT NOT NULL,"
    "asset_id TEXT NOT NULL REFERENCES image_assets(id),PRIMARY KEY(page_version_id,quarter_turns,purpose,profile));\n"
    "CREATE TABLE IF NOT EXISTS page_collections(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),"
    "data TEXT NOT NULL,ordinal INTEGER NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS page_collection_heads(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),"
    "collection_id TEXT NOT NULL REFERENCES page_collections(id));\n"
    "CREATE TABLE IF NOT EXISTS page_reading_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),page_version_id TEXT NOT NULL REFERENCES page_versions(id),data TEXT NOT NULL,"
    "ordinal INTEGER NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS page_reading_heads(page_version_id TEXT PRIMARY KEY REFERENCES page_versions(id),"
    "reading_id TEXT NOT NULL REFERENCES page_reading_versions(id));\n"
    "CREATE TABLE IF NOT EXISTS page_review_state(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL,ordinal INTEGER NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS page_review_heads(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),"
    "state_id TEXT NOT NULL REFERENCES page_review_state(id));\n"
    "CREATE TABLE IF NOT EXISTS page_imports(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),"
    "data TEXT NOT NULL,publication_token TEXT,status TEXT NOT NULL,asset_id TEXT REFERENCES image_assets(id));\n"
    "CREATE TABLE IF NOT EXISTS page_import_chunks(import_id TEXT NOT NULL REFERENCES page_imports(id),"
    "\"offset\" INTEGER NOT NULL,sha256 TEXT NOT NULL,bytes BLOB NOT NULL,PRIMARY KEY(import_id,\"offset\"));\n"
    "CREATE TABLE IF NOT EXISTS page_extraction_jobs(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),status TEXT NOT NULL,data TEXT NOT NULL,ordinal INTEGER NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS page_extraction_attempts(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),job_id TEXT NOT NULL REFERENCES page_extraction_jobs(id),page_version_id TEXT NOT NULL REFERENCES "
    "page_versions(id),status TEXT NOT NULL,data TEXT NOT NULL,ordinal INTEGER NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS page_versions_book ON page_versions(notebook_id,ordinal);\n"
    "CREATE INDEX IF NOT EXISTS page_readings_book ON page_reading_versions(notebook_id,ordinal);\n"
    "CREATE INDEX IF NOT EXISTS page_jobs_status ON page_extraction_jobs(status);\n"
    "CREATE INDEX IF NOT EXISTS page_attempts_version ON page_extraction_attempts(page_version_id,ordinal);";

// guide_attempts.id is both the primary key and a reference to requests, so a request has at most
// one attempt row. The result column may be NULL, while raw_response starts as an empty string and
// cannot be NULL. The two context tables work the same way: one row for each draft or message,
// keyed by the row it describes.
constexpr std::string_view kGuideSchema =
    "CREATE TABLE IF NOT EXISTS guide_attempts(id TEXT PRIMARY KEY REFERENCES requests(id),notebook_id TEXT NOT NULL "
    "REFERENCES notebooks(id),data TEXT NOT NULL,raw_response TEXT NOT NULL DEFAULT '',result TEXT);\n"
    "      CREATE INDEX IF NOT EXISTS guide_attempts_book ON guide_attempts(notebook_id);\n"
    "      CREATE TABLE IF NOT EXISTS guide_positions(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT "
    "NOT NULL);\n"
    "      CREATE TABLE IF NOT EXISTS question_contexts(draft_id TEXT PRIMARY KEY REFERENCES "
    "question_draft_versions(id),notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT NULL);\n"
    "      CREATE TABLE IF NOT EXISTS guide_message_contexts(message_id TEXT PRIMARY KEY REFERENCES messages(id),"
    "notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT NULL);";

// math_document_heads.document_id is nullable and declares no REFERENCES, unlike the page heads. A
// head row can therefore exist without a document, and SQLite does not check that the id it holds
// names a row in math_documents.
constexpr std::string_view kMathDocumentSchema =
    "CREATE TABLE IF NOT EXISTS math_documents(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS math_document_heads(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),"
    "document_id TEXT);\n"
    " CREATE TABLE IF NOT EXISTS math_items(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),"
    "data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS math_contexts(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS math_steps(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),"
    "data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS math_evidence(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS math_review_batches(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS math_view_state(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT "
    "NOT NULL);\n"
    " CREATE INDEX IF NOT EXISTS math_items_book ON math_items(notebook_id);\n"
    " CREATE INDEX IF NOT EXISTS math_steps_book ON math_steps(notebook_id);";

// logic_checks_proof indexes an expression, not a stored column. SQLite uses it for a lookup by
// proof version only when the query spells the same json_extract call, and since the expression is
// evaluated on every write, a row whose data is not well-formed JSON cannot be inserted. Its first
// column is notebook_id, so it also serves lookups by notebook.
constexpr std::string_view kLogicSchema =
    "CREATE TABLE IF NOT EXISTS logic_proof_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS logic_checks(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS logic_models(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS logic_view_state(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT "
    "NOT NULL);\n"
    " CREATE INDEX IF NOT EXISTS logic_proofs_book ON logic_proof_versions(notebook_id);\n"
    " CREATE INDEX IF NOT EXISTS logic_checks_proof ON logic_checks(notebook_id,json_extract(data,"
    "'$.proof.versionId'));\n"
    " CREATE INDEX IF NOT EXISTS logic_models_book ON logic_models(notebook_id);";

// The view state table is keyed by notebook_id alone, which limits it to one row for each
// notebook. That key also indexes the column, so only the two version tables need a separate
// notebook index.
constexpr std::string_view kConnectedSchema =
    "CREATE TABLE IF NOT EXISTS algebra_scope_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS algebra_system_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL);\n"
    " CREATE TABLE IF NOT EXISTS algebra_view_state(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT "
    "NOT NULL);\n"
    " CREATE INDEX IF NOT EXISTS algebra_scopes_book ON algebra_scope_versions(notebook_id);\n"
    " CREATE INDEX IF NOT EXISTS algebra_systems_book ON algebra_system_versions(notebook_id);";

constexpr std::string_view kGeometrySchema =
    "CREATE TABLE IF NOT EXISTS geometry_constructions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),data TEXT NOT NULL); "
    "CREATE INDEX IF NOT EXISTS geometry_constructions_book ON geometry_constructions(notebook_id); "
    "CREATE TABLE IF NOT EXISTS geometry_view_state(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT "
    "NOT NULL);";

// From this schema up to the page list one, the statements are plain CREATE, so the version check
// alone keeps them from running twice. With user_version set back to 9 while sequence_contexts
// exists, the first statement fails, the step rolls back and the version stays at 9.
constexpr std::string_view kSequenceSchema =
    "CREATE TABLE sequence_contexts(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT "
    "NOT NULL); "
    "CREATE INDEX sequence_contexts_book ON sequence_contexts(notebook_id); "
    "CREATE TABLE sequence_view_state(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT NOT NULL);";

constexpr std::string_view kIntegerSchema =
    "CREATE TABLE integer_contexts(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT "
    "NOT NULL); "
    "CREATE INDEX integer_contexts_book ON integer_contexts(notebook_id); "
    "CREATE TABLE integer_view_state(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT NOT NULL);";

constexpr std::string_view kCountingSchema =
    "CREATE TABLE counting_contexts(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT "
    "NOT NULL); "
    "CREATE INDEX counting_contexts_book ON counting_contexts(notebook_id); "
    "CREATE TABLE counting_view_state(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT NOT NULL);";

// The unique index allows one run for each pair of notebook and request id: a second insert with
// the same pair fails, while the same request id under another notebook is accepted. request_id is
// plain text here and does not refer to the requests table.
constexpr std::string_view kProbabilitySchema =
    "CREATE TABLE probability_contexts(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data "
    "TEXT NOT NULL); "
    "CREATE INDEX probability_contexts_book ON probability_contexts(notebook_id); "
    "CREATE TABLE probability_view_state(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT NOT NULL); "
    "CREATE TABLE probability_runs(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),request_id "
    "TEXT NOT NULL,data TEXT NOT NULL); "
    "CREATE UNIQUE INDEX probability_run_request ON probability_runs(notebook_id,request_id);";

// notebook_id is the only foreign key in these tables, so it is the only link the database itself
// enforces. Removing a notebook row with foreign keys on means its rows here have to go first, as
// no reference declares a cascade.
constexpr std::string_view kDataSchema =
    "CREATE TABLE data_assets(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT "
    "NULL);\n"
    "CREATE TABLE data_asset_chunks(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT "
    "NOT NULL);\n"
    "CREATE TABLE data_imports(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT "
    "NULL);\n"
    "CREATE TABLE data_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT "
    "NULL);\n"
    "CREATE TABLE data_chunks(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT "
    "NULL);\n"
    "CREATE TABLE data_contexts(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT "
    "NULL);\n"
    "CREATE TABLE data_source_dependencies(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),"
    "data TEXT NOT NULL);\n"
    "CREATE TABLE data_view_state(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),data TEXT NOT NULL);\n"
    "CREATE INDEX data_assets_book ON data_assets(notebook_id);"
    "CREATE INDEX data_asset_chunks_book ON data_asset_chunks(notebook_id);"
    "CREATE INDEX data_imports_book ON data_imports(notebook_id);"
    "CREATE INDEX data_versions_book ON data_versions(notebook_id);"
    "CREATE INDEX data_chunks_book ON data_chunks(notebook_id);"
    "CREATE INDEX data_contexts_book ON data_contexts(notebook_id);"
    "CREATE INDEX data_sources_book ON data_source_dependencies(notebook_id);";

// The head's two-part primary key allows one current marking for each page of a notebook, while
// page_markings can hold many rows. The reference on marking_id means a marking has to be inserted
// before a head points at it, and a marking still named by a head cannot be deleted while foreign
// keys are on. page_key has no reference, so the database does not check it against a page.
constexpr std::string_view kPageMarkingSchema =
    "CREATE TABLE page_markings(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT "
    "NULL);\n"
    "CREATE TABLE page_marking_heads(notebook_id TEXT NOT NULL REFERENCES notebooks(id),page_key TEXT NOT NULL,"
    "marking_id TEXT NOT NULL REFERENCES page_markings(id),PRIMARY KEY(notebook_id,page_key));\n";

// The facts of each page's current marking that the page list shows; an
// index on `notebook_id` for every table that had none (deleting a notebook
// clears each of them by that column, and the open view reads the latest
// review batch through it); and the notebooks in the order every list shows
// them, newest first.
constexpr std::string_view kPageListSchema =
    "CREATE TABLE page_marking_summaries(notebook_id TEXT NOT NULL REFERENCES notebooks(id),page_key TEXT NOT NULL,"
    "marking_id TEXT NOT NULL REFERENCES page_markings(id),data TEXT NOT NULL,PRIMARY KEY(notebook_id,page_key));\n"
    "CREATE INDEX commands_book ON commands(notebook_id);\n"
    "CREATE INDEX guide_message_contexts_book ON guide_message_contexts(notebook_id);\n"
    "CREATE INDEX math_contexts_book ON math_contexts(notebook_id);\n"
    "CREATE INDEX math_documents_book ON math_documents(notebook_id);\n"
    "CREATE INDEX math_evidence_book ON math_evidence(notebook_id);\n"
    "CREATE INDEX math_input_origins_book ON math_input_origins(notebook_id);\n"
    "CREATE INDEX math_review_batches_book ON math_review_batches(notebook_id);\n"
    "CREATE INDEX page_collections_book ON page_collections(notebook_id);\n"
    "CREATE INDEX page_extraction_attempts_book ON page_extraction_attempts(notebook_id);\n"
    "CREATE INDEX page_extraction_jobs_book ON page_extraction_jobs(notebook_id);\n"
    "CREATE INDEX page_imports_book ON page_imports(notebook_id);\n"
    "CREATE INDEX page_markings_book ON page_markings(notebook_id);\n"
    "CREATE INDEX page_review_state_book ON page_review_state(notebook_id);\n"
    "CREATE INDEX question_contexts_book ON question_contexts(notebook_id);\n"
    "CREATE INDEX source_pages_book ON source_pages(notebook_id);\n"
    "CREATE INDEX notebooks_listed ON notebooks(updated_at DESC,id);\n";

// An index on every column that refers to another table's row and had none
// (its key or the first column of an index). With foreign keys on, removing
// a row looks for the rows that still refer to it: without an index each of
// these tables was read whole for every row a deleted notebook had in the
// table it refers to. "IF NOT EXISTS", as in the base schema: a store whose
// version was set back keeps the indexes it has.
constexpr std::string_view kReferenceIndexSchema =
    "CREATE INDEX IF NOT EXISTS candidates_source_ref ON candidates(source_id);\n"
    "CREATE INDEX IF NOT EXISTS current_drafts_draft_ref ON current_drafts(draft_id);\n"
    "CREATE INDEX IF NOT EXISTS current_questions_draft_ref ON current_questions(draft_id);\n"
    "CREATE INDEX IF NOT EXISTS messages_math_ref ON messages(math_id);\n"
    "CREATE INDEX IF NOT EXISTS notebooks_math_ref ON notebooks(current_math_id);\n"
    "CREATE INDEX IF NOT EXISTS notebooks_source_ref ON notebooks(current_source_id);\n"
    "CREATE INDEX IF NOT EXISTS page_collection_heads_ref ON page_collection_heads(collection_id);\n"
    "CREATE INDEX IF NOT EXISTS page_derivatives_asset_ref ON page_derivatives(asset_id);\n"
    "CREATE INDEX IF NOT EXISTS page_extraction_attempts_job_ref ON page_extraction_attempts(job_id);\n"
    "CREATE INDEX IF NOT EXISTS page_imports_asset_ref ON page_imports(asset_id);\n"
    "CREATE INDEX IF NOT EXISTS page_marking_heads_ref ON page_marking_heads(marking_id);\n"
    "CREATE INDEX IF NOT EXISTS page_marking_summaries_ref ON page_marking_summaries(marking_id);\n"
    "CREATE INDEX IF NOT EXISTS page_reading_heads_ref ON page_reading_heads(reading_id);\n"
    "CREATE INDEX IF NOT EXISTS page_reading_versions_page_ref ON page_reading_versions(page_version_id);\n"
    "CREATE INDEX IF NOT EXISTS page_review_heads_ref ON page_review_heads(state_id);\n"
    "CREATE INDEX IF NOT EXISTS page_versions_page_ref ON page_versions(page_id);\n"
    "CREATE INDEX IF NOT EXISTS requests_math_ref ON requests(math_id);\n"
    "CREATE INDEX IF NOT EXISTS requests_source_ref ON requests(source_id);\n";

// Where the page list finds each notebook's rows (see
// store_note_page_list_rows): a column for each, and the list's index, which
// reads the notebooks in list order, made to carry them.
struct AddedColumn {
  // Bound as ?1 in kNotebookColumnExists, so it has to match the column named in the statement
  // beside it. If they differed, the check would answer for the wrong column.
  std::string_view name;
  // The whole ALTER statement is stored because SQL parameters can stand for values but not for
  // column names.
  std::string_view add;
};
// The columns are nullable and have no default, so after the ALTER existing notebooks read NULL in
// all four until the step fills them. The same four names appear in kPageListRowsIndex, and
// renaming one here means renaming it there too.
constexpr std::array<AddedColumn, 4> kPageListRowColumns = {{
    {"listed_collection_head_row", "ALTER TABLE notebooks ADD COLUMN listed_collection_head_row INTEGER"},
    {"listed_collection_row", "ALTER TABLE notebooks ADD COLUMN listed_collection_row INTEGER"},
    {"listed_marking_head_row", "ALTER TABLE notebooks ADD COLUMN listed_marking_head_row INTEGER"},
    {"listed_summary_row", "ALTER TABLE notebooks ADD COLUMN listed_summary_row INTEGER"},
}};
constexpr std::string_view kNotebookColumnExists =
    "SELECT EXISTS(SELECT 1 FROM pragma_table_info('notebooks') WHERE name=?1)";
// The version 17 step creates an index with this same name but only updated_at and id in it. The
// old one has to be dropped first: a plain CREATE would fail on the name, and "IF NOT EXISTS"
// would silently keep the narrow index. The sort columns stay in front so that list order can
// still be read straight from the index, and the row columns follow so that reading them needs no
// visit to the table.
constexpr std::string_view kPageListRowsIndex =
    "DROP INDEX IF EXISTS notebooks_listed;\n"
    "CREATE INDEX notebooks_listed ON notebooks(updated_at DESC,id,listed_collection_head_row,listed_collection_row,"
    "listed_marking_head_row,listed_summary_row);\n";

// The same test as kNotebookColumnExists with the name written in, so it is run without
// parameters.
constexpr std::string_view kNotationColumnExists =
    "SELECT EXISTS(SELECT 1 FROM pragma_table_info('notebooks') WHERE name='notation')";
// SQLite refuses to add a NOT NULL column without a non-null default. The default is also what
// every existing notebook reads from this column once it has been added.
constexpr std::string_view kAddNotationColumn = "ALTER TABLE notebooks ADD COLUMN notation TEXT NOT NULL DEFAULT 'pt';";

// The schema version each step sets.
constexpr std::uint32_t kPageStoreVersion = 4;
// The numbers rise by one in the same order as kSteps. A step is skipped when the stored version
// is at or above its number, so a new step needs a number higher than all of these; reusing or
// inserting a lower one would leave databases already past it without the change.
constexpr std::uint32_t kGuideVersion = 5;
constexpr std::uint32_t kMathDocumentVersion = 6;
constexpr std::uint32_t kLogicVersion = 7;
constexpr std::uint32_t kConnectedVersion = 8;
constexpr std::uint32_t kGeometryVersion = 9;
constexpr std::uint32_t kSequenceVersion = 10;
constexpr std::uint32_t kIntegerVersion = 11;
constexpr std::uint32_t kCountingVersion = 12;
constexpr std::uint32_t kProbabilityVersion = 13;
constexpr std::uint32_t kDataVersion = 14;
constexpr std::uint32_t kPageMarkingVersion = 15;
constexpr std::uint32_t kNotationVersion = 16;
constexpr std::uint32_t kPageListVersion = 17;
constexpr std::uint32_t kReferenceIndexVersion = 18;
constexpr std::uint32_t kPageListRowsVersion = 19;

// Converts a store error into the application's error type. It returns the unexpected wrapper and
// not a Result, so the same call can be returned from functions whose success type differs, such
// as read_version and run_schema_step.
std::unexpected<AppError> storage_failure(StoreError error) {
  return std::unexpected(storage_error_to_app_error(std::move(error)));
}

// Asks the database each time and keeps no copy, so each step sees the version the step before it
// has just committed. A database in which it was never set reports 0, which is below every step's
// number.
Result<std::uint32_t> read_version(StoreConnection& connection) {
  auto version = store_read_user_version(connection);
  if (!version) return storage_failure(std::move(version.error()));
  return *version;
}

// Takes ownership of the transaction, so the caller can do nothing more in it and a failure here
// ends it. SQLite keeps user_version in the database file and writes it transactionally, which is
// why setting it before the commit ties the number to the schema change: both are kept or neither
// is.
Result<void> set_version_and_commit(StoreTransaction transaction, std::uint32_t version) {
  auto set = store_set_pragma(transaction.connection(), "user_version", version);
  if (!set) return storage_failure(std::move(set.error()));
  auto committed = store_commit(std::move(transaction));
  if (!committed) return storage_failure(std::move(committed.error()));
  return {};
}

// The shape of steps 5 to 15: below `version`, the schema and the new version
// commit together; dropping the guard on any failure rolls the whole step
// back, so the version stays where the previous step set it.
Result<void> run_schema_step(StoreConnection& connection, std::uint32_t version, std::string_view schema) {
  auto current = read_version(connection);
  if (!current) return std::unexpected(std::move(current.error()));
  // Equal counts as done. A database at 12 passes through the steps for 5 to 12 here without
  // opening a transaction, and the step for 13 is the first to go on.
  if (*current >= version) return {};
  // An immediate transaction takes the write lock at the start, so a database being written by
  // another connection is reported here, before any table has been created.
  auto transaction = store_begin_immediate(connection);
  if (!transaction) return storage_failure(std::move(transaction.error()));
  // These schemas hold several statements in one string, so they go through the batch call. An
  // early return from here on destroys the local transaction guard.
  auto created = store_execute_batch(connection, schema);
  if (!created) return storage_failure(std::move(created.error()));
  return set_version_and_commit(std::move(*transaction), version);
}

}  // namespace

// Gives a notebook its first empty page collection and review state, each with a head row pointing
// at it, or does nothing if it already has a collection head. It opens no transaction of its own:
// the caller has to hold one, or a failure between the four inserts would leave some of them in
// place. A collection head left without a review state would then be taken as finished on the next
// call. The notebook row has to exist already, as all four tables refer to it.
Result<void> store_ensure_page_heads(StoreConnection& connection, std::string_view notebook_id) {
  auto has_head = store_query_value<std::int64_t>(
      connection, "SELECT EXISTS(SELECT 1 FROM page_collection_heads WHERE notebook_id=?1)", {notebook_id});
  if (!has_head) return storage_failure(std::move(has_head.error()));
  // The page view head is not examined: a notebook with a collection head was
  // set up before, and a half set-up is not this step's to guess at.
  if (*has_head == 1) return {};

  // The first collection has no parent and no pages.
  const PageCollection collection{new_uuid_text(), std::string(notebook_id), std::nullopt, {}};
  auto collection_text = wire_write_page_collection_json(collection);
  // Failing to serialise the record is reported as invalid data and not as a storage error, since
  // the database was not involved.
  if (!collection_text) return std::unexpected(invalid_data_error());
  // The values are matched by position to id, notebook_id, data and ordinal, so adding a column to
  // this table later would make the insert fail. Ordinal 0 marks the first entry. The collection
  // goes in before its head because the head's foreign key refers to it.
  auto inserted = store_execute_mapped(connection, "INSERT INTO page_collections VALUES(?1,?2,?3,0)",
                          {collection.id, notebook_id, *collection_text});
  // store_execute_mapped already returns the application's error type, so the result is passed on
  // unchanged, unlike the calls wrapped in storage_failure.
  if (!inserted) return inserted;
  inserted = store_execute_mapped(connection, "INSERT INTO page_collection_heads VALUES(?1,?2)", {notebook_id, collection.id});
  if (!inserted) return inserted;

  // The first review view: the writing source read as mathematics, nothing
  // selected.
  const PageReviewState state{new_uuid_text(), std::nullopt, "writing", "mathematics", {}};
  auto state_text = wire_write_page_review_state_json(state);
  if (!state_text) return std::unexpected(invalid_data_error());
  // Follows the same pattern as the collection: the state row comes first with ordinal 0, then the
  // head that refers to its id.
  inserted = store_execute_mapped(connection, "INSERT INTO page_review_state VALUES(?1,?2,?3,0)",
                     {state.id, notebook_id, *state_text});
  if (!inserted) return inserted;
  return store_execute_mapped(connection, "INSERT INTO page_review_heads VALUES(?1,?2)", {notebook_id, state.id});
}

// Creates the page tables, gives every notebook its heads and closes off unfinished extraction
// work, all in one transaction. There is no early return on the version, so each part has to be
// repeatable: the schema uses "IF NOT EXISTS", notebooks with a collection head are skipped, and
// the recovery updates no longer match rows they have changed.
Result<void> store_migrate_page_tables(StoreConnection& connection) {
  auto transaction = store_begin_immediate(connection);
  if (!transaction) return storage_failure(std::move(transaction.error()));
  auto created = store_execute_batch(connection, kPageStoreSchema);
  if (!created) return storage_failure(std::move(created.error()));

  // Every id is read before any notebook is touched.
  auto ids = store_prepare(connection, "SELECT id FROM notebooks");
  if (!ids) return storage_failure(std::move(ids.error()));
  // Copies the ids into memory, so the inserts in the loop do not run while a query over notebooks
  // is still being stepped. With no notebooks the list is empty and the loop does nothing.
  auto notebook_ids = store_query_column<std::string>(*ids);
  if (!notebook_ids) return storage_failure(std::move(notebook_ids.error()));
  for (const std::string& notebook_id : *notebook_ids) {
    auto initialised = store_ensure_page_heads(connection, notebook_id);
    // One notebook's failure abandons the whole step, including the heads already inserted for the
    // notebooks before it.
    if (!initialised) return initialised;
  }

  // Extraction work the previous run left unfinished: status column and the
  // record's own status change together.
  static constexpr std::array<std::string_view, 3> kRecoveries = {
      "UPDATE page_extraction_attempts SET status='interrupted',data=json_set(data,'$.status','interrupted') "
      "WHERE status='pending'",
      "UPDATE page_extraction_attempts SET status='canceled',data=json_set(data,'$.status','canceled') "
      "WHERE status='queued'",
      "UPDATE page_extraction_jobs SET status='interrupted',data=json_set(data,'$.status','interrupted') "
      "WHERE status IN ('pending','save-failed')",
  };
  // An attempt that was 'pending' becomes 'interrupted' and one that was 'queued' becomes
  // 'canceled'; a job that was 'pending' or 'save-failed' becomes 'interrupted'. The updates go by
  // status alone and cannot tell abandoned work from work in progress, so the migrations have to
  // run before any extraction starts on this database.
  for (std::string_view recovery : kRecoveries) {
    auto recovered = store_execute_mapped(connection, recovery);
    if (!recovered) return recovered;
  }

  auto version = read_version(connection);
  if (!version) return std::unexpected(std::move(version.error()));
  // The version is only ever raised. On a database at 19, writing 4 here would send the later
  // steps through their schemas again, and those with plain CREATE statements would fail on tables
  // that exist. In that case the repairs are committed and the number is left alone.
  if (*version < kPageStoreVersion) return set_version_and_commit(std::move(*transaction), kPageStoreVersion);
  auto committed = store_commit(std::move(*transaction));
  if (!committed) return storage_failure(std::move(committed.error()));
  return {};
}

// The simple steps differ only in their version and schema; run_schema_step holds the logic they
// share.
Result<void> store_migrate_guide_tables(StoreConnection& connection) {
  return run_schema_step(connection, kGuideVersion, kGuideSchema);
}

Result<void> migrate_math_documents(StoreConnection& connection) {
  return run_schema_step(connection, kMathDocumentVersion, kMathDocumentSchema);
}

Result<void> store_migrate_logic_tables(StoreConnection& connection) {
  return run_schema_step(connection, kLogicVersion, kLogicSchema);
}

Result<void> store_migrate_connected_tables(StoreConnection& connection) {
  return run_schema_step(connection, kConnectedVersion, kConnectedSchema);
}

Result<void> store_migrate_geometry_tables(StoreConnection& connection) {
  return run_schema_step(connection, kGeometryVersion, kGeometrySchema);
}

Result<void> store_migrate_sequence_tables(StoreConnection& connection) {
  return run_schema_step(connection, kSequenceVersion, kSequenceSchema);
}

Result<void> store_migrate_integer_tables(StoreConnection& connection) {
  return run_schema_step(connection, kIntegerVersion, kIntegerSchema);
}

Result<void> store_migrate_counting_tables(StoreConnection& connection) {
  return run_schema_step(connection, kCountingVersion, kCountingSchema);
}

Result<void> store_migrate_probability_tables(StoreConnection& connection) {
  return run_schema_step(connection, kProbabilityVersion, kProbabilitySchema);
}

Result<void> store_migrate_data_tables(StoreConnection& connection) {
  return run_schema_step(connection, kDataVersion, kDataSchema);
}

// Has to come before the page list step, whose summary table refers to page_markings and whose
// indexes include one on it.
Result<void> store_migrate_page_markings(StoreConnection& connection) {
  return run_schema_step(connection, kPageMarkingVersion, kPageMarkingSchema);
}

// Cannot use run_schema_step, because adding a column that is already there is an error in SQLite
// and the statement has to be left out in that case.
Result<void> store_migrate_notation_column(StoreConnection& connection) {
  auto current = read_version(connection);
  if (!current) return std::unexpected(std::move(current.error()));
  if (*current >= kNotationVersion) return {};
  // A file that already has the column only has its version raised.
  auto exists = store_query_value<bool>(connection, kNotationColumnExists);
  if (!exists) return storage_failure(std::move(exists.error()));
  auto transaction = store_begin_immediate(connection);
  if (!transaction) return storage_failure(std::move(transaction.error()));
  // With the column present the transaction contains only the version change, so the step still
  // ends at 16 and is skipped from then on.
  if (!*exists) {
    auto added = store_execute_mapped(connection, kAddNotationColumn);
    if (!added) return added;
  }
  return set_version_and_commit(std::move(*transaction), kNotationVersion);
}

// Like run_schema_step, but with data to fill in between creating the tables and recording the
// version. Its indexes cover tables from the page, guide, math and marking steps, so any of those
// tables missing makes the batch fail and the step roll back.
Result<void> store_migrate_page_list(StoreConnection& connection) {
  auto current = read_version(connection);
  if (!current) return std::unexpected(std::move(current.error()));
  if (*current >= kPageListVersion) return {};
  auto transaction = store_begin_immediate(connection);
  if (!transaction) return storage_failure(std::move(transaction.error()));
  auto created = store_execute_batch(connection, kPageListSchema);
  if (!created) return storage_failure(std::move(created.error()));
  // Runs after the batch because the summary table has to exist, and inside the same transaction
  // so that version 17 is not recorded unless the fill succeeded. If it fails, the new table and
  // indexes are undone too and the next run starts this step afresh.
  if (auto filled = store_fill_page_marking_summaries(connection); !filled) return filled;
  return set_version_and_commit(std::move(*transaction), kPageListVersion);
}

// Comes after the page list step because one of its indexes is on page_marking_summaries, which
// that step creates. "IF NOT EXISTS" covers an index that is already there, not a missing table.
Result<void> store_migrate_reference_indexes(StoreConnection& connection) {
  return run_schema_step(connection, kReferenceIndexVersion, kReferenceIndexSchema);
}

// The parts depend on each other in sequence: the columns are added, the index that names them is
// rebuilt, the rows are noted, and only then is the version raised. All of it shares one
// transaction, so a failure at any point also brings back the index that was dropped.
Result<void> store_migrate_page_list_rows(StoreConnection& connection) {
  auto current = read_version(connection);
  if (!current) return std::unexpected(std::move(current.error()));
  if (*current >= kPageListRowsVersion) return {};
  auto transaction = store_begin_immediate(connection);
  if (!transaction) return storage_failure(std::move(transaction.error()));
  // A store whose version was set back keeps the columns it has.
  for (const AddedColumn& column : kPageListRowColumns) {
    auto exists = store_query_value<bool>(connection, kNotebookColumnExists, {column.name});
    if (!exists) return storage_failure(std::move(exists.error()));
    // Each column is checked separately. If two of the four are already present, only the other
    // two ALTER statements run.
    if (*exists) continue;
    if (auto added = store_execute_mapped(connection, column.add); !added) return added;
  }
  // Has to follow the loop, since creating the index fails if any of the four columns is missing.
  auto indexed = store_execute_batch(connection, kPageListRowsIndex);
  if (!indexed) return storage_failure(std::move(indexed.error()));
  // Called for every notebook's rows in the same transaction, so a failure here also takes back
  // the columns and the index.
  if (auto noted = store_note_every_page_list_rows(connection); !noted) return noted;
  return set_version_and_commit(std::move(*transaction), kPageListRowsVersion);
}

// Expects the notebooks table to exist, because the first step reads it and nearly every table
// refers to it. For a database at 14, the first step does its repairs, the steps for 5 to 14
// return at once, and those for 15 to 19 run and commit one after another.
Result<void> run_module_migrations(StoreConnection& connection) {
  using Step = Result<void> (*)(StoreConnection&);
  // The order has to follow the version numbers. If a step setting 20 stood before the one setting
  // 19, the latter would find the version already past its own and never do its work. A new entry
  // also needs the array size raised: too small a size does not compile, and too large a one
  // leaves a null pointer for the loop to call.
  static constexpr std::array<Step, 16> kSteps = {
      store_migrate_page_tables,        store_migrate_guide_tables,     migrate_math_documents,
      store_migrate_logic_tables,       store_migrate_connected_tables, store_migrate_geometry_tables,
      store_migrate_sequence_tables,    store_migrate_integer_tables,   store_migrate_counting_tables,
      store_migrate_probability_tables, store_migrate_data_tables,      store_migrate_page_markings,
      store_migrate_notation_column,    store_migrate_page_list,        store_migrate_reference_indexes,
      store_migrate_page_list_rows,
  };
  for (Step step : kSteps) {
    auto done = step(connection);
    // Going on after a failure could let a later step raise the version past the failed one, which
    // would then be skipped for good.
    if (!done) return done;
  }
  return {};
}

}  // namespace kelvra::app
