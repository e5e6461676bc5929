/*
 * Turns inequalities between logarithms, roots or powers into relations between their insides or
 * exponents, together with the conditions under which the originals have values, and compares
 * lines inside that domain. A reading lists its conditions last and counts them, and the functions
 * that extract a domain rely on that layout. An empty optional means that the line does not have
 * the expected form, while an unexpected result is a failure to pass on. The last two public
 * functions build on these comparisons to recognise a sign that was not turned and a power or
 * exponent worked out wrong.
 */
#include "core/comparison/monotone_lines.h"

#include <gmpxx.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <variant>

#include "core/algebra/item_evaluation.h"
#include "core/algebra/relation_sets.h"
#include "core/comparison/exponent_lines.h"
#include "core/comparison/value_set_lines.h"
#include "core/expression/expression_builders.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core {
namespace {

using Reading = std::optional<MonotoneReading>;

bool is_inequality_op(std::string_view op) { return op == "lt" || op == "le" || op == "gt" || op == "ge"; }

// An operator without a reverse code comes back unchanged.
std::string turned_op(std::string_view op) { return std::string(reverse_relation_code(op).value_or(op)); }

bool has_symbols(const Expr& expression) { return !expr_symbol_names(expression).empty(); }

Expr zero() { return expr_from_small_integer(0); }

// The base of a logarithm: e, or a positive rational other than 1.
struct LogBase {
  bool natural = false;
  // The natural logarithm stores 1 here, a value read_logarithm refuses for a written base. It is
  // not used as a base: a natural sum is read only when its constant is 0, so no power of it is
  // formed.
  BoundedRational value;
  // Equality is by value, so log u and ln u / ln 10 count as the same base and can be summed.
  friend bool operator==(const LogBase&, const LogBase&) = default;
};

struct Logarithm {
  // Points into the expression that was read, which must outlive this record.
  const Expr* inside = nullptr;
  LogBase base;
};

// ln u, log u (base 10), or log_b u as the reader writes it, ln u / ln b.
std::optional<Logarithm> read_logarithm(const Expr& expression) {
  if (const auto* real = expression.as<expr::Real>()) {
    if (real->function == "ln") return Logarithm{&*real->argument, LogBase{true, rational_one()}};
    if (real->function == "log") return Logarithm{&*real->argument, LogBase{false, rational_from_integer(10)}};
    return std::nullopt;
  }
  const auto* quotient = expression.as<expr::Divide>();
  if (quotient == nullptr) return std::nullopt;
  const auto* top = quotient->numerator->as<expr::Real>();
  const auto* bottom = quotient->denominator->as<expr::Real>();
  if (top == nullptr || bottom == nullptr || top->function != "ln" || bottom->function != "ln") return std::nullopt;
  const std::optional<BoundedRational> base = evaluate_constant_expr(*bottom->argument);
  // ln b is undefined for b ≤ 0 and is 0 for b = 1, where the quotient would divide by zero.
  if (!base || rational_sign(*base) <= 0 || rational_is_one(*base)) return std::nullopt;
  return Logarithm{&*top->argument, LogBase{false, *base}};
}

// left − right as a sum of whole multiples of logarithms of one base and a
// rational number.
struct LogSum {
  // One entry for each distinct inside, with its signed count. An entry whose count cancels to 0
  // stays in the list, because its inside must still be positive for the line to have a value.
  std::vector<std::pair<Expr, std::int64_t>> logs;
  BoundedRational constant;
  std::optional<LogBase> base;
};

bool add_logarithm(const Logarithm& log, std::int64_t count, LogSum& sum) {
  // The first logarithm fixes the base. A later one of another base makes the whole sum
  // unreadable, since the insides could not be gathered into one product.
  if (sum.base && !(*sum.base == log.base)) return false;
  sum.base = log.base;
  for (auto& [inside, counted] : sum.logs) {
    if (inside == *log.inside) {
      counted += count;
      // Only merged counts need the limit here; a new entry arrives with ±1 or with a count the
      // caller has already bounded.
      return std::llabs(counted) <= kMonotoneLogCountLimit;
    }
  }
  sum.logs.emplace_back(*log.inside, count);
  return true;
}

// Adds sign × term; false when the term is no multiple of a logarithm and
// no number.
bool add_log_term(const Expr& term, std::int64_t sign, LogSum& sum) {
  // The sign is +1 or −1 and flips with each negation. A false result may leave the sum partly
  // filled, so the caller has to drop it.
  if (const auto* negated = term.as<expr::Negate>()) return add_log_term(*negated->value, -sign, sum);
  if (auto log = read_logarithm(term)) return add_logarithm(*log, sign, sum);
  if (const auto* product = term.as<expr::Multiply>()) {
    std::optional<Logarithm> log;
    BoundedRational count = rational_one();
    for (const Expr& factor : product->factors) {
      // The first logarithm is the one being counted and the other factors multiply into its
      // count: 2 · log x · 3 gives 6 for the inside x. A second logarithm is treated like any
      // other factor and must have an exact constant value.
      if (auto read = read_logarithm(factor); read && !log) {
        log = read;
        continue;
      }
      const std::optional<BoundedRational> value = evaluate_constant_expr(factor);
      if (!value) return false;
      auto scaled = rational_multiply(count, *value);
      if (!scaled) return false;
      count = std::move(*scaled);
    }
    if (log) {
      // A fractional count would need a root of the inside. The range test has to come before
      // get_si, which does not report a number too large for a long.
      if (count.denominator() != 1 || !count.numerator().fits_slong_p()) return false;
      const long whole = count.numerator().get_si();
      if (whole == 0 || std::labs(whole) > kMonotoneLogCountLimit) return false;
      return add_logarithm(*log, sign * whole, sum);
    }
  }
  // A product without a logarithm arrives here too and counts as a number when it has no letters.
  if (has_symbols(term)) return false;
  const std::optional<BoundedRational> value = evaluate_constant_expr(term);
  if (!value) return false;
  auto added = sign > 0 ? rational_add(sum.constant, *value) : rational_subtract(sum.constant, *value);
  if (!added) return false;
  sum.constant = std::move(*added);
  return true;
}

// Callers pass a positive count, negating it for the smaller side, so the exponent is never zero
// or negative.
Expr power_of(const Expr& inside, std::int64_t count) {
  if (count == 1) return inside;
  return expr::IntegerPower{inside, static_cast<std::int32_t>(count)};
}

// Σ cᵢ·log uᵢ + r op 0 is log(Π uᵢ^cᵢ · B^r) op 0: the factors of positive
// count against those of negative count, each inside positive.
MathOutcome<Reading> read_logarithm_inequality(const item::Relation& relation) {
  LogSum sum{{}, rational_zero(), std::nullopt};
  for (const Expr& term : collect_sum_terms(relation.left)) {
    if (!add_log_term(term, 1, sum)) return Reading();
  }
  // Terms of the right side enter with the opposite sign, which moves everything to the left:
  // log_3(t − 4) ≤ 2 leaves one logarithm and the constant −2.
  for (const Expr& term : collect_sum_terms(relation.right)) {
    if (!add_log_term(term, -1, sum)) return Reading();
  }
  if (!sum.base) return Reading();
  const bool unknown_inside =
      std::ranges::any_of(sum.logs, [](const auto& log) { return log.second != 0 && has_symbols(log.first); });
  // If every letter cancels or there was none, no relation in an unknown remains to be read.
  if (!unknown_inside) return Reading();
  // The number is a logarithm of B^r: rational for a whole r of a rational
  // base, and for the natural logarithm only at 0.
  const BoundedRational& r = sum.constant;
  if (sum.base->natural && !rational_is_zero(r)) return Reading();
  if (r.denominator() != 1 || !r.numerator().fits_slong_p()) return Reading();
  const long exponent = r.numerator().get_si();
  if (std::labs(exponent) > kMonotoneBaseExponentLimit) return Reading();
  std::vector<Expr> larger;
  std::vector<Expr> smaller;
  MonotoneReading read;
  for (const auto& [inside, count] : sum.logs) {
    if (has_symbols(inside)) {
      // The condition is added even for a count of 0: in log x + log(x − 1) > log x the letter's
      // own logarithm cancels, yet x > 0 is still required.
      read.relations.push_back(ScalarRelation{"gt", inside, zero()});
    } else {
      const std::optional<BoundedRational> value = evaluate_constant_expr(inside);
      // A numeric inside gets no condition in the result, so it has to be checked now. The
      // logarithm of zero or a negative number has no value, and the line is left unread.
      if (!value || rational_sign(*value) <= 0) return Reading();
    }
    if (count > 0) larger.push_back(power_of(inside, count));
    if (count < 0) smaller.push_back(power_of(inside, -count));
  }
  if (exponent != 0) {
    // The number stands alone on a side without insides (log_3(t − 4) ≤ 2
    // is t − 4 ≤ 9, log_0.2 u > −1 is u < 5), else beside them as B^|r|.
    const bool to_larger = !smaller.empty() && (larger.empty() || exponent > 0);
    const bool alone = to_larger ? larger.empty() : smaller.empty();
    const long power_exponent = to_larger ? exponent : -exponent;
    auto power = rational_power(sum.base->value, power_exponent);
    if (!power) return Reading();
    // One logarithm against a number: the number is B^k, which a slip may
    // name when it was worked out wrong.
    if (alone && sum.logs.size() == 1 && std::llabs(sum.logs.front().second) == 1) {
      // Recorded only for a single logarithm counted once, since otherwise the number would not be
      // compared with the bare inside. power_worked_wrong depends on these fields.
      read.number = *power;
      read.number_exponent = power_exponent;
      read.common_base = sum.base->value;
    }
    (to_larger ? larger : smaller).push_back(expr_from_rational(*power));
  }
  // Counted before the main relation is inserted at the front, so that the count covers the
  // conditions alone.
  read.conditions = read.relations.size();
  // A logarithm falls as its inside grows when the base is below 1, so the operator turns: log_0.2
  // u > −1 becomes u < 5. The natural base is above 1 and never turns it.
  read.decreasing = !sum.base->natural && sum.base->value < rational_one();
  if (!sum.base->natural) read.base = sum.base->value;
  const std::string op = read.decreasing ? turned_op(relation.op) : relation.op;
  read.relations.insert(read.relations.begin(), ScalarRelation{op, flatten_product_factors(std::move(larger)),
                                                               flatten_product_factors(std::move(smaller))});
  return Reading(std::move(read));
}

struct RootSide {
  // A square root has its own node type without an index, hence the default of 2.
  std::uint32_t index = 2;
  const Expr* inside = nullptr;
};

std::optional<RootSide> read_root(const Expr& expression) {
  if (const auto* root = expression.as<expr::Root>()) return RootSide{2, &*root->radicand};
  if (const auto* root = expression.as<expr::NthRoot>()) {
    // An index under 2 is no root to undo, and the upper limit bounds the power later taken of the
    // number on the other side.
    if (root->index < 2 || root->index > kMonotoneRootIndexLimit) return std::nullopt;
    return RootSide{root->index, &*root->radicand};
  }
  return std::nullopt;
}

// ⁿ√u op ⁿ√v is u op v, and ⁿ√u op c is u op cⁿ, where the even root's
// insides are not negative; an even root is never below a negative number
// and above it wherever it has a value.
MathOutcome<Reading> read_root_inequality(const item::Relation& relation) {
  std::optional<RootSide> left = read_root(relation.left);
  std::optional<RootSide> right = read_root(relation.right);
  if (!left && !right) return Reading();
  MonotoneReading read;
  if (left && right) {
    // Taking both sides to one power works only when the indices agree, so √x < ∛x is not read.
    // With no letter in either inside there is nothing to solve.
    if (left->index != right->index || (!has_symbols(*left->inside) && !has_symbols(*right->inside))) {
      return Reading();
    }
    read.relations.push_back(ScalarRelation{relation.op, *left->inside, *right->inside});
    // An odd root has a value for negative insides and keeps their order, so only even roots bring
    // conditions.
    if (left->index % 2 == 0) {
      for (const Expr* inside : {left->inside, right->inside}) {
        if (has_symbols(*inside)) read.relations.push_back(ScalarRelation{"ge", *inside, zero()});
      }
    }
    read.conditions = read.relations.size() - 1;
    return Reading(std::move(read));
  }
  // The root on the left.
  const bool root_left = left.has_value();
  const RootSide root = root_left ? *left : *right;
  // Turning the operator lets the rest assume the root stands on the left: 3 < √x is treated as √x
  // > 3.
  const std::string op = root_left ? relation.op : turned_op(relation.op);
  if (!has_symbols(*root.inside)) return Reading();
  const std::optional<BoundedRational> number = evaluate_constant_expr(root_left ? relation.right : relation.left);
  if (!number) return Reading();
  const bool even = root.index % 2 == 0;
  const ScalarRelation allowed{"ge", *root.inside, zero()};
  // √x > −2 holds wherever the root exists, so its reading is x ≥ 0 alone. That relation is both
  // the first entry and the one condition. √x < −2 holds nowhere and gets no reading.
  if (even && rational_is_negative(*number)) {
    if (op == "lt" || op == "le") return Reading();
    read.relations.push_back(allowed);
    read.conditions = 1;
    return Reading(std::move(read));
  }
  // √x ≥ 3 gives x ≥ 9 together with x ≥ 0, and ∛x < −2 gives x < −8 without a condition. Past the
  // branch above the number cannot be negative for an even index, so raising it keeps the order.
  auto power = rational_power(*number, root.index);
  if (!power) return Reading();
  read.relations.push_back(ScalarRelation{op, *root.inside, expr_from_rational(*power)});
  if (even) {
    read.relations.push_back(allowed);
    read.conditions = 1;
  }
  return Reading(std::move(read));
}

MathOutcome<Reading> read_power_inequality(const ScalarItem& line, ComputationBudget& budget) {
  auto exponents = exponent_relation(line, budget);
  if (!exponents) return std::unexpected(std::move(exponents.error()));
  if (!*exponents) return Reading();
  ExponentRelation& read = **exponents;
  MonotoneReading monotone;
  // The relation of the exponents stands alone. There is no condition to append, and so a power
  // adds nothing to a domain.
  monotone.relations.push_back(
      ScalarRelation{read.exponents.op, std::move(read.exponents.left), std::move(read.exponents.right)});
  monotone.decreasing = read.base_below_one;
  monotone.base = read.written_base;
  monotone.common_base = read.base;
  if (read.number) {
    monotone.number = read.number->value;
    monotone.number_exponent = read.number->exponent;
  }
  return Reading(std::move(monotone));
}

// Expects at least one relation. A single one becomes a plain relation and not a joined line with
// one member.
ScalarItem relations_item(std::vector<ScalarRelation> relations) {
  if (relations.size() == 1) {
    ScalarRelation& only = relations.front();
    return item::Relation{std::move(only.op), std::move(only.left), std::move(only.right)};
  }
  return item::Joined{"and", std::move(relations)};
}

// The relations of a single relation or of relations joined by "and"; none
// for any other line.
std::optional<std::vector<ScalarRelation>> and_relations(const ScalarItem& line) {
  if (const auto* relation = std::get_if<item::Relation>(&line)) {
    return std::vector<ScalarRelation>{ScalarRelation{relation->op, relation->left, relation->right}};
  }
  const auto* joined = std::get_if<item::Joined>(&line);
  // Conditions are later appended as further members, which narrows the solutions only when all
  // members must hold together. An "or" line is therefore refused.
  if (joined == nullptr || joined->joiner != "and") return std::nullopt;
  return joined->relations;
}

// Each relation of the line with its reading, when it has one.
struct ReadRelations {
  std::vector<ScalarRelation> relations;
  // Parallel to the relations: entry k is the reading of relation k, empty when it has none.
  std::vector<Reading> readings;
};

MathOutcome<std::optional<ReadRelations>> read_line_relations(const ScalarItem& line, ComputationBudget& budget) {
  std::optional<std::vector<ScalarRelation>> relations = and_relations(line);
  if (!relations) return std::optional<ReadRelations>();
  ReadRelations read{std::move(*relations), {}};
  for (const ScalarRelation& relation : read.relations) {
    auto reading = read_monotone_inequality(item::Relation{relation.op, relation.left, relation.right}, budget);
    if (!reading) return std::unexpected(std::move(reading.error()));
    read.readings.push_back(std::move(*reading));
  }
  return std::optional<ReadRelations>(std::move(read));
}

// The line as the charts read it, joined to the conditions of `domain`.
MathOutcome<std::optional<ScalarItem>> within(const ScalarItem& line, const std::vector<ScalarRelation>& domain,
                                              ComputationBudget& budget) {
  auto algebraic = monotone_algebraic_line(line, budget);
  if (!algebraic) return std::unexpected(std::move(algebraic.error()));
  // A line without any reading is used as written. When the line is the one that supplied the
  // domain, its conditions appear twice, which leaves the solutions as they are.
  std::optional<std::vector<ScalarRelation>> relations = and_relations(algebraic->value_or(line));
  if (!relations) return std::optional<ScalarItem>();
  relations->insert(relations->end(), domain.begin(), domain.end());
  return std::optional<ScalarItem>(relations_item(std::move(*relations)));
}

// Where the line's linear left − right is zero; none for a line that is not
// linear in the letter.
MathOutcome<std::optional<BoundedRational>> linear_end(const item::Relation& line, const std::string& letter,
                                                       ComputationBudget& budget) {
  using End = std::optional<BoundedRational>;
  const Expr difference = expr_difference(line.left, line.right);
  std::vector<BoundedRational> values;
  // Three equally spaced values must rise by equal, non-zero steps. 2x + 1 < 7 gives −6, −4, −2,
  // so the slope is 2 and the end is 6/2 = 3; x² < 0 gives 0, 1, 4 and is refused.
  for (const std::int64_t at : {0, 1, 2}) {
    auto value = evaluate_expr_at(difference, SymbolValues{{letter, make_integer(at)}}, budget);
    if (!value) return std::unexpected(std::move(value.error()));
    if (!*value) return End();
    values.push_back(std::move(**value));
  }
  auto slope = rational_subtract(values[1], values[0]);
  auto next_slope = rational_subtract(values[2], values[1]);
  if (!slope || !next_slope || rational_is_zero(*slope) || *slope != *next_slope) return End();
  auto end = rational_divide(rational_negate(values[0]), *slope);
  if (!end) return End();
  return End(std::move(*end));
}

// A logarithm against a number whose power of the base was worked out
// wrong: log_3(t − 4) ≤ 2, then t − 4 ≤ 6, where 3^2 is 9. The next line
// says, where the first has a value, what the insides' relation says with
// `written` for the number.
MathOutcome<std::optional<ExponentTakenWrong>> power_worked_wrong(const ScalarItem& previous,
                                                                  const item::Relation& next, const std::string& letter,
                                                                  ComputationBudget& budget) {
  using Taken = std::optional<ExponentTakenWrong>;
  auto reading = read_monotone_inequality(previous, budget);
  if (!reading) return std::unexpected(std::move(reading.error()));
  // Powers have no conditions and roots record no number, so only a single logarithm against a
  // number goes on.
  if (!*reading || (*reading)->conditions == 0 || !(*reading)->number || !(*reading)->common_base) return Taken();
  const MonotoneReading& read = **reading;
  const ScalarRelation& insides = read.relations.front();
  const bool number_right = !has_symbols(insides.right);
  const Expr& inside = number_right ? insides.left : insides.right;
  // The wrong number is recovered from where the next line changes truth. For t − 4 ≤ 6 the end is
  // t = 10, and the inside t − 4 is 6 there.
  auto end = linear_end(next, letter, budget);
  if (!end) return std::unexpected(std::move(end.error()));
  if (!*end) return Taken();
  auto written = evaluate_expr_at(inside, SymbolValues{{letter, make_rational(**end)}}, budget);
  if (!written) return std::unexpected(std::move(written.error()));
  // A power of a positive base is positive, so a number that is not cannot be a miscalculated one.
  // If it equals the true power, nothing was worked out wrong.
  if (!*written || rational_sign(**written) <= 0 || **written == *read.number) return Taken();
  item::Relation candidate{insides.op, insides.left, insides.right};
  (number_right ? candidate.right : candidate.left) = expr_from_rational(**written);
  // One shared end point does not prove the slip, since the direction may differ as well. The
  // insides' relation with the wrong number must have the same solutions as the next line within
  // the domain of the previous one.
  auto compared = compare_within_domain(previous, candidate, next, budget);
  if (!compared) return std::unexpected(std::move(compared.error()));
  if (!*compared || !std::holds_alternative<line_comparison::Equivalent>(**compared)) return Taken();
  return Taken(ExponentTakenWrong{*read.number, *read.common_base, rational_from_integer(read.number_exponent),
                                  std::move(**written), item::Relation{insides.op, insides.left, insides.right}, true});
}

}  // namespace

MathOutcome<std::optional<MonotoneReading>> read_monotone_inequality(const ScalarItem& line,
                                                                     ComputationBudget& budget) {
  const auto* relation = std::get_if<item::Relation>(&line);
  // Equations and "ne" relations are not read, nor are joined lines; read_line_relations takes
  // those apart first.
  if (relation == nullptr || !is_inequality_op(relation->op)) return Reading();
  if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
  auto logarithm = read_logarithm_inequality(*relation);
  // A failure or a finished reading ends the search, and only an empty result lets the next reader
  // try.
  if (!logarithm || *logarithm) return logarithm;
  auto root = read_root_inequality(*relation);
  if (!root || *root) return root;
  return read_power_inequality(line, budget);
}

MathOutcome<std::optional<ScalarItem>> monotone_algebraic_line(const ScalarItem& line, ComputationBudget& budget) {
  auto read = read_line_relations(line, budget);
  if (!read) return std::unexpected(std::move(read.error()));
  // An empty result tells the caller to go on with its own line, not that the line has no
  // solutions.
  if (!*read || std::ranges::none_of((*read)->readings, [](const Reading& reading) { return reading.has_value(); })) {
    return std::optional<ScalarItem>();
  }
  std::vector<ScalarRelation> relations;
  for (std::size_t k = 0; k < (*read)->relations.size(); ++k) {
    const Reading& reading = (*read)->readings[k];
    if (!reading) {
      relations.push_back((*read)->relations[k]);
      continue;
    }
    // A reading replaces its relation in place and brings its conditions along: √x < 3 and x > 1
    // becomes x < 9, x ≥ 0, x > 1.
    relations.insert(relations.end(), reading->relations.begin(), reading->relations.end());
  }
  return std::optional<ScalarItem>(relations_item(std::move(relations)));
}

MathOutcome<std::optional<ScalarItem>> monotone_domain(const ScalarItem& line, ComputationBudget& budget) {
  auto read = read_line_relations(line, budget);
  if (!read) return std::unexpected(std::move(read.error()));
  std::vector<ScalarRelation> conditions;
  if (*read) {
    for (const Reading& reading : (*read)->readings) {
      if (!reading) continue;
      // The conditions are the tail of the list. For √x > −2 the tail is the whole reading.
      const auto first = reading->relations.end() - static_cast<std::ptrdiff_t>(reading->conditions);
      conditions.insert(conditions.end(), first, reading->relations.end());
    }
  }
  if (conditions.empty()) return std::optional<ScalarItem>();
  return std::optional<ScalarItem>(relations_item(std::move(conditions)));
}

MathOutcome<std::optional<LineComparison>> compare_union_within_domain(const ScalarItem& domain_line,
                                                                       const ScalarItem& previous,
                                                                       std::span<const ScalarItem> members,
                                                                       ComputationBudget& budget) {
  using Compared = std::optional<LineComparison>;
  auto domain = monotone_domain(domain_line, budget);
  if (!domain) return std::unexpected(std::move(domain.error()));
  if (!*domain) return Compared();
  // The optional needs no test: relations_item builds either a single relation or an "and" line,
  // and and_relations accepts both.
  const std::vector<ScalarRelation> conditions = *and_relations(**domain);
  auto previous_within = within(previous, conditions, budget);
  if (!previous_within) return std::unexpected(std::move(previous_within.error()));
  if (!*previous_within) return Compared();
  std::vector<ScalarItem> members_within;
  for (const ScalarItem& member : members) {
    auto member_within = within(member, conditions, budget);
    if (!member_within) return std::unexpected(std::move(member_within.error()));
    // One member that cannot be narrowed leaves the whole comparison undecided, because a union
    // missing a member could seem to have lost solutions.
    if (!*member_within) return Compared();
    members_within.push_back(std::move(**member_within));
  }
  // Both sides now carry the same conditions, so values where the domain line is undefined no
  // longer count. log_3(t − 4) ≤ 2 and t ≤ 13 both become 4 < t ≤ 13 and agree.
  auto compared = compare_inequality_union(**previous_within, members_within, budget);
  if (!compared) return std::unexpected(std::move(compared.error()));
  return Compared(std::move(*compared));
}

MathOutcome<std::optional<LineComparison>> compare_within_domain(const ScalarItem& domain_line,
                                                                 const ScalarItem& previous, const ScalarItem& next,
                                                                 ComputationBudget& budget) {
  return compare_union_within_domain(domain_line, previous, std::span<const ScalarItem>(&next, 1), budget);
}

MathOutcome<bool> sign_kept_where_decreasing(const ScalarItem& previous, const ScalarItem& next,
                                             std::optional<ScalarItem>& right, ComputationBudget& budget) {
  auto reading = read_monotone_inequality(previous, budget);
  if (!reading) return std::unexpected(std::move(reading.error()));
  if (!*reading || !(*reading)->decreasing) return false;
  const ScalarRelation& insides = (*reading)->relations.front();
  const ScalarItem kept = item::Relation{turned_op(insides.op), insides.left, insides.right};
  auto compared = compare_within_domain(previous, kept, next, budget);
  if (!compared) return std::unexpected(std::move(compared.error()));
  // A reading without conditions (a power) is compared whole.
  if (!*compared) {
    auto whole = compare_inequality_lines(kept, next, budget);
    if (!whole) return std::unexpected(std::move(whole.error()));
    compared = std::move(*whole);
  }
  if (!std::holds_alternative<line_comparison::Equivalent>(**compared)) return false;
  right = item::Relation{insides.op, insides.left, insides.right};
  return true;
}

MathOutcome<std::optional<ExponentTakenWrong>> exponent_taken_wrong(const ScalarItem& previous, const ScalarItem& next,
                                                                    ComputationBudget& budget) {
  using Taken = std::optional<ExponentTakenWrong>;
  const auto* relation = std::get_if<item::Relation>(&previous);
  const auto* written = std::get_if<item::Relation>(&next);
  if (relation == nullptr || written == nullptr || !is_inequality_op(relation->op) || !is_inequality_op(written->op)) {
    return Taken();
  }
  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  // Finding the end point binds a single letter, so the two lines together must have exactly one
  // unknown.
  if (unknowns.size() != 1) return Taken();
  auto logarithm = power_worked_wrong(previous, *written, unknowns.front(), budget);
  // The logarithm reading comes first and settles the matter when it finds a slip or fails;
  // otherwise the line is tried as a power.
  if (!logarithm || *logarithm) return logarithm;
  auto read = exponent_relation(previous, budget);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read || !(*read)->number) return Taken();
  const ExponentRelation& exponents = **read;
  auto end = linear_end(*written, unknowns.front(), budget);
  if (!end) return std::unexpected(std::move(end.error()));
  if (!*end) return Taken();
  // The exponent the power's side takes there is the one the number was
  // taken to have.
  const bool number_right = !has_symbols(exponents.exponents.right);
  const Expr& power_side = number_right ? exponents.exponents.left : exponents.exponents.right;
  // For 2^(x+1) < 8 followed by x + 1 < 4, the next line ends at x = 3, where the power's exponent
  // is 4, while 8 has the exponent 3.
  auto taken = evaluate_expr_at(power_side, SymbolValues{{unknowns.front(), make_rational(**end)}}, budget);
  if (!taken) return std::unexpected(std::move(taken.error()));
  // Only a different whole exponent is reported, and an equal one means that the number was read
  // correctly.
  if (!*taken || (*taken)->denominator() != 1 || **taken == rational_from_integer(exponents.number->exponent)) {
    return Taken();
  }
  item::Relation candidate = exponents.exponents;
  (number_right ? candidate.right : candidate.left) = expr_from_rational(**taken);
  // The exponents with the wrong number must be equivalent to the next line, operator included. No
  // domain is joined, as a power's reading has no conditions.
  auto compared = compare_inequality_lines(candidate, next, budget);
  if (!compared) return std::unexpected(std::move(compared.error()));
  if (!std::holds_alternative<line_comparison::Equivalent>(*compared)) return Taken();
  return Taken(ExponentTakenWrong{exponents.number->value, exponents.base,
                                  rational_from_integer(exponents.number->exponent), **taken, exponents.exponents,
                                  false});
}

}  // namespace kelvra::core
