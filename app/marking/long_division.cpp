/*
 * Judges a line as the result of a division with remainder. judge_division_line picks the thread
 * the line belongs to, gathers dividend, divisor, quotient and remainder from the line and that
 * thread, has them checked exactly and records them. When the dividend and divisor came from the
 * thread, the result is also compared with the thread's latest item and recorded as a step, and
 * only then is the division's own verdict written over the step's. A line that yields no such four
 * numbers is tried as a proof of the line before, which in turn uses long_division_slip to
 * describe a disproved division.
 */
#include "app/marking/long_division.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/marking_json.h"
#include "app/marking/cases_and_roots.h"
#include "app/marking/line_proof.h"
#include "app/marking/document_questions.h"
#include "app/marking/working_step.h"
#include "app/reading/written_lines.h"
#include "core/json/codec.h"
#include "core/rational.h"
#include "core/slips/catalogue.h"
#include "core/slips/long_division_slips.h"
#include "core/undoing/division_remainder.h"
#include "core/undoing/undoing.h"

namespace kelvra::app {

namespace {

// The four numbers of one division, and the thread they were read in when
// the dividend and divisor came from an earlier line.
struct DivisionFacts {
  core::BoundedRational dividend;
  core::BoundedRational divisor;
  core::BoundedRational quotient;
  core::BoundedRational remainder;
  // Empty when the line wrote its own division; the line is then neither recorded as a step nor
  // put into a thread here.
  std::optional<std::size_t> thread;
};

// The slip with its values and its right answer, the quotient and the
// remainder of the values.
core::JsonBox division_slip_value(std::string_view kind, const std::vector<core::SlipSlot>& slots) {
  MarkerSlip slip{std::string(kind), std::nullopt, {}};
  // Should a slot name occur twice, the later value replaces the earlier one.
  for (const core::SlipSlot& slot : slots) slip.values.insert_or_assign(std::string(slot.name), slot.value);
  const auto quotient = slip.values.find("quotient");
  const auto remainder = slip.values.find("remainder");
  slip.right = division_right_answer(quotient != slip.values.end() ? quotient->second : std::string(),
                                     remainder != slip.values.end() ? remainder->second : std::string("0"));
  return core::write_json_box(slip);
}

// The numbers are kept as text, and statement_of_division_record reads them back under the same
// four keys when the next line is a proof. A change to this form has to be matched there, or such
// proofs lose their statement.
core::JsonBox division_record(const DivisionFacts& facts, bool large) {
  return core::write_json_box(DivisionNote{core::format_fraction_text(facts.dividend),
                                           core::format_fraction_text(facts.divisor), large,
                                           core::format_fraction_text(facts.quotient),
                                           core::format_fraction_text(facts.remainder)});
}

// The quotient and remainder as one number: 3 + 2/5.
std::string mixed_number_text(const DivisionFacts& facts) {
  // The remainder is written out even when it is 0: quotient 4, remainder 0 and divisor 5 give "4
  // + 0/5".
  return core::format_fraction_text(facts.quotient) + " + " + core::format_fraction_text(facts.remainder) + "/" +
         core::format_fraction_text(facts.divisor);
}

// The thread of a joined line, else the most recent one.
std::optional<std::size_t> division_thread_of_line(const JudgingState& state) {
  if (auto joined = find_joined_thread(state.lines, state.line_threads, state.index)) return joined;
  // No thread has been opened yet, so only a line that writes its own division can still be judged
  // as one.
  if (state.recent_threads.empty()) return std::nullopt;
  return state.recent_threads.back();
}

void give_division_verdict(LineVerdict& mark, const DivisionFacts& facts, const core::DivisionVerdict& check) {
  if (std::holds_alternative<core::division_verdict::Correct>(check)) {
    mark.verdict = "ok";
    return;
  }
  mark.verdict = "wrong";
  // In 17 : 5 = 2, resto 7 the value is right, as 2 × 5 + 7 = 17, yet 7 is not smaller than 5. A
  // slip, steps or rule left by the recorded step would not describe that mistake, so they are
  // cleared.
  if (std::holds_alternative<core::division_verdict::RemainderNotSmaller>(check)) {
    mark.slip = nullptr;
    mark.steps = nullptr;
    mark.rule.reset();
  } else if (std::holds_alternative<core::division_verdict::QuotientZero>(check)) {
    // Replaces the slip the step may have left; a wrong result of any other kind keeps what the
    // verdict already holds.
    mark.slip = long_division_slip(facts.dividend, facts.divisor, facts.quotient, facts.remainder).value_or(nullptr);
  }
}

// The facts of a line that writes its quotient and remainder after the
// division or under the thread's division, or the dividend as a product of
// the latest division.
std::optional<DivisionFacts> division_facts_of_line(std::optional<core::RemainderClaim> claim,
                                                    std::string_view expression,
                                                    const std::optional<std::size_t>& thread,
                                                    const std::optional<DivisionStatement>& latest,
                                                    const std::optional<DivisionStatement>& statement) {
  if (claim) {
    // A division on the line itself takes precedence over the thread's, and the empty thread marks
    // the line as standing alone.
    if (claim->division) {
      return DivisionFacts{std::move(claim->division->first), std::move(claim->division->second),
                           std::move(claim->quotient), std::move(claim->remainder), std::nullopt};
    }
    if (!statement) return std::nullopt;
    return DivisionFacts{statement->dividend, statement->divisor, std::move(claim->quotient),
                         std::move(claim->remainder), thread};
  }
  if (!latest) return std::nullopt;
  auto product = core::read_division_undoing(expression, latest->dividend, latest->divisor);
  if (!product) return std::nullopt;
  return DivisionFacts{latest->dividend, latest->divisor, std::move(product->quotient), std::move(product->remainder),
                       thread};
}

}  // namespace

std::optional<core::JsonBox> long_division_slip(const core::BoundedRational& dividend,
                                                const core::BoundedRational& divisor,
                                                const core::BoundedRational& quotient,
                                                const core::BoundedRational& remainder) {
  // The check is run again here, so a caller that holds only the four numbers, such as the proof
  // stage, can ask for the slip.
  const core::DivisionVerdict check = core::check_division_with_remainder(dividend, divisor, quotient, remainder);
  if (const auto* zero = std::get_if<core::division_verdict::QuotientZero>(&check)) {
    // The check gives QuotientZero only for four whole numbers.
    const core::LongDivision division{*core::rational_as_natural(dividend), *core::rational_as_natural(divisor),
                                      zero->quotient, *core::rational_as_natural(remainder)};
    // The division carries the right quotient found by the check, and the written one is passed
    // beside it: 205 and 25 for 1025 ÷ 5 = 25.
    return division_slip_value(core::slip_code(core::Slip::QuotientZero),
                               core::division_slip_slots(division, *core::rational_as_natural(quotient)));
  }
  const auto divided = core::divide_with_remainder(dividend, divisor);
  // Three things must hold: the quotient is right, the written remainder is 0 and the true one is
  // not. 17 ÷ 5 = 3 with remainder 0 qualifies, as 2 is left over; 20 ÷ 5 = 4 with remainder 0
  // does not, as nothing was dropped.
  if (!divided || quotient != divided->quotient || !core::rational_is_zero(remainder) ||
      core::rational_is_zero(divided->remainder)) {
    return std::nullopt;
  }
  // These dereferences depend on divide_with_remainder giving a result only for whole numbers.
  const core::LongDivision division{*core::rational_as_natural(dividend), *core::rational_as_natural(divisor),
                                    *core::rational_as_natural(divided->quotient),
                                    *core::rational_as_natural(divided->remainder)};
  return division_slip_value(core::slip_code(core::Slip::RemainderDropped),
                             core::division_slip_slots(division, std::nullopt));
}

std::optional<DivisionStatement> read_division_statement_line(const std::vector<WrittenLine>& lines,
                                                              std::size_t line_index, const core::Notation& notation) {
  // An index past the end gives none instead of reading outside the list.
  if (line_index >= lines.size()) return std::nullopt;
  auto operation = core::read_number_operation_text(written_line_to_expression(lines[line_index].text, notation));
  if (!operation || operation->op != core::OperationKind::Divide) return std::nullopt;
  return DivisionStatement{std::move(operation->first), std::move(operation->second)};
}

Task<Result<bool>> judge_division_line(JudgingState& state) {
  // There is no earlier line to take a division from, and the proof stage called below needs an
  // index of at least 1.
  if (state.index == 0) co_return false;
  const core::Notation& notation = state.context.notation;
  const std::optional<std::size_t> thread = division_thread_of_line(state);
  std::optional<DivisionStatement> latest;
  std::optional<DivisionStatement> statement;
  if (thread) {
    const WorkingThread& found = state.threads[*thread];
    latest = read_division_statement_line(state.lines, found.latest_line, notation);
    // The opening is a fallback for a thread that has moved on: once 17 ÷ 5 has been followed by
    // 3.4, a line "3, resto 2" still finds 17 and 5 there. latest stays empty in that case, so the
    // product reading and the plain-number test below do not apply.
    statement = latest ? latest : read_division_statement_line(state.lines, found.opening_line, notation);
  }

  auto claim = core::read_remainder_claim(state.line().text);
  // A quotient and remainder with no division to belong to cannot be checked, so the line is
  // settled with a code alone.
  if (claim && !claim->division && !statement) {
    state.verdict().code = "remainder_without_division";
    co_return true;
  }
  std::optional<DivisionFacts> facts =
      division_facts_of_line(std::move(claim), state.expression, thread, latest, statement);
  if (!facts) {
    // A plain number right under a division, such as 3.4 under 17 ÷ 5, is a result rather than a
    // proof, so it is left unsettled.
    if (latest && core::read_number_text(state.expression)) co_return false;
    co_return co_await judge_proof_of_line_before(state);
  }

  const core::DivisionVerdict check =
      core::check_division_with_remainder(facts->dividend, facts->divisor, facts->quotient, facts->remainder);
  // Written before the comparison below, so the record is there even when that comparison ends the
  // judging early.
  state.verdict().remainder =
      division_record(*facts, std::holds_alternative<core::division_verdict::RemainderNotSmaller>(check));

  if (facts->thread) {
    const std::size_t used = *facts->thread;
    std::string mixed = mixed_number_text(*facts);
    RelationAnswer relation = co_await check_equivalent(state.context, state.threads[used].latest_item, mixed);
    // Only a decided comparison can be recorded as a step. Any other outcome passes its code to
    // the line, which then gets no division verdict and does not join the thread.
    if (relation.outcome != "refuted" && relation.outcome != "established") {
      state.verdict().code = std::move(relation.code);
      co_return true;
    }
    // Named, not a temporary of the co_await expression: GCC 12 frees such
    // a temporary's members twice.
    const WorkingStepRequest request{.lines = state.lines,
                                     .marks = state.verdicts,
                                     .outcome = std::move(relation.outcome),
                                     .expression = std::move(mixed),
                                     .index = state.index,
                                     .context = state.context,
                                     .thread = state.threads[used],
                                     .record = std::move(relation.record)};
    auto judged = co_await judge_working_step(request);
    if (!judged) co_return std::unexpected(std::move(judged.error()));
    // A step the full document refused leaves the line too long to
    // judge; the division's verdict must not cover that.
    if (state.verdict().code == kTooLongCode) co_return true;
    // The line joins the thread only once its step has been recorded; the early returns above
    // leave both the recency list and the map unchanged.
    move_to_recent(state, used);
    state.line_threads[state.index] = used;
  }

  give_division_verdict(state.verdict(), *facts, check);
  co_return true;
}

}  // namespace kelvra::app
