#include "core/algebra/solving_helpers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace kelvra::core {
namespace {

}  // namespace

std::optional<std::size_t> find_inconsistent_row(std::span<const std::vector<BoundedRational>> rows,
                                                 std::size_t unknowns) {
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const std::vector<BoundedRational>& row = rows[index];
    // The solver's rows always hold the constant term; a shorter one is read
    // as no contradiction rather than indexed past its end.
    if (row.size() <= unknowns) continue;
    const auto coefficients_end = row.begin() + static_cast<std::ptrdiff_t>(unknowns);
    if (std::all_of(row.begin(), coefficients_end, rational_is_zero) && !rational_is_zero(row[unknowns])) {
      return index;
    }
  }
  return std::nullopt;
}

bool polynomials_only_surds(std::span<const Polynomial> polynomials) {
  return std::all_of(polynomials.begin(), polynomials.end(), [](const Polynomial& polynomial) {
    return std::all_of(polynomial.terms().begin(), polynomial.terms().end(), [](const auto& term) {
      return std::all_of(term.first.begin(), term.first.end(),
                         [](const MonomialFactor& factor) { return factor.name.starts_with(kSurdSymbolPrefix); });
    });
  });
}

Expr build_both_sides_expression(std::string_view operation, const Expr& term, const Expr& side) {
  if (operation == kDivideBothSides) return expr::Divide{side, term};
  if (operation == kAddBothSides) return expr::Add{{side, term}};
  return expr::Multiply{{side, term}};
}

nlohmann::json solving_domain_value(bool complex_domain) { return complex_domain ? "complex" : "real"; }

}  // namespace kelvra::core
