#include "app/marking/rearranged_lines.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/rational_form.h"
#include "core/steps/line_terms.h"

namespace kelvra::app {

namespace {

// One written term: the exact form of its magnitude, and the side it
// stands on (false for the left).
struct PlacedTerm {
  core::RationalForm magnitude;
  bool right = false;
};

// The term without its sign: -(x + 1) is x + 1, -3y is 3y.
core::Expr term_magnitude(const core::Expr& term) {
  const core::Expr normal = core::term_sign_normal_form(term);
  if (const auto* negated = normal.as<core::expr::Negate>()) return *negated->value;
  return normal;
}

// Every term of both sides, none when the text is no single equation or a
// term has no exact form.
std::optional<std::vector<PlacedTerm>> placed_terms(std::string_view text, core::ComputationBudget& budget) {
  auto reading = core::read_scalar_item(text, "s");
  if (!reading) return std::nullopt;
  const auto* relation = std::get_if<core::item::Relation>(&reading->item);
  if (relation == nullptr || relation->op != "eq") return std::nullopt;
  std::vector<PlacedTerm> terms;
  for (const bool right : {false, true}) {
    for (const core::Expr& term : core::collect_sum_terms(right ? relation->right : relation->left)) {
      auto form = core::expr_to_rational_form(term_magnitude(term), budget);
      if (!form) return std::nullopt;
      terms.push_back(PlacedTerm{std::move(*form), right});
    }
  }
  return terms;
}

}  // namespace

bool rearranges_terms(std::string_view above, std::string_view below) {
  core::ComputationBudget budget = core::start_computation_budget();
  const auto before = placed_terms(above, budget);
  const auto after = placed_terms(below, budget);
  if (!before || !after || before->size() != after->size()) return false;
  // Each term below is matched with an equal term above, on its own side
  // when one is free there: a term counts as carried across only when no
  // equal term stayed.
  std::vector<bool> taken(before->size(), false);
  bool crossed = false;
  for (const PlacedTerm& term : *after) {
    std::optional<std::size_t> match;
    for (std::size_t k = 0; k < before->size(); ++k) {
      if (taken[k] || !((*before)[k].magnitude == term.magnitude)) continue;
      if (!match || (*before)[k].right == term.right) match = k;
      if ((*before)[k].right == term.right) break;
    }
    if (!match) return false;
    taken[*match] = true;
    crossed = crossed || (*before)[*match].right != term.right;
  }
  return crossed;
}

}  // namespace kelvra::app
