/*
 * Starts a new version of a math document and finds the construction a request names. Starting an
 * edit refuses a request prepared against another document, then takes the current or a freshly
 * seeded document and gives it a new id. The overloads that require a current construction differ
 * only in how they look the version up; one shared check then compares it with the document's
 * list.
 */
#include "app/foundation/geometry/document_edit.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/function_items/items.h"

namespace kelvra::app {

Result<GeometryEditStart> begin_geometry_document_edit(const MathDocumentState& input,
                                                       const GeometryItemRequest& request) {
  if (request.base_document_id && !names_current_document(input, *request.base_document_id)) {
    return std::unexpected(new_app_error("stale_document", "The document changed. Review the current version."));
  }
  GeometryEditStart start;
  // Set before seeding and left unset without a document. The parent id below is read from it, so
  // a freshly seeded first document gets no parent.
  if (input.document) start.edit.base_document_id = input.document->id;
  auto ensured = ensure_math_document(input, start.edit);
  if (!ensured) return std::unexpected(std::move(ensured.error()));
  start.next_document = std::move(*ensured);
  start.next_document.id = new_uuid_text();
  start.next_document.parent_id = start.edit.base_document_id;
  return start;
}

Result<const Construction*> find_requested_construction(const MathDocumentState& input,
                                                        const GeometryItemRequest& request) {
  if (request.construction_ref) return find_referenced_construction(input, *request.construction_ref);
  // Reading the arguments as a reference may have failed when the request was read. That error is
  // held in the request and matters only here, when no constructionRef was given.
  if (!request.arguments_as_construction_ref) return std::unexpected(request.arguments_as_construction_ref.error());
  return find_loaded_construction(input, *request.arguments_as_construction_ref);
}

namespace {

Result<const Construction*> require_listed_construction(const MathDocumentState& input,
                                                        Result<const Construction*> construction) {
  // The lookup's error goes first, so a version that cannot be found does not answer
  // stale_construction.
  if (!construction) return std::unexpected(std::move(construction.error()));
  const ConstructionRef listed{(*construction)->construction_id, (*construction)->id};
  // Being loaded is not enough: K@1 can be loaded while the document lists K@2, and it is then
  // stale. Without a document nothing is listed, so any version found is stale.
  if (!input.document || !reference_listed(listed, input.document->constructions)) {
    return std::unexpected(new_app_error("stale_construction", "The construction changed. Review its current inputs."));
  }
  return *construction;
}

}  // namespace

Result<const Construction*> require_current_construction(const MathDocumentState& input,
                                                         const GeometryItemRequest& request) {
  return require_listed_construction(input, find_requested_construction(input, request));
}

Result<const Construction*> require_current_construction(const MathDocumentState& input,
                                                         const ConstructionRef& reference) {
  return require_listed_construction(input, find_loaded_construction(input, reference));
}

}  // namespace kelvra::app
