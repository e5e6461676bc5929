#include "core/comparison/solution_set_lines.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/algebra/quadratic_roots.h"
#include "core/algebra/real_roots.h"
#include "core/algebra/relation_sets.h"
#include "core/algebra/root_latex.h"
#include "core/algebra/solving_helpers.h"
#include "core/comparison/equation_line_roots.h"
#include "core/comparison/expression_lines.h"
#include "core/comparison/surd_values.h"
#include "core/comparison/value_set_lines.h"
#include "core/expression/expression_builders.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/polynomial.h"
#include "core/rational_forms/rational_form.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

using Comparison = MathOutcome<LineComparison>;

LineComparison unavailable(std::string_view code) { return line_comparison::Unavailable{code}; }

// The value side of `symbol = value` or `value = symbol`; none for any other
// relation.
const Expr* listed_value(std::string_view op, const Expr& left, const Expr& right) {
  if (op != "eq") return nullptr;
  if (left.as<expr::Symbol>() != nullptr && expr_symbol_names(right).empty()) return &right;
  if (right.as<expr::Symbol>() != nullptr && expr_symbol_names(left).empty()) return &left;
  return nullptr;
}

const item::Joined* joined_equations(const ScalarItem& line) {
  const auto* joined = std::get_if<item::Joined>(&line);
  if (joined == nullptr || joined->joiner != "or" || joined->relations.empty()) return nullptr;
  const bool all_equations = std::ranges::all_of(
      joined->relations, [](const ScalarRelation& relation) { return relation.op == "eq"; });
  return all_equations ? joined : nullptr;
}

// The values a listing line holds at, distinct, in the order written; or the
// code of why one of them cannot be tested exactly.
struct ListedValues {
  std::vector<RealRoot> values;
  std::optional<std::string_view> refusal;
};

MathOutcome<bool> root_listed(const std::vector<RealRoot>& values, const RealRoot& root,
                              ComputationBudget& budget) {
  for (const RealRoot& value : values) {
    auto order = compare_real_roots(value, root, budget);
    if (!order) return std::unexpected(std::move(order.error()));
    if (*order == 0) return true;
  }
  return false;
}

// A constant as an exact real root: r + s·√d with at most one square root;
// none for any other number.
MathOutcome<std::optional<RealRoot>> constant_root(const Expr& value, ComputationBudget& budget) {
  auto form = expr_to_rational_form(value, budget);
  if (failed_with_real_value(form)) return std::nullopt;
  if (!form) return std::unexpected(std::move(form.error()));
  // Surds are cleared from a denominator, so a constant's is a rational.
  const std::optional<BoundedRational> denominator = polynomial_constant_value(form->denominator);
  if (!denominator) return std::nullopt;
  auto reciprocal = rational_divide(rational_from_integer(1), *denominator);
  if (!reciprocal) return std::unexpected(std::move(reciprocal.error()));
  auto scaled = polynomial_scale(form->numerator, *reciprocal, budget);
  if (!scaled) return std::unexpected(std::move(scaled.error()));
  auto read = read_surd_value(*scaled);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::nullopt;
  auto root = surd_root(**read);
  if (!root) return std::unexpected(std::move(root.error()));
  return std::optional<RealRoot>(std::move(*root));
}

// A constant with the square root of a negative number in it, as the
// formula writes the roots of x² + 4x + 10 = 0: (−4 ± √(16 − 40))/2. It
// names no real number.
bool holds_root_of_negative(const Expr& value) {
  if (const auto* root = value.as<expr::Root>()) {
    const std::optional<BoundedRational> radicand = evaluate_constant_expr(*root->radicand);
    if (radicand && rational_is_negative(*radicand)) return true;
  }
  return std::ranges::any_of(expr_children(value), [](const Expr* child) { return holds_root_of_negative(*child); });
}

bool lists_root_of_negative(const ScalarItem& line) {
  const item::Joined* joined = joined_equations(line);
  return joined != nullptr && std::ranges::any_of(joined->relations, [](const ScalarRelation& relation) {
           const Expr* value = listed_value(relation.op, relation.left, relation.right);
           return value != nullptr && holds_root_of_negative(*value);
         });
}

MathOutcome<ListedValues> read_listed_values(const ScalarItem& line, ComputationBudget& budget) {
  ListedValues listed;
  const item::Joined* joined = joined_equations(line);
  if (joined == nullptr) return listed;  // the empty-set line
  for (const ScalarRelation& relation : joined->relations) {
    // A case that gives no real value holds nowhere over the reals.
    if (holds_root_of_negative(*listed_value(relation.op, relation.left, relation.right))) continue;
    auto root = constant_root(*listed_value(relation.op, relation.left, relation.right), budget);
    if (!root) return std::unexpected(std::move(root.error()));
    if (!*root) {
      listed.refusal = kCodeRootUnavailable;
      return listed;
    }
    auto known = root_listed(listed.values, **root, budget);
    if (!known) return std::unexpected(std::move(known.error()));
    if (!*known) listed.values.push_back(std::move(**root));
  }
  return listed;
}

std::size_t listed_relation_count(const ScalarItem& line) {
  const item::Joined* joined = joined_equations(line);
  return joined == nullptr ? 0 : joined->relations.size();
}

// Every polynomial of the relations, the definedness conditions included.
template <typename Visit>
bool all_polynomials(const RelationValueSets& sets, Visit visit) {
  for (const RelationSet& relation : sets.relations) {
    if (!visit(relation.form.numerator) || !visit(relation.form.denominator)) return false;
    if (!std::ranges::all_of(relation.form.conditions, visit)) return false;
  }
  return true;
}

bool degrees_at_most(const RelationValueSets& sets, std::string_view unknown, std::uint16_t limit) {
  return all_polynomials(
      sets, [&](const Polynomial& polynomial) { return polynomial_degree_in(polynomial, unknown) <= limit; });
}

// The degree of the union of the equations' solutions, at most.
std::size_t total_numerator_degree(const RelationValueSets& sets, std::string_view unknown) {
  std::size_t total = 0;
  for (const RelationSet& relation : sets.relations) total += polynomial_degree_in(relation.form.numerator, unknown);
  return total;
}

// x − 1 = √5 ∨ x − 1 = −√5: cases linear in the unknown with a rational
// slope, square roots of numbers in their constants, each solved to its one
// value r + s·√d. None unless every relation is such a case.
MathOutcome<std::optional<std::vector<RealRoot>>> surd_case_values(const RelationValueSets& sets,
                                                                   std::string_view unknown,
                                                                   ComputationBudget& budget) {
  using Values = std::optional<std::vector<RealRoot>>;
  if (sets.all_required && sets.relations.size() != 1) return Values();
  std::vector<RealRoot> values;
  for (const RelationSet& relation : sets.relations) {
    const RationalForm& form = relation.form;
    if (relation.op != "eq" || !form.conditions.empty() || !polynomial_constant_value(form.denominator) ||
        polynomial_degree_in(form.numerator, unknown) != 1) {
      return Values();
    }
    auto [slope, rest] = split_linear_in_letter(form.numerator, unknown);
    const std::optional<BoundedRational> rate = polynomial_constant_value(slope);
    if (!rate || rational_is_zero(*rate) || !polynomials_only_surds(std::span(&rest, 1))) return Values();
    auto reciprocal = rational_divide(rational_from_integer(-1), *rate);
    if (!reciprocal) return std::unexpected(std::move(reciprocal.error()));
    auto solved = polynomial_scale(rest, *reciprocal, budget);
    if (!solved) return std::unexpected(std::move(solved.error()));
    auto read = read_surd_value(*solved);
    if (!read) return std::unexpected(std::move(read.error()));
    if (!*read) return Values();
    auto root = surd_root(**read);
    if (!root) return std::unexpected(std::move(root.error()));
    auto known = root_listed(values, *root, budget);
    if (!known) return std::unexpected(std::move(known.error()));
    if (!*known) values.push_back(std::move(*root));
  }
  return Values(std::move(values));
}

// x² = 1 ∨ x² = 16: equations joined by "or", each of degree at most two in
// the unknown and defined everywhere, solved one by one to the values they
// give together. None unless every relation is such an equation with
// finitely many solutions.
MathOutcome<std::optional<std::vector<RealRoot>>> solved_case_values(const RelationValueSets& sets,
                                                                     std::string_view unknown,
                                                                     ComputationBudget& budget) {
  using Values = std::optional<std::vector<RealRoot>>;
  if (sets.all_required || sets.relations.size() < 2) return Values();
  std::vector<RealRoot> values;
  for (const RelationSet& relation : sets.relations) {
    const RationalForm& form = relation.form;
    if (relation.op != "eq" || !form.conditions.empty() || !polynomial_constant_value(form.denominator) ||
        polynomial_degree_in(form.numerator, unknown) > kExactSolveDegreeLimit) {
      return Values();
    }
    auto roots = admissible_equation_roots(form, unknown, false, budget);
    if (!roots) return std::unexpected(std::move(roots.error()));
    if (roots->every_value()) return Values();
    for (RealRoot& root : *roots->roots) {
      auto known = root_listed(values, root, budget);
      if (!known) return std::unexpected(std::move(known.error()));
      if (!*known) values.push_back(std::move(root));
    }
  }
  return Values(std::move(values));
}

// One line of the pair: a listing line's values, or an equation line's
// relations.
struct SolutionSetLine {
  bool previous = false;
  std::optional<std::vector<RealRoot>> values;
  RelationValueSets sets;
};

// Reads the line, or gives the unavailable outcome that stops the comparison.
MathOutcome<std::optional<LineComparison>> read_line(const ScalarItem& item, std::string_view unknown,
                                                     SolutionSetLine& line, ComputationBudget& budget) {
  if (is_solution_list(item) || is_empty_set_line(item)) {
    auto listed = read_listed_values(item, budget);
    if (!listed) return std::unexpected(std::move(listed.error()));
    if (listed->refusal) return std::optional<LineComparison>(unavailable(*listed->refusal));
    line.values = std::move(listed->values);
    return std::nullopt;
  }
  auto sets = relation_value_sets(item, budget);
  if (!sets && sets.error().code == kCodeRealValue) {
    return std::optional<LineComparison>(unavailable(kCodeCheckUnavailable));
  }
  if (!sets) return std::unexpected(std::move(sets.error()));
  if (relation_value_sets_hold_surd(*sets)) {
    auto cases = surd_case_values(*sets, unknown, budget);
    if (!cases) return std::unexpected(std::move(cases.error()));
    if (!*cases) return std::optional<LineComparison>(unavailable(kCodeRootUnavailable));
    line.values = std::move(**cases);
    return std::nullopt;
  }
  if (!degrees_at_most(*sets, unknown, kSolutionSetDegreeLimit) ||
      total_numerator_degree(*sets, unknown) > kSolutionSetDegreeLimit) {
    return std::optional<LineComparison>(unavailable(kCodeDegreeUnavailable));
  }
  line.sets = std::move(*sets);
  return std::nullopt;
}

// The previous line, then the next; the first refusal stops the reading.
MathOutcome<std::optional<LineComparison>> read_both_lines(const ScalarItem& previous, const ScalarItem& next,
                                                           std::string_view unknown, SolutionSetLine& previous_line,
                                                           SolutionSetLine& next_line, ComputationBudget& budget) {
  auto refusal = read_line(previous, unknown, previous_line, budget);
  if (!refusal || *refusal) return refusal;
  return read_line(next, unknown, next_line, budget);
}

MathOutcome<bool> line_holds_at(const SolutionSetLine& line, const RealRoot& root, std::string_view unknown,
                                ComputationBudget& budget) {
  if (line.values) return root_listed(*line.values, root, budget);
  return relation_sets_hold_at_root(line.sets, root, unknown, budget);
}

// The lines differ at the root: both evaluated there when it is rational,
// else the root itself with the line that holds at it.
Comparison differs_at(const ScalarItem& previous, const ScalarItem& next, std::string_view unknown,
                      const RealRoot& root, bool previous_holds, ComputationBudget& budget) {
  // A line with a case that has no real value is not evaluated at the root:
  // the root alone is shown, with the line it solves.
  const auto* rational = std::get_if<real_root::Rational>(&root);
  if (rational != nullptr && !lists_root_of_negative(previous) && !lists_root_of_negative(next)) {
    return line_difference_witness(previous, next, unknown, rational->value, budget);
  }
  auto latex = real_root_latex(root);
  if (!latex) return std::unexpected(std::move(latex.error()));
  return line_comparison::Differs{
      line_witness::RootPoint{std::string(unknown), std::move(*latex), root, previous_holds}};
}

// The monic square-free polynomial whose real roots are exactly the values
// where at least one equation of the line holds: each equation's admissible
// roots, a factor shared with those already taken divided out first.
MathOutcome<CoefficientList> solution_polynomial(const RelationValueSets& sets, std::string_view unknown,
                                                 ComputationBudget& budget) {
  CoefficientList solutions = {rational_from_integer(1)};
  for (const RelationSet& relation : sets.relations) {
    auto admissible = admissible_root_polynomial(unknown, relation.form, budget);
    if (!admissible) return admissible;
    auto shared = coefficients_gcd(solutions, *admissible, budget);
    if (!shared) return shared;
    auto fresh = divide_out_factor(*admissible, *shared, budget);
    if (!fresh) return fresh;
    auto product = multiply_coefficients(solutions, *fresh, budget);
    if (!product) return product;
    solutions = std::move(*product);
  }
  return make_monic(solutions);
}

struct CountedLines {
  const ScalarItem& previous;
  const ScalarItem& next;
  const SolutionSetLine& equation;
  const std::vector<RealRoot>& values;
  const std::string& unknown;
};

// An equation of the line holds wherever it is defined, so the line has
// infinitely many solutions: the first sample integer not listed where it
// holds.
Comparison unlisted_sample_solution(const CountedLines& lines, ComputationBudget& budget) {
  for (const std::int64_t sample : kLineSampleIntegers) {
    const RealRoot point{real_root::Rational{rational_from_integer(sample)}};
    auto listed = root_listed(lines.values, point, budget);
    if (!listed) return std::unexpected(std::move(listed.error()));
    if (*listed) continue;
    auto holds = relation_sets_hold_at_root(lines.equation.sets, point, lines.unknown, budget);
    if (!holds) return std::unexpected(std::move(holds.error()));
    if (*holds) return differs_at(lines.previous, lines.next, lines.unknown, point, lines.equation.previous, budget);
  }
  return unavailable(kCodeCheckUnavailable);
}

// The polynomial has more real roots than the listed values, all of which
// are among them: one it has and the list lacks. The listed rational values
// and listed pairs of conjugates are divided out, so a rational root of what
// remains, else the conjugate of a listed quadratic root, else a quadratic
// remainder's root, else the smallest remaining real root approximately.
Comparison unlisted_solution(const CountedLines& lines, CoefficientList remaining, ComputationBudget& budget) {
  std::optional<RealRoot> lost_conjugate;
  for (const RealRoot& value : lines.values) {
    std::optional<CoefficientList> factor;
    if (const auto* rational = std::get_if<real_root::Rational>(&value)) {
      factor = CoefficientList{rational_negate(rational->value), rational_from_integer(1)};
    } else {
      const auto& quadratic = std::get<real_root::QuadraticRoot>(value);
      real_root::QuadraticRoot other = quadratic;
      other.branch = quadratic.branch == "minus" ? "plus" : "minus";
      const RealRoot conjugate{other};
      auto listed = root_listed(lines.values, conjugate, budget);
      if (!listed) return std::unexpected(std::move(listed.error()));
      if (!*listed) {
        if (!lost_conjugate) lost_conjugate = conjugate;
      } else if (quadratic.branch == "minus") {
        factor = CoefficientList{quadratic.c, quadratic.b, quadratic.a};
      }
    }
    if (!factor) continue;
    auto quotient = divide_out_factor(remaining, *factor, budget);
    if (!quotient) return std::unexpected(std::move(quotient.error()));
    remaining = std::move(*quotient);
  }
  const bool previous_solves = lines.equation.previous;

  auto rational = find_rational_root(remaining, budget);
  if (!rational) return std::unexpected(std::move(rational.error()));
  if (*rational) {
    return differs_at(lines.previous, lines.next, lines.unknown, RealRoot{real_root::Rational{**rational}},
                      previous_solves, budget);
  }
  if (lost_conjugate) {
    return differs_at(lines.previous, lines.next, lines.unknown, *lost_conjugate, previous_solves, budget);
  }
  auto monic = make_monic(remaining);
  if (!monic) return std::unexpected(std::move(monic.error()));
  if (monic->size() == 3) {
    // No rational root and a real one: both roots are real and irrational.
    const RealRoot root{real_root::QuadraticRoot{rational_from_integer(1), (*monic)[1], (*monic)[0], "minus"}};
    return differs_at(lines.previous, lines.next, lines.unknown, root, previous_solves, budget);
  }
  auto approximation = approximate_smallest_real_root(*monic, budget);
  if (!approximation) return std::unexpected(std::move(approximation.error()));
  if (!*approximation) return unavailable(kCodeCheckUnavailable);
  return line_comparison::Differs{
      line_witness::ApproximateRoot{lines.unknown, format_approximate_root(**approximation), previous_solves}};
}

// Every listed value solves the equation line: the two agree exactly when it
// has no other real solution.
Comparison compare_by_solution_count(const CountedLines& lines, ComputationBudget& budget) {
  const RelationValueSets& sets = lines.equation.sets;
  const bool every_value = std::ranges::any_of(
      sets.relations, [](const RelationSet& relation) { return relation.form.numerator.is_zero(); });
  if (every_value) return unlisted_sample_solution(lines, budget);

  auto solutions = solution_polynomial(sets, lines.unknown, budget);
  if (!solutions) return std::unexpected(std::move(solutions.error()));
  auto count = count_distinct_real_roots(*solutions, budget);
  if (!count) return std::unexpected(std::move(count.error()));
  if (*count == lines.values.size()) return line_comparison::Equivalent{};
  return unlisted_solution(lines, std::move(*solutions), budget);
}

// The sign chart decides: every polynomial of degree at most two and every
// listed value rational.
bool charted_by_value_sets(const SolutionSetLine& equation, const std::vector<RealRoot>& values,
                           std::string_view unknown) {
  const bool rational_values = std::ranges::all_of(
      values, [](const RealRoot& value) { return std::holds_alternative<real_root::Rational>(value); });
  return rational_values && degrees_at_most(equation.sets, unknown, kExactSolveDegreeLimit);
}

// Both lines read: the listed values tested against the other line, then
// the solutions a list may lack.
Comparison compare_read_lines(const ScalarItem& previous, const ScalarItem& next, const std::string& unknown,
                              const SolutionSetLine& previous_line, const SolutionSetLine& next_line,
                              ComputationBudget& budget) {
  // A listed value the other line does not hold at, the next line's (the
  // student's new claim) first.
  const auto listings = {std::pair{&next_line, &previous_line}, std::pair{&previous_line, &next_line}};
  for (const auto& [listing, other] : listings) {
    if (!listing->values) continue;
    for (const RealRoot& value : *listing->values) {
      auto holds = line_holds_at(*other, value, unknown, budget);
      if (!holds) return std::unexpected(std::move(holds.error()));
      if (!*holds) return differs_at(previous, next, unknown, value, listing->previous, budget);
    }
  }
  // Each list lies within the other.
  if (previous_line.values && next_line.values) return line_comparison::Equivalent{};

  const SolutionSetLine& equation = previous_line.values ? next_line : previous_line;
  const std::vector<RealRoot>& values = previous_line.values ? *previous_line.values : *next_line.values;
  // The sign chart reads the listing line itself, where a case without a
  // real value has no sign.
  const bool charted = !lists_root_of_negative(previous_line.values ? previous : next) &&
                       charted_by_value_sets(equation, values, unknown);
  if (charted) return compare_inequality_lines(previous, next, budget);
  return compare_by_solution_count(CountedLines{previous, next, equation, values, unknown}, budget);
}

}  // namespace

bool is_solution_list(const ScalarItem& line) {
  const item::Joined* joined = joined_equations(line);
  return joined != nullptr && std::ranges::all_of(joined->relations, [](const ScalarRelation& relation) {
           return listed_value(relation.op, relation.left, relation.right) != nullptr;
         });
}

bool is_empty_set_line(const ScalarItem& line) {
  const auto* relation = std::get_if<item::Relation>(&line);
  if (relation == nullptr || relation->op != "ne") return false;
  const auto* left = relation->left.as<expr::Symbol>();
  const auto* right = relation->right.as<expr::Symbol>();
  return left != nullptr && right != nullptr && left->id == right->id;
}

bool is_equation_set(const ScalarItem& line) {
  return line_kind(line) == LineKind::equation || joined_equations(line) != nullptr || is_empty_set_line(line);
}

bool is_solution_set_pair(const ScalarItem& previous, const ScalarItem& next) {
  const auto lists = [](const ScalarItem& line) { return is_solution_list(line) || is_empty_set_line(line); };
  return (lists(previous) || lists(next)) && is_equation_set(previous) && is_equation_set(next);
}

namespace {

// The equation of `previous` and the one letter both lines have, when `next`
// lists values of it (the equation's answer); none for any other pair.
struct AnsweredEquation {
  const item::Relation* equation = nullptr;
  std::string unknown;
};

std::optional<AnsweredEquation> answered_equation(const ScalarItem& previous, const ScalarItem& next) {
  const auto* equation = std::get_if<item::Relation>(&previous);
  if (equation == nullptr || equation->op != "eq") return std::nullopt;
  const auto* single = std::get_if<item::Relation>(&next);
  const bool values = is_solution_list(next) || is_empty_set_line(next) ||
                      (single != nullptr && listed_value(single->op, single->left, single->right) != nullptr);
  if (!values) return std::nullopt;
  std::vector<std::string> unknowns = lines_unknowns(previous, next);
  if (unknowns.size() != 1) return std::nullopt;
  return AnsweredEquation{equation, std::move(unknowns.front())};
}

// A root of a part: √P, ⁿ√P, or P^(1/n) with n a whole number, which is
// ⁿ√P (an odd root of a negative number taken as a real number).
struct RadicalOf {
  const Expr* radicand = nullptr;
  std::uint32_t index = 2;
};

std::optional<RadicalOf> radical_side(const Expr& side) {
  if (const auto* root = side.as<expr::Root>()) return RadicalOf{&*root->radicand, 2};
  if (const auto* root = side.as<expr::NthRoot>()) return RadicalOf{&*root->radicand, root->index};
  const auto* power = side.as<expr::Power>();
  if (power == nullptr) return std::nullopt;
  const std::optional<BoundedRational> exponent = evaluate_constant_expr(*power->exponent);
  if (!exponent || exponent->numerator() != 1 || exponent->denominator() < 2 ||
      !exponent->denominator().fits_uint_p()) {
    return std::nullopt;
  }
  return RadicalOf{&*power->base, static_cast<std::uint32_t>(exponent->denominator().get_ui())};
}

}  // namespace

std::optional<MathOutcome<LineComparison>> compare_radical_answer_lines(const ScalarItem& previous,
                                                                        const ScalarItem& next,
                                                                        ComputationBudget& budget) {
  const std::optional<AnsweredEquation> answered = answered_equation(previous, next);
  if (!answered) return std::nullopt;
  const item::Relation* equation = answered->equation;
  const std::optional<RadicalOf> left = radical_side(equation->left);
  const std::optional<RadicalOf> right = radical_side(equation->right);
  if (left.has_value() == right.has_value()) return std::nullopt;
  const RadicalOf& root = left ? *left : *right;
  const Expr& other = left ? equation->right : equation->left;
  if (root.index > kRadicalAnswerIndexLimit || !expr_mentions_symbol(*root.radicand, answered->unknown)) {
    return std::nullopt;
  }
  Expr raised = root.index == 2 ? flatten_product_factors({other, other})
                                : Expr(expr::IntegerPower{other, static_cast<std::int32_t>(root.index)});
  ScalarRelation powers{"eq", *root.radicand, std::move(raised)};
  // An odd root takes every real value once: no sign to keep.
  if (root.index % 2 == 1) {
    return compare_inequality_lines(ScalarItem{item::Relation{"eq", std::move(powers.left), std::move(powers.right)}},
                                    next, budget);
  }
  item::Joined raised_lines;
  raised_lines.joiner = "and";
  raised_lines.relations.push_back(std::move(powers));
  raised_lines.relations.push_back(ScalarRelation{"ge", other, expr_from_small_integer(0)});
  return compare_inequality_lines(ScalarItem{std::move(raised_lines)}, next, budget);
}

namespace {

// Most an exponent is searched for when a logarithm's value or a power's
// constant side is written as a number: b^k for |k| up to this.
constexpr std::int32_t kReducedExponentLimit = 64;

// A logarithm of a part holding the unknown: ln u, log u (base 10) or
// log_b u (read as ln u / ln b, b a number), with its base.
struct LogarithmOf {
  const Expr* argument = nullptr;
  Expr base;
};

// The base a logarithm side is taken in: e for ln, 10 for log, b for
// ln(·)/ln(b) with b a number; the argument, whatever it holds.
std::optional<LogarithmOf> logarithm_side(const Expr& side) {
  if (const auto* real = side.as<expr::Real>()) {
    if (real->function == "ln") return LogarithmOf{&*real->argument, expr::Constant{"e"}};
    if (real->function == "log") return LogarithmOf{&*real->argument, expr_from_small_integer(10)};
    return std::nullopt;
  }
  const auto* divide = side.as<expr::Divide>();
  if (divide == nullptr) return std::nullopt;
  const auto* top = divide->numerator->as<expr::Real>();
  const auto* bottom = divide->denominator->as<expr::Real>();
  if (top == nullptr || bottom == nullptr || top->function != "ln" || bottom->function != "ln") return std::nullopt;
  if (!evaluate_constant_expr(*bottom->argument)) return std::nullopt;
  return LogarithmOf{&*top->argument, *bottom->argument};
}

// A power of a fixed base with the unknown in its exponent: e^u (or exp u)
// or b^u with b a positive number other than 1.
struct PowerOf {
  const Expr* exponent = nullptr;
  Expr base;
};

std::optional<PowerOf> power_side(const Expr& side, std::string_view unknown) {
  if (const auto* real = side.as<expr::Real>(); real != nullptr && real->function == "exp") {
    return PowerOf{&*real->argument, expr::Constant{"e"}};
  }
  const auto* power = side.as<expr::Power>();
  if (power == nullptr || !expr_mentions_symbol(*power->exponent, unknown)) return std::nullopt;
  if (power->base->is<expr::Constant>() && power->base->as<expr::Constant>()->name == "e") {
    return PowerOf{&*power->exponent, *power->base};
  }
  const std::optional<BoundedRational> base = evaluate_constant_expr(*power->base);
  if (!base || rational_sign(*base) <= 0 || *base == rational_one()) return std::nullopt;
  return PowerOf{&*power->exponent, *power->base};
}

// The integer k with base^k = value, |k| at most the limit; none when the
// base is no number or no such k is found.
std::optional<std::int32_t> exponent_giving(const Expr& base, const BoundedRational& value) {
  const std::optional<BoundedRational> b = evaluate_constant_expr(base);
  if (!b || rational_sign(value) <= 0) return std::nullopt;
  for (std::int32_t k = -kReducedExponentLimit; k <= kReducedExponentLimit; ++k) {
    const std::optional<BoundedRational> power = evaluate_constant_expr(expr::IntegerPower{make_rational(*b), k});
    if (power && *power == value) return k;
  }
  return std::nullopt;
}

// The value a constant side stands for as a power of `base`: a logarithm of
// a number in that base times a rational (2 ln 7 is ln 49, so 49), or a
// rational k when the base is a number (log_3 u = 2, so 9). None otherwise.
std::optional<Expr> antilogarithm_of(const Expr& side, const Expr& base) {
  const auto power_of = [](const Expr& number, const BoundedRational& times) -> std::optional<Expr> {
    if (times.denominator() != 1 || !times.numerator().fits_slong_p()) return std::nullopt;
    const long k = times.numerator().get_si();
    if (k < -kReducedExponentLimit || k > kReducedExponentLimit) return std::nullopt;
    return Expr(expr::IntegerPower{number, static_cast<std::int32_t>(k)});
  };
  BoundedRational times = rational_one();
  const Expr* logarithm = &side;
  if (const auto* product = side.as<expr::Multiply>(); product != nullptr && product->factors.size() == 2) {
    const std::optional<BoundedRational> first = evaluate_constant_expr(product->factors[0]);
    const std::optional<BoundedRational> second = evaluate_constant_expr(product->factors[1]);
    if (first && !second) {
      times = *first;
      logarithm = &product->factors[1];
    } else if (second && !first) {
      times = *second;
      logarithm = &product->factors[0];
    }
  }
  if (const std::optional<LogarithmOf> of = logarithm_side(*logarithm); of && of->base == base) {
    if (!evaluate_constant_expr(*of->argument)) return std::nullopt;
    return power_of(*of->argument, times);
  }
  const std::optional<BoundedRational> value = evaluate_constant_expr(side);
  if (!value) return std::nullopt;
  // A logarithm of one is zero in every base, e among them.
  if (rational_is_zero(*value)) return expr_from_small_integer(1);
  if (!evaluate_constant_expr(base)) return std::nullopt;
  return power_of(base, *value);
}

// The equation an equation of logarithms or powers in one base reduces to
// exactly, with the domain its logarithms need: ln u = ln v is u = v where
// u > 0 and v > 0; log_b u = c is u = b^c where u > 0; e^u = e^v and
// b^u = b^v are u = v; b^u = c is u = k where b^k = c. None for any other
// equation.
std::optional<ScalarItem> exactly_reduced(const item::Relation& equation, std::string_view unknown) {
  item::Joined reduced;
  reduced.joiner = "and";
  const auto positive = [&](const Expr& part) {
    if (expr_mentions_symbol(part, unknown)) {
      reduced.relations.push_back(ScalarRelation{"gt", part, expr_from_small_integer(0)});
    }
  };
  const std::optional<LogarithmOf> left_log = logarithm_side(equation.left);
  const std::optional<LogarithmOf> right_log = logarithm_side(equation.right);
  const std::optional<PowerOf> left_power = power_side(equation.left, unknown);
  const std::optional<PowerOf> right_power = power_side(equation.right, unknown);
  if (left_log && right_log && left_log->base == right_log->base) {
    reduced.relations.push_back(ScalarRelation{"eq", *left_log->argument, *right_log->argument});
    positive(*left_log->argument);
    positive(*right_log->argument);
  } else if (left_log || right_log) {
    const LogarithmOf& log = left_log ? *left_log : *right_log;
    const Expr& other = left_log ? equation.right : equation.left;
    if (!expr_mentions_symbol(*log.argument, unknown) || expr_mentions_symbol(other, unknown)) return std::nullopt;
    std::optional<Expr> value = antilogarithm_of(other, log.base);
    if (!value) return std::nullopt;
    reduced.relations.push_back(ScalarRelation{"eq", *log.argument, std::move(*value)});
    positive(*log.argument);
  } else if (left_power && right_power && left_power->base == right_power->base) {
    reduced.relations.push_back(ScalarRelation{"eq", *left_power->exponent, *right_power->exponent});
  } else if (left_power || right_power) {
    const PowerOf& power = left_power ? *left_power : *right_power;
    const Expr& other = left_power ? equation.right : equation.left;
    const std::optional<BoundedRational> value = evaluate_constant_expr(other);
    const std::optional<std::int32_t> k = value ? exponent_giving(power.base, *value) : std::nullopt;
    if (!k) return std::nullopt;
    reduced.relations.push_back(ScalarRelation{"eq", *power.exponent, expr_from_small_integer(*k)});
  } else {
    return std::nullopt;
  }
  if (reduced.relations.size() == 1) {
    ScalarRelation& only = reduced.relations.front();
    return ScalarItem{item::Relation{only.op, std::move(only.left), std::move(only.right)}};
  }
  return ScalarItem{std::move(reduced)};
}

// Whether a part is of degree one in the unknown, with no unknown in a
// denominator: a·x + b.
bool linear_in(const Expr& part, std::string_view unknown) {
  ComputationBudget budget = start_computation_budget();
  const MathOutcome<RationalForm> form = expr_to_rational_form(part, budget);
  if (!form || !form->conditions.empty() || polynomial_degree_in(form->denominator, unknown) != 0) return false;
  return polynomial_degree_in(form->numerator, unknown) == 1;
}

}  // namespace

bool has_one_solution_at_most(const ScalarItem& line, std::string_view unknown) {
  const auto* equation = std::get_if<item::Relation>(&line);
  if (equation == nullptr || equation->op != "eq") return false;
  for (const auto& [side, other] : {std::pair(&equation->left, &equation->right),
                                     std::pair(&equation->right, &equation->left)}) {
    if (expr_mentions_symbol(*other, unknown)) continue;
    if (const std::optional<LogarithmOf> log = logarithm_side(*side); log && linear_in(*log->argument, unknown)) {
      return true;
    }
    const std::optional<PowerOf> power = power_side(*side, unknown);
    if (power && linear_in(*power->exponent, unknown)) return true;
    // An odd root takes every real value once.
    if (const auto* root = side->as<expr::NthRoot>(); root && root->index % 2 == 1 && linear_in(*root->radicand, unknown)) {
      return true;
    }
  }
  return false;
}

std::optional<MathOutcome<LineComparison>> compare_reduced_answer_lines(const ScalarItem& previous,
                                                                        const ScalarItem& next,
                                                                        ComputationBudget& budget) {
  const std::optional<AnsweredEquation> answered = answered_equation(previous, next);
  if (!answered) return std::nullopt;
  const item::Relation* equation = answered->equation;
  std::optional<ScalarItem> reduced = exactly_reduced(*equation, answered->unknown);
  if (!reduced) return std::nullopt;
  MathOutcome<LineComparison> compared = compare_inequality_lines(*reduced, next, budget);
  // Where the reduced equation cannot be charted, the pair stays with the
  // comparisons after this one.
  if (!compared) return std::nullopt;
  return compared;
}

bool is_joined_equations_pair(const ScalarItem& previous, const ScalarItem& next) {
  if (is_solution_set_pair(previous, next)) return false;
  const auto equations = [](const ScalarItem& line) {
    return line_kind(line) == LineKind::equation || joined_equations(line) != nullptr;
  };
  return equations(previous) && equations(next) &&
         (joined_equations(previous) != nullptr || joined_equations(next) != nullptr);
}

MathOutcome<LineComparison> compare_solution_set_lines(const ScalarItem& previous, const ScalarItem& next,
                                                       ComputationBudget& budget) {
  if (!is_solution_set_pair(previous, next)) return unavailable(kCodeCheckUnavailable);
  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  if (unknowns.size() > 1 || !lines_use_same_symbols(previous, next)) return unavailable(kCodeNeedsContext);
  if (unknowns.empty()) return unavailable(kCodeCheckUnavailable);
  if (listed_relation_count(previous) > kSolutionSetValueLimit ||
      listed_relation_count(next) > kSolutionSetValueLimit) {
    return unavailable(kCodeComputationLimit);
  }
  const std::string& unknown = unknowns.front();

  SolutionSetLine previous_line;
  previous_line.previous = true;
  SolutionSetLine next_line;
  auto refusal = read_both_lines(previous, next, unknown, previous_line, next_line, budget);
  if (!refusal) return std::unexpected(std::move(refusal.error()));
  if (*refusal) return std::move(**refusal);
  return compare_read_lines(previous, next, unknown, previous_line, next_line, budget);
}

std::optional<MathOutcome<LineComparison>> compare_surd_case_lines(const ScalarItem& previous,
                                                                   const ScalarItem& next,
                                                                   ComputationBudget& budget) {
  const bool single_equations = line_kind(previous) == LineKind::equation && line_kind(next) == LineKind::equation;
  if (!single_equations && !is_joined_equations_pair(previous, next)) return std::nullopt;
  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  if (unknowns.size() != 1 || !lines_use_same_symbols(previous, next)) return std::nullopt;
  const std::string& unknown = unknowns.front();
  SolutionSetLine previous_line;
  previous_line.previous = true;
  SolutionSetLine next_line;
  auto refusal = read_both_lines(previous, next, unknown, previous_line, next_line, budget);
  if (!refusal) return Comparison(std::unexpected(std::move(refusal.error())));
  // The sign chart gives its own refusals.
  if (*refusal) return std::nullopt;
  // Cases of a product of squares beyond the sign chart's degree, x² = 1 ∨
  // x² = 16 after (x² − 1)(x² − 16) = 0, are the values they solve to.
  for (SolutionSetLine* line : {&previous_line, &next_line}) {
    if (previous_line.values || next_line.values) break;
    if (total_numerator_degree(line->sets, unknown) <= kExactSolveDegreeLimit) continue;
    auto solved = solved_case_values(line->sets, unknown, budget);
    if (!solved) return Comparison(std::unexpected(std::move(solved.error())));
    if (*solved) line->values = std::move(**solved);
  }
  if (!previous_line.values && !next_line.values) return std::nullopt;
  return compare_read_lines(previous, next, unknown, previous_line, next_line, budget);
}

MathOutcome<std::optional<std::vector<RealRoot>>> values_solving_line(const ScalarItem& values_line,
                                                                     const ScalarItem& equation,
                                                                     ComputationBudget& budget) {
  using Solving = std::optional<std::vector<RealRoot>>;
  const std::vector<std::string> unknowns = lines_unknowns(values_line, equation);
  if (unknowns.size() != 1 || !lines_use_same_symbols(values_line, equation) || !is_equation_set(equation) ||
      is_empty_set_line(values_line) || listed_relation_count(values_line) > kSolutionSetValueLimit) {
    return Solving();
  }
  const std::string& unknown = unknowns.front();
  std::vector<RealRoot> values;
  const auto* single = std::get_if<item::Relation>(&values_line);
  if (const Expr* value = single == nullptr ? nullptr : listed_value(single->op, single->left, single->right)) {
    auto root = constant_root(*value, budget);
    if (!root) return std::unexpected(std::move(root.error()));
    if (!*root) return Solving();
    values.push_back(std::move(**root));
  } else if (is_solution_list(values_line)) {
    auto listed = read_listed_values(values_line, budget);
    if (!listed) return std::unexpected(std::move(listed.error()));
    if (listed->refusal) return Solving();
    values = std::move(listed->values);
  } else {
    SolutionSetLine line;
    auto refusal = read_line(values_line, unknown, line, budget);
    if (!refusal) return std::unexpected(std::move(refusal.error()));
    if (*refusal || !line.values) return Solving();
    values = std::move(*line.values);
  }
  SolutionSetLine other;
  auto refusal = read_line(equation, unknown, other, budget);
  if (!refusal) return std::unexpected(std::move(refusal.error()));
  if (*refusal || values.empty()) return Solving();
  for (const RealRoot& value : values) {
    auto holds = line_holds_at(other, value, unknown, budget);
    if (!holds) return std::unexpected(std::move(holds.error()));
    if (!*holds) return Solving();
  }
  return Solving(std::move(values));
}

}  // namespace kelvra::core
