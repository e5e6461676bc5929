#include "app/store/view_states.h"

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "core/json/parse.h"

namespace kelvra::app {

namespace {

Result<nlohmann::json> read_view_state(StoreConnection& connection, std::string_view sql, std::string_view notebook_id,
                                       nlohmann::json default_state) {
  auto row = store_query_row_if_any<std::string>(connection, sql, {notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return default_state;
  auto state = core::parse_json_value(std::get<0>(**row));
  if (!state) return std::unexpected(invalid_data_error());
  return std::move(*state);
}

}  // namespace

// TODO(views): the default objects of the two workspaces.
Result<nlohmann::json> store_read_geometry_view_state(StoreConnection& connection, std::string_view notebook_id) {
  return read_view_state(connection, "SELECT data FROM geometry_view_state WHERE notebook_id=?1", notebook_id,
                         nlohmann::json::object());
}

Result<nlohmann::json> store_read_algebra_view_state(StoreConnection& connection, std::string_view notebook_id) {
  return read_view_state(connection, "SELECT data FROM algebra_view_state WHERE notebook_id=?1", notebook_id,
                         nlohmann::json::object());
}

}  // namespace kelvra::app
