/*
 * Starts a guide request and opens a stored one. start_guide_request captures the context and
 * checks its anchor and size before anything is written, then applies the command and registers
 * the job under one store lock. Once the lock is released it announces the guide, hands the job to
 * a background task and returns the receipt without waiting for the answer. Later news of the
 * guide travels as events.
 */
#include "app/commands/guide_requests.h"

#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/data_guides.h"
#include "app/commands/guide_capture.h"
#include "app/commands/guide_jobs.h"
#include "app/commands/tutor_requests.h"
#include "app/diagnostics.h"
#include "app/guides/guide_family.h"
#include "app/identity/data.h"
#include "app/json/command_arguments.h"
#include "app/json/guide_json.h"
#include "app/run_time/background_task.h"
#include "app/store/command_applier.h"
#include "app/store/guide_store.h"
#include "app/store/requests.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/utf8.h"

namespace kelvra::app {

Task<CommandAnswer> start_guide_request(ServiceHandle service, std::string name, nlohmann::json args) {
  auto begun = begin_request_command(*service, name, args);
  if (!begun) co_return std::unexpected(std::move(begun.error()));
  // A receipt already present answers the command as it is: no context is captured and no second
  // task is started.
  if (begun->receipt) co_return std::move(**begun->receipt);
  const std::string* notebook_id = &begun->notebook_id;
  const OpenNotebookView* view = &begun->view;
  std::vector<TutorHistoryEntry>& history = begun->history;

  auto context = co_await guide_request_context(service, name, args, *notebook_id, *view);
  if (!context) co_return std::unexpected(std::move(context.error()));
  // The anchor is read back from the context's JSON, so the task works on the same anchor that is
  // stored. An unreadable anchor or a profile without a guide family is refused here, before a
  // pending request exists.
  auto anchor = wire_read_guide_anchor_value(core::json_member_or_null(*context, "guideAnchor"));
  if (!anchor) co_return std::unexpected(invalid_data_error());
  if (auto family = guide_family_for_profile(anchor->profile); !family) {
    co_return std::unexpected(std::move(family.error()));
  }
  // The bound counts Unicode scalars of the printed JSON, not bytes, so "é" counts as 1 although
  // it takes 2 bytes in UTF-8. A context of exactly kTutorContextMaxChars passes.
  if (core::count_scalars(core::print_json_value(*context)) > kTutorContextMaxChars) {
    co_return std::unexpected(new_app_error("context_limit", "The mathematical context is too large for this guide."));
  }
  // A data guide is checked on the item's rows, which are the student's raw
  // data: only the task's copy of the anchor carries them, never the stored
  // context, whose bound they take no part in.
  if (anchor->profile.id == kFiniteDataProfileId) {
    auto added = with_store_reading(*service, [&](NotebookStore& store) {
      return add_data_guide_chunks(store.connection, *notebook_id, *anchor->snapshot);
    });
    if (!added) co_return std::unexpected(std::move(added.error()));
  }

  nlohmann::json receipt;
  std::optional<GuideJob> job;
  {
    // From the applier to the registration the lock is held throughout, so
    // two commands for one request cannot both start a task.
    auto guard = lock_notebook_store(*service);
    if (!guard) co_return std::unexpected(std::move(guard.error()));
    PreparedInputs prepared;
    // The context is copied here because the job takes the original by move further down.
    prepared.tutor_context = *context;
    auto applied =
        apply_notebook_command(guard->store(), name, read_received_mutation(std::move(args)), std::move(prepared));
    if (!applied) co_return std::unexpected(std::move(applied.error()));
    receipt = std::move(*applied);
    auto request_id = require_text_field(receipt, "requestId");
    if (!request_id) co_return std::unexpected(std::move(request_id.error()));
    auto prepared_job = prepare_guide_job(service, guard->store(), *notebook_id, *request_id, std::move(*context),
                                          std::move(*anchor), history);
    if (!prepared_job) {
      // A pending guide without a task would hold back every later question
      // and guide until the next start, so it ends here.
      auto ended = store_finish_guide_attempt(guard->connection(), *request_id, "", std::nullopt, "failed",
                                              guide_failure_metadata(prepared_job.error()));
      // A failure to record the ending goes to the diagnostics alone; the caller still gets the
      // error that kept the job from being prepared.
      if (!ended) write_failure_diagnostic("a guide without a task was not recorded as failed", ended.error());
      co_return std::unexpected(std::move(prepared_job.error()));
    }
    // With no job to run, the receipt goes back without a "guideStarted" event.
    if (!*prepared_job) co_return receipt;
    job.emplace(std::move(**prepared_job));
  }
  // Sent before the task is spawned, so event 0 goes out ahead of any piece or ending the task
  // sends.
  send_guide_event(*service, "guideStarted", *job, 0);
  // The clean-up takes its own copies of the names and a share of the buffer, and it must be built
  // before the job is moved into the task below.
  TaskCleanUp clean_up = [service, notebook = job->notebook_id, request = job->request_id, buffer = job->buffer] {
    end_stopped_guide(*service, notebook, request, *buffer);
  };
  spawn_background_task(service->run_time, run_guide_generation(std::move(*job)), "a guide generation stopped",
                        std::move(clean_up));
  co_return receipt;
}

Task<CommandAnswer> open_guide_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // Both fields are read inside the store reading, notebookId first, so arguments lacking both are
  // answered with the error for notebookId.
  co_return with_store_reading(*service, [&](NotebookStore& store) -> CommandAnswer {
    auto notebook_id = require_text_field(args, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    auto guide_id = require_text_field(args, "guideId");
    if (!guide_id) return std::unexpected(std::move(guide_id.error()));
    return store_read_guide_attempt(store.connection, *notebook_id, *guide_id);
  });
}

}  // namespace kelvra::app
