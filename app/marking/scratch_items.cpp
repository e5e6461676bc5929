/*
 * Turns an expression into an accepted item of the scratch notebook, and a judgement between lines
 * into a recorded working step. Acceptance is a fixed chain of commands: save the draft, prepare
 * it, review it, accept it. Each change brings its result into the context's `scratch_state`, and
 * the next command takes its ids from there, so the arguments must be built after the command
 * before has finished. A refusal comes back as a value, while a failed reopening or reading comes
 * back as the error of the Result.
 */
#include "app/marking/scratch_items.h"

#include <utility>

#include "app/marking/scratch_calls.h"
#include "app/service/service_helpers.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The last element of an array member of the document, or null.
const nlohmann::json& last_document_entry(const nlohmann::json& scratch_state, std::string_view key) {
  // The result refers into the state or to the shared null, so it must not be held across a
  // command that changes the state.
  const nlohmann::json& entries = core::json_member_or_null(scratch_document(scratch_state), key);
  return entries.is_array() && !entries.empty() ? entries.back() : core::json_null();
}

// The one choice of an acceptance: the reviewed meaning as it stands.
nlohmann::json accept_meaning_choices() { return nlohmann::json::array({{{"mode", "acceptMeaning"}}}); }

// Why the review gave no single item with a meaning.
std::string review_refusal_code(const nlohmann::json& first_item) {
  // A diagnostic's own code comes first, and a diagnostic without a text code gives an empty one.
  // With no diagnostic, the review found no item, several, or one without a meaning, and the
  // general code stands for all three.
  const nlohmann::json& diagnostic = core::json_member_or_null(first_item, "diagnostic");
  if (const std::string* code = core::json_text_member(diagnostic, "code")) return *code;
  if (json_value_is_set(diagnostic)) return "";
  return "interpretation_needed";
}

}  // namespace

const nlohmann::json& scratch_document(const nlohmann::json& scratch_state) {
  // A missing member at either level gives null, so callers can ask the result for members without
  // testing it first.
  return core::json_member_or_null(core::json_member_or_null(scratch_state, "mathDocument"), "document");
}

Task<Result<ScratchItemOutcome>> accept_scratch_expression(MarkerContext& context, std::string expression) {
  // An applied change that was refused ends the acceptance with its code;
  // one whose reopening failed ends it with the failure.
  using Step = std::variant<std::monostate, ScratchItemOutcome, AppError>;
  // Sorts a change into three ways to go: `monostate` means carry on, an outcome ends the
  // acceptance normally, and an error ends it as a failure.
  const auto settle = [](ScratchChange change) -> Step {
    if (auto* refused = std::get_if<ScratchRefused>(&change)) {
      return ScratchItemOutcome(ScratchItemNotAccepted{refused->error.code});
    }
    if (auto* failed = std::get_if<ScratchRefreshFailed>(&change)) return std::move(failed->error);
    return std::monostate{};
  };
  // Call it only with a step that ends the acceptance; on `monostate` the `std::get` would throw.
  // Each caller tests for that first.
  const auto finish = [](Step step) -> Result<ScratchItemOutcome> {
    if (auto* error = std::get_if<AppError>(&step)) return std::unexpected(std::move(*error));
    return std::get<ScratchItemOutcome>(std::move(step));
  };

  nlohmann::json draft{{"expression", std::move(expression)}, {"intent", "detach"}};
  Step saved = settle(co_await apply_scratch_command(context, "save_expression_draft", std::move(draft)));
  if (!std::holds_alternative<std::monostate>(saved)) co_return finish(std::move(saved));

  // Built only now because the draft's id reaches the state with the reply to the save.
  nlohmann::json prepare{
      {"draftVersionId", core::json_member_or_null(core::json_member_or_null(context.scratch_state, "draft"), "id")},
      {"baseDocumentId", core::json_member_or_null(scratch_document(context.scratch_state), "id")}};
  Step prepared = settle(co_await apply_scratch_command(context, "prepare_math_items", std::move(prepare)));
  if (!std::holds_alternative<std::monostate>(prepared)) co_return finish(std::move(prepared));

  // The batch id likewise comes from the state as the preparation left it.
  nlohmann::json review_args{{"notebookId", read_notebook_id_value(context.scratch_state)},
                             {"batchId", core::json_member_or_null(context.scratch_state, "mathReviewBatchId")}};
  // A plain call, which leaves the state alone; the ids for the acceptance are therefore taken
  // from `review` itself.
  auto review = co_await call_scratch_command(context, "review_math_items", std::move(review_args));
  if (!review) co_return std::unexpected(std::move(review.error()));

  const nlohmann::json& items = core::json_member_or_null(*review, "items");
  // Kept as a value of its own because `kind` below may refer into it.
  const nlohmann::json first = items.is_array() && !items.empty() ? items.front() : nlohmann::json(nullptr);
  const nlohmann::json& kind =
      core::json_member_or_null(core::json_member_or_null(core::json_member_or_null(first, "meaning"), "payload"),
                                "kind");
  // The text must give exactly one item, and that item must have a meaning; with two items neither
  // is accepted.
  if (!items.is_array() || items.size() != 1 || !json_value_is_set(kind)) {
    co_return ScratchItemOutcome(ScratchItemNotAccepted{review_refusal_code(first)});
  }

  nlohmann::json accept{{"batchId", core::json_member_or_null(*review, "batchId")},
                        {"baseDocumentId", core::json_member_or_null(*review, "baseDocumentId")},
                        {"choices", accept_meaning_choices()}};
  Step accepted = settle(co_await apply_scratch_command(context, "accept_math_items", std::move(accept)));
  if (!std::holds_alternative<std::monostate>(accepted)) co_return finish(std::move(accepted));

  // The new item is taken to be the last in the document's list, so this must be read before any
  // other command adds to it.
  const nlohmann::json& item = last_document_entry(context.scratch_state, "items");
  nlohmann::json reference{{"itemId", core::json_member_or_null(item, "itemId")},
                           {"versionId", core::json_member_or_null(item, "versionId")}};
  co_return ScratchItemOutcome(ScratchItemAccepted{std::move(reference)});
}

Task<Result<StepRecording>> append_working_step_and_read(MarkerContext& context, const nlohmann::json& premise,
                                                         std::string conclusion, std::string relation) {
  // The payload holds its own copy of `premise`, so the caller's reference is not used after the
  // first co_await.
  nlohmann::json payload{
      {"item", premise},
      {"baseDocumentId", core::json_member_or_null(scratch_document(context.scratch_state), "id")},
      {"conclusion", std::move(conclusion)},
      {"relation", std::move(relation)},
      {"rule", nullptr},
      {"answer", context.answer},
      {"interval", context.statement_in_force ? nlohmann::json(*context.statement_in_force) : nlohmann::json(nullptr)}};
  ScratchChange change = co_await apply_scratch_command(context, "append_working_step", std::move(payload));
  // After a failed reopening nobody knows whether the step was recorded, so this is an error; a
  // refusal is a definite answer and stays a value.
  if (auto* failed = std::get_if<ScratchRefreshFailed>(&change)) co_return std::unexpected(std::move(failed->error));
  if (auto* refused = std::get_if<ScratchRefused>(&change)) co_return StepRecording(RefusedStep{std::move(refused->error)});

  // Built before the co_await: GCC 12 cannot keep a braced list's array
  // inside a co_await expression.
  nlohmann::json read{{"notebookId", read_notebook_id_value(context.scratch_state)},
                      {"stepId", last_document_entry(context.scratch_state, "workingStepIds")}};
  // Asks for the last id of `workingStepIds`, which is why the read must follow the append
  // directly.
  auto step = co_await call_scratch_command(context, "read_working_step", std::move(read));
  if (!step) co_return std::unexpected(std::move(step.error()));
  co_return StepRecording(RecordedStep{std::move(*step)});
}

}  // namespace kelvra::app
