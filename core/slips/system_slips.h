#pragma once

// The typical slips on a line of two equations in two letters joined by
// "and" (x + y = 5 ∧ x − y = 1): when one equation gives a letter directly
// and the other holds that letter with a minus in front, the value put in
// its place with only its first term's sign turned; and, when adding or
// subtracting the equations removes one letter, only one of the right-hand
// numbers kept.

#include <span>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// "substitution-sign": `source` read as A·x + B·y + C = 0 gives the letter
// whose coefficient is 1 or −1 (x tried first) as a value of two terms, the
// other coefficient and C both nonzero; for each order of the value's terms
// (constant first), each side of `target` (left first) and each term −L of
// that side, one finding with the term replaced by the value with only its
// first term negated (wrong) and by the negated value (right). The
// relations' codes are not looked at. Appends to `findings`; never fails.
void detect_substitution_sign_slips(const ScalarRelation& source, const ScalarRelation& target, std::string_view x,
                                    std::string_view y, std::vector<LineSlipCandidate>& findings);

// On exactly two equations mentioning exactly two names (x the first in
// byte order): the substitution-sign findings with the first equation as
// the source and then the second, then "members-not-alike" for adding and
// then subtracting the equations when that removes exactly one letter: the
// kept term equal to the first and then to the second right-hand number
// (as added or subtracted), each when it differs from the right total.
// A line of another shape gives an empty list; never fails.
std::vector<LineSlipCandidate> detect_system_slips(std::span<const ScalarRelation> relations);

}  // namespace kelvra::core
