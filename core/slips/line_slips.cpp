/*
 * Builds proposed lines and adds them to a checker's list. Equations are put together from whole
 * sides or from four groups of terms, and the push step drops a proposal whose wrong line equals
 * the previous line. Apart from the list passed in, nothing is changed or kept between calls.
 */
#include "core/slips/line_slips.h"

#include <utility>

#include "core/expression/plain_text.h"
#include "core/latex.h"

namespace kelvra::core {

void push_line_slip(const ScalarItem& previous, std::vector<LineSlip>& slips, Slip code, ScalarItem wrong_line,
                    ScalarItem right_line, std::optional<std::string> right_text, std::vector<SlipSlot> slots,
                    std::optional<SlipParts> parts) {
  if (wrong_line == previous) return;
  LineSlip slip;
  // The text must be taken before right_line is moved into the slip below.
  slip.right_text = right_text ? std::move(*right_text) : format_scalar_item_text(right_line);
  slip.slots = std::move(slots);
  slip.parts = std::move(parts);
  slip.wrong_line = std::move(wrong_line);
  slip.right_line = std::move(right_line);
  slip.code = code;
  slips.push_back(std::move(slip));
}

ScalarItem make_equation(Expr left, Expr right) { return item::Relation{"eq", std::move(left), std::move(right)}; }

ScalarItem equation_with_side(std::size_t side, const Expr& other_side, Expr new_side) {
  if (side == kLeftMember) return make_equation(std::move(new_side), other_side);
  return make_equation(other_side, std::move(new_side));
}

namespace {

// Copies of `kept_side` followed by the moved terms, each negated except the
// one at `kept_index` (when given).
Expr gathered_side(std::span<const Expr> kept_side, std::span<const Expr> moved,
                   std::optional<std::size_t> kept_index) {
  std::vector<Expr> terms;
  terms.reserve(kept_side.size() + moved.size());
  terms.assign(kept_side.begin(), kept_side.end());
  for (std::size_t i = 0; i < moved.size(); ++i) {
    // An empty kept_index equals no i, so then every moved term is negated.
    terms.push_back(kept_index == i ? moved[i] : negate_expr(moved[i]));
  }
  return flatten_sum_terms(std::move(terms));
}

}  // namespace

ScalarItem gather_terms_equation(std::span<const Expr> lu, std::span<const Expr> ru, std::span<const Expr> rc,
                                 std::span<const Expr> lc, std::optional<KeptTerm> kept) {
  std::optional<std::size_t> kept_in_ru;
  std::optional<std::size_t> kept_in_lc;
  // At most one index is set, so a single term keeps its sign on one side: in 2x + 3 = x + 5,
  // keeping the 3 gives 2x − x = 5 + 3.
  if (kept) (kept->in_left_constants ? kept_in_lc : kept_in_ru) = kept->index;
  return make_equation(gathered_side(lu, ru, kept_in_ru), gathered_side(rc, lc, kept_in_lc));
}

bool has_split_like_terms(std::span<const LetterMonomial> split, std::span<const LetterMonomial> whole) {
  for (std::size_t i = 0; i < split.size(); ++i) {
    // Starting at i + 1 keeps a term from pairing with itself; 2x + 3x matches a 5x in whole, but
    // not a 5x².
    for (std::size_t j = i + 1; j < split.size(); ++j) {
      if (split[i].power != split[j].power) continue;
      const auto sum = rational_add(split[i].coefficient, split[j].coefficient);
      if (!sum) continue;
      for (const LetterMonomial& term : whole) {
        if (term.power == split[i].power && term.coefficient == *sum) return true;
      }
    }
  }
  return false;
}

}  // namespace kelvra::core
