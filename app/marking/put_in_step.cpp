/*
 * Judges a line that follows from an earlier one by replacing symbols with values. A stated
 * trigonometric value is recognised first and remembered as a premise for later lines. Otherwise
 * the symbols that vanished between the two lines are looked up among the premises. When all have
 * a value, it is put into the earlier text and the result is checked against the current line.
 * When some have none, the step is explained by solving for the symbol or by naming it, provided
 * no known slip explains the line. A step that fits none of this gives PutInNothing.
 */
#include "app/marking/put_in_step.h"

#include <algorithm>
#include <utility>

#include "app/marking/document_items.h"
#include "app/marking/document_questions.h"
#include "app/reading/written_lines.h"
#include "core/put_in/put_in_solver.h"
#include "core/put_in/trig_names.h"
#include "core/slips/candidate_checks.h"

namespace kelvra::app {

namespace {

// The premise counts from the line after its own: stated at index 2, it starts at 3, so collecting
// for index 2 leaves it out and for index 3 takes it in.
MarkerPremise stated_premise(const TrigCaseStep& stated, std::uint64_t index) {
  return MarkerPremise{stated.symbol, stated.value, line_premise_note(index), index + 1, false};
}

PutInStepAnswer put_in_value_answer(std::vector<PutInEntry> entries) {
  return PutInValue{"value_put_in", std::move(entries)};
}

PutInStepAnswer stated_value_answer(const core::PutInKey& symbol, const std::string& value, std::uint64_t index,
                                    const core::Notation& notation) {
  return PutInValue{"value_stated",
                    {PutInEntry{core::format_trig_name(symbol, notation), value, line_premise_note(index), false}}};
}

// Every symbol passed in must have a premise, as at() does not make up a missing one. The caller
// ensures this by coming here when no symbol is unknown.
std::vector<PutInEntry> premise_put_in_entries(const std::vector<core::PutInKey>& missing,
                                               const UsablePremises& premises, const core::Notation& notation) {
  std::vector<PutInEntry> entries;
  for (const core::PutInKey& symbol : missing) {
    const MarkerPremise& premise = premises.at(symbol);
    entries.push_back(
        PutInEntry{core::format_trig_name(symbol, notation), premise.value, premise.note, premise.usable});
  }
  return entries;
}

PutInStepAnswer new_check_answer(RelationAnswer checked, ItemRef item, std::vector<PutInEntry> entries) {
  return PutInNewCheck{std::move(checked.outcome), std::move(item), std::move(checked.record), std::move(entries)};
}

// The symbol's values that the current line puts in, when the earlier
// expression equals the current one for them; none when the step is no such
// equation (the line gets no put-in result).
std::optional<std::vector<PutInEntry>> solved_put_in_entries(std::string_view earlier, std::string_view current,
                                                             const core::PutInKey& symbol,
                                                             const core::Notation& notation) {
  const core::PutInSolveOutcome solved = core::solve_put_in_equation(earlier, current, symbol);
  if (std::holds_alternative<core::put_in_solve::NotApplicable>(solved)) return std::nullopt;
  std::vector<PutInEntry> entries;
  const std::string name = core::format_trig_name(symbol, notation);
  // Several solutions give several entries under the same name. Any other outcome that still
  // applies gives one entry with the name and no value.
  if (const auto* values = std::get_if<core::put_in_solve::Values>(&solved)) {
    for (const std::string& value : values->latex) entries.push_back(PutInEntry{name, value, nullptr, true});
  } else {
    entries.push_back(PutInEntry{name, std::nullopt, nullptr, true});
  }
  return entries;
}

// Used when the values cannot be told apart: the entries say which symbols were replaced and leave
// the value and the note empty.
std::vector<PutInEntry> named_put_in_entries(const std::vector<core::PutInKey>& symbols,
                                             const core::Notation& notation) {
  std::vector<PutInEntry> entries;
  for (const core::PutInKey& symbol : symbols) {
    entries.push_back(PutInEntry{core::format_trig_name(symbol, notation), std::nullopt, nullptr, true});
  }
  return entries;
}

}  // namespace

UsablePremises collect_lines_up_to(const std::vector<MarkerPremise>& premises, std::uint64_t index) {
  UsablePremises usable;
  for (const MarkerPremise& premise : premises) {
    // The list is read in order and a later premise for the same symbol overwrites an earlier one,
    // so the value added last wins.
    if (premise.first_line <= index) usable.insert_or_assign(premise.letter, premise);
  }
  return usable;
}

// As a coroutine it holds on to references, so the lines, the item and the context must outlive
// the task; the expression is taken by value and moved in. An error comes back when the put-in
// item cannot be accepted, while a step that is merely not a put-in is an ordinary answer.
Task<Result<PutInStepAnswer>> judge_put_in_step(const std::vector<WrittenLine>& lines, std::uint64_t against,
                                                std::uint64_t index, std::string expression,
                                                const ItemRef& item, MarkerContext& context) {
  if (against >= lines.size() || index >= lines.size()) co_return PutInNothing{};
  const core::Notation& notation = context.notation;
  const std::string earlier = written_line_to_expression(lines[against].text, notation);

  // This comes before the symbols are compared because it ends the step with its own answer. It is
  // also where the step adds to the context's premises.
  if (auto stated = match_trig_case_step(earlier, expression)) {
    // Later lines may put the stated value in, this one may not.
    context.premises.push_back(stated_premise(*stated, index));
    co_return stated_value_answer(stated->symbol, stated->value, index, notation);
  }

  const auto earlier_symbols = core::put_in_item_keys(earlier);
  const auto current_symbols = core::put_in_item_keys(expression);
  if (!earlier_symbols || !current_symbols) co_return PutInNothing{};
  std::vector<core::PutInKey> missing;
  // Symbols are looked for in one direction: those that appear newly in the current line are not
  // considered here.
  for (const core::PutInKey& symbol : *earlier_symbols) {
    if (current_symbols->contains(symbol)) continue;
    // sen x gone while x is still written is no put-in of sen x.
    const bool letter_kept = current_symbols->contains(core::put_in_letter_key(symbol.letter));
    if (symbol.kind == core::PutInKey::Kind::Call && letter_kept) co_return PutInNothing{};
    missing.push_back(symbol);
  }

  const UsablePremises premises = collect_lines_up_to(context.premises, index);
  // A single symbol without a premise takes the whole step off the checking path, even if the
  // others have values.
  std::vector<core::PutInKey> unknown;
  for (const core::PutInKey& symbol : missing) {
    if (!premises.contains(symbol)) unknown.push_back(symbol);
  }

  // This also runs when no symbol is missing, with an empty set of values. With 2x + 1 earlier and
  // the premise x = 3, the 3 is put in for x and that text is checked against the current line.
  if (unknown.empty()) {
    core::PutInValues values;
    for (const core::PutInKey& symbol : missing) values.emplace(symbol, premises.at(symbol).value);
    std::optional<std::string> put_in = core::put_in_values(earlier, values);
    if (!put_in) co_return PutInNothing{};
    auto accepted = co_await accept_expression_item(context, std::move(*put_in));
    if (!accepted) co_return std::unexpected(std::move(accepted.error()));
    const auto* put_in_item = std::get_if<ItemAccepted>(&*accepted);
    // An expression that is not accepted as an item ends the step quietly, unlike the error passed
    // on above.
    if (put_in_item == nullptr) co_return PutInNothing{};
    RelationAnswer checked = co_await check_equivalent(context, put_in_item->item, expression);
    // Any outcome other than these two settles nothing, so it must not be reported as a check of
    // the put-in.
    if (checked.outcome != "refuted" && checked.outcome != "established") co_return PutInNothing{};
    co_return new_check_answer(std::move(checked), put_in_item->item,
                               premise_put_in_entries(missing, premises, notation));
  }

  // From here on the earlier expression is set equal to the current one, which makes sense only
  // when neither already holds a relation.
  if (relation_pattern_matches(expression) || relation_pattern_matches(earlier)) co_return PutInNothing{};
  // Letters that cancel (x^2 + 5 - x*x) leave one value, which no value put
  // in for them changes: the line is judged against that value.
  if (core::put_in_keys_cancel(earlier)) co_return PutInNothing{};
  // The plus-minus sign is looked for in the line as written, not in the converted expression.
  const bool formula = core::has_plus_minus_and_division(lines[index].text);
  auto slip = co_await find_line_slip(context, item, expression, "equivalent", formula);
  // A recognised slip takes precedence; without this stop, a mistaken line could be explained as
  // some value put in.
  if (slip) co_return PutInNothing{};

  // Both counts must be one. With 2x + 1 earlier and 7 now, x is solved from 2x + 1 = 7 as 3. With
  // x + y earlier, 5 now and a premise for x alone, two symbols are missing, so y is named without
  // a value.
  if (unknown.size() == 1 && missing.size() == 1) {
    auto solved = solved_put_in_entries(earlier, expression, unknown.front(), notation);
    if (!solved) co_return PutInNothing{};
    co_return put_in_value_answer(std::move(*solved));
  }
  co_return put_in_value_answer(named_put_in_entries(unknown, notation));
}

}  // namespace kelvra::app
