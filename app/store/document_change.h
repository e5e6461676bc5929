#pragma once

// Saving a prepared change of a notebook's mathematics. A command that
// accepts items, sets a context, appends a working step or removes or
// reorders items is computed before the command's transaction; what it
// computed arrives here whole and is stored inside that transaction: the
// document must not have moved since, the sources the new records cite must
// exist (and, for newly accepted input, be current), and every record is
// appended in a fixed order before the new document version becomes current.
// Either everything is stored or the caller rolls everything back.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_change.h"
#include "app/errors.h"
#include "app/store/sql.h"

namespace kelvra::app {

// A list of sources longer than this is refused before any is read: an item
// cites a handful of places, never a whole notebook.
inline constexpr std::size_t kSourceReferencesMax = 20;

// The name the notebook command applier's inputs use for it.
using PreparedDocumentChange = MathDocumentChange;

// Stores the change inside the caller's transaction, in this order: the
// staleness check (stale_document "The document changed during
// preparation."), draft versions, the accepted source lists, the review
// batch, contexts (the scalar ones, then integer, sequence, counting and
// probability contexts), items, evidence, working steps, the new document and its head,
// the new group and system versions with the algebra selection, the new
// construction versions with the geometry selection, the math view
// selection, the logic part (its proof selection is checked against the
// new document), then the data records. Every createdAt written is one
// timestamp. The first failure
// is returned; the caller rolls back.
Result<void> store_save_math_change(StoreConnection& connection, std::string_view notebook_id,
                                    const MathDocumentChange& change);

// Checks a list of source references against the notebook, first failure
// first: more than twenty, an unknown kind, a page passage the page store
// refuses, a draft version or ink source revision of another notebook. With
// `require_current`, ink must name the notebook's current ink source
// (stale_source "Review the current ink before accepting.") and passages must
// lie on active pages.
Result<void> store_check_source_refs(StoreConnection& connection, std::string_view notebook_id,
                                     const std::vector<nlohmann::json>& references, bool require_current);

// Makes a document version of this notebook current, or clears the head with
// none. A document that is not a row of this notebook is not_found and the
// head stays as it was.
Result<void> store_write_document_head(StoreConnection& connection, std::string_view notebook_id,
                                       const std::optional<std::string>& document_id);

}  // namespace kelvra::app
