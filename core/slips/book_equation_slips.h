#pragma once

// The textbook mistakes a student makes on a whole equation in one unknown:
// clearing denominators but leaving one term unmultiplied, taking a term out
// of a fraction without dividing it, dropping the sign of a negative
// coefficient, turning a quotient upside down (alone or in a zero product),
// dividing both members by the unknown, and reading a product equal to a
// number other than zero as if it were zero.

#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// The proposals for the equation `line` (flattened, used only for its text)
// with sides `left` and `right`, in this order: term-not-multiplied,
// coefficient-sign and quotient-reversed for each member, quotient-reversed
// in a zero product, term-inside-fraction, divided-by-unknown,
// product-not-zero. `unknown` is the symbol id of the working's unknown; an
// empty one proposes nothing. Never fails: a case that cannot be worked out
// exactly proposes nothing.
std::vector<LineSlipCandidate> detect_book_equation_slips(const ScalarItem& line, const Expr& left, const Expr& right,
                                                          std::string_view unknown);

}  // namespace kelvra::core
