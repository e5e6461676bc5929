/*
 * Shared steps for guides about an investigation item, with the differences between families
 * passed in as a row of functions and words. Capture first asks the store whether the item is the
 * family's, then loads its review, computes the snapshot on the blocking pool and builds the
 * anchor and question from it. The store is held for the two short reads and not during the
 * computation. Applying a case goes the other way, from the stored attempt to its family, and ends
 * in a refusal on every path.
 */
#include "app/commands/investigation_guides.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/guides/guide_family.h"
#include "app/json/command_arguments.h"
#include "app/json/guide_json.h"
#include "app/json/question_context_json.h"
#include "app/service/computation.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using json = nlohmann::json;

// The payload's own selection when it is the family's and belongs to the
// captured version; else the item in its recorded context.
Result<json> investigation_question_context(const json& payload, const json& captured,
                                            const InvestigationGuideCapture& family) {
  const json& item = core::json_member_or_null(payload, "item");
  const json& context_version =
      core::json_member_or_null(core::json_member_or_null(captured, "item"), "contextVersionId");
  const json& given = core::json_member_or_null(payload, "questionContext");
  const std::string* kind = core::json_text_member(given, "kind");
  // No selection, or one of another kind, is no error: the question then concerns the whole item.
  // From here on the selection claims to be the family's, so a malformed one is refused instead of
  // replaced.
  if (kind == nullptr || *kind != family.selection_kind) {
    return core::json_object_of("contextVersionId", context_version, "itemRef", item, "kind", "item");
  }
  if (!wire_read_question_context_value(given)) return std::unexpected(invalid_data_error());
  // Both parts have to match, since a selection can name the right item in a context other than
  // the one captured.
  if (core::json_member_or_null(given, "itemRef") != item ||
      core::json_member_or_null(given, "contextId") != context_version) {
    return std::unexpected(new_app_error("invalid_context", family.other_selection_message));
  }
  return given;
}

}  // namespace

// False means the item is missing or another family's; an error means the store could not tell.
// Callers need to keep the two apart.
Result<bool> payload_names_family_item(NotebookService& service, const nlohmann::json& args,
                                       Result<bool> (*is_item)(StoreConnection&, const nlohmann::json&)) {
  const json& item = core::json_member_or_null(core::json_member_or_null(args, "payload"), "item");
  if (!item.is_object()) return false;
  const json query = core::json_object_of("notebookId", core::json_member_or_null(args, "notebookId"), "versionId",
                                          core::json_member_or_null(item, "versionId"));
  return with_store_reading(service, [&](NotebookStore& store) { return is_item(store.connection, query); });
}

// args, view and family are references still used after the computation is awaited, so the caller
// has to keep them alive until the task ends.
Task<Result<std::optional<nlohmann::json>>> capture_investigation_guide(ServiceHandle service,
                                                                        const nlohmann::json& args,
                                                                        const OpenNotebookView& view,
                                                                        const InvestigationGuideCapture& family) {
  auto named = payload_names_family_item(*service, args, family.is_item);
  if (!named) co_return std::unexpected(std::move(named.error()));
  // An empty value tells the caller that this family does not take the request, which is different
  // from refusing it.
  if (!*named) co_return std::nullopt;

  const json& payload = core::json_member_or_null(args, "payload");
  const json& item = core::json_member_or_null(payload, "item");
  json load_args = core::json_object_of("notebookId", core::json_member_or_null(args, "notebookId"), "versionId",
                                        core::json_member_or_null(item, "versionId"));
  // Added only when given, so that the loader can tell a missing item id from a null one.
  if (const json* item_id = core::json_member(item, "itemId")) load_args["itemId"] = *item_id;
  auto review =
      with_store_reading(*service, [&](NotebookStore& store) { return family.load(store.connection, load_args); });
  if (!review) co_return std::unexpected(std::move(review.error()));
  // The item is read at the notebook's current ink.
  if (review->state.source_revision_id.empty()) review->state.source_revision_id = review->ink_source.id;
  // Runs on another thread, so it owns the state and a copy of the payload instead of pointing
  // into this frame.
  auto capture = [state = std::move(review->state), request = payload, run = family.capture]() {
    return run(state, request);
  };
  auto captured = co_await run_blocking_computation(*service, std::move(capture));
  if (!captured) co_return std::unexpected(std::move(captured.error()));
  auto version = require_text_field(core::json_member_or_null(*captured, "item"), "id");
  if (!version) co_return std::unexpected(std::move(version.error()));
  // Has to come before the snapshot is moved into the anchor, because the context version is read
  // from it.
  auto question = investigation_question_context(payload, *captured, family);
  if (!question) co_return std::unexpected(std::move(question.error()));

  GuideAnchor anchor;
  anchor.profile = ProfileId{std::string(family.profile), 1};
  // The anchor has one field for what the guide was made from, and here it carries the item
  // version's id.
  anchor.math_revision_id = std::move(*version);
  anchor.source_revision_id = view.source_revision.id;
  anchor.snapshot = std::move(*captured);
  // The item version is no math revision: the guide's math id stays null.
  co_return core::json_object_of("guideAnchor", wire_write_guide_anchor_value(anchor), "mathematicalRevisionId",
                                 nullptr, "questionContext", std::move(*question));
}

// The stored attempt is checked before the chosen case, so a damaged record answers invalid_data
// even when the case id is wrong too. A missing and an unknown case id get the same message.
Task<CommandAnswer> refuse_investigation_guided_case(ServiceHandle, std::string, nlohmann::json args,
                                                     nlohmann::json attempt) {
  auto anchor = wire_read_guide_anchor_value(core::json_member_or_null(attempt, "anchor"));
  if (!anchor) co_return std::unexpected(invalid_data_error());
  auto family = guide_family_for_profile(anchor->profile);
  if (!family) co_return std::unexpected(std::move(family.error()));
  auto result = wire_read_resolved_guide_value(core::json_member_or_null(attempt, "result"));
  if (!result) co_return std::unexpected(invalid_data_error());
  const std::string* case_id = core::json_text_member(core::json_member_or_null(args, "payload"), "caseId");
  const GuideCase* chosen = case_id == nullptr ? nullptr : find_guide_case(result->cases, *case_id);
  if (chosen == nullptr) co_return std::unexpected(invalid_request_error("Choose a case from this guide."));
  // Called with an empty application for the sake of the family's own words of refusal; the
  // closing line answers if the family gives none.
  auto applied = (*family)->apply_case(GuidedCaseApplication{}, *chosen);
  if (!applied) co_return std::unexpected(std::move(applied.error()));
  // Neither family answers a revision: its cases are reviewed in the notebook.
  co_return std::unexpected(invalid_request_error("This case has no proposed change."));
}

}  // namespace kelvra::app
