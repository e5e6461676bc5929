#pragma once

// Prime factorisation by trial division, with a certificate for every prime,
// and windows of the positive divisors that the factorisation yields.

#include <gmpxx.h>

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct IntegerOperationArguments;

// Divisors are listed from a complete factorisation only when there are at
// most this many: enough for every number a class meets (2^12·3^12·5^12 has
// 2,197), few enough that sorting them is instant.
inline constexpr std::size_t kDivisorMaterialisationLimit = 4'096;

// Appends, for each factor entry of a factorisation record in order, its
// LaTeX text base^{exponent} (an exponent 1 is written too: 3^{1}).
void format_factor_latex(const nlohmann::json& factors, std::vector<std::string>& out);

// The "factorisation" record of a nonzero n: sign unit, prime powers in
// ascending order with their certificates, the cofactor left unsplit when
// the budget's trial divisions ran out (status "partial"), and the search.
MathOutcome<nlohmann::json> integers_factorise(const mpz_class& n, ComputationBudget& budget);

// The "divisors" record of n in the window of the arguments: the positive
// divisors of a nonzero n, ascending, or the infinite collection of the
// divisors of zero listed by position.
MathOutcome<nlohmann::json> integers_divisors(const mpz_class& n, const IntegerOperationArguments& arguments,
                                              ComputationBudget& budget);

}  // namespace kelvra::core
