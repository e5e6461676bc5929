#include "app/store/item_grounding.h"

#include <optional>
#include <string_view>
#include <utility>

#include "app/store/math_document_store.h"
#include "app/store/record_readers.h"

namespace kelvra::app {

namespace {

std::string grounding_key(std::string_view item_id, std::string_view version_id) {
  std::string key;
  key.reserve(item_id.size() + version_id.size() + 1);
  key.append(item_id);
  key.push_back('\0');  // ids never hold it, so no two pairs share a key
  key.append(version_id);
  return key;
}

// The key of the item a step concludes; a step whose conclusion is a value
// concludes no item.
std::optional<std::string> concluded_key(const Step& step) {
  const std::optional<ItemRef> ref = step_concluded_item(step);
  if (!ref) return std::nullopt;
  return grounding_key(ref->item_id, ref->version_id);
}

// Where the grounding of a document version is kept with the connection.
std::string settled_key(std::string_view notebook_id, std::string_view document_id) {
  std::string key = "item-grounding\x1f";
  key.append(notebook_id).append(1, '\x1f').append(document_id);
  return key;
}

}  // namespace

// The kept grounding of a document version: the lists it was built from
// (an id names one stored version, but a caller may hand in a document of
// its own under it), the steps and listed versions it read, and the answer
// for every listed key. It holds no connection: connections move.
struct SettledGrounding {
  std::vector<ItemRef> items;
  std::vector<std::string> working_step_ids;
  std::vector<std::shared_ptr<const Step>> steps;
  std::unordered_map<std::string, std::shared_ptr<const Item>> items_read;  // by version id
  std::unordered_map<std::string, bool> grounded;                           // by key, every listed one
};

ItemGrounding::ItemGrounding(StoreConnection& connection, std::string notebook_id, const Document& document)
    : connection_(&connection), notebook_id_(std::move(notebook_id)), document_(&document) {
  auto kept = store_find_derived_as<SettledGrounding>(connection, settled_key(notebook_id_, document.id));
  if (kept && kept->items == document.items && kept->working_step_ids == document.working_step_ids) {
    settled_ = std::move(kept);
    return;
  }
  listed_.reserve(document.items.size());
  std::unordered_set<std::string_view> versions;
  versions.reserve(document.items.size());
  for (const ItemRef& entry : document.items) {
    if (listed_.insert(grounding_key(entry.item_id, entry.version_id)).second &&
        !versions.insert(entry.version_id).second) {
      version_listed_twice_ = true;
    }
  }
}

Result<const std::vector<std::shared_ptr<const Step>>*> ItemGrounding::steps() {
  if (settled_) return &settled_->steps;
  if (steps_loaded_) return &steps_;
  std::vector<std::shared_ptr<const Step>> steps;
  steps.reserve(document_->working_step_ids.size());
  for (const std::string& step_id : document_->working_step_ids) {
    auto step = store_read_shared_working_step(*connection_, "math_steps", notebook_id_, step_id);
    if (!step) return std::unexpected(std::move(step.error()));
    steps.push_back(std::move(*step));
  }
  steps_ = std::move(steps);
  for (std::size_t index = 0; index < steps_.size(); ++index) {
    if (auto key = concluded_key(*steps_[index])) concluding_[*key].push_back(index);
  }
  steps_loaded_ = true;
  return &steps_;
}

Result<const Item*> ItemGrounding::item(const std::string& version_id) {
  if (settled_) {
    if (const auto found = settled_->items_read.find(version_id); found != settled_->items_read.end()) {
      return found->second.get();
    }
  }
  if (const auto found = items_.find(version_id); found != items_.end()) return found->second.get();
  auto read = store_read_shared_math_item(*connection_, "math_items", notebook_id_, version_id);
  if (!read) return std::unexpected(std::move(read.error()));
  return items_.emplace(version_id, std::move(*read)).first->second.get();
}

Result<bool> ItemGrounding::is_grounded(const ItemRef& reference) {
  if (!settled_ && !settle_tried_) settle();
  if (settled_) {
    const auto found = settled_->grounded.find(grounding_key(reference.item_id, reference.version_id));
    return found != settled_->grounded.end() && found->second;
  }
  auto answer = decide(reference);
  // A failed read leaves the versions it was deciding half done.
  if (!answer) in_progress_.clear();
  return answer;
}

// Decides every listed key at once, after reading every listed version.
// Then no question can fail, and with every version listed under one item
// id only, a version met again while being decided is the one on a circle:
// each answer is the same whichever question comes first, so the answers can
// be kept for every later grounding of the version. Short of that (a read
// fails, a version is listed twice) the questions are decided one by one as
// they come, with the reads and failures of each.
void ItemGrounding::settle() {
  settle_tried_ = true;
  if (version_listed_twice_ || !steps()) return;
  for (const ItemRef& entry : document_->items) {
    if (!item(entry.version_id)) return;
  }
  for (const ItemRef& entry : document_->items) {
    if (!decide(entry)) {
      in_progress_.clear();
      return;
    }
  }
  auto settled = std::make_shared<SettledGrounding>();
  settled->items = document_->items;
  settled->working_step_ids = document_->working_step_ids;
  settled->steps = std::move(steps_);
  settled->items_read = std::move(items_);
  settled->grounded = std::move(decided_);
  items_.clear();
  settled_ = settled;
  store_keep_derived(*connection_, {"math_documents", "math_items", "math_steps"},
                     settled_key(notebook_id_, document_->id), std::move(settled));
}

Result<bool> ItemGrounding::decide(const ItemRef& reference) {
  const std::string key = grounding_key(reference.item_id, reference.version_id);
  if (!listed_.contains(key)) return false;
  if (const auto found = decided_.find(key); found != decided_.end()) return found->second;
  // Met again while still being decided: the version depends on itself.
  if (!in_progress_.insert(reference.version_id).second) return false;

  auto answer = [&]() -> Result<bool> {
    auto item = this->item(reference.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    if (flagged_for_source_review(**item)) return false;
    if (auto loaded = steps(); !loaded) return std::unexpected(std::move(loaded.error()));
    const auto concluding = concluding_.find(key);
    if (concluding == concluding_.end()) return true;
    for (const std::size_t index : concluding->second) {
      for (const ItemRef& premise : steps_[index]->premises) {
        auto grounded = decide(premise);
        if (!grounded || !*grounded) return grounded;
      }
    }
    return true;
  }();
  if (!answer) return answer;
  in_progress_.erase(reference.version_id);
  decided_.emplace(key, *answer);
  return answer;
}

Result<bool> store_item_ref_is_grounded(StoreConnection& connection, std::string_view notebook_id,
                                        const Document& document, const ItemRef& item_ref) {
  ItemGrounding grounding(connection, std::string(notebook_id), document);
  return grounding.is_grounded(item_ref);
}

}  // namespace kelvra::app
