#include "app/marking/step_stages.h"

#include <algorithm>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "app/marking/cases_and_roots.h"
#include "app/marking/formula_stages.h"
#include "app/marking/points_and_pairs.h"
#include "app/marking/document_questions.h"
#include "app/marking/step_evidence.h"
#include "app/marking/substitution_stage.h"
#include "app/marking/system_so_far.h"
#include "app/marking/witness_report.h"
#include "app/marking/working_step.h"
#include "app/reading/written_lines.h"
#include "core/expression/expression_builders.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// A refusal with a witness of two or more letters on a line that names a
// measure: the letters need a context the line does not give.
bool refusal_needs_context(const JudgingState& state, const WorkingThread& thread, const nlohmann::json& witness) {
  const nlohmann::json& values = core::json_member_or_null(witness, "values");
  if (core::json_array_size(values).value_or(0) < 2) return false;
  return unit_pattern_matches(state.expression) || unit_pattern_matches(state.lines[thread.latest_line].text);
}

// A thread the current line opens: its relation is the line's, and it
// counts as checked when it is the working's first.
WorkingThread thread_opened_at(const JudgingState& state, const ItemRef& item,
                               std::optional<FactorItems> leading_part) {
  return thread_opened_on_line(state, item, state.relation, state.recent_threads.empty(), std::move(leading_part));
}

Task<Result<void>> mark_against_thread(JudgingState& state, std::size_t thread, std::string outcome,
                                       std::shared_ptr<const OperationRecord> record) {
  // Named, not a temporary of the co_await expression: GCC 12 frees such
  // a temporary's members twice.
  const WorkingStepRequest request{.lines = state.lines,
                                   .marks = state.verdicts,
                                   .outcome = std::move(outcome),
                                   .expression = state.expression,
                                   .index = state.index,
                                   .context = state.context,
                                   .thread = state.threads[thread],
                                   .record = std::move(record)};
  co_return co_await judge_working_step(request);
}

// The line tried as one case of the product the thread holds. Answers the
// thread the line went into, or none when it is no case.
Task<Result<std::optional<std::size_t>>> try_product_cases(JudgingState& state, std::size_t thread,
                                                           std::shared_ptr<const OperationRecord> refutation) {
  const FactorItems product = *state.threads[thread].leading_part;
  const std::size_t product_thread = product.thread_index;
  if (product_thread != thread && state.threads[product_thread].latest_line == product.line_index) {
    RelationAnswer whole = co_await check_equivalent(state.context, product.source, state.expression);
    if (whole.outcome == "established") {
      auto marked = co_await mark_against_thread(state, product_thread, "established", std::move(whole.record));
      if (!marked) co_return std::unexpected(std::move(marked.error()));
      co_return std::optional<std::size_t>(product_thread);
    }
  }
  // A set or an interval gives every solution: it is the whole answer or
  // wrong, never one case among others. Nor is a line one case once the
  // product's own thread went on past it (its cases written together, or
  // the product expanded): the working already holds every case, and a
  // line that keeps some of them drops the others' roots.
  const std::size_t latest = state.threads[thread].latest_line;
  const bool product_went_on = product_thread == thread && latest != product.line_index &&
                               latest < state.verdicts.size() && state.verdicts[latest].verdict == "ok";
  const std::size_t cases = state.whole_answer || product_went_on ? 0 : product.factors.size();
  for (std::size_t k = 0; k < cases; ++k) {
    const ItemRef& factor = product.factors[k];
    RelationAnswer one = co_await check_equivalent(state.context, factor, state.expression);
    if (one.outcome != "established") continue;
    auto recorded = co_await append_equivalent_step(state.context, factor, state.expression);
    if (!recorded) co_return std::unexpected(std::move(recorded.error()));
    if (const auto* refused = std::get_if<RefusedStep>(&*recorded)) {
      if (refused->error.code == kDocumentLimitCode) {
        state.verdict() = verdict_with_code(std::string(kTooLongCode));
        co_return std::optional<std::size_t>(thread);
      }
      co_return std::unexpected(marking_inconsistent_error(state.index, state.line(), "a case", refused->error.code));
    }
    const RecordedStep& step = std::get<RecordedStep>(*recorded);
    if (step.outcome != "established") {
      co_return std::unexpected(marking_inconsistent_error(state.index, state.line(), "a case", step.outcome));
    }
    ProductCases& taken = state.product_cases.try_emplace(product.line_index, ProductCases{product, {}}).first->second;
    taken.taken.insert(k);
    LineVerdict& mark = state.verdict();
    mark.verdict = "ok";
    mark.case_line = product.line_index;
    mark.against = product.line_index;
    mark.thread = state.index;
    WorkingThread case_thread = thread_opened_at(state, step.conclusion, product);
    case_thread.relation = true;
    case_thread.checked = true;
    state.threads.push_back(std::move(case_thread));
    co_return std::optional<std::size_t>(state.threads.size() - 1);
  }
  auto marked = co_await mark_against_thread(state, thread, "refuted", std::move(refutation));
  if (!marked) co_return std::unexpected(std::move(marked.error()));
  co_return std::optional<std::size_t>(thread);
}

// What could not be weighed, looked for first in the line the current one
// was compared with and then in the current line; none when neither shows
// a part that names it.
std::optional<UnweighedPart> unweighed_part(const JudgingState& state) {
  std::vector<std::size_t> lines;
  if (state.unweighed_premise_line) lines.push_back(*state.unweighed_premise_line);
  lines.push_back(state.index);
  for (const std::size_t at : lines) {
    const std::optional<core::ScalarItem> item =
        read_line_item(written_line_to_expression(state.lines[at].text, state.context.notation));
    if (!item) continue;
    for (const core::Expr* side : core::scalar_item_expressions(*item)) {
      if (const auto what = core::expr_unweighable_part(*side)) return UnweighedPart{at, std::string(*what)};
    }
  }
  return std::nullopt;
}

}  // namespace

bool is_unweighed_code(std::string_view code) { return code == "real_value" || code == "root_unavailable"; }

std::vector<bool> later_inequalities(const std::vector<WrittenLine>& lines, const core::Notation& notation) {
  std::vector<bool> after(lines.size(), false);
  for (std::size_t i = lines.size(); i-- > 1;) {
    after[i - 1] = after[i] || inequality_pattern_matches(written_line_to_expression(lines[i].text, notation));
  }
  return after;
}

void detect_line_relation(JudgingState& state) {
  state.relation = relation_pattern_matches(state.expression);
  state.context.answer = false;
  // The line is the answer unless an inequality follows it.
  if (state.relation && !inequality_pattern_matches(state.expression)) {
    state.context.answer = !state.inequality_after[state.index];
  }
  state.joined_thread = find_joined_thread(state.lines, state.line_threads, state.index);
  state.candidates.clear();
  if (!state.relation) {
    if (state.joined_thread) state.candidates.push_back(*state.joined_thread);
  } else {
    std::optional<std::size_t> first;
    if (state.joined_thread && state.threads[*state.joined_thread].relation) first = state.joined_thread;
    state.candidates = collect_flagged_threads(first, state.recent_threads, state.joined_thread, state.threads);
  }
  state.codes.clear();
  state.refusal_noted = false;
  state.judged = false;
  state.system_undecided = false;
  state.unchecked_premise_line.reset();
  state.unweighed_premise_line.reset();
  state.letter_changed = false;
}

// The thread of the working's first line, when the current line gives a
// whole answer (a set, or values joined by ∨) and the step after the first
// line could not be weighed: squaring both sides of √(x + 2) = x brings in
// roots that solve the line after it and not the problem, so such an answer
// is held against the first line itself.
std::optional<std::size_t> first_line_thread_for_answer(const JudgingState& state) {
  if (!state.relation || state.index == 0) return std::nullopt;
  if (!state.whole_answer && state.expression.find(kOrSignText) == std::string::npos) return std::nullopt;
  const auto first = state.line_threads.find(0);
  if (first == state.line_threads.end() || state.threads[first->second].latest_line != 0) return std::nullopt;
  const bool unweighed = std::ranges::any_of(state.verdicts.begin(), state.verdicts.end() - 1,
                                             [](const LineVerdict& mark) { return mark.verdict == "unjudged"; });
  if (!unweighed) return std::nullopt;
  return first->second;
}

Task<Result<void>> continue_thread(JudgingState& state) {
  if (const std::optional<std::size_t> first = first_line_thread_for_answer(state)) {
    RelationAnswer checked =
        co_await check_equivalent(state.context, state.threads[*first].latest_item, state.expression);
    if (checked.outcome == "refuted" || checked.outcome == "established") {
      auto marked = co_await mark_against_thread(state, *first, checked.outcome, std::move(checked.record));
      if (!marked) co_return std::unexpected(std::move(marked.error()));
      state.current_thread = *first;
      move_to_recent(state, state.current_thread);
      state.line_threads[state.index] = state.current_thread;
      state.judged = true;
      co_return Result<void>{};
    }
  }
  const std::size_t tries = std::min(state.candidates.size(), kThreadCandidateLimit);
  bool system_asked = false;
  for (std::size_t k = 0; k < tries; ++k) {
    const std::size_t thread = state.candidates[k];
    RelationAnswer checked = co_await check_equivalent(state.context, state.threads[thread].latest_item,
                                                        state.expression);
    std::optional<std::size_t> taken_by;
    // One equation of a system refutes a line the system may imply.
    if (checked.outcome == "refuted" && !system_asked) {
      system_asked = true;
      auto system = co_await judge_against_system_so_far(state);
      if (!system) co_return std::unexpected(std::move(system.error()));
      if (*system == SystemSoFarAnswer::Settled) {
        state.judged = true;
        co_return Result<void>{};
      }
      if (*system == SystemSoFarAnswer::Undecided) {
        state.system_undecided = true;
        state.codes.push_back("needs_context");
        state.refusal_noted = true;
        continue;
      }
    }
    if (checked.outcome == "refuted") {
      if (refusal_needs_context(state, state.threads[thread], checked.witness())) {
        state.codes.push_back("needs_context");
        state.refusal_noted = true;
        continue;
      }
      if (state.refusal_noted) continue;
      if (state.joined_thread != thread && !state.threads[thread].checked) {
        state.codes.push_back("premise_unchecked");
        state.unchecked_premise_line = state.threads[thread].latest_line;
        state.refusal_noted = true;
        continue;
      }
      if (state.threads[thread].leading_part) {
        auto case_thread = co_await try_product_cases(state, thread, checked.record);
        if (!case_thread) co_return std::unexpected(std::move(case_thread.error()));
        taken_by = *case_thread;
      }
    } else if (checked.outcome != "established") {
      // Letters out of scope or a relation the checker cannot weigh do not
      // forbid a later refutation; anything else does.
      if (!(checked.code == "relation_unavailable" || checked.code == "scope_required")) state.refusal_noted = true;
      if (is_unweighed_code(checked.code) && !state.unweighed_premise_line) {
        state.unweighed_premise_line = state.threads[thread].latest_line;
      }
      state.codes.push_back(checked.code);
      continue;
    }
    if (!taken_by) {
      auto marked = co_await mark_against_thread(state, thread, checked.outcome, std::move(checked.record));
      if (!marked) co_return std::unexpected(std::move(marked.error()));
      taken_by = thread;
    }
    state.current_thread = *taken_by;
    LineVerdict& mark = state.verdict();
    if (mark.verdict == "ok" && !mark.case_line) {
      WorkingThread& current = state.threads[state.current_thread];
      auto factors = co_await save_factor_items(state.context, state.expression, state.index, state.current_thread,
                                                current.latest_item);
      if (!factors) co_return std::unexpected(std::move(factors.error()));
      if (*factors) state.threads[state.current_thread].leading_part = std::move(**factors);
    }
    move_to_recent(state, state.current_thread);
    state.line_threads[state.index] = state.current_thread;
    state.judged = true;
    co_return Result<void>{};
  }
  if (system_asked) co_return Result<void>{};
  // No thread took the line: the equations given so far may.
  auto system = co_await judge_against_system_so_far(state);
  if (!system) co_return std::unexpected(std::move(system.error()));
  if (*system == SystemSoFarAnswer::Settled) state.judged = true;
  state.system_undecided = *system == SystemSoFarAnswer::Undecided;
  co_return Result<void>{};
}

Task<Result<void>> settle_new_statement(JudgingState& state) {
  auto accepted = co_await accept_expression_item(state.context, state.expression);
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  if (const auto* refused = std::get_if<ItemNotAccepted>(&*accepted)) {
    state.verdict().code = refused->code == kDocumentLimitCode ? std::string(kTooLongCode) : refused->code;
    co_return Result<void>{};
  }
  const ItemRef item = std::get<ItemAccepted>(*accepted).item;
  const std::size_t new_thread = state.threads.size();
  auto factors = co_await save_factor_items(state.context, state.expression, state.index, new_thread, item);
  if (!factors) co_return std::unexpected(std::move(factors.error()));
  open_thread(state, thread_opened_at(state, item, std::move(*factors)));
  LineVerdict& mark = state.verdict();
  mark.thread = state.index;

  std::optional<std::string> code;
  for (const std::string& met : state.codes) {
    if (met != "scope_required") {
      code = met;
      break;
    }
  }
  if (state.derivatives.restated.contains(state.index)) code.reset();
  if (state.letter_changed) code = "letter_changed";
  if (state.codes.empty() && state.index > 0 && state.line().joined && !state.joined_thread) code = "premise_unread";

  // The first line is compared with the exercise's answer.
  if (state.index == 0 && !code && state.relation && state.answer_item) {
    RelationAnswer first = co_await check_equivalent(state.context, *state.answer_item, state.expression);
    bool established = first.outcome == "established";
    for (std::size_t k = 0; !established && k < state.fact_items.size(); ++k) {
      established = (co_await check_equivalent(state.context, state.fact_items[k], state.expression)).outcome ==
                    "established";
    }
    const bool expected_values = state.has_facts;
    if (established) {
      mark.verdict = "ok";
      mark.problem = true;
      if (expected_values) mark.triangle = true;
      co_return Result<void>{};
    }
    if (first.outcome == "refuted") {
      mark.verdict = "wrong";
      mark.problem = false;
      if (expected_values) mark.triangle = true;
      mark.witness = co_await build_witness_report(state.context, *state.answer_item, item,
                                                   first.witness());
      if (expected_values) {
        if (auto slip = co_await find_line_slip(state.context, *state.answer_item, state.expression, "equivalent",
                                                   false)) {
          mark.slip = std::move(*slip);
        }
      }
      co_return Result<void>{};
    }
  }
  if (!code) {
    mark.verdict = "given";
  } else {
    mark.code = *code;
    if (*code == "premise_unchecked") mark.differs_from = state.unchecked_premise_line;
    if (is_unweighed_code(*code)) mark.unweighed = unweighed_part(state);
  }
  co_return Result<void>{};
}

Task<Result<void>> settle_formula_line(JudgingState& state, FormulaFinding found) {
  open_thread(state, thread_opened_at(state, found.conclusion, std::move(found.factors)));
  LineVerdict& mark = state.verdict();
  mark.thread = state.index;
  mark.against = found.against;
  mark.formula = std::move(found.formula);
  if (found.outcome == "established") {
    mark.verdict = "ok";
    co_return Result<void>{};
  }
  mark.verdict = "wrong";
  mark.witness = co_await build_witness_report(state.context, found.item, found.conclusion,
                                               witness_of(found.record.get()));
  if (auto slip = co_await find_line_slip(state.context, found.item, state.expression, "equivalent", false)) {
    mark.slip = std::move(*slip);
  }
  co_return Result<void>{};
}

Task<Result<void>> run_step_stages(JudgingState& state) {
  detect_line_relation(state);
  auto continued = co_await continue_thread(state);
  if (!continued || state.judged) co_return continued;
  // A line no thread took: its letter replaced, as a graph, against a
  // formula the marker writes; else it opens a thread of its own.
  if (auto replaced = co_await try_replaced_letter(state); !replaced) co_return replaced;
  if (!state.system_undecided) {
    if (auto graph = co_await try_graph_of_line(state); !graph || state.judged) co_return graph;
  }
  auto formula = co_await find_line_formula(state);
  if (!formula) co_return std::unexpected(std::move(formula.error()));
  if (state.judged) co_return Result<void>{};
  if (*formula) co_return co_await settle_formula_line(state, std::move(**formula));
  co_return co_await settle_new_statement(state);
}

}  // namespace kelvra::app
