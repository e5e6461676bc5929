#include "core/algebra/engine_helpers.h"

#include <algorithm>

namespace kelvra::core {

MathOutcome<BoundedRational> rational_from_i64(std::int64_t value) {
  return rational_from_parts(std::to_string(value), "1");
}

MathOutcome<PeriodicFamily> rescale_periodic_family(const BoundedRational& factor, const BoundedRational& shift,
                                                   const PeriodicFamily& family) {
  auto shifted = rational_subtract(family.base, shift);
  if (!shifted) return std::unexpected(shifted.error());
  auto base = rational_divide(*shifted, factor);
  if (!base) return std::unexpected(base.error());
  auto period = rational_divide(family.period, factor);
  if (!period) return std::unexpected(period.error());
  return PeriodicFamily{std::move(*base), rational_abs(*period)};
}

ExprRewriteRule replace_calls_with_symbol(std::string function, std::string symbol, std::string replacement) {
  return [function = std::move(function), symbol = std::move(symbol),
          replacement = std::move(replacement)](const Expr& node) -> std::optional<Expr> {
    const auto* call = node.as<expr::Real>();
    if (call == nullptr || call->function != function || !expr_uses_symbol(*call->argument, symbol)) {
      return std::nullopt;
    }
    return make_symbol(replacement);
  };
}

void cancel_shared_terms(std::vector<Expr>& first, std::vector<Expr>& second) {
  std::vector<Expr> kept;
  kept.reserve(first.size());
  for (Expr& element : first) {
    const auto match = std::find(second.begin(), second.end(), element);
    if (match != second.end()) {
      second.erase(match);
    } else {
      kept.push_back(std::move(element));
    }
  }
  first = std::move(kept);
}

}  // namespace kelvra::core
