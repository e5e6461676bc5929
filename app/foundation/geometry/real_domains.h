#pragma once

// A real domain sent in a request, either as the notation a student types
// ("R", "[0, inf)", "R\{0}") or as the structured record the system writes,
// answered in normal form: validated, its intervals sorted and merged.

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "core/budget.h"
#include "core/functions/function_expr.h"

namespace kelvra::app {

// A text through the domain reader, anything else as the record
// (invalid_data when it does not read: null, numbers, malformed objects);
// then validated and merged. Engine failures keep their code and message.
Result<core::RealDomain> read_real_domain_value(const nlohmann::json& value, core::ComputationBudget& budget);

}  // namespace kelvra::app
