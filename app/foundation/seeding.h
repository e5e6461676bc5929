#pragma once

// The notebook's math document comes into being the first time an item
// command needs it. A notebook that so far held only a current revision (one
// expression with its parameter, domain and evaluation argument) gets that
// revision as the document's first item, so nothing the student accepted
// before is lost. New scalar item versions, for the seed and for reviewed
// items alike, are made here too.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "app/store/math_document_state.h"

namespace kelvra::app {

// A new item version and the context version it points at, when it has one.
struct ScalarItemVersion {
  Item item;
  std::optional<Context> context;
};

// The state's current document (a copy), or else a new first version of it:
// empty, or holding one item seeded from the current revision. The seed's
// item, context and the draft version the revision was accepted from are
// appended to the change; the document itself is left for the caller to
// store. A seed that cannot be read or whose context is refused is kept as
// text only, so an old revision never blocks the document.
Result<Document> ensure_math_document(const MathDocumentState& state, MathDocumentChange& change);

// What one item command of a family builds: its change, and the new
// document version it edits, a copy of the current document (or of the
// first one ensure_math_document makes) with a fresh id whose parent is the
// current document.
struct MathDocumentEdit {
  MathDocumentChange change;
  Document document;
};

// The edit a command starts from. stale_document "Review the current
// document before applying this change." unless the payload's
// `baseDocumentId` (null when absent) is the current document's id (null
// without a document); then ensure_math_document's refusals.
Result<MathDocumentEdit> open_math_document_edit(const MathDocumentState& state, const nlohmann::json& payload);

// The change to store: the edited document, and the current document as the
// one the command started from.
MathDocumentChange close_math_document_edit(const MathDocumentState& state, MathDocumentEdit edit);

// A new version of a new item from the request item ({text, scopeId,
// sources, previousContext?}) and the explicit context inputs (an object or
// null; besides the context members, `text` replaces the request's text and
// `mode` "keepText" keeps the item as text without meaning or context). The
// first failure is answered: the context merge, a missing text or scope id,
// the reading of the text (unless kept as text, when the reading error
// becomes the item's diagnostic), the context, then sources that are not a
// list (invalid_data).
Result<ScalarItemVersion> new_scalar_item_version(std::string_view notebook_id, const nlohmann::json& request_item,
                                                  const nlohmann::json& explicit_inputs);

}  // namespace kelvra::app
