#pragma once

// What the investigation domains' stores do after the sources of the math
// document changed (a page removed, ink edited, pages imported): a kept
// counting item lets go of the bindings that rest on nothing present, and
// the items of each domain follow the groups their contexts link, as the
// connected-algebra follow-up left them. Everything runs inside the source
// review's transaction and commits nothing; the source review stores the
// one new document version.

#include <string_view>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/sql.h"

namespace kelvra::app {

class CurrentSources;

// A domain's check of its items' group links against a revised document
// (its follow-up in app/foundation/<domain>/links.h): it adds the item and
// context versions that follow a moved or removed group to the change. It is
// handed down by the caller, which stands above the foundations.
using InvestigationLinkCheck = Result<void> (*)(const MathDocumentState& state, MathDocumentChange& change);

// One domain's follow-up after the sources of the document changed, inside
// the caller's transaction. The document's items are read one by one
// (versions that do not read are skipped) until one of the store's family
// turns up; without one the answer is false and nothing more is read. Else
// a state is built with the notebook's current draft, ink revision and
// notation and `document` as its document, every listed item is collected
// (the first refusal is returned), `check` runs on a change holding a copy
// of the document, its new contexts of the family (`written`) are written,
// then its new item versions in order (each within the store's record
// bound), and `document` becomes the checked copy. The answer says
// whether the check made a new item version.
template <typename Context>
Result<bool> store_recheck_investigation_items(StoreConnection& connection, std::string_view notebook_id,
                                               Document& document, const InvestigationStore<Context>& store,
                                               std::vector<Context> MathDocumentChange::*written,
                                               InvestigationLinkCheck check);

// The bindings of a counting item the document keeps after its sources
// changed, inside the caller's transaction. Any other item answers false.
// A counting item without a context is invalid_request "Missing Counting
// context."; its context's read refusal is returned. A binding that cites
// sources, none of which `current` still holds, is released: it becomes a
// local binding without a value and cites nothing. A binding with one
// source still present, or with none listed, stays as it is. When one was
// released the new context version (parent: the old one) is stored, then
// the new item version naming it (parent: the old one, every other member
// kept), which `item` then holds; the answer is true.
Result<bool> store_release_counting_bindings(StoreConnection& connection, std::string_view notebook_id, Item& item,
                                             const CurrentSources& current);

}  // namespace kelvra::app
