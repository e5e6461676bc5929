#pragma once

// Small decisions that several engines make the same way: over maps of exact
// coefficients, lists of expression trees and the characters of an item.

#include <cstddef>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/budget.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// True when some value of the map is zero or positive; false for an empty
// map and for one whose values are all negative. The map's values are exact
// rationals (a polynomial's terms, coefficients by name, ...).
template <typename Map>
  requires std::same_as<typename Map::mapped_type, BoundedRational>
bool any_value_nonnegative(const Map& values) {
  for (const auto& entry : values) {
    if (!rational_is_negative(entry.second)) return true;
  }
  return false;
}

// Copies of the trees that mention the symbol id (inside derivatives too),
// then copies of the others; each list keeps the input order.
std::pair<std::vector<Expr>, std::vector<Expr>> partition_by_symbol(std::span<const Expr> expressions,
                                                                    std::string_view symbol);

// A list of named expressions, as the lines around one shared argument give.
using NamedExprList = std::vector<std::pair<std::string, Expr>>;

// True when every entry has exactly `name` (byte for byte) and an expression
// exactly equal to `expression`; the first mismatch answers false, an empty
// list true.
bool all_entries_match(const NamedExprList& entries, std::string_view name, const Expr& expression,
                       ComputationBudget& budget);

// Appends the leading run of ASCII letters of `chars` to `out` and answers
// how many characters it took: the letters of a command name such as frac.
std::size_t take_leading_letters(std::string& out, std::u32string_view chars);

}  // namespace kelvra::core
