/*
 * Writes a record's JSON text as a single table row, through public inserts that differ in the
 * tables they accept and in what they check first. Table names pass serves before they join any
 * SQL, and rows are written by insert_row alone. The domain inserts share insert_bounded, which
 * also limits the size of one text; the immutable insert first looks up the id and then measures
 * the notebook's room. That room is a running total in the connection's temporary schema, read
 * through store_notebook_data_bytes and moved by triggers, so the insert code never adjusts it
 * itself.
 */
#include "app/store/domain_record_inserts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "app/document/limits.h"
#include "app/store/store_error.h"

namespace kelvra::app {

namespace {

// Table names become part of the SQL text, so each insert accepts only the
// tables it serves.
constexpr std::array<std::string_view, 6> kFoundationTables = {
    "math_items", "math_steps", "math_review_batches", "math_contexts", "math_documents", "math_evidence"};
constexpr std::array<std::string_view, 2> kProbabilityTables = {"math_items", "probability_contexts"};
constexpr std::array<std::string_view, 2> kIntegerTables = {"math_items", "integer_contexts"};
constexpr std::array<std::string_view, 2> kSequenceTables = {"math_items", "sequence_contexts"};
constexpr std::array<std::string_view, 2> kCountingTables = {"math_items", "counting_contexts"};
constexpr std::array<std::string_view, 2> kConnectedTables = {"algebra_scope_versions", "algebra_system_versions"};
constexpr std::array<std::string_view, 2> kGeometryTables = {"math_items", "geometry_constructions"};
// math_evidence and math_contexts are also in kFoundationTables. The same table therefore takes a
// text of any length through the plain insert, but only a bounded one through the logic insert.
constexpr std::array<std::string_view, 5> kLogicTables = {"logic_models", "logic_checks", "math_evidence",
                                                          "math_contexts", "logic_proof_versions"};
// Every table here is subject to the room check, but only data_assets, data_asset_chunks,
// data_chunks and data_imports add to the total it reads. A data_contexts row, for example, is
// refused when it would not fit, yet takes no room once stored.
constexpr std::array<std::string_view, 8> kImmutableTables = {
    "math_items",  "data_versions", "data_contexts", "data_assets", "data_imports", "data_asset_chunks",
    "data_chunks", "data_source_dependencies"};

// The room is counted in bytes: length() of a text counts its characters,
// that of a blob its bytes.
constexpr std::string_view kDataStorageTotal =
    "SELECT coalesce(sum(length(CAST(data AS BLOB))),0) FROM (SELECT data FROM data_assets WHERE notebook_id=?1 "
    "UNION ALL SELECT data FROM data_asset_chunks WHERE notebook_id=?1 UNION ALL SELECT data FROM data_chunks WHERE "
    "notebook_id=?1 UNION ALL SELECT data FROM data_imports WHERE notebook_id=?1)";

// Summing every stored record before each insert costs a read of all of a
// notebook's data, so a filling notebook slows with every chunk. The room
// is kept instead as a running total per notebook in the connection's
// temporary schema: triggers move it with every insert, update and delete
// of a counted record, inside the statement's own transaction, and a
// notebook's total is summed once, the first time this connection asks for
// it. A rollback takes back the totals (and the schema, when it made them)
// with everything else, and the notebook file keeps its own schema.
constexpr std::string_view kDataRoomSchemaExists =
    "SELECT EXISTS(SELECT 1 FROM sqlite_temp_master WHERE type='table' AND name='kelvra_data_room')";
// No row means the notebook has not been summed on this connection, which is different from a row
// holding 0.
constexpr std::string_view kReadDataRoom = "SELECT bytes FROM temp.kelvra_data_room WHERE notebook_id=?1";
constexpr std::string_view kKeepDataRoom = "INSERT INTO temp.kelvra_data_room VALUES(?1,?2)";
// These must be the same tables that kDataStorageTotal sums. A table in only one of the two would
// make the running total drift from the first sum.
constexpr std::array<std::string_view, 4> kDataRoomTables = {"data_assets", "data_asset_chunks", "data_chunks",
                                                             "data_imports"};

// The temporary table and the three triggers on each counted table.
std::string data_room_schema() {
  std::string schema =
      "CREATE TEMP TABLE kelvra_data_room(notebook_id TEXT PRIMARY KEY,bytes INTEGER NOT NULL);";
  // For a notebook without a total this UPDATE matches no row and does nothing; its records are
  // picked up later by the first sum. The table name stays unqualified because SQLite does not
  // allow a schema name on the target of a statement inside a trigger.
  constexpr std::string_view kAdd = "UPDATE kelvra_data_room SET bytes=bytes+length(CAST(NEW.data AS BLOB)) "
                                    "WHERE notebook_id=NEW.notebook_id;";
  constexpr std::string_view kTake = "UPDATE kelvra_data_room SET bytes=bytes-length(CAST(OLD.data AS BLOB)) "
                                     "WHERE notebook_id=OLD.notebook_id;";
  for (const std::string_view table : kDataRoomTables) {
    const std::string prefix = "CREATE TEMP TRIGGER kelvra_data_room_" + std::string(table);
    // Naming main ties the trigger to the notebook file's own table, even when the temporary
    // schema holds an object of the same name.
    const std::string target = " ON main." + std::string(table) + " BEGIN ";
    schema += prefix + "_insert AFTER INSERT" + target + std::string(kAdd) + "END;";
    schema += prefix + "_delete AFTER DELETE" + target + std::string(kTake) + "END;";
    // Taking the old bytes and then adding the new ones covers both kinds of change. A record
    // growing from 40 to 55 bytes moves its notebook by -40 and +55, so by 15, and a record given
    // another notebook_id leaves one total and joins the other. Updates that set neither column do
    // not fire the trigger.
    schema += prefix + "_update AFTER UPDATE OF notebook_id,data" + target + std::string(kTake) + std::string(kAdd) +
              "END;";
  }
  return schema;
}

bool serves(std::span<const std::string_view> tables, std::string_view table) {
  return std::find(tables.begin(), tables.end(), table) != tables.end();
}

// Callers must have checked `table` against a fixed list, since it is pasted into the statement;
// the other values are bound.
Result<void> insert_row(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                        std::string_view record_id, std::string_view text) {
  std::string sql = "INSERT INTO ";
  sql += table;
  sql += " VALUES(?1,?2,?3)";
  // The id is bound first and the notebook second, the reverse of this function's parameters. An
  // id that is already used breaks the primary key and comes back as a storage error, leaving the
  // stored row as it was.
  if (auto done = store_execute(connection, sql, {record_id, notebook_id, text}); !done) {
    return std::unexpected(storage_error_to_app_error(std::move(done.error())));
  }
  return {};
}

// The table is checked before the size, so a wrong table is invalid_data however long the text is.
// `refusal` and `refusal_code` let each domain word its own size error.
Result<void> insert_bounded(StoreConnection& connection, std::span<const std::string_view> tables,
                            std::string_view table, std::string_view notebook_id, std::string_view record_id,
                            std::string_view text, std::string_view refusal,
                            std::string_view refusal_code = "invalid_request") {
  if (!serves(tables, table)) return std::unexpected(invalid_data_error());
  // A text of exactly kRecordMaxBytes is accepted; one byte more is refused.
  if (text.size() > kRecordMaxBytes) return std::unexpected(new_app_error(refusal_code, refusal));
  return insert_row(connection, table, notebook_id, record_id, text);
}

}  // namespace

// No size limit applies here, so a caller that needs one must check the text before calling.
Result<void> store_insert_record_text(StoreConnection& connection, std::string_view table,
                                      std::string_view notebook_id, std::string_view record_id,
                                      std::string_view text) {
  if (!serves(kFoundationTables, table)) return std::unexpected(invalid_data_error());
  return insert_row(connection, table, notebook_id, record_id, text);
}

Result<void> store_insert_probability_record_text(StoreConnection& connection, std::string_view table,
                                                  std::string_view notebook_id, std::string_view record_id,
                                                  std::string_view text) {
  return insert_bounded(connection, kProbabilityTables, table, notebook_id, record_id, text,
                        "Keep each probability record within 256 KiB.");
}

Result<void> store_insert_integer_record_text(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id, std::string_view record_id,
                                              std::string_view text) {
  return insert_bounded(connection, kIntegerTables, table, notebook_id, record_id, text,
                        "Keep each integer record within 256 KiB.");
}

Result<void> store_insert_sequence_record_text(StoreConnection& connection, std::string_view table,
                                               std::string_view notebook_id, std::string_view record_id,
                                               std::string_view text) {
  return insert_bounded(connection, kSequenceTables, table, notebook_id, record_id, text,
                        "Keep each sequence record within 256 KiB.");
}

Result<void> store_insert_counting_record_text(StoreConnection& connection, std::string_view table,
                                               std::string_view notebook_id, std::string_view record_id,
                                               std::string_view text) {
  return insert_bounded(connection, kCountingTables, table, notebook_id, record_id, text,
                        "Keep each counting record within 256 KiB.");
}

Result<void> store_insert_geometry_record_text(StoreConnection& connection, std::string_view table,
                                               std::string_view notebook_id, std::string_view record_id,
                                               std::string_view text) {
  return insert_bounded(connection, kGeometryTables, table, notebook_id, record_id, text,
                        "Keep a construction record within 256 KiB.");
}

// The size refusal carries result_limit here and in the connected insert, where the other bounded
// inserts keep the default invalid_request.
Result<void> store_insert_logic_record_text(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id, std::string_view record_id,
                                            std::string_view text) {
  return insert_bounded(connection, kLogicTables, table, notebook_id, record_id, text,
                        "This logic record exceeds 256 KiB.", "result_limit");
}

Result<void> store_insert_connected_record_text(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id, std::string_view record_id,
                                              std::string_view text) {
  return insert_bounded(connection, kConnectedTables, table, notebook_id, record_id, text,
                        "The algebra record exceeds 256 KiB.", "result_limit");
}

Result<std::uint64_t> store_notebook_data_bytes(StoreConnection& connection, std::string_view notebook_id) {
  // The schema is looked for on every call instead of being remembered in a flag, because a
  // rollback can remove it after it was made.
  auto kept = store_query_value<bool>(connection, kDataRoomSchemaExists);
  if (!kept) return std::unexpected(storage_error_to_app_error(std::move(kept.error())));
  if (!*kept) {
    // One batch creates the table and twelve triggers, three for each of the four counted tables.
    if (auto made = store_execute_batch(connection, data_room_schema()); !made) {
      return std::unexpected(storage_error_to_app_error(std::move(made.error())));
    }
  }
  auto room = store_query_row_if_any<std::int64_t>(connection, kReadDataRoom, {notebook_id});
  if (!room) return std::unexpected(storage_error_to_app_error(std::move(room.error())));
  std::int64_t bytes = 0;
  if (*room) {
    bytes = std::get<0>(**room);
  } else {
    // The triggers already exist at this point, so a write that follows the stored sum is counted
    // by them and one that came before is in the sum.
    auto total = store_query_value<std::int64_t>(connection, kDataStorageTotal, {notebook_id});
    if (!total) return std::unexpected(storage_error_to_app_error(std::move(total.error())));
    // An empty notebook gets a row holding 0, so it is not summed again on the next call.
    if (auto noted = store_execute(connection, kKeepDataRoom, {notebook_id, *total}); !noted) {
      return std::unexpected(storage_error_to_app_error(std::move(noted.error())));
    }
    bytes = *total;
  }
  // A sum of lengths is never negative.
  return bytes < 0 ? 0 : static_cast<std::uint64_t>(bytes);
}

Result<void> store_insert_immutable_record_text(StoreConnection& connection, std::string_view table,
                                                std::string_view notebook_id, std::string_view record_id,
                                                std::string_view text) {
  if (!serves(kImmutableTables, table)) return std::unexpected(invalid_data_error());

  // The lookup goes by id alone. Adding the notebook to the condition would hide an id held by
  // another notebook, and the insert would then fail on the primary key instead of giving the
  // refusal below.
  std::string lookup = "SELECT notebook_id,data FROM ";
  lookup += table;
  lookup += " WHERE id=?1";
  auto stored = store_query_row_if_any<std::string, std::string>(connection, lookup, {record_id});
  if (!stored) return std::unexpected(storage_error_to_app_error(std::move(stored.error())));
  if (*stored) {
    const auto& [stored_notebook, stored_text] = **stored;
    // Contents are compared as exact text, so the same JSON with another key order counts as
    // different. Returning here, ahead of the room check, lets a repeated insert succeed in a
    // notebook that is already full.
    if (stored_notebook == notebook_id && stored_text == text) return {};
    return std::unexpected(
        new_app_error("invalid_request", "The immutable record identity already has different contents."));
  }

  // With 268,435,000 bytes counted, 456 remain under the bound of 268,435,456: a text of 456 bytes
  // goes in and one of 457 is refused. The first half of the test below also keeps the unsigned
  // subtraction from wrapping when the total is already past the bound.
  auto total = store_notebook_data_bytes(connection, notebook_id);
  if (!total) return std::unexpected(std::move(total.error()));
  // Compare without a sum that could overflow.
  if (*total > kNotebookDataStorageMaxBytes || text.size() > kNotebookDataStorageMaxBytes - *total) {
    return std::unexpected(new_app_error("data_storage_limit", "Data storage in this notebook exceeds 256 MiB."));
  }
  // For a counted table the insert trigger adds the new bytes within this statement, so the next
  // room check sees them.
  return insert_row(connection, table, notebook_id, record_id, text);
}

}  // namespace kelvra::app
