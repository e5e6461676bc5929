#include "app/marking/marker_document.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "app/document/draft_text.h"
#include "app/document/ids.h"
#include "app/document/item_family_ids.h"
#include "app/document/item_review_input.h"
#include "app/document/math_document_change.h"
#include "app/document/review_batches.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/scalar/commands.h"
#include "app/json/marking_json.h"
#include "app/marking/marker_records.h"
#include "app/operations/operation_record.h"
#include "app/operations/registered_operations.h"
#include "app/run_time/computation_permits.h"
#include "app/run_time/run_time.h"
#include "app/scalar_items/review_helpers.h"
#include "core/json/member.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

// The document belongs to no notebook; its items cite this one, whose id no
// marking shows.
constexpr std::string_view kMarkerNotebookId = "marker";

// The applier's answer; one ended by an exception is the computation's
// failure, as the service answers it.
template <typename Body>
auto catching(Body body) -> decltype(body()) {
  auto outcome = run_job_catching(body);
  if (!outcome) {
    log_ended_computation(outcome.error());
    return std::unexpected(computation_error());
  }
  return std::move(*outcome);
}

}  // namespace

struct MarkerDocument::Held {
  ItemReviewInput input;
  // Every item version and context version the document has held, by id.
  std::map<std::string, std::shared_ptr<const Item>, std::less<>> versions;
  std::map<std::string, Context, std::less<>> contexts;
  // The item references the state's items and contexts were taken from, and
  // whether each of them named a version the document holds.
  std::vector<ItemRef> taken_refs;
  bool all_taken_found = true;
};

MarkerDocument::MarkerDocument(const core::Notation& notation) : held_(std::make_unique<Held>()) {
  ItemReviewInput& input = held_->input;
  input.notebook.id = std::string(kMarkerNotebookId);
  input.notebook.notation = notation.id;
  MathDocumentState& state = input.state;
  state.notebook_id = std::string(kMarkerNotebookId);
  state.notation = notation.id;
  state.current_draft = DraftVersion{new_uuid_text(), state.notebook_id, std::nullopt, "", input_origin::Typed{}};
  state.kept_identity_checks = new_kept_identity_checks();
  state.items_max = kMarkerItemLimit;
  state.working_steps_max = kMarkerWorkingStepLimit;
}

MarkerDocument::MarkerDocument(const MarkerDocument& other) : held_(std::make_unique<Held>(*other.held_)) {
  held_->input.state.kept_identity_checks = new_kept_identity_checks();
}

MarkerDocument& MarkerDocument::operator=(const MarkerDocument& other) {
  if (this != &other) {
    if (held_) {
      *held_ = *other.held_;
    } else {
      held_ = std::make_unique<Held>(*other.held_);
    }
    held_->input.state.kept_identity_checks = new_kept_identity_checks();
  }
  return *this;
}

MarkerDocument::MarkerDocument(MarkerDocument&&) noexcept = default;
MarkerDocument& MarkerDocument::operator=(MarkerDocument&&) noexcept = default;
MarkerDocument::~MarkerDocument() = default;

std::size_t MarkerDocument::item_count() const {
  return held_->input.state.document ? held_->input.state.document->items.size() : 0;
}

std::optional<std::string> MarkerDocument::current_document_id() const {
  return held_->input.state.document ? std::optional<std::string>(held_->input.state.document->id) : std::nullopt;
}

void MarkerDocument::take(MathDocumentChange change) {
  MathDocumentState& state = held_->input.state;
  for (Context& context : change.contexts) {
    std::string id = context.id;
    held_->contexts.insert_or_assign(std::move(id), std::move(context));
  }
  for (Item& item : change.items) {
    std::string id = item.id;
    held_->versions.insert_or_assign(std::move(id), std::make_shared<const Item>(std::move(item)));
  }
  for (Step& step : change.steps) state.steps.push_back(std::move(step));
  if (change.review_batch) state.batch = std::move(change.review_batch);
  if (!change.document) return;
  state.document = std::move(change.document);
  // The items of the document in its order, and the scalar context of each
  // as a loaded state holds them. Versions never change, so a document that
  // keeps every item taken before, in its order, and adds some after them
  // (every change the marker makes) only adds theirs.
  const std::vector<ItemRef>& refs = state.document->items;
  const bool appended = held_->all_taken_found && refs.size() >= held_->taken_refs.size() &&
                        std::equal(held_->taken_refs.begin(), held_->taken_refs.end(), refs.begin());
  if (!appended) {
    state.items.clear();
    state.contexts.clear();
    held_->taken_refs.clear();
    held_->all_taken_found = true;
  }
  const std::size_t taken = held_->taken_refs.size();
  for (std::size_t index = taken; index < refs.size(); ++index) {
    const auto version = held_->versions.find(refs[index].version_id);
    if (version == held_->versions.end()) {
      held_->all_taken_found = false;
      continue;
    }
    state.items.push_back(version->second);
    const Item& item = *version->second;
    if (!has_scalar_context(item)) continue;
    if (const auto context = held_->contexts.find(*item.context_version_id); context != held_->contexts.end()) {
      state.contexts.push_back(context->second);
    }
  }
  held_->taken_refs.insert(held_->taken_refs.end(), refs.begin() + static_cast<std::ptrdiff_t>(taken), refs.end());
}

ItemOutcome MarkerDocument::accept_expression(std::string expression) {
  MathDocumentState& state = held_->input.state;
  if (core::count_scalars(expression) > kExpressionDraftMaxChars) return ItemNotAccepted{"invalid_request"};
  DraftVersion draft{new_uuid_text(), state.notebook_id, state.current_draft.id, std::move(expression),
                     input_origin::Typed{}};
  auto batch = review_batch_from_reading(state.notebook_id,
                                         state.document ? std::optional<std::string>(state.document->id) : std::nullopt,
                                         draft.id, draft.text, source_refs_of_input(draft));
  state.current_draft = std::move(draft);
  if (!batch) return ItemNotAccepted{batch.error().code};
  state.batch = std::move(*batch);

  // The review the student would see is cut by line, each read as its row
  // reads it; only whether the first line reads, or why not, is asked of a
  // review of several. The one line of a review of one is read once, as it
  // is accepted: its acceptance refuses a line that does not read with the
  // code its row would show.
  const std::vector<nlohmann::json>& proposals = state.batch->items;
  if (proposals.empty()) return ItemNotAccepted{"interpretation_needed"};
  if (proposals.size() != 1) {
    const ProposedScalarLine first = read_proposed_scalar_item(
        core::read_json_record_or_empty<ProposedScalarItem>(proposals.front()), ContextInputs{},
        state.batch->notebook_id);
    if (first.refusal) return ItemNotAccepted{first.refusal->code};
    return ItemNotAccepted{"interpretation_needed"};
  }

  auto change = catching([&] { return accept_review_meaning(current_document_id(), held_->input); });
  if (!change) return ItemNotAccepted{change.error().code};
  take(std::move(*change));
  return ItemAccepted{state.document->items.back()};
}

StepRecording MarkerDocument::append_step(const ItemNaming& premise, std::string conclusion, std::string relation,
                                          bool answer, const std::optional<std::string>& interval,
                                          const std::optional<core::LetterCondition>& condition) {
  auto change = catching([&] {
    return append_text_working_step(
        TextWorkingStep{premise, current_document_id(), std::move(conclusion), std::move(relation), answer, interval,
                        condition},
        held_->input);
  });
  if (!change) return RefusedStep{std::move(change.error())};
  // The document keeps no evidence: the check's outcome is read off its
  // record, which is never written here, or off the evidence of a step
  // handed on as its command.
  RecordedStep recorded;
  MathDocumentChange& taken = change->change;
  if (change->check) {
    recorded.outcome = change->check->outcome;
  } else if (!taken.evidence.empty()) {
    if (const std::string* outcome = core::json_text_member(taken.evidence.front(), "outcome")) {
      recorded.outcome = *outcome;
    }
  }
  // The conclusion's reference is read once here, as the step names it.
  if (!taken.steps.empty()) {
    const nlohmann::json& ref = core::json_member_or_null(taken.steps.back().conclusion, "ref");
    const std::string* item_id = core::json_text_member(ref, "itemId");
    const std::string* version_id = core::json_text_member(ref, "versionId");
    if (item_id != nullptr && version_id != nullptr) recorded.conclusion = ItemRef{*item_id, *version_id};
  }
  take(std::move(taken));
  return recorded;
}

Result<IdentityAnswer> MarkerDocument::ask(const IdentityQuestion& question) const {
  return catching([&] {
    return ask_identity_question(held_->input.state, question, held_->input.state.kept_identity_checks.get());
  });
}

Result<std::optional<SlipAnswer>> MarkerDocument::ask(const SlipQuestion& question) const {
  return catching([&] { return ask_slip_question(held_->input.state, question); });
}

Result<core::JsonBox> MarkerDocument::ask(const ValueQuestion& question) const {
  return catching([&] { return ask_value_question(held_->input.state, question); });
}

Result<std::optional<SmallStepsAnswer>> MarkerDocument::ask(const SmallStepsQuestion& question) const {
  return catching([&] { return ask_small_steps_question(held_->input.state, question); });
}

Result<std::optional<std::string>> MarkerDocument::ask(const NameStepQuestion& question) const {
  return catching([&] { return ask_name_step_question(held_->input.state, question); });
}

Result<std::optional<SolveAnswer>> MarkerDocument::ask(const SolveQuestion& question) const {
  return catching([&] { return ask_solve_question(held_->input.state, question); });
}

Result<std::optional<std::string>> MarkerDocument::ask(const ExpandQuestion& question) const {
  return catching([&] { return ask_expand_question(held_->input.state, question); });
}

}  // namespace kelvra::app
