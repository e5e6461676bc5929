#include "app/store/page_store.h"

#include <string>
#include <utility>

#include "core/json/codec.h"

namespace kelvra::app {

namespace {

// The one current record a head row names; a missing head is a storage
// failure, a record that does not read is invalid_data.
template <typename T>
Result<T> read_current_record(StoreConnection& connection, std::string_view sql, std::string_view notebook_id) {
  auto text = store_query_value<std::string>(connection, sql, {notebook_id});
  if (!text) return std::unexpected(storage_error_to_app_error(std::move(text.error())));
  auto record = core::read_json_text<T>(*text);
  if (!record) return std::unexpected(invalid_data_error());
  return std::move(*record);
}

}  // namespace

Result<PageCollection> store_read_page_collection(StoreConnection& connection, std::string_view notebook_id) {
  return read_current_record<PageCollection>(
      connection,
      "SELECT p.data FROM page_collections p JOIN page_collection_heads h ON h.collection_id=p.id "
      "WHERE h.notebook_id=?1",
      notebook_id);
}

Result<PageReviewState> store_read_page_review_state(StoreConnection& connection, std::string_view notebook_id) {
  return read_current_record<PageReviewState>(
      connection,
      "SELECT p.data FROM page_review_state p JOIN page_review_heads h ON h.state_id=p.id WHERE h.notebook_id=?1",
      notebook_id);
}

}  // namespace kelvra::app
