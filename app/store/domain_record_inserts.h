#pragma once

// How a versioned record of the mathematics and domain stores becomes a row
// (id, notebook_id, data). Every insert writes the record's JSON text and adds
// exactly one row with one statement; none updates or deletes a row. The
// plain insert writes what it is given (the primary key refuses a second row
// under a used id); the probability and integer inserts bound one record's
// size; the immutable insert keeps an id's contents for good and bounds the
// data a notebook may hold. All run inside the caller's transaction.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/store/sql.h"
#include "core/json/codec.h"
#include "core/json/format.h"

namespace kelvra::app {

// The uploaded tables and their pieces of one notebook share this many bytes,
// so one notebook cannot grow the database without bound.
inline constexpr std::uint64_t kNotebookDataStorageMaxBytes = 268435456;

// The JSON text of a record: a generic value with its keys sorted, a typed
// record by its own writer in declared order; invalid_data when it cannot
// be written.
template <typename T>
Result<std::string> record_json_text(const T& record) {
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    return core::print_json_value(record);
  } else {
    auto text = core::write_json_text(record);
    if (!text) return std::unexpected(invalid_data_error());
    return std::move(*text);
  }
}

// The text forms of the inserts. `table` must be one of the tables the
// insert serves (listed in the .cpp); another name is invalid_data and
// reaches no SQL.
Result<void> store_insert_record_text(StoreConnection& connection, std::string_view table,
                                      std::string_view notebook_id, std::string_view record_id,
                                      std::string_view text);
Result<void> store_insert_probability_record_text(StoreConnection& connection, std::string_view table,
                                                  std::string_view notebook_id, std::string_view record_id,
                                                  std::string_view text);
Result<void> store_insert_integer_record_text(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id, std::string_view record_id,
                                              std::string_view text);
Result<void> store_insert_sequence_record_text(StoreConnection& connection, std::string_view table,
                                               std::string_view notebook_id, std::string_view record_id,
                                               std::string_view text);
// math_items and counting_contexts; a text over the bound is
// invalid_request "Keep each counting record within 256 KiB.".
Result<void> store_insert_counting_record_text(StoreConnection& connection, std::string_view table,
                                               std::string_view notebook_id, std::string_view record_id,
                                               std::string_view text);
// The logic workspace's records: logic_models, logic_checks, math_evidence,
// math_contexts (logic contexts) and logic_proof_versions; a text over the
// bound is result_limit "This logic record exceeds 256 KiB.".
Result<void> store_insert_logic_record_text(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id, std::string_view record_id,
                                            std::string_view text);
// algebra_scope_versions and algebra_system_versions; a text
// over the bound is result_limit "The algebra record exceeds 256 KiB.".
Result<void> store_insert_connected_record_text(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id, std::string_view record_id,
                                              std::string_view text);
// math_items and geometry_constructions; a text over the bound is
// invalid_request "Keep a construction record within 256 KiB.".
Result<void> store_insert_geometry_record_text(StoreConnection& connection, std::string_view table,
                                               std::string_view notebook_id, std::string_view record_id,
                                               std::string_view text);
// The bytes of a notebook's uploaded tables and their pieces as the room
// check counts them (data_assets, data_asset_chunks, data_chunks and
// data_imports), from the connection's running total: summed over the
// records once per connection and notebook, then kept by the store with
// every write, inside the caller's transaction.
Result<std::uint64_t> store_notebook_data_bytes(StoreConnection& connection, std::string_view notebook_id);

// An id already stored with the same notebook and the same text succeeds
// without writing; other contents, or the id in another notebook, are
// invalid_request "The immutable record identity already has different
// contents."; a new id that would take the notebook's data past the bound is
// data_storage_limit.
Result<void> store_insert_immutable_record_text(StoreConnection& connection, std::string_view table,
                                                std::string_view notebook_id, std::string_view record_id,
                                                std::string_view text);

// The foundation tables of the math document: math_items, math_steps,
// math_review_batches, math_contexts, math_documents, math_evidence.
template <typename T>
Result<void> store_insert_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                 std::string_view record_id, const T& record) {
  auto text = record_json_text(record);
  if (!text) return std::unexpected(std::move(text.error()));
  return store_insert_record_text(connection, table, notebook_id, record_id, *text);
}

// math_items and probability_contexts.
template <typename T>
Result<void> store_insert_probability_record(StoreConnection& connection, std::string_view table,
                                             std::string_view notebook_id, std::string_view record_id,
                                             const T& record) {
  auto text = record_json_text(record);
  if (!text) return std::unexpected(std::move(text.error()));
  return store_insert_probability_record_text(connection, table, notebook_id, record_id, *text);
}

// math_items and integer_contexts.
template <typename T>
Result<void> store_insert_integer_record(StoreConnection& connection, std::string_view table,
                                         std::string_view notebook_id, std::string_view record_id,
                                         const T& record) {
  auto text = record_json_text(record);
  if (!text) return std::unexpected(std::move(text.error()));
  return store_insert_integer_record_text(connection, table, notebook_id, record_id, *text);
}

// math_items, data_versions, data_contexts, data_assets, data_imports,
// data_asset_chunks, data_chunks and data_source_dependencies.
template <typename T>
Result<void> store_insert_immutable_record(StoreConnection& connection, std::string_view table,
                                           std::string_view notebook_id, std::string_view record_id,
                                           const T& record) {
  auto text = record_json_text(record);
  if (!text) return std::unexpected(std::move(text.error()));
  return store_insert_immutable_record_text(connection, table, notebook_id, record_id, *text);
}

}  // namespace kelvra::app
