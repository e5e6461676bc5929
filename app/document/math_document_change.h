#pragma once

// Everything one prepared command adds to a document's mathematics, as a
// value: the family appliers answer it, the store saves it whole inside the
// command's transaction (app/store/document_change.h), and the marker takes
// it into the working's document it holds in memory.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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
#include "core/data/records.h"
#include "core/json/json_box.h"

namespace kelvra::app {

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
  std::optional<core::JsonBox> view_update;
  std::vector<core::JsonBox> assets;
  std::vector<core::JsonBox> asset_chunks;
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
  std::optional<core::JsonBox> connected_selection;
  // Functions and geometry: new construction versions, in order, and what
  // the geometry view selects afterwards (none leaves it).
  std::vector<Construction> constructions;
  std::optional<core::JsonBox> geometry_selection;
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

}  // namespace kelvra::app
