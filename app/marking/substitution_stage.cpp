#include "app/marking/substitution_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/marking/condition_answers.h"
#include "app/marking/offered_answers.h"
#include "app/marking/reduced_answers.h"
#include "app/marking/witness_report.h"
#include "app/operations/operation_record.h"
#include "app/operations/statement_agreement.h"
#include "app/reading/written_lines.h"
#include "core/algebra/item_evaluation.h"
#include "core/algebra/real_root_json.h"
#include "core/comparison/compare_lines.h"
#include "core/comparison/condition_lines.h"
#include "core/comparison/expression_lines.h"
#include "core/comparison/monotone_lines.h"
#include "core/comparison/solution_set_lines.h"
#include "core/comparison/value_set_lines.h"
#include "core/expression/plain_text.h"
#include "core/json/member.h"
#include "core/latex.h"
#include "core/numeric.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/approximate.h"
#include "core/rational_forms/rational_form.h"
#include "core/slips/catalogue.h"
#include "core/value_json/rational_json.h"
#include "core/weigh.h"

namespace kelvra::app {

namespace {

// The letters of every line put side by side are read under one prefix, so
// the same letter is the same symbol in each.
constexpr std::string_view kSubstitutionPrefix = "substitution";

// A nonzero sum of square roots of numbers whose floating-point value is
// within this of zero, relative to its size, is left to the approximate
// weighing rather than given a sign.
constexpr double kSurdSignMargin = 1e-9;

// A value a line gives a letter: its expression, and its exact rational
// value when it has one (ln 4 + 2 has none).
struct GivenValue {
  core::Expr expression;
  std::optional<core::BoundedRational> rational;
};

// One way the line gives values: a value for each letter it names.
using Assignment = std::map<std::string, GivenValue, std::less<>>;

// How a line fares at an assignment. `unknown`: it could not be weighed
// (a side whose value could not be worked out, a power past the bounds).
enum class Fit { holds, fails, unknown };

std::set<std::string> item_letters(const core::ScalarItem& item) {
  std::set<std::string> letters;
  for (const core::Expr* expression : core::scalar_item_expressions(item)) core::collect_expr_symbols(*expression, letters);
  return letters;
}

// letter = value or value = letter, the value a number: an exact rational,
// or a real number with a value (ln 4 + 2, log_3(11)) that is weighed in
// floating point where it is put in.
std::optional<std::pair<std::string, GivenValue>> letter_value(const std::string& op, const core::Expr& left,
                                                               const core::Expr& right) {
  if (op != "eq") return std::nullopt;
  const core::Expr* letter = &left;
  const core::Expr* value = &right;
  if (letter->as<core::expr::Symbol>() == nullptr) std::swap(letter, value);
  const auto* symbol = letter->as<core::expr::Symbol>();
  if (symbol == nullptr) return std::nullopt;
  core::ComputationBudget budget = core::start_computation_budget();
  auto constant = core::evaluate_expr_at(*value, {}, budget);
  if (constant && *constant) {
    return std::pair(symbol->id, GivenValue{core::make_rational(**constant), std::move(**constant)});
  }
  std::set<std::string> letters;
  core::collect_expr_symbols(*value, letters);
  if (!letters.empty() || !core::approximate_expr_value(*value, budget)) return std::nullopt;
  return std::pair(symbol->id, GivenValue{*value, std::nullopt});
}

// The assignments a line gives: one for x = a or x = a ∧ y = b (distinct
// letters), one per value for x = a ∨ x = b. None for any other line.
std::optional<std::vector<Assignment>> read_assignments(const core::ScalarItem& item) {
  if (const auto* relation = std::get_if<core::item::Relation>(&item)) {
    auto value = letter_value(relation->op, relation->left, relation->right);
    if (!value) return std::nullopt;
    return std::vector<Assignment>{Assignment{{std::move(value->first), std::move(value->second)}}};
  }
  const auto* joined = std::get_if<core::item::Joined>(&item);
  if (joined == nullptr || joined->relations.size() > kSubstitutedValueLimit) return std::nullopt;
  std::vector<Assignment> assignments;
  Assignment all;
  for (const core::ScalarRelation& relation : joined->relations) {
    auto value = letter_value(relation.op, relation.left, relation.right);
    if (!value) return std::nullopt;
    if (joined->joiner == "and") {
      if (!all.emplace(std::move(value->first), std::move(value->second)).second) return std::nullopt;
    } else {
      assignments.push_back(Assignment{{std::move(value->first), std::move(value->second)}});
    }
  }
  if (joined->joiner == "and") assignments.push_back(std::move(all));
  return assignments;
}

core::SymbolValues symbol_values(const Assignment& assignment) {
  core::SymbolValues values;
  for (const auto& [id, value] : assignment) values.emplace(id, value.expression);
  return values;
}

bool all_rational(const Assignment& assignment) {
  return std::ranges::all_of(assignment, [](const auto& entry) { return entry.second.rational.has_value(); });
}

// A relation weighed at the values, whether it was weighed in floating
// point, and why a side has no value there when it has none.
struct Weighed {
  Fit fit = Fit::unknown;
  bool approximate = false;
  std::optional<core::DomainFault> fault;
};

// The sign of left − right when both sides are exact numbers, square roots
// of numbers included (√5 − 5 is not zero, and is negative); none when a side
// is no such number.
std::optional<int> exact_sign(const core::RationalForm& left, const core::RationalForm& right,
                              const core::Expr& difference, core::ComputationBudget& budget) {
  auto gap = core::rational_form_subtract(left, right, budget);
  if (!gap) return std::nullopt;
  if (auto constant = core::rational_form_constant_value(*gap); constant && *constant) {
    return core::rational_sign(**constant);
  }
  if (!core::rational_form_mentions_surd(*gap)) return std::nullopt;
  if (gap->numerator.is_zero()) return 0;
  // A nonzero combination of square roots of numbers is a nonzero number:
  // its sign is sure once its floating-point value is clear of zero.
  const std::optional<double> value = core::approximate_expr_value(difference, budget);
  if (!value || std::abs(*value) <= kSurdSignMargin * std::max(1.0, std::abs(*value))) return std::nullopt;
  return *value < 0 ? -1 : 1;
}

// One relation at the values. A side undefined there fails it (the value
// lies outside where the line means anything), with the reason. Sides that
// are exact numbers, square roots of numbers among them, are compared
// exactly; a side with a value that is not such a number (log_2(32),
// e^(ln 4 + 2)) is weighed in floating point, within the tolerance the
// numeric line comparison uses.
Weighed relation_fit(const std::string& op, const core::Expr& left, const core::Expr& right,
                     const core::SymbolValues& values, core::ComputationBudget& budget) {
  const core::Expr sides[2] = {core::substitute_expr_symbols(left, values),
                               core::substitute_expr_symbols(right, values)};
  for (const core::Expr& side : sides) {
    if (auto fault = core::constant_domain_fault(side, budget)) return {Fit::fails, false, fault};
  }
  std::optional<core::RationalForm> forms[2];
  bool approximate = false;
  for (int k = 0; k < 2; ++k) {
    auto form = core::expr_form_at(sides[k], {}, budget);
    if (!form) {
      if (form.error().code != core::kCodeRealValue && form.error().code != core::kCodeRootUnavailable) return {};
      approximate = true;
      continue;
    }
    if (!*form) return {Fit::fails, false, core::DomainFault::denominator};
    forms[k] = std::move(**form);
  }
  if (!approximate) {
    if (auto sign = exact_sign(*forms[0], *forms[1], core::expr_difference(sides[0], sides[1]), budget)) {
      return {core::relation_holds_for_sign(*sign, op) ? Fit::holds : Fit::fails, false, std::nullopt};
    }
  }
  const std::optional<bool> holds = core::relation_holds_approximately(op, sides[0], sides[1], {}, budget);
  if (!holds) return {};
  return {*holds ? Fit::holds : Fit::fails, true, std::nullopt};
}

Weighed item_fit(const core::ScalarItem& item, const Assignment& assignment) {
  const core::SymbolValues values = symbol_values(assignment);
  core::ComputationBudget budget = core::start_computation_budget();
  if (const auto* relation = std::get_if<core::item::Relation>(&item)) {
    return relation_fit(relation->op, relation->left, relation->right, values, budget);
  }
  const auto* joined = std::get_if<core::item::Joined>(&item);
  if (joined == nullptr) return {};
  const bool all = joined->joiner == "and";
  bool holds = all;
  bool approximate = false;
  for (const core::ScalarRelation& relation : joined->relations) {
    const Weighed weighed = relation_fit(relation.op, relation.left, relation.right, values, budget);
    // A value outside where a relation means anything is outside the line.
    if (weighed.fault) return weighed;
    if (weighed.fit == Fit::unknown) return {};
    approximate = approximate || weighed.approximate;
    holds = all ? holds && weighed.fit == Fit::holds : holds || weighed.fit == Fit::holds;
  }
  return {holds ? Fit::holds : Fit::fails, approximate, std::nullopt};
}

// An answer line as items: itself, or the members of a union of intervals
// (−5 ≤ x ≤ −3 or 3 ≤ x ≤ 5), which one item cannot write. None when it
// does not read.
std::optional<std::vector<core::ScalarItem>> answer_members(std::string_view expression) {
  if (std::optional<core::ScalarItem> item = read_line_item(expression)) {
    return std::vector<core::ScalarItem>{std::move(*item)};
  }
  const std::optional<std::vector<std::string>> members = interval_union_members(expression);
  if (!members) return std::nullopt;
  std::vector<core::ScalarItem> items;
  for (const std::string& member : *members) {
    std::optional<core::ScalarItem> item = read_line_item(member);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
  }
  return items;
}

// The member that holds at the assignment, when one does; the fit of the
// union: it holds where a member holds and fails where every member fails.
std::pair<const core::ScalarItem*, Fit> members_fit(const std::vector<core::ScalarItem>& members,
                                                    const Assignment& assignment) {
  Fit fit = Fit::fails;
  for (const core::ScalarItem& member : members) {
    const Fit one = item_fit(member, assignment).fit;
    if (one == Fit::holds) return {&member, Fit::holds};
    if (one == Fit::unknown) fit = Fit::unknown;
  }
  return {&members.front(), fit};
}

std::set<std::string> members_letters(const std::vector<core::ScalarItem>& members) {
  std::set<std::string> letters;
  for (const core::ScalarItem& member : members) letters.merge(item_letters(member));
  return letters;
}

bool gives_every_letter(const Assignment& assignment, const std::set<std::string>& letters) {
  for (const std::string& letter : letters) {
    if (!assignment.contains(letter)) return false;
  }
  return !letters.empty();
}

// A value as a witness carries it: the exact rational, else its text.
nlohmann::json witness_value(const GivenValue& value) {
  if (value.rational) return core::wire_write_rational_value(*value.rational);
  return core::expr_text(value.expression);
}

// The value's text as a slip names it.
std::string value_text(const GivenValue& value) {
  return value.rational ? core::rational_text(*value.rational) : core::expr_text(value.expression);
}

// The witness of a value that solves the line ("here") and not the line it
// was put into ("above"), both lines evaluated at it as the notebook's
// counter-examples are. `weighed` says how the line above fared there: a
// side with no value, or a value weighed only in floating point, which the
// exact evaluation cannot show.
WitnessReport substitution_witness(const core::ScalarItem& above, const core::ScalarItem& here,
                                   const Assignment& assignment, const Weighed& weighed) {
  const core::SymbolValues values = symbol_values(assignment);
  core::ComputationBudget budget = core::start_computation_budget();
  const auto& [target, value] = *assignment.begin();
  nlohmann::json witness{{"targetSymbolId", target}, {"value", witness_value(value)}, {"solves", "conclusion"}};
  if (assignment.size() >= 2) {
    nlohmann::json listed = nlohmann::json::array();
    for (const auto& [id, given] : assignment) listed.push_back({{"symbolId", id}, {"value", witness_value(given)}});
    witness["values"] = std::move(listed);
  }
  if (all_rational(assignment)) {
    const auto at_above = core::evaluate_item_at(above, values, budget);
    const auto at_here = core::evaluate_item_at(here, values, budget);
    if (at_above) {
      witness["premiseSides"] = wire_write_item_value_at_value(*at_above);
      witness["premiseResidual"] = wire_write_item_residual_value(*at_above);
    }
    if (at_here) {
      witness["conclusionSides"] = wire_write_item_value_at_value(*at_here);
      witness["conclusionResidual"] = wire_write_item_residual_value(*at_here);
    }
  }
  WitnessReport report = read_witness_report(witness, nullptr, nullptr);
  if (weighed.fault) {
    report.above.undefined = true;
    return report;
  }
  if (!all_rational(assignment)) {
    report.above.holds = false;
    return report;
  }
  // A side worth a square root of a number has no rational value to show:
  // it is written as the number it is, and the line fails there.
  const auto* relation = std::get_if<core::item::Relation>(&above);
  if (relation != nullptr && !weighed.approximate && (report.above.left->is_null() || report.above.right->is_null())) {
    report.above.left = nlohmann::json(core::expr_text(core::substitute_expr_symbols(relation->left, values)));
    report.above.right = nlohmann::json(core::expr_text(core::substitute_expr_symbols(relation->right, values)));
    report.above.undefined = false;
    report.above.holds = false;
  }
  return report;
}

// The codes of the reasons a value lies outside a line, as the slip names
// them.
std::string_view domain_fault_code(core::DomainFault fault) {
  switch (fault) {
    case core::DomainFault::logarithm:
      return "logarithm";
    case core::DomainFault::radicand:
      return "radicand";
    case core::DomainFault::denominator:
      break;
  }
  return "denominator";
}

// The condition in force, named as the lines put side by side are.
std::optional<core::LetterCondition> condition_in_force(const std::optional<core::LetterCondition>& condition) {
  if (!condition) return std::nullopt;
  return core::letter_condition_under(*condition, kSubstitutionPrefix);
}

// A whole number lies this close to a value known only in floating point
// when the value is left undecided against ℤ.
constexpr double kWholeNumberMargin = 1e-9;

// Whether the condition leaves out the assignment's value of its letter:
// exactly at a rational value, by weighing its relations at any other (a
// square root of a number exactly, a logarithm in floating point). None
// when it cannot be decided.
std::optional<bool> outside_condition(const core::LetterCondition& condition, const Assignment& assignment) {
  const auto value = assignment.find(condition.letter);
  if (value == assignment.end()) return std::nullopt;
  core::ComputationBudget budget = core::start_computation_budget();
  if (value->second.rational) {
    auto holds = core::letter_condition_holds_at(condition, *value->second.rational, budget);
    if (!holds) return std::nullopt;
    return !*holds;
  }
  if (condition.relations) {
    const Fit fit = item_fit(*condition.relations, assignment).fit;
    if (fit == Fit::fails) return true;
    if (fit == Fit::unknown) return std::nullopt;
  }
  if (!condition.integers) return false;
  const std::optional<double> approximate = core::approximate_expr_value(value->second.expression, budget);
  if (!approximate) return std::nullopt;
  if (std::abs(*approximate - std::round(*approximate)) <= kWholeNumberMargin) return std::nullopt;
  return true;
}

// The first assignment whose value of the condition's letter the condition
// leaves out, when it decides so.
const Assignment* assignment_outside(const core::LetterCondition& condition,
                                     const std::vector<Assignment>& assignments) {
  for (const Assignment& assignment : assignments) {
    if (outside_condition(condition, assignment) == true) return &assignment;
  }
  return nullptr;
}

// The slip of a value the condition leaves out and a line keeps, with the
// condition as it was read, so that an explanation can show it failing at
// that value.
nlohmann::json condition_slip(const std::string& letter, const GivenValue& value, const std::string& condition) {
  nlohmann::json values{{"condition", condition},
                        {"excluded", value_text(value)},
                        {"letter", std::string(core::symbol_display_name(letter))},
                        {"why", std::string(kConditionWhy)}};
  return nlohmann::json{{"kind", core::slip_code(core::Slip::ExcludedKept)}, {"values", std::move(values)}};
}

// A line put in: its index and item.
struct PutInto {
  std::size_t line = 0;
  core::ScalarItem item;
};

// The first assignment that fails one of the lines, with that line; none
// when every assignment satisfies every line. Unknown when the first line
// cannot be weighed at some assignment.
struct Outcome {
  bool decided = false;
  std::optional<std::pair<std::size_t, std::size_t>> failed;  // the line put into, the assignment
  Weighed failure;
  // Some value was weighed in floating point.
  bool approximate = false;
};

Outcome put_in(const std::vector<PutInto>& lines, const std::vector<Assignment>& assignments) {
  Outcome outcome;
  for (std::size_t a = 0; a < assignments.size(); ++a) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const Weighed weighed = item_fit(lines[k].item, assignments[a]);
      // The first line decides; a later one only adds a refutation.
      if (weighed.fit == Fit::unknown && k == 0) return outcome;
      outcome.approximate = outcome.approximate || weighed.approximate;
      if (weighed.fit == Fit::fails && !outcome.failed) {
        outcome.failed = std::pair(k, a);
        outcome.failure = weighed;
      }
    }
  }
  outcome.decided = true;
  return outcome;
}

// Whether the root a "root-lost" mark names solves the first line: then the
// step dropped a solution of the problem, not a value a step before brought
// in. False for any other mark, or when the first line cannot be weighed
// there.
bool lost_root_solves(const core::ScalarItem& first, const LineVerdict& mark) {
  const std::string* kind = core::json_text_member(mark.slip, "kind");
  if (kind == nullptr || *kind != core::slip_code(core::Slip::RootLost) || !mark.witness) return false;
  const std::string* lost = core::json_text_member(core::json_member_or_null(mark.slip, "values"), "lost");
  if (lost == nullptr) return false;
  const std::optional<core::ScalarItem> root = read_line_item(mark.witness->symbol + " = " + *lost);
  const std::optional<std::vector<Assignment>> assignments = root ? read_assignments(*root) : std::nullopt;
  if (!assignments || assignments->size() != 1) return false;
  const Outcome outcome = put_in({PutInto{0, first}}, *assignments);
  return outcome.decided && !outcome.failed;
}

// The line's item as the substitution reads it, none for a check line or a
// line that does not read.
std::optional<core::ScalarItem> written_line_item(const JudgingState& state, std::size_t line) {
  if (read_check_line(state.lines[line].text)) return std::nullopt;
  return read_line_item(written_line_to_expression(state.lines[line].text, state.context.notation));
}

// Whether the first line, an equation, holds at the values once both its
// sides are squared: a root that squaring both sides brought in does, a
// value a wrong step gave does not.
bool squared_first_line_holds(const core::ScalarItem& first, const Assignment& assignment) {
  const auto* relation = std::get_if<core::item::Relation>(&first);
  if (relation == nullptr || relation->op != "eq") return false;
  const core::Expr left = core::expr::IntegerPower{relation->left, 2};
  const core::Expr right = core::expr::IntegerPower{relation->right, 2};
  core::ComputationBudget budget = core::start_computation_budget();
  return relation_fit("eq", left, right, symbol_values(assignment), budget).fit == Fit::holds;
}

// The slip of an answer whose values the first line refutes, when every
// value it gives solves the line it follows: the first value that fails the
// first line was brought in by a step the first line does not allow. It
// lies outside where the first line is defined ("excluded-kept", with the
// reason), or it is defined there and fails it, as squaring both sides
// brings in a root ("root-extraneous"). None for any other answer.
std::optional<nlohmann::json> brought_in_value_slip(const JudgingState& state, const core::ScalarItem& first,
                                                    const std::vector<Assignment>& assignments) {
  if (state.index < 2) return std::nullopt;
  const std::size_t before = state.index - 1;
  if (state.verdicts[before].verdict == "wrong") return std::nullopt;
  const std::optional<core::ScalarItem> above = written_line_item(state, before);
  if (!above) return std::nullopt;
  std::optional<std::pair<const Assignment*, Weighed>> failing;
  for (const Assignment& assignment : assignments) {
    if (assignment.size() != 1) return std::nullopt;
    if (item_fit(*above, assignment).fit != Fit::holds) return std::nullopt;
    const Weighed in_first = item_fit(first, assignment);
    if (in_first.fit == Fit::unknown) return std::nullopt;
    if (in_first.fit == Fit::fails && !failing) failing = std::pair(&assignment, in_first);
  }
  if (!failing) return std::nullopt;
  const auto& [id, value] = *failing->first->begin();
  nlohmann::json values{{"excluded", value_text(value)}, {"letter", std::string(core::symbol_display_name(id))}};
  if (failing->second.fault) {
    values["why"] = std::string(domain_fault_code(*failing->second.fault));
    return nlohmann::json{{"kind", core::slip_code(core::Slip::ExcludedKept)}, {"values", std::move(values)}};
  }
  if (!squared_first_line_holds(first, *failing->first)) return std::nullopt;
  return nlohmann::json{{"kind", core::slip_code(core::Slip::RootExtraneous)}, {"values", std::move(values)}};
}

// An answer held against the first line and refuted there, by the check of
// the two lines rather than by putting values in: the slip of the value the
// step before brought in, when it is one.
void name_brought_in_value(JudgingState& state) {
  LineVerdict& mark = state.verdict();
  if (mark.verdict != "wrong" || mark.against != 0u || !mark.slip->is_null() || mark.substituted) return;
  const std::optional<core::ScalarItem> here = read_line_item(state.expression);
  const std::optional<core::ScalarItem> first = here ? written_line_item(state, 0) : std::nullopt;
  if (!first) return;
  const std::optional<std::vector<Assignment>> assignments = read_assignments(*here);
  if (!assignments || assignments->empty()) return;
  // A value where the first line has no meaning, which the check named as
  // it compared the line rewritten (log_2 x = 5 as x = 32 where x > 0), is
  // shown where the first line is written.
  const Outcome outcome = put_in({PutInto{0, *first}}, *assignments);
  if (outcome.decided && outcome.failed && outcome.failure.fault) {
    WitnessReport shown = substitution_witness(*first, *here, (*assignments)[outcome.failed->second], outcome.failure);
    if (!mark.witness || mark.witness->value == shown.value) mark.witness = std::move(shown);
  }
  if (auto slip = brought_in_value_slip(state, *first, *assignments)) mark.slip = std::move(*slip);
}

}  // namespace

std::optional<core::ScalarItem> read_line_item(std::string_view text) {
  auto reading = core::read_scalar_item(text, kSubstitutionPrefix);
  if (!reading) return std::nullopt;
  return std::move(reading->item);
}

void check_values_by_substitution(JudgingState& state) {
  const std::size_t index = state.index;
  if (index == 0 || state.verdicts.size() != index + 1) return;
  LineVerdict& mark = state.verdict();
  const bool unjudged = mark.verdict == "unjudged";
  if (!unjudged && mark.verdict != "ok" && mark.verdict != "wrong") return;
  if (mark.code == kTooLongCode || mark.carried || mark.returns) return;
  // An answer held against the first line itself already says how it fares.
  if (!unjudged && mark.against == 0u) {
    name_brought_in_value(state);
    return;
  }
  const LineVerdict& first = state.verdicts.front();
  if (first.verdict != "given" && !(first.verdict == "ok" && first.problem == true)) return;

  bool unweighed = unjudged;
  bool unbroken = true;
  std::optional<std::size_t> last_judged;
  for (std::size_t k = 1; k < index; ++k) {
    const LineVerdict& between = state.verdicts[k];
    // A value put in is no step weighed: a line after it is put in too.
    const bool put_in_before = between.substituted == true;
    if (between.verdict == "wrong" && !put_in_before) return;
    if (between.verdict == "ok" && !between.carried && !put_in_before && unbroken) {
      last_judged = k;
    } else {
      unbroken = false;
      unweighed = unweighed || between.verdict == "unjudged" || put_in_before;
    }
  }
  if (!unweighed) return;

  const std::optional<core::ScalarItem> here = read_line_item(state.expression);
  if (!here) return;
  const std::optional<std::vector<Assignment>> assignments = read_assignments(*here);
  if (!assignments || assignments->empty()) return;
  std::vector<PutInto> lines;
  for (const std::optional<std::size_t> line : {std::optional<std::size_t>(0), last_judged}) {
    if (!line) continue;
    auto item = written_line_item(state, *line);
    if (!item) continue;
    if (*line == 0) {
      const std::set<std::string> letters = item_letters(*item);
      for (const Assignment& assignment : *assignments) {
        if (!gives_every_letter(assignment, letters)) return;
      }
    }
    lines.push_back(PutInto{*line, std::move(*item)});
  }
  if (lines.empty() || lines.front().line != 0) return;

  const Outcome outcome = put_in(lines, *assignments);
  if (!outcome.decided) return;
  // A line refuted by its step from a line judged right keeps that
  // refutation when its values fail the first line too: the step is the
  // mistake.
  if (outcome.failed && mark.verdict == "wrong" && mark.against && *mark.against > 0 &&
      state.verdicts[*mark.against].verdict == "ok") {
    return;
  }
  // A root lost from a line judged right stays lost where it solves the
  // problem: the answer is held against that line, whose solutions are
  // known, and not only against the first line its values satisfy.
  if (!outcome.failed && mark.verdict == "wrong" && mark.against && *mark.against > 0 &&
      state.verdicts[*mark.against].verdict == "ok" && lost_root_solves(lines.front().item, mark)) {
    return;
  }
  // A case of a product keeps the case it is; only a value that fails the
  // problem overrules it.
  if (!outcome.failed && mark.case_line && mark.verdict == "ok") {
    state.put_into_first_line.insert(index);
    return;
  }
  const std::size_t against = outcome.failed ? lines[outcome.failed->first].line : 0;
  mark.against = against;
  mark.code.reset();
  mark.rule.reset();
  mark.steps = nullptr;
  mark.slip = nullptr;
  mark.case_line.reset();
  mark.substituted = true;
  if (outcome.approximate) mark.approximate = true;
  // Values that solve the first line are held to the condition written
  // after it too.
  const std::optional<core::LetterCondition> condition = condition_in_force(state.context.condition_in_force);
  const Assignment* outside = condition && !outcome.failed ? assignment_outside(*condition, *assignments) : nullptr;
  if (outside != nullptr) {
    mark.verdict = "wrong";
    mark.witness = substitution_witness(lines.front().item, *here, *outside, Weighed{Fit::holds, false, std::nullopt});
    mark.slip = condition_slip(condition->letter, outside->at(condition->letter), *state.context.statement_in_force);
  } else if (outcome.failed) {
    mark.verdict = "wrong";
    const Assignment& failing = (*assignments)[outcome.failed->second];
    mark.witness = substitution_witness(lines[outcome.failed->first].item, *here, failing, outcome.failure);
    if (against == 0) {
      if (auto slip = brought_in_value_slip(state, lines.front().item, *assignments)) mark.slip = std::move(*slip);
    }
  } else {
    // Values that solve a first line that reduces exactly are its whole
    // answer only when no other value does: its solutions are known.
    // Either way the reduced equation decides, exactly, as it does for an
    // answer straight after the first line.
    std::optional<ReducedAnswer> reduced =
        condition ? std::nullopt : judge_answer_by_reduction(lines.front().item, *here);
    if (reduced) {
      mark.substituted.reset();
      mark.approximate.reset();
    }
    if (reduced && !reduced->holds) {
      mark.verdict = "wrong";
      mark.witness = std::move(reduced->witness);
      return;
    }
    mark.verdict = "ok";
    mark.witness.reset();
    mark.worth = nullptr;
    // Left unjudged by every step, the line was held against no line whose
    // solutions are known: its values solve the problem, and no other
    // solution was looked for, unless the problem has no more than one.
    if (unjudged && !reduced &&
        !(assignments->size() == 1 && assignments->front().size() == 1 &&
          core::has_one_solution_at_most(lines.front().item, assignments->front().begin()->first))) {
      mark.unsought = true;
    }
  }
}

bool judge_rounded_answer(JudgingState& state) {
  if (state.index == 0 || state.verdicts.size() != state.index + 1) return false;
  const std::optional<RoundedAnswer> rounded = read_rounded_answer(state.line().text, state.context.notation);
  if (!rounded) return false;
  const std::size_t count = rounded->values.size();
  core::ComputationBudget budget = core::start_computation_budget();
  // The values a line above gives the letter, each alone, with each value's
  // expression, when it gives it `wanted` of them: none when it gives
  // another number of values, other letters or more than one at once. A
  // value that has no floating-point value leaves the answer unweighed.
  struct LetterValues {
    std::vector<double> values;
    std::vector<core::Expr> exact;
  };
  bool unweighed = false;
  const auto letter_values = [&](std::size_t k, auto wanted) -> std::optional<LetterValues> {
    const std::optional<core::ScalarItem> item = written_line_item(state, k);
    const std::optional<std::vector<Assignment>> assignments = item ? read_assignments(*item) : std::nullopt;
    if (!assignments || !wanted(assignments->size())) return std::nullopt;
    LetterValues out;
    for (const Assignment& assignment : *assignments) {
      if (assignment.size() != 1) return std::nullopt;
      const auto& [id, value] = *assignment.begin();
      if (core::symbol_display_name(id) != rounded->letter) return std::nullopt;
      const std::optional<double> approximate = core::approximate_expr_value(value.expression, budget);
      if (!approximate) {
        unweighed = true;
        return std::nullopt;
      }
      out.values.push_back(*approximate);
      out.exact.push_back(value.expression);
    }
    return out;
  };
  // The nearest line above that gives the letter as many values as are
  // rounded.
  std::optional<std::pair<std::size_t, std::vector<double>>> found;
  for (std::size_t k = state.index; k-- > 0 && !found;) {
    std::optional<LetterValues> given = letter_values(k, [count](std::size_t size) { return size == count; });
    if (unweighed) return false;
    if (given) found = std::pair(k, std::move(given->values));
  }
  // One value rounded where the nearest line giving the letter values gives
  // more (x ≈ 3.32 after x = ±√11): the answer written exactly, the value it
  // rounds, which keeps one root of several; the step stages judge it so.
  // A value that rounds none of them is a rounding of the nearest, wrong.
  std::vector<double> whole;
  if (!found && count == 1) {
    for (std::size_t k = state.index; k-- > 0 && !found;) {
      std::optional<LetterValues> given = letter_values(k, [](std::size_t size) { return size >= 2; });
      if (unweighed) return false;
      if (!given) continue;
      const double written = std::strtod(rounded->values[0].number.c_str(), nullptr);
      std::size_t nearest = 0;
      for (std::size_t v = 1; v < given->values.size(); ++v) {
        if (std::abs(given->values[v] - written) < std::abs(given->values[nearest] - written)) nearest = v;
      }
      if (rounds_to(given->values[nearest], written, rounded->values[0].places)) {
        state.expression = rounded->letter + " = " + core::expr_text(given->exact[nearest]);
        return false;
      }
      whole = given->values;
      found = std::pair(k, std::vector<double>{given->values[nearest]});
    }
  }
  if (!found) return false;
  // Each rounded value stands for the value above in the same place once
  // both are ordered, and is judged by its own places.
  std::vector<double> values = found->second;
  std::ranges::sort(values);
  std::vector<std::size_t> order(count);
  std::vector<double> written(count);
  for (std::size_t k = 0; k < count; ++k) {
    order[k] = k;
    written[k] = std::strtod(rounded->values[k].number.c_str(), nullptr);
  }
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return written[a] < written[b]; });
  std::vector<double> rounds(count);
  for (std::size_t k = 0; k < count; ++k) rounds[order[k]] = values[k];
  std::optional<std::size_t> failing;
  for (std::size_t k = 0; k < count && !failing; ++k) {
    if (!rounds_to(rounds[k], written[k], rounded->values[k].places)) failing = k;
  }
  LineVerdict& mark = state.verdict();
  mark.code.reset();
  mark.against = found->first;
  mark.approximate = true;
  const LineVerdict& source = state.verdicts[found->first];
  if (!failing) {
    mark.verdict = "ok";
    mark.carried = source.verdict == "wrong" || source.carried;
    return true;
  }
  mark.verdict = "wrong";
  const core::Notation& notation = state.context.notation;
  const auto digits = [&](std::size_t k) {
    return core::write_decimal_mark(notation,
                                    core::fixed_decimal_text(rounds[k], static_cast<int>(rounded->values[k].places)));
  };
  const std::string approximately = rounded->letter + " \xE2\x89\x88 ";  // ≈
  std::string written_text = core::write_decimal_mark(notation, rounded->values[*failing].number);
  std::string right_text = digits(*failing);
  std::string right_line;
  // ±a rounded wrong: both values, written as the student wrote them,
  // when their right roundings are a pair of opposites.
  if (rounded->plus_minus && digits(1) == "-" + digits(0)) {
    written_text = "\xC2\xB1" + core::write_decimal_mark(notation, rounded->values[0].number);  // ±
    right_text = "\xC2\xB1" + digits(0);
    right_line = approximately + right_text;
  } else if (!whole.empty()) {
    // One value of several rounded wrong: the right line rounds them all.
    const int places = static_cast<int>(rounded->values[0].places);
    for (std::size_t k = 0; k < whole.size(); ++k) {
      if (k > 0) right_line += " " + notation.answers.or_word + " ";
      right_line += approximately + core::write_decimal_mark(notation, core::fixed_decimal_text(whole[k], places));
    }
  } else {
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0) right_line += " " + notation.answers.or_word + " ";
      right_line += approximately + digits(k);
    }
  }
  // The right line rounds the values above: offered only when they are the
  // problem's own.
  const std::size_t source_line = found->first;
  nlohmann::json right = nullptr;
  if (offered_answer_is_problems(state.verdicts, state.lines, source_line,
                                 written_line_to_expression(state.lines[source_line].text, notation), notation)) {
    right = std::move(right_line);
  }
  nlohmann::json values_json{{"written", std::move(written_text)}, {"right", std::move(right_text)}};
  mark.slip = nlohmann::json{
      {"kind", core::slip_code(core::Slip::RoundingWrong)},
      {"right", std::move(right)},
      {"values", std::move(values_json)}};
  return true;
}

namespace {

// The union's set against the line `against`, or what kept the chart from
// being drawn.
core::MathOutcome<core::LineComparison> union_against_line(const JudgingState& state, std::size_t against,
                                                           const std::vector<core::ScalarItem>& members) {
  const std::optional<core::ScalarItem> above = written_line_item(state, against);
  if (!above) return core::LineComparison{core::line_comparison::Unavailable{core::kCodeCheckUnavailable}};
  core::ComputationBudget budget = core::start_computation_budget();
  // An answer is held to the conditions after the first line as a list of
  // values is.
  if (const std::optional<core::LetterCondition> condition = condition_in_force(state.context.condition_in_force)) {
    return core::unavailable_for_known_errors(
        core::compare_union_within_condition(*above, members, *condition, budget));
  }
  return core::unavailable_for_known_errors(core::compare_inequality_union(*above, members, budget));
}

// The witness of a union that parts from the line above.
std::optional<WitnessReport> union_witness(const core::LineWitness& witness) {
  if (const auto* values = std::get_if<core::line_witness::Values>(&witness)) {
    const auto& [id, value] = *values->values.begin();
    const std::optional<core::BoundedRational> rational = core::expr_rational_value(value);
    nlohmann::json written = rational ? core::wire_write_rational_value(*rational) : nlohmann::json(nullptr);
    nlohmann::json report{{"targetSymbolId", id},
                          {"value", std::move(written)},
                          {"premiseSides", wire_write_item_value_at_value(values->previous)},
                          {"premiseResidual", wire_write_item_residual_value(values->previous)},
                          {"conclusionSides", wire_write_item_value_at_value(values->next)}};
    // The union has no sides to show: where the line above has a value,
    // the point is said to solve one line of the two. Where it has none,
    // that is what the witness shows.
    if (values->previous.decided && values->previous.holds) {
      report["solves"] = *values->previous.holds ? "premise" : "conclusion";
    }
    return read_witness_report(report, nullptr, nullptr);
  }
  if (const auto* root = std::get_if<core::line_witness::RootPoint>(&witness)) {
    // The lines part only at an irrational end: the end itself is shown.
    return read_witness_report(nlohmann::json{{"targetSymbolId", root->unknown},
                                              {"exact", *core::wire_write_real_root_value(root->root)},
                                              {"notation", root->latex},
                                              {"solves", root->previous_holds ? "premise" : "conclusion"}},
                               nullptr, nullptr);
  }
  return std::nullopt;
}

// True when the union and the line `against` (not the first) say the same
// wherever the working's first line, given or left unjudged, has a value.
bool union_same_within_first_line(const JudgingState& state, std::size_t against,
                                  const std::vector<core::ScalarItem>& members) {
  const std::string& opening = state.verdicts.front().verdict;
  if (against == 0 || (opening != "given" && opening != "unjudged")) return false;
  const std::optional<core::ScalarItem> first = written_line_item(state, 0);
  const std::optional<core::ScalarItem> above = first ? written_line_item(state, against) : std::nullopt;
  if (!above) return false;
  core::ComputationBudget budget = core::start_computation_budget();
  auto compared = core::compare_union_within_domain(*first, *above, members, budget);
  return compared && *compared && std::holds_alternative<core::line_comparison::Equivalent>(**compared);
}

// How the union stands to the line `against` (not the first) when, at the
// witness, it leaves out a value of that line and the working's first line
// does not read; none otherwise.
std::optional<KeptBeyond> union_beyond_below_unread(const JudgingState& state, std::size_t against,
                                                    const std::vector<core::ScalarItem>& members,
                                                    const core::LineWitness& witness) {
  const auto* values = std::get_if<core::line_witness::Values>(&witness);
  const auto* root = std::get_if<core::line_witness::RootPoint>(&witness);
  const bool left_out = values != nullptr ? values->previous.decided && values->previous.holds == true &&
                                                values->next.holds == false
                                          : root != nullptr && root->previous_holds;
  if (against == 0 || !left_out ||
      !first_line_unread(state.verdicts,
                         written_line_to_expression(state.lines.front().text, state.context.notation))) {
    return std::nullopt;
  }
  const std::optional<core::ScalarItem> above = written_line_item(state, against);
  if (!above) return std::nullopt;
  return kept_beyond(*above, members);
}

// The "excluded-kept" slip of a union that holds at a value where the line
// it is held against has none, with the reason; none for any other witness.
std::optional<nlohmann::json> union_excluded_slip(const JudgingState& state, std::size_t against,
                                                  const core::LineWitness& witness) {
  const auto* values = std::get_if<core::line_witness::Values>(&witness);
  if (values == nullptr || values->previous.decided || values->next.holds != true) return std::nullopt;
  const auto& [id, value] = *values->values.begin();
  const Assignment point{{id, GivenValue{value, core::expr_rational_value(value)}}};
  const std::optional<core::ScalarItem> above = written_line_item(state, against);
  const std::optional<core::DomainFault> fault = above ? item_fit(*above, point).fault : std::nullopt;
  if (!fault) return std::nullopt;
  nlohmann::json named{{"excluded", value_text(point.begin()->second)},
                       {"letter", std::string(core::symbol_display_name(id))},
                       {"why", std::string(domain_fault_code(*fault))}};
  return nlohmann::json{{"kind", core::slip_code(core::Slip::ExcludedKept)}, {"values", std::move(named)}};
}

}  // namespace

bool judge_interval_union(JudgingState& state) {
  if (state.index == 0 || state.verdicts.size() != state.index + 1 || state.recent_threads.empty()) return false;
  const std::optional<std::vector<std::string>> members = interval_union_members(state.expression);
  if (!members) return false;
  std::vector<core::ScalarItem> items;
  items.reserve(members->size());
  for (const std::string& member : *members) {
    std::optional<core::ScalarItem> item = read_line_item(member);
    if (!item) return false;
    items.push_back(std::move(*item));
  }
  const std::size_t thread_index = state.recent_threads.back();
  const WorkingThread& thread = state.threads[thread_index];
  if (!written_line_item(state, thread.latest_line)) return false;
  const core::MathOutcome<core::LineComparison> compared = union_against_line(state, thread.latest_line, items);
  LineVerdict& mark = state.verdict();
  mark.code.reset();
  if (!compared) {
    mark.code = compared.error().code;
    return true;
  }
  if (const auto* unavailable = std::get_if<core::line_comparison::Unavailable>(&*compared)) {
    mark.code = unavailable->code;
    return true;
  }
  mark.thread = thread.opening_line;
  state.line_threads[state.index] = thread_index;
  const auto* differs = std::get_if<core::line_comparison::Differs>(&*compared);
  // Refuted against a line carried on from a mistake, the union may still
  // say what the anchor or the line the wrong one followed said.
  std::vector<std::size_t> earlier;
  if (differs != nullptr && thread.latest_line != thread.anchor_line) {
    earlier.push_back(thread.anchor_line);
    if (thread.replaced && thread.replaced->second < state.index) earlier.push_back(thread.replaced->second);
  }
  for (const std::size_t line : earlier) {
    const core::MathOutcome<core::LineComparison> back = union_against_line(state, line, items);
    if (!back || !std::holds_alternative<core::line_comparison::Equivalent>(*back)) continue;
    mark.verdict = "ok";
    mark.against = line;
    mark.returns = true;
    mark.carried = line != thread.anchor_line && state.verdicts[line].carried;
    return true;
  }
  mark.against = thread.latest_line;
  // A union that differs from the line above only where the working's
  // first line has no value narrows to its domain; below a first line that
  // does not read, a union that only leaves out values of the line above
  // may do so too, and is not wrong.
  const std::optional<KeptBeyond> beyond =
      differs != nullptr ? union_beyond_below_unread(state, thread.latest_line, items, *differs->witness)
                         : std::nullopt;
  if (differs == nullptr || union_same_within_first_line(state, thread.latest_line, items) ||
      (beyond && beyond->within)) {
    const LineVerdict& source = state.verdicts[thread.latest_line];
    mark.verdict = "ok";
    mark.carried = source.verdict == "wrong" || source.carried || thread.latest_line != thread.anchor_line;
    return true;
  }
  mark.verdict = "wrong";
  // Below a first line that does not read, the union is wrong for a value
  // it keeps: one it leaves out may be where the first line has none.
  mark.witness = beyond && beyond->witness ? beyond->witness : union_witness(*differs->witness);
  if (auto slip = union_excluded_slip(state, thread.latest_line, *differs->witness)) {
    mark.slip = std::move(*slip);
  } else if (mark.witness) {
    if (auto kept = excluded_by_condition(state.context, state.expression, *mark.witness)) {
      mark.slip = std::move(*kept);
    }
  }
  return true;
}

std::optional<WitnessReport> disjunction_point_witness(std::string_view system, std::string_view expression) {
  const std::optional<core::ScalarItem> above = read_line_item(system);
  const std::optional<core::ScalarItem> here = read_line_item(expression);
  if (!above || !here) return std::nullopt;
  const auto* joined = std::get_if<core::item::Joined>(&*here);
  if (joined == nullptr || joined->joiner != "or") return std::nullopt;
  const std::set<std::string> letters = item_letters(*above);
  if (letters.size() < 2) return std::nullopt;
  for (const core::ScalarRelation& relation : joined->relations) {
    auto value = letter_value(relation.op, relation.left, relation.right);
    if (!value || !value->second.rational) continue;
    // The letter at its value, every other letter at 0, else at 1: a point
    // of this equation, which a system of one point holds at most once.
    for (const std::int64_t other : {0, 1}) {
      Assignment point{{value->first, value->second}};
      for (const std::string& letter : letters) {
        if (letter == value->first) continue;
        point.emplace(letter, GivenValue{core::make_integer(other), core::rational_from_integer(other)});
      }
      if (item_fit(*here, point).fit != Fit::holds) break;
      const Weighed in_system = item_fit(*above, point);
      if (in_system.fit == Fit::fails) return substitution_witness(*above, *here, point, in_system);
    }
  }
  return std::nullopt;
}

std::optional<GivenValues> values_given_by(std::string_view expression) {
  const std::optional<core::ScalarItem> item = read_line_item(expression);
  if (!item) return std::nullopt;
  const std::optional<std::vector<Assignment>> assignments = read_assignments(*item);
  if (!assignments || assignments->empty()) return std::nullopt;
  GivenValues given;
  for (const Assignment& assignment : *assignments) {
    if (assignment.size() != 1) return std::nullopt;
    const auto& [id, value] = *assignment.begin();
    const std::string symbol(core::symbol_display_name(id));
    if (!value.rational || (!given.symbol.empty() && given.symbol != symbol)) return std::nullopt;
    given.symbol = symbol;
    given.values.push_back(core::rational_text(*value.rational));
  }
  return given;
}

std::optional<nlohmann::json> excluded_value_brought_in(std::string_view above_expression,
                                                        std::string_view expression, const WitnessReport& witness) {
  if (!witness.above.undefined || witness.here.undefined || witness.symbol.empty()) return std::nullopt;
  auto excluded = core::wire_read_rational_struct_value(witness.value);
  if (!excluded) return std::nullopt;
  const std::optional<core::ScalarItem> above = read_line_item(above_expression);
  const std::optional<core::ScalarItem> here = read_line_item(expression);
  if (!above || !here) return std::nullopt;
  std::optional<std::string> unknown;
  for (const std::string& letter : item_letters(*here)) {
    if (core::symbol_display_name(letter) == witness.symbol) unknown = letter;
  }
  if (!unknown || item_fit(*here, Assignment{{*unknown, GivenValue{core::make_rational(*excluded), *excluded}}}).fit !=
                      Fit::holds) {
    return std::nullopt;
  }
  core::ComputationBudget budget = core::start_computation_budget();
  auto agree = core::lines_agree_but_at(*above, *here, *unknown, *excluded, budget);
  if (!agree || !*agree) return std::nullopt;
  nlohmann::json values{{"excluded", core::rational_text(*excluded)}, {"letter", witness.symbol}};
  return nlohmann::json{{"kind", core::slip_code(core::Slip::ExcludedKept)}, {"values", std::move(values)}};
}

namespace {

// The answer wrong against the line `against`, where the value of the
// witness was put in, with the slip that names the value.
void hold_wrong_at_value(LineVerdict& mark, std::size_t against, WitnessReport witness, nlohmann::json slip) {
  mark.verdict = "wrong";
  mark.against = against;
  mark.carried = false;
  mark.returns = false;
  mark.code.reset();
  mark.rule.reset();
  mark.case_line.reset();
  mark.steps = nullptr;
  mark.substituted = true;
  mark.witness = std::move(witness);
  mark.slip = std::move(slip);
}

}  // namespace

std::optional<nlohmann::json> excluded_by_condition(const MarkerContext& context, std::string_view expression,
                                                    const WitnessReport& witness) {
  const std::optional<core::LetterCondition> condition = condition_in_force(context.condition_in_force);
  if (!condition || !context.statement_in_force || core::symbol_display_name(condition->letter) != witness.symbol) {
    return std::nullopt;
  }
  auto value = core::wire_read_rational_struct_value(witness.value);
  const std::optional<core::ScalarItem> here = read_line_item(expression);
  if (!value || !here) return std::nullopt;
  const Assignment at{{condition->letter, GivenValue{core::make_rational(*value), *value}}};
  if (item_fit(*here, at).fit != Fit::holds || assignment_outside(*condition, {at}) == nullptr) return std::nullopt;
  return condition_slip(condition->letter, at.begin()->second, *context.statement_in_force);
}

namespace {

// The line `at` right after all, a step that wrote candidates: the lines
// after it in its thread are no longer carried on from a mistake.
void take_back_excluded_slip(std::vector<LineVerdict>& verdicts, std::size_t at) {
  LineVerdict& mark = verdicts[at];
  mark.verdict = "ok";
  mark.slip = nullptr;
  mark.worth = nullptr;
  for (std::size_t k = at + 1; k < verdicts.size(); ++k) {
    LineVerdict& later = verdicts[k];
    if (later.thread != mark.thread) continue;
    if (later.verdict == "wrong") break;
    later.carried = false;
    later.returns = false;
  }
}

// Whether the line gives its letter more than one value (x = √6 ∨ x = −√6,
// −4 < x < 4): not one value alone.
bool gives_several_values(const JudgingState& state, std::size_t line) {
  const std::optional<core::ScalarItem> item = written_line_item(state, line);
  const std::optional<std::vector<Assignment>> assignments = item ? read_assignments(*item) : std::nullopt;
  return !assignments || assignments->size() > 1;
}

}  // namespace

void clear_rejected_excluded_values(JudgingState& state) {
  std::vector<LineVerdict>& verdicts = state.verdicts;
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    LineVerdict& mark = verdicts[i];
    const std::string* kind = core::json_text_member(mark.slip, "kind");
    const bool excluded_kept = kind != nullptr && *kind == core::slip_code(core::Slip::ExcludedKept);
    const bool brought_in = excluded_kept || (kind != nullptr && *kind == core::slip_code(core::Slip::RootExtraneous));
    if (mark.verdict != "wrong" || !brought_in) continue;
    const nlohmann::json& values = core::json_member_or_null(mark.slip, "values");
    const std::string* excluded = core::json_text_member(values, "excluded");
    const std::string* letter = core::json_text_member(values, "letter");
    if (excluded == nullptr || letter == nullptr) continue;
    // The working's answer: its last line after this one that was judged.
    std::optional<std::size_t> answer;
    for (std::size_t k = verdicts.size(); k-- > i + 1;) {
      if (read_check_line(state.lines[k].text)) continue;
      if (verdicts[k].verdict == "ok" || verdicts[k].verdict == "wrong") answer = k;
      break;
    }
    if (!answer) continue;
    const std::string* why = core::json_text_member(values, "why");
    const bool by_condition = excluded_kept && why != nullptr && *why == kConditionWhy;
    // A line that the conditions hold to is a list of candidates only when
    // it gives more than one value: one value left out is a wrong answer,
    // whatever a later line says.
    if (by_condition && !gives_several_values(state, i)) continue;
    // A rounded answer keeps the value when one of its numbers rounds it:
    // then it is the line that is wrong, and the candidates were a step.
    const std::optional<bool> rounded_keeps =
        by_condition ? rounded_answer_keeps(state.lines[*answer].text, state.context.notation, *letter, *excluded)
                     : std::nullopt;
    if (rounded_keeps) {
      LineVerdict& answered = verdicts[*answer];
      if (answered.verdict != "ok") continue;
      if (*rounded_keeps) {
        std::optional<WitnessReport> witness = std::move(mark.witness);
        mark.witness.reset();
        hold_wrong_at_value(answered, 0, std::move(*witness), *std::as_const(mark.slip));
        answered.approximate = true;
      }
      take_back_excluded_slip(verdicts, i);
      continue;
    }
    const WrittenExpression written =
        read_written_line(state.lines[*answer].text, state.context.notation, state.answer_unknown);
    const std::optional<std::vector<core::ScalarItem>> members = answer_members(written.expression);
    const std::optional<core::ScalarItem> value = read_line_item(*letter + "=" + *excluded);
    if (!members || !value) continue;
    const std::optional<std::vector<Assignment>> at_excluded = read_assignments(*value);
    if (!at_excluded || at_excluded->size() != 1 ||
        !members_letters(*members).contains(at_excluded->front().begin()->first)) {
      continue;
    }
    const auto [item, kept] = members_fit(*members, at_excluded->front());
    // An answer that keeps the value is the line that is wrong: the step
    // that brought the value in only wrote the candidates the answer had
    // to check. It is held against the line where the value has no
    // meaning: the line its thread opened with, or the working's first
    // line when the thread opened after a step no check weighed.
    std::optional<PutInto> opening;
    Weighed outside;
    const bool wrong_between = std::any_of(verdicts.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                           verdicts.begin() + static_cast<std::ptrdiff_t>(*answer),
                                           [&](const LineVerdict& between) {
                                             return between.thread == mark.thread && between.verdict == "wrong";
                                           });
    if (kept == Fit::holds && excluded_kept && !wrong_between && mark.thread &&
        verdicts[*answer].thread == mark.thread) {
      for (const std::size_t line : {static_cast<std::size_t>(*mark.thread), std::size_t{0}}) {
        auto first = written_line_item(state, line);
        if (!first) continue;
        outside = item_fit(*first, at_excluded->front());
        if (!outside.fault) continue;
        opening = PutInto{line, std::move(*first)};
        break;
      }
    }
    // A value the condition leaves out, kept by an answer held to the
    // condition, is that answer's slip: the step before only wrote the
    // candidates.
    const std::string* answer_kind = core::json_text_member(verdicts[*answer].slip, "kind");
    const std::string* answer_excluded =
        core::json_text_member(core::json_member_or_null(verdicts[*answer].slip, "values"), "excluded");
    const bool answer_took_it = kept == Fit::holds && why != nullptr && *why == kConditionWhy &&
                                verdicts[*answer].verdict == "wrong" && answer_kind != nullptr &&
                                *answer_kind == *kind && answer_excluded != nullptr && *answer_excluded == *excluded;
    if (kept != Fit::fails && !opening && !answer_took_it) continue;
    // The step that brought the value in was a step of the working, and
    // what followed from it is no longer carried on from a mistake.
    nlohmann::json slip = *std::as_const(mark.slip);
    // A value the answer keeps is the answer's to explain, not a note that
    // the answer left it out.
    if (opening) mark.witness.reset();
    take_back_excluded_slip(verdicts, i);
    if (!opening) continue;
    slip["values"]["why"] = std::string(domain_fault_code(*outside.fault));
    hold_wrong_at_value(verdicts[*answer], opening->line,
                        substitution_witness(opening->item, *item, at_excluded->front(), outside), std::move(slip));
  }
}

namespace {

// The letter of the item whose name the witness shows, with the witness's
// value; none when the witness names no letter of it or no rational value.
std::optional<Assignment> witness_assignment(const core::ScalarItem& item, const WitnessReport& witness) {
  if (witness.symbol.empty()) return std::nullopt;
  auto value = core::wire_read_rational_struct_value(witness.value);
  if (!value) return std::nullopt;
  for (const std::string& letter : item_letters(item)) {
    if (core::symbol_display_name(letter) == witness.symbol) {
      return Assignment{{letter, GivenValue{core::make_rational(*value), *value}}};
    }
  }
  return std::nullopt;
}

bool equivalent(const core::MathOutcome<std::optional<core::LineComparison>>& compared) {
  return compared && *compared && std::holds_alternative<core::line_comparison::Equivalent>(**compared);
}

// "excluded-kept" for the value at which the line above has no value and
// the line (its members, for a union) holds, with the reason.
std::optional<nlohmann::json> kept_outside_slip(const core::ScalarItem& above,
                                                const std::vector<core::ScalarItem>& here, const Assignment& point) {
  const Weighed outside = item_fit(above, point);
  if (!outside.fault || members_fit(here, point).second != Fit::holds) return std::nullopt;
  const auto& [id, value] = *point.begin();
  nlohmann::json values{{"excluded", value_text(value)},
                        {"letter", std::string(core::symbol_display_name(id))},
                        {"why", std::string(domain_fault_code(*outside.fault))}};
  return nlohmann::json{{"kind", core::slip_code(core::Slip::ExcludedKept)}, {"values", std::move(values)}};
}

}  // namespace

std::optional<nlohmann::json> monotone_step_slip(std::string_view above_expression, std::string_view expression,
                                                 const WitnessReport& witness) {
  const std::optional<core::ScalarItem> above = read_line_item(above_expression);
  const std::optional<core::ScalarItem> here = read_line_item(expression);
  if (!above || !here) return std::nullopt;
  core::ComputationBudget budget = core::start_computation_budget();
  auto reading = core::read_monotone_inequality(*above, budget);
  if (!reading || !*reading) return std::nullopt;
  if (equivalent(core::compare_within_domain(*above, *above, *here, budget))) {
    const std::optional<Assignment> point = witness_assignment(*here, witness);
    return point ? kept_outside_slip(*above, {*here}, *point) : std::nullopt;
  }
  std::optional<core::ScalarItem> right;
  auto kept = core::sign_kept_where_decreasing(*above, *here, right, budget);
  if (kept && *kept && right && (*reading)->base) {
    nlohmann::json values{{"why", "base"}, {"base", core::rational_text(*(*reading)->base)}};
    return nlohmann::json{{"kind", core::slip_code(core::Slip::SignNotTurned)},
                          {"right", core::format_scalar_item_text(*right)},
                          {"values", std::move(values)}};
  }
  auto taken = core::exponent_taken_wrong(*above, *here, budget);
  if (taken && *taken) {
    const core::ExponentTakenWrong& wrong = **taken;
    nlohmann::json values{{"number", core::rational_text(wrong.number)},
                          {"base", core::rational_text(wrong.base)},
                          {"exponent", core::rational_text(wrong.exponent)},
                          {"written", core::rational_text(wrong.written)}};
    if (wrong.logarithm) values["why"] = "logarithm";
    return nlohmann::json{{"kind", core::slip_code(core::Slip::ExponentTakenWrong)},
                          {"right", core::format_scalar_item_text(wrong.right)},
                          {"values", std::move(values)}};
  }
  return std::nullopt;
}

bool same_within_first_line(std::string_view first_expression, std::string_view above_expression,
                            std::string_view expression) {
  const std::optional<core::ScalarItem> first = read_line_item(first_expression);
  const std::optional<core::ScalarItem> above = first ? read_line_item(above_expression) : std::nullopt;
  const std::optional<core::ScalarItem> here = above ? read_line_item(expression) : std::nullopt;
  if (!here) return false;
  core::ComputationBudget budget = core::start_computation_budget();
  return equivalent(core::compare_within_domain(*first, *above, *here, budget));
}

namespace {

// The relations of a relation or of relations joined by "and", added to
// `relations`; false for any other line.
bool add_and_relations(const core::ScalarItem& line, std::vector<core::ScalarRelation>& relations) {
  if (const auto* relation = std::get_if<core::item::Relation>(&line)) {
    relations.push_back(core::ScalarRelation{relation->op, relation->left, relation->right});
    return true;
  }
  const auto* joined = std::get_if<core::item::Joined>(&line);
  if (joined == nullptr || joined->joiner != "and") return false;
  relations.insert(relations.end(), joined->relations.begin(), joined->relations.end());
  return true;
}

}  // namespace

KeptBeyond kept_beyond(const core::ScalarItem& above, const std::vector<core::ScalarItem>& members) {
  std::vector<core::ScalarRelation> above_relations;
  if (members.empty() || !add_and_relations(above, above_relations)) return {};
  core::ComputationBudget budget = core::start_computation_budget();
  for (const core::ScalarItem& member : members) {
    std::vector<core::ScalarRelation> both;
    if (!add_and_relations(member, both)) return {};
    both.insert(both.end(), above_relations.begin(), above_relations.end());
    auto compared = core::compare_inequality_lines(core::item::Joined{"and", std::move(both)}, member, budget);
    if (!compared) return {};
    if (std::holds_alternative<core::line_comparison::Equivalent>(*compared)) continue;
    const auto* differs = std::get_if<core::line_comparison::Differs>(&*compared);
    const auto* values = differs != nullptr ? std::get_if<core::line_witness::Values>(&*differs->witness) : nullptr;
    if (values == nullptr || values->values.size() != 1) return {};
    const auto& [id, value] = *values->values.begin();
    const std::optional<core::BoundedRational> rational = core::expr_rational_value(value);
    if (!rational) return {};
    const Assignment point{{id, GivenValue{value, rational}}};
    return KeptBeyond{false, substitution_witness(above, *members_fit(members, point).first, point,
                                                  item_fit(above, point))};
  }
  return KeptBeyond{true, std::nullopt};
}

bool first_line_unread(const std::vector<LineVerdict>& verdicts, std::string_view first_expression) {
  return !verdicts.empty() && verdicts.front().verdict == "unjudged" && !read_line_item(first_expression);
}

void hold_answer_to_first_line(JudgingState& state) {
  std::vector<LineVerdict>& verdicts = state.verdicts;
  if (verdicts.size() < 2) return;
  const LineVerdict& opening = verdicts.front();
  if (opening.verdict != "given" && !(opening.verdict == "ok" && opening.problem == true)) return;
  const std::optional<core::ScalarItem> first = written_line_item(state, 0);
  if (!first) return;
  core::ComputationBudget budget = core::start_computation_budget();
  auto domain = core::monotone_domain(*first, budget);
  if (!domain || !*domain) return;
  // The working's answer: its last line that was judged.
  std::optional<std::size_t> answer;
  for (std::size_t k = verdicts.size(); k-- > 1;) {
    if (read_check_line(state.lines[k].text)) continue;
    if (verdicts[k].verdict == "ok" || verdicts[k].verdict == "wrong") answer = k;
    break;
  }
  if (!answer) return;
  LineVerdict& mark = verdicts[*answer];
  if (mark.verdict != "ok" || mark.carried || mark.against == 0u || mark.thread != opening.thread) return;
  // No line of its thread is wrong: the answer is what the working found.
  for (std::size_t k = 1; k < *answer; ++k) {
    if (verdicts[k].thread == mark.thread && verdicts[k].verdict == "wrong") return;
  }
  const WrittenExpression written =
      read_written_line(state.lines[*answer].text, state.context.notation, state.answer_unknown);
  const std::optional<std::vector<core::ScalarItem>> here = answer_members(written.expression);
  if (!here) return;
  auto compared = core::unavailable_for_known_errors(
      here->size() == 1 ? core::compare_lines_in_source_notation(*first, here->front(), std::nullopt, false, budget)
                        : core::compare_inequality_union(*first, *here, budget));
  if (!compared) return;
  const auto* differs = std::get_if<core::line_comparison::Differs>(&*compared);
  const auto* values = differs != nullptr ? std::get_if<core::line_witness::Values>(&*differs->witness) : nullptr;
  if (values == nullptr || values->values.size() != 1) return;
  const auto& [id, value] = *values->values.begin();
  const std::optional<core::BoundedRational> rational = core::expr_rational_value(value);
  if (!rational) return;
  const Assignment point{{id, GivenValue{value, rational}}};
  std::optional<nlohmann::json> slip = kept_outside_slip(*first, *here, point);
  if (!slip) return;
  hold_wrong_at_value(mark, 0,
                      substitution_witness(*first, *members_fit(*here, point).first, point, item_fit(*first, point)),
                      std::move(*slip));
}

}  // namespace kelvra::app
