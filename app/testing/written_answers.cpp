/*
 * Turns an operation's answer into its reply JSON, moving the record into the writer and passing a
 * refusal's error on.
 */
#include "app/testing/written_answers.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

Result<nlohmann::json> written_answer(Result<ItemOperationAnswer> answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  return write_item_operation_answer(std::move(*answer));
}

}  // namespace kelvra::app::testing
