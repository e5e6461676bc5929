/*
 * Sifts proposed slips against a scalar item and rebuilds the item with a slip undone. Undoing
 * flattens the item first, then either changes the relation's sign or hands the slip's parts to
 * replace_terms_in_expr. That function tries the node it is given and then passes it to
 * replace_terms_in_children, which calls it back for each child until one rewrite succeeds.
 * Failure travels up as an empty optional, and the inputs stay unchanged because a hit rebuilds
 * the nodes from the changed one up to the root.
 */
#include "core/slips/candidate_checks.h"

#include <cstddef>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rewrite.h"
#include "core/slips/normal_forms.h"
#include "core/slips/scaling.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {
namespace {

// The value of the first slot with exactly this name; a missing slot reads
// as the empty text.
std::string_view candidate_slot_value(const LineSlip& slip, std::string_view name) {
  for (const SlipSlot& slot : slip.slots) {
    // The view points into the slip's own string, so it is valid only while the slip lives and its
    // slots stay unchanged.
    if (slot.name == name) return slot.value;
  }
  return {};
}

// The text up to the first white space after any leading white space.
std::string candidate_first_word(std::string_view text) {
  const std::u32string scalars = utf8_to_scalars(text);
  std::u32string_view rest = trim_unicode_white_space(scalars);
  // For " cos 60°" the trim leaves "cos 60°" and `end` stops at 3, giving "cos". Blank text leaves
  // `end` at 0 and gives the empty word.
  std::size_t end = 0;
  while (end < rest.size() && !is_unicode_white_space(rest[end])) ++end;
  return scalars_to_utf8(rest.substr(0, end));
}

bool candidate_text_holds_any(std::string_view text, std::initializer_list<std::string_view> needles) {
  for (const std::string_view needle : needles) {
    // Comparing bytes is enough for the multi-byte signs: in well-formed UTF-8 one character never
    // matches inside another.
    if (text.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

// Keeps length and order, so an index into the result is also an index into `terms`.
// replace_terms_in_expr relies on this when it matches on the normalised list and splices the
// original one.
std::vector<Expr> candidate_normalized_terms(const std::vector<Expr>& terms) {
  std::vector<Expr> normalized;
  normalized.reserve(terms.size());
  for (const Expr& term : terms) normalized.push_back(normalize_expr_signs(term));
  return normalized;
}

// The sum with terms [start, start + count) replaced by copies of `right`.
Expr splice_sum_run(const std::vector<Expr>& terms, std::size_t start, std::size_t count,
                    std::span<const Expr> right) {
  // Needs start + count <= terms.size(). With terms 2x, 3, 1, start 1, count 2 and right 4, the
  // head is 2x, the tail is empty and the sum becomes 2x + 4.
  std::vector<Expr> joined(terms.begin(), terms.begin() + static_cast<std::ptrdiff_t>(start));
  joined.insert(joined.end(), right.begin(), right.end());
  joined.insert(joined.end(), terms.begin() + static_cast<std::ptrdiff_t>(start + count), terms.end());
  // The joined list may hold a nested sum, a single term or nothing, so it is not wrapped in an
  // Add directly.
  return flatten_sum_terms(std::move(joined));
}

// Rebuilds the node around the first child in which the replacement succeeds and leaves the later
// children as they are, so one call replaces at most one run. A node kind without a branch here
// ends the search with none.
std::optional<Expr> replace_terms_in_children(const Expr& expression, std::span<const Expr> wrong,
                                        std::span<const Expr> right) {
  if (const auto* negation = expression.as<expr::Negate>()) {
    auto inner = replace_terms_in_expr(*negation->value, wrong, right);
    if (!inner) return std::nullopt;
    return Expr(expr::Negate{std::move(*inner)});
  }
  if (const auto* sum = expression.as<expr::Add>()) {
    for (std::size_t i = 0; i < sum->terms.size(); ++i) {
      auto inner = replace_terms_in_expr(sum->terms[i], wrong, right);
      if (!inner) continue;
      std::vector<Expr> terms = sum->terms;
      terms[i] = std::move(*inner);
      return flatten_sum_terms(std::move(terms));
    }
    return std::nullopt;
  }
  if (const auto* product = expression.as<expr::Multiply>()) {
    // With wrong parts x, 1 and right parts x, -1, the product 2(x+1) fails at the factor 2,
    // succeeds at the second factor and becomes 2(x-1).
    for (std::size_t i = 0; i < product->factors.size(); ++i) {
      auto inner = replace_terms_in_expr(product->factors[i], wrong, right);
      if (!inner) continue;
      std::vector<Expr> factors = product->factors;
      factors[i] = std::move(*inner);
      return Expr(expr::Multiply{std::move(factors)});
    }
    return std::nullopt;
  }
  if (const auto* quotient = expression.as<expr::Divide>()) {
    auto inner = replace_terms_in_expr(*quotient->numerator, wrong, right);
    if (!inner) return std::nullopt;
    // The denominator is copied without being searched.
    return Expr(expr::Divide{std::move(*inner), *quotient->denominator});
  }
  if (const auto* power = expression.as<expr::IntegerPower>()) {
    auto inner = replace_terms_in_expr(*power->base, wrong, right);
    if (!inner) return std::nullopt;
    return Expr(expr::IntegerPower{std::move(*inner), power->exponent});
  }
  return std::nullopt;
}

}  // namespace

bool is_quadratic_equation_in(const ScalarItem& item, std::string_view letter) {
  if (letter.empty()) return false;
  // `relation` below points into this local copy, so the copy has to stay in scope until the
  // coefficients are read.
  const ScalarItem flat = flatten_scalar_item(item);
  const auto* relation = std::get_if<item::Relation>(&flat);
  if (relation == nullptr || relation->op != "eq") return false;
  const auto left = expr_quadratic_coefficients(relation->left, letter);
  if (!left) return false;
  const auto right = expr_quadratic_coefficients(relation->right, letter);
  if (!right) return false;
  // Bringing everything to one side leaves the difference of the square coefficients: 2x^2 = x
  // gives 2 - 0 = 2 and is quadratic, x^2 + x = x^2 + 1 gives 1 - 1 = 0 and is not. A subtraction
  // without a result also answers false.
  const auto squares = rational_subtract(left->a, right->a);
  return squares && !rational_is_zero(*squares);
}

bool has_plus_minus_and_division(std::string_view text) {
  // The two signs are looked for independently, so their order and distance do not matter.
  return candidate_text_holds_any(text, {"\u00B1", "\u2213", "\\pm", "\\mp", "+-"}) &&
         candidate_text_holds_any(text, {"/", ":", "\u00F7", "\\frac", "\\div"});
}

bool slip_candidate_fits_item_functions(const LineSlip& slip, const ScalarItem& item) {
  if (slip.code != Slip::TrigSwapped && slip.code != Slip::TrigValueSwapped) return true;
  std::set<std::string> names;
  for (const Expr* expression : scalar_item_expressions(item)) collect_trig_function_names(*expression, names);
  // The whole slot text is looked up here, whereas "function" below may carry an argument after
  // the name, as in "cos 60°", and is cut to its first word.
  if (slip.code == Slip::TrigSwapped) return names.contains(std::string(candidate_slot_value(slip, "other")));
  const std::string word = candidate_first_word(candidate_slot_value(slip, "function"));
  return word.empty() || !names.contains(word);
}

std::optional<ScalarItem> apply_relation_direction_candidate(const ScalarItem& item, const LineSlip& slip) {
  const ScalarItem flat = flatten_scalar_item(item);
  if (const auto* relation = std::get_if<item::Relation>(&flat)) {
    // On a relation, both sign codes answer inside their own branch and never fall through to the
    // parts.
    if (slip.code == Slip::SignBecameEquals) {
      // A missing slot reads as the empty text, which names no sign.
      if (relation->op != "eq") return std::nullopt;
      const auto op = relation_code_of_sign(candidate_slot_value(slip, "sign"));
      if (!op) return std::nullopt;
      return item::Relation{std::string(*op), relation->left, relation->right};
    }
    if (slip.code == Slip::SignNotTurned) {
      // Turns < into > and ≥ into ≤. Signs with no turned form, such as = and ≠, give none.
      const auto op = reverse_relation_code(relation->op);
      if (!op) return std::nullopt;
      return item::Relation{std::string(*op), relation->left, relation->right};
    }
  }

  // Reached by every other code, and by the two sign codes when the item is not a relation.
  if (!slip.parts) return std::nullopt;
  // Only the wrong parts are compared, so only they are normalised; the right parts go into the
  // result as given.
  const std::vector<Expr> wrong = candidate_normalized_terms(slip.parts->wrong);
  const std::vector<Expr>& right = slip.parts->right;
  if (const auto* expression = std::get_if<item::Expression>(&flat)) {
    auto replaced = replace_terms_in_expr(expression->value, wrong, right);
    if (!replaced) return std::nullopt;
    return item::Expression{std::move(*replaced)};
  }
  if (const auto* relation = std::get_if<item::Relation>(&flat)) {
    if (auto left = replace_terms_in_expr(relation->left, wrong, right)) {
      return item::Relation{relation->op, std::move(*left), relation->right};
    }
    // Tried only when the left side holds no match, so a single side changes: 7=2x+3+1 becomes
    // 7=2x+4.
    if (auto new_right = replace_terms_in_expr(relation->right, wrong, right)) {
      return item::Relation{relation->op, relation->left, std::move(*new_right)};
    }
  }
  return std::nullopt;
}

std::optional<Expr> replace_terms_in_expr(const Expr& expression, std::span<const Expr> wrong,
                                          std::span<const Expr> right) {
  const std::size_t count = wrong.size();
  if (const auto* sum = expression.as<expr::Add>()) {
    if (sum->terms.size() >= count) {
      const std::vector<Expr> normalized = candidate_normalized_terms(sum->terms);
      // The run must be consecutive and in order: 3, 1 is found in 2x+3+1 at start 1 but not in
      // 2x+1+3. An empty `wrong` matches at start 0, which puts `right` before the first term.
      for (std::size_t start = 0; start + count <= normalized.size(); ++start) {
        bool matches = true;
        for (std::size_t k = 0; k < count && matches; ++k) matches = exprs_equal(normalized[start + k], wrong[k]);
        // Splices the original terms, not the normalised copies, so the terms outside the run keep
        // their written form.
        if (matches) return splice_sum_run(sum->terms, start, count, right);
      }
    }
  } else if (count == 1 && exprs_equal(normalize_expr_signs(expression), wrong.front())) {
    // Sums do not get here, so a single wrong part x+1 does not match the sum x+1 as a whole. The
    // count is tested before wrong.front(), which needs a non-empty list.
    return flatten_sum_terms(std::vector<Expr>(right.begin(), right.end()));
  }
  return replace_terms_in_children(expression, wrong, right);
}

}  // namespace kelvra::core
