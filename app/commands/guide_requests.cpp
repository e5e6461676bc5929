#include "app/commands/guide_requests.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/commands/connected_guides.h"
#include "app/commands/geometry_guides.h"
#include "app/commands/logic_guides.h"
#include "app/commands/reply_pieces.h"
#include "app/commands/scalar_guides.h"
#include "app/commands/tutor_requests.h"
#include "app/diagnostics.h"
#include "app/foundation/connected/identity.h"
#include "app/foundation/geometry/identity.h"
#include "app/foundation/logic/identity.h"
#include "app/foundation/scalar/identity.h"
#include "app/guides/guide_family.h"
#include "app/guides/guide_plan.h"
#include "app/json/errors_json.h"
#include "app/json/guide_json.h"
#include "app/json/guide_snapshot_json.h"
#include "app/math/identity.h"
#include "app/providers/provider_failure.h"
#include "app/providers/tutor_chat_call.h"
#include "app/providers/tutor_helpers.h"
#include "app/run_time/background_task.h"
#include "app/service/computation.h"
#include "app/service/notebook_reads.h"
#include "app/store/command_applier.h"
#include "app/store/guide_store.h"
#include "app/store/math_revisions.h"
#include "app/store/notebook_opening.h"
#include "app/store/receipts.h"
#include "app/store/requests.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

using Clock = std::chrono::steady_clock;

AppError guide_recovery_unavailable() {
  return new_app_error("request_unavailable", "Guide recovery is unavailable.");
}

// The payload members that name a captured item or group of a family this
// build does not have yet.
bool names_domain_target(const nlohmann::json& payload) {
  static constexpr std::array<std::string_view, 3> kTargets = {"item", "scope", "system"};
  for (std::string_view key : kTargets) {
    const nlohmann::json* member = core::json_member(payload, key);
    if (member != nullptr && member->is_object()) return true;
  }
  return false;
}

// The current mathematics frozen with its exact analysis, as the anchor of
// a polynomial guide.
Task<Result<GuideAnchor>> capture_current_mathematics(ServiceHandle service, const OpenNotebookView& view) {
  if (!view.math_revision) {
    co_return std::unexpected(
        new_app_error("mathematics_required", "Accept mathematics before requesting a guide."));
  }
  auto analysis = co_await evaluate_and_save_math_result(service, *view.math_revision);
  if (!analysis) co_return std::unexpected(std::move(analysis.error()));
  Snapshot snapshot{*view.math_revision, std::move(analysis->result), std::move(analysis->evaluation)};
  GuideAnchor anchor;
  anchor.profile = ProfileId{std::string(kPolynomialGuideProfileId), 1};
  anchor.math_revision_id = view.math_revision->id;
  anchor.source_origin = view.math_origin;
  anchor.source_revision_id = view.source_revision.id;
  anchor.snapshot = wire_write_snapshot_value(snapshot);
  co_return anchor;
}

// The guide request context of a command: a new capture for start_guide,
// the stored anchor again for retry_guide.
Task<Result<nlohmann::json>> guide_request_context(ServiceHandle service, std::string name, nlohmann::json args,
                                                   std::string notebook_id, const OpenNotebookView& view) {
  const nlohmann::json& payload = core::json_member_or_null(args, "payload");
  if (name != "retry_guide") {
    // A construction or a function item comes before the groups, the proofs
    // and the plain items: a function item is an item too.
    auto geometry = names_geometry_guide_target(*service, args);
    if (!geometry) co_return std::unexpected(std::move(geometry.error()));
    if (*geometry) co_return co_await capture_geometry_guide(service, args, view);
    if (names_connected_group(payload)) co_return co_await capture_connected_guide(service, std::move(args), view);
    if (names_logic_proof(payload)) co_return co_await capture_logic_guide(service, std::move(args), view);
    if (names_scalar_guide_item(payload)) co_return co_await capture_scalar_item_guide(service, args, view);
  }
  if (name == "retry_guide") {
    auto attempt = with_store_reading(*service, [&](NotebookStore& store) -> Result<nlohmann::json> {
      auto guide_id = require_text_field(payload, "guideId");
      if (!guide_id) return std::unexpected(std::move(guide_id.error()));
      return store_read_guide_attempt(store.connection, notebook_id, *guide_id);
    });
    if (!attempt) co_return std::unexpected(std::move(attempt.error()));
    const nlohmann::json& anchor = core::json_member_or_null(*attempt, "anchor");
    const nlohmann::json& profile_id = core::json_member_or_null(core::json_member_or_null(anchor, "profile"), "id");
    const bool polynomial = profile_id == kPolynomialGuideProfileId;
    co_return nlohmann::json{
        {"guideAnchor", anchor},
        {"mathematicalRevisionId", polynomial ? core::json_member_or_null(anchor, "mathRevisionId") : nullptr}};
  }
  if (names_domain_target(payload)) {
    co_return std::unexpected(new_app_error("unsupported_guide_profile",
                                            "This mathematical profile is unavailable in this version of Kelvra."));
  }
  auto anchor = co_await capture_current_mathematics(service, view);
  if (!anchor) co_return std::unexpected(std::move(anchor.error()));
  co_return nlohmann::json{{"guideAnchor", wire_write_guide_anchor_value(*anchor)},
                           {"mathematicalRevisionId", anchor->math_revision_id}};
}

// What the generation task holds of its request.
struct GuideJob {
  ServiceHandle service;
  std::string request_id;
  std::string notebook_id;
  nlohmann::json context;
  std::vector<TutorHistoryEntry> history;
  std::string question;
  GuideAnchor anchor;
  std::stop_token cancel;
  std::optional<RequestRegistration> registration;
  // Shared with the piece callback, and with the clean-up of a generation
  // that stops by an exception.
  std::shared_ptr<GuideReplyBuffer> buffer = std::make_shared<GuideReplyBuffer>();
};

void send_guide_event(NotebookService& service, std::string_view kind, const GuideJob& job, std::uint64_t sequence,
                      nlohmann::json extra = nlohmann::json::object()) {
  emit_guide_event(service, kind, job.notebook_id, job.request_id, sequence, std::move(extra));
}

struct GuideOutcome {
  std::string status;
  std::string raw_response;
  std::optional<ResolvedGuide> result;
  nlohmann::json metadata;
};

nlohmann::json held_guide_value(const std::string& notebook_id, const GuideOutcome& outcome) {
  return nlohmann::json{{"metadata", outcome.metadata},
                        {"notebookId", notebook_id},
                        {"rawResponse", outcome.raw_response},
                        {"result", outcome.result ? core::write_json_value(*outcome.result) : nlohmann::json(nullptr)},
                        {"status", outcome.status}};
}

Result<GuideOutcome> read_held_guide(const nlohmann::json& held) {
  GuideOutcome outcome;
  const std::string* status = core::json_text_member(held, "status");
  const std::string* raw = core::json_text_member(held, "rawResponse");
  if (status == nullptr || raw == nullptr) return std::unexpected(invalid_data_error());
  outcome.status = *status;
  outcome.raw_response = *raw;
  outcome.metadata = core::json_member_or_null(held, "metadata");
  if (const nlohmann::json& result = core::json_member_or_null(held, "result"); !result.is_null()) {
    auto guide = wire_read_resolved_guide_value(result);
    if (!guide) return std::unexpected(invalid_data_error());
    outcome.result = std::move(*guide);
  }
  return outcome;
}

// How a chat request that failed ends the guide.
GuideOutcome failed_chat_outcome(const AppError& error, bool has_text, bool save_failed) {
  GuideOutcome outcome;
  if (error.code == kCanceledCode && !save_failed) {
    outcome.status = "canceled";
  } else {
    outcome.status = has_text ? "incomplete" : "failed";
  }
  const std::string_view reason =
      error.code == "tutor_unavailable" ? std::string_view("not_configured") : provider_failure_reason(error.code);
  outcome.metadata = nlohmann::json{{"error", wire_write_app_error_value(error)}, {"terminalReason", reason}};
  return outcome;
}

// The exact check of a complete answer, on the blocking pool. It waits its
// turn for a permit: the answer has been paid for and would otherwise have
// to be bought again.
Task<Result<ResolvedGuide>> check_guide_answer(const GuideJob& job, std::string answer) {
  NotebookService& service = *job.service;
  std::stop_token cancel = job.cancel;
  GuideCancelCheck canceled = [cancel] { return cancel.stop_requested(); };
  auto permit = service.computation_permits->try_acquire();
  if (!permit) {
    auto waited = co_await wait_for_computation_permit(service.computation_permits, canceled, std::nullopt);
    if (!waited) {
      if (waited.error() == PermitWaitEnd::Canceled) {
        co_return std::unexpected(new_app_error("canceled", "Guide checking stopped."));
      }
      co_return std::unexpected(computation_busy_error());
    }
    permit.emplace(std::move(*waited));
  }
  auto work = [answer = std::move(answer), anchor = job.anchor, canceled,
               permit = std::move(*permit)]() { return prepare_guide(answer, anchor, canceled); };
  auto outcome = co_await run_service_job(service, std::move(work));
  if (!outcome) co_return std::unexpected(computation_error());
  co_return std::move(*outcome);
}

// The event that ends a guide: its kind and what it carries beside the names;
// `already_ended` when the store found the request no longer pending.
struct GuideEnding {
  std::string_view kind;
  nlohmann::json extra;
  bool already_ended = false;
};

// Saves the outcome, unless saving already failed with `save_error`; an
// outcome the store did not take is held for a later save.
GuideEnding save_guide_outcome(NotebookService& service, const std::string& notebook_id, const std::string& request_id,
                               const GuideOutcome& outcome, const std::optional<AppError>& save_error) {
  Result<bool> saved = save_error ? Result<bool>(std::unexpect, *save_error)
                                  : with_store(service, [&](NotebookStore& store) {
                                      return store_finish_guide_attempt(store.connection, request_id,
                                                                        outcome.raw_response, outcome.result,
                                                                        outcome.status, outcome.metadata);
                                    });
  if (saved) {
    return {"guideComplete",
            nlohmann::json{{"error", core::json_member_or_null(outcome.metadata, "error")}, {"status", outcome.status}},
            !*saved};
  }
  if (auto held = service.held_guide_results.lock()) {
    (**held)[request_id] = held_guide_value(notebook_id, outcome);
  }
  return {"guideWaitingToSave", nlohmann::json{{"error", wire_write_app_error_value(saved.error())}}};
}

Task<void> run_guide_generation(GuideJob job) {
  NotebookService& service = *job.service;
  const std::shared_ptr<GuideReplyBuffer>& buffer = job.buffer;
  ChatRequestInput input;
  input.question_context = job.context;
  input.history = job.history;
  input.question = job.question;
  input.cancel = job.cancel;
  input.on_delta = GuideReplyChunk(job.service, job.request_id, job.notebook_id, buffer);
  input.guide = true;
  auto answer = co_await send_tutor_chat(service.providers, std::move(input));

  std::string text;
  std::string saved_text;
  std::optional<AppError> save_error;
  std::optional<AppError> response_limit;
  std::uint64_t pieces = 0;
  {
    std::lock_guard held(buffer->lock);
    text = buffer->text;
    saved_text = buffer->saved_text;
    save_error = buffer->save_error;
    response_limit = buffer->response_limit;
    pieces = buffer->pieces;
  }
  const std::uint64_t sequence = pieces + 1;

  GuideOutcome outcome;
  outcome.raw_response = text;
  if (response_limit && !save_error) {
    // The answer ended at its size limit: the text the store kept is the
    // answer, and nothing is held.
    outcome.status = "incomplete";
    outcome.raw_response = saved_text;
    outcome.metadata = nlohmann::json{{"error", wire_write_app_error_value(*response_limit)},
                                      {"terminalReason", kResponseLimitCode}};
  } else if (answer) {
    outcome.status = tutor_status_name(tutor_status_of(answer->outcome));
    outcome.metadata = nlohmann::json{
        {"durationMs", answer->elapsed_ms},
        {"providerRequestId", core::json_text_or_null(answer->provider_request_id)},
        {"terminalReason", tutor_terminal_reason_name(tutor_terminal_reason_of(answer->finish_reason))},
        {"usage", answer->usage ? *answer->usage : nlohmann::json(nullptr)}};
  } else {
    outcome = failed_chat_outcome(provider_failure_to_app_error(answer.error()), !text.empty(), save_error.has_value());
    outcome.raw_response = text;
  }

  if (outcome.status == "complete") {
    auto checked = co_await check_guide_answer(job, text);
    if (checked) {
      outcome.result = std::move(*checked);
    } else {
      if (checked.error().code == kCanceledCode) {
        outcome.status = "canceled";
        outcome.metadata["terminalReason"] = "user_canceled";
      }
      outcome.metadata["error"] = wire_write_app_error_value(checked.error());
    }
  }
  if (job.cancel.stop_requested() && !save_error && !response_limit) {
    outcome.status = "canceled";
    outcome.metadata["terminalReason"] = "user_canceled";
    outcome.result.reset();
  }

  GuideEnding ending = save_guide_outcome(service, job.notebook_id, job.request_id, outcome, save_error);
  job.registration.reset();
  send_guide_event(service, ending.kind, job, sequence, std::move(ending.extra));
}

nlohmann::json guide_failure_metadata(const AppError& error) {
  return nlohmann::json{{"error", wire_write_app_error_value(error)},
                        {"terminalReason", provider_failure_reason(error.code)}};
}

// A generation that stopped by an exception ends its guide as failed, with
// the sentence of a stopped computation and the text received so far, so
// that the next question or guide can start.
void end_stopped_guide(NotebookService& service, const std::string& notebook_id, const std::string& request_id,
                       GuideReplyBuffer& buffer) {
  GuideOutcome outcome;
  outcome.status = "failed";
  outcome.metadata = guide_failure_metadata(computation_error());
  std::optional<AppError> save_error;
  std::uint64_t pieces = 0;
  {
    std::lock_guard held(buffer.lock);
    // An answer cut at its size limit keeps the text the store last took.
    outcome.raw_response = buffer.response_limit ? buffer.saved_text : buffer.text;
    save_error = buffer.save_error;
    pieces = buffer.pieces;
  }
  GuideEnding ending = save_guide_outcome(service, notebook_id, request_id, outcome, save_error);
  // A request that had already ended (its outcome saved, or stopped by a
  // cancel) has been told of.
  if (ending.already_ended) return;
  emit_guide_event(service, ending.kind, notebook_id, request_id, pieces + 1, std::move(ending.extra));
}

// What the command registers for the task, under the store lock the
// applier ran under: none when the request is no longer pending or
// already has a task.
Result<std::optional<GuideJob>> prepare_guide_job(const ServiceHandle& service, NotebookStore& store,
                                                  const std::string& notebook_id, const std::string& request_id,
                                                  nlohmann::json context, GuideAnchor anchor,
                                                  std::vector<TutorHistoryEntry>& history) {
  auto registration = register_pending_request(service, store.connection, request_id, Clock::now());
  if (!registration) return std::unexpected(std::move(registration.error()));
  if (!*registration) return std::nullopt;
  auto question = store_read_request_question(store.connection, request_id);
  if (!question) return std::unexpected(std::move(question.error()));

  GuideJob job;
  job.service = service;
  job.request_id = request_id;
  job.notebook_id = notebook_id;
  job.context = std::move(context);
  job.history = std::move(history);
  job.question = std::move(*question);
  job.anchor = std::move(anchor);
  job.cancel = (*registration)->cancel();
  job.registration.emplace(std::move(**registration));
  return std::optional<GuideJob>(std::move(job));
}

// The guides whose case is applied through its domain's own workspace
// command, by profile id; every other profile revises the current
// mathematics.
struct GuidedCaseBranch {
  std::string_view profile;
  Task<CommandAnswer> (*apply)(ServiceHandle, std::string, nlohmann::json, nlohmann::json);
};
constexpr std::array<GuidedCaseBranch, 5> kGuidedCaseBranches{{
    {kRealFunctionsProfileId, &apply_geometry_guided_case},
    {kEuclideanPlaneProfileId, &apply_geometry_guided_case},
    {kConnectedAlgebraProfileId, &apply_connected_guided_case},
    {kLogicProfileId, &apply_logic_guided_case},
    {kScalarAlgebraProfileId, &apply_scalar_guided_case},
}};

}  // namespace

Task<CommandAnswer> start_guide_request(ServiceHandle service, std::string name, nlohmann::json args) {
  auto begun = begin_request_command(*service, name, args);
  if (!begun) co_return std::unexpected(std::move(begun.error()));
  if (begun->receipt) co_return std::move(*begun->receipt);
  const std::string* notebook_id = &begun->notebook_id;
  const OpenNotebookView* view = &begun->view;
  std::vector<TutorHistoryEntry>& history = begun->history;

  auto context = co_await guide_request_context(service, name, args, *notebook_id, *view);
  if (!context) co_return std::unexpected(std::move(context.error()));
  auto anchor = wire_read_guide_anchor_value(core::json_member_or_null(*context, "guideAnchor"));
  if (!anchor) co_return std::unexpected(invalid_data_error());
  if (auto family = guide_family_for_profile(anchor->profile); !family) {
    co_return std::unexpected(std::move(family.error()));
  }
  if (core::count_scalars(core::print_json_value(*context)) > kTutorContextMaxChars) {
    co_return std::unexpected(new_app_error("context_limit", "The mathematical context is too large for this guide."));
  }

  nlohmann::json receipt;
  std::optional<GuideJob> job;
  {
    // From the applier to the registration the lock is held throughout, so
    // two commands for one request cannot both start a task.
    auto guard = lock_notebook_store(*service);
    if (!guard) co_return std::unexpected(std::move(guard.error()));
    PreparedInputs prepared;
    prepared.tutor_context = *context;
    auto applied = apply_notebook_command(guard->store(), name, std::move(args), std::move(prepared));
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
      if (!ended) write_failure_diagnostic("a guide without a task was not recorded as failed", ended.error());
      co_return std::unexpected(std::move(prepared_job.error()));
    }
    if (!*prepared_job) co_return receipt;
    job.emplace(std::move(**prepared_job));
  }
  send_guide_event(*service, "guideStarted", *job, 0);
  TaskCleanUp clean_up = [service, notebook = job->notebook_id, request = job->request_id, buffer = job->buffer] {
    end_stopped_guide(*service, notebook, request, *buffer);
  };
  spawn_background_task(service->run_time, run_guide_generation(std::move(*job)), "a guide generation stopped",
                        std::move(clean_up));
  co_return receipt;
}

Task<CommandAnswer> save_held_guide_result_arm(ServiceHandle service, std::string, nlohmann::json args) {
  auto request_id = require_text_field(args, "requestId");
  if (!request_id) co_return std::unexpected(std::move(request_id.error()));
  auto guide_id = require_text_field(args, "guideId");
  if (!guide_id) co_return std::unexpected(std::move(guide_id.error()));
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  if (*request_id != *guide_id) {
    co_return std::unexpected(new_app_error("not_found", "The request does not belong to this guide."));
  }
  auto read_attempt = [&] {
    return with_store_reading(*service, [&](NotebookStore& store) {
      return store_read_guide_attempt(store.connection, *notebook_id, *guide_id);
    });
  };
  if (auto attempt = read_attempt(); !attempt) co_return std::unexpected(std::move(attempt.error()));
  {
    // The held results stay locked while the store saves, never the other
    // way round.
    auto held = service->held_guide_results.lock();
    if (!held) co_return std::unexpected(guide_recovery_unavailable());
    const auto entry = (*held)->find(*request_id);
    if (entry != (*held)->end()) {
      if (core::json_member_or_null(entry->second, "notebookId") != *notebook_id) {
        co_return std::unexpected(new_app_error("not_found", "The guide belongs to another notebook."));
      }
      auto outcome = read_held_guide(entry->second);
      if (!outcome) co_return std::unexpected(std::move(outcome.error()));
      auto saved = with_store(*service, [&](NotebookStore& store) {
        return store_finish_guide_attempt(store.connection, *request_id, outcome->raw_response, outcome->result,
                                          outcome->status, outcome->metadata);
      });
      if (!saved) co_return std::unexpected(std::move(saved.error()));
      (*held)->erase(entry);
    }
  }
  service->events(nlohmann::json{
      {"guideId", *guide_id}, {"kind", "guideSaved"}, {"notebookId", *notebook_id}, {"requestId", *request_id}});
  co_return read_attempt();
}

Task<CommandAnswer> open_guide_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(*service, [&](NotebookStore& store) -> CommandAnswer {
    auto notebook_id = require_text_field(args, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    auto guide_id = require_text_field(args, "guideId");
    if (!guide_id) return std::unexpected(std::move(guide_id.error()));
    return store_read_guide_attempt(store.connection, *notebook_id, *guide_id);
  });
}

Task<CommandAnswer> apply_guided_case_request(ServiceHandle service, std::string name, nlohmann::json args) {
  auto replayed = with_store(*service, [&](NotebookStore& store) {
    return replay_command_receipt(store.connection, name, args);
  });
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  auto attempt = with_store_reading(*service, [&](NotebookStore& store) -> Result<nlohmann::json> {
    auto guide_id = require_text_field(core::json_member_or_null(args, "payload"), "guideId");
    if (!guide_id) return std::unexpected(std::move(guide_id.error()));
    return store_read_guide_attempt(store.connection, *notebook_id, *guide_id);
  });
  if (!attempt) co_return std::unexpected(std::move(attempt.error()));
  const nlohmann::json& profile_id = core::json_member_or_null(
      core::json_member_or_null(core::json_member_or_null(*attempt, "anchor"), "profile"), "id");
  for (const GuidedCaseBranch& branch : kGuidedCaseBranches) {
    if (profile_id == branch.profile) {
      co_return co_await branch.apply(std::move(service), std::move(name), std::move(args), std::move(*attempt));
    }
  }
  // The families that change the current mathematics take one road.
  auto load = with_store_reading(*service, [&](NotebookStore& store) { return store_load_guided_case(store.connection, args); });
  if (!load) co_return std::unexpected(std::move(load.error()));
  auto revise = [load = std::move(*load)]() -> Result<PreparedMathChange> {
    if (!load.state.current) {
      return std::unexpected(
          new_app_error("mathematics_required", "Accept mathematics before applying a guide case."));
    }
    auto family = guide_family_for_profile(load.anchor.profile);
    if (!family) return std::unexpected(std::move(family.error()));
    auto revised = (*family)->apply_case(GuidedCaseApplication{load.state.current}, load.chosen);
    if (!revised) return std::unexpected(std::move(revised.error()));
    return prepare_guided_case_change(std::move(*revised), load.state);
  };
  auto change = co_await run_blocking_computation(*service, std::move(revise));
  if (!change) co_return std::unexpected(std::move(change.error()));
  auto prepared = std::make_shared<const PreparedMathChange>(std::move(*change));
  co_return with_store(*service, [&](NotebookStore& store) {
    return apply_notebook_command_entry(store, name, std::move(args), prepared);
  });
}

}  // namespace kelvra::app
