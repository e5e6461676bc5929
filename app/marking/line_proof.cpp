/*
 * Works out which operation and outcome the line before stands for, has the current line checked
 * as undoing it, and writes the result into the verdicts. The statement comes from the earlier
 * verdict's division record, else from that line's own equation, else from the operation that
 * opened its thread. Two verdicts can change: the current line's, and that of the line before when
 * it was only given. A current line with no written value goes on to be accepted as an item.
 */
#include "app/marking/line_proof.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/json/marking_json.h"
#include "app/marking/long_division.h"
#include "app/marking/document_items.h"
#include "app/reading/written_lines.h"
#include "core/json/codec.h"
#include "core/json/member_lookups.h"
#include "core/undoing/division_remainder.h"

namespace kelvra::app {

namespace {

// The operation and outcome a proof must undo.
struct ProvedStatement {
  core::NumberOperation operation;
  // Holds either one number or a quotient with its remainder, so code that uses it has to test
  // which one is there.
  core::OperationOutcome outcome;
};

std::string_view proof_operation_name(core::OperationKind kind) {
  switch (kind) {
    case core::OperationKind::Add:
      return "addition";
    case core::OperationKind::Subtract:
      return "subtraction";
    case core::OperationKind::Multiply:
      return "multiplication";
    case core::OperationKind::Divide:
      return "division";
  }
  // Reached only by a value outside the four kinds above.
  return "addition";
}

std::optional<core::BoundedRational> whole_number_of_record(const nlohmann::json& record, std::string_view key) {
  const std::string* text = core::json_text_member(record, key);
  if (text == nullptr) return std::nullopt;
  // The entry is read as a numerator over 1, so "17" becomes 17/1; text that cannot be read that
  // way gives none.
  auto value = core::rational_from_parts(*text, "1");
  if (!value) return std::nullopt;
  return std::move(*value);
}

// The division a long-division line before was judged as, from its division
// record; none when an entry is missing or not a whole number.
std::optional<ProvedStatement> statement_of_division_record(const nlohmann::json& record) {
  auto dividend = whole_number_of_record(record, "dividend");
  auto divisor = whole_number_of_record(record, "divisor");
  auto quotient = whole_number_of_record(record, "quotient");
  auto remainder = whole_number_of_record(record, "remainder");
  if (!dividend || !divisor || !quotient || !remainder) return std::nullopt;
  return ProvedStatement{core::NumberOperation{std::move(*dividend), std::move(*divisor), core::OperationKind::Divide},
                         core::QuotientWithRemainder{std::move(*quotient), std::move(*remainder)}};
}

std::optional<ProvedStatement> statement_of_line_before(const JudgingState& state, std::size_t before) {
  // The record comes first because the text may not be enough: "3, resto 2" names neither dividend
  // nor divisor, while its record holds all four numbers.
  if (const auto& record = state.verdicts[before].remainder) return statement_of_division_record(*record);
  const std::string expression = written_line_to_expression(state.lines[before].text, state.context.notation);
  auto fact = core::read_operation_equation(expression);
  if (!fact) fact = statement_from_thread_opening(state, before);
  if (!fact) return std::nullopt;
  return ProvedStatement{std::move(fact->operation), std::move(fact->result)};
}

core::JsonBox proof_record(const core::UndoingCheck& proof, std::size_t before, const core::Notation& notation) {
  const core::NumberOperation& undoing = proof.match.undoing;
  ProofNote note;
  // Set only when the undoing also adds a number, as the 2 in 3 × 5 + 2; for 17 − 5 it stays
  // empty.
  if (proof.match.added) note.added = core::rational_to_decimal_text(*proof.match.added, notation);
  note.confirms = proof.confirms;
  note.expected = core::rational_to_decimal_text(proof.match.expected, notation);
  note.first = core::rational_to_decimal_text(undoing.first, notation);
  note.gives = core::rational_to_decimal_text(proof.gives, notation);
  note.of = before;
  note.operation = proof_operation_name(undoing.op);
  note.second = core::rational_to_decimal_text(undoing.second, notation);
  return core::write_json_box(note);
}

// A proof that does not give back what the line before started from shows
// that line wrong, when it was taken as given.
void mark_line_before_disproved(LineVerdict& before, const ProvedStatement& statement) {
  // A verdict reached by other means stands; only a line that nothing had confirmed or refuted is
  // lowered.
  if (before.verdict != "given") return;
  before.verdict = "wrong";
  if (statement.operation.op != core::OperationKind::Divide) return;
  const auto* with_remainder = std::get_if<core::QuotientWithRemainder>(&statement.outcome);
  // A plain quotient counts as having remainder 0, so 1025 ÷ 5 = 25 is examined as quotient 25,
  // remainder 0, and gets the slip of the lost zero with 205 as its right answer.
  const core::BoundedRational quotient =
      with_remainder ? with_remainder->quotient : std::get<core::BoundedRational>(statement.outcome);
  const core::BoundedRational remainder = with_remainder ? with_remainder->remainder : core::rational_zero();
  before.slip = long_division_slip(statement.operation.first, statement.operation.second, quotient, remainder)
                    .value_or(nullptr);
}


}  // namespace

std::optional<core::NumberFact> statement_from_thread_opening(const JudgingState& state, std::size_t line_before) {
  const core::Notation& notation = state.context.notation;
  auto number = core::read_number_text(written_line_to_expression(state.lines[line_before].text, notation));
  if (!number) return std::nullopt;
  // A line that went into no thread has no opening to take an operation from.
  const auto thread = state.line_threads.find(line_before);
  if (thread == state.line_threads.end()) return std::nullopt;
  const std::size_t opening = state.threads[thread->second].opening_line;
  auto operation = core::read_number_operation_text(written_line_to_expression(state.lines[opening].text, notation));
  if (!operation) return std::nullopt;
  return core::NumberFact{std::move(*operation), std::move(*number)};
}

Task<Result<bool>> judge_proof_of_line_before(JudgingState& state) {
  // The index is unsigned and would wrap at 0; judge_division_line returns for the first line
  // before it gets here.
  const std::size_t before = state.index - 1;
  const std::optional<ProvedStatement> statement = statement_of_line_before(state, before);
  // Both early answers of false come before any verdict is touched, so the line is left as it was
  // for whatever judges it next.
  if (!statement) co_return false;
  const auto proof = core::check_undoing_line(statement->operation, statement->outcome, state.expression);
  if (!proof) co_return false;

  state.verdict().proof = proof_record(*proof, before, state.context.notation);
  if (!proof->confirms && proof->written_value != core::WrittenValue::Differs) {
    mark_line_before_disproved(state.verdicts[before], *statement);
  }
  switch (proof->written_value) {
    case core::WrittenValue::Differs:
      state.verdict().verdict = "wrong";
      co_return true;
    case core::WrittenValue::Equal:
      state.verdict().verdict = "ok";
      co_return true;
    case core::WrittenValue::Absent:
      break;
  }
  auto accepted = co_await accept_expression_item(state.context, state.expression);
  if (!accepted) co_return std::unexpected(std::move(accepted.error()));
  if (const auto* item = std::get_if<ItemAccepted>(&*accepted)) {
    state.verdict().verdict = "given";
    // The verdict names the thread by the line that opens it, whereas line_threads, filled by
    // open_thread, holds its position in state.threads; the two numbers can differ.
    state.verdict().thread = state.index;
    // A bare proof accepted as an item opens a thread of its own.
    open_thread(state, thread_opened_on_line(state, item->item, false, true));
  } else {
    // The line still counts as settled and keeps its proof record, but it opens no thread.
    state.verdict().code = "interpretation_needed";
  }
  co_return true;
}

}  // namespace kelvra::app
