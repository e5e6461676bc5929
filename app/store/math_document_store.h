#pragma once

// The notebook's math document as the source-changing commands keep it in
// line with their sources. Items cite the ink and the page passages they were
// read from; when a command removes that material the mathematics resting on
// it must follow: an item with nothing left to stand on leaves the document,
// an item that lost part of its sources is flagged for review in a new item
// version, and the values of contexts that rest on a removed source are
// dropped or reset. Older versions stay in their tables, so restoring an
// earlier notebook state brings everything back.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/ink_json.h"
#include "app/json/math_document_json.h"
#include "app/json/notebook_json.h"
#include "app/json/page_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The diagnostic of an item some of whose sources are gone.
inline constexpr std::string_view kSourceReviewRequiredCode = "source_review_required";
inline constexpr std::string_view kSourceReviewRequiredMessage =
    "Part of the source was removed. Review this item again before calculating.";

// Whether the item version waits for a review of its sources before it
// counts again.
bool flagged_for_source_review(const Item& item);

// What the notebook holds now, the yardstick every source reference is
// measured against: the page versions of the current page collection and the
// active strokes of the current ink source. Ink references name older source
// revisions, which are read from the notebook on demand, each once.
class CurrentSources {
 public:
  CurrentSources(StoreConnection& connection, std::string notebook_id, const PageCollection& pages,
                 const SourceRevision& ink);

  // A page reference needs its page version in the current collection; an
  // ink reference needs at least one of its revision's active strokes still
  // active (a revision that cannot be read has none). Typed text, kinds not
  // known here, a kind that is not text and a reference that is no object
  // all count as current. Never fails.
  bool refers_to(const nlohmann::json& reference) const;

 private:
  bool ink_revision_current(const std::string& revision_id) const;

  StoreConnection* connection_;
  std::string notebook_id_;
  std::unordered_set<std::string> page_versions_;
  std::unordered_set<std::string> active_strokes_;
  // Items and their values often cite the same revision.
  mutable std::unordered_map<std::string, bool> ink_answers_;
};

// Reads the current page collection and the current ink source of the
// notebook; either failure is returned.
Result<CurrentSources> store_read_current_sources(StoreConnection& connection, std::string_view notebook_id);

// Whether a source reference still points at material the notebook holds.
bool source_refers_to(const CurrentSources& current, const nlohmann::json& reference);

// Keeps, in order, the values whose `sources` member is not an array or holds
// only current references; drops the others.
std::vector<nlohmann::json> retain_current_source_values(std::vector<nlohmann::json> values,
                                                         const CurrentSources& current);

// Reviews the notebook's current math document against its current sources,
// inside the caller's transaction. Without a current document nothing
// happens. Each listed item is read; with `clear`, or when it has sources
// and none is current, it leaves the document. An item that lost part of its
// sources gets a new version flagged source_review_required (once). Scalar
// contexts lose the given values and evaluation argument that cite a removed
// source; integer and probability bindings resting on one are reset, and
// counting bindings all of whose sources are gone are released; data
// contexts record the removed sources of their dataset as inactive. When
// anything changed, a new document version with the kept items is stored and
// made current; with `clear` it also has no working steps, no proofs and no
// constructions. Before that, each domain reviews its own records of the
// revised document (the rows of document_source_reviews(), in order). The
// first failure is returned and the caller rolls back.
Result<void> store_review_document_sources(StoreConnection& connection, std::string_view notebook_id, bool clear);

// One domain's review of its own records after the sources of the document
// changed, inside the caller's transaction: `document` is the revised
// document, changed in place as the domain's records follow it; `clear`
// says the whole thought was cleared; `current` is what the notebook's
// sources hold now. The answer says whether the domain changed anything.
using DocumentSourceReview = Result<bool> (*)(StoreConnection& connection, std::string_view notebook_id,
                                              Document& document, bool clear, const CurrentSources& current);

struct DomainSourceReview {
  std::string_view domain;
  DocumentSourceReview review;
};

// The domains' reviews in the order they run, each domain once. Filled with
// the command table: a domain's review may settle its records with its
// foundation, which stands above the store.
std::span<const DomainSourceReview> document_source_reviews();

}  // namespace kelvra::app
