/*
 * Captures a function item or a construction as the anchor of a new guide, and later turns a
 * chosen case of that guide into a notebook edit. The two capture entry points decide whether the
 * payload names their kind of target, then share one path: load the state, resolve the target in a
 * blocking computation, write the result into the anchor's snapshot. Applying goes the other way:
 * it checks the request against the stored anchor and the current document, rebuilds the command
 * from the snapshot and the case, prepares the change outside the store and enters it inside.
 */
#include "app/commands/geometry_guides.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/geometry/captured_inputs.h"
#include "app/foundation/geometry/commands.h"
#include "app/foundation/geometry/guided_cases.h"
#include "app/guides/guide_family.h"
#include "app/guides/guide_finders.h"
#include "app/identity/geometry.h"
#include "app/json/command_arguments.h"
#include "app/json/document_command.h"
#include "app/json/geometry_case_values.h"
#include "app/json/geometry_items.h"
#include "app/json/guide_json.h"
#include "app/service/computation.h"
#include "app/store/command_applier.h"
#include "app/store/item_review_store.h"
#include "app/store/record_readers.h"
#include "core/budget.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

// What the question is about: the function item in its group's context, or
// the object asked about in its construction. A construction asked about as
// a whole names no object, and an object context needs one: such a guide
// has no question context, as a guide on the current mathematics has none.
std::optional<json> geometry_question_context(const json& payload, const CapturedGeometryInputs& captured) {
  // A captured item wins even if the payload also has an `objectRef`. An item without a context
  // still gets the `contextVersionId` key, holding null.
  if (captured.item) {
    const std::optional<std::string>& context = captured.item->context_version_id;
    return core::json_object_of("contextVersionId", context ? json(*context) : json(), "itemRef",
                                core::json_member_or_null(payload, "item"), "kind", "item");
  }
  const json& object = core::json_member_or_null(payload, "objectRef");
  if (object.is_null()) return std::nullopt;
  return core::json_object_of("constructionRef", core::json_member_or_null(payload, "constructionRef"), "itemRef",
                              object, "kind", "geometryObject");
}

// The payload fields the application reads, once.
struct GeometryCaseChoice {
  // Stays empty when `caseId` is missing or is not text; the case lookup then decides the answer.
  std::optional<std::string> case_id;
  // Kept as raw JSON so that the comparison with the anchor covers the type as well as the text:
  // the number 7 does not equal the text "7".
  json expected_math_revision_id;
  bool mapping_confirmed = false;
};

GeometryCaseChoice read_geometry_case_choice(const json& args) {
  const json& payload = core::json_member_or_null(args, "payload");
  GeometryCaseChoice choice;
  if (const std::string* case_id = core::json_text_member(payload, "caseId")) choice.case_id = *case_id;
  choice.expected_math_revision_id = core::json_member_or_null(payload, "expectedMathRevisionId");
  const json& confirmed = core::json_member_or_null(payload, "mappingConfirmed");
  // Only the JSON boolean true confirms. The text "true", the number 1, null and a missing field
  // all leave this false, and testing the type first keeps `get` from throwing on them.
  choice.mapping_confirmed = confirmed.is_boolean() && confirmed.get<bool>();
  return choice;
}

// Whether the payload names a function item: its `item` is a stored version
// of the scalar family, version 3, and no construction is named beside it.
Result<bool> names_function_item(NotebookService& service, const json& args) {
  const json& payload = core::json_member_or_null(args, "payload");
  // A payload with both a construction and an item answers false here, so the construction capture
  // takes it and the two captures do not claim the same payload.
  if (core::json_member_or_null(payload, "constructionRef").is_object()) return false;
  if (!core::json_member_or_null(payload, "item").is_object()) return false;
  auto version = require_text_field(payload.at("item"), "versionId");
  if (!version) return std::unexpected(std::move(version.error()));
  auto notebook = require_text_field(args, "notebookId");
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  return with_store_reading(service, [&](NotebookStore& store) -> Result<bool> {
    auto item = store_read_shared_math_item(store.connection, "math_items", *notebook, *version);
    if (!item) {
      // Only a missing version means "not a function item". Any other store error is passed on, so
      // a failed read is not mistaken for a payload meant for another family.
      if (item.error().code == "not_found") return false;
      return std::unexpected(std::move(item.error()));
    }
    return is_scalar_family_v3(**item);
  });
}

// The capture of both rows: the target is the item when the payload names
// one, else the construction.
Task<Result<json>> capture_geometry_target(ServiceHandle service, const json& args, const OpenNotebookView& view) {
  // `view` is a reference that is read again after the suspension below, so the caller must keep
  // it alive until this task ends. Both captures in this file await the task in place for that
  // reason.
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  // The capture is taken at the notebook's current ink.
  if (review->state.source_revision_id.empty()) review->state.source_revision_id = review->ink_source.id;
  json payload = core::json_member_or_null(args, "payload");
  // The closure owns its state and request, because it runs as a blocking computation apart from
  // this coroutine. `review->state` is moved from here on, so the source revision has to be filled
  // in before this line. The budget starts when the work does, not when the closure is built.
  auto capture = [state = std::move(review->state), request = read_geometry_item_request(payload)]() {
    core::ComputationBudget budget = core::start_computation_budget();
    return resolve_geometry_target(state, request, budget);
  };
  auto captured = co_await run_blocking_computation(*service, std::move(capture));
  if (!captured) co_return std::unexpected(std::move(captured.error()));

  // A capture names its item, else the construction the request named.
  const bool function = captured->item.has_value();
  // For these guides `math_revision_id` holds the version id of the item or construction, not of a
  // revision of the current mathematics; the context's own `mathematicalRevisionId` is therefore
  // null.
  GuideAnchor anchor;
  anchor.profile = ProfileId{std::string(function ? kRealFunctionsProfileId : kEuclideanPlaneProfileId), 1};
  anchor.math_revision_id = function ? captured->item->id : captured->construction->id;
  anchor.source_revision_id = view.source_revision.id;
  std::optional<json> question = geometry_question_context(payload, *captured);
  anchor.snapshot = write_captured_geometry_inputs_value(*captured);
  json context =
      core::json_object_of("guideAnchor", wire_write_guide_anchor_value(anchor), "mathematicalRevisionId", nullptr);
  // Without a question the key is left out altogether rather than set to null.
  if (question) context["questionContext"] = std::move(*question);
  co_return context;
}

}  // namespace

Task<Result<std::optional<nlohmann::json>>> capture_real_functions_guide(ServiceHandle service,
                                                                         const nlohmann::json& args,
                                                                         const OpenNotebookView& view) {
  // Whether an item is of the scalar family shows only in its stored version, so this check reads
  // the store and can fail, unlike the construction check below.
  auto named = names_function_item(*service, args);
  if (!named) co_return std::unexpected(std::move(named.error()));
  if (!*named) co_return std::nullopt;
  co_return co_await capture_geometry_target(std::move(service), args, view);
}

Task<Result<std::optional<nlohmann::json>>> capture_euclidean_plane_guide(ServiceHandle service,
                                                                          const nlohmann::json& args,
                                                                          const OpenNotebookView& view) {
  // A missing payload reads as null and so does any member of it, so arguments without one end
  // here with no target instead of an exception.
  if (!core::json_member_or_null(core::json_member_or_null(args, "payload"), "constructionRef").is_object()) {
    co_return std::nullopt;
  }
  co_return co_await capture_geometry_target(std::move(service), args, view);
}

Task<CommandAnswer> apply_geometry_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                               nlohmann::json attempt) {
  const GeometryCaseChoice choice = read_geometry_case_choice(args);
  // Confirmation comes before every other check, so an unconfirmed request gets this answer
  // whatever else is wrong with it, and without a store read.
  if (!choice.mapping_confirmed) {
    co_return std::unexpected(new_app_error("review_required", "Review and confirm the proposed case."));
  }
  const json& anchor = core::json_member_or_null(attempt, "anchor");
  // Compares what the caller reviewed with what the guide captured, both fixed in the past.
  // Whether the notebook itself has since moved on is the separate document check further down.
  if (choice.expected_math_revision_id != core::json_member_or_null(anchor, "mathRevisionId")) {
    co_return std::unexpected(
        new_app_error("stale_guide", "Review the guide at its captured mathematical version."));
  }
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  const json& snapshot = core::json_member_or_null(anchor, "snapshot");
  // The test is on the document, not on how many edits were made: after an undo back to the
  // captured document the case can be applied again.
  if (guide_document_differs(review->state.document, snapshot)) {
    co_return std::unexpected(new_app_error(
        "stale_guide", "The notebook changed. Keep this earlier case for comparison and review a current proposal."));
  }

  auto result = wire_read_resolved_guide_value(core::json_member_or_null(attempt, "result"));
  if (!result) co_return std::unexpected(invalid_data_error());
  // `chosen` points into `result->cases`, so `result` must stay in place until the case's values
  // have been read.
  auto found = find_proposed_guide_case(result->cases, choice.case_id);
  if (!found) co_return std::unexpected(std::move(found.error()));
  const GuideCase* chosen = *found;

  auto values = read_guided_case_values(core::json_member_or_null(chosen->snapshot, "values"));
  if (!values) co_return std::unexpected(std::move(values.error()));
  // What to change comes from the request stored in the snapshot, and the new values from the
  // stored case; the arguments merely pick the case. `review->state` is still needed here, so it
  // is moved only into the closure below.
  auto command = guided_case_command(
      review->state, read_geometry_item_request(core::json_member_or_null(snapshot, "request")), *values,
      choice.mapping_confirmed);
  if (!command) co_return std::unexpected(std::move(command.error()));
  // The outer layer carries a failure and the inner one tells whether there is a command at all: a
  // case equal to the captured inputs yields none and is refused rather than entered as an empty
  // edit.
  if (!*command) co_return std::unexpected(invalid_request_error("This case has no proposed change."));
  auto prepare = [state = std::move(review->state), command = std::move(**command)]() {
    core::ComputationBudget budget = core::start_computation_budget();
    return apply_geometry_command(command.name, document_command_of_payload(command.payload), state, budget);
  };
  auto change = co_await run_blocking_computation(*service, std::move(prepare));
  if (!change) co_return std::unexpected(std::move(change.error()));
  auto prepared = std::make_shared<const MathDocumentChange>(std::move(*change));
  // The edit is entered under the outer command's name and arguments, not under `command.name`.
  // The replay lookup in `apply_guided_case_request` reads by that same pair, so changing either
  // here would keep a resent request from finding its receipt.
  co_return with_store(*service, [&](NotebookStore& store) {
    return store_apply_command(store, name, read_received_mutation(std::move(args)), prepared);
  });
}

}  // namespace kelvra::app
