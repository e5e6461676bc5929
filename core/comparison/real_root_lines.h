#pragma once

// Two equations in one unknown, either of degree three or more, compared by
// their real solutions. Each line becomes the monic square-free polynomial
// whose real roots are exactly its admissible real solutions; the lines agree
// exactly when both have as many distinct real roots as the greatest common
// divisor of the two. When they differ, the witness is a rational solution
// one line has and the other lacks, or else the smallest such real solution
// to three decimals.

#include <cstdint>
#include <string_view>

#include "core/algebra/item_evaluation.h"
#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/errors.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// The highest degree in the unknown compared here; it bounds every Sturm
// chain, division and bisection of the comparison.
inline constexpr std::uint16_t kRealRootComparisonDegreeLimit = 12;

// Both items are equations and the forms their left side minus right side;
// the unknown's name may be empty. Unavailable degree_unavailable in the
// complex domain or above the degree limit, check_unavailable when a line
// holds for every value or no difference is found. A witness at a rational
// root binds the unknown there with both lines evaluated; an approximate
// root is flagged true when the previous line has it and the next lacks it.
// Failures of the steps (needs_context, undefined_expression, the budget)
// pass on unchanged.
MathOutcome<LineComparison> compare_by_real_roots(const ScalarItem& previous, const ScalarItem& next,
                                                  const RationalForm& previous_form, const RationalForm& next_form,
                                                  std::string_view unknown, bool complex_domain,
                                                  ComputationBudget& budget);

}  // namespace kelvra::core
