#include "app/marking/system_stage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/marking/function_lines.h"
#include "app/marking/points_and_pairs.h"
#include "app/marking/document_items.h"
#include "app/marking/document_questions.h"
#include "app/marking/step_evidence.h"
#include "app/marking/substitution_stage.h"
#include "app/marking/witness_report.h"
#include "app/reading/written_lines.h"
#include "core/comparison/system_lines.h"
#include "core/drawing/curve_fits.h"
#include "core/json/member.h"
#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/slips/candidate_checks.h"

namespace kelvra::app {

namespace {

bool system_outcome_decides(const std::string& outcome) { return outcome == "established" || outcome == "refuted"; }

void mark_as_system_line(LineVerdict& verdict) {
  verdict.thread = 0;
  verdict.system = true;
}

// The item accepted for the text; none when the notebook refused it.
Task<Result<std::optional<ItemRef>>> accept_system_text(JudgingState& state, std::string text) {
  auto accepted = co_await accept_expression_item(state.context, std::move(text));
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  auto* item = std::get_if<ItemAccepted>(&*accepted);
  if (item == nullptr) co_return std::optional<ItemRef>();
  co_return std::optional<ItemRef>(std::move(item->item));
}

// The current line recorded as following from the premise under the
// relation, with the outcome the check answered: its conclusion's item.
Task<Result<ItemRef>> record_system_step(JudgingState& state, const ItemRef& premise,
                                                std::string relation, std::string asked) {
  const StepEvidenceRequest request{.context = state.context,
                                    .premise = premise,
                                    .conclusion = state.expression,
                                    .relation = std::move(relation),
                                    .asked = std::move(asked),
                                    .line_index = state.index,
                                    .line = state.line()};
  co_return co_await record_step_evidence(request);
}

// The lines that form the system, and a line that restates one of its
// equations as an equation (a drawn line is always checked as a graph).
bool restates_system_equation(const JudgingState& state, const SystemPair& pair) {
  if (state.index < state.system_first_index) return true;
  if (state.line().drawn) return false;
  return scalar_texts_match(state.expression, pair.first) || scalar_texts_match(state.expression, pair.second);
}

Task<Result<void>> settle_given_system_line(JudgingState& state) {
  LineVerdict& verdict = state.verdict();
  verdict.verdict = "given";
  mark_as_system_line(verdict);
  auto item = co_await accept_system_text(state, state.expression);
  if (!item) co_return std::unexpected(std::move(item.error()));
  state.system_pair->last_evidence = std::move(*item);
  co_return Result<void>{};
}

// The index of the equation whose straight line the drawn line is: 0 for the
// first, 1 for the second, and the first when neither is.
std::uint64_t system_equation_drawn(const SystemPair& pair, const core::LineFit& drawn) {
  if (core::drawing_fit_line(pair.first) == drawn) return 0;
  if (core::drawing_fit_line(pair.second) == drawn) return 1;
  return 0;
}

// A drawn straight line checked as the graph of one equation. False when no
// check decides it, so that the system is asked about it instead.
Task<Result<bool>> judge_drawn_system_line(JudgingState& state, const core::LineFit& drawn) {
  SystemPair& pair = *state.system_pair;
  const std::uint64_t chosen = system_equation_drawn(pair, drawn);
  auto accepted = co_await accept_system_text(state, chosen == 0 ? pair.first : pair.second);
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  if (!*accepted) co_return false;
  const ItemRef equation = std::move(**accepted);

  RelationAnswer graph = co_await check_relation(state.context, equation, state.expression, "graph");
  if (!system_outcome_decides(graph.outcome)) co_return false;
  auto evidence = co_await record_system_step(state, equation, "graph", graph.outcome);
  if (!evidence) co_return std::unexpected(std::move(evidence.error()));
  pair.last_evidence = *evidence;

  LineVerdict& verdict = state.verdict();
  verdict.against = chosen;
  mark_as_system_line(verdict);
  if (graph.outcome == "established") {
    verdict.verdict = "ok";
    co_return true;
  }
  verdict.verdict = "wrong";
  // The point listed as the witness report reads it: both
  // coordinates go out with the line.
  const nlohmann::json point = witness_with_listed_values(graph.witness());
  WitnessReport witness = co_await build_witness_report(state.context, equation, *evidence, point);
  state.verdict().witness = std::move(witness);
  auto slip = co_await find_line_slip(state.context, equation, state.expression, "graph", false);
  if (slip) state.verdict().slip = std::move(*slip);
  co_return true;
}

// The wrong line joined with each equation of the system, kept only where
// the two have exactly one common point.
Task<Result<std::vector<ItemRef>>> wrong_line_joined_items(JudgingState& state, const PendingWrongLine& wrong) {
  const SystemPair& pair = *state.system_pair;
  const std::array<const std::string*, 2> equations{&pair.first, &pair.second};
  std::vector<ItemRef> items;
  for (const std::string* equation : equations) {
    std::string joined = system_text_of_pair(wrong.text, *equation, state.context.notation);
    if (!std::holds_alternative<core::equation_pair::OnePoint>(classify_system_text(joined))) continue;
    auto item = co_await accept_system_text(state, std::move(joined));
    if (!item) co_return std::unexpected(std::move(item.error()));
    if (*item) items.push_back(std::move(**item));
  }
  co_return items;
}

// The evidence that the current line follows from the pending wrong line:
// as an equivalent of it, or implied by it together with one equation of the
// system. None when neither holds.
Task<Result<std::optional<ItemRef>>> carried_on_evidence(JudgingState& state, PendingWrongLine& wrong) {
  RelationAnswer same = co_await check_equivalent(state.context, wrong.evidence, state.expression);
  if (same.outcome == "established") {
    auto evidence = co_await record_system_step(state, wrong.evidence, "equivalent", "established");
    if (!evidence) co_return std::unexpected(std::move(evidence.error()));
    co_return std::optional<ItemRef>(std::move(*evidence));
  }
  if (!wrong.joined_items) {
    auto items = co_await wrong_line_joined_items(state, wrong);
    if (!items) co_return std::unexpected(std::move(items.error()));
    wrong.joined_items = std::move(*items);
  }
  for (const ItemRef& item : *wrong.joined_items) {
    RelationAnswer implied = co_await check_relation(state.context, item, state.expression, "implies");
    if (implied.outcome != "established") continue;
    auto evidence = co_await record_system_step(state, item, "implies", "established");
    if (!evidence) co_return std::unexpected(std::move(evidence.error()));
    co_return std::optional<ItemRef>(std::move(*evidence));
  }
  co_return std::optional<ItemRef>();
}

// A line that writes the system again on one line, with one equation
// solved or both (x = 2 ∧ x − y = 1, x = 2 ∧ y = 1), must have the same
// solutions as the system, not merely hold at its solution: 2x + y = 5 ∧
// 4x + 2y = 10 holds there and says less.
bool is_system_line(std::string_view expression) {
  const auto reading = core::read_scalar_item(expression, "s");
  if (!reading) return false;
  if (core::is_equation_system(reading->item)) return true;
  // x = 3 ∨ y = −1 holds for every pair with x = 3 and every pair with
  // y = −1: as an answer it names that set, which the system must equal,
  // not a fact the system implies.
  const auto* joined = std::get_if<core::item::Joined>(&reading->item);
  if (joined == nullptr || joined->joiner != "or") return false;
  std::set<std::string> letters;
  for (const core::Expr* side : core::scalar_item_expressions(reading->item)) {
    core::collect_expr_symbols(*side, letters);
  }
  return letters.size() >= 2;
}

// The slip behind a line the system does not imply: first as a step from
// the last line settled against the system, then from the system itself,
// then as a step from one of its equations (2x + y = 16 written for
// 2(x + y) = 16 is a term not multiplied).
Task<Result<std::optional<nlohmann::json>>> system_line_slip(JudgingState& state) {
  const SystemPair& pair = *state.system_pair;
  const bool formula = core::has_plus_minus_and_division(state.line().text);
  if (pair.last_evidence) {
    auto slip = co_await find_line_slip(state.context, *pair.last_evidence, state.expression, "equivalent", formula);
    if (slip) co_return slip;
  }
  auto slip = co_await find_line_slip(state.context, pair.item, state.expression, "implies", formula);
  if (slip) co_return slip;
  // A line that writes the system again is searched equation by equation:
  // only the equations that are not the system's own can hold the slip.
  std::vector<std::string> written;
  if (!is_system_line(state.expression)) {
    written.push_back(state.expression);
  } else if (auto parts = system_on_one_line(state.line(), state.context.notation)) {
    for (std::string* part : {&parts->first, &parts->second}) {
      if (!scalar_texts_match(*part, pair.first) && !scalar_texts_match(*part, pair.second)) {
        written.push_back(std::move(*part));
      }
    }
  }
  if (written.empty()) co_return slip;
  for (const std::string* equation : {&pair.first, &pair.second}) {
    auto item = co_await accept_system_text(state, *equation);
    if (!item) co_return std::unexpected(std::move(item.error()));
    if (!*item) continue;
    for (const std::string& conclusion : written) {
      slip = co_await find_line_slip(state.context, **item, conclusion, "equivalent", formula);
      if (slip) co_return slip;
    }
  }
  co_return std::optional<nlohmann::json>();
}

// Any other line: does the system imply it (or, for a line that is itself a
// system, say the same)? False when the check does not decide.
Task<Result<bool>> judge_system_implication(JudgingState& state) {
  SystemPair& pair = *state.system_pair;
  if (auto witness = disjunction_point_witness(system_text_of_pair(pair.first, pair.second, state.context.notation),
                                               state.expression)) {
    LineVerdict& verdict = state.verdict();
    mark_as_system_line(verdict);
    verdict.verdict = "wrong";
    verdict.witness = std::move(*witness);
    co_return true;
  }
  const std::string relation = is_system_line(state.expression) ? "equivalent" : "implies";
  RelationAnswer implied = co_await check_relation(state.context, pair.item, state.expression, relation);
  if (!system_outcome_decides(implied.outcome)) co_return false;
  mark_as_system_line(state.verdict());

  if (implied.outcome == "refuted" && pair.pending_wrong) {
    auto carried = co_await carried_on_evidence(state, *pair.pending_wrong);
    if (!carried) co_return std::unexpected(std::move(carried.error()));
    if (*carried) {
      LineVerdict& verdict = state.verdict();
      verdict.verdict = "ok";
      verdict.carried = true;
      verdict.against = pair.pending_wrong->line;
      pair.last_evidence = std::move(**carried);
      co_return true;
    }
  }

  auto evidence = co_await record_system_step(state, pair.item, relation, implied.outcome);
  if (!evidence) co_return std::unexpected(std::move(evidence.error()));
  if (implied.outcome == "established") {
    state.verdict().verdict = "ok";
    state.verdict().returns = pair.pending_wrong.has_value();
    pair.pending_wrong.reset();
    pair.last_evidence = std::move(*evidence);
    co_return true;
  }

  state.verdict().verdict = "wrong";
  // The point listed as the report reads it: every letter of it goes out
  // with the line, not only the first.
  const nlohmann::json point = witness_with_listed_values(implied.witness());
  WitnessReport witness = co_await build_witness_report(state.context, pair.item, *evidence, point);
  state.verdict().witness = std::move(witness);
  // The slip is looked for first as a step from the line settled before.
  auto slip = co_await system_line_slip(state);
  if (!slip) co_return std::unexpected(std::move(slip.error()));
  if (*slip) state.verdict().slip = std::move(**slip);
  std::optional<core::JsonBox> worth =
      co_await solve_or_expand(state.context, *evidence, relation_pattern_matches(state.expression));
  if (worth) state.verdict().worth = std::move(*worth);
  pair.pending_wrong = PendingWrongLine{state.expression, std::nullopt, *evidence, state.index};
  pair.last_evidence = std::move(*evidence);
  co_return true;
}

Task<Result<bool>> judge_against_system(JudgingState& state) {
  if (restates_system_equation(state, *state.system_pair)) {
    auto given = co_await settle_given_system_line(state);
    if (!given) co_return std::unexpected(std::move(given.error()));
    co_return true;
  }
  if (state.line().drawn && is_plane_equation_line(state.expression, state.context.notation)) {
    if (const std::optional<core::LineFit> drawn = core::drawing_fit_line(state.expression)) {
      auto graph = co_await judge_drawn_system_line(state, *drawn);
      if (!graph || *graph) co_return std::move(graph);
    }
  }
  co_return co_await judge_system_implication(state);
}

}  // namespace

Task<Result<bool>> run_system_stage(JudgingState& state) {
  auto settled = co_await judge_against_system(state);
  if (!settled && settled.error().code == kDocumentLimitCode) {
    state.verdict() = verdict_with_code(std::string(kTooLongCode));
    co_return true;
  }
  co_return settled;
}

}  // namespace kelvra::app
