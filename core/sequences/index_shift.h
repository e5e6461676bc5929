#pragma once

#include <cstdint>
#include <string_view>

#include "core/sequences/sequence_expr.h"

namespace kelvra::core {

// The term rule with its index shifted: every index node becomes
// (index_name + (-a)), so a rule written for n reads for n - a. Nothing is
// folded, and references to earlier terms stay as they are.
SequenceExpr shift_sequence_index(SequenceExpr expression, std::string_view index_name, std::int64_t a);

}  // namespace kelvra::core
