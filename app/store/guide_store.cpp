#include "app/store/guide_store.h"

#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace kelvra::app {

Result<QuestionContext> store_read_question_context(StoreConnection& connection, std::string_view notebook_id,
                                                    std::string_view draft_id) {
  auto row = store_query_row_if_any<std::string>(
      connection, "SELECT data FROM question_contexts WHERE notebook_id=?1 AND draft_id=?2", {notebook_id, draft_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return QuestionContext{question_context::Current{}};
  auto context = wire_read_question_context_json(std::get<0>(**row));
  if (!context) return std::unexpected(invalid_data_error());
  return std::move(*context);
}

}  // namespace kelvra::app
