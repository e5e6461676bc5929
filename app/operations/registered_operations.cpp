/*
 * Runs a mathematical operation on an item of a document and returns an OperationRecord holding
 * the answer or a diagnostic. run_registered_operation takes a whole request, resolves its item
 * and context, accepts the operation's id and version, and dispatches to a helper; the typed
 * questions reach the same helpers for the item they name. A Result error means no record was
 * made, while a failed evaluation usually comes back as a record with a diagnostic. Identity
 * records and item evaluations can be kept in KeptIdentityChecks under one mutex. Records are
 * localised after the run and before they are kept, so a key must include the notation.
 */
#include "app/operations/registered_operations.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "app/foundation/request_readers.h"
#include "app/json/math_document_json.h"
#include "app/json/math_json.h"
#include "app/operations/both_sides_operations.h"
#include "app/operations/identity_checks.h"
#include "app/operations/line_checks.h"
#include "app/operations/operation_questions.h"
#include "app/operations/slip_finding.h"
#include "app/operations/small_steps_operation.h"
#include "app/scalar_items/evaluation.h"
#include "app/scalar_items/item_meaning.h"
#include "app/scalar_items/profile.h"
#include "app/store/receipts.h"
#include "core/algebra/scalar_solve_json.h"
#include "core/json/codec_value.h"
#include "core/json/json_key.h"
#include "core/json/member.h"
#include "core/latex.h"
#include "core/text/length_prefixed.h"
#include "core/value_json/rational_json.h"
#include "core/weigh.h"

namespace kelvra::app {

namespace {

// The working checker runs these; the profile does not list them.
constexpr std::array<std::string_view, 3> kCheckerOperationIds = {"find_slip", "name_step", "small_steps"};

// Given both for a wrong version and for an unknown id, so the text does not tell a caller which
// of the two was refused.
constexpr std::string_view kUnknownOperationMessage = "Choose a registered mathematical operation and version.";
// Shared by run_solve_operation and prepare_solve_question, so both routes refuse an expression in
// the same words.
constexpr std::string_view kSolveNeedsEquationMessage = "Solve requires an equation.";

template <std::size_t N>
bool operation_id_among(const std::array<std::string_view, N>& ids, std::string_view id) {
  for (std::string_view known : ids) {
    if (known == id) return true;
  }
  return false;
}

bool operation_version_is_one(const nlohmann::json& operation) {
  if (!operation.is_object()) return false;
  const auto found = operation.find("version");
  if (found == operation.end()) return false;
  // The JSON library stores parsed non-negative integers as unsigned but integers built from a
  // signed C++ value as signed, so a version of 1 can arrive in either form. Its integer test is
  // also true for unsigned numbers, hence the unsigned case comes first and is read at its own
  // width.
  if (found->is_number_unsigned()) return found->get<std::uint64_t>() == 1;
  if (found->is_number_integer()) return found->get<std::int64_t>() == 1;
  return false;
}

// The request's `arguments`; absent reads as null.
const nlohmann::json& operation_arguments(const ScalarOperationRequest& request) { return request.arguments; }

// A member of the request's `arguments`; absent (or no arguments) is null.
const nlohmann::json& operation_argument(const ScalarOperationRequest& request, std::string_view key) {
  return core::json_member_or_null(operation_arguments(request), key);
}

// Whether the compiled-in profile's catalogue has an operation `id`; its
// version is not looked at.
bool profile_has_operation_id(std::string_view id) {
  for (const ScalarProfileOperation& operation : read_scalar_algebra_profile().operations) {
    if (operation.id == id) return true;
  }
  return false;
}

// The solutions are already in the evaluation; this step only checks that the item is an equation
// and copies them into the record. An expression gives a request error, not a record with a
// diagnostic. The record is taken by value and handed back, as in the other run helpers.
Result<OperationRecord> run_solve_operation(const Item& item, const ScalarEvaluation& evaluation,
                                            OperationRecord record) {
  auto is_equation = scalar_meaning_is_equation(item);
  if (!is_equation) return std::unexpected(std::move(is_equation.error()));
  if (!*is_equation) return std::unexpected(invalid_request_error(kSolveNeedsEquationMessage));
  set_established_answer(record, "Complete solution set", "exactArithmetic",
                         core::write_json_box(evaluation.exact_solutions));
  record.original_side_checks = evaluation.verification;
  return record;
}

// Chooses one of the forms the evaluation already holds. The expanded form is plain text and needs
// no test, while the factored and completed-square forms are optional and may be absent for the
// item.
Result<OperationRecord> run_form_operation(const Item& item, const ScalarEvaluation& evaluation,
                                           std::string_view operation_id, OperationRecord record) {
  const core::Forms& forms = evaluation.result.forms;
  std::string shown = forms.expanded;
  std::string claim = "Expanded polynomial";
  if (operation_id != "expand") {
    // Any id other than "expand" and "factor" reads the completed square here, so callers must
    // pass one of the three form ids and nothing else.
    const std::optional<std::string>& form = operation_id == "factor" ? forms.factored : forms.completed_square;
    // A form that does not exist is an answer about the item, so it is recorded as a diagnostic
    // and the call still succeeds.
    if (!form) {
      set_operation_diagnostic(record, "form_unavailable", "This form is unavailable for the selected item and domain.");
      return record;
    }
    shown = *form;
    claim = "Equivalent form in the recorded domain";
  }
  // The result is built from the expanded text and the shown text together. For "expand" the two
  // are the same string; for "factor" the second is the factored form.
  auto result = build_form_result(item.scope_id, forms.expanded, shown);
  if (!result) return std::unexpected(std::move(result.error()));
  (*result)["form"] = operation_id;
  set_established_answer(record, std::move(claim), "polynomialIdentity", std::move(*result));
  return record;
}

// Separates two refusals: an item that is not an equation makes the request invalid, while an
// equation with a side that has no polynomial view gets a record with a diagnostic.
Result<OperationRecord> run_simplify_sides_operation(const Item& item, const ScalarEvaluation& evaluation,
                                                     OperationRecord record) {
  auto is_equation = scalar_meaning_is_equation(item);
  if (!is_equation) return std::unexpected(std::move(is_equation.error()));
  if (!*is_equation) {
    return std::unexpected(invalid_request_error("Simplify sides requires an equation."));
  }
  // Both sides must be present before either is dereferenced below, since the answer joins the two
  // expanded forms around an equals sign.
  if (!evaluation.left || !evaluation.right) {
    set_operation_diagnostic(record, "degree_unavailable", "One original side exceeds the current polynomial view.");
    return record;
  }
  set_established_answer(
      record, "Equivalent equation with simplified sides", "polynomialIdentity",
      nlohmann::json{{"kind", "statement"},
                     {"notation", evaluation.left->forms.expanded + " = " + evaluation.right->forms.expanded}});
  return record;
}

// Cannot fail as a call: without a value in the evaluation, the record says that an argument is
// needed, under an outcome of its own.
OperationRecord run_evaluate_operation(const ScalarEvaluation& evaluation, OperationRecord record) {
  if (!evaluation.evaluation) {
    record.outcome = "prerequisiteMissing";
    set_operation_diagnostic(record, "needs_context", "Supply an evaluation argument.");
    return record;
  }
  set_established_answer(record, "Exact value at the supplied argument", "exactArithmetic",
                         nlohmann::json{{"kind", "scalar"}, {"exact", core::wire_write_rational_value(*evaluation.evaluation)}});
  return record;
}

// Puts the candidate into the evaluated item and judges it by what is left over. The substitution
// is charged to the same count as the evaluation, so the two share one budget of work.
Result<OperationRecord> run_check_value_operation(const core::BoundedRational& candidate,
                                                  const ScalarEvaluation& evaluation, std::uint64_t& counter,
                                                  OperationRecord record) {
  auto substitution = build_substitution_record(evaluation, candidate, counter);
  if (!substitution) return std::unexpected(std::move(substitution.error()));
  // The numerator is compared as text: a residual of 0/1 gives true and one of 5/1 gives false. It
  // has to be read here, because the substitution is moved into the record by the next statement.
  const bool zero = (*substitution)["residual"]["numerator"] == "0";
  set_established_answer(record, "The candidate satisfies the equation or is a zero of the expression",
                         "exactArithmetic", std::move(*substitution));
  // Assigned after set_established_answer so that this verdict is the one that stands; a nonzero
  // residual turns the record into a refutation that still carries the substitution as its result.
  record.outcome = zero ? "established" : "refuted";
  return record;
}

// Solves a second item beside the first and records both solution values. No verdict on whether
// they agree is worked out here; the record carries the pair.
Result<OperationRecord> run_compare_operation(const MathDocumentState& state, const ScalarOperationRequest& request,
                                              const Item& item, const Context& context,
                                              const ScalarEvaluation& evaluation, std::uint64_t& counter,
                                              OperationRecord record) {
  auto other = find_document_item(state, item_naming_of(operation_argument(request, "otherItem")));
  if (!other) return std::unexpected(std::move(other.error()));
  // The second item is evaluated below in the first item's context, which is only meaningful when
  // both items name the same context version.
  if ((*other)->context_version_id != item.context_version_id) {
    return std::unexpected(invalid_request_error("Comparison requires the same recorded context."));
  }
  // Goes on with the count the first evaluation already charged, so the two evaluations together
  // must fit in one run's allowance.
  auto second = prepare_scalar_evaluation(**other, context, counter);
  if (!second) return std::unexpected(std::move(second.error()));
  set_established_answer(record, "Comparison in the same context", "exactArithmetic",
                         nlohmann::json{{"first", wire_write_equation_solution_value(evaluation)},
                                        {"second", wire_write_equation_solution_value(*second)}});
  return record;
}

// Reads the item's recorded meaning and nothing computed from it, so it can answer for an item
// whose evaluation would fail. run_registered_operation calls it before any evaluation is prepared
// for that reason.
Result<OperationRecord> run_explain_operation(const Item& item, const Context& context, OperationRecord record) {
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return std::unexpected(std::move(meaning.error()));
  set_established_answer(record, "Recorded meaning and context", "structuralInspection",
                         nlohmann::json{{"context", wire_write_context_value(context)},
                                        {"item", wire_write_item_value(item)},
                                        {"notation", core::scalar_item_to_latex(*meaning)}});
  return record;
}

// The arguments of an identity question: a text conclusion and no rule.
IdentityArguments identity_question_arguments(const IdentityQuestion& question) {
  IdentityArguments arguments;
  arguments.conclusion = question.conclusion;
  arguments.relation = question.relation;
  arguments.interval = question.interval;
  arguments.condition = question.condition;
  // A question without an answer flag is checked just as one whose flag is false.
  // identity_question_key still tells the two apart, so they are kept as separate records.
  arguments.answer = question.answer.value_or(false);
  return arguments;
}

// An item's evaluation prepared for a question on the document, and the
// work its preparation charged a run's fresh count.
struct KeptEvaluation {
  // Shared ownership lets a run go on using the evaluation after the lock is released.
  std::shared_ptr<const ScalarEvaluation> evaluation;
  // Charged again whenever the evaluation is handed out, so a run's count does not depend on
  // whether an earlier question prepared the item.
  std::uint64_t work = 0;
};

}  // namespace

// What is remembered between questions, shared by the threads that ask them. Both maps only grow,
// each up to its own limit: once a map is full, new results are still returned but no longer
// stored, and nothing is evicted. Stored values are reached through pointers to const, so a reader
// may hold one without the lock.
struct KeptIdentityChecks {
  // Guards both maps, and is held only to look up or to insert, not while a check or an evaluation
  // is worked out.
  std::mutex mutex;
  // Keyed by the text that kept_identity_key or plain_identity_key writes. The records are stored
  // already localised.
  std::unordered_map<std::string, std::shared_ptr<const OperationRecord>> records;
  // By item version id and context version id, each written once and never
  // changed: a question on an item prepared before takes its evaluation
  // without comparing the item's meaning again.
  std::unordered_map<std::string, KeptEvaluation> evaluations;
};

namespace {

// The item's evaluation in its context, charged to the run's fresh
// `counter`. With the checks a document keeps, one prepared for an earlier
// question is handed out again and charged the same work, as the
// preparation is a pure function of the item version and the context
// version (and of the assumptions' item versions they name).
Result<std::shared_ptr<const ScalarEvaluation>> share_item_evaluation(const MathDocumentState& state, const Item& item,
                                                                      const Context& context,
                                                                      std::uint64_t& counter) {
  KeptIdentityChecks* kept = state.kept_identity_checks.get();
  // A document that keeps no checks prepares the evaluation anew for each call.
  if (kept == nullptr) return share_constrained_scalar_evaluation(item, context, state.items, counter);
  std::string key;
  // The prefix marks where the item id ends. Without it the ids "ab" and "c" would join to the
  // same text as "a" and "bc", and one item would be given another's evaluation.
  core::append_length_prefixed(key, item.id);
  key.append(context.id);
  {
    // The lock ends with this block, before the preparation below, so a long preparation does not
    // hold up threads asking about other items.
    std::lock_guard lock(kept->mutex);
    if (const auto found = kept->evaluations.find(key); found != kept->evaluations.end()) {
      // The charge can fail even though the evaluation is at hand: a run that could not afford the
      // preparation gets an error here too.
      if (auto charged = core::charge_work(counter, found->second.work); !charged) {
        return std::unexpected(math_error_to_app_error(charged.error()));
      }
      return found->second.evaluation;
    }
  }
  // The work is the difference between the two readings: a count that goes from 0 to 40 during
  // preparation stores 40, and a later run that finds the entry has 40 added to its own count.
  const std::uint64_t before = counter;
  auto shared = share_constrained_scalar_evaluation(item, context, state.items, counter);
  // A failure is passed on and not stored, so the next question on this item tries the preparation
  // again.
  if (!shared) return shared;
  std::lock_guard lock(kept->mutex);
  // Another thread may have stored the same key since the lookup. emplace then leaves the earlier
  // entry in place, and this call returns the evaluation it prepared itself; both come from the
  // same item and context versions.
  if (kept->evaluations.size() < kKeptItemEvaluations) {
    kept->evaluations.emplace(std::move(key), KeptEvaluation{*shared, counter - before});
  }
  return shared;
}

// An empty check counts as not canceled, which is what the typed questions rely on when they pass
// {}. Cancellation is polled only where this is called, so a step already under way runs to its
// end before the cancellation is noticed.
Result<void> stop_when_canceled(const OperationCancelCheck& canceled) {
  if (canceled && canceled()) return std::unexpected(new_app_error("canceled", "The calculation was canceled."));
  return {};
}

// The record of the operation `id` once the item's evaluation is prepared:
// `run` with the evaluation, the run's count and the record, or, when the
// preparation fails, the record with the failure as its diagnostic.
template <typename Run>
Result<OperationRecord> run_on_item_evaluation(const MathDocumentState& state, const Item& item,
                                               const Context& context, std::string_view id,
                                               const OperationCancelCheck& canceled, Run&& run) {
  OperationRecord record = new_operation_record(item, context, id);
  std::uint64_t counter = 0;
  auto shared = share_item_evaluation(state, item, context, counter);
  // Asked before the preparation's result is looked at, so a canceled run ends in the "canceled"
  // error even when the preparation failed too, and no record is returned for it.
  if (auto going_on = stop_when_canceled(canceled); !going_on) return std::unexpected(std::move(going_on.error()));
  if (!shared) {
    // The failure becomes part of the answer: the caller receives a successful Result whose record
    // carries the diagnostic.
    set_operation_error_diagnostic(record, shared.error());
    return record;
  }
  // The evaluation is passed by reference, and the local pointer keeps it alive until `run`
  // returns. `run` must not hold on to that reference afterwards.
  return run(**shared, counter, std::move(record));
}

// As run_on_item_evaluation, with `run` answering a failure of its own;
// when the preparation fails softly the record, its diagnostic set, is still
// judged by `without`, the checks that need no evaluation.
template <typename Without, typename Run>
Result<OperationRecord> run_on_item_evaluation_or_without(const MathDocumentState& state, const Item& item,
                                                          const Context& context, std::string_view id,
                                                          const OperationCancelCheck& canceled, Without&& without,
                                                          Run&& run) {
  OperationRecord record = new_operation_record(item, context, id);
  std::uint64_t counter = 0;
  auto shared = share_item_evaluation(state, item, context, counter);
  if (auto going_on = stop_when_canceled(canceled); !going_on) return std::unexpected(std::move(going_on.error()));
  if (!shared) {
    set_operation_error_diagnostic(record, shared.error());
    // Only a soft failure goes on to `without`. After any other failure the record is returned at
    // once with the diagnostic just set.
    if (!is_soft_evaluation_failure(shared.error())) return record;
    if (auto decided = without(record); !decided) return std::unexpected(std::move(decided.error()));
    return record;
  }
  // Here `run` fills in the record by reference and returns only success or failure, unlike in
  // run_on_item_evaluation, where it takes the record and gives one back.
  if (auto ran = run(**shared, record, counter); !ran) return std::unexpected(std::move(ran.error()));
  return record;
}

// check_identity on the item in its context, the catalogue's check passed.
// An item whose evaluation fails softly is still judged by the checks that
// need none.
Result<OperationRecord> run_identity_check(const MathDocumentState& state, const Item& item, const Context& context,
                                           const IdentityArguments& arguments, const core::Notation& notation,
                                           const OperationCancelCheck& canceled) {
  // Two ways to judge the same arguments: the first callback runs after a soft failure and works
  // from the item and context alone, the second has the evaluation and the run's count.
  return run_on_item_evaluation_or_without(
      state, item, context, "check_identity", canceled,
      [&](OperationRecord& record) {
        return check_identity_without_evaluation(item, context, arguments, record, notation);
      },
      [&](const auto& evaluation, OperationRecord& record, std::uint64_t& counter) {
        return check_identity_operation(item, context, evaluation, arguments, record, counter, notation);
      });
}

// find_slip on the item in its context, as run_registered_operation runs it.
Result<OperationRecord> run_slip_check(const MathDocumentState& state, const Item& item, const Context& context,
                                       const SlipArguments& arguments, const core::Notation& notation,
                                       const OperationCancelCheck& canceled) {
  // Same shape as run_identity_check, except that finding a slip is not charged to the run's
  // count; only the preparation of the evaluation is.
  return run_on_item_evaluation_or_without(
      state, item, context, "find_slip", canceled,
      [&](OperationRecord& record) { return find_slip_without_evaluation(item, context, arguments, record, notation); },
      [&](const auto& evaluation, OperationRecord& record, std::uint64_t&) {
        return run_find_slip(item, context, evaluation, arguments, record, notation);
      });
}

// check_value at the question's candidate, as run_registered_operation runs it.
Result<OperationRecord> run_value_check(const MathDocumentState& state, const Item& item, const Context& context,
                                        const core::BoundedRational& candidate) {
  // The empty cancel check means this run is not interrupted once started.
  return run_on_item_evaluation(
      state, item, context, "check_value", {},
      [&](const ScalarEvaluation& evaluation, std::uint64_t& counter, OperationRecord record) {
        return run_check_value_operation(candidate, evaluation, counter, std::move(record));
      });
}

// small_steps on the item in its context; it needs no evaluation.
Result<OperationRecord> run_small_steps_check(const Item& item, const Context& context,
                                              const SmallStepsArguments& arguments, const core::Notation& notation) {
  OperationRecord record = new_operation_record(item, context, "small_steps");
  auto steps = name_small_steps_to_line(item, context, arguments, notation);
  // With no evaluation involved there is no diagnostic to record, so a failure to name the steps
  // is returned as an error and the new record is dropped.
  if (!steps) return std::unexpected(std::move(steps.error()));
  set_small_steps_answer(record, *steps);
  return record;
}

// name_step on the item in its context, once its evaluation is prepared.
Result<OperationRecord> run_name_step_check(const MathDocumentState& state, const Item& item, const Context& context,
                                            const NameStepArguments& arguments,
                                            const OperationCancelCheck& canceled) {
  // The evaluation itself is not used by the callback; its preparation acts as a gate. An item
  // that cannot be evaluated gets a record with the diagnostic, and run_name_step is not reached.
  return run_on_item_evaluation(state, item, context, "name_step", canceled,
                                [&](const ScalarEvaluation&, std::uint64_t&, OperationRecord record)
                                    -> Result<OperationRecord> {
                                  auto named = run_name_step(item, context, arguments, record);
                                  if (!named) return std::unexpected(std::move(named.error()));
                                  return record;
                                });
}

// `run` on the item a question names and its context, or why either is not
// found.
template <typename Run>
Result<OperationRecord> run_on_named_item(const MathDocumentState& state, const ItemNaming& naming, Run&& run) {
  // A record needs both the item and its context, so a failure to find either is an error and
  // `run` is not called.
  auto found = find_document_item(state, naming);
  if (!found) return std::unexpected(std::move(found.error()));
  auto found_context = find_item_context(state, **found);
  if (!found_context) return std::unexpected(std::move(found_context.error()));
  return run(**found, **found_context);
}

// check_identity on the item the question names, in the document's notation.
Result<OperationRecord> run_identity_question(const MathDocumentState& state, const IdentityQuestion& question,
                                              const core::Notation& notation) {
  return run_on_named_item(state, question.item, [&](const Item& item, const Context& context) {
    return run_identity_check(state, item, context, identity_question_arguments(question), notation, {});
  });
}

}  // namespace

// Looks through a catalogue given as JSON and tolerates odd entries: one that is not an object, or
// whose id is missing or not text, is passed over, and anything but an array has no operations.
// The version is not looked at.
bool catalogue_has_operation_id(const nlohmann::json& operations, std::string_view id) {
  if (!operations.is_array()) return false;
  for (const nlohmann::json& operation : operations) {
    if (!operation.is_object()) continue;
    const auto found = operation.find("id");
    // The type test must come before get_ref, which throws when the value is not a string.
    if (found != operation.end() && found->is_string() && found->get_ref<const std::string&>() == id) return true;
  }
  return false;
}

// The order of the steps decides which error a caller sees: cancellation first, then the item, its
// context, the id, the version and last whether the id is known. After that, the kind of typed
// arguments picks the helper for the checks, and the id picks it for the rest.
Result<OperationRecord> run_registered_operation(const MathDocumentState& state, const ScalarOperationRequest& request,
                                                 const core::Notation& notation, const OperationCancelCheck& canceled) {
  if (auto going_on = stop_when_canceled(canceled); !going_on) return std::unexpected(std::move(going_on.error()));
  auto found = find_document_item(state, request.naming);
  if (!found) return std::unexpected(std::move(found.error()));
  const Item& item = **found;
  auto found_context = find_item_context(state, item);
  if (!found_context) return std::unexpected(std::move(found_context.error()));
  const Context& context = **found_context;

  const nlohmann::json& operation = request.operation;
  auto id_text = require_text_field(operation, "id");
  if (!id_text) return std::unexpected(std::move(id_text.error()));
  const std::string& id = *id_text;
  if (!operation_version_is_one(operation)) return std::unexpected(invalid_request_error(kUnknownOperationMessage));
  // Either list is enough: the checker's own ids are tried first, and the profile is read only
  // when none of them matches.
  if (!operation_id_among(kCheckerOperationIds, id) && !profile_has_operation_id(id)) {
    return std::unexpected(invalid_request_error(kUnknownOperationMessage));
  }

  // From here the alternative held by typed_arguments chooses the route, not the id, so the
  // arguments must have been read for the operation that the request names. A request holding none
  // of the next four kinds falls through to the comparisons by id.
  if (const auto* arguments = std::get_if<IdentityArguments>(&request.typed_arguments)) {
    return run_identity_check(state, item, context, *arguments, notation, canceled);
  }
  if (const auto* arguments = std::get_if<SmallStepsArguments>(&request.typed_arguments)) {
    return run_small_steps_check(item, context, *arguments, notation);
  }
  if (const auto* arguments = std::get_if<NameStepArguments>(&request.typed_arguments)) {
    return run_name_step_check(state, item, context, *arguments, canceled);
  }
  if (const auto* arguments = std::get_if<SlipArguments>(&request.typed_arguments)) {
    return run_slip_check(state, item, context, *arguments, notation, canceled);
  }
  OperationRecord record = new_operation_record(item, context, id);
  // Has to stay above the evaluation, or an item that cannot be evaluated could not be explained
  // either.
  if (id == "explain") return run_explain_operation(item, context, std::move(record));

  // Starts from zero for each run and is then passed to the steps that do further work:
  // check_value, compare and the both-sides operations.
  std::uint64_t counter = 0;
  auto shared = share_item_evaluation(state, item, context, counter);
  if (auto going_on = stop_when_canceled(canceled); !going_on) return std::unexpected(std::move(going_on.error()));
  if (!shared) {
    set_operation_error_diagnostic(record, shared.error());
    return record;
  }
  // A plain pointer for the calls below; `shared` owns the evaluation and lives until this
  // function returns.
  const ScalarEvaluation* evaluation = shared->get();

  if (id == "solve") return run_solve_operation(item, *evaluation, std::move(record));
  if (id == "expand" || id == "factor" || id == "complete_square") {
    return run_form_operation(item, *evaluation, id, std::move(record));
  }
  if (id == "simplify_sides") return run_simplify_sides_operation(item, *evaluation, std::move(record));
  if (id == "evaluate") return run_evaluate_operation(*evaluation, std::move(record));
  if (id == "check_value") {
    auto candidate = core::wire_read_rational_struct_value(operation_argument(request, "value"));
    // Reached only when the evaluation succeeded, so for an item that cannot be evaluated the
    // caller gets the evaluation's diagnostic and not the complaint about an unreadable value.
    if (!candidate) return std::unexpected(invalid_data_error());
    return run_check_value_operation(*candidate, *evaluation, counter, std::move(record));
  }
  if (id == "compare") {
    return run_compare_operation(state, request, item, context, *evaluation, counter, std::move(record));
  }
  // add_both_sides or multiply_both_sides
  const auto* arguments = std::get_if<BothSidesArguments>(&request.typed_arguments);
  // The last route, with no test of the id, so an operation added to the profile needs its own
  // branch above or it will be run as a both-sides operation. When no both-sides arguments were
  // read, default ones are passed.
  auto statement = run_both_sides_operation(item, context, *evaluation, id,
                                            arguments != nullptr ? *arguments : BothSidesArguments{}, counter);
  // A both-sides failure belongs to the mathematics, so it is answered.
  if (!statement) {
    set_operation_error_diagnostic(record, statement.error());
    return record;
  }
  set_established_answer(record, "Equivalent equation after applying the same operation to both sides",
                         "ruleApplication", std::move(*statement));
  return record;
}

std::shared_ptr<KeptIdentityChecks> new_kept_identity_checks() { return std::make_shared<KeptIdentityChecks>(); }

namespace {

// The request as an identity question when it says no more than one: the
// item named by its reference alone, no context, check_identity at version
// 1, and of the arguments a text conclusion with the relation, the answer
// flag and the interval (each text, flag or null) and no rule. The checker's
// typed question and the step handler's request then meet under one key.
std::optional<IdentityQuestion> plain_identity_question(const ScalarOperationRequest& request) {
  // A request that names a context anywhere says more than the typed question's key can express,
  // so it is left to the longer key.
  if (!request.context_version_id.is_null() || !request.naming.item || request.naming.context_version_id) {
    return std::nullopt;
  }
  // Two members, both of them the expected texts, means there is nothing else in the object. An
  // item reference with a third member is refused, as the plain key would silently lose it.
  if (core::json_object_size(request.item) != std::size_t{2} ||
      core::json_text_member(request.item, "itemId") == nullptr ||
      core::json_text_member(request.item, "versionId") == nullptr) {
    return std::nullopt;
  }
  const nlohmann::json& operation = request.operation;
  const std::string* id = core::json_text_member(operation, "id");
  if (id == nullptr || *id != "check_identity" || core::json_object_size(operation) != std::size_t{2} ||
      !operation_version_is_one(operation)) {
    return std::nullopt;
  }
  const nlohmann::json& given = operation_arguments(request);
  if (!given.is_object()) return std::nullopt;
  // Starts with everything but the item absent; the loop fills in what the arguments give, and a
  // null member leaves its field absent.
  IdentityQuestion question{request.naming, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  bool has_conclusion = false;
  for (auto member = given.begin(); member != given.end(); ++member) {
    const std::string& key = member.key();
    const nlohmann::json& value = *member;
    if (key == "conclusion" && value.is_string()) {
      question.conclusion = value.get_ref<const std::string&>();
      has_conclusion = true;
    } else if (key == "relation" && (value.is_string() || value.is_null())) {
      if (value.is_string()) question.relation = value.get_ref<const std::string&>();
    } else if (key == "answer" && (value.is_boolean() || value.is_null())) {
      if (value.is_boolean()) question.answer = value.get<bool>();
    } else if (key == "interval" && (value.is_string() || value.is_null())) {
      if (value.is_string()) {
        question.interval = value.get_ref<const std::string&>();
        // The condition is read from the interval's text alone, so the key can carry the interval
        // and leave the condition out.
        question.condition = core::read_letter_condition(*question.interval, core::kConditionScope);
      }
    } else if (!(key == "rule" && value.is_null())) {
      // Reached for an unknown member, a rule that is not null, or a known member of the wrong
      // type, such as a conclusion that is null or a number. The request is then not plain, which
      // is no error: it gets a key written from the whole request.
      return std::nullopt;
    }
  }
  // Presence is what counts: an empty text is still a conclusion, while arguments without one do
  // not make a question.
  if (!has_conclusion) return std::nullopt;
  return question;
}

// The key of an identity question on the document's version in its
// notation. It begins with a byte no document id begins with, so it never
// meets a key written from a whole request.
std::string plain_identity_key(const MathDocumentState& state, const IdentityQuestion& question) {
  // Requires state.document to be set; kept_identity_key and ask_identity_question both test it
  // before they call this.
  std::string key(1, '\x02');
  core::append_length_prefixed(key, state.document->id);
  core::append_length_prefixed(key, state.notation);
  key.append(identity_question_key(question));
  return key;
}

// What an identity check's record follows from: the document version, the
// notation, the item named, its context and the arguments. The check reads
// an argument that is null as one that is absent, so nulls are left out and
// the marker's question meets the step handler's, which names them.
std::optional<std::string> kept_identity_key(const MathDocumentState& state, const ScalarOperationRequest& request) {
  // Without a document there is no version id to tie a record to, so the check is run and not
  // kept.
  if (!state.document) return std::nullopt;
  const nlohmann::json& operation = request.operation;
  const std::string* id = core::json_text_member(operation, "id");
  // Only identity checks are kept. For other operations there is no key, and callers run them each
  // time.
  if (id == nullptr || *id != "check_identity") return std::nullopt;
  const nlohmann::json& given = operation_arguments(request);
  if (!given.is_object()) return std::nullopt;
  // Tried before the longer form, so that a plain request and the equivalent typed question find
  // each other's record.
  if (auto plain = plain_identity_question(request)) return plain_identity_key(state, *plain);
  std::string key = state.document->id;
  key.push_back('\x1f');
  key.append(state.notation);
  // These parts are written whole, nulls included; only the members of the arguments further down
  // are filtered.
  for (const nlohmann::json* part : {&request.item, &request.context_version_id, &operation}) {
    key.push_back('\x1f');
    core::append_json_key(key, *part);
  }
  // The arguments as the object of their members that are not null would
  // be written, without building that object.
  key.push_back('\x1f');
  key.push_back('{');
  // Tracks members written, not members seen, so a skipped null leaves no stray comma. With an
  // interval of null followed by a rule, the key holds just the rule, the same as if the interval
  // had not been sent.
  bool first = true;
  for (auto member = given.begin(); member != given.end(); ++member) {
    if (member->is_null()) continue;
    if (!first) key.push_back(',');
    first = false;
    core::append_length_prefixed(key, member.key());
    key.push_back(':');
    core::append_json_key(key, *member);
  }
  key.push_back('}');
  return key;
}

const core::Notation& document_notation(const MathDocumentState& state) {
  // An empty notation means the document names none, and is passed to the lookup as absent, not as
  // a name of no letters.
  return core::lookup_notation(state.notation.empty() ? std::nullopt : std::optional<std::string_view>(state.notation));
}

// The run in the document's notation, its record localised.
Result<OperationRecord> run_localised(const MathDocumentState& state, const ScalarOperationRequest& request) {
  const core::Notation& notation = document_notation(state);
  auto record = run_registered_operation(state, request, notation);
  // Localising changes the record in place, and must happen before the record is kept, since kept
  // records are const. A failed run has no record to localise.
  if (record) localise_operation_record(*record, notation);
  return record;
}

// The identity question's check in the document's notation, its record
// localised.
Result<OperationRecord> run_question_localised(const MathDocumentState& state, const IdentityQuestion& question) {
  const core::Notation& notation = document_notation(state);
  auto record = run_identity_question(state, question, notation);
  if (record) localise_operation_record(*record, notation);
  return record;
}

}  // namespace

// The typed form of find_slip: it finds the item, runs the same check as a request would and
// localises the record, with no cancellation.
Result<OperationRecord> run_slip_question(const MathDocumentState& state, const SlipQuestion& question) {
  const core::Notation& notation = document_notation(state);
  auto record = run_on_named_item(state, question.item, [&](const Item& item, const Context& context) {
    return run_slip_check(state, item, context, SlipArguments{question.conclusion, question.formula}, notation, {});
  });
  if (record) localise_operation_record(*record, notation);
  return record;
}

Result<OperationRecord> run_value_question(const MathDocumentState& state, const ValueQuestion& question) {
  auto record = run_on_named_item(state, question.item, [&](const Item& item, const Context& context) {
    return run_value_check(state, item, context, question.value);
  });
  // The check itself takes no notation, so the document's notation is looked up only for a record
  // that has text to localise.
  if (record) localise_operation_record(*record, document_notation(state));
  return record;
}

Result<OperationRecord> run_small_steps_question(const MathDocumentState& state, const SmallStepsQuestion& question) {
  const core::Notation& notation = document_notation(state);
  auto record = run_on_named_item(state, question.item, [&](const Item& item, const Context& context) {
    // The run is given the notation as well, since naming the steps depends on it; localising
    // afterwards deals with the record's own members.
    return run_small_steps_check(item, context, SmallStepsArguments{question.conclusion, question.student}, notation);
  });
  if (record) localise_operation_record(*record, notation);
  return record;
}

Result<std::optional<std::string>> run_name_step_question(const MathDocumentState& state,
                                                          const NameStepQuestion& question) {
  auto record = run_on_named_item(state, question.item, [&](const Item& item, const Context& context) {
    return run_name_step_check(state, item, context, NameStepArguments{question.conclusion}, {});
  });
  // Three results are possible: an error when the item, the context or the naming fails, an empty
  // optional when the record's result is not text, and otherwise the name.
  if (!record) return std::unexpected(std::move(record.error()));
  // The name is no shown text, so the record's localising leaves it as it is.
  if (!record->result->is_string()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(record->result->get_ref<std::string&>()));
}

// A caller has three cases to tell apart: an error, a null pointer inside a successful result, and
// a prepared evaluation. The pointer must be tested before it is used.
Result<std::shared_ptr<const ScalarEvaluation>> prepare_solve_question(const MathDocumentState& state,
                                                                       const SolveQuestion& question) {
  auto found = find_document_item(state, question.item);
  if (!found) return std::unexpected(std::move(found.error()));
  const Item& item = **found;
  auto found_context = find_item_context(state, item);
  if (!found_context) return std::unexpected(std::move(found_context.error()));
  std::uint64_t counter = 0;
  auto shared = share_item_evaluation(state, item, **found_context, counter);
  // Tested before the equation check, so an expression whose evaluation fails yields the null
  // pointer and not the error about equations. The reason for the failure is not passed on.
  if (!shared) return std::shared_ptr<const ScalarEvaluation>();
  auto is_equation = scalar_meaning_is_equation(item);
  if (!is_equation) return std::unexpected(std::move(is_equation.error()));
  if (!*is_equation) return std::unexpected(invalid_request_error(kSolveNeedsEquationMessage));
  return shared;
}

Result<std::optional<std::string>> run_expand_question(const MathDocumentState& state,
                                                       const ExpandQuestion& question) {
  auto record = run_on_named_item(state, question.item, [&](const Item& item, const Context& context) {
    return run_on_item_evaluation(state, item, context, "expand", {},
                                  [&](const ScalarEvaluation& evaluation, std::uint64_t&, OperationRecord record) {
                                    return run_form_operation(item, evaluation, "expand", std::move(record));
                                  });
  });
  // An evaluation that failed is not an error at this point: it arrives as a record with a
  // diagnostic.
  if (!record) return std::unexpected(std::move(record.error()));
  // Of the record's shown texts the question reads the expanded form's alone.
  const std::string* shown = core::json_text_member(*record->result, "notation");
  // Without a notation text in the result there is no expanded form to show, and the question is
  // answered with an empty optional.
  if (shown == nullptr) return std::optional<std::string>();
  return std::optional<std::string>(core::render_in_notation(document_notation(state), *shown));
}

namespace {

// The identity check named by `key`: the kept record, or a new one, kept.
// The check is run only when no record is kept under the key.
template <typename Run>
Result<std::shared_ptr<const OperationRecord>> share_kept_check(Run&& run, KeptIdentityChecks& kept, std::string key) {
  {
    std::lock_guard lock(kept.mutex);
    // Returns a shared pointer to the kept record, so the caller can go on reading it after the
    // lock is released.
    if (const auto found = kept.records.find(key); found != kept.records.end()) return found->second;
  }
  // The lock must not be held here. The run may reach share_item_evaluation, which locks the mutex
  // of the document's kept checks; when that is this same object, holding the lock would deadlock,
  // as std::mutex cannot be locked twice by one thread. The price is that two threads may run the
  // same check at once.
  auto record = run();
  // Errors are not kept, so the same question is run again next time. A record that carries a
  // diagnostic is a success here and is kept like any other.
  if (!record) return std::unexpected(std::move(record.error()));
  auto shared = std::make_shared<const OperationRecord>(std::move(*record));
  std::lock_guard lock(kept.mutex);
  // If another thread stored this key first, its record stays and this caller receives its own. At
  // the limit the record is returned without being stored.
  if (kept.records.size() < kKeptIdentityChecks) kept.records.emplace(std::move(key), shared);
  return shared;
}

}  // namespace

// Gives the caller a record of its own to change. With no `kept`, or for a request without a key,
// the operation is simply run.
Result<OperationRecord> run_operation_in_notation(const MathDocumentState& state, const ScalarOperationRequest& request,
                                                  KeptIdentityChecks* kept) {
  std::optional<std::string> key = kept != nullptr ? kept_identity_key(state, request) : std::nullopt;
  if (!key) return run_localised(state, request);
  auto shared = share_kept_check([&] { return run_localised(state, request); }, *kept, std::move(*key));
  if (!shared) return std::unexpected(std::move(shared.error()));
  // Copies the record, because the kept one is shared and const; share_operation_in_notation
  // avoids this copy.
  return **shared;
}

// The counterpart of run_operation_in_notation for callers that only read: a kept record is handed
// out as it is, and one that is not kept is wrapped so both cases look alike.
Result<std::shared_ptr<const OperationRecord>> share_operation_in_notation(const MathDocumentState& state,
                                                                           const ScalarOperationRequest& request,
                                                                           KeptIdentityChecks* kept) {
  std::optional<std::string> key = kept != nullptr ? kept_identity_key(state, request) : std::nullopt;
  if (key) {
    return share_kept_check([&] { return run_localised(state, request); }, *kept, std::move(*key));
  }
  auto record = run_localised(state, request);
  if (!record) return std::unexpected(std::move(record.error()));
  return std::make_shared<const OperationRecord>(std::move(*record));
}

// Writes each field so that two different questions cannot run together into one text: texts carry
// their length, and optional fields begin with a mark for absent or present. With no relation, an
// answer of true and no interval, the key ends in "-1-". The condition is not written, so a
// question's condition must follow from its interval.
std::string identity_question_key(const IdentityQuestion& question) {
  std::string key;
  if (question.item.item) {
    core::append_length_prefixed(key, question.item.item->item_id);
    core::append_length_prefixed(key, question.item.item->version_id);
  } else {
    key.push_back('-');
  }
  core::append_length_prefixed(key, question.conclusion);
  const auto optional_text = [&key](const std::optional<std::string>& text) {
    if (!text) {
      key.push_back('-');
      return;
    }
    // The mark keeps an empty text apart from an absent one, which would otherwise be easy to
    // merge when a field is added.
    key.push_back('+');
    core::append_length_prefixed(key, *text);
  };
  optional_text(question.relation);
  // Three states in one character: '-' for no flag, '1' for true and '0' for false.
  key.push_back(!question.answer ? '-' : *question.answer ? '1' : '0');
  optional_text(question.interval);
  return key;
}

// Answers a typed identity question from the kept records when it can. Keeping needs both a store
// and a document, as the key starts from the document's version id; otherwise the check is run and
// its record belongs to this answer alone.
Result<IdentityAnswer> ask_identity_question(const MathDocumentState& state, const IdentityQuestion& question,
                                             KeptIdentityChecks* kept) {
  const auto run = [&] { return run_question_localised(state, question); };
  Result<std::shared_ptr<const OperationRecord>> record;
  if (kept != nullptr && state.document) {
    record = share_kept_check(run, *kept, plain_identity_key(state, question));
  } else {
    auto fresh = run();
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    record = std::make_shared<const OperationRecord>(std::move(*fresh));
  }
  if (!record) return std::unexpected(std::move(record.error()));
  IdentityAnswer answer;
  // The outcome and the diagnostic code are copied out before the pointer is moved into the answer
  // below; after that move `record` no longer points to anything.
  answer.outcome = (*record)->outcome;
  // The code stays empty for a record without a diagnostic.
  if ((*record)->diagnostic) answer.diagnostic_code = (*record)->diagnostic->code;
  answer.record = std::move(*record);
  return answer;
}

// Rewrites the record in place, covering the result and, where present, the witness and the rule.
// A new member of the record that holds notation has to be added here, or its text will stay
// unlocalised.
void localise_operation_record(OperationRecord& record, const core::Notation& notation) {
  localise_notation_members(*record.result, notation);
  for (std::optional<core::JsonBox>* member : {&record.witness, &record.rule}) {
    if (*member) localise_notation_members(***member, notation);
  }
}

// Walks the whole value, however deeply nested, and rewrites only text held under the key
// "notation". In {"kind": "statement", "notation": "x = 2"} the second text is rendered and the
// first is left alone; bare texts, numbers and nulls are not touched.
void localise_notation_members(nlohmann::json& value, const core::Notation& notation) {
  if (value.is_array()) {
    for (nlohmann::json& element : value) localise_notation_members(element, notation);
    return;
  }
  if (!value.is_object()) return;
  // Only the values are replaced, not the keys, so the iterator stays valid through the loop.
  for (auto member = value.begin(); member != value.end(); ++member) {
    if (member.key() == "notation" && member->is_string()) {
      *member = core::render_in_notation(notation, member->get_ref<const std::string&>());
    } else {
      // Also taken for a "notation" member that is not text, so an object under that key is
      // searched like any other.
      localise_notation_members(*member, notation);
    }
  }
}

}  // namespace kelvra::app
