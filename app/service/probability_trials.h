#pragma once

// Simulated trials of a probability item, run in the background. The start
// command checks the recipe and that the item's law is exact, records a
// pending run under the command's id, files a cancel flag for it in the
// service's computation table (key "<notebookId>:<commandId>", so
// cancel_math_operation reaches it) and answers at once. The trial worker
// then waits for a computation permit, draws the trials on a blocking
// thread, stores the finished or stopped run, leaves the table and sends one
// event: "probabilityTrialsFinished" with the stored run when trials were
// drawn and stored, "probabilityTrialsFailed" with the error otherwise.

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/probability_run_request.h"
#include "app/run_time/run_time.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "core/budget.h"

namespace kelvra::app {

// The start command: the receipt's admission form {admission, requestId},
// fresh or replayed.
Task<CommandAnswer> start_probability_trials(ServiceHandle service, ProbabilityTrialsStart command);

// The law of the item the trial payload names, under the recipe's `given`,
// must be exact: nothing then, else the law operation's refusal, or
// probability_unavailable with its result's diagnostic message ("Complete
// the probability law before running trials." without one). Runs with a
// budget of its own, which no cancel reaches.
Result<void> check_probability_law_for_trials(const MathDocumentState& state, const ProbabilityRunStart& start);

// The blocking body of a run: the item the payload names, its specification
// and input values, and the payload's `recipe` drawn under `budget`, the
// record within `record_room` bytes. Answers the run record (also one that
// stopped early) or the refusal before the first trial.
Result<nlohmann::json> run_probability_trial_computation(const MathDocumentState& state,
                                                         const ProbabilityRunStart& start,
                                                         core::ComputationBudget& budget, std::size_t record_room);

// The run stored for a request whose trials never started: nothing
// completed, ending where the recipe starts, the error as its reason.
nlohmann::json stopped_probability_trial_run(const AppError& error, const ProbabilityRunStart& start);

// A recorded run, as its worker ends it.
struct ProbabilityTrialRun {
  ServiceHandle service;
  std::string notebook_id;
  std::string request_id;
  // The run's entry in the computation table.
  std::string key;
  core::CancelFlag cancel;
  // The command's payload, with `recipe`.
  ProbabilityRunStart start;
};

// What a trial worker is handed when its run has been recorded.
struct ProbabilityTrialTask {
  ProbabilityTrialRun run;
  // The notebook as the start command loaded it.
  MathDocumentState state;
  // What the budget's deadline and the permit wait are read on.
  const core::BudgetClock* clock = &core::steady_budget_clock();
};

// The worker: its budget (two seconds, with the run's cancel flag) starts
// before the wait for a permit, so waiting spends the run's time; the wait
// ends at the same deadline, a permit granted by then winning. The trials
// get the room the store leaves beside the pending record. Then the run is
// stored (a stopped run when no trials were drawn, or when the store refuses
// the record), the table entry goes and one event is sent.
Task<void> run_probability_trial_worker(ProbabilityTrialTask task);

}  // namespace kelvra::app
