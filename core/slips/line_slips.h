#pragma once

// The pieces the line checkers share when they turn a detector's finding
// into a proposed next line: the one door through which every proposal
// enters a checker's result, the builders of whole equations from sides and
// gathered terms, and a few small readings of lines and monomials.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/expr.h"
#include "core/expression/expression_builders.h"
#include "core/rational.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// Appends the proposal unless its wrong line is structurally equal to the
// previous line (a slip that would change nothing is never offered). Without
// a right text the text of the right line is used. Everything given is taken
// over.
void push_line_slip(const ScalarItem& previous, std::vector<LineSlip>& slips, Slip code, ScalarItem wrong_line,
                    ScalarItem right_line, std::optional<std::string> right_text, std::vector<SlipSlot> slots,
                    std::optional<SlipParts> parts);

// The relation left = right, both sides taken over as they are.
ScalarItem make_equation(Expr left, Expr right);

// Which member of an equation a side stands on.
inline constexpr std::size_t kLeftMember = 0;
inline constexpr std::size_t kRightMember = 1;

// The equation with `new_side` on member `side` (kLeftMember or
// kRightMember) and a copy of `other_side` on the other member.
ScalarItem equation_with_side(std::size_t side, const Expr& other_side, Expr new_side);

// The one moved term that keeps its sign when terms are gathered: position
// `index` in the left side's constant terms (`in_left_constants`) or in the
// right side's terms of the unknown.
struct KeptTerm {
  bool in_left_constants = false;
  std::size_t index = 0;
};

// Terms of the unknown gathered on the left, the rest on the right:
// lu, then every term of ru negated = rc, then every term of lc negated (a
// leading negation removed, or one added), except the kept term, copied as
// it stands. Each side joined as a flat sum.
ScalarItem gather_terms_equation(std::span<const Expr> lu, std::span<const Expr> ru, std::span<const Expr> rc,
                                 std::span<const Expr> lc, std::optional<KeptTerm> kept);

// Whether two monomials of `split` (each pair once, in order) share a power
// and add up exactly to the coefficient of a monomial of `whole` with that
// power: a like term written as two. A pair whose sum passes the rational
// bound is skipped.
bool has_split_like_terms(std::span<const LetterMonomial> split, std::span<const LetterMonomial> whole);

}  // namespace kelvra::core
