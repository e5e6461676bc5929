#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/errors.h"
#include "core/rational.h"

namespace kelvra::core {

// The result of one evaluated sequence term, as a generic object (sorted
// keys): {status "exact", latex, approximation, value} for a value, or
// {status, diagnostic {code, message}} for a failure, the status named after
// the error's code.
nlohmann::json sequences_write_term_result(const MathOutcome<BoundedRational>& result);

}  // namespace kelvra::core
