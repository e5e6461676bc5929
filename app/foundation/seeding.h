#pragma once

// The notebook's math document comes into being the first time an item
// command needs it. A notebook that so far held only a current revision (one
// expression with its parameter, domain and evaluation argument) gets that
// revision as the document's first item, so nothing the student accepted
// before is lost. New scalar item versions, for the seed and for reviewed
// items alike, are made here too.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/integers_json.h"
#include "app/json/math_document_json.h"
#include "app/json/review_request.h"
#include "app/scalar_items/context_inputs.h"
#include "app/store/document_change.h"
#include "core/json/argument_codecs.h"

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

// The edit a command starts from. stale_document `stale` unless the document
// `base` names (a payload's `baseDocumentId`, null when absent) is the
// current document's id (null without a document); then
// ensure_math_document's refusals.
Result<MathDocumentEdit> open_math_document_edit_at(
    const MathDocumentState& state, const nlohmann::json& base,
    std::string_view stale = "Review the current document before applying this change.");
// The same for a `baseDocumentId` read as given (none when absent, which
// reads as null).
Result<MathDocumentEdit> open_math_document_edit_at(
    const MathDocumentState& state, const std::optional<core::JsonGiven<std::string>>& base,
    std::string_view stale = "Review the current document before applying this change.");

// The change to store: the edited document, and the current document as the
// one the command started from.
MathDocumentChange close_math_document_edit(const MathDocumentState& state, MathDocumentEdit edit);

// The version a request's reference member names (`replaceItem`, a source
// item): null when the member was left out or given as null; the lookup's
// refusal otherwise, also for a member that is no reference.
Result<const Item*> find_given_item(const MathDocumentState& state,
                                    const std::optional<core::JsonGiven<ItemRef>>& reference);

// With the `sourceRole` "values" a reading vouches for the typed values,
// not for the item: every local binding not copied from another item takes
// `sources`. Says whether the role was given.
template <typename Binding>
bool give_values_their_sources(const std::optional<std::string>& source_role, std::vector<Binding>& bindings,
                               const std::vector<nlohmann::json>& sources) {
  if (source_role != "values") return false;
  for (Binding& bound : bindings) {
    if (std::holds_alternative<binding::Local>(bound.binding) && !bound.copied_from) {
      bound.sources.assign(sources.begin(), sources.end());
    }
  }
  return true;
}

// The accepted item as a new version: of the item `replaced` continues
// (taking its place in the edited document's list) or of a new item, with
// fresh ids, listed last and selected. invalid_request `full` when the list
// is full.
Result<void> list_accepted_item(const MathDocumentState& state, const Item* replaced, Item item,
                                MathDocumentEdit& edit,
                                std::string_view full = "Keep at most 100 active mathematical items.");

// A new version of a new item from the request item (its text, scope id,
// sources and previous context) and the explicit context inputs (besides
// the context members, `text` replaces the request's text and `mode`
// "keepText" keeps the item as text without meaning or context), the new
// text taken as `line` reads it (read_proposed_line of the two; a line of
// another text is read again). The first failure is answered: the context
// merge, a missing text or scope id, the reading of the text (unless kept as
// text, when the reading error becomes the item's diagnostic), the context,
// then sources that are not a list (invalid_data).
Result<ScalarItemVersion> new_scalar_item_version(std::string_view notebook_id, const ProposedScalarItem& request_item,
                                                  const ContextInputs& explicit_inputs, const ScalarLine& line);

}  // namespace kelvra::app
