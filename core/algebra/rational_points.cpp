/*
 * Inserts rationals into a sorted list by a scan from the front, and finds a sample between two
 * rationals by handing them to the search for roots.
 */
#include "core/algebra/rational_points.h"

#include <utility>

#include "core/algebra/quadratic_roots.h"
#include "core/algebra/real_root.h"

namespace kelvra::core {

MathOutcome<void> insert_sorted_rational(std::vector<BoundedRational>& list, const BoundedRational& value) {
  for (auto position = list.begin(); position != list.end(); ++position) {
    // Runs before any change to the list, so an early return on failure leaves it intact.
    auto difference = rational_subtract(value, *position);
    if (!difference) return std::unexpected(std::move(difference.error()));
    const int sign = rational_sign(*difference);
    if (sign == 0) return {};
    if (sign < 0) {
      // Inserting invalidates the iterator, so the function must return without going on with the
      // loop.
      list.insert(position, value);
      return {};
    }
  }
  list.push_back(value);
  return {};
}

MathOutcome<BoundedRational> sample_between_rationals(const std::optional<BoundedRational>& left,
                                                      const std::optional<BoundedRational>& right,
                                                      ComputationBudget& budget) {
  const auto as_root = [](const std::optional<BoundedRational>& end) -> std::optional<RealRoot> {
    if (!end) return std::nullopt;
    return RealRoot{real_root::Rational{*end}};
  };
  // Equal ends leave no gap, and the search then runs until the budget is spent.
  return rational_between_roots(as_root(left), as_root(right), budget);
}

}  // namespace kelvra::core
