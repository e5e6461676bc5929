#pragma once

// Expression trees written as plain Unicode text, the way a student writes a
// line by hand: no LaTeX, school names for the functions ("mdc", "mmc"), a
// middle dot where two factors would otherwise run together.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expr.h"

namespace kelvra::core {

// The tree written at a precedence context (0 top level, 1 term of a sum,
// 2 factor, 3 power, 4 atom): a node that binds less tightly than its
// context asks for is put in brackets. Cannot fail.
std::string format_expr_text(const Expr& expression, std::int32_t context);

// The tree at the top level: no outer brackets.
std::string expr_text(const Expr& expression);

// The number as a tree at the top level: 3/4, -2.
std::string rational_text(const BoundedRational& value);

// The sign of a relation code: "=", "≠", "<", "≤", ">" for eq, ne, lt, le,
// gt; every other code, "ge" and unknown ones alike, is written "≥".
std::string_view relation_symbol(std::string_view code);

// left, the relation's sign (relation_symbol), right, without spaces:
// 2x+1=5, x≤3.
std::string format_relation_text(std::string_view op, const Expr& left, const Expr& right);

// The item on one line: an expression, a relation, f(x)=body, or relations
// joined by "∧" (joiner "and") or "∨" (any other joiner).
std::string format_scalar_item_text(const ScalarItem& item);

// `magnitude` written with its last `places` digits after the decimal mark,
// padded with leading zeros to at least places + 1 digits and led by "-" when
// `negative`: (1234, 2, ",") is 12,34 and (5, 2, ".") is 0.05; no places
// gives the digits alone. The one digit writer of every decimal text.
std::string write_decimal_digits(const mpz_class& magnitude, std::size_t places, bool negative, std::string_view mark);

// The relation code of a written inequality sign ("<" lt, ">" gt, "≤" le,
// "≥" ge); none for any other text, "=" and "≠" included.
std::optional<std::string_view> relation_code_of_sign(std::string_view sign);

}  // namespace kelvra::core
