/*
 * Judges a list of answers by repeated comparison with the previous line. The listed values are
 * first checked against the condition; then each difference found is sorted by its witness into a
 * wrong listed value, a solution the list lacks, or something not known exactly. A lacking
 * solution outside the condition joins a working copy of the list and the comparison runs again,
 * while one inside it ends the loop with that difference. Rationals and real roots are tested
 * exactly, other values in floating point with a margin, and a doubtful case ends as Unavailable
 * instead of a guess.
 */
#include "core/comparison/condition_solutions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/algebra/root_latex.h"
#include "core/comparison/compare_lines.h"
#include "core/comparison/solution_set_lines.h"
#include "core/exact_values.h"
#include "core/expression/expression_builders.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/approximate.h"
#include "core/rewrite.h"

namespace kelvra::core {

namespace {

// An undecided case is a successful outcome holding Unavailable, kept apart from the errors that
// are passed up through std::unexpected.
LineComparison not_decided_within() { return line_comparison::Unavailable{kCodeCheckUnavailable}; }

// The values a line lists for the letter: x = 3 is one, x = 3 ∨ x = 5 two,
// the empty-set line none. None for any other line.
std::optional<std::vector<Expr>> listed_values(const ScalarItem& line, std::string_view letter) {
  // An empty vector means "no solutions" and is a valid answer; nullopt means the line is no list
  // at all.
  if (is_empty_set_line(line)) return std::vector<Expr>{};
  std::vector<ScalarRelation> relations;
  if (const auto* relation = std::get_if<item::Relation>(&line)) {
    relations.push_back(ScalarRelation{relation->op, relation->left, relation->right});
  } else if (const auto* joined = std::get_if<item::Joined>(&line); joined && joined->joiner == "or") {
    relations = joined->relations;
  } else {
    return std::nullopt;
  }
  std::vector<Expr> values;
  for (const ScalarRelation& relation : relations) {
    if (relation.op != "eq") return std::nullopt;
    const Expr* side = &relation.left;
    const Expr* value = &relation.right;
    if (side->as<expr::Symbol>() == nullptr) std::swap(side, value);
    const auto* symbol = side->as<expr::Symbol>();
    // The value may not mention the letter, so x = x or x = 2x − 3 is not taken as a listed value.
    // The swap above lets 3 = x through as x = 3.
    if (symbol == nullptr || symbol->id != letter || expr_mentions_symbol(*value, letter)) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

// The list as a line: x = a, or its values joined by "or".
ScalarItem list_line(std::string_view letter, const std::vector<Expr>& values) {
  const Expr symbol = expr::Symbol{std::string(letter)};
  // A single value needs a plain relation, not a join of one. The list is not empty here, since
  // the caller builds a line only after adding a value.
  if (values.size() == 1) return item::Relation{"eq", symbol, values.front()};
  item::Joined joined{"or", {}};
  for (const Expr& value : values) joined.relations.push_back(ScalarRelation{"eq", symbol, value});
  return joined;
}

// Whether the conditions keep a value known in floating point only: every
// relation decided with room to spare, and no whole numbers asked for.
// None when it cannot be told so.
std::optional<bool> condition_keeps_approximately(const LetterCondition& condition, const Expr& value,
                                                  ComputationBudget& budget) {
  // A floating-point value cannot prove that a number is whole.
  if (condition.integers) return std::nullopt;
  if (!condition.relations) return true;
  SymbolMap at;
  at.emplace(condition.letter, value);
  std::vector<ScalarRelation> relations;
  if (const auto* relation = std::get_if<item::Relation>(&*condition.relations)) {
    relations.push_back(ScalarRelation{relation->op, relation->left, relation->right});
  } else if (const auto* joined = std::get_if<item::Joined>(&*condition.relations)) {
    relations = joined->relations;
  }
  // Relations are required together, so the first one that clearly fails settles the answer as
  // false. One that cannot be told ends the check at once, even if a later relation would have
  // failed.
  for (const ScalarRelation& relation : relations) {
    const std::optional<double> left = approximate_expr_value(substitute_expr_symbols(relation.left, at), budget);
    const std::optional<double> right = approximate_expr_value(substitute_expr_symbols(relation.right, at), budget);
    if (!left || !right) return std::nullopt;
    const double difference = *left - *right;
    // The margin grows with the sides: for x = √11 and x > 0 the difference is about 3.317 against
    // a margin of about 3.3e-9, so it is decided; with sides near 1,000,000 the margin is about
    // 0.001.
    if (std::abs(difference) <= kConditionBoundMargin * std::max({1.0, std::abs(*left), std::abs(*right)})) {
      return std::nullopt;
    }
    // Near-equal sides have already returned, so "ne" holds here and "le" and "ge" need no
    // equality case. The final branch stands for "ge", the one operator left among those
    // read_letter_condition accepts.
    const bool holds = relation.op == "ne"   ? true
                       : relation.op == "lt" ? difference < 0
                       : relation.op == "le" ? difference < 0
                       : relation.op == "gt" ? difference > 0
                                             : difference > 0;
    if (!holds) return false;
  }
  return true;
}

// Whether the conditions keep the value: exactly at a rational, by its
// floating-point value at any other.
MathOutcome<std::optional<bool>> condition_keeps(const LetterCondition& condition, const Expr& value,
                                                 ComputationBudget& budget) {
  // The exact route matters at a bound: 0 against x ≥ 0 is decided here, while the floating-point
  // check would find a difference of 0 and give no answer. An inner nullopt means undecided; the
  // outer error means the computation failed.
  if (const std::optional<BoundedRational> rational = expr_rational_value(value)) {
    auto holds = letter_condition_holds_at(condition, *rational, budget);
    if (!holds) return std::unexpected(std::move(holds.error()));
    return std::optional<bool>(*holds);
  }
  return condition_keeps_approximately(condition, value, budget);
}

// What a witness of the previous line and a list shows: a listed value
// that does not solve the previous line, a solution the list lacks (its
// exact value, and its root where it is no rational), or neither exactly.
struct Lacking {
  // Put into the working list as the next value to compare with.
  Expr value;
  // Lets the condition be tested exactly where the value itself is irrational.
  std::optional<RealRoot> root;
};
struct ListedFails {};
struct NotExact {};
using WitnessShows = std::variant<ListedFails, Lacking, NotExact>;

bool listed_among(const Expr& value, const std::vector<Expr>& listed) {
  const std::optional<BoundedRational> rational = expr_rational_value(value);
  // Identical expressions match directly; rationals also match by value, so 6/2 and 3 count as
  // one. Irrational values written in different ways do not match.
  return std::ranges::any_of(listed, [&](const Expr& other) {
    if (other == value) return true;
    const std::optional<BoundedRational> listed_rational = expr_rational_value(other);
    return rational && listed_rational && *rational == *listed_rational;
  });
}

WitnessShows witness_shows(const LineWitness& witness, const std::vector<Expr>& listed, std::string_view letter) {
  // The two lines disagree at this value, so finding it in the list means the previous line fails
  // there, and not finding it means the list lacks it. A witness that also sets other letters says
  // nothing definite about this one.
  if (const auto* values = std::get_if<line_witness::Values>(&witness)) {
    const auto found = values->values.find(std::string(letter));
    if (found == values->values.end() || values->values.size() != 1) return NotExact{};
    if (listed_among(found->second, listed)) return ListedFails{};
    return Lacking{found->second, std::nullopt};
  }
  if (const auto* point = std::get_if<line_witness::RootPoint>(&witness)) {
    if (point->unknown != letter) return NotExact{};
    // The lines disagree at this root, so if the previous line does not hold there, the list does.
    if (!point->previous_holds) return ListedFails{};
    auto text = real_root_text(point->root);
    if (!text) return NotExact{};
    // The root is written as text and read back to get an expression that can stand in a list
    // line; if either step fails, the solution cannot be added.
    auto reading = read_scalar_item(*text, "");
    const auto* value = reading ? std::get_if<item::Expression>(&reading->item) : nullptr;
    if (value == nullptr) return NotExact{};
    return Lacking{value->value, point->root};
  }
  // An approximate root is enough to show that a listed value fails. If the previous line does
  // solve it, the list lacks a solution with no exact form to add, so it falls through to
  // NotExact.
  if (const auto* approximate = std::get_if<line_witness::ApproximateRoot>(&witness);
      approximate && !approximate->previous_solves) {
    return ListedFails{};
  }
  return NotExact{};
}

}  // namespace

MathOutcome<LineComparison> compare_answer_within_condition(const ScalarItem& previous, const ScalarItem& next,
                                                            const LetterCondition& condition,
                                                            std::optional<std::string_view> target_unknown,
                                                            bool complex_domain, const Notation& notation,
                                                            ComputationBudget& budget) {
  std::optional<std::vector<Expr>> listed = listed_values(next, condition.letter);
  if (!listed || listed->size() > kExcludedSolutionLimit) return not_decided_within();
  for (const Expr& value : *listed) {
    auto keeps = condition_keeps(condition, value, budget);
    if (!keeps) return std::unexpected(std::move(keeps.error()));
    // Covers both a value the condition excludes and one that cannot be placed: within x > 0,
    // listing x = −3 ends as Unavailable here, not as Differs.
    if (*keeps != true) return not_decided_within();
  }
  std::vector<Expr> answer = *listed;
  // For x³ − 9x = 0 within x > 0 and the answer x = 3, the lacking solutions 0 and −3 are added
  // one per pass, and the third comparison sees all three roots.
  for (std::size_t added = 0;; ++added) {
    // The first pass compares the line as written, which also covers the empty-set line, for which
    // list_line has no value to use.
    const ScalarItem line = added == 0 ? next : list_line(condition.letter, answer);
    auto compared = compare_answer_lines(previous, line, target_unknown, complex_domain, notation, budget);
    if (!compared) return std::unexpected(std::move(compared.error()));
    const auto* differs = std::get_if<line_comparison::Differs>(&*compared);
    // Equivalent and the comparison's own Unavailable leave here unchanged.
    if (differs == nullptr) return compared;
    const WitnessShows shows = witness_shows(*differs->witness, answer, condition.letter);
    if (std::holds_alternative<ListedFails>(shows)) return compared;
    const auto* lacking = std::get_if<Lacking>(&shows);
    if (lacking == nullptr) return not_decided_within();
    std::optional<bool> kept;
    // The exact root is preferred when there is one, because the expression for an irrational
    // value would go through the floating-point margin.
    if (lacking->root) {
      auto holds = letter_condition_holds_at(condition, *lacking->root, budget);
      if (!holds) return std::unexpected(std::move(holds.error()));
      kept = *holds;
    } else {
      auto keeps = condition_keeps(condition, lacking->value, budget);
      if (!keeps) return std::unexpected(std::move(keeps.error()));
      kept = *keeps;
    }
    if (!kept) return not_decided_within();
    // A solution inside the conditions the answer lacks: a root it lost.
    if (*kept) return compared;
    // Checked after the comparison, so the list with six added solutions is still compared; a
    // seventh excluded solution gives up. This bounds the loop at seven comparisons.
    if (added == kExcludedSolutionLimit) return not_decided_within();
    answer.push_back(lacking->value);
  }
}

}  // namespace kelvra::core
