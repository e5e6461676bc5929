/*
 * Carries a tutor question or a handwriting reading from the command to its recorded end.
 * start_tutor_request replays a known receipt or builds the question's context, then under one
 * store lock applies the command, registers the request and gathers a TutorRequestJob. A
 * background task takes that job through the MyScript reading or the tutor chat, saves the result
 * and announces it by an event; errors it returns end in end_request_failed. cancel_request_arm
 * signals a tracked worker, records the cancellation where no guide task or held outcome will, and
 * answers with the notebook opened again.
 */
#include "app/commands/tutor_requests.h"

#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/notebook_read_arms.h"
#include "app/commands/question_facts.h"
#include "app/commands/reply_pieces.h"
#include "app/diagnostics.h"
#include "app/json/errors_json.h"
#include "app/math/polynomial_block.h"
#include "app/providers/provider_failure.h"
#include "app/providers/recognition_call.h"
#include "app/providers/recognition_request.h"
#include "app/providers/tutor_chat_call.h"
#include "app/providers/tutor_helpers.h"
#include "app/questions/question_context.h"
#include "app/run_time/background_task.h"
#include "app/service/computation.h"
#include "app/store/command_applier.h"
#include "app/store/guide_store.h"
#include "app/store/notebook_opening.h"
#include "app/store/question_context_store.h"
#include "app/store/receipts.h"
#include "app/store/recognition.h"
#include "app/store/record_readers.h"
#include "app/store/requests.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/rational.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kGeneralDiscussionDescription =
    "The person has not attached a mathematical item to this question. They can choose Use current selection in "
    "the composer. This context does not describe whether the notebook contains mathematics.";
constexpr std::string_view kRecognitionKeysMissing =
    "Set the MyScript application and HMAC keys to interpret handwriting. You can type the expression now.";

// Uses the steady clock, so a change of the system time does not distort a duration. The cast
// drops the fraction: 1.9 ms gives 1.
std::int64_t milliseconds_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Measures the printed JSON, so quotes, braces and member names count as well as the text. It
// counts characters rather than UTF-8 bytes, and a value of exactly the limit passes.
bool over_characters(const nlohmann::json& value, std::size_t limit) {
  return core::count_scalars(core::print_json_value(value)) > limit;
}

// Marks a context as the continuation of an incomplete answer, with the
// end of the text the model already gave.
void add_continuation(nlohmann::json& context, const TutorMessage& message) {
  context["continuationOf"] = message.id;
  // Only the end of a long answer is kept, which bounds what a continuation adds. Both callers add
  // it before build_question_context measures the context, so this text counts towards
  // kTutorContextMaxChars.
  context["partialText"] = std::string(core::last_scalars(message.text, kContinuationPartialChars));
}

// Works on its own copy, so the caller's facts keep the member. A value that is not an object is
// passed through, since erasing by key from one would throw.
nlohmann::json without_facts(nlohmann::json facts) {
  if (facts.is_object()) facts.erase("facts");
  return facts;
}

// The members of the transition whose values differ, in a fixed order; a
// missing member counts as null.
nlohmann::json changed_fields(const nlohmann::json& previous, const nlohmann::json& current) {
  // Other members, such as state, are not compared. If the expression goes from x+1 to x+2 under a
  // new revision and the rest is equal, the result is ["revisionId", "expression"], in this order.
  static constexpr std::array<std::string_view, 6> kOrder = {"revisionId", "expression", "parameter",
                                                             "domain", "evaluationArgument", "evaluation"};
  nlohmann::json changed = nlohmann::json::array();
  for (std::string_view field : kOrder) {
    if (core::json_member_or_null(previous, field) != core::json_member_or_null(current, field)) {
      changed.push_back(field);
    }
  }
  return changed;
}

// The context of a question written as a draft, or of the continuation of
// an answer to such a question; none when the question has no context of
// its own and is about the notebook's mathematics.
struct OwnContext {
  // Filled by read_own_context for a continuation, but for a draft only later, once
  // build_draft_context has run.
  std::optional<nlohmann::json> context;
  // Set for every continuation, also when context stays empty, because build_question_context then
  // needs the revision the message was about.
  std::optional<TutorMessage> continued;  // continue_tutor only
  // What a draft's context is built from, read under the store.
  std::optional<QuestionDraftRecords> draft;
};

// Does nothing but read, so that no calculation runs inside the store callback; a draft's records
// are handed back for build_draft_context. Any name other than ask_tutor is treated as a
// continuation and must carry a messageId.
Result<OwnContext> read_own_context(NotebookService& service, const std::string& name, const std::string& notebook_id,
                                    const nlohmann::json& payload) {
  auto read = with_store_reading(service, [&](NotebookStore& store) -> Result<OwnContext> {
    OwnContext own;
    if (name == "ask_tutor") {
      const std::string* draft_id = core::json_text_member(payload, "questionDraftVersionId");
      // A question without a draft is not an error: the empty result tells the caller to build the
      // context from the notebook.
      if (draft_id == nullptr) return own;
      auto draft = store_read_question_draft_records(store.connection, notebook_id, *draft_id);
      if (!draft) return std::unexpected(std::move(draft.error()));
      own.draft = std::move(*draft);
      return own;
    }
    auto message_id = require_text_field(payload, "messageId");
    if (!message_id) return std::unexpected(std::move(message_id.error()));
    auto message = store_read_tutor_message(store.connection, notebook_id, *message_id);
    if (!message) return std::unexpected(std::move(message.error()));
    if (message->question_context) {
      // The context is saved under the request that produced the message, so a message with a
      // context of its own but no request id has nothing to look it up by.
      if (!message->request_id) {
        return std::unexpected(new_app_error("context_unavailable", "The original question is unavailable."));
      }
      auto saved = store_read_tutor_context(store.connection, *message->request_id);
      if (!saved) return std::unexpected(std::move(saved.error()));
      // A saved null becomes an empty object, so that the continuation members can be added to it.
      nlohmann::json context = saved->is_null() ? nlohmann::json::object() : std::move(*saved);
      // Only a damaged store holds a context that is not an object.
      if (!context.is_object()) return std::unexpected(invalid_data_error());
      add_continuation(context, *message);
      own.context = std::move(context);
    }
    own.continued = std::move(*message);
    return own;
  });
  return read;
}

// A draft's context, built after the store is left. The facts of a domain
// item or selection re-run its calculations, so they are built on a
// blocking thread once a computation permit comes (computation_busy when
// none comes within the wait allowance).
Task<Result<std::optional<nlohmann::json>>> build_draft_context(NotebookService& service,
                                                                QuestionDraftRecords draft) {
  if (!question_facts_are_computed(draft.records)) {
    co_return assemble_question_object(std::move(draft.records), draft.context);
  }
  // The closure owns the draft, because the work runs on another thread. It is mutable so that the
  // records can be moved out, which makes it good for one run.
  auto build = [draft = std::move(draft)]() mutable {
    return assemble_question_object(std::move(draft.records), draft.context);
  };
  co_return co_await run_computation_waiting(service, std::move(build));
}

// The facts of the mathematics the previous question was about, or why they
// cannot be read.
Task<nlohmann::json> previous_question_facts(ServiceHandle service, std::string notebook_id) {
  auto previous_id = with_store_reading(*service, [&](NotebookStore& store) {
    return store_read_last_user_math_id(store.connection, notebook_id);
  });
  // A failure here becomes an object with the state "unavailable" instead of an error, so a
  // question can still be asked when the previous one cannot be read. In this branch the id itself
  // is unknown, hence the null revisionId; the branch below can name it.
  if (!previous_id) {
    co_return nlohmann::json{{"diagnostic", wire_write_app_error_value(previous_id.error())},
                             {"revisionId", nullptr},
                             {"state", "unavailable"}};
  }
  auto facts = co_await read_question_facts(service, notebook_id, *previous_id);
  if (!facts) {
    co_return nlohmann::json{{"diagnostic", wire_write_app_error_value(facts.error())},
                             {"revisionId", core::json_text_or_null(*previous_id)},
                             {"state", "unavailable"}};
  }
  co_return std::move(*facts);
}

// The context the tutor sees with a question or a continuation.
Task<Result<nlohmann::json>> build_question_context(ServiceHandle service, std::string name, nlohmann::json payload,
                                                    std::string notebook_id, bool has_math_document,
                                                    std::optional<std::string> current_math_id) {
  // The sources are tried in a fixed order: the question's own context, then the general
  // discussion, then the mathematics of a revision. The first that applies is returned, and the
  // later ones are not read.
  auto own = read_own_context(*service, name, notebook_id, payload);
  if (!own) co_return std::unexpected(std::move(own.error()));
  if (own->draft) {
    auto built = co_await build_draft_context(*service, std::move(*own->draft));
    if (!built) co_return std::unexpected(std::move(built.error()));
    own->context = std::move(*built);
    // The records were moved out above, so the emptied draft is dropped rather than left looking
    // usable.
    own->draft.reset();
  }
  // Tested again rather than assumed, because building a draft may succeed and still give no
  // context. The question then falls through to the notebook's own context below.
  if (own->context) {
    if (over_characters(*own->context, kTutorContextMaxChars)) {
      co_return std::unexpected(new_app_error("context_limit", "This step context is too large for a question."));
    }
    co_return std::move(*own->context);
  }
  const bool asking = name == "ask_tutor";
  // With a math document and no item attached, no facts are computed and no revision is named. A
  // continuation does not stop here, as it must go on with the mathematics of its original
  // message.
  if (asking && has_math_document) {
    co_return nlohmann::json{{"contextState", "general-discussion"},
                             {"description", kGeneralDiscussionDescription},
                             {"fragment", "notebook-discussion"},
                             {"mathematicalRevisionId", nullptr},
                             {"questionContext", {{"kind", "current"}}}};
  }

  // A continuation uses the revision its message was about, even if the notebook has moved on
  // since. Reading own->continued is valid because read_own_context fills it whenever the name is
  // not ask_tutor.
  const std::optional<std::string> revision_id = asking ? current_math_id : own->continued->math_revision_id;
  auto facts = co_await read_question_facts(service, notebook_id, revision_id);
  if (!facts) co_return std::unexpected(std::move(facts.error()));
  // Only a continuation is refused here. A new question goes on, and the tutor sees "unavailable"
  // as its contextState.
  if (!asking && core::json_member_or_null(*facts, "state") == "unavailable") {
    co_return std::unexpected(
        new_app_error("context_unavailable", "The original mathematical context cannot currently be evaluated."));
  }
  nlohmann::json context{{"acceptedExpression", core::json_member_or_null(*facts, "expression")},
                         {"contextState", core::json_member_or_null(*facts, "state")},
                         {"evaluation", core::json_member_or_null(*facts, "evaluation")},
                         {"facts", core::json_member_or_null(*facts, "facts")},
                         {"fragment", core::kPolynomialFragment},
                         {"inputProfile", core::json_member_or_null(*facts, "inputProfile")},
                         {"mathematicalRevisionId", core::json_text_or_null(revision_id)}};
  if (!asking) {
    add_continuation(context, *own->continued);
  } else {
    // The transition is for new questions only: it shows the tutor what changed since the last
    // question about mathematics. The full facts are already in the context, so both sides are
    // stripped of them to keep it small.
    nlohmann::json previous = co_await previous_question_facts(service, notebook_id);
    nlohmann::json current = without_facts(*facts);
    previous = without_facts(std::move(previous));
    // Braced initialisers are evaluated from left to right, so changed_fields reads both objects
    // before the next two entries move them away. Placed after them, it would compare emptied
    // values.
    nlohmann::json transition{{"changedFields", changed_fields(previous, current)},
                              {"current", std::move(current)},
                              {"previous", std::move(previous)}};
    // The transition has a limit of its own, checked before it is added. The context is then
    // measured with the transition inside, so a question can pass this check and still fail the
    // next.
    if (over_characters(transition, kTutorTransitionMaxChars)) {
      co_return std::unexpected(
          new_app_error("context_limit", "The mathematical transition is too large for this question."));
    }
    context["transition"] = std::move(transition);
  }
  if (over_characters(context, kTutorContextMaxChars)) {
    co_return std::unexpected(new_app_error("context_limit", "The mathematical context is too large for this question."));
  }
  co_return context;
}

// The one shape of a recorded failure, shared by end_request_failed and by start_tutor_request
// when no worker could be prepared.
nlohmann::json failure_metadata(const AppError& error, Clock::time_point started) {
  return nlohmann::json{{"durationMs", milliseconds_since(started)},
                        {"error", wire_write_app_error_value(error)},
                        {"terminalReason", provider_failure_reason(error.code)}};
}

// What the command reads for the worker once the request is recorded, all
// under the one store lock the applier ran under: none when the request is
// no longer pending or already has a worker.
Result<std::optional<TutorRequestJob>> prepare_job(const ServiceHandle& service, NotebookStore& store,
                                                   const std::string& notebook_id, const std::string& request_id,
                                                   bool recognition, Clock::time_point started,
                                                   std::vector<TutorHistoryEntry>& history) {
  StoreConnection& connection = store.connection;
  auto registration = register_pending_request(service, connection, request_id, started);
  if (!registration) return std::unexpected(std::move(registration.error()));
  // An empty result is not a failure: start_tutor_request then returns the receipt and starts no
  // second worker.
  if (!*registration) return std::nullopt;

  // Opened again after the applier, under the same lock, so the source revision, strokes and
  // mathematics are those that stand once the command is applied, not those begin_request_command
  // saw.
  auto view = store_open_notebook(connection, notebook_id, std::nullopt, std::nullopt);
  if (!view) return std::unexpected(std::move(view.error()));
  TutorRequestJob job;
  job.service = service;
  job.notebook_id = notebook_id;
  job.request_id = request_id;
  job.recognition = recognition;
  job.source_revision_id = view->source_revision.id;
  job.started = started;
  if (recognition) {
    auto reused = store_find_reused_recognition(connection, request_id);
    if (!reused) return std::unexpected(std::move(reused.error()));
    // When this holds a reading, read_handwriting returns it at once and MyScript is not called.
    job.reused_latex = std::move(*reused);
    job.strokes = std::move(view->strokes);
    job.mathematics = std::move(view->math_revision);
    job.math_revision_id = view->notebook.current_math_revision_id;
  } else {
    auto question = store_read_request_question(connection, request_id);
    if (!question) return std::unexpected(std::move(question.error()));
    auto context = store_read_tutor_context(connection, request_id);
    if (!context) return std::unexpected(std::move(context.error()));
    job.question = std::move(*question);
    job.tutor_context = std::move(*context);
    // The history was read before this command was applied, so it cannot hold what the command
    // added. The question travels separately in job.question.
    job.history = std::move(history);
    // Taken from the saved context rather than the notebook, so events name the mathematics the
    // question is about. A context without a text id, such as a general discussion, leaves the
    // job's revision unset.
    if (const std::string* math_id = core::json_text_member(job.tutor_context, "mathematicalRevisionId")) {
      job.math_revision_id = *math_id;
    }
  }

  // The cancel signal must be taken first, because the next line moves the registration into the
  // job. From then on the job owns the tracking entry.
  job.cancel = (*registration)->cancel();
  job.registration.emplace(std::move(**registration));
  return std::optional<TutorRequestJob>(std::move(job));
}

// D: the first failure of a request, saved as how it ended. `announce` is
// false when the front end was already told of it.
void end_request_failed(const TutorRequestJob& job, const AppError& error, bool announce = true) {
  const std::string_view status = error.code == kCanceledCode ? "canceled" : "failed";
  // Takes the error as an argument because a failed save is reported in place of the failure that
  // led here.
  auto send_failed = [&](const AppError& reported) {
    emit_request_event(*job.service, "requestFailed", job.notebook_id, job.request_id, job.source_revision_id,
                       job.math_revision_id, {{"error", wire_write_app_error_value(reported)}});
  };
  Result<bool> finished = with_store(*job.service, [&](NotebookStore& store) {
    return store_finish_request(store.connection, job.request_id, status, failure_metadata(error, job.started));
  });
  // The ending could not be saved, so the store's error goes out even when announce is false: the
  // front end has not been told of this one.
  if (!finished) {
    send_failed(finished.error());
    return;
  }
  // An event is sent only when the store answers that this call finished the request. The worker
  // and cancel_request_arm may both try to end the same one, and a caller that gets false stays
  // silent.
  if (!*finished || !announce) return;
  if (status == "canceled") {
    emit_request_event(*job.service, "requestCanceled", job.notebook_id, job.request_id, job.source_revision_id,
                       job.math_revision_id, {{"error", wire_write_app_error_value(error)}});
  } else {
    send_failed(error);
  }
}

// What the clean-up of a worker that stopped by an exception needs of its
// job: the names its failure is saved and announced under.
TutorRequestJob job_identity(const TutorRequestJob& job) {
  // Must be copied before the job is moved into its task. The registration, cancel signal, strokes
  // and history are left out, so the clean-up neither holds the tracking entry nor keeps the large
  // inputs alive.
  TutorRequestJob identity;
  identity.service = job.service;
  identity.notebook_id = job.notebook_id;
  identity.request_id = job.request_id;
  identity.recognition = job.recognition;
  identity.source_revision_id = job.source_revision_id;
  identity.math_revision_id = job.math_revision_id;
  identity.started = job.started;
  return identity;
}

AppError request_canceled_error() { return provider_failure_to_app_error(request_canceled_failure()); }

Clock::time_point deadline_after(Clock::time_point start, std::chrono::milliseconds allowance) {
  // Compares with the time left before adding, since the sum itself could overflow. A start 5 s
  // short of the clock's maximum with an allowance of 10 s gives the maximum; a start at 100 s
  // gives 110 s.
  if (allowance > Clock::time_point::max() - start) return Clock::time_point::max();
  return start + std::chrono::duration_cast<Clock::duration>(allowance);
}

// The recognised LaTeX read as typed mathematics with the parameter and
// domain of the current mathematics: none when it reads, else the reading's
// complaint, which the candidate keeps. A reading that arrives while every
// permit is taken waits its turn in the queue for a while, and is saved
// with the busy sentence when its turn does not come: the reading was paid
// for and is reused for the same ink later.
Task<Result<std::optional<std::string>>> interpretation_complaint(const TutorRequestJob& job, std::string latex) {
  NotebookService& service = *job.service;
  // Tried without waiting first, so the queue is joined only when no permit is free.
  auto permit = service.computation_permits->try_acquire();
  if (!permit) {
    std::stop_token cancel = job.cancel;
    std::function<bool()> canceled = [cancel] { return cancel.stop_requested(); };
    auto waited = co_await wait_for_computation_permit(service.computation_permits, std::move(canceled),
                                                       Clock::now() + kPermitWaitAllowance);
    if (!waited) {
      // The two ends of the wait differ: a cancellation is an error that ends the request, while
      // running out of time gives a complaint that is saved beside the reading.
      if (waited.error() == PermitWaitEnd::Canceled) co_return std::unexpected(request_canceled_error());
      co_return std::optional<std::string>(computation_busy_error().message);
    }
    permit.emplace(std::move(*waited));
  }
  // Without current mathematics the LaTeX is read with the parameter 1 over the real numbers.
  core::BoundedRational parameter = job.mathematics ? job.mathematics->parameter : core::rational_one();
  const core::Domain domain = job.mathematics ? job.mathematics->domain : core::Domain::Real;
  // The permit moves into the closure with the inputs, so it is held while the analysis runs. Kept
  // in this coroutine instead, its release would not be tied to the work it stands for.
  auto work = [latex = std::move(latex), parameter = std::move(parameter), domain,
               permit = std::move(*permit)]() -> std::optional<std::string> {
    // The analysis is used only as a test: its result is dropped, and just the message of a
    // failure is kept.
    auto read = analyze_polynomial_block(latex, parameter, domain);
    if (read) return std::nullopt;
    return read.error().message;
  };
  auto outcome = co_await run_service_job(service, std::move(work));
  if (!outcome) co_return std::unexpected(computation_error());
  co_return std::move(*outcome);
}

// B: read the ink at MyScript, or reuse an earlier reading of the same ink.
Task<Result<RecognitionAnswer>> read_handwriting(const TutorRequestJob& job) {
  // Comes before the check of the keys, so a reused reading works without them. It reports a
  // duration of 0 and no provider request id, as no call was made.
  if (job.reused_latex) {
    RecognitionAnswer reused{*job.reused_latex, std::nullopt, 0};
    co_return reused;
  }
  if (job.cancel.stop_requested()) co_return std::unexpected(request_canceled_error());
  const ProviderSettings& settings = job.service->providers;
  if (!settings.myscript_application_key || !settings.myscript_hmac_key) {
    co_return std::unexpected(new_app_error("recognition_unavailable", kRecognitionKeysMissing));
  }
  auto body = build_recognition_request_body(job.strokes);
  if (!body) co_return std::unexpected(provider_failure_to_app_error(body.error()));
  // The signature is made over this body, so the body must not change between here and the call,
  // and it may be moved away only afterwards.
  auto signature = sign_recognition_request_body(*settings.myscript_application_key, *settings.myscript_hmac_key, *body);
  if (!signature) co_return std::unexpected(provider_failure_to_app_error(signature.error()));
  // The clock starts once the body is built and signed, so the deadline measures the provider call
  // and not the preparation.
  const Clock::time_point start = Clock::now();
  // Asked a second time, so that a cancellation during the preparation ends the request before
  // anything is sent.
  if (job.cancel.stop_requested()) co_return std::unexpected(request_canceled_error());
  const Clock::time_point deadline = deadline_after(start, settings.recognition_deadline);
  auto answer = co_await recognize_with_myscript(settings, *settings.myscript_application_key, std::move(*signature),
                                                 std::move(*body), job.cancel, start, deadline);
  if (!answer) {
    // Must be tested before std::get, which throws if the error does not hold a ProviderFailure.
    if (is_provider_canceled(answer.error())) co_return std::unexpected(request_canceled_error());
    co_return std::unexpected(provider_failure_to_app_error(std::get<ProviderFailure>(answer.error())));
  }
  co_return std::move(*answer);
}

Task<Result<void>> run_recognition(const TutorRequestJob& job) {
  auto answer = co_await read_handwriting(job);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  // The LaTeX is passed as a copy, since it is needed again for saving. A complaint does not fail
  // the request: the reading is stored together with it.
  auto complaint = co_await interpretation_complaint(job, answer->latex);
  if (!complaint) co_return std::unexpected(std::move(complaint.error()));
  const nlohmann::json metadata{{"durationMs", answer->duration_ms},
                                {"providerRequestId", core::json_text_or_null(answer->provider_request_id)}};
  // Awaited before the store is entered, because the callback given to with_store is a plain
  // function and cannot suspend.
  co_await pass_carry_gate(*job.service);
  auto saved = with_store(*job.service, [&](NotebookStore& store) {
    return store_complete_recognition(store.connection, job.request_id, answer->latex, metadata, *complaint);
  });
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  // Sent after the save, so whoever reacts to the event finds the reading already stored.
  emit_request_event(*job.service, "recognitionComplete", job.notebook_id, job.request_id, job.source_revision_id,
                     job.math_revision_id, nlohmann::json::object());
  co_return Result<void>{};
}

// C: the tutor's answer, stored piece by piece as it streams in.
Task<Result<void>> run_tutor_answer(const TutorRequestJob& job) {
  TutorReplyDelta on_delta(job.service, job.request_id, job.notebook_id, job.math_revision_id);
  ChatRequestInput input;
  input.question_context = job.tutor_context;
  input.history = job.history;
  input.question = job.question;
  input.cancel = job.cancel;
  // The chat call gets a copy, while refusal() is asked of the original below, so this relies on
  // copies of on_delta sharing what they record.
  input.on_delta = on_delta;
  auto answer = co_await send_tutor_chat(job.service->providers, std::move(input));
  if (!answer) {
    // A piece the store refused ends the stream through the cancel signal;
    // the request ended for that refusal, not because the student stopped
    // it, and the refusal has already been announced.
    if (answer.error().code == kCanceledCode && on_delta.refusal()) {
      end_request_failed(job, *on_delta.refusal(), false);
      // Returns success because the ending is already recorded; an error would make
      // provider_request_task end the request a second time.
      co_return Result<void>{};
    }
    co_return std::unexpected(provider_failure_to_app_error(answer.error()));
  }
  const std::string_view status = tutor_status_name(tutor_status_of(answer->outcome));
  const std::string_view reason = tutor_terminal_reason_name(tutor_terminal_reason_of(answer->finish_reason));
  const nlohmann::json metadata{{"durationMs", answer->elapsed_ms},
                                {"providerRequestId", core::json_text_or_null(answer->provider_request_id)},
                                {"terminalReason", reason},
                                {"usage", answer->usage ? **answer->usage : nlohmann::json(nullptr)}};
  co_await pass_carry_gate(*job.service);
  auto finished = with_store(*job.service, [&](NotebookStore& store) {
    return store_finish_request(store.connection, job.request_id, status, metadata);
  });
  if (!finished) co_return std::unexpected(std::move(finished.error()));
  // When the store answers false, for instance because another path may have ended the request,
  // the answer is not announced as complete.
  if (*finished) {
    emit_request_event(*job.service, "tutorComplete", job.notebook_id, job.request_id, job.source_revision_id,
                       job.math_revision_id, {{"status", status}, {"terminalReason", reason}});
  }
  co_return Result<void>{};
}

}  // namespace

// Takes the job by value, so it lives in this coroutine's frame. The two runs below take it by
// reference, which holds because they are awaited here. An exception is not caught here: it is
// left to the clean-up given to spawn_background_task.
Task<void> provider_request_task(TutorRequestJob job) {
  // Two plain awaits: GCC 12 mishandles a conditional expression of two.
  Result<void> outcome;
  if (job.recognition) {
    outcome = co_await run_recognition(job);
  } else {
    outcome = co_await run_tutor_answer(job);
  }
  if (!outcome) end_request_failed(job, outcome.error());
  // The tracking entry leaves with the job.
}

Result<RequestCommandStart> begin_request_command(NotebookService& service, std::string_view name,
                                                  const nlohmann::json& args) {
  RequestCommandStart begun;
  // The receipt is looked up before anything else, so a repeated command gets its first answer
  // again without a new context or worker. When receipt is set, the other members stay empty, so
  // callers must test it first.
  auto replayed = with_store(service, [&](NotebookStore& store) {
    return replay_command_receipt(store.connection, name, read_received_command(args));
  });
  if (!replayed) return std::unexpected(std::move(replayed.error()));
  if (*replayed) {
    begun.receipt = std::move(**replayed);
    return begun;
  }
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto view = with_store_reading(service, [&](NotebookStore& store) {
    return store_open_notebook(store.connection, *notebook_id, std::nullopt, std::nullopt);
  });
  if (!view) return std::unexpected(std::move(view.error()));
  begun.notebook_id = std::move(*notebook_id);
  // The history is made from the view's messages, so this has to come before the view is moved
  // away on the next line.
  begun.history = tutor_message_to_chat_turn(view->messages);
  begun.view = std::move(*view);
  return begun;
}

Task<CommandAnswer> start_tutor_request(ServiceHandle service, std::string name, nlohmann::json args) {
  const bool recognition = name == "recognize_source";
  auto begun = begin_request_command(*service, name, args);
  if (!begun) co_return std::unexpected(std::move(begun.error()));
  if (begun->receipt) co_return std::move(**begun->receipt);
  // These point into begun, which stays in the coroutine frame until the end, so they remain valid
  // across the awaits below.
  const std::string* notebook_id = &begun->notebook_id;
  const OpenNotebookView* view = &begun->view;
  std::vector<TutorHistoryEntry>& history = begun->history;

  PreparedInputs prepared;
  if (!recognition) {
    // Built before the lock is taken, as it may wait for a computation permit and enters the store
    // by itself several times. A failure here leaves nothing applied, so there is no request to
    // end.
    auto context = co_await build_question_context(service, name, core::json_member_or_null(args, "payload"),
                                                   *notebook_id, !view->math_document->is_null(),
                                                   view->notebook.current_math_revision_id);
    if (!context) co_return std::unexpected(std::move(context.error()));
    prepared.tutor_context = std::move(*context);
  }

  // Taken after the context is built, so recorded durations leave that work out.
  const Clock::time_point started = Clock::now();
  nlohmann::json receipt;
  std::optional<TutorRequestJob> job;
  {
    // From the applier to the registration the lock is held throughout, so
    // two commands for one request cannot both start a worker.
    auto guard = lock_notebook_store(*service);
    if (!guard) co_return std::unexpected(std::move(guard.error()));
    // This is the last use of args, which is why it can be moved; the notebook id was copied out
    // of it earlier.
    auto applied =
        apply_notebook_command(guard->store(), name, read_received_mutation(std::move(args)), std::move(prepared));
    if (!applied) co_return std::unexpected(std::move(applied.error()));
    receipt = std::move(*applied);
    auto request_id = require_text_field(receipt, "requestId");
    if (!request_id) co_return std::unexpected(std::move(request_id.error()));
    auto prepared_job = prepare_job(service, guard->store(), *notebook_id, *request_id, recognition, started, history);
    if (!prepared_job) {
      // A pending request without a worker would hold back every later
      // question until the next start, so it ends here.
      auto ended = store_finish_request(guard->connection(), *request_id, "failed",
                                        failure_metadata(prepared_job.error(), started));
      if (!ended) write_failure_diagnostic("a request without a worker was not recorded as failed", ended.error());
      co_return std::unexpected(std::move(prepared_job.error()));
    }
    if (!*prepared_job) co_return receipt;
    job.emplace(std::move(**prepared_job));
  }

  // Sent after the lock is released and before the worker is spawned, so the started event comes
  // ahead of any event of the worker.
  emit_request_event(*service, recognition ? "recognitionStarted" : "tutorStarted", job->notebook_id, job->request_id,
                     job->source_revision_id, job->math_revision_id, nlohmann::json::object());
  // A worker that stops by an exception still ends its request, as failed
  // with the sentence of a stopped computation.
  TaskCleanUp clean_up = [identity = job_identity(*job)] { end_request_failed(identity, computation_error()); };
  // Moves the job out, so the event above and the clean-up had to read it first.
  spawn_background_task(service->run_time, provider_request_task(std::move(*job)), "a request worker stopped",
                        std::move(clean_up));
  // The receipt says only that the request was recorded. How it ends reaches the front end later,
  // by events.
  co_return receipt;
}

Task<CommandAnswer> cancel_request_arm(ServiceHandle service, std::string, nlohmann::json args) {
  auto request_id = require_text_field(args, "requestId");
  if (!request_id) co_return std::unexpected(std::move(request_id.error()));
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  auto owner = with_store_reading(*service, [&](NotebookStore& store) {
    return store_read_request_row(store.connection, *request_id);
  });
  if (!owner) co_return std::unexpected(std::move(owner.error()));
  // Checked before anything is signalled, so an id paired with the wrong notebook stops no worker.
  if (owner->notebook_id != *notebook_id) {
    co_return std::unexpected(new_app_error("not_found", "This request does not belong to the notebook."));
  }
  auto tracked = cancel_tracked_request(*service, *request_id);
  if (!tracked) co_return std::unexpected(std::move(tracked.error()));
  // Only a tracked request has a known start; otherwise the duration is recorded as null rather
  // than 0.
  const nlohmann::json duration = *tracked ? nlohmann::json(milliseconds_since(**tracked)) : nlohmann::json(nullptr);
  auto guide = with_store_reading(*service, [&](NotebookStore& store) {
    return store_guide_attempt_exists(store.connection, *request_id);
  });
  if (!guide) co_return std::unexpected(std::move(guide.error()));
  // A running guide's own task records how it ended, and a held outcome
  // waits to be saved. A guide that neither carries any more would
  // otherwise stay pending and hold back every question until the next
  // start.
  bool held = false;
  if (*guide && !*tracked) {
    // The lock on the held results lasts only for this block, so it is released before the store
    // is entered below.
    auto results = service->held_guide_results.lock();
    if (!results) co_return std::unexpected(new_app_error("request_unavailable", "Guide recovery is unavailable."));
    held = (*results)->contains(*request_id);
  }
  // An ordinary request is ended here whether or not a worker runs. A guide is ended here only
  // when it is neither tracked nor held; in the other cases its task or the held outcome records
  // the ending.
  if (!*guide || (!*tracked && !held)) {
    const nlohmann::json metadata{{"durationMs", duration}, {"terminalReason", "user_canceled"}};
    auto finished = with_store(*service, [&](NotebookStore& store) -> Result<bool> {
      if (!*guide) return store_finish_request(store.connection, *request_id, "canceled", metadata);
      auto attempt = store_read_guide_attempt(store.connection, *notebook_id, *request_id);
      if (!attempt) return std::unexpected(std::move(attempt.error()));
      // The response saved so far is handed back with the ending, so that canceling passes on the
      // text already received; without one, an empty text is given.
      const std::string* raw = core::json_text_member(*attempt, "rawResponse");
      return store_finish_guide_attempt(store.connection, *request_id, raw != nullptr ? *raw : std::string(),
                                        std::nullopt, "canceled", metadata);
    });
    if (!finished) co_return std::unexpected(std::move(finished.error()));
    if (*finished) {
      service->events(nlohmann::json{{"kind", "requestCanceled"}, {"notebookId", *notebook_id}, {"requestId", *request_id}});
    }
  }
  nlohmann::json open_args{{"notebookId", *notebook_id}};
  // Opened after the cancellation is dealt with, so the answer shows the notebook as it stands
  // afterwards.
  co_return co_await open_notebook_arm(service, "open_notebook", std::move(open_args));
}

}  // namespace kelvra::app
