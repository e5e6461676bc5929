#pragma once

// An answer record as its reply writes it, for the tests that assert on
// what the window receives.

#include <utility>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/json/item_operation_answer.h"

namespace kelvra::app::testing {

// The record written once by `write`, as the reply sends it; a refusal
// passes through.
template <typename Record>
Result<nlohmann::json> written_answer(const Result<Record>& answer, nlohmann::json (*write)(const Record&)) {
  if (!answer) return std::unexpected(answer.error());
  return write(*answer);
}

// An operation's answer written once, as the reply sends it.
Result<nlohmann::json> written_answer(Result<ItemOperationAnswer> answer);

}  // namespace kelvra::app::testing
