/*
 * Takes a start command from receipt replay through its checks to a recorded run, then lets a
 * background worker draw the trials and report how they ended. The start answers with its receipt
 * once the worker is spawned, and from there the run lives in the task handed to that worker. The
 * worker and the start's clean-up both end in the same finishing step, which writes the store,
 * clears the table entry and sends the event in that order. The cancel flag is shared by the run
 * and the computation table, where it also tells one run's entry from another's under the same
 * key.
 */
#include "app/service/probability_trials.h"

#include <optional>
#include <utility>

#include "app/finite_items/probability_inputs.h"
#include "app/finite_items/probability_item.h"
#include "app/foundation/probability/operations.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "app/json/probability_run_request.h"
#include "app/json/review_load_request.h"
#include "app/run_time/background_task.h"
#include "app/service/computation.h"
#include "app/service/service_helpers.h"
#include "app/store/command_applier.h"
#include "app/store/domains/probability.h"
#include "app/store/receipts.h"
#include "core/json/member.h"
#include "core/probability/trial_runs.h"
#include "core/probability/trial_samplers.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

constexpr std::string_view kStartTrialsCommand = "start_probability_trials";

// Every end other than Closed is worded as a passed deadline; the worker hands its wait no cancel
// flag, so no wording for a cancel is needed here.
AppError trial_wait_error(PermitWaitEnd end) {
  if (end == PermitWaitEnd::Closed) return new_app_error("computation_unavailable", "Computation is unavailable.");
  return new_app_error("computation_limit", "The trial deadline expired while waiting.");
}

AppError trial_worker_stopped_error() { return new_app_error("computation_error", "The trial worker stopped."); }

// The store step of a finishing run, under one store guard: the run as
// stored, or the store's refusal. A record the store refuses as too large
// is replaced by the stopped run of that refusal, which is what the
// request then ends with.
struct StoredTrialRun {
  // An error here outranks `error` when the failure event is built, because the store then holds
  // no finished record to report.
  Result<json> stored;
  // The error the run ends with, when it ended with one.
  std::optional<AppError> error;
};

StoredTrialRun store_trial_run(NotebookService& service, const ProbabilityTrialRun& task, Result<json> outcome) {
  StoredTrialRun done{.stored = json(), .error = std::nullopt};
  // Copied out before the outcome becomes a record, since a stopped run stores cleanly and would
  // otherwise look like a success.
  if (!outcome) done.error = outcome.error();
  // Built before the lock is taken, so the store guard covers only the writes.
  const json run = outcome ? std::move(*outcome) : stopped_probability_trial_run(outcome.error(), task.start);
  auto guard = lock_notebook_store(service);
  // Without the guard nothing is written: the record stays pending and the lock's error becomes
  // the run's reported error.
  if (!guard) {
    done.stored = std::unexpected(std::move(guard.error()));
    return done;
  }
  done.stored = store_finish_probability_run(guard->connection(), task.notebook_id, task.request_id, run);
  // The only refusal of a readable pending run: its record over the bound.
  if (!done.stored && done.stored.error().code == "invalid_request") {
    // Saved first, because the next assignment replaces `done.stored` and the error inside it.
    // Setting `error` also makes the event a failure although the second write may succeed: 1,000
    // drawn trials refused here are stored as a run with completedCount 0.
    done.error = done.stored.error();
    done.stored = store_finish_probability_run(guard->connection(), task.notebook_id, task.request_id,
                                               stopped_probability_trial_run(*done.error, task.start));
  }
  return done;
}

// The last steps of every run, however it ended: the store, the table,
// then the one event.
void finish_probability_trials(const ProbabilityTrialRun& task, Result<json> outcome) {
  NotebookService& service = *task.service;
  StoredTrialRun done = store_trial_run(service, task, std::move(outcome));
  // If the table cannot be locked the entry stays, but the event is still sent.
  if (auto table = service.computations.lock()) {
    // The entry is this run's unless a later start under the same key took
    // it over.
    if (auto found = (*table)->find(task.key); found != (*table)->end() && found->second == task.cancel) {
      (*table)->erase(found);
    }
  }
  json event;
  // Both tests are needed: a canceled wait for trials stores a stopped run successfully, yet
  // `error` is set and the event must be a failure. A run record that stopped partway through its
  // trials carries no error and counts as finished.
  if (done.stored && !done.error) {
    event = core::json_object_of("kind", "probabilityTrialsFinished", "notebookId", task.notebook_id, "requestId",
                                 task.request_id, "run", std::move(*done.stored));
  } else {
    // With a successful store this branch is reached only when `done.error` is set, so the
    // dereference has a value.
    const AppError& error = done.stored ? *done.error : done.stored.error();
    event = core::json_object_of("error", wire_write_app_error_value(error), "kind", "probabilityTrialsFailed",
                                 "notebookId", task.notebook_id, "requestId", task.request_id);
  }
  service.events(event);
}

// The start's second receipt replay and the apply, under one guard: the
// receipt of an equal start that came first, or this start's own.
struct AppliedTrialStart {
  json receipt;
  bool replayed = false;
};

}  // namespace

Result<void> check_probability_law_for_trials(const MathDocumentState& state, const ProbabilityRunStart& start) {
  // Phrased as an ordinary law request, so the check goes through the same operation as any other
  // law. An absent `given` or item is passed as null.
  const json request = core::json_object_of("contextId", start.context_id, "count", 0, "given",
                                            core::json_member_or_null(start.recipe, "given"), "item",
                                            start.item.value_or(nullptr), "operation", "probability_law");
  core::ComputationBudget budget = core::start_computation_budget();
  auto reply = run_probability_operation(state, read_item_request(request), budget);
  if (!reply) return std::unexpected(std::move(reply.error()));
  const json& result = *std::as_const(reply->result);
  const std::string* status = core::json_text_member(result, "status");
  // A missing or non-text status counts as not exact, so only an explicit "exact" lets the start
  // go on.
  if (status != nullptr && *status == "exact") return {};
  const std::string* message =
      core::json_text_member(core::json_member_or_null(result, "diagnostic"), "message");
  return std::unexpected(new_app_error(
      "probability_unavailable", message != nullptr ? *message : "Complete the probability law before running trials."));
}

// The budget is shared by the input evaluation and the draws, so slow inputs leave less for the
// trials. Each step returns its own refusal at once; none of them touches the store.
Result<json> run_probability_trial_computation(const MathDocumentState& state, const ProbabilityRunStart& start,
                                               core::ComputationBudget& budget, std::size_t record_room) {
  auto item = find_document_item(state, start.naming);
  if (!item) return std::unexpected(std::move(item.error()));
  auto specification = read_probability_item_specification(**item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto context = find_item_probability_context(state, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto statuses = evaluate_probability_inputs(state, **context, budget);
  if (!statuses) return std::unexpected(std::move(statuses.error()));
  auto run = core::run_probability_trials(*specification, *statuses, start.recipe,
                                          budget, record_room);
  if (!run) return std::unexpected(math_error_to_app_error(run.error()));
  return std::move(*run);
}

// Only the code "canceled" gives the status "canceled"; every other error, a stopped worker
// included, is stored as "workLimit". A recipe with startIndex 70 gives completedCount 0 and
// endIndex 70, so a continuation would begin at the same trial.
json stopped_probability_trial_run(const AppError& error, const ProbabilityRunStart& start) {
  return core::json_object_of(
      "checkpoints", json::array(), "completedCount", 0, "endIndex",
      core::json_member_or_null(start.recipe, "startIndex"), "measurements",
      json::array(), "preview", json::array(), "status", error.code == "canceled" ? "canceled" : "workLimit",
      "stoppingReason", wire_write_app_error_value(error));
}

// The task is taken by value so that it lives in the coroutine frame: the references below and the
// job's capture of `task` stay valid across each co_await. The clock is only pointed to and must
// outlive the worker.
Task<void> run_probability_trial_worker(ProbabilityTrialTask task) {
  NotebookService& service = *task.run.service;
  const core::BudgetClock& clock = *task.clock;
  // The budget takes its clock reading before the wait's deadline takes its own. The tests' clock
  // counts these readings, so an added or moved one changes what they exercise.
  core::ComputationBudget budget = core::start_cancelable_computation_budget(task.run.cancel, clock);
  const auto deadline = clock.now() + kPermitWaitAllowance;
  // A cancel does not end the wait: the run stops at its first budget check.
  auto permit = co_await wait_for_computation_permit(service.computation_permits, nullptr, deadline, clock);
  Result<json> outcome = json();
  if (!permit) {
    outcome = std::unexpected(trial_wait_error(permit.error()));
  } else {
    const std::size_t room = probability_run_result_room(task.run.notebook_id, task.run.start);
    // The permit goes back on the blocking thread as soon as the trials end.
    auto job = [&task, budget = std::move(budget), permit = std::move(*permit), room]() mutable {
      return run_probability_trial_computation(task.state, task.run.start, budget, room);
    };
    // Two layers of result come back: the outer one fails when the job itself gave no answer, the
    // inner one carries the computation's run or refusal.
    auto computed = co_await run_service_job(service, std::move(job));
    outcome = computed ? std::move(*computed) : Result<json>(std::unexpect, trial_worker_stopped_error());
  }
  finish_probability_trials(task.run, std::move(outcome));
}

Task<CommandAnswer> start_probability_trials(ServiceHandle service, ProbabilityTrialsStart command) {
  // Replay comes before any check, because a repeated command still carries its old expected
  // revision and must get its receipt whatever has changed since.
  auto replayed = with_store(*service, [&](NotebookStore& store) {
    return replay_command_receipt(store.connection, kStartTrialsCommand, command.received);
  });
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);
  // This loaded state serves both the law check and the trials, so the draws use the same notebook
  // the check accepted.
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return ProbabilityStore::load_item_review(store.connection, command.review);
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  auto notebook_id = require_text_member(command.notebook_id, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  auto command_id = require_text_member(command.command_id, "commandId");
  if (!command_id) co_return std::unexpected(std::move(command_id.error()));
  // Read only to refuse a bad recipe before anything is recorded; the parsed form is dropped and
  // the run keeps the JSON recipe.
  if (auto read = core::read_trial_request(command.start.recipe); !read) {
    co_return std::unexpected(math_error_to_app_error(read.error()));
  }

  // The job owns copies, since both the state and the start are moved into the task later.
  auto check = [state = review->state, start = command.start]() { return check_probability_law_for_trials(state, start); };
  if (auto checked = co_await run_blocking_computation(*service, std::move(check)); !checked) {
    co_return std::unexpected(std::move(checked.error()));
  }

  auto applied = with_store(*service, [&](NotebookStore& store) -> Result<AppliedTrialStart> {
    // An equal start may have been recorded while this one was suspended in the law check. Looking
    // again under the guard that also applies the command lets just one of the two record the run.
    auto again = replay_command_receipt(store.connection, kStartTrialsCommand, command.received);
    if (!again) return std::unexpected(std::move(again.error()));
    if (*again) return AppliedTrialStart{.receipt = std::move(**again), .replayed = true};
    auto receipt = apply_notebook_command_entry(store, kStartTrialsCommand, command.received, nullptr);
    if (!receipt) return std::unexpected(std::move(receipt.error()));
    return AppliedTrialStart{.receipt = std::move(*receipt), .replayed = false};
  });
  if (!applied) co_return std::unexpected(std::move(applied.error()));
  // The start that came first has its own worker, so a replay must neither replace the table entry
  // nor spawn another.
  if (applied->replayed) co_return std::move(applied->receipt);

  ProbabilityTrialRun run{.service = service,
                          .notebook_id = *notebook_id,
                          .request_id = *command_id,
                          .key = *notebook_id + ":" + *command_id,
                          .cancel = core::make_cancel_flag(),
                          .start = std::move(command.start)};
  {
    // Once recorded, a start that cannot be tracked stays recorded and
    // runs no trials.
    auto table = service->computations.lock();
    if (!table) co_return std::unexpected(trial_tracking_unavailable_error());
    (*table)->insert_or_assign(run.key, run.cancel);
  }
  // Captures a copy because `run` is moved into the task next. The copy keeps the same key and
  // cancel flag, so the finishing step still recognizes the table entry as its own.
  TaskCleanUp clean_up = [run]() {
    finish_probability_trials(run, Result<json>(std::unexpect, trial_worker_stopped_error()));
  };
  ProbabilityTrialTask task{.run = std::move(run), .state = std::move(review->state)};
  spawn_background_task(service->run_time, run_probability_trial_worker(std::move(task)),
                        "a probability trial run stopped", std::move(clean_up));
  co_return std::move(applied->receipt);
}

}  // namespace kelvra::app
