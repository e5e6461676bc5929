#pragma once

// An operation's answer as its reply writes it, for the tests that assert
// on what the window receives.

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/item_operation_answer.h"

namespace kelvra::app::testing {

// The answer written once, as the reply sends it; a refusal passes through.
Result<nlohmann::json> written_answer(Result<ItemOperationAnswer> answer);

}  // namespace kelvra::app::testing
