#pragma once

// Expression trees written as plain Unicode text, the way a student writes a
// line by hand: no LaTeX, school names for the functions ("mdc", "mmc"), a
// middle dot where two factors would otherwise run together.

#include <cstdint>
#include <string>

#include "core/expr.h"

namespace kelvra::core {

// The tree written at a precedence context (0 top level, 1 term of a sum,
// 2 factor, 3 power, 4 atom): a node that binds less tightly than its
// context asks for is put in brackets. Cannot fail.
std::string format_expr_text(const Expr& expression, std::int32_t context);

}  // namespace kelvra::core
