#include "core/slips/temporary_power.h"

#include <utility>

namespace kelvra::core {

MathOutcome<BoundedRational> rational_power_exact(const BoundedRational& base, std::int64_t exponent) {
  if (exponent == 0) return rational_one();
  // 0, 1 and -1 keep their size under any power: answered without a loop.
  const bool negative = exponent < 0;
  if (rational_is_zero(base)) return negative ? rational_divide(rational_one(), base) : rational_zero();
  const bool odd = (exponent & 1) != 0;
  if (rational_is_one(rational_abs(base))) return odd ? base : rational_one();
  // Square and multiply; any other base leaves the bound within a few
  // hundred squarings, so the loop is short whatever the exponent.
  std::uint64_t remaining = negative ? 0 - static_cast<std::uint64_t>(exponent) : static_cast<std::uint64_t>(exponent);
  BoundedRational result = rational_one();
  BoundedRational square = base;
  while (true) {
    if ((remaining & 1) != 0) {
      auto product = rational_multiply(result, square);
      if (!product) return product;
      result = std::move(*product);
    }
    remaining >>= 1;
    if (remaining == 0) break;
    auto next = rational_multiply(square, square);
    if (!next) return next;
    square = std::move(*next);
  }
  return negative ? rational_divide(rational_one(), result) : result;
}

}  // namespace kelvra::core
