#include "app/marking/system_so_far.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/marking_json.h"
#include "app/marking/document_items.h"
#include "app/marking/document_questions.h"
#include "app/marking/judging_state.h"
#include "app/marking/rearranged_lines.h"
#include "app/marking/step_evidence.h"
#include "app/marking/witness_report.h"
#include "app/reading/written_lines.h"
#include "core/algebra/equation_pair.h"
#include "core/budget.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/slips/candidate_checks.h"

namespace kelvra::app {

namespace {

std::set<std::string> relation_letters(const core::Expr& left, const core::Expr& right) {
  std::set<std::string> letters;
  core::collect_expr_symbols(left, letters);
  core::collect_expr_symbols(right, letters);
  return letters;
}

// The letters of each equation of a text that is one equation or, when
// `joined` allows it, equations joined by "and" (a system written on one
// line); none for any other text.
std::optional<std::vector<std::set<std::string>>> equations_letters(std::string_view expression, bool joined) {
  const auto reading = core::read_scalar_item(expression, "s");
  if (!reading) return std::nullopt;
  std::vector<std::set<std::string>> equations;
  if (const auto* relation = std::get_if<core::item::Relation>(&reading->item)) {
    if (relation->op != "eq") return std::nullopt;
    equations.push_back(relation_letters(relation->left, relation->right));
    return equations;
  }
  const auto* system = std::get_if<core::item::Joined>(&reading->item);
  if (!joined || system == nullptr || system->joiner != "and") return std::nullopt;
  for (const core::ScalarRelation& relation : system->relations) {
    if (relation.op != "eq") return std::nullopt;
    equations.push_back(relation_letters(relation.left, relation.right));
  }
  return equations;
}

// A line that gave the system an equation: the first line as written or
// checked against the problem, or a later one that opened a thread of its
// own because no earlier line could be compared with it.
bool gives_an_equation(const LineVerdict& mark) {
  if (mark.verdict == "given") return true;
  if (mark.verdict == "ok") return mark.problem == true;
  return mark.verdict == "unjudged" && mark.code == "needs_context";
}

struct GivenEquations {
  std::vector<std::uint64_t> lines;
  std::vector<std::string> texts;
  std::set<std::string> letters;
  // How many of them relate two letters or more: a system has two such
  // equations at least, where an equation and values stated for its
  // letters one by one (y = 2x + 3, x = 0, x = 1) are a table of values.
  std::size_t relating = 0;
};

// The equations the working gave before the current line, each line the
// opening line of its thread (one equation, or a system written on one
// line), in the order they were written.
GivenEquations given_equations(const JudgingState& state) {
  std::vector<std::uint64_t> openings;
  for (const WorkingThread& thread : state.threads) {
    if (thread.relation && thread.opening_line < state.index) openings.push_back(thread.opening_line);
  }
  std::ranges::sort(openings);
  const auto repeated = std::ranges::unique(openings);
  openings.erase(repeated.begin(), repeated.end());
  GivenEquations given;
  for (const std::uint64_t line : openings) {
    if (!gives_an_equation(state.verdicts[line])) continue;
    std::string text = written_line_to_expression(state.lines[line].text, state.context.notation);
    const auto equations = equations_letters(text, true);
    if (!equations) continue;
    for (const std::set<std::string>& letters : *equations) {
      given.letters.insert(letters.begin(), letters.end());
      if (letters.size() >= 2) ++given.relating;
    }
    given.lines.push_back(line);
    given.texts.push_back(std::move(text));
  }
  return given;
}

std::string system_text(const std::vector<std::string>& equations) {
  std::string text;
  for (const std::string& equation : equations) {
    if (!text.empty()) {
      text += " ";
      text += kAndSignText;
      text += " ";
    }
    text += equation;
  }
  return text;
}

// The lines that gave the system's equations are its given lines, as the
// two lines of a system written as one statement are.
void mark_system_lines_given(JudgingState& state) {
  for (const std::uint64_t line : state.system_so_far.lines) {
    LineVerdict& mark = state.verdicts[line];
    if (mark.verdict == "unjudged") {
      mark.verdict = "given";
      mark.code.reset();
    }
    mark.thread = 0;
    mark.system = true;
  }
}

// Whether the equations have one common solution, at which alone the
// notebook weighs what they imply: a system that leaves a letter free, or
// is not affine, is never asked.
bool has_one_solution(const std::string& text) {
  const auto reading = core::read_scalar_item(text, "s");
  if (!reading) return false;
  core::ComputationBudget budget = core::start_computation_budget();
  const auto point = core::joined_equations_one_point(reading->item, budget);
  return point && point->has_value();
}

// The system's item, saved once for the lines that give it; none when it
// has no one solution or the document refuses it.
Task<Result<std::optional<ItemRef>>> system_item(JudgingState& state, GivenEquations given) {
  if (state.system_so_far.lines == given.lines) co_return state.system_so_far.item;
  std::string text = system_text(given.texts);
  std::optional<ItemRef> item;
  if (has_one_solution(text)) {
    auto accepted = co_await accept_expression_item(state.context, std::move(text));
    if (!accepted) co_return std::unexpected(std::move(accepted.error()));
    if (const auto* kept = std::get_if<ItemAccepted>(&*accepted)) item = kept->item;
  }
  state.system_so_far = SystemSoFar{std::move(given.lines), item};
  co_return item;
}

// The line rearranges the latest line of a thread (x − y = 2, then
// x = 2 − y): a step of that one equation, judged as such.
bool rearranges_a_latest_line(const JudgingState& state) {
  for (const WorkingThread& thread : state.threads) {
    if (!thread.relation || thread.latest_line >= state.index) continue;
    const std::string latest = written_line_to_expression(state.lines[thread.latest_line].text, state.context.notation);
    if (rearranges_terms(latest, state.expression)) return true;
  }
  return false;
}

// Two threads at least were opened by lines that gave an equation, or one
// by a line joining equations: the test that spares a working of one
// equation every reading below.
bool may_hold_a_system(const JudgingState& state) {
  std::optional<std::uint64_t> giving;
  for (const WorkingThread& thread : state.threads) {
    const bool before = thread.opening_line < state.index;
    if (!thread.relation || !before || !gives_an_equation(state.verdicts[thread.opening_line])) continue;
    if (giving && *giving != thread.opening_line) return true;
    giving = thread.opening_line;
  }
  if (!giving) return false;
  const std::string text = written_line_to_expression(state.lines[*giving].text, state.context.notation);
  return text.find(kAndSignText) != std::string::npos;
}

}  // namespace

Task<Result<SystemSoFarAnswer>> judge_against_system_so_far(JudgingState& state) {
  if (!state.relation || state.system_pair || !may_hold_a_system(state)) co_return SystemSoFarAnswer::NoSystem;
  const auto equation = equations_letters(state.expression, false);
  if (!equation || equation->front().empty()) co_return SystemSoFarAnswer::NoSystem;
  const std::set<std::string>& letters = equation->front();
  GivenEquations given = given_equations(state);
  if (given.relating < 2 || !std::ranges::includes(given.letters, letters) || rearranges_a_latest_line(state)) {
    co_return SystemSoFarAnswer::NoSystem;
  }
  auto item = co_await system_item(state, std::move(given));
  if (!item) co_return std::unexpected(std::move(item.error()));
  if (!*item) co_return SystemSoFarAnswer::Undecided;
  const ItemRef system = **item;

  RelationAnswer implied = co_await check_relation(state.context, system, state.expression, "implies");
  if (implied.outcome != "established" && implied.outcome != "refuted") co_return SystemSoFarAnswer::Undecided;
  const StepEvidenceRequest request{.context = state.context,
                                    .premise = system,
                                    .conclusion = state.expression,
                                    .relation = "implies",
                                    .asked = implied.outcome,
                                    .line_index = state.index,
                                    .line = state.line()};
  auto evidence = co_await record_step_evidence(request);
  if (!evidence) {
    if (evidence.error().code != kDocumentLimitCode) co_return std::unexpected(std::move(evidence.error()));
    state.verdict() = verdict_with_code(std::string(kTooLongCode));
    co_return SystemSoFarAnswer::Settled;
  }
  mark_system_lines_given(state);
  LineVerdict& mark = state.verdict();
  mark.thread = 0;
  mark.system = true;
  if (implied.outcome == "established") {
    mark.verdict = "ok";
    co_return SystemSoFarAnswer::Settled;
  }
  mark.verdict = "wrong";
  // Every letter of the system's solution goes out with the line.
  const nlohmann::json point = witness_with_listed_values(implied.witness());
  WitnessReport witness = co_await build_witness_report(state.context, system, *evidence, point);
  state.verdict().witness = std::move(witness);
  const bool formula = core::has_plus_minus_and_division(state.line().text);
  if (auto slip = co_await find_line_slip(state.context, system, state.expression, "implies", formula)) {
    state.verdict().slip = std::move(*slip);
  }
  std::optional<core::JsonBox> worth =
      co_await solve_or_expand(state.context, *evidence, relation_pattern_matches(state.expression));
  if (worth) state.verdict().worth = std::move(*worth);
  co_return SystemSoFarAnswer::Settled;
}

}  // namespace kelvra::app
