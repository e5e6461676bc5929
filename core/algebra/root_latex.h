#pragma once

// An exact root shown to the student in simplest radical form: a rational as
// a number or fraction, a root of x² + b·x + c as r ± s·√N with the square
// factors taken out of N.

#include <cstdint>
#include <string>

#include "core/algebra/real_root.h"
#include "core/errors.h"

namespace kelvra::core {

// Square factors k² are looked for with k up to this bound + 1; the text
// needs no budget, as this is the only loop.
inline constexpr std::uint32_t kSquareFactorTrialLimit = 100'000;

// The root's LaTeX (\frac{1}{2} + \frac{\sqrt{5}}{2}); a branch other than
// exactly "minus" is the plus root. Fails only with the bounded arithmetic.
MathOutcome<std::string> real_root_latex(const RealRoot& root);

// The same root as a student types it: 3/2, -√11, 2 - √3, 1/2 + √5/2.
MathOutcome<std::string> real_root_text(const RealRoot& root);

}  // namespace kelvra::core
