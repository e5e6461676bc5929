/*
 * Loads and stores one JSON view row per notebook, and finds the notebook's current math document
 * by way of its head row. The view read and the head read hand store_read_kept a key, the table
 * they depend on and a lambda that runs the query. Database errors are turned into application
 * errors here, while a missing row becomes a default or an empty optional.
 */
#include "app/store/view_common.h"

#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/store/record_readers.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kSelectDocumentHead = "SELECT document_id FROM math_document_heads WHERE notebook_id=?1";

}  // namespace

Result<nlohmann::json> store_read_view_row(StoreConnection& connection, std::string_view table,
                                           std::string_view notebook_id, const nlohmann::json& default_state) {
  // Every command reads the views of its notebook again, and they change
  // far less often than they are read.
  std::string key = store_kept_key(table, notebook_id);
  // The key is built from the table and the notebook, not from default_state, so callers that read
  // the same table should pass the same default.
  return store_read_kept<nlohmann::json>(connection, {table}, std::move(key), [&]() -> Result<nlohmann::json> {
    // SQL cannot bind a table name as a parameter, so it is joined into the text and has to be a
    // constant of the program; the notebook id is bound.
    const std::string select_sql = "SELECT data FROM " + std::string(table) + " WHERE notebook_id=?1";
    auto row = store_query_row_if_any<std::string>(connection, select_sql, {notebook_id});
    if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
    // Two layers are unwrapped: the outer one tells of a failed query, the inner one of a query
    // that found no row.
    if (!*row) return default_state;
    return parse_stored_json(std::get<0>(**row));
  });
}

Result<void> store_upsert_view_row(StoreConnection& connection, std::string_view upsert_sql,
                                   std::string_view notebook_id, const nlohmann::json& state) {
  auto written = store_execute(connection, upsert_sql, {notebook_id, core::print_json_value(state)});
  if (!written) return std::unexpected(storage_error_to_app_error(std::move(written.error())));
  return {};
}

std::size_t view_json_size(const nlohmann::json& value) { return core::print_json_value(value).size(); }

std::size_t view_text_characters(std::string_view text) {
  // Every scalar value starts with exactly one byte that is not a UTF-8
  // continuation byte; texts reach here already checked as UTF-8.
  std::size_t count = 0;
  for (const char byte : text) {
    // Continuation bytes have the top bits 10. The two bytes C3 A9 of one accented letter mask to
    // C0 and 80, so they add one to the count.
    if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) ++count;
  }
  return count;
}

Result<std::optional<std::string>> store_read_document_head(StoreConnection& connection,
                                                            std::string_view notebook_id) {
  // Every operation on an item reads its notebook's head, which changes only
  // when a change is accepted.
  using Head = std::optional<std::string>;
  return store_read_kept<Head>(
      connection, {"math_document_heads"}, store_kept_key("document head", notebook_id), [&]() -> Result<Head> {
        auto row = store_query_row_if_any<std::optional<std::string>>(connection, kSelectDocumentHead, {notebook_id});
        if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
        if (!*row) return Head();
        // The column is read as an optional, so a NULL head comes out the same as a missing row.
        return std::move(std::get<0>(**row));
      });
}

Result<std::optional<Document>> store_read_current_document(StoreConnection& connection,
                                                            std::string_view notebook_id) {
  auto head = store_read_document_head(connection, notebook_id);
  if (!head) return std::unexpected(std::move(head.error()));
  if (!*head) return std::optional<Document>();
  // A head whose document cannot be read is an error, not "no document".
  auto document = store_read_math_document(connection, "math_documents", notebook_id, **head);
  if (!document) return std::unexpected(std::move(document.error()));
  return std::optional<Document>(std::move(*document));
}

std::uint64_t stored_view_generation(const nlohmann::json& state) {
  if (!state.is_object()) return 0;
  const auto found = state.find("generation");
  if (found == state.end()) return 0;
  // Saves must exceed this number, so a state that falls back to 0 accepts generation 1 and up.
  return core::json_as_unsigned(*found).value_or(0);
}

}  // namespace kelvra::app
