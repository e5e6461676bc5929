/*
 * Carries out the logic operations behind three commands: running an operation, checking a proof
 * and saving a model. For each, bind reads the store into a self-contained LogicOperationInput,
 * the body computes from that input without the store, and record limits the answer's size before
 * storing it. Failures take two forms: an AppError for a request that cannot be run, and an
 * envelope with an outcome and a diagnostic for an operation that was refused. Envelopes go on to
 * the record step like results do. The keys naming the context and proof are attached to both, so
 * an answer tells which versions it rests on.
 */
#include "app/service/logic_computation.h"

#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/logic/logic_contexts.h"
#include "app/foundation/logic/logic_items.h"
#include "app/foundation/logic/profile.h"
#include "app/foundation/logic/reads.h"
#include "app/foundation/request_readers.h"
#include "app/json/review_load_request.h"
#include "app/service/computation.h"
#include "app/service/service_helpers.h"
#include "app/store/domains/logic.h"
#include "app/store/receipts.h"
#include "core/json/member.h"
#include "core/logic/countermodel_search.h"
#include "core/logic/model_evaluation.h"
#include "core/logic/proof_kernel.h"
#include "core/logic/truth_table.h"
#include "core/wire/logic_json.h"
#include "core/wire/proof_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The formulas an operation works on, in the signature of one context.
struct LogicArgument {
  // Points into the review state of the LogicOperationInput, so the argument must not outlive that
  // input. It is non-null in every argument read_logic_argument returns.
  const LogicContext* context = nullptr;
  std::vector<core::logic::Formula> premises;
  std::optional<core::logic::Formula> goal;
  // Set only when the request names a proof version; without it the proof checks are refused.
  std::optional<core::logic::ProofInput> proof_input;
};

// A refusal answered as an envelope; its own code replaces the outcome's.
json refusal_reply(const AppError& error) {
  // Anything but a cancel or a limit counts as something the user still has to supply. For
  // example, goal_required gives the outcome prerequisiteMissing with goal_required as the
  // diagnostic code.
  std::string_view outcome = "prerequisiteMissing";
  if (error.code == "canceled") outcome = "canceled";
  if (error.code == "logic_limit" || error.code == "limit_exceeded") outcome = "limitExceeded";
  return set_diagnostic_code(logic_outcome_reply(outcome, error.message), error.code);
}

// Translating first lets engine errors share the code comparison above, so cancels and limits are
// sorted in one place.
json engine_refusal(const core::MathError& error) { return refusal_reply(math_error_to_app_error(error)); }

// Looks in three places, in this order: the proof version, then the bare context named by a model
// save, then the document item the request names. A proof wins whatever the command is. Errors
// here are AppErrors, because without a context there is no signature to work in and no version to
// attach to an envelope.
Result<LogicArgument> read_logic_argument(const LogicOperationInput& input) {
  const MathDocumentState& state = input.review.state;
  LogicArgument argument;
  if (input.proof) {
    auto loaded = load_item_logic_context(state, *input.proof);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    // The loaded proof input serves the kernel; the context itself is still needed for its
    // signature, profile and domain.
    argument.context = find_named_entry(state.logic_contexts, input.proof->context_version_id);
    if (argument.context == nullptr) {
      return std::unexpected(new_app_error("not_found", "This logic context is unavailable."));
    }
    // In the proof's own order: the kernel keys them by version id.
    for (const ItemRef& premise : input.proof->premises) {
      if (const auto found = loaded->premises.find(premise.version_id); found != loaded->premises.end()) {
        argument.premises.push_back(found->second);
      }
    }
    // The goal is copied before the next line moves the whole input away; the other order would
    // read a moved-from value.
    argument.goal = loaded->goal;
    argument.proof_input = std::move(*loaded);
    return argument;
  }
  if (input.command == "save_logic_model") {
    const json& given = input.request.context_version_id;
    // get_ref throws on a value of another type, so anything but a string becomes a null id and
    // ends as not_found below.
    const std::string* id = given.is_string() ? &given.get_ref<const std::string&>() : nullptr;
    argument.context = id != nullptr ? find_named_entry(state.logic_contexts, *id) : nullptr;
    if (argument.context == nullptr) {
      return std::unexpected(new_app_error("not_found", "Select an existing logic signature."));
    }
    // A save needs the signature alone, so premises and goal stay empty.
    return argument;
  }
  auto item = find_document_item(state, input.request.naming);
  if (!item) return std::unexpected(std::move(item.error()));
  // An item without a context is treated like one whose context cannot be found.
  const std::optional<std::string>& context_id = (*item)->context_version_id;
  argument.context = context_id ? find_named_entry(state.logic_contexts, *context_id) : nullptr;
  if (argument.context == nullptr) {
    return std::unexpected(new_app_error("not_found", "This logic context is unavailable."));
  }
  auto goal = read_logic_item_formula(**item);
  if (!goal) return std::unexpected(std::move(goal.error()));
  // The item's own formula stands as the goal with no premises, so a truth table or a countermodel
  // search looks at that formula by itself.
  argument.goal = std::move(*goal);
  return argument;
}

// The operation's id, or the AppError of a request that names none.
Result<std::string> read_operation_id(const LogicOperationInput& input) {
  // These two commands fix their operation, so an operation in the request is not looked at.
  if (input.command == "check_logic_proof") return std::string("check_proof");
  if (input.command == "save_logic_model") return std::string("save_model");
  const json& operation = input.request.operation ? **input.request.operation : core::json_null();
  const std::string* id = core::json_text_member(operation, "id");
  if (id == nullptr) return std::unexpected(invalid_request_error("Missing id."));
  const json& version = core::json_member_or_null(operation, "version");
  // The type test is needed because the JSON library compares numbers by value: 1.0 would equal 1.
  // As written, 1 passes while 1.0, "1" and a missing version are refused.
  if (!version.is_number_integer() || version != 1) {
    return std::unexpected(new_app_error("operation_unavailable", "This operation version is unavailable."));
  }
  // The id is not compared with the known operations here; an unknown one falls through to the end
  // of run_operation.
  return *id;
}

GivenInterpretation read_given_interpretation(const json& value) {
  GivenInterpretation given;
  // The owner has three states. No member leaves it unset, a string sets it, and a member of
  // another type sets it to an empty value, which read_interpretation later treats as a mismatch.
  if (const json* owner = core::json_member(value, "contextVersionId"); owner != nullptr) {
    given.owner = owner->is_string() ? std::optional<std::string>(owner->get<std::string>()) : std::nullopt;
  }
  // Accepts both a record that wraps the interpretation and the bare interpretation itself.
  const json* inner = core::json_member(value, "interpretation");
  // A value that cannot be read is no error yet. Only operations that use an interpretation report
  // it, so a describe still works with an incomplete one.
  if (auto read = core::wire_read_interpretation_value(inner != nullptr ? *inner : value)) {
    given.read = std::move(*read);
  }
  return given;
}

// The interpretation given or read: a saved model's record must belong to
// the context's signature.
Result<core::Interpretation> read_interpretation(const std::optional<GivenInterpretation>& given,
                                                 const LogicContext& context) {
  if (!given) return std::unexpected(new_app_error("needs_interpretation", "Supply a complete finite interpretation."));
  // An interpretation without an owner is accepted for any context. With an owner it must match: a
  // model saved for context "c1" is refused for "c2", even if both signatures look alike.
  if (given->owner && (!*given->owner || **given->owner != context.id)) {
    return std::unexpected(
        new_app_error("signature_mismatch", "The saved model belongs to another signature version."));
  }
  // Comes after the owner test, so a model of another signature is reported as that and not as
  // incomplete.
  if (!given->read) {
    return std::unexpected(new_app_error("needs_interpretation", "Supply all finite interpretation fields."));
  }
  return *given->read;
}

// The outcome word of a completed check, of a found countermodel search and
// of an evaluated model, told by the engine's own record.
std::string_view check_outcome(const core::logic::ProofCheck& check) {
  if (check.outcome == "complete") return "established";
  if (check.outcome == "ruleRejected") return "prerequisiteMissing";
  // Any outcome not named above falls here, so a new engine word does not pass for an established
  // proof.
  return "unchecked";
}

std::string_view search_outcome(const core::logic::ModelSearch& search) {
  if (search.stop_reason == "canceled") return "canceled";
  // A search within bounds that finds nothing does not prove the goal, so this is neither
  // "established" nor "refuted".
  if (search.stop_reason == "no_countermodel_within_bounds") return "unavailable";
  if (search.stop_reason == "countermodel") return "refuted";
  // Every other stop reason counts as a limit that cut the search short.
  return "limitExceeded";
}

json describe_argument(const LogicArgument& argument) {
  json signature = json::array();
  for (const core::logic::Symbol& symbol : argument.context->signature) {
    signature.push_back(core::wire_write_symbol_value(symbol));
  }
  json premises = json::array();
  for (const core::logic::Formula& premise : argument.premises) premises.push_back(core::wire_write_formula_value(premise));
  // The goal is written as null when there is none, so the member is present in every description.
  return json::object({{"kind", "logicMeaning"},
                       {"profile", argument.context->profile},
                       {"domain", argument.context->domain},
                       {"signature", std::move(signature)},
                       {"correspondence", argument.context->correspondence},
                       {"premises", std::move(premises)},
                       {"goal", argument.goal ? core::wire_write_formula_value(*argument.goal) : json()},
                       {"rules", core::json_member_or_null(load_logic_profile(), "rules")}});
}

// The result of a completed operation with its outcome word, or the
// envelope of its refusal.
struct OperationEnd {
  // Decides how the end is read: when set, result and outcome form the reply; when empty, the
  // envelope is the whole reply.
  std::optional<json> result;
  std::string outcome;
  json envelope;
};

OperationEnd completed(json result, std::string_view outcome) {
  return OperationEnd{std::move(result), std::string(outcome), {}};
}

// The empty result is what marks a refusal for run_logic_operation.
OperationEnd refused(json envelope) { return OperationEnd{std::nullopt, {}, std::move(envelope)}; }

OperationEnd run_operation(std::string_view id, const LogicOperationInput& input, const LogicArgument& argument,
                           core::VisitBudget& budget) {
  const std::vector<core::logic::Symbol>& signature = argument.context->signature;
  // Needs no budget, as it writes out what was already read.
  if (id == "describe") return completed(describe_argument(argument), "evaluated");
  if (id == "check_proof" || id == "check_step") {
    // Stale dependencies are settled before the kernel runs. The answer is a completed one with
    // the outcome "unchecked", so its diagnostic sits inside the result and the reply's own
    // diagnostic stays null.
    if (!input.dependencies_current) {
      return completed(
          json::object({{"kind", "logicProof"},
                        {"outcome", "incomplete"},
                        {"diagnostic",
                         {{"code", "source_review_required"},
                          {"message", "A premise or source needs review. Historical checks remain available."}}}}),
          "unchecked");
    }
    if (!argument.proof_input) {
      return refused(refusal_reply(
          new_app_error("proof_required", "Open an argument before checking its derivation.")));
    }
    // Two kinds of failure part here. A rejected rule is a finished check and comes back in the
    // result, while an engine error, such as a reached limit, becomes a refusal.
    auto checked = core::logic::logic_check_proof(*argument.proof_input, budget);
    if (!checked) return refused(engine_refusal(checked.error()));
    return completed(core::wire_write_proof_check_value(*checked), check_outcome(*checked));
  }
  if (id == "truth_table") {
    auto table = core::logic::logic_truth_table(argument.premises, argument.goal, signature, budget);
    if (!table) return refused(engine_refusal(table.error()));
    // The table names its own outcome, which is passed on without translation.
    return completed(core::wire_write_truth_table_value(*table), table->outcome);
  }
  if (id == "find_countermodel") {
    // Unlike a truth table, which accepts an argument without a goal, the search is refused
    // without one before any visit is spent.
    if (!argument.goal) {
      return refused(refusal_reply(
          new_app_error("goal_required", "Give the argument a goal before looking for countermodels.")));
    }
    auto search = core::logic::logic_find_countermodel(argument.premises, argument.goal, signature, budget);
    if (!search) return refused(engine_refusal(search.error()));
    return completed(core::wire_write_model_search_value(*search), search_outcome(*search));
  }
  if (id == "evaluate_model" || id == "save_model") {
    auto interpretation = read_interpretation(input.interpretation, *argument.context);
    if (!interpretation) return refused(refusal_reply(interpretation.error()));
    // Runs ahead of both uses, so an interpretation that does not fit the signature is neither
    // saved nor evaluated.
    if (auto valid = core::logic::logic_validate_interpretation(signature, *interpretation); !valid) {
      return refused(engine_refusal(valid.error()));
    }
    // Stops before the evaluation: a save hands back the validated interpretation and spends
    // nothing of the budget.
    if (id == "save_model") {
      return completed(json::object({{"kind", "logicModel"},
                                     {"interpretation", core::wire_write_interpretation_value(*interpretation)}}),
                       "evaluated");
    }
    auto evaluation =
        core::logic::logic_evaluate_model(argument.premises, argument.goal, signature, *interpretation, budget);
    if (!evaluation) return refused(engine_refusal(evaluation.error()));
    return completed(core::wire_write_logic_countermodel_value(*evaluation),
                     evaluation->countermodel ? "refuted" : "evaluated");
  }
  // Reached by ids no branch above knows. The code is the same as for a wrong version, but here it
  // comes in an envelope, since the context is known.
  return refused(set_diagnostic_code(
      logic_outcome_reply("prerequisiteMissing", "Choose an operation in the logic profile."), "operation_unavailable"));
}

// The dependency keys of an answer: those of the proof version, or only the
// context without one.
void add_dependency_keys(json& reply, const LogicOperationInput& input, const LogicContext& context) {
  // The proof's echo names its context, goal and premises, and update overwrites members of the
  // same name in the reply.
  if (auto echo = logic_proof_dependency_value(input.proof)) {
    reply.update(*echo);
    return;
  }
  // Without a proof the same keys are still written, with null for what does not apply, so a
  // reader finds one shape in both cases.
  reply["contextVersionId"] = context.id;
  reply["proofRef"] = nullptr;
  reply["dependencyVersions"] =
      json::object({{"contextVersionId", context.id}, {"goal", nullptr}, {"premises", nullptr}});
}

// A wait that ended without a permit: the envelope of a cancel or of the
// deadline, which is recorded as any answer is; the AppError of closed
// permits.
Result<json> end_of_wait(PermitWaitEnd end) {
  // The two envelopes do not pass through run_logic_operation. Their dependency keys are filled in
  // later from the echo, in logic_reply_within_allowance.
  switch (end) {
    case PermitWaitEnd::Canceled:
      return logic_outcome_reply("canceled", "The computation was canceled.");
    case PermitWaitEnd::DeadlineReached:
      return logic_outcome_reply("limitExceeded", "The computation deadline was reached while waiting.");
    case PermitWaitEnd::Closed:
      break;
  }
  return std::unexpected(new_app_error("computation_unavailable", "Computation permits are unavailable."));
}

// What the request knows before it is registered, read under the store
// guard.
Result<LogicOperationInput> admit_logic_request(StoreConnection& connection, const std::string& command,
                                                const DomainComputationRequest& request) {
  const LogicOperationRequest& logic = request.logic();
  LogicOperationInput input;
  auto review = store_load_logic_item_review(connection, request.load);
  if (!review) return std::unexpected(std::move(review.error()));
  input.review = std::move(*review);
  // An absent proof_ref and an explicit JSON null both mean that no proof is named.
  const bool no_proof = !logic.proof_ref || (*logic.proof_ref)->is_null();
  auto proof = find_proof_version(no_proof ? std::nullopt : logic.proof_ref, input.review.state.proof_versions);
  if (!proof) return std::unexpected(std::move(proof.error()));
  input.proof = std::move(*proof);
  if (input.proof) {
    // Read only with a proof, because dependencies_current matters only to the proof checks.
    auto read = store_read_logic_proof_records(connection, request.load);
    if (!read) return std::unexpected(std::move(read.error()));
    input.dependencies_current = read->dependencies_current;
  }
  // A model reference takes precedence over an interpretation given in the request. A save skips
  // the reference and goes by the interpretation given with it.
  if (const std::optional<json>& model_ref = logic.model_ref; command != "save_logic_model" && model_ref) {
    // The model's version, in the notebook the arguments name.
    const std::string* version_id = core::json_text_member(*model_ref, "versionId");
    const ItemVersionArguments named{.notebook_id = logic.notebook_id,
                                     .version_id = version_id != nullptr ? std::optional(*version_id) : std::nullopt,
                                     .item_id = std::nullopt};
    auto model = store_read_logic_model(connection, named);
    if (!model) return std::unexpected(std::move(model.error()));
    // The version alone finds the record, so the model id is compared as well. A reference with
    // modelId "m1" and a version that belongs to "m2" is refused instead of using the other model.
    if (core::json_member_or_null(*model, "modelId") != core::json_member_or_null(*model_ref, "modelId")) {
      return std::unexpected(new_app_error("invalid_reference", "The model identity differs from its version."));
    }
    input.interpretation = read_given_interpretation(*model);
  } else if (logic.interpretation) {
    input.interpretation = read_given_interpretation(**logic.interpretation);
  }
  input.command = command;
  // The request is copied into the input, so the body can run later without relying on the request
  // or the store connection.
  input.request = logic;
  return input;
}

// The engine counts visits, not steps: its budget keeps the request's cancel
// flag and the deadline the frame set before the wait.
core::VisitBudget visits_within(const core::ComputationBudget& budget) {
  core::VisitBudget visits = core::start_cancelable_visit_budget(budget.cancel_flag, *budget.clock);
  // Replaces the deadline the fresh budget began with; otherwise time spent waiting for a permit
  // would be given back to the computation.
  visits.deadline = budget.deadline;
  return visits;
}

// The answer as it is sent and recorded. A save that did not evaluate is
// refused with its diagnostic; a canceled operation is not kept, but a
// canceled check is: it shows that the version was not checked to the end.
Result<json> record_logic_answer(NotebookService& service, std::string_view command,
                                 const LogicOperationRequest& request, const std::optional<json>& echo, json answer) {
  // The size limit is applied first, so the tests below judge the answer that is really sent. A
  // save that grew too large has the outcome limitExceeded by then and is refused as well.
  auto finished = logic_reply_within_allowance(std::move(answer), echo);
  if (!finished) return std::unexpected(std::move(finished.error()));
  // Returning an AppError here keeps a failed save out of the store. The engine's message is
  // passed on when there is one, while the code is needs_interpretation in every case.
  if (command == "save_logic_model" && core::json_member_or_null(*finished, "outcome") != "evaluated") {
    const std::string* message = core::json_text_member(core::json_member_or_null(*finished, "diagnostic"), "message");
    return std::unexpected(new_app_error(
        "needs_interpretation", message != nullptr ? *message : "Complete the interpretation before saving."));
  }
  if (core::json_member_or_null(*finished, "outcome") == "canceled" && command != "check_logic_proof") {
    // Returns before the store is opened, so this cancel leaves no record behind.
    return std::move(*finished);
  }
  return with_store(service, [&](NotebookStore& store) {
    return store_record_logic_command(store.connection, command, request, std::move(*finished));
  });
}

// The member of one command: it replays the command's receipt, reads the
// ids before admitting the request, and records every answer.
DomainComputationMember logic_member(std::string_view command) {
  // load and compute stay empty because bind supplies both the reading and the body. The lambdas
  // keep command as a view, so it must refer to text that lives as long as the member; the callers
  // below pass string literals.
  return DomainComputationMember{
      .in_progress_message = "This computation is already running.",
      .failure_message = "The logical computation could not finish.",
      .load = {},
      .compute = {},
      .bind = [command](StoreConnection& connection, const DomainComputationRequest& request,
                        NotebookService&) -> Result<BoundDomainComputation> {
        auto admitted = admit_logic_request(connection, std::string(command), request);
        if (!admitted) return std::unexpected(std::move(admitted.error()));
        // Taken before the admitted input is moved into the body, since the record step needs the
        // proof's keys after the body has its input.
        std::optional<json> echo = logic_proof_dependency_value(admitted->proof);
        return BoundDomainComputation{
            .body = [input = std::move(*admitted)](const DomainComputationRequest&, core::ComputationBudget& budget) {
              core::VisitBudget visits = visits_within(budget);
              return run_logic_operation(input, visits);
            },
            .record = [command, request = request.logic(), echo = std::move(echo)](NotebookService& service,
                                                                                  json answer) {
              return record_logic_answer(service, command, request, echo, std::move(answer));
            }};
      },
      .replay = [command](StoreConnection& connection,
                          const DomainComputationRequest& request) {
        // Looks for an earlier answer to the same command and request, which is what makes a
        // repeated request replay its receipt.
        return replay_command_receipt(connection, command, request.logic());
      },
      .ids_before_snapshot = true,
      .wait_end = end_of_wait,
      .reads = DomainRecords::logic,
  };
}

}  // namespace

// The three members differ only in the command name. That name selects the operation id, whether a
// model reference is read, and how cancels and failed saves are recorded.
const DomainComputationMember kLogicOperationMember = logic_member("run_math_operation");
const DomainComputationMember kLogicCheckMember = logic_member("check_logic_proof");
const DomainComputationMember kLogicModelMember = logic_member("save_logic_model");

// Completes an answer from the echo and then holds it to the size limit, in that order, so the
// added keys count towards the size.
Result<json> logic_reply_within_allowance(json reply, const std::optional<json>& echo) {
  if (echo) {
    for (const char* key : {"contextVersionId", "proofRef", "dependencyVersions"}) {
      // Only missing keys are filled in, so those run_logic_operation wrote stay as they are.
      // Envelopes from an ended wait get theirs here.
      if (!reply.contains(key)) reply[key] = core::json_member_or_null(*echo, key);
    }
  }
  std::string text;
  try {
    // Serializing throws on text that is not valid UTF-8; the answer then fails as invalid data
    // instead of letting the exception escape.
    text = reply.dump();
  } catch (const json::exception&) {
    return std::unexpected(invalid_data_error());
  }
  // The limit is inclusive and counts the bytes of the compact text, not characters.
  if (text.size() <= kLogicReplyMaxBytes) return reply;
  // An oversized answer is replaced as a whole rather than cut, since a shortened result could be
  // taken for a complete one. The version keys are carried over so that it can still be matched to
  // its context and proof.
  json limited = set_diagnostic_code(
      logic_outcome_reply("limitExceeded", "The result exceeds the 256 KiB record allowance."), "result_limit");
  limited["contextVersionId"] = core::json_member_or_null(reply, "contextVersionId");
  limited["dependencyVersions"] = core::json_member_or_null(reply, "dependencyVersions");
  // Copied only if present, while the two keys above become null when they are missing.
  if (const json* proof_ref = core::json_member(reply, "proofRef")) limited["proofRef"] = *proof_ref;
  return limited;
}

json logic_outcome_reply(std::string_view outcome, std::string_view message) {
  // The outcome is written in three places: for "canceled" it is the reply's outcome, the result's
  // outcome and the diagnostic code. Callers with a more exact code replace the last one through
  // set_diagnostic_code.
  return json::object({{"outcome", outcome},
                       {"result", {{"kind", "logicProof"}, {"outcome", outcome}}},
                       {"diagnostic", {{"code", outcome}, {"message", message}}}});
}

Result<json> run_logic_operation(const LogicOperationInput& input, core::VisitBudget& budget) {
  // The argument is read before the operation id, so a missing context is reported ahead of a bad
  // operation.
  auto argument = read_logic_argument(input);
  if (!argument) return std::unexpected(std::move(argument.error()));
  auto id = read_operation_id(input);
  if (!id) return std::unexpected(std::move(id.error()));
  OperationEnd end = run_operation(*id, input, *argument, budget);
  // Starts from the envelope, which is empty for a completed operation and is then replaced by the
  // result with a null diagnostic.
  json reply = std::move(end.envelope);
  if (end.result) {
    reply = json::object(
        {{"result", std::move(*end.result)}, {"outcome", std::move(end.outcome)}, {"diagnostic", nullptr}});
  }
  // Runs for results and refusals alike, so a refused operation also names the versions it was
  // asked about.
  add_dependency_keys(reply, input, *argument->context);
  return reply;
}

}  // namespace kelvra::app
