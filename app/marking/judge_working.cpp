#include "app/marking/judge_working.h"

#include <algorithm>
#include <ranges>
#include <utility>
#include <variant>

#include "app/json/marking_json.h"
#include "app/marking/axis_stage.h"
#include "app/marking/cases_and_roots.h"
#include "app/marking/check_lines.h"
#include "app/marking/derivative_pass.h"
#include "app/marking/drawn_curves.h"
#include "app/marking/judging_state.h"
#include "app/marking/long_division.h"
#include "app/marking/lost_roots.h"
#include "app/marking/point_lines.h"
#include "app/marking/points_and_pairs.h"
#include "app/marking/document_items.h"
#include "app/marking/rearranged_lines.h"
#include "app/marking/sequences_lines.h"
#include "app/marking/statements.h"
#include "app/marking/step_stages.h"
#include "app/marking/substitution_stage.h"
#include "app/marking/system_stage.h"
#include "app/reading/written_lines.h"
#include "app/run_time/computation_permits.h"
#include "core/slips/catalogue.h"
#include "core/text/trim.h"
#include "core/algebra/equation_pair.h"
#include "core/drawing/answer_texts.h"
#include "core/json/member_lookups.h"
#include "core/put_in/put_in_values.h"

namespace kelvra::app {

namespace {


// The sentences' statements and the equations among their parts, which
// every later line may use as known values.
void prepare_sentences(JudgingState& state, const std::vector<PageSentence>& sentences) {
  for (const PageSentence& sentence : sentences) {
    if (auto statement = read_statement_text(sentence.text)) {
      state.statements.push_back(LineStatement{sentence.position, std::move(*statement), std::nullopt});
    }
    for (const std::string& part : split_statement_parts(sentence.text)) {
      auto sides = core::read_trig_equation_sides(written_line_to_expression(part, state.context.notation));
      if (!sides) continue;
      state.context.premises.push_back(MarkerPremise{std::move(sides->first), std::move(sides->second),
                                                     statement_premise_note(), sentence.position, true});
    }
  }
}

void prepare_answer_forms(JudgingState& state, const std::optional<std::string>& answer) {
  if (!answer) return;
  const core::Notation& source = core::lookup_source_notation();
  state.answer_is_point = read_point_text(*answer, source).has_value();
  if (const auto and_at = answer->find(kAndSignText); and_at != std::string::npos) {
    state.answer_sides = std::pair(written_line_to_expression(core::trimmed_utf8(answer->substr(0, and_at)), source),
                                   written_line_to_expression(core::trimmed_utf8(answer->substr(and_at + kAndSignText.size())), source));
  } else if (!state.answer_is_point) {
    state.plain_answer = written_line_to_expression(*answer, source);
  }
}

Task<Result<void>> accept_answer_and_facts(JudgingState& state, const std::optional<std::string>& answer,
                                           const std::vector<std::string>& facts) {
  if (!answer || state.answer_sides) co_return Result<void>{};
  const core::Notation& source = core::lookup_source_notation();
  auto accepted = co_await accept_expression_item(state.context, written_line_to_expression(*answer, source));
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  const auto* item = std::get_if<ItemAccepted>(&*accepted);
  if (item == nullptr) co_return Result<void>{};
  state.answer_item = item->item;
  for (const std::string& fact : facts) {
    auto fact_item = co_await accept_expression_item(state.context, written_line_to_expression(fact, source));
    if (!fact_item) co_return std::unexpected(std::move(fact_item.error()));
    if (const auto* kept = std::get_if<ItemAccepted>(&*fact_item)) state.fact_items.push_back(kept->item);
  }
  state.has_facts = !facts.empty();
  state.context.has_facts = state.has_facts;
  co_return Result<void>{};
}

// The working is about a system of two equations: the answer's two sides,
// the first line when it writes the system on its own (2x + y = 5,
// x − y = 1), or the first two lines written as one statement.
Task<Result<void>> prepare_system_pair(JudgingState& state) {
  std::optional<std::pair<std::string, std::string>> pair = state.answer_sides;
  std::size_t first_index = 0;
  bool from_lines = false;
  // A first line that writes the whole system is the system, whatever the
  // line under it says.
  if (!pair && !state.lines.empty()) {
    pair = system_on_one_line(state.lines[0], state.context.notation);
    if (pair) first_index = 1;
  }
  if (!pair && state.lines.size() >= 2 && state.lines[1].joined && !read_check_line(state.lines[0].text) &&
      !read_check_line(state.lines[1].text)) {
    std::string first = written_line_to_expression(state.lines[0].text, state.context.notation);
    std::string second = written_line_to_expression(state.lines[1].text, state.context.notation);
    // A second line that carries terms of the first across its sign is a
    // step of one equation (3x + y = 7, then y = 7 + 3x), as it is written
    // apart: judged as such, right or wrong.
    if (letter_sets_nested(first, second) && !rearranges_terms(first, second)) {
      pair = std::pair(std::move(first), std::move(second));
      first_index = 2;
      from_lines = true;
    }
  }
  if (!pair) co_return Result<void>{};
  std::string system = system_text_of_pair(pair->first, pair->second, state.context.notation);
  const core::EquationPairSolution kind = classify_system_text(system);
  if (std::holds_alternative<core::equation_pair::OnePoint>(kind)) {
    auto accepted = co_await accept_expression_item(state.context, std::move(system));
    if (!accepted) co_return std::unexpected(std::move(accepted.error()));
    if (const auto* item = std::get_if<ItemAccepted>(&*accepted)) {
      state.system_pair = SystemPair{pair->first, pair->second, item->item};
      state.system_first_index = first_index;
    }
  } else if (std::holds_alternative<core::equation_pair::NoSolution>(kind) && from_lines) {
    state.system_without_one_solution = true;
  }
  co_return Result<void>{};
}

// The statement with the greatest first index not above the line; of equal
// indexes the later one.
const LineStatement* statement_in_force_at(const std::vector<LineStatement>& statements, std::size_t index) {
  const LineStatement* found = nullptr;
  for (const LineStatement& statement : statements) {
    if (statement.first_line > index) continue;
    if (found == nullptr || statement.first_line >= found->first_line) found = &statement;
  }
  return found;
}

// An equation judged sound on the line before is a known value from here on.
void note_premise_of_line_before(JudgingState& state) {
  if (state.index == 0) return;
  const LineVerdict& before = state.verdicts[state.index - 1];
  if (before.verdict != "ok" && before.verdict != "given") return;
  // x = (3) : 7 checks a value; read as an equation it would claim x = 3/7.
  if (read_check_line(state.lines[state.index - 1].text)) return;
  auto sides = core::read_trig_equation_sides(
      written_line_to_expression(state.lines[state.index - 1].text, state.context.notation));
  if (!sides) return;
  bool usable = true;
  if (before.put_in) {
    for (const PutInEntry& entry : *before.put_in) usable = usable && entry.sound;
  }
  state.context.premises.push_back(MarkerPremise{std::move(sides->first), std::move(sides->second),
                                                 line_premise_note(state.index - 1), state.index, usable});
}

bool states_a_term_rule(const std::vector<SequenceStatement>& statements) {
  return std::ranges::any_of(statements, [](const SequenceStatement& s) { return !s.index_name.empty(); });
}

// A line of a sequence: a term with the index letter in its subscript
// (a_{n+1} = 2a_n), or a fixed term (a_5 = 32, u_1 = 5) of a sequence the
// working states so on some line. x_1 = 2 alone is a root, not a sequence.
std::optional<std::vector<SequenceStatement>> sequence_line_of(const JudgingState& state, std::string_view text) {
  auto statements = read_sequence_statements(text);
  if (!statements || states_a_term_rule(*statements)) return statements;
  const std::string& name = statements->front().name;
  if (!state.sequence.definition.empty() && state.sequence.definition.front().name == name) return statements;
  for (std::size_t k = state.index + 1; k < state.lines.size(); ++k) {
    auto later = read_sequence_statements(state.lines[k].text);
    if (later && later->front().name == name && states_a_term_rule(*later)) return statements;
  }
  return std::nullopt;
}

// Every real number, x = x, after an inequality: the inequality checks
// compare sets of values of inequalities, so the answer is put to them as
// x ≤ x, which holds everywhere as well.
std::string every_real_relation(const JudgingState& state, const std::string& expression) {
  for (std::size_t k = 0; k < state.index; ++k) {
    if (!inequality_pattern_matches(written_line_to_expression(state.lines[k].text, state.context.notation))) continue;
    const auto equals = expression.find(" = ");
    if (equals == std::string::npos) return expression;
    return expression.substr(0, equals) + " \xE2\x89\xA4 " + expression.substr(equals + 3);  // ≤
  }
  return expression;
}

bool document_full(const JudgingState& state) {
  return state.context.document.item_count() >= kMarkerItemLimit;
}

Task<Result<void>> judge_line(JudgingState& state) {
  state.context.answer = false;
  state.context.says_no_solution = false;
  state.whole_answer = false;
  const LineStatement* in_force = statement_in_force_at(state.statements, state.index);
  state.context.statement_in_force = in_force != nullptr ? std::optional(in_force->text) : std::nullopt;
  state.context.condition_in_force = in_force != nullptr ? in_force->condition : std::nullopt;
  note_premise_of_line_before(state);
  const WrittenLine& line = state.line();
  if (state.index >= kMarkerLineLimit || document_full(state)) {
    state.verdicts.push_back(verdict_with_code(std::string(kTooLongCode)));
    co_return Result<void>{};
  }
  if (line.reading_problem) {
    state.verdicts.push_back(verdict_with_code(*line.reading_problem));
    co_return Result<void>{};
  }
  if (auto finding = state.derivatives.findings.find(state.index); finding != state.derivatives.findings.end()) {
    state.verdicts.push_back(verdict_from_derivative_finding(finding->second));
    co_return Result<void>{};
  }
  if (const auto check = read_check_line(line.text)) {
    state.verdicts.emplace_back();
    co_return co_await judge_check_line(state, *check);
  }
  if (auto sequence = sequence_line_of(state, line.text)) {
    state.verdicts.push_back(judge_sequence_line(state.sequence, *sequence, state.index));
    co_return Result<void>{};
  }
  if (state.sequence.defined_at) {
    if (auto terms = read_listed_terms(line.text, state.context.notation)) {
      state.verdicts.push_back(judge_listed_terms(state.sequence, *terms));
      co_return Result<void>{};
    }
  }
  if (auto curve = line.drawn ? core::read_curve_answer(line.text) : std::nullopt) {
    co_return co_await judge_drawn_curve(state, std::move(*curve));
  }
  WrittenExpression written = read_written_line(line.text, state.context.notation, state.answer_unknown);
  state.whole_answer = written.answer && written.answer->whole_answer;
  state.context.says_no_solution = written.answer && written.answer->empty;
  state.expression = std::move(written.expression);
  LineVerdict fresh;
  // "No solution" is read as a relation that holds nowhere, which says
  // nothing the student would recognise.
  if (state.expression != line.text && !state.context.says_no_solution) fresh.reading = state.expression;
  state.verdicts.push_back(std::move(fresh));
  if (written.answer && written.answer->every_real) state.expression = every_real_relation(state, state.expression);
  if (judge_rounded_answer(state)) co_return Result<void>{};
  if (state.system_pair) {
    auto settled = co_await run_system_stage(state);
    if (!settled) co_return std::unexpected(std::move(settled.error()));
    if (*settled) co_return Result<void>{};
  }
  if (state.system_without_one_solution && state.index > 0) {
    state.verdict().code = "system_without_one_solution";
    co_return Result<void>{};
  }
  if (auto point = read_point_text(line.text, state.context.notation)) {
    co_return co_await judge_point_line(state, *point);
  }
  if (line.drawn) {
    auto drawn = co_await judge_drawn_line(state);
    if (!drawn) co_return std::unexpected(std::move(drawn.error()));
    if (*drawn) co_return Result<void>{};
  }
  if (judge_interval_union(state)) co_return Result<void>{};
  auto division = co_await judge_division_line(state);
  if (!division) co_return std::unexpected(std::move(division.error()));
  if (*division) co_return Result<void>{};
  auto stepped = co_await run_step_stages(state);
  if (stepped) check_values_by_substitution(state);
  co_return stepped;
}

// Lines right only as carried on from a first line that disagrees with the
// exercise's answer; long-division slips given their right answer; what
// could not be weighed kept only on lines still unjudged for it.
void end_pass(std::vector<LineVerdict>& verdicts) {
  if (verdicts.size() >= 2 && verdicts.front().problem == false) {
    for (std::size_t k = 1; k < verdicts.size(); ++k) {
      if (verdicts[k].verdict == "ok" && verdicts[k].thread == 0u) verdicts[k].carried = true;
    }
  }
  for (LineVerdict& verdict : verdicts) {
    // What could not be weighed explains only a line still left unjudged for
    // it: a later stage that judged the line, by putting its values in,
    // leaves nothing to explain.
    if (verdict.verdict != "unjudged" || !verdict.code || !is_unweighed_code(*verdict.code)) verdict.unweighed.reset();
    const std::string* kind = core::json_text_member(verdict.slip, "kind");
    if (kind == nullptr || (*kind != core::slip_code(core::Slip::QuotientZero) &&
                            *kind != core::slip_code(core::Slip::RemainderDropped))) {
      continue;
    }
    const nlohmann::json& values = core::json_member_or_null(verdict.slip, "values");
    if (core::json_text_member(values, "dividend") == nullptr || core::json_text_member(verdict.slip, "right") == nullptr) {
      continue;
    }
    const std::string* quotient = core::json_text_member(values, "quotient");
    const std::string* remainder = core::json_text_member(values, "remainder");
    set_division_right_answer(*verdict.slip, quotient != nullptr ? *quotient : std::string(),
                              remainder != nullptr ? *remainder : std::string("0"));
  }
}

// The answer, the last line judged, when it is right against a line: it is
// right against the problem only where every line on its road back to the
// first was judged. The first line on that road left unjudged is the one it
// rests on; a line compared with the problem itself, put into it, carried on
// from a mistake or checking a value (x = 2: 3·2 = 6) rests on none. Below
// a first line left unread, a road that starts at a later line taken as
// given rests on that first line.
void mark_answer_resting_on_unchecked(JudgingState& state) {
  std::vector<LineVerdict>& verdicts = state.verdicts;
  const auto last = std::ranges::find_if(verdicts.rbegin(), verdicts.rend(),
                                         [](const LineVerdict& mark) { return mark.verdict != "unjudged"; });
  if (last == verdicts.rend()) return;
  LineVerdict& answer = *last;
  if (answer.verdict != "ok" || answer.carried || answer.problem == true || (answer.chain && !answer.chain->empty())) {
    return;
  }
  std::size_t at = static_cast<std::size_t>(verdicts.rend() - last) - 1;
  if (state.put_into_first_line.contains(at)) return;
  while (verdicts[at].against && *verdicts[at].against < at) {
    const std::size_t against = *verdicts[at].against;
    const LineVerdict& above = verdicts[against];
    if (above.verdict == "unjudged") {
      answer.rests_on = against;
      return;
    }
    // A line taken as given below a first line the marker could not read
    // is only where the checking started: the road from the problem runs
    // through that first line.
    if (above.verdict == "given" && against > 0 && verdicts.front().verdict == "unjudged") {
      answer.rests_on = 0;
      return;
    }
    if (above.verdict != "ok" || above.carried || above.problem == true) return;
    at = against;
  }
}

// A statement written at the end of a line holds from that line on; the
// line goes on with the text before it.
WorkingPreparation prepare_from(const std::vector<WrittenLine>& lines, std::optional<std::string_view> answer,
                                const core::Notation& notation) {
  WorkingPreparation out;
  std::vector<WrittenLine> prepared = lines;
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (std::optional<LineStatementSplit> split = split_line_statement(prepared[i].text)) {
      out.statements.push_back(LineStatement{i, std::move(split->statement), std::nullopt});
      prepared[i].text = std::move(split->head);
    } else if (i == 0) {
      // Conditions after the working's first relation restrict its letter
      // from there on.
      if (std::optional<LineConditionSplit> condition = split_line_condition(prepared[i].text, notation)) {
        out.statements.push_back(
            LineStatement{i, std::move(condition->statement), std::move(condition->condition)});
        prepared[i].text = std::move(condition->head);
      }
    }
  }
  // "= b^9" under an expression is that expression's next step; under an
  // equation that gives a letter its value (x = 7^9 / 7^7) it goes on with
  // that value: x = 7^2.
  for (std::size_t i = 1; i < prepared.size(); ++i) {
    auto step = continued_step_text(prepared[i].text);
    if (!step) continue;
    if (!relation_pattern_matches(written_line_to_expression(prepared[i - 1].text, notation))) {
      prepared[i].text = std::move(*step);
      prepared[i].joined = true;
    } else if (auto letter = letter_defined_by(prepared[i - 1].text)) {
      prepared[i].text = *letter + " = " + *step;
    }
  }
  out.derivatives = prepare_derivative_lines(prepared, answer, notation);
  out.answer_unknown = std::string(kAnswerUnknown);
  for (const WrittenLine& line : out.derivatives.lines) {
    if (auto letter = single_unknown_of(line.text)) {
      out.answer_unknown = std::move(*letter);
      break;
    }
  }
  out.inequality_after = later_inequalities(out.derivatives.lines, notation);
  return out;
}

// The preparation's findings become the state's.
void take_preparation(JudgingState& state, WorkingPreparation prepared) {
  for (LineStatement& statement : prepared.statements) state.statements.push_back(std::move(statement));
  state.derivatives = std::move(prepared.derivatives);
  // The walk reads the lines from the state alone.
  state.lines = std::move(state.derivatives.lines);
  state.derivatives.lines.clear();
  state.answer_unknown = std::move(prepared.answer_unknown);
  state.inequality_after = std::move(prepared.inequality_after);
}

// A judging's state over a new, empty document in the notation.
JudgingState open_working(const core::Notation& notation) {
  return JudgingState(MarkerContext{.premises = {},
                                    .statement_in_force = std::nullopt,
                                    .condition_in_force = std::nullopt,
                                    .notation = notation,
                                    .document = MarkerDocument(notation)});
}

// What the preparation gave the whole working, which the walk only reads:
// a kept prefix takes it from the ended state instead of a copy.
struct PreparedParts {
  std::vector<LineStatement> statements;
  std::vector<WrittenLine> lines;
  DerivativeLines derivatives;
  std::vector<bool> inequality_after;
};

PreparedParts take_prepared_parts(JudgingState& state) {
  PreparedParts parts{std::move(state.statements), std::move(state.lines), std::move(state.derivatives),
                      std::move(state.inequality_after)};
  state.statements.clear();
  state.lines.clear();
  state.derivatives = DerivativeLines{};
  state.inequality_after.clear();
  return parts;
}

void put_prepared_parts(JudgingState& state, PreparedParts parts) {
  state.statements = std::move(parts.statements);
  state.lines = std::move(parts.lines);
  state.derivatives = std::move(parts.derivatives);
  state.inequality_after = std::move(parts.inequality_after);
}

// The state as it stands, but for the prepared parts, which stay with it.
JudgingState copy_without_prepared_parts(JudgingState& state) {
  PreparedParts parts = take_prepared_parts(state);
  JudgingState copy = state;
  put_prepared_parts(state, std::move(parts));
  return copy;
}

// The kept prefix takes the prepared parts of the state its judging ended
// in: the walk never changes them, so they are those it stood on.
void complete_kept_prefix(PrefixJudging* prefixes, JudgingState& ended) {
  if (prefixes == nullptr || !prefixes->kept) return;
  put_prepared_parts(prefixes->kept->state, take_prepared_parts(ended));
}

// Walks the lines from the state's index on. Before the working's last line,
// when `prefixes` asks for it, the state is kept with the lines as they
// were sent (its prepared parts are put in by complete_kept_prefix).
// A raised `stop` ends the walk before the next line.
Task<Result<void>> walk_lines(JudgingState& state, const std::vector<WrittenLine>& sent, PrefixJudging* prefixes,
                              const core::CancelFlag& stop) {
  const std::size_t keep_at = state.lines.size() - 1;
  const bool keeps = prefixes != nullptr && state.lines.size() > kLeastJudgedPrefix && state.lines.size() == sent.size();
  state.verdicts.reserve(state.lines.size());
  for (; state.index < state.lines.size(); ++state.index) {
    if (stop && stop->load(std::memory_order_acquire)) co_return std::unexpected(calculation_canceled_error());
    if (keeps && state.index == keep_at) {
      prefixes->kept.emplace(
          JudgedPrefix{std::vector<WrittenLine>(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(keep_at)),
                       copy_without_prepared_parts(state)});
    }
    if (auto judged = co_await judge_line(state); !judged) co_return std::unexpected(std::move(judged.error()));
  }
  co_return Result<void>{};
}

Task<Result<JudgedWorking>> finish_working(JudgingState& state) {
  clear_rejected_excluded_values(state);
  hold_answer_to_first_line(state);
  end_pass(state.verdicts);
  mark_answer_resting_on_unchecked(state);
  auto lost = co_await find_lost_root(state);
  if (!lost) co_return std::unexpected(std::move(lost.error()));

  JudgedWorking judged;
  judged.marking.lines = std::move(state.verdicts);
  judged.marking.questions = state.context.questions;
  judged.marking.lost = std::move(*lost);
  judged.marking.marker = kMarkerStamp;
  co_return judged;
}

// Judges a working from its first line in a new document; with
// `prefixes`, keeps its prefix before the last line.
Task<Result<JudgedWorking>> judge_from_start(const core::Notation& notation, const std::vector<WrittenLine>& lines,
                                             WorkingPreparation prepared, const std::optional<std::string>& answer,
                                             const std::vector<std::string>& facts,
                                             const std::vector<PageSentence>& sentences, PrefixJudging* prefixes,
                                             const core::CancelFlag& stop) {
  JudgingState opened = open_working(notation);
  JudgingState& state = opened;
  prepare_sentences(state, sentences);
  take_preparation(state, std::move(prepared));
  prepare_answer_forms(state, answer);
  if (auto accepted = co_await accept_answer_and_facts(state, answer, facts); !accepted) {
    co_return std::unexpected(std::move(accepted.error()));
  }
  if (auto paired = co_await prepare_system_pair(state); !paired) co_return std::unexpected(std::move(paired.error()));
  if (auto walked = co_await walk_lines(state, lines, prefixes, stop); !walked) {
    co_return std::unexpected(std::move(walked.error()));
  }
  auto judged = co_await finish_working(state);
  if (prefixes != nullptr) {
    complete_kept_prefix(prefixes, state);
    prefixes->ended.emplace(std::move(opened));
  }
  co_return judged;
}

}  // namespace

WorkingPreparation prepare_working(const std::vector<WrittenLine>& lines, const core::Notation& notation) {
  return prepare_from(lines, std::nullopt, notation);
}

Task<Result<JudgedWorking>> judge_working(const core::Notation& notation, const std::vector<WrittenLine>& lines,
                                          std::optional<std::string> answer, std::vector<std::string> facts,
                                          std::vector<PageSentence> sentences, core::CancelFlag stop) {
  WorkingPreparation prepared = prepare_from(lines, text_without_and_sign(answer), notation);
  co_return co_await judge_from_start(notation, lines, std::move(prepared), answer, facts, sentences, nullptr, stop);
}

bool prefix_carries_on(const JudgedPrefix& prefix, const std::vector<WrittenLine>& lines,
                       const WorkingPreparation& prepared) {
  const JudgingState& kept = prefix.state;
  const std::size_t end = kept.index;
  if (end < kLeastJudgedPrefix || prefix.lines.size() != end || lines.size() < end) return false;
  if (!std::equal(prefix.lines.begin(), prefix.lines.end(), lines.begin())) return false;
  if (kept.answer_unknown != prepared.answer_unknown) return false;
  const DerivativeLines& derivatives = prepared.derivatives;
  if (kept.lines.size() < end || derivatives.lines.size() < end || kept.inequality_after.size() < end ||
      prepared.inequality_after.size() < end) {
    return false;
  }
  for (std::size_t i = 0; i < end; ++i) {
    if (kept.lines[i] != derivatives.lines[i] || kept.inequality_after[i] != prepared.inequality_after[i]) return false;
    if (kept.derivatives.restated.contains(i) != derivatives.restated.contains(i)) return false;
    const auto was = kept.derivatives.findings.find(i);
    const auto is = derivatives.findings.find(i);
    const bool had = was != kept.derivatives.findings.end();
    if (had != (is != derivatives.findings.end()) || (had && !(was->second == is->second))) return false;
  }
  // The statements in force on those lines: the ones written on them.
  auto before_end = [end](const LineStatement& statement) { return statement.first_line < end; };
  auto same = [](const LineStatement& a, const LineStatement& b) {
    return a.first_line == b.first_line && a.text == b.text;
  };
  auto kept_statements = kept.statements | std::views::filter(before_end);
  auto statements = prepared.statements | std::views::filter(before_end);
  return std::ranges::equal(kept_statements, statements, same);
}

Task<Result<JudgedWorking>> judge_working_in_prefixes(const core::Notation& notation,
                                                      const std::vector<WrittenLine>& lines,
                                                      WorkingPreparation prepared, PrefixJudging& prefixes,
                                                      core::CancelFlag stop) {
  if (prefixes.from) {
    JudgingState state = std::move(prefixes.from->state);
    prefixes.from.reset();
    state.statements.clear();
    take_preparation(state, std::move(prepared));
    auto walked = co_await walk_lines(state, lines, &prefixes, stop);
    if (!walked) co_return std::unexpected(std::move(walked.error()));
    auto judged = co_await finish_working(state);
    complete_kept_prefix(&prefixes, state);
    prefixes.ended.emplace(std::move(state));
    co_return judged;
  }
  // Named, so nothing the judging reads is a temporary across its awaits.
  const std::optional<std::string> no_answer;
  const std::vector<std::string> no_facts;
  const std::vector<PageSentence> no_sentences;
  co_return co_await judge_from_start(notation, lines, std::move(prepared), no_answer, no_facts, no_sentences,
                                      &prefixes, stop);
}

}  // namespace kelvra::app
