#pragma once

// The follow-up of functions and constructions after the sources of the
// document changed: the store loads what the revised document's links
// reach, the links are settled here, and the store keeps the new versions.

#include <string_view>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/store/math_document_store.h"
#include "app/store/sql.h"

namespace kelvra::app {

// Runs inside the caller's transaction. `document` is the revised document
// and is replaced by the reviewed one; the answer says whether anything
// changed. With `thought_cleared` its constructions are emptied and nothing
// is read or written. Otherwise a document without constructions and
// without function items is left as it is; any other is loaded with its
// items' closures, its groups and its constructions, and the links of its
// constructions and function items are settled: constructions lose the
// members the document no longer holds and follow their groups, items
// follow their groups and measured constructions. The new item versions
// (each within 256 KiB, else invalid_request "Keep a construction record
// within 256 KiB.") and construction versions are stored; the first failure
// is returned. No geometry record cites a source, so `current` is not read.
Result<bool> recheck_geometry_items(StoreConnection& connection, std::string_view notebook_id, Document& document,
                                    bool thought_cleared, const CurrentSources& current);

}  // namespace kelvra::app
