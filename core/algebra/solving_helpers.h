#pragma once

// Small decisions of the solving engine: whether a reduced linear system
// shows a contradiction, whether polynomial answers are free of unknowns,
// the new side of a relation after an operation on both sides, and the
// domain the answers name.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/algebra/polynomial.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// The position of the first row of a reduced augmented matrix that reads
// 0 = c with c nonzero: its first `unknowns` entries zero and the entry after
// them not. Rows hold the coefficients in the solver's order of unknowns,
// then the constant term. A row too short to hold the constant term never
// qualifies.
std::optional<std::size_t> find_inconsistent_row(std::span<const std::vector<BoundedRational>> rows,
                                                 std::size_t unknowns);

// True when every variable of every polynomial is a surd pseudo-symbol (its
// name begins with "surd:"), so the polynomials hold numbers only. True for
// an empty list and for constants.
bool polynomials_only_surds(std::span<const Polynomial> polynomials);

// The operations on both sides of a relation.
inline constexpr std::string_view kAddBothSides = "add_both_sides";
inline constexpr std::string_view kMultiplyBothSides = "multiply_both_sides";
inline constexpr std::string_view kDivideBothSides = "divide_both_sides";

// One new side: side / term for "divide_both_sides", side + term for
// "add_both_sides", side · term for any other operation. Copies both inputs
// and simplifies nothing.
Expr build_both_sides_expression(std::string_view operation, const Expr& term, const Expr& side);

// The `domain` of a solving answer: the JSON string "complex" when solving
// over the complex numbers, "real" otherwise.
nlohmann::json solving_domain_value(bool complex_domain);

}  // namespace kelvra::core
