#include "app/marking/working_step.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/marking/cases_and_roots.h"
#include "app/marking/lost_roots.h"
#include "app/marking/offered_answers.h"
#include "app/marking/put_in_step.h"
#include "app/marking/substitution_stage.h"
#include "app/marking/document_questions.h"
#include "app/marking/step_evidence.h"
#include "app/marking/witness_report.h"
#include "app/reading/written_lines.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/slips/candidate_checks.h"
#include "core/slips/catalogue.h"
#include "core/wire/steps_json.h"

namespace kelvra::app {

namespace {

// The cases evidence of a line written with "∨" against the line it was
// checked against, its links checked against the item, as the line's
// evidence writes it.
Task<core::JsonBox> checked_cases_evidence(MarkerContext& context, const ItemRef& item, const std::string& against_text,
                                           const std::string& cases, bool mark_failed_link) {
  const std::string against = written_line_to_expression(against_text, context.notation);
  std::optional<core::StepChain> evidence = cases_step_evidence(against, cases, context.notation);
  if (!evidence) co_return nullptr;
  if (mark_failed_link) evidence->failed = evidence->links.empty() ? 0 : evidence->links.size() - 1;
  // A right line's cases were just established against the item: its own
  // link is not asked again.
  std::optional<core::StepChain> checked = co_await check_small_step_links(
      context, item, std::move(*evidence), mark_failed_link ? std::string_view() : std::string_view(cases));
  if (!checked) co_return nullptr;
  co_return core::write_json_box(*checked);
}

// Whether a line holds at the witness, as its evaluation there says; none
// when it was not evaluated.
std::optional<bool> check_holds(const RelationCheck& check) {
  if (check.holds) return check.holds;
  if (check.undefined) return false;
  const std::string* numerator = core::json_text_member(check.residual, "numerator");
  if (numerator == nullptr) return std::nullopt;
  return *numerator == "0";
}

// Whether the line above holds at the witness and the line does not.
bool narrows_at(const WitnessReport& witness) {
  return witness.solves == "above" || (check_holds(witness.above) == true && check_holds(witness.here) == false);
}

// A slip's right answer, taken from the line `against`, is offered only
// when it is the problem's own solution; else the slip goes out without
// one, as a slip whose right line is not known.
void withhold_answer_not_the_problems(const WorkingStepRequest& request, std::size_t against, nlohmann::json& slip) {
  const std::string* kind = core::json_text_member(slip, "kind");
  const std::string* right = core::json_text_member(slip, "right");
  if (kind == nullptr || right == nullptr || !slip_offers_answer(*kind)) return;
  const std::string offered = written_line_to_expression(*right, core::lookup_source_notation());
  if (offered_answer_is_problems(request.marks, request.lines, against, offered, request.context.notation)) return;
  core::json_put_member(slip, "right") = nullptr;
}

// How the line stands to the line above it, when both read.
std::optional<KeptBeyond> kept_beyond_line(const std::string& above_text, const std::string& expression,
                                           const core::Notation& notation) {
  const std::optional<core::ScalarItem> above = read_line_item(written_line_to_expression(above_text, notation));
  const std::optional<core::ScalarItem> here = above ? read_line_item(expression) : std::nullopt;
  if (!here) return std::nullopt;
  return kept_beyond(*above, std::vector<core::ScalarItem>{*here});
}

}  // namespace

Task<Result<StepRecording>> append_equivalent_step(MarkerContext& context, const ItemRef& item,
                                                   std::string conclusion) {
  const ItemNaming premise = item_naming_of(item);
  co_return co_await append_working_step_and_read(context, premise, std::move(conclusion), "equivalent");
}

Task<std::optional<std::string>> name_working_step(MarkerContext& context, const ItemRef& item,
                                                   std::string conclusion) {
  co_return co_await ask_step_name(context, item, std::move(conclusion));
}

Task<Result<void>> judge_working_step(const WorkingStepRequest& request) {
  MarkerContext& context = request.context;
  WorkingThread& thread = request.thread;
  LineVerdict& mark = request.marks[request.index];
  const WrittenLine& line = request.lines[request.index];
  ItemRef item = thread.latest_item;
  std::size_t against = thread.latest_line;
  std::string outcome = request.outcome;
  // The record whose witness a wrong line goes out with: the request's, or
  // the put-in check's.
  std::shared_ptr<const OperationRecord> record = request.record;
  const bool moved = thread.latest_line != thread.anchor_line;

  // A line refuted against a wrong line may still follow from the anchor,
  // or from the line the wrong one was written after.
  bool back_to_carried = false;
  if (outcome == "refuted" && moved) {
    RelationAnswer anchor = co_await check_equivalent(context, thread.anchor_item, request.expression);
    if (anchor.outcome == "established") {
      item = thread.anchor_item;
      against = thread.anchor_line;
      outcome = "established";
      mark.returns = true;
    } else if (thread.replaced && thread.replaced->second < request.index) {
      RelationAnswer before = co_await check_equivalent(context, thread.replaced->first, request.expression);
      if (before.outcome == "established") {
        item = thread.replaced->first;
        against = thread.replaced->second;
        outcome = "established";
        mark.returns = true;
        back_to_carried = request.marks[against].carried;
      }
    }
  }

  if (outcome == "refuted") {
    auto put_in = co_await judge_put_in_step(request.lines, against, request.index, request.expression, item, context);
    if (!put_in) co_return std::unexpected(std::move(put_in.error()));
    if (auto* check = std::get_if<PutInNewCheck>(&*put_in)) {
      outcome = check->outcome;
      item = std::move(check->item);
      record = std::move(check->record);
      mark.put_in = std::move(check->entries);
    } else if (auto* value = std::get_if<PutInValue>(&*put_in)) {
      mark.code = value->code;
      mark.put_in = value->entries;
      auto accepted = co_await accept_expression_item(context, request.expression);
      if (!accepted) co_return std::unexpected(std::move(accepted.error()));
      if (const auto* restarted = std::get_if<ItemAccepted>(&*accepted)) {
        thread.latest_item = restarted->item;
        thread.anchor_item = restarted->item;
        thread.latest_line = request.index;
        thread.anchor_line = request.index;
      }
      thread.checked = false;
      co_return Result<void>{};
    }
  }
  const bool has_put_in = mark.put_in.has_value();

  auto recorded = co_await append_equivalent_step(context, item, request.expression);
  if (!recorded) co_return std::unexpected(std::move(recorded.error()));
  if (const auto* refused = std::get_if<RefusedStep>(&*recorded)) {
    if (refused->error.code == kDocumentLimitCode) {
      mark = verdict_with_code(std::string(kTooLongCode));
      co_return Result<void>{};
    }
    co_return std::unexpected(marking_inconsistent_error(request.index, line, outcome, refused->error.code));
  }
  const RecordedStep& step = std::get<RecordedStep>(*recorded);
  // Any word but "refuted" takes the road of "established".
  const std::string asked = outcome == "refuted" ? outcome : std::string("established");
  if (step.outcome != outcome) {
    co_return std::unexpected(marking_inconsistent_error(request.index, line, outcome, step.outcome));
  }
  const ItemRef conclusion = step.conclusion;
  mark.against = against;
  mark.thread = thread.opening_line;

  std::optional<core::JsonBox> slip;
  if (asked == "refuted") {
    slip = co_await find_line_slip(context, item, request.expression, "equivalent",
                                      core::has_plus_minus_and_division(line.text));
  }
  const bool passes = context.has_facts && slip && is_negative_root_lost_slip(*slip);
  // A line that differs from the line above only where the working's first
  // line (given, or left unjudged but read) has no value narrows to (or
  // widens past) that line's domain: no witness there makes it wrong, and
  // a given first line holds its answer after the walk.
  const std::string first_expression = written_line_to_expression(request.lines.front().text, context.notation);
  const bool narrowed =
      asked == "refuted" && !passes && against != 0 && !request.marks.empty() &&
      (request.marks.front().verdict == "given" || request.marks.front().verdict == "unjudged") &&
      same_within_first_line(first_expression,
                             written_line_to_expression(request.lines[against].text, context.notation),
                             request.expression);

  std::optional<WitnessReport> refuting;
  if (asked == "refuted" && !passes && !narrowed) {
    refuting = co_await build_witness_report(context, item, conclusion, witness_of(record.get()));
  }
  // Below a first line the marker could not read, a line taken as given may
  // have dropped that line's domain, which a later line puts back: a value
  // the line leaves out of the line above may be one where the first line
  // has no value. Nothing tells, so a line that keeps no value the line
  // above lacks is not wrong, and the answer it leads to rests on the
  // unread first line; one that keeps such a value is wrong for it.
  bool left_to_unread = false;
  if (refuting && against != 0 && !has_put_in && narrows_at(*refuting) &&
      first_line_unread(request.marks, first_expression)) {
    if (std::optional<KeptBeyond> beyond =
            kept_beyond_line(request.lines[against].text, request.expression, context.notation)) {
      left_to_unread = beyond->within;
      if (beyond->witness) refuting = std::move(beyond->witness);
    }
  }
  // An answer that keeps only some of the solutions of the line above
  // lost the others.
  const bool above_solves = refuting && narrows_at(*refuting);

  if (asked == "refuted" && !passes && !narrowed && !left_to_unread) {
    mark.verdict = "wrong";
    const nlohmann::json& witness = witness_of(record.get());
    mark.witness = std::move(refuting);
    const std::string above_expression = written_line_to_expression(request.lines[against].text, context.notation);
    if (!slip && !mark.put_in && above_solves) {
      slip = root_lost_by_answer(request.lines[against].text, above_expression, request.expression, witness);
      if (!slip) {
        slip = solution_lost_by_answer(request.lines[against].text, above_expression, line.text, request.expression);
      }
    }
    if (!slip && !mark.put_in && mark.witness) {
      slip = excluded_value_brought_in(above_expression, request.expression, *mark.witness);
    }
    if (!slip && !mark.put_in && mark.witness) {
      slip = monotone_step_slip(above_expression, request.expression, *mark.witness);
    }
    // A value the condition after the equation leaves out, kept, is what
    // the line got wrong, whatever else its values look like.
    if (mark.witness) {
      if (auto kept = excluded_by_condition(context, request.expression, *mark.witness)) {
        slip = std::move(kept);
      }
    }
    if (slip) withhold_answer_not_the_problems(request, against, **slip);
    if (slip) mark.slip = *slip;
    if (!slip && !mark.put_in) {
      mark.angle = angle_value_by_answer(above_expression, request.expression, context.notation);
    }
    const std::string* right = slip ? core::json_text_member(*slip, "right") : nullptr;
    const std::string* kind = slip ? core::json_text_member(*slip, "kind") : nullptr;
    const bool excluded_kept = kind != nullptr && *kind == core::slip_code(core::Slip::ExcludedKept);
    if (right != nullptr && !excluded_kept) {
      const std::string right_text = *right;
      if (right_text.find(kOrSignText) != std::string::npos) {
        mark.steps = co_await checked_cases_evidence(context, item, request.lines[against].text, right_text, true);
      } else {
        const std::string right_expression = written_line_to_expression(right_text, core::lookup_source_notation());
        mark.steps = (co_await find_small_steps(context, item, right_expression, request.expression)).value_or(nullptr);
      }
    }
    mark.worth = (co_await solve_or_expand(context, conclusion, relation_pattern_matches(request.expression)))
                     .value_or(nullptr);
    const bool after_wrong = thread.latest_line < request.marks.size() &&
                             request.marks[thread.latest_line].verdict == "wrong";
    if (!after_wrong && thread.latest_line != thread.anchor_line) {
      thread.replaced = std::pair(thread.latest_item, thread.latest_line);
    } else if (!after_wrong) {
      thread.replaced.reset();
    }
    thread.latest_item = conclusion;
    thread.latest_line = request.index;
    thread.checked = true;
    co_return Result<void>{};
  }

  mark.verdict = "ok";
  if (!passes && !has_put_in && !narrowed && !left_to_unread) {
    // The cases as the checker read them: a line written with words or as a
    // set shows its "∨" only once read.
    if (request.expression.find(kOrSignText) != std::string::npos) {
      mark.steps =
          co_await checked_cases_evidence(context, item, request.lines[against].text, request.expression, false);
    } else {
      mark.rule = co_await name_working_step(context, item, request.expression);
      mark.steps = (co_await find_small_steps(context, item, request.expression, std::nullopt)).value_or(nullptr);
    }
  }
  thread.latest_item = conclusion;
  thread.latest_line = request.index;
  thread.replaced.reset();
  if ((!mark.returns && moved) || back_to_carried) {
    mark.carried = true;
  } else {
    thread.anchor_item = conclusion;
    thread.anchor_line = request.index;
  }
  thread.checked = true;
  co_return Result<void>{};
}

}  // namespace kelvra::app
