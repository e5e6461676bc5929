#pragma once

// Saving a prepared change of a notebook's mathematics. A command that
// accepts items, sets a context, appends a working step or removes or
// reorders items is computed before the command's transaction; what it
// computed arrives here whole and is stored inside that transaction: the
// document must not have moved since, the sources the new records cite must
// exist (and, for newly accepted input, be current), and every record is
// appended in a fixed order before the new document version becomes current.
// Either everything is stored or the caller rolls everything back.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/batch_json.h"
#include "app/json/connected_json.h"
#include "app/json/counting_json.h"
#include "app/json/data_json.h"
#include "app/json/geometry_json.h"
#include "app/json/integers_json.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/json/notebook_json.h"
#include "app/json/probability_context_json.h"
#include "app/json/sequences_json.h"
#include "app/store/sql.h"
#include "core/data/records.h"

namespace kelvra::app {

// A list of sources longer than this is refused before any is read: an item
// cites a handful of places, never a whole notebook.
inline constexpr std::size_t kSourceReferencesMax = 20;

// A new chunk of rows with the compact sorted-key text of its rows as a
// list, "[...]": what its id digests and its stored record holds, made once.
struct WrittenDataChunk {
  std::vector<core::data::Row> rows;
  std::string rows_text = "[]";

  friend bool operator==(const WrittenDataChunk&, const WrittenDataChunk&) = default;
};

// The data workspace's part of a change, in the order it is written: the
// data view's new state, uploaded files and their byte chunks (records of
// the import store, each with a text `id`), row chunks by chunk id (in
// ascending id order), dataset versions and data contexts. Every record is
// immutable: one already stored with the same text is written again as
// nothing.
struct DataRecordWrites {
  std::optional<nlohmann::json> view_update;
  std::vector<nlohmann::json> assets;
  std::vector<nlohmann::json> asset_chunks;
  std::map<std::string, WrittenDataChunk> chunks;
  std::vector<DataVersion> versions;
  std::vector<DataContext> contexts;

  bool empty() const {
    return !view_update && assets.empty() && asset_chunks.empty() && chunks.empty() && versions.empty() &&
           contexts.empty();
  }
  friend bool operator==(const DataRecordWrites&, const DataRecordWrites&) = default;
};

// Everything one prepared command adds to the notebook's mathematics.
struct MathDocumentChange {
  std::optional<std::string> base_document_id;  // the current document when it was prepared
  std::vector<DraftVersion> draft_versions;     // history only, never made current
  std::vector<std::vector<nlohmann::json>> accepted_source_lists;  // must cite current sources
  std::optional<Batch> review_batch;
  std::vector<Context> contexts;
  std::vector<Item> items;
  std::vector<nlohmann::json> evidence;  // objects, each with a text `id`
  std::vector<Step> steps;
  std::optional<Document> document;  // the new document version, made current
  // Logic: new model records (objects, each with a text `id`), new logic
  // context versions and proof versions, in order, and the proof the logic
  // view selects afterwards (none leaves it).
  std::vector<nlohmann::json> logic_models;
  std::vector<LogicContext> logic_contexts;
  std::vector<Proof> proof_versions;
  std::optional<std::string> selected_proof_id;
  // Connected algebra: new group and system versions, and what the algebra
  // view shows afterwards ({itemId, scopeId, systemId}; none leaves it).
  std::vector<Scope> scopes;
  std::vector<System> systems;
  std::optional<nlohmann::json> algebra_selection;
  // Functions and geometry: new construction versions, in order, and what
  // the geometry view selects afterwards (none leaves it).
  std::vector<Construction> constructions;
  std::optional<nlohmann::json> geometry_selection;
  // Integer, sequence, counting and probability items: their new context
  // versions, in order.
  std::vector<SequenceContext> sequence_contexts;
  std::vector<IntegerContext> integer_contexts;
  std::vector<CountingContext> counting_contexts;
  std::vector<ProbabilityContext> probability_contexts;
  // The data workspace's new records.
  DataRecordWrites data_records;
  std::optional<std::string> selected_item_id;  // the item the math view selects afterwards
};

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
