/*
 * Captures what a guide needs to know about a connected algebra group, and later applies a case
 * the guide proposed. Both functions load the item under the store lock, let it go, and run the
 * mathematics through run_blocking_computation. The capture freezes a snapshot of the group into
 * an anchor; the application reads that snapshot back from the attempt, refuses if the group or
 * document has moved on, and commits a change computed from the loaded state.
 */
#include "app/commands/connected_guides.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/connected/commands.h"
#include "app/foundation/connected/snapshots.h"
#include "app/guides/guide_family.h"
#include "app/guides/guide_finders.h"
#include "app/identity/connected.h"
#include "app/json/command_arguments.h"
#include "app/json/guide_json.h"
#include "app/service/computation.h"
#include "app/store/command_applier.h"
#include "app/store/item_review_store.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// One message for each way a guide can be out of date: another expected version, a changed
// document, or a group the document no longer lists.
constexpr std::string_view kEarlierGroupInputs =
    "This guide belongs to earlier group inputs. Start a new investigation to apply a case.";

// What the question is about: the system when the payload names one, else
// the group's item (null when it names none).
nlohmann::json connected_question_context(const nlohmann::json& payload) {
  // When the payload names both a system and a scope, the system wins and the group is left out of
  // the context.
  const nlohmann::json& system = core::json_member_or_null(payload, "system");
  if (system.is_object()) return core::json_object_of("kind", "algebraSystem", "systemRef", system);
  return core::json_object_of("itemRef", core::json_member_or_null(payload, "item"), "kind", "algebraItem",
                              "scopeRef", core::json_member_or_null(payload, "scope"));
}

// The payload fields the connected application reads, once.
struct ConnectedCaseChoice {
  // An empty field means the payload gave no text for it. An empty expected_math_revision_id
  // equals no version, so the application is then refused as stale.
  std::optional<std::string> case_id;
  std::optional<std::string> expected_math_revision_id;
};

ConnectedCaseChoice read_case_choice(const nlohmann::json& args) {
  const nlohmann::json& payload = core::json_member_or_null(args, "payload");
  ConnectedCaseChoice choice;
  if (const std::string* case_id = core::json_text_member(payload, "caseId")) choice.case_id = *case_id;
  if (const std::string* expected = core::json_text_member(payload, "expectedMathRevisionId")) {
    choice.expected_math_revision_id = *expected;
  }
  return choice;
}

// Looks for the exact reference among the document's connected groups; an empty list gives false.
bool document_holds_group(const Document& document, const ScopeRef& group) {
  for (const ScopeRef& listed : document.connected_scopes) {
    if (listed == group) return true;
  }
  return false;
}

// Only an object counts as naming something. A null or a plain text under scope or system leaves
// the payload to be treated as not connected.
bool names_connected_group(const nlohmann::json& payload) {
  return core::json_member_or_null(payload, "scope").is_object() ||
         core::json_member_or_null(payload, "system").is_object();
}

}  // namespace

// Has three outcomes: an error, nullopt when the payload names no connected group, or the captured
// guide fields. args and view are references held by a coroutine, and view is read after the
// computation, so the caller must keep both alive until the task ends.
Task<Result<std::optional<nlohmann::json>>> capture_connected_guide(ServiceHandle service,
                                                                    const nlohmann::json& args,
                                                                    const OpenNotebookView& view) {
  if (!names_connected_group(core::json_member_or_null(args, "payload"))) co_return std::nullopt;
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  // The group is read at the notebook's current ink.
  if (review->state.source_revision_id.empty()) review->state.source_revision_id = review->ink_source.id;
  nlohmann::json payload = core::json_member_or_null(args, "payload");
  // The closure owns the state and the parsed request, so the computation needs neither the store
  // nor args. payload is only read here, not moved, because the question context is built from it
  // at the end.
  auto capture = [state = std::move(review->state), request = read_connected_operation_request(payload)]() {
    return capture_connected_snapshot(state, request);
  };
  auto snapshot = co_await run_blocking_computation(*service, std::move(capture));
  if (!snapshot) co_return std::unexpected(std::move(snapshot.error()));
  // Read before the snapshot is moved into the anchor. The group's version id serves as the
  // anchor's mathematical revision, while the answer's own mathematicalRevisionId stays null.
  auto group_version = require_text_field(core::json_member_or_null(*snapshot, "scope"), "id");
  if (!group_version) co_return std::unexpected(std::move(group_version.error()));

  GuideAnchor anchor;
  anchor.profile = ProfileId{std::string(kConnectedAlgebraProfileId), 1};
  anchor.math_revision_id = std::move(*group_version);
  anchor.source_revision_id = view.source_revision.id;
  anchor.snapshot = std::move(*snapshot);
  co_return core::json_object_of("guideAnchor", wire_write_guide_anchor_value(anchor), "mathematicalRevisionId",
                                 nullptr, "questionContext", connected_question_context(payload));
}

// The group comes from the attempt's snapshot and not from the new payload, which only supplies
// the case id and the expected version.
Task<CommandAnswer> apply_connected_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                                nlohmann::json attempt) {
  const ConnectedCaseChoice choice = read_case_choice(args);
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));

  const nlohmann::json& snapshot = core::json_member_or_null(core::json_member_or_null(attempt, "anchor"), "snapshot");
  auto group = core::read_json_value<ScopeRef>(
      core::json_member_or_null(core::json_member_or_null(snapshot, "request"), "scope"));
  if (!group) co_return std::unexpected(invalid_data_error());
  const std::optional<Document>& current = review->state.document;
  // The order of the tests matters: document_holds_group dereferences current, so a missing
  // document has to be caught by guide_document_differs first. For a guide captured at version g1,
  // a payload expecting g2 is already stale at the first test.
  if (choice.expected_math_revision_id != group->version_id || guide_document_differs(current, snapshot) ||
      !document_holds_group(*current, *group)) {
    co_return std::unexpected(new_app_error("stale_guide", kEarlierGroupInputs));
  }

  auto result = wire_read_resolved_guide_value(core::json_member_or_null(attempt, "result"));
  if (!result) co_return std::unexpected(invalid_data_error());
  auto found = find_proposed_guide_case(result->cases, choice.case_id);
  if (!found) co_return std::unexpected(std::move(found.error()));
  // Points into result->cases, so result has to outlive each use of chosen.
  const GuideCase* chosen = *found;

  nlohmann::json values = core::json_member_or_null(chosen->snapshot, "values");
  // Indexing a text or a number by key would throw, so a case without an object of values starts
  // from an empty one.
  if (!values.is_object()) values = nlohmann::json::object();
  // Set after the case's values are copied, so a scope or baseDocumentId among them is overwritten
  // by the checked group and the current document.
  values["scope"] = core::write_json_value(*group);
  values["baseDocumentId"] = current->id;
  // Moves the state that current refers into, so current must not be read from here on; its id was
  // taken just above.
  auto set_context = [state = std::move(review->state),
                      command = core::json_object_of("payload", std::move(values))]() {
    // The change is always computed as set_algebra_context, whereas the store below records it
    // under the name the command arrived with.
    return apply_connected_group_command(state, "set_algebra_context", command);
  };
  auto change = co_await run_blocking_computation(*service, std::move(set_context));
  if (!change) co_return std::unexpected(std::move(change.error()));
  // The finished change is handed to the store as shared and constant, so the lock is taken again
  // only to commit it and not while it is computed.
  auto prepared = std::make_shared<const MathDocumentChange>(std::move(*change));
  co_return with_store(*service, [&](NotebookStore& store) {
    return store_apply_command(store, name, read_received_mutation(std::move(args)), prepared);
  });
}

}  // namespace kelvra::app
