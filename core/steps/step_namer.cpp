/*
 * Finds the one generator that can explain how a line became the next. Both lines are flattened
 * first, and matching lines end the search. The relation generator is then asked with the chosen
 * letter, and the side generators follow when it gives nothing. Whatever chain comes back must
 * still pass the length and last-line test before it is returned.
 */
#include "core/steps/step_namer.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/latex.h"
#include "core/slips/normal_forms.h"
#include "core/slips/side_changes.h"
#include "core/steps/arithmetic_steps.h"
#include "core/steps/expansion_steps.h"
#include "core/steps/factorising_steps.h"
#include "core/steps/like_terms_steps.h"
#include "core/steps/relation_steps.h"
#include "core/steps/split_steps.h"

namespace kelvra::core {

namespace {

// A union: a symbol that stands in just one of the two lines counts as well.
std::set<std::string> namer_symbols(const ScalarItem& first, const ScalarItem& second) {
  std::set<std::string> names;
  for (const ScalarItem* item : {&first, &second}) {
    for (const Expr* expression : scalar_item_expressions(*item)) collect_expr_symbols(*expression, names);
  }
  return names;
}

bool namer_mentions_symbol(const Expr& expression) {
  std::set<std::string> names;
  collect_expr_symbols(expression, names);
  return !names.empty();
}

// The check for an empty chain must come first, since back() on an empty vector is undefined.
bool namer_chain_fits(const StepChain& chain) {
  return !chain.links.empty() && chain.links.size() <= kMaxSmallSteps && chain.links.back().line.has_value();
}

// The generator of the one side that changed, or none.
std::optional<StepChain> name_side_steps(const ScalarItem& previous, const ScalarItem& next, std::string_view letter,
                                         const Notation& notation) {
  const std::optional<ItemSides> before = split_item_sides(previous);
  const std::optional<ItemSides> after = split_item_sides(next);
  if (!before || !after || before->relation != after->relation || before->sides.size() != after->sides.size()) {
    return std::nullopt;
  }
  std::optional<std::size_t> changed;
  for (std::size_t i = 0; i < before->sides.size(); ++i) {
    // Sides that differ merely in how signs are written count as unchanged. A second real
    // difference ends the search, because a chain describes one side.
    if (normalize_expr_signs(before->sides[i]) == normalize_expr_signs(after->sides[i])) continue;
    if (changed) return std::nullopt;
    changed = i;
  }
  if (!changed) return std::nullopt;

  SideContext context{before->relation, std::nullopt, notation, *changed};
  // An expression line has no other side, so `other` stays empty and the generator writes the new
  // side alone.
  if (before->sides.size() == 2) context.other = clone_other_side(before->sides, *changed);
  const Expr& old_side = before->sides[*changed];
  const Expr& new_side = after->sides[*changed];
  // Pure arithmetic is sent off before the classification: 3+4·2 to 3+8 on the left of 11 needs no
  // letter.
  if (!namer_mentions_symbol(old_side) && !namer_mentions_symbol(new_side)) {
    return priority_steps(old_side, new_side, context);
  }
  const std::optional<SideChange> kind = classify_side_change(previous, next, letter);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case SideChange::Factorised:
      return factorise_side_steps(old_side, new_side, context, letter);
    case SideChange::Expanded:
      return expand_side_steps(old_side, new_side, context, letter);
    case SideChange::Collected:
      return collect_like_terms_steps(old_side, new_side, context, letter);
    case SideChange::Split:
      return split_term_steps(old_side, new_side, context, letter);
  }
  return std::nullopt;
}

}  // namespace

std::optional<StepChain> name_small_steps(const ScalarItem& previous, const ScalarItem& next, std::string_view letter,
                                          const Notation& notation) {
  const ScalarItem before = flatten_scalar_item(previous);
  const ScalarItem after = flatten_scalar_item(next);
  if (scalar_items_match(before, after)) return std::nullopt;

  std::string chosen(letter);
  // With no symbol or with several, the letter stays empty and is passed on like that.
  if (chosen.empty()) {
    const std::set<std::string> names = namer_symbols(before, after);
    if (names.size() == 1) chosen = *names.begin();
  }
  std::optional<StepChain> chain = relation_steps(before, after, chosen);
  // A chain from the relation generator that fails the test below is not replaced by a side chain;
  // the answer is then none.
  if (!chain) chain = name_side_steps(before, after, chosen, notation);
  if (!chain || !namer_chain_fits(*chain)) return std::nullopt;
  return chain;
}

}  // namespace kelvra::core
