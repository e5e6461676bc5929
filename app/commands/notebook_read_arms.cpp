/*
 * Answers the commands that list, open, inspect, preview and review notebooks, and the plain
 * expression checks. A typical arm checks its arguments and reads records inside a store callback,
 * then leaves the callback before it awaits a computation, so the store is not held while
 * polynomials are analysed. Computations receive their own copies of what they need, and the wire
 * writers turn the outcome into JSON. Failures return as the error side of the answer, except in
 * the inspection arm, which reports a failed analysis inside a successful reply.
 */
#include "app/commands/notebook_read_arms.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/tutor_json.h"
#include "app/math/polynomial_block.h"
#include "app/providers/provider_configuration_json.h"
#include "app/providers/provider_settings.h"
#include "app/providers/reading_route.h"
#include "app/service/computation.h"
#include "app/service/notebook_reads.h"
#include "app/service/tutor_activity.h"
#include "app/store/drafts.h"
#include "app/store/math_revisions.h"
#include "app/store/notebook_opening.h"
#include "app/store/notebook_state.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// The parameter and domain a preview or evaluation is asked for: both
// required, each refused with its own sentence when absent.
struct PreviewInputs {
  core::BoundedRational parameter;
  core::Domain domain;
};

// The parameter is checked before the domain, so arguments lacking both are told to choose a
// parameter. A member that is present but unreadable gets the general invalid-data error instead
// of a sentence.
Result<PreviewInputs> read_preview_inputs(const nlohmann::json& args) {
  const auto* parameter = core::json_member(args, "parameter");
  if (parameter == nullptr) return std::unexpected(new_app_error("invalid_request", "Choose a parameter."));
  auto value = core::wire_read_rational_struct_value(*parameter);
  if (!value) return std::unexpected(invalid_data_error());
  const auto* domain = core::json_member(args, "domain");
  if (domain == nullptr) return std::unexpected(new_app_error("invalid_request", "Choose a domain."));
  auto read_domain = core::wire_read_domain_value(*domain);
  if (!read_domain) return std::unexpected(invalid_data_error());
  return PreviewInputs{std::move(*value), *read_domain};
}

Result<nlohmann::json> analyze_expression(const std::string& expression, const core::BoundedRational& parameter,
                                          core::Domain domain) {
  auto result = core::polynomial_analyze_text(expression, parameter, domain);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  return core::wire_write_math_result_value(*result);
}

// The expression and the evaluation argument come from the stored revision, while the parameter
// and domain come from the request. The revision's own parameter and domain play no part, which is
// what lets a caller try other values without accepting them. The evaluation is worked out before
// the result is moved into the preview, as it reads that result.
Result<nlohmann::json> preview_revision(const MathRevision& revision, const PreviewInputs& inputs) {
  auto result = core::polynomial_analyze_text(revision.expression, inputs.parameter, inputs.domain);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  auto evaluation = evaluate_recorded_polynomial(*result, revision.evaluation_argument);
  if (!evaluation) return std::unexpected(std::move(evaluation.error()));
  return wire_write_math_preview_value(
      MathPreview{.math_revision_id = revision.id, .result = std::move(*result), .evaluation = std::move(*evaluation)});
}

}  // namespace

Task<CommandAnswer> list_notebooks_arm(ServiceHandle service, std::string, nlohmann::json) {
  co_return with_store(*service, [](NotebookStore& store) -> CommandAnswer {
    auto notebooks = store_list_notebooks(store.connection);
    if (!notebooks) return std::unexpected(std::move(notebooks.error()));
    nlohmann::json list = nlohmann::json::array();
    for (const auto& notebook : *notebooks) list.push_back(wire_write_notebook_value(notebook));
    return list;
  });
}

Task<CommandAnswer> list_notebook_summaries_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // The default page stands unless the caller gives a whole number of zero or more: 25 replaces
  // it, while -3, 2.5 or "25" leave it in place without an error.
  std::uint64_t limit = kDefaultSummaryPage;
  if (const auto* given = core::json_member(args, "limit"); given != nullptr) {
    // The JSON library counts unsigned numbers as integers too, so the unsigned case is taken
    // first. The second branch is left with signed values, and its sign test must come before the
    // cast, which would turn -1 into a huge limit.
    if (given->is_number_unsigned()) {
      limit = given->get<std::uint64_t>();
    } else if (given->is_number_integer() && given->get<std::int64_t>() >= 0) {
      limit = static_cast<std::uint64_t>(given->get<std::int64_t>());
    }
  }
  const auto before = core::json_optional_text(args, "beforeUpdatedAt");
  co_return with_store(*service, [&](NotebookStore& store) {
    return store_list_notebook_summaries(store.connection, limit, before);
  });
}

Task<CommandAnswer> list_draft_versions_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store(*service, [&](NotebookStore& store) -> CommandAnswer {
    auto notebook_id = require_text_field(args, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    return store_list_draft_versions(store.connection, *notebook_id, core::json_optional_text(args, "beforeVersionId"));
  });
}

// Works in stages whose order matters: count the strokes, wait for a permit if there are many,
// read the view, complete its mathematics, then write the reply. The count comes first so that a
// large view is not yet in memory while its command waits.
Task<CommandAnswer> open_notebook_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // A notebook of many strokes answers megabytes: such answers are built a
  // few at a time, and the others wait their turn holding nothing.
  const std::string* named = core::json_text_member(args, "notebookId");
  // This pass only sizes the answer. A missing or malformed id, or an unreadable source, counts as
  // 0 strokes here, because the full read below checks the id again and gives the caller the
  // proper error.
  auto strokes = with_store_reading(*service, [&](NotebookStore& store) -> Result<std::size_t> {
    if (named == nullptr || !validate_record_id(*named)) return 0;
    auto source = store_read_current_source(store.connection, *named);
    return source ? source->active_stroke_ids.size() : 0;
  });
  // Declared outside the branch so that a permit, once obtained, is kept until the coroutine ends
  // and covers both the reading and the writing of the answer.
  std::optional<Permit> large;
  // Exactly the threshold still counts as small; only a larger count waits.
  if (strokes && *strokes > kLargeAnswerStrokes) {
    // A closed semaphore is a service that is stopping: nothing to wait for.
    auto waited = co_await wait_for_computation_permit(service->large_answer_permits, nullptr, std::nullopt);
    if (waited) large.emplace(std::move(*waited));
  }
  auto view = with_store_reading(*service, [&](NotebookStore& store) -> Result<OpenNotebookView> {
    auto notebook_id = require_text_field(args, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    return store_open_notebook(store.connection, *notebook_id, core::json_optional_text(args, "beforeMessageId"),
                               core::json_optional_text(args, "beforeRevisionId"));
  });
  if (!view) co_return std::unexpected(std::move(view.error()));
  auto completed = co_await complete_view_math_result(service, std::move(*view));
  if (!completed) co_return std::unexpected(std::move(completed.error()));
  // The strokes are most of the answer: they are written once, as the text
  // the reply carries, never as a tree of values beside their records.
  std::vector<Stroke> kept_strokes = std::exchange(completed->strokes, {});
  // The strokes have been taken out by now, so the view is written with an empty list; the member
  // is set from the stroke text further down, after this call, and so has the last word.
  nlohmann::json answer = wire_write_notebook_view_value(*completed);
  auto stroke_text = wire_write_stroke_list_reply_text(kept_strokes);
  if (!stroke_text) co_return std::unexpected(invalid_data_error());
  kept_strokes = {};
  answer["strokes"] = std::move(*stroke_text);
  co_return answer;
}

Task<CommandAnswer> inspect_math_revision_arm(ServiceHandle service, std::string, nlohmann::json args) {
  auto state = with_store(*service, [&](NotebookStore& store) -> Result<MathState> {
    auto notebook_id = require_text_field(args, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    auto revision_id = require_text_field(args, "mathRevisionId");
    if (!revision_id) return std::unexpected(std::move(revision_id.error()));
    return store_read_math_state(store.connection, *notebook_id, *revision_id);
  });
  if (!state) co_return std::unexpected(std::move(state.error()));
  // The read can succeed without finding the requested revision, so its presence has to be checked
  // before it is dereferenced.
  if (!state->requested) co_return std::unexpected(record_not_in_notebook_error());
  const MathRevision revision = *state->requested;
  // A failed analysis does not end the command: the stored revision and its origin are still worth
  // showing, so the error becomes part of the reply.
  auto analysis = co_await evaluate_and_save_math_result(service, revision);
  // Each inner pair starts with a string, which makes the JSON library build an object here rather
  // than an array of arrays.
  nlohmann::json reply{
      {"createdAt", revision.created_at ? nlohmann::json(*revision.created_at) : nlohmann::json(nullptr)},
      {"revision", wire_write_math_revision_value(revision)},
      {"origin", state->origin ? wire_write_input_origin_value(*state->origin) : nlohmann::json(nullptr)}};
  // Both branches set the same three members, so a reader finds them in every reply. A null
  // evaluation does not by itself mean failure, since a successful analysis may have none; the
  // diagnostic tells the two apart.
  if (analysis) {
    reply["result"] = core::wire_write_math_result_value(analysis->result);
    reply["evaluation"] =
        analysis->evaluation ? wire_write_evaluation_value(*analysis->evaluation) : nlohmann::json(nullptr);
    reply["computationDiagnostic"] = nullptr;
  } else {
    reply["result"] = nullptr;
    reply["evaluation"] = nullptr;
    reply["computationDiagnostic"] = wire_write_app_error_value(analysis.error());
  }
  co_return reply;
}

Task<CommandAnswer> preview_math_arm(ServiceHandle service, std::string, nlohmann::json args) {
  auto state = with_store(*service, [&](NotebookStore& store) -> Result<MathState> {
    auto notebook_id = require_text_field(args, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    return store_read_math_state(store.connection, *notebook_id, std::nullopt);
  });
  if (!state) co_return std::unexpected(std::move(state.error()));
  if (!state->current) co_return std::unexpected(new_app_error("not_found", "Accept mathematics before previewing."));
  auto revision_id = require_text_field(args, "mathRevisionId");
  if (!revision_id) co_return std::unexpected(std::move(revision_id.error()));
  // A preview is tied to the revision the caller was looking at. If the caller names revision A
  // and B has since become current, the request is refused rather than answered with B's
  // expression.
  if (*revision_id != state->current->id) {
    co_return std::unexpected(new_app_error("stale_math_revision", "This preview belongs to earlier mathematics."));
  }
  auto inputs = read_preview_inputs(args);
  if (!inputs) co_return std::unexpected(std::move(inputs.error()));
  // The lambda owns its revision and inputs, so the computation does not depend on this
  // coroutine's locals.
  auto preview = [revision = *state->current, inputs = std::move(*inputs)] { return preview_revision(revision, inputs); };
  co_return co_await run_blocking_computation(*service, std::move(preview));
}

Task<CommandAnswer> review_expression_arm(ServiceHandle service, std::string, nlohmann::json args) {
  auto state = with_store(*service, [&](NotebookStore& store) -> Result<MathState> {
    auto notebook_id = require_text_field(args, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    return store_read_math_state(store.connection, *notebook_id, std::nullopt);
  });
  if (!state) co_return std::unexpected(std::move(state.error()));
  auto input = require_text_field(args, "input");
  if (!input) co_return std::unexpected(std::move(input.error()));
  // The input is read against the current mathematics: its parameter and
  // domain stand unless the input writes its own.
  const core::BoundedRational parameter =
      state->current ? state->current->parameter : core::rational_one();
  // With no accepted mathematics yet, the input is read with parameter one over the real domain,
  // the same defaults the expression arm uses.
  const core::Domain domain = state->current ? state->current->domain : core::Domain::Real;
  auto analyze = [input = std::move(*input), parameter, domain]() -> CommandAnswer {
    auto analysis = analyze_polynomial_block(input, parameter, domain);
    if (!analysis) return std::unexpected(std::move(analysis.error()));
    return wire_write_expression_review_value(*analysis);
  };
  auto review = co_await run_short_computation(*service, std::move(analyze));
  if (!review) co_return std::unexpected(std::move(review.error()));
  // Setting members by name on an array or a plain value would throw, so the shape is checked
  // first. The ids added below come from the state read before the computation, and so name the
  // revisions the input was really reviewed against, even if the notebook has changed meanwhile.
  if (!review->is_object()) co_return std::unexpected(invalid_data_error());
  (*review)["notebookId"] = state->notebook.id;
  (*review)["notebookRevision"] = state->notebook.revision;
  (*review)["sourceRevisionId"] = state->source.id;
  (*review)["mathRevisionId"] = state->current ? nlohmann::json(state->current->id) : nlohmann::json(nullptr);
  co_return std::move(*review);
}

// Serves more than one command name. Only "evaluate_expression" must bring a parameter and a
// domain; under any other name those members are not read and the defaults stand. No store is
// opened, as the expression comes whole in the arguments.
Task<CommandAnswer> expression_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  auto expression = require_text_field(args, "expression");
  if (!expression) co_return std::unexpected(std::move(expression.error()));
  PreviewInputs inputs{core::rational_one(), core::Domain::Real};
  if (name == "evaluate_expression") {
    auto read = read_preview_inputs(args);
    if (!read) co_return std::unexpected(std::move(read.error()));
    inputs = std::move(*read);
  }
  auto analyze = [expression = std::move(*expression), inputs] {
    return analyze_expression(expression, inputs.parameter, inputs.domain);
  };
  co_return co_await run_short_computation(*service, std::move(analyze));
}

// The sign-in state is read at each call and passed in beside the providers, so the status
// reflects both as they are now.
Task<CommandAnswer> provider_status_arm(ServiceHandle service, std::string, nlohmann::json) {
  co_return core::write_json_value(provider_status_of(service->providers, is_signed_in_to_service(service->account)));
}

Task<CommandAnswer> global_tutor_activity_arm(ServiceHandle service, std::string, nlohmann::json) {
  co_return read_tutor_activity(*service);
}

}  // namespace kelvra::app
