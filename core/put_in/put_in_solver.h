#pragma once

// Solving a put-in line for its one key: 2x + 1 = 7 gives 3, 2 sen x = 1
// gives 1/2 for sen x. Degree at most two, exactly; anything else does not
// apply. No budget: every step is a few bounded operations. Beside it, the
// test that an expression's keys cancel out, so that no value put in for
// them changes it.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/put_in/put_in_values.h"

namespace kelvra::core {

namespace put_in_solve {
// The texts do not form an equation of degree at most two in the key alone,
// or a bounded operation failed.
struct NotApplicable {
  friend bool operator==(const NotApplicable&, const NotApplicable&) = default;
};
// The key cancels out, or the discriminant is negative.
struct NoValue {
  friend bool operator==(const NoValue&, const NoValue&) = default;
};
// One or two exact solutions as LaTeX, the larger first.
struct Values {
  std::vector<std::string> latex;
  friend bool operator==(const Values&, const Values&) = default;
};
}  // namespace put_in_solve

using PutInSolveOutcome = std::variant<put_in_solve::NotApplicable, put_in_solve::NoValue, put_in_solve::Values>;

// The symbol id standing for the key while solving: the letter's own put-in
// id, or "put-in:ϑ" for a call.
std::string put_in_unknown_id(const PutInKey& key);

// expression = value, solved for `key`, which must be the only key of the
// expression; the value must hold none.
PutInSolveOutcome solve_put_in_equation(std::string_view expression, std::string_view value, const PutInKey& key);

// Whether the expression holds letters that all cancel out, its value one
// number wherever it is defined (x^2 + 5 - x*x is 5, 2a + b - 2a - b is 0).
// False for a text that does not read as an expression, holds no letter, or
// whose rational form (within a fresh budget) keeps a letter or a square
// root of a number.
bool put_in_keys_cancel(std::string_view expression);

}  // namespace kelvra::core
