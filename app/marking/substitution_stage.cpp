#include "app/marking/substitution_stage.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/marking/witness_report.h"
#include "app/operations/operation_record.h"
#include "app/operations/statement_agreement.h"
#include "app/reading/written_lines.h"
#include "core/algebra/item_evaluation.h"
#include "core/comparison/compare_lines.h"
#include "core/comparison/expression_lines.h"
#include "core/expression/plain_text.h"
#include "core/json/member.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/rational_form.h"
#include "core/value_json/rational_json.h"
#include "core/weigh.h"

namespace kelvra::app {

namespace {

// The letters of every line put side by side are read under one prefix, so
// the same letter is the same symbol in each.
constexpr std::string_view kSubstitutionPrefix = "substitution";

// One way the line gives values: a value for each letter it names.
using Assignment = std::map<std::string, core::BoundedRational, std::less<>>;

// How a line fares at an assignment. `unknown`: it could not be evaluated
// exactly (a side with an irrational value, a power past the bounds).
enum class Fit { holds, fails, unknown };

std::set<std::string> item_letters(const core::ScalarItem& item) {
  std::set<std::string> letters;
  for (const core::Expr* expression : core::scalar_item_expressions(item)) core::collect_expr_symbols(*expression, letters);
  return letters;
}

// letter = value or value = letter, the value an exact rational.
std::optional<std::pair<std::string, core::BoundedRational>> letter_value(const std::string& op, const core::Expr& left,
                                                                          const core::Expr& right) {
  if (op != "eq") return std::nullopt;
  const core::Expr* letter = &left;
  const core::Expr* value = &right;
  if (letter->as<core::expr::Symbol>() == nullptr) std::swap(letter, value);
  const auto* symbol = letter->as<core::expr::Symbol>();
  if (symbol == nullptr) return std::nullopt;
  core::ComputationBudget budget = core::start_computation_budget();
  auto constant = core::evaluate_expr_at(*value, {}, budget);
  if (!constant || !*constant) return std::nullopt;
  return std::pair(symbol->id, std::move(**constant));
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
  for (const auto& [id, value] : assignment) values.emplace(id, core::make_rational(value));
  return values;
}

// A relation weighed at the values, and whether it was weighed in floating
// point.
struct Weighed {
  Fit fit = Fit::unknown;
  bool approximate = false;
};

// One relation at the values: a side undefined there fails it (the value
// lies outside where the line means anything). A side with a value that is
// not rational (log_2(32), √2·√2) is weighed in floating point, within the
// tolerance the numeric line comparison uses.
Weighed relation_fit(const std::string& op, const core::Expr& left, const core::Expr& right,
                     const core::SymbolValues& values, core::ComputationBudget& budget) {
  std::optional<core::BoundedRational> sides[2];
  const core::Expr* expressions[2] = {&left, &right};
  for (int k = 0; k < 2; ++k) {
    auto form = core::expr_form_at(*expressions[k], values, budget);
    if (!form) {
      if (form.error().code != core::kCodeRealValue) return {};
      const std::optional<bool> holds = core::relation_holds_approximately(op, left, right, values, budget);
      if (!holds) return {};
      return {*holds ? Fit::holds : Fit::fails, true};
    }
    if (!*form) return {Fit::fails};
    auto constant = core::rational_form_constant_value(**form);
    if (!constant || !*constant) return {};
    sides[k] = std::move(**constant);
  }
  const int sign = core::rational_compare(*sides[0], *sides[1]) < 0 ? -1 : (*sides[0] == *sides[1] ? 0 : 1);
  return {core::relation_holds_for_sign(sign, op) ? Fit::holds : Fit::fails};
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
    if (weighed.fit == Fit::unknown) return {};
    approximate = approximate || weighed.approximate;
    holds = all ? holds && weighed.fit == Fit::holds : holds || weighed.fit == Fit::holds;
  }
  return {holds ? Fit::holds : Fit::fails, approximate};
}

bool gives_every_letter(const Assignment& assignment, const std::set<std::string>& letters) {
  for (const std::string& letter : letters) {
    if (!assignment.contains(letter)) return false;
  }
  return !letters.empty();
}

// The witness of a value that solves the line ("here") and not the line it
// was put into ("above"), both lines evaluated at it as the notebook's
// counter-examples are.
WitnessReport substitution_witness(const core::ScalarItem& above, const core::ScalarItem& here,
                                   const Assignment& assignment) {
  const core::SymbolValues values = symbol_values(assignment);
  core::ComputationBudget budget = core::start_computation_budget();
  const auto at_above = core::evaluate_item_at(above, values, budget);
  const auto at_here = core::evaluate_item_at(here, values, budget);
  const auto& [target, value] = *assignment.begin();
  nlohmann::json witness{{"targetSymbolId", target}, {"value", core::wire_write_rational_value(value)},
                         {"solves", "conclusion"}};
  if (assignment.size() >= 2) witness["values"] = given_values_map_to_json(assignment);
  if (at_above) {
    witness["premiseSides"] = wire_write_item_value_at_value(*at_above);
    witness["premiseResidual"] = wire_write_item_residual_value(*at_above);
  }
  if (at_here) {
    witness["conclusionSides"] = wire_write_item_value_at_value(*at_here);
    witness["conclusionResidual"] = wire_write_item_residual_value(*at_here);
  }
  return read_witness_report(witness, nullptr, nullptr);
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
      if (weighed.fit == Fit::fails && !outcome.failed) outcome.failed = std::pair(k, a);
    }
  }
  outcome.decided = true;
  return outcome;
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
  if (!unjudged && mark.against == 0u) return;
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
    if (!line || read_check_line(state.lines[*line].text)) continue;
    auto item = read_line_item(written_line_to_expression(state.lines[*line].text, state.context.notation));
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
  // A case of a product keeps the case it is; only a value that fails the
  // problem overrules it.
  if (!outcome.failed && mark.case_line && mark.verdict == "ok") return;
  const std::size_t against = outcome.failed ? lines[outcome.failed->first].line : 0;
  mark.against = against;
  mark.code.reset();
  mark.rule.reset();
  mark.steps = nullptr;
  mark.slip = nullptr;
  mark.case_line.reset();
  mark.substituted = true;
  if (outcome.approximate) mark.approximate = true;
  if (outcome.failed) {
    mark.verdict = "wrong";
    mark.witness = substitution_witness(lines[outcome.failed->first].item, *here, (*assignments)[outcome.failed->second]);
  } else {
    mark.verdict = "ok";
    mark.witness.reset();
    mark.worth = nullptr;
  }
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
    if (!given.symbol.empty() && given.symbol != symbol) return std::nullopt;
    given.symbol = symbol;
    given.values.push_back(core::rational_text(value));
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
  if (!unknown || item_fit(*here, Assignment{{*unknown, *excluded}}).fit != Fit::holds) return std::nullopt;
  core::ComputationBudget budget = core::start_computation_budget();
  auto agree = core::lines_agree_but_at(*above, *here, *unknown, *excluded, budget);
  if (!agree || !*agree) return std::nullopt;
  nlohmann::json values{{"excluded", core::rational_text(*excluded)}, {"letter", witness.symbol}};
  return nlohmann::json{{"kind", "excluded-kept"}, {"values", std::move(values)}};
}

void clear_rejected_excluded_values(JudgingState& state) {
  std::vector<LineVerdict>& verdicts = state.verdicts;
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    LineVerdict& mark = verdicts[i];
    const std::string* kind = core::json_text_member(mark.slip, "kind");
    if (mark.verdict != "wrong" || kind == nullptr || *kind != "excluded-kept") continue;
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
    const WrittenExpression written =
        read_written_line(state.lines[*answer].text, state.context.notation, state.answer_unknown);
    const std::optional<core::ScalarItem> item = read_line_item(written.expression);
    const std::optional<core::ScalarItem> value = read_line_item(*letter + "=" + *excluded);
    if (!item || !value) continue;
    const std::optional<std::vector<Assignment>> at_excluded = read_assignments(*value);
    if (!at_excluded || at_excluded->size() != 1 || !item_letters(*item).contains(at_excluded->front().begin()->first)) {
      continue;
    }
    if (item_fit(*item, at_excluded->front()).fit != Fit::fails) continue;
    // The answer leaves the value out: the step that brought it in was a
    // step of the working, and what followed from it is no longer carried
    // on from a mistake.
    mark.verdict = "ok";
    mark.slip = nullptr;
    mark.worth = nullptr;
    for (std::size_t k = i + 1; k < verdicts.size(); ++k) {
      LineVerdict& later = verdicts[k];
      if (later.thread != mark.thread) continue;
      if (later.verdict == "wrong") break;
      later.carried = false;
      later.returns = false;
    }
  }
}

}  // namespace kelvra::app
