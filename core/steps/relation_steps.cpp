#include "core/steps/relation_steps.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational_forms/polynomial.h"
#include "core/slips/normal_forms.h"
#include "core/slips/scaling.h"
#include "core/steps/line_terms.h"
#include "core/steps/step_texts.h"
#include "core/steps/step_values.h"

namespace kelvra::core {
namespace {

// The two members as the chain has them so far.
struct RelationMembers {
  Expr left;
  Expr right;
};

std::string_view member_operation_name(MemberOperation operation) {
  return operation == MemberOperation::multiply ? "multiply" : "divide";
}

bool members_differ_after_signs(const Expr& a, const Expr& b) {
  return normalize_expr_signs(a) != normalize_expr_signs(b);
}

// The line of the members, written with the given relation code.
std::string relation_members_text(const RelationMembers& members, std::string_view code) {
  return join_relation_text(expr_text(members.left), expr_text(members.right), code);
}

// Which members differ from the target ones after signs.
struct MembersDiffer {
  bool left;
  bool right;
};

MembersDiffer members_differ(const RelationMembers& current, const RelationMembers& target) {
  return {members_differ_after_signs(current.left, target.left),
          members_differ_after_signs(current.right, target.right)};
}

// The small step that rewrites the current members into the target ones:
// "cancel" when each member loses only pairs of opposite terms and at least
// one pair goes, otherwise "tidy" with one part per member that differs
// after signs (its unchanged parts dropped when asked); which members differ
// is read here unless the caller already knows.
StepLink cancel_or_tidy_link(const RelationMembers& current, const RelationMembers& target,
                             std::optional<MembersDiffer> differ, std::string line, bool drop_unchanged) {
  auto left_pairs = cancelled_pairs(current.left, target.left);
  auto right_pairs = left_pairs ? cancelled_pairs(current.right, target.right) : std::nullopt;
  if (left_pairs && right_pairs && left_pairs->size() + right_pairs->size() >= 1) {
    std::vector<StepPart> parts = std::move(*left_pairs);
    for (StepPart& part : *right_pairs) parts.push_back(std::move(part));
    return make_step_link("cancel", {}, std::move(parts), std::move(line));
  }
  if (!differ) differ = members_differ(current, target);
  std::vector<StepPart> parts;
  if (differ->left) parts.push_back(part_from_text(expr_text(current.left), target.left));
  if (differ->right) parts.push_back(part_from_text(expr_text(current.right), target.right));
  if (drop_unchanged) drop_unchanged_parts(parts);
  return make_step_link("tidy", {}, std::move(parts), std::move(line));
}

// Both members become the next sides: when they already are, the last line
// is the next line as written; otherwise one more small step cancels or
// tidies. False only when there is no small step to carry the next line.
bool finish_with_cancel_or_tidy(const RelationMembers& next_members, const std::string& next_text,
                                std::vector<StepLink>& links, const RelationMembers& current) {
  const MembersDiffer differ = members_differ(current, next_members);
  if (!differ.left && !differ.right) {
    if (links.empty()) return false;
    links.back().line = next_text;
    return true;
  }
  links.push_back(cancel_or_tidy_link(current, next_members, differ, next_text, true));
  return true;
}

// The member with one more term, the member itself moved in.
Expr member_plus_term(Expr member, const Expr& term) {
  std::vector<Expr> terms;
  terms.reserve(2);
  terms.push_back(std::move(member));
  terms.push_back(term);
  return flatten_sum_terms(std::move(terms));
}

// Adds each term of the moved polynomial to both members, one small step
// per term. False when the polynomial has more than three terms in the letter
// or cannot be written in it.
bool move_terms_across(const Polynomial& moved, std::string_view letter, std::string_view code,
                       RelationMembers& current, std::vector<StepLink>& links) {
  const auto terms = short_polynomial_terms(moved, letter);
  if (!terms) return false;
  for (const Expr& term : *terms) {
    const bool negative = expr_is_negative(term);
    std::string shown = negative ? expr_text(negate_expr(term)) : expr_text(term);
    current.left = member_plus_term(std::move(current.left), term);
    current.right = member_plus_term(std::move(current.right), term);
    links.push_back(make_step_link(negative ? "subtract" : "add", {{"term", std::move(shown)}}, {},
                                   relation_members_text(current, code)));
  }
  return true;
}

// The multiplication or division that takes the previous difference of the
// members to the next one, when k is one the steps write.
struct MemberScale {
  MemberOperation operation;
  BoundedRational by;
};

std::optional<MemberScale> member_scale_of(const BoundedRational& k) {
  if (k == rational_from_integer(-1)) return MemberScale{MemberOperation::multiply, k};
  if (abs(k.numerator()) == 1) {
    auto inverse = rational_divide(rational_one(), k);
    if (!inverse) return std::nullopt;
    return MemberScale{MemberOperation::divide, *inverse};
  }
  if (is_integer_rational(k)) return MemberScale{MemberOperation::multiply, k};
  return std::nullopt;
}

// The rule of a chain that did not rewrite each member on its own.
std::string_view members_rule(const std::vector<StepLink>& links) {
  for (const StepLink& link : links) {
    if (link.does == "add" || link.does == "subtract") return "moved";
  }
  return "both-members";
}

StepChain members_chain(std::string_view rule, std::vector<StepLink> links) {
  return StepChain{.way = "members", .rule = std::string(rule), .links = std::move(links), .failed = std::nullopt};
}

// "moved" when a term went across, else "both-members".
StepChain moved_or_scaled_chain(std::vector<StepLink> links) {
  const std::string_view rule = members_rule(links);
  return members_chain(rule, std::move(links));
}

}  // namespace

std::string join_relation_text(std::string_view left, std::string_view right, std::string_view code) {
  std::string text(left);
  text += relation_symbol(code);
  text += right;
  return text;
}

std::string operation_side_text(const Expr& side, MemberOperation operation, const BoundedRational& m) {
  const Expr number = expr_from_rational(m);
  if (operation == MemberOperation::multiply) return steps::format_product_text(number, side);
  return format_expr_text(side, 2) + "/" + format_expr_text(number, 3);
}

StepLink scale_step_link(bool turns, MemberOperation operation, const BoundedRational& m, const Expr& left,
                         const Expr& right, std::string_view code) {
  std::vector<std::pair<std::string, std::string>> values{{"by", rational_text(m)}};
  if (turns) values.emplace_back("turns", "yes");
  return make_step_link(member_operation_name(operation), std::move(values), {},
                        join_relation_text(operation_side_text(left, operation, m),
                                           operation_side_text(right, operation, m), code));
}

std::optional<StepChain> relation_steps(const ScalarItem& previous, const ScalarItem& next,
                                        std::string_view letter) {
  const item::Relation* previous_relation = step_relation(previous);
  const item::Relation* next_relation = step_relation(next);
  if (previous_relation == nullptr || next_relation == nullptr) return std::nullopt;
  const std::string& previous_code = previous_relation->op;
  const std::string& next_code = next_relation->op;
  const Expr& previous_left = previous_relation->left;
  const Expr& previous_right = previous_relation->right;
  const RelationMembers next_members{next_relation->left, next_relation->right};
  ComputationBudget budget = start_computation_budget();

  const auto p1 = evaluate_expr_value(previous_left);
  const auto p2 = evaluate_expr_value(previous_right);
  const auto n1 = evaluate_expr_value(next_members.left);
  const auto n2 = evaluate_expr_value(next_members.right);
  if (!p1 || !p2 || !n1 || !n2) return std::nullopt;
  const auto previous_difference = polynomial_subtract(*p1, *p2, budget);
  const auto next_difference = polynomial_subtract(*n1, *n2, budget);
  if (!previous_difference || !next_difference || previous_difference->is_zero()) return std::nullopt;

  // The scale k that takes one difference of the members to the other, read
  // at one monomial and then checked on all of them.
  const auto& [monomial, previous_coefficient] = *previous_difference->terms().begin();
  const auto next_term = next_difference->terms().find(monomial);
  if (next_term == next_difference->terms().end()) return std::nullopt;
  const auto k = rational_divide(next_term->second, previous_coefficient);
  if (!k || rational_is_zero(*k)) return std::nullopt;
  const auto scaled = polynomial_scale(*previous_difference, *k, budget);
  if (!scaled || *scaled != *next_difference) return std::nullopt;

  const bool negative_scale = rational_is_negative(*k);
  std::string_view expected_code = previous_code;
  if (negative_scale) {
    if (const auto reversed = reverse_relation_code(previous_code)) expected_code = *reversed;
  }
  if (next_code != expected_code) return std::nullopt;

  // What was added to the left member before the scaling.
  const auto inverse_k = rational_divide(rational_one(), *k);
  if (!inverse_k) return std::nullopt;
  const auto unscaled_left = polynomial_scale(*n1, *inverse_k, budget);
  if (!unscaled_left) return std::nullopt;
  const auto added = polynomial_subtract(*unscaled_left, *p1, budget);
  if (!added) return std::nullopt;

  const std::string next_text = format_scalar_item_text(next);
  std::vector<StepLink> links;
  RelationMembers current{previous_left, previous_right};

  const bool unit_scale = rational_is_one(*k);
  if (unit_scale && added->is_zero()) {
    // Both members kept their values: each was rewritten on its own, which
    // names a step only when both were.
    if (!members_differ_after_signs(previous_left, next_members.left) ||
        !members_differ_after_signs(previous_right, next_members.right)) {
      return std::nullopt;
    }
    links.push_back(make_step_link(
        "left", {}, {part_from_text(expr_text(previous_left), next_members.left)},
        join_relation_text(expr_text(next_members.left), expr_text(previous_right), previous_code)));
    links.push_back(
        make_step_link("right", {}, {part_from_text(expr_text(previous_right), next_members.right)}, next_text));
    return members_chain("each-member", std::move(links));
  }

  if (unit_scale) {
    if (!move_terms_across(*added, letter, previous_code, current, links)) return std::nullopt;
    if (!finish_with_cancel_or_tidy(next_members, next_text, links, current)) return std::nullopt;
    return moved_or_scaled_chain(std::move(links));
  }

  const auto scale = member_scale_of(*k);
  if (!scale) return std::nullopt;
  const bool turns = negative_scale && previous_code != "eq";

  std::vector<BoundedRational> divisors;
  collect_constant_divisors(previous_left, divisors);
  collect_constant_divisors(previous_right, divisors);
  if (scale->operation == MemberOperation::multiply && rational_sign(scale->by) > 0 && !divisors.empty()) {
    // Clearing fractions: both members multiplied term by term first, any
    // term moved after.
    links.push_back(scale_step_link(turns, scale->operation, scale->by, previous_left, previous_right, next_code));
    const auto scaled_left = polynomial_scale(*p1, scale->by, budget);
    if (!scaled_left) return std::nullopt;
    const auto added_after = polynomial_subtract(*n1, *scaled_left, budget);
    if (!added_after) return std::nullopt;
    const Expr number = expr_from_rational(scale->by);
    const Expr left_each = scale_sum_terms(previous_left, scale->by, letter);
    const Expr right_each = scale_sum_terms(previous_right, scale->by, letter);
    if (!exprs_equal_in_value(left_each, flatten_product_factors({number, previous_left})) ||
        !exprs_equal_in_value(right_each, flatten_product_factors({number, previous_right}))) {
      return std::nullopt;
    }
    std::vector<StepPart> parts;
    for (const Expr* side : {&previous_left, &previous_right}) {
      for (const Expr& term : collect_sum_terms(*side)) {
        parts.push_back(
            part_from_text(steps::format_product_text(number, term), scale_expr(scale->by, term, letter)));
      }
    }
    if (!added_after->is_zero()) {
      links.push_back(make_step_link("tidy", {}, std::move(parts),
                                     join_relation_text(expr_text(left_each), expr_text(right_each), next_code)));
      current = RelationMembers{left_each, right_each};
      if (!move_terms_across(*added_after, letter, previous_code, current, links)) return std::nullopt;
      if (!finish_with_cancel_or_tidy(next_members, next_text, links, current)) return std::nullopt;
      return moved_or_scaled_chain(std::move(links));
    }
    if (members_differ_after_signs(left_each, next_members.left) ||
        members_differ_after_signs(right_each, next_members.right)) {
      parts.clear();
      parts.push_back(part_from_text(operation_side_text(previous_left, scale->operation, scale->by), next_members.left));
      parts.push_back(
          part_from_text(operation_side_text(previous_right, scale->operation, scale->by), next_members.right));
    }
    links.push_back(make_step_link("tidy", {}, std::move(parts), next_text));
    return members_chain("both-members", std::move(links));
  }

  if (!added->is_zero()) {
    // Terms moved first, then the members tidied to their values before the
    // scaling.
    if (!move_terms_across(*added, letter, previous_code, current, links)) return std::nullopt;
    const auto left_value = polynomial_add(*p1, *added, budget);
    const auto right_value = polynomial_add(*p2, *added, budget);
    if (!left_value || !right_value) return std::nullopt;
    auto tidy_left = polynomial_to_letter_expr(*left_value, letter);
    auto tidy_right = polynomial_to_letter_expr(*right_value, letter);
    if (!tidy_left || !tidy_right) return std::nullopt;
    RelationMembers tidy{std::move(*tidy_left), std::move(*tidy_right)};
    links.push_back(cancel_or_tidy_link(current, tidy, std::nullopt, relation_members_text(tidy, previous_code), false));
    current = std::move(tidy);
  }
  links.push_back(scale_step_link(turns, scale->operation, scale->by, current.left, current.right, next_code));
  std::vector<StepPart> parts;
  parts.push_back(part_from_text(operation_side_text(current.left, scale->operation, scale->by), next_members.left));
  parts.push_back(part_from_text(operation_side_text(current.right, scale->operation, scale->by), next_members.right));
  drop_unchanged_parts(parts);
  links.push_back(make_step_link("tidy", {}, std::move(parts), next_text));
  return moved_or_scaled_chain(std::move(links));
}

}  // namespace kelvra::core
