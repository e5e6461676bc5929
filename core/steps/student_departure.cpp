/*
 * Finds where a student's line leaves a chain of small steps by comparing it with the conclusion,
 * side by side, as lists of sign-normal terms. The terms missing on each side are then traced back
 * through the chain, last step first, to the parts that produced them or fed them. The earliest
 * step with such a part is the failed one, and the chain is cut and marked there. All comparing
 * works on local lists, and the chain is first written to once a failed step is known.
 */
#include "core/steps/student_departure.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/slips/normal_forms.h"

namespace kelvra::core {

namespace {

// The terms of one side each in sign-normal form.
std::vector<Expr> departure_side_terms(const Expr& side) {
  std::vector<Expr> terms;
  // Terms are compared with plain equality later on, so each one, from a side or from a part, has
  // to pass through this same normal form.
  for (const Expr& term : collect_sum_terms(side)) terms.push_back(normalize_expr_signs(term));
  return terms;
}

// What one side of the conclusion has that the student's side lacks, and
// the reverse, each term matched at most once.
struct SideDifference {
  std::vector<Expr> missing;
  std::vector<Expr> extra;
};

SideDifference departure_side_difference(const Expr& conclusion_side, const Expr& student_side) {
  // Every student term starts as extra and is struck out when matched, so what remains has no
  // counterpart. For 3x+6 against 3x+2 this leaves 6 missing and 2 extra.
  SideDifference difference{{}, departure_side_terms(student_side)};
  for (Expr& term : departure_side_terms(conclusion_side)) {
    const auto match = std::ranges::find(difference.extra, term);
    if (match != difference.extra.end()) {
      // One occurrence is removed per match, so x+x against a single x still reports one x
      // missing.
      difference.extra.erase(match);
    } else {
      difference.missing.push_back(std::move(term));
    }
  }
  return difference;
}

std::vector<Expr> departure_part_terms(const StepPart& part) {
  // A part without an expression yields no terms, matches nothing and is therefore never marked
  // lost.
  return part.expression ? departure_side_terms(*part.expression) : std::vector<Expr>{};
}

bool departure_lists_share(const std::vector<Expr>& terms, const std::vector<Expr>& list) {
  return std::ranges::any_of(terms, [&](const Expr& term) { return std::ranges::find(list, term) != list.end(); });
}

// The first side whose missing terms hold one of the part's terms or its
// opposite; none when no side does.
std::optional<std::size_t> departure_side_missing(const std::vector<Expr>& terms,
                                                  const std::vector<SideDifference>& sides) {
  std::vector<Expr> with_opposites = terms;
  // The opposite counts as well: a part whose result is 6 is also found through a missing -6.
  for (const Expr& term : terms) with_opposites.push_back(normalize_expr_signs(negate_expr(term)));
  for (std::size_t s = 0; s < sides.size(); ++s) {
    // Sides are tried in order, so a term missing on both is credited to the first.
    if (departure_lists_share(with_opposites, sides[s].missing)) return s;
  }
  return std::nullopt;
}

}  // namespace

bool locate_student_departure(StepChain& chain, const ScalarItem& conclusion, const ScalarItem& student) {
  const auto conclusion_sides = split_item_sides(flatten_scalar_item(conclusion));
  const auto student_sides = split_item_sides(flatten_scalar_item(student));
  // An expression against a relation stops here: 3x+6 has one side and 3x+6=12 has two, so terms
  // cannot be paired by side.
  if (!conclusion_sides || !student_sides || conclusion_sides->sides.size() != student_sides->sides.size()) {
    return false;
  }
  std::vector<SideDifference> sides;
  for (std::size_t s = 0; s < conclusion_sides->sides.size(); ++s) {
    sides.push_back(departure_side_difference(conclusion_sides->sides[s], student_sides->sides[s]));
  }

  // lost[l][p]: part p of small step l lost. Later steps are marked first:
  // a part is also lost when a lost later part gathered one of its terms.
  std::vector<std::vector<bool>> lost(chain.links.size());
  std::vector<std::vector<Expr>> later_lost_old_terms;
  // The index is unsigned, so it is tested before it is decreased; the loop ends after step 0 and
  // does not wrap, and an empty chain skips it.
  for (std::size_t l = chain.links.size(); l-- > 0;) {
    const std::vector<StepPart>& parts = chain.links[l].parts;
    lost[l].assign(parts.size(), false);
    for (std::size_t p = 0; p < parts.size(); ++p) {
      const std::vector<Expr> terms = departure_part_terms(parts[p]);
      lost[l][p] = departure_side_missing(terms, sides).has_value() ||
                   std::ranges::any_of(later_lost_old_terms, [&](const std::vector<Expr>& old_terms) {
                     return departure_lists_share(terms, old_terms);
                   });
    }
    // Old terms are gathered in a second pass, once the whole step is marked, so a lost part
    // affects earlier steps but not its neighbours in the same step.
    for (std::size_t p = 0; p < parts.size(); ++p) {
      if (!lost[l][p]) continue;
      std::vector<Expr> old_terms;
      for (const Expr& term : parts[p].old_terms) old_terms.push_back(normalize_expr_signs(term));
      later_lost_old_terms.push_back(std::move(old_terms));
    }
  }

  // The search runs from the front, so the failed step is the earliest one with a mark, even when
  // the missing term itself came from a later step.
  const auto failed = std::ranges::find_if(lost, [](const std::vector<bool>& marks) {
    return std::ranges::find(marks, true) != marks.end();
  });
  if (failed == lost.end()) return false;
  const auto f = static_cast<std::size_t>(failed - lost.begin());
  // Shrinking to f + 1 keeps the failed step as the last link, so the index stored in failed stays
  // valid.
  chain.links.resize(f + 1);
  chain.failed = f;
  std::vector<StepPart>& parts = chain.links[f].parts;
  for (std::size_t p = 0; p < parts.size(); ++p) parts[p].kept = !lost[f][p];
  // With several parts lost there is no telling which one a written term replaced, so wrote stays
  // unset, but the departure is still reported.
  if (std::ranges::count(lost[f], true) != 1) return true;

  StepPart& lost_part = parts[static_cast<std::size_t>(std::ranges::find(lost[f], true) - lost[f].begin())];
  // A part marked lost just through a later step has no missing term on any side, so it gets no
  // replacement text.
  if (const auto s = departure_side_missing(departure_part_terms(lost_part), sides)) {
    // The replacement is named when one term is missing and one is extra on that side, so they can
    // be paired: 6 missing and 2 extra gives 2. Differences on other sides do not count.
    if (sides[*s].missing.size() == 1 && sides[*s].extra.size() == 1) {
      lost_part.wrote = format_expr_text(sides[*s].extra.front(), 0);
    }
  }
  return true;
}

}  // namespace kelvra::core
