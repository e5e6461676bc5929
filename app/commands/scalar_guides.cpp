/*
 * Starts a guide on a plain scalar item and later applies one of its cases to that item. The
 * capture loads the item's review, solves the item in its interpreted context and writes both,
 * with the item, into the anchor's snapshot. Applying reads the item back from that snapshot,
 * compares it with a freshly loaded review, and turns the chosen case into a "set_math_context"
 * edit. In both, the store is read first, the mathematics runs through run_blocking_computation,
 * and no store access spans that wait.
 */
#include "app/commands/scalar_guides.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/router.h"
#include "app/identity/scalar.h"
#include "app/json/document_command.h"
#include "app/json/guide_json.h"
#include "app/json/math_json.h"
#include "app/json/question_context_json.h"
#include "app/scalar_items/evaluation.h"
#include "app/service/computation.h"
#include "app/store/command_applier.h"
#include "app/store/item_review_store.h"
#include "app/store/receipts.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// A key that is present but null or text does not count, so {"proofRef": null} beside an item
// still leaves it a plain item.
bool names_object(const nlohmann::json& payload, std::string_view key) {
  const nlohmann::json* member = core::json_member(payload, key);
  return member != nullptr && member->is_object();
}

// The context version the item was interpreted in, from the review.
Result<Context> interpreted_context(const MathDocumentState& state, const Item& item) {
  // An item without a context id and an id that the review does not hold end in the same refusal.
  if (item.context_version_id) {
    for (const Context& context : state.contexts) {
      if (context.id == *item.context_version_id) return context;
    }
  }
  return std::unexpected(new_app_error("context_required", "Choose an interpreted item."));
}

// The item versions the context assumes, as far as the review holds them;
// the solution refuses an assumption it cannot find.
StateItems assumed_items(const MathDocumentState& state, const Context& context) {
  StateItems assumed;
  for (const ItemRef& ref : context.assumptions) {
    for (const Item& candidate : state.items) {
      // Both ids must match: another version of an assumed item is not a substitute for the one
      // the context names.
      if (candidate.item_id == ref.item_id && candidate.id == ref.version_id) assumed.push_back(candidate);
    }
  }
  return assumed;
}

bool names_scalar_guide_item(const nlohmann::json& payload) {
  static constexpr std::array<std::string_view, 4> kOtherTargets = {"constructionRef", "scope", "system", "proofRef"};
  return names_object(payload, "item") &&
         std::none_of(kOtherTargets.begin(), kOtherTargets.end(),
                      [&](std::string_view key) { return names_object(payload, key); });
}

}  // namespace

// `args` and `view` are held by reference, and `view` is read after the computation has been
// awaited, so the caller must keep both alive until the task ends.
Task<Result<std::optional<nlohmann::json>>> capture_scalar_item_guide(ServiceHandle service,
                                                                      const nlohmann::json& args,
                                                                      const OpenNotebookView& view) {
  const nlohmann::json& payload = core::json_member_or_null(args, "payload");
  // An empty optional means that this capture does not apply, which is different from an error:
  // the command is not refused here.
  if (!names_scalar_guide_item(payload)) co_return std::nullopt;
  // Checked before the store is read, so a version such as the number 7 is reported as a missing
  // versionId and not as an unknown record.
  if (auto version = require_text_field(core::json_member_or_null(payload, "item"), "versionId"); !version) {
    co_return std::unexpected(std::move(version.error()));
  }
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  const MathDocumentState& state = review->state;
  auto found = find_document_item(state, read_item_naming(payload));
  if (!found) co_return std::unexpected(std::move(found.error()));
  auto context = interpreted_context(state, **found);
  if (!context) co_return std::unexpected(std::move(context.error()));

  // The closure owns copies of the item, context and assumptions, so the computation does not
  // depend on this coroutine's variables. The originals are still needed for the snapshot below.
  auto solve = [item = **found, context = *context, assumed = assumed_items(state, *context)] {
    std::uint64_t counter = 0;
    return prepare_constrained_scalar_evaluation(item, context, assumed, counter);
  };
  auto solution = co_await run_blocking_computation(*service, std::move(solve));
  if (!solution) co_return std::unexpected(std::move(solution.error()));

  const Item& item = **found;
  GuideAnchor anchor;
  anchor.profile = ProfileId{std::string(kScalarAlgebraProfileId), 1};
  // The anchor's revision is the item version id. The notebook-level "mathematicalRevisionId" in
  // the answer stays null, as a plain item guide rests on no such revision.
  anchor.math_revision_id = item.id;
  anchor.source_revision_id = view.source_revision.id;
  // apply_scalar_guided_case reads "item" back from this snapshot, so its key and its form must
  // stay readable by that function.
  anchor.snapshot = nlohmann::json{{"computed", wire_write_equation_solution_value(*solution)},
                                   {"context", wire_write_context_value(*context)},
                                   {"item", wire_write_item_value(item)}};
  const QuestionContext question{question_context::Item{item_ref_of_version(item), item.context_version_id}};
  co_return nlohmann::json{{"guideAnchor", wire_write_guide_anchor_value(anchor)},
                           {"mathematicalRevisionId", nullptr},
                           {"questionContext", wire_write_question_context_value(question)}};
}

// The arguments are taken by value because the coroutine uses them after it has been suspended.
// `payload`, `expected` and `case_id` point into `args`, so `args` may be moved away only in the
// last step.
Task<CommandAnswer> apply_scalar_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                             nlohmann::json attempt) {
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  const nlohmann::json& payload = core::json_member_or_null(args, "payload");
  const nlohmann::json& anchor = core::json_member_or_null(attempt, "anchor");
  // The item comes from the stored attempt, not from the caller, so the caller cannot choose which
  // item a guide edits.
  auto item = core::read_json_value<Item>(
      core::json_member_or_null(core::json_member_or_null(anchor, "snapshot"), "item"));
  if (!item) co_return std::unexpected(invalid_data_error());

  const std::optional<Document>& document = review->state.document;
  const std::string* expected = core::json_text_member(payload, "expectedMathRevisionId");
  // Two things must hold: the caller expects the guide's version, and the current document still
  // lists it. A missing expectation counts as stale, and `document` is tested before it is
  // dereferenced.
  const bool current = expected != nullptr && *expected == item->id && document &&
                       std::ranges::find(document->items, item_ref_of_version(*item)) != document->items.end();
  if (!current) {
    co_return std::unexpected(
        new_app_error("stale_guide", "This guide belongs to an earlier item context. Its evidence remains available."));
  }
  // Comes after the stale check, so an outdated guide without a result is reported as stale.
  auto guide = wire_read_resolved_guide_value(core::json_member_or_null(attempt, "result"));
  if (!guide) co_return std::unexpected(new_app_error("guide_unavailable", "This guide has no checked cases."));
  const std::string* case_id = core::json_text_member(payload, "caseId");
  // A missing caseId matches no case and gets the same refusal as an unknown one.
  const auto chosen = std::ranges::find_if(
      guide->cases, [&](const GuideCase& guide_case) { return case_id != nullptr && guide_case.id == *case_id; });
  if (chosen == guide->cases.end()) {
    co_return std::unexpected(invalid_request_error("Choose a case from this guide."));
  }

  // The case is the item's context edit, checked again by the scalar family
  // against the document as it is now.
  const nlohmann::json& context = core::json_member_or_null(chosen->snapshot, "context");
  // `document` refers into `review->state`, so its id must be read here, before the state is moved
  // into the closure below.
  nlohmann::json edit{{"baseDocumentId", document->id},
                      {"contextVersionId", item->context_version_id ? nlohmann::json(*item->context_version_id)
                                                                    : nlohmann::json(nullptr)},
                      {"item", core::write_json_value(item_ref_of_version(*item))}};
  for (const char* key : {"domain", "givenValues", "evaluationArgument"}) {
    // A key that the case's context lacks is written as null, so the edit has all three keys every
    // time.
    edit[key] = core::json_member_or_null(context, key);
  }
  auto prepare = [edit = document_command_of_payload(std::move(edit)), state = std::move(review->state)] {
    return route_math_document_command("set_math_context", edit, state);
  };
  auto change = co_await run_blocking_computation(*service, std::move(prepare));
  if (!change) co_return std::unexpected(std::move(change.error()));
  // The prepared change is shared as const, so the store receives it without being able to alter
  // it.
  auto prepared = std::make_shared<const MathDocumentChange>(std::move(*change));
  co_return with_store(*service, [&](NotebookStore& store) {
    // The change is stored under the caller's command name and original arguments, not as
    // "set_math_context", so repeating the command finds its own receipt.
    return store_apply_command(store, name, read_received_mutation(std::move(args)), std::move(prepared));
  });
}

}  // namespace kelvra::app
