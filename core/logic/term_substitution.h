#pragma once

#include <string_view>

#include "core/logic/formula.h"

namespace kelvra::core::logic {

// A new term in which every "variable" whose id equals `variable_id` byte for
// byte is a copy of `replacement`; parameters and constants are copied (a
// parameter is never replaced, whatever its id), and an "apply" keeps its
// symbol with its arguments substituted in order. The replacement is copied
// whole: nothing inside it is substituted again. Never fails.
Term logic_substitute_term(const Term& term, std::string_view variable_id, const Term& replacement);

}  // namespace kelvra::core::logic
