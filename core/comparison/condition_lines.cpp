/*
 * Turns the kept text of a condition into relations plus a whole-number flag on a single letter,
 * and hands them as value sets to the inequality comparisons. Those comparisons are entered by
 * symbol id, so a condition read under one prefix has to be renamed to the lines' prefix first:
 * condition:x does not match s:x. Text that does not qualify yields no condition, a letter
 * mismatch yields Unavailable, and a failure while building the value sets is passed up as an
 * error. No state is kept between calls; the caller's budget runs through each comparison and
 * value check.
 */
#include "core/comparison/condition_lines.h"

#include <algorithm>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "core/algebra/relation_sets.h"
#include "core/comparison/solution_set_lines.h"
#include "core/comparison/value_set_lines.h"
#include "core/expression/expression_builders.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/rewrite.h"
#include "core/text/trim.h"
#include "core/weigh.h"

namespace kelvra::core {

namespace {

constexpr std::string_view kAndSign = "\xE2\x88\xA7";  // ∧

// Equality is left out, which is what makes read_letter_condition refuse x = 2 as a condition.
bool condition_operator(std::string_view op) {
  return op == "lt" || op == "le" || op == "gt" || op == "ge" || op == "ne";
}

std::set<std::string> relation_letters(const ScalarRelation& relation) {
  std::set<std::string> letters;
  collect_expr_symbols(relation.left, letters);
  collect_expr_symbols(relation.right, letters);
  return letters;
}

// With no relations, as for x ∈ ℤ alone, the sets member keeps its default and the integers flag
// carries the whole condition.
MathOutcome<ValueSetCondition> value_set_condition(const LetterCondition& condition, ComputationBudget& budget) {
  ValueSetCondition sets;
  sets.integers = condition.integers;
  if (condition.relations) {
    auto read = relation_value_sets(*condition.relations, budget);
    if (!read) return std::unexpected(std::move(read.error()));
    sets.sets = std::move(*read);
  }
  return sets;
}

}  // namespace

std::optional<LetterCondition> read_letter_condition(std::string_view text, std::string_view prefix) {
  LetterCondition condition;
  std::string relations;
  std::string whole_numbers_letter;
  // The bound is <= so that a text ending right after a ∧ gets one more pass, whose empty member
  // rejects it; an empty text is rejected the same way. After the last member, from lies past
  // text.size() and the loop ends.
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t at = text.find(kAndSign, from);
    if (at == std::string_view::npos) at = text.size();
    const std::string member = trimmed_utf8(text.substr(from, at - from));
    from = at + kAndSign.size();
    if (member.empty()) return std::nullopt;
    // Whole-number members are cut out before parsing and the rest is joined again: x ≥ 1 ∧ x ∈ ℤ
    // leaves the relations text "x ≥ 1" and the letter text "x".
    if (member.ends_with(kWholeNumbersMember)) {
      whole_numbers_letter =
          trimmed_utf8(std::string_view(member).substr(0, member.size() - kWholeNumbersMember.size()));
      condition.integers = true;
      continue;
    }
    if (!relations.empty()) relations += " \xE2\x88\xA7 ";
    relations += member;
  }
  std::set<std::string> letters;
  if (!relations.empty()) {
    auto reading = read_scalar_item(relations, prefix);
    if (!reading) return std::nullopt;
    // A single relation and an "and" chain are copied into one list so both pass the same checks.
    // An "or" is refused, because users of the condition take its members as required together.
    std::vector<ScalarRelation> members;
    if (const auto* relation = std::get_if<item::Relation>(&reading->item)) {
      members.push_back(ScalarRelation{relation->op, relation->left, relation->right});
    } else if (const auto* joined = std::get_if<item::Joined>(&reading->item); joined && joined->joiner == "and") {
      members = joined->relations;
    } else {
      return std::nullopt;
    }
    for (const ScalarRelation& member : members) {
      if (!condition_operator(member.op)) return std::nullopt;
      for (std::string letter : relation_letters(member)) letters.insert(std::move(letter));
    }
    condition.relations = std::move(reading->item);
  }
  if (condition.integers) {
    // Parsing "x = 0" gives the letter the same id it gets in the relations, prefix included. A
    // left side that is not a bare symbol, such as 2x, is refused.
    auto reading = read_scalar_item(whole_numbers_letter + " = 0", prefix);
    if (!reading) return std::nullopt;
    const auto* relation = std::get_if<item::Relation>(&reading->item);
    const auto* symbol = relation != nullptr ? relation->left.as<expr::Symbol>() : nullptr;
    if (symbol == nullptr) return std::nullopt;
    letters.insert(symbol->id);
  }
  // Exactly one id must remain, counting the whole-number letter: x > 0 ∧ y < 1 gives two, 1 < 2
  // gives none.
  if (letters.size() != 1) return std::nullopt;
  condition.letter = *letters.begin();
  return condition;
}

LetterCondition letter_condition_under(const LetterCondition& condition, std::string_view prefix) {
  // Built from the display name, so the old prefix is replaced rather than stacked: condition:x
  // under "s" becomes s:x, and an empty prefix gives plain x.
  const auto named = [prefix](std::string_view id) {
    const std::string_view name = symbol_display_name(id);
    return prefix.empty() ? std::string(name) : std::string(prefix) + ":" + std::string(name);
  };
  LetterCondition renamed = condition;
  renamed.letter = named(condition.letter);
  if (!renamed.relations) return renamed;
  std::set<std::string> letters;
  // Ids are gathered before the rewriting pass, which assigns through pointers into the copy, so
  // the condition passed in stays as it was.
  for (const Expr* side : scalar_item_expressions(*renamed.relations)) collect_expr_symbols(*side, letters);
  SymbolRenames renames;
  for (const std::string& id : letters) renames.emplace(id, named(id));
  for (Expr* side : scalar_item_expressions(*renamed.relations)) *side = rename_expr_symbols(*side, renames);
  return renamed;
}

bool line_lists_values(const ScalarItem& line) {
  if (is_solution_list(line) || is_empty_set_line(line)) return true;
  const auto* relation = std::get_if<item::Relation>(&line);
  if (relation == nullptr || relation->op != "eq") return false;
  const Expr* letter = &relation->left;
  const Expr* value = &relation->right;
  // Accepts 3 = x as well as x = 3. In x = y the value side still holds a symbol, so the line is
  // refused at the end.
  if (letter->as<expr::Symbol>() == nullptr) std::swap(letter, value);
  if (letter->as<expr::Symbol>() == nullptr) return false;
  std::set<std::string> letters;
  collect_expr_symbols(*value, letters);
  return letters.empty();
}

namespace {

// x > 7 or 7 < x: a relation of the letter alone and a value.
bool bounds_letter(const std::string& op, const Expr& left, const Expr& right) {
  // x ≠ 2 removes one point and bounds nothing. The direction of the operator plays no part after
  // the swap below, since only the shape is tested.
  if (!condition_operator(op) || op == "ne") return false;
  const Expr* letter = &left;
  const Expr* value = &right;
  if (letter->as<expr::Symbol>() == nullptr) std::swap(letter, value);
  if (letter->as<expr::Symbol>() == nullptr) return false;
  std::set<std::string> letters;
  collect_expr_symbols(*value, letters);
  return letters.empty();
}

}  // namespace

bool line_bounds_letter(const ScalarItem& line) {
  if (const auto* relation = std::get_if<item::Relation>(&line)) {
    return bounds_letter(relation->op, relation->left, relation->right);
  }
  const auto* joined = std::get_if<item::Joined>(&line);
  if (joined == nullptr || joined->relations.empty()) return false;
  // The joiner is not looked at, so −4 < x ∧ x < 4 and x < −4 ∨ x > 4 both pass.
  return std::ranges::all_of(joined->relations, [](const ScalarRelation& member) {
    return bounds_letter(member.op, member.left, member.right);
  });
}

MathOutcome<LineComparison> compare_union_within_condition(const ScalarItem& previous,
                                                           std::span<const ScalarItem> members,
                                                           const LetterCondition& condition,
                                                           ComputationBudget& budget) {
  // Passing the previous line twice takes the unknowns from it alone.
  const std::vector<std::string> unknowns = lines_unknowns(previous, previous);
  if (unknowns.size() != 1 || unknowns.front() != condition.letter) {
    return line_comparison::Unavailable{kCodeNeedsContext};
  }
  auto sets = value_set_condition(condition, budget);
  if (!sets) return std::unexpected(std::move(sets.error()));
  return compare_inequality_union_within(previous, members, *sets, budget);
}

MathOutcome<LineComparison> compare_lines_within_condition(const ScalarItem& previous, const ScalarItem& next,
                                                           const LetterCondition& condition,
                                                           ComputationBudget& budget) {
  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  // The size test comes first so that front() is not called on an empty list. x² = 4 followed by y
  // = 2 has two unknowns, and y² = 25 has one that is not the condition's x; both end here.
  if (unknowns.size() != 1 || unknowns.front() != condition.letter) {
    return line_comparison::Unavailable{kCodeNeedsContext};
  }
  auto sets = value_set_condition(condition, budget);
  if (!sets) return std::unexpected(std::move(sets.error()));
  // The flag holds the next line to the condition itself. Within x > 0, x² > 16 followed by x < −4
  // ∨ x > 4 sets it, so the values below −4 make the lines differ; x² − 16 < 0 followed by x² < 16
  // leaves it unset and the two say the same.
  return compare_inequality_lines_within(previous, next, *sets, line_lists_values(next) || line_bounds_letter(next),
                                         budget);
}

MathOutcome<bool> letter_condition_holds_at(const LetterCondition& condition, const BoundedRational& value,
                                            ComputationBudget& budget) {
  // Wrapping the rational as a root lets both overloads share one test.
  return letter_condition_holds_at(condition, RealRoot{real_root::Rational{value}}, budget);
}

MathOutcome<bool> letter_condition_holds_at(const LetterCondition& condition, const RealRoot& value,
                                            ComputationBudget& budget) {
  auto sets = value_set_condition(condition, budget);
  if (!sets) return std::unexpected(std::move(sets.error()));
  return value_set_condition_holds_at(*sets, value, condition.letter, budget);
}

}  // namespace kelvra::core
