#pragma once

// A step that is not one correct move, explained side by side: what was
// done to each side on its own, and the property of equality that should
// have been applied to both.

#include <optional>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/rational_forms/polynomial.h"
#include "core/working/book_records.h"

namespace kelvra::core {

// How one side went from `before` to `after`; `terms` are the old side's
// terms, for the one whose removal explains the change.
BookSideMove classify_one_side_change(const Polynomial& before, const Polynomial& after,
                                      const std::vector<Expr>& terms);

// None when a line does not read, the step is a correct move, or no law can
// be named.
std::optional<BrokenStep> find_broken_step(std::string_view above, std::string_view below);

}  // namespace kelvra::core
