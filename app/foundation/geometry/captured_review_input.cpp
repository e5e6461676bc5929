/*
 * Rebuilds a review state from captured geometry inputs, held either as JSON or as records still
 * in memory. Both public functions end in one shared builder, so a capture gives the same state by
 * either route. The JSON route can fail and returns the first error it meets. The in-memory route
 * has nothing to parse and returns the state directly.
 */
#include "app/foundation/geometry/captured_review_input.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "app/store/record_readers.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// The document lists exactly what was captured, in capture order, however
// much more the notebook's document held then.
MathDocumentState captured_review_state(std::string notebook_id, std::optional<std::string> document_id,
                                        std::string source_revision_id, std::vector<Item> items,
                                        std::vector<Scope> scopes, std::vector<Construction> constructions,
                                        std::vector<Context> contexts) {
  Document document;
  document.id = document_id ? std::move(*document_id) : std::string("captured");
  // Copied, not moved: the state takes the same id further down, after the document is complete.
  document.notebook_id = notebook_id;
  // Each reference pairs the record's lasting id with its version id, such as {"A", "A@1"}. The
  // three loops must run before the record vectors are moved into the state, since they read ids
  // from them.
  for (const Item& item : items) document.items.push_back(ItemRef{item.item_id, item.id});
  for (const Scope& scope : scopes) document.connected_scopes.push_back(ScopeRef{scope.scope_id, scope.id});
  for (const Construction& construction : constructions) {
    document.constructions.push_back(ConstructionRef{construction.construction_id, construction.id});
  }

  MathDocumentState state;
  state.notebook_id = std::move(notebook_id);
  state.document = std::move(document);
  state.items = StateItems(std::move(items));
  state.contexts = std::move(contexts);
  state.scopes = std::move(scopes);
  state.constructions = std::move(constructions);
  state.notation = "pt";
  state.source_revision_id = std::move(source_revision_id);
  return state;
}

}  // namespace

Result<MathDocumentState> read_captured_geometry_inputs(const nlohmann::json& captured) {
  // The checks run in a fixed order: items, scopes, constructions, notebook id, contexts. A
  // capture with several bad members therefore reports the earliest of these.
  auto items = parse_record_value<std::vector<Item>>(core::json_member_or_null(captured, "items"));
  if (!items) return std::unexpected(std::move(items.error()));
  auto scopes = parse_record_value<std::vector<Scope>>(core::json_member_or_null(captured, "scopes"));
  if (!scopes) return std::unexpected(std::move(scopes.error()));
  auto constructions =
      parse_record_value<std::vector<Construction>>(core::json_member_or_null(captured, "constructions"));
  if (!constructions) return std::unexpected(std::move(constructions.error()));
  auto notebook_id = require_text_field(core::json_member_or_null(captured, "scope"), "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  // A null pointer stands for a member that is absent or not text, so a number such as 7 reads
  // like a missing id and is no error.
  const std::string* document_id = core::json_text_member(captured, "documentId");
  auto contexts = parse_record_value<std::vector<Context>>(core::json_member_or_null(captured, "contexts"));
  if (!contexts) return std::unexpected(std::move(contexts.error()));
  const std::string* source_revision_id = core::json_text_member(captured, "sourceRevisionId");

  // The two optional texts are copied because their pointers refer into the caller's const JSON.
  // The parsed lists belong to this function and can be moved.
  return captured_review_state(std::move(*notebook_id),
                               document_id != nullptr ? std::optional<std::string>(*document_id) : std::nullopt,
                               source_revision_id != nullptr ? *source_revision_id : std::string(),
                               std::move(*items), std::move(*scopes), std::move(*constructions), std::move(*contexts));
}

MathDocumentState captured_geometry_review_input(CapturedGeometryInputs captured) {
  return captured_review_state(std::move(captured.scope.notebook_id), std::move(captured.document_id),
                               std::move(captured.source_revision_id), std::move(captured.items),
                               std::move(captured.scopes), std::move(captured.constructions),
                               std::move(captured.contexts));
}

}  // namespace kelvra::app
