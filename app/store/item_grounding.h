#pragma once

// Whether an item version still stands in a math document: it is listed
// there, it is not waiting for a review of its sources, and every working
// step of the document that concludes it rests only on premises that stand
// in their turn. A circle of steps grounds nothing on it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The answers for one document version, kept with the connection.
struct SettledGrounding;

// Answers grounding questions about one document version. The document's
// steps are read once, on the first question that needs them, and each item
// version is decided once: the answer for a version does not depend on the
// path that reached it (a version met again while it is still being decided
// lies on a circle, and so does every version between), so a page of steps
// whose premises share long chains walks each chain once.
//
// The first question reads every listed version and decides them all; the
// answers, the steps and those versions are then kept with the connection
// for the document version, so every later grounding of the same version
// only looks them up. Keep one per read; the document must outlive it.
class ItemGrounding {
 public:
  ItemGrounding(StoreConnection& connection, std::string notebook_id, const Document& document);

  // True, false, or the failure of a read it needed. After a failure the
  // object can still answer other questions.
  Result<bool> is_grounded(const ItemRef& reference);

  // The document's steps in order, and item versions of the notebook, as
  // read for the questions: a caller listing the same records reads them
  // through here once. Valid while the object lives; the steps of a kept
  // document version are the same for every grounding of it.
  Result<const std::vector<std::shared_ptr<const Step>>*> steps();
  Result<const Item*> item(const std::string& version_id);

 private:
  void settle();
  Result<bool> decide(const ItemRef& reference);

  StoreConnection* connection_;
  std::string notebook_id_;
  const Document* document_;
  std::shared_ptr<const SettledGrounding> settled_;  // once every answer is known
  bool settle_tried_ = false;
  // What the questions are decided from until then.
  std::unordered_set<std::string> listed_;  // keys of the document's items
  bool version_listed_twice_ = false;       // under two item ids
  bool steps_loaded_ = false;
  std::vector<std::shared_ptr<const Step>> steps_;
  // Key of a reference (item id, version id) → the steps concluding it, in
  // document order.
  std::unordered_map<std::string, std::vector<std::size_t>> concluding_;
  std::unordered_map<std::string, std::shared_ptr<const Item>> items_;  // by version id
  std::unordered_map<std::string, bool> decided_;
  std::unordered_set<std::string> in_progress_;  // version ids being decided
};

// One grounding question against `document`, the notebook's current document.
Result<bool> store_item_ref_is_grounded(StoreConnection& connection, std::string_view notebook_id,
                                        const Document& document, const ItemRef& item_ref);

}  // namespace kelvra::app
