#include "app/store/item_grounding.h"

#include <optional>
#include <utility>

#include "app/store/math_document_store.h"
#include "app/store/record_readers.h"
#include "core/json/member.h"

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

// The key of the item a step concludes: its conclusion's `ref` must be
// exactly the reference object {itemId, versionId}; a step whose conclusion
// is a value concludes no item.
std::optional<std::string> concluded_key(const Step& step) {
  const nlohmann::json* ref = core::json_member(step.conclusion, "ref");
  if (ref == nullptr || !ref->is_object() || ref->size() != 2) return std::nullopt;
  const std::string* item_id = core::json_text_member(*ref, "itemId");
  const std::string* version_id = core::json_text_member(*ref, "versionId");
  if (item_id == nullptr || version_id == nullptr) return std::nullopt;
  return grounding_key(*item_id, *version_id);
}

}  // namespace

ItemGrounding::ItemGrounding(StoreConnection& connection, std::string notebook_id, const Document& document)
    : connection_(&connection), notebook_id_(std::move(notebook_id)), document_(&document) {
  listed_.reserve(document.items.size());
  for (const ItemRef& entry : document.items) listed_.insert(grounding_key(entry.item_id, entry.version_id));
}

Result<const std::vector<Step>*> ItemGrounding::steps() {
  if (steps_loaded_) return &steps_;
  std::vector<Step> steps;
  steps.reserve(document_->working_step_ids.size());
  for (const std::string& step_id : document_->working_step_ids) {
    auto step = store_read_working_step(*connection_, "math_steps", notebook_id_, step_id);
    if (!step) return std::unexpected(std::move(step.error()));
    steps.push_back(std::move(*step));
  }
  steps_ = std::move(steps);
  for (std::size_t index = 0; index < steps_.size(); ++index) {
    if (auto key = concluded_key(steps_[index])) concluding_[*key].push_back(index);
  }
  steps_loaded_ = true;
  return &steps_;
}

Result<const Item*> ItemGrounding::item(const std::string& version_id) {
  if (const auto found = items_.find(version_id); found != items_.end()) return &found->second;
  auto read = store_read_math_item(*connection_, "math_items", notebook_id_, version_id);
  if (!read) return std::unexpected(std::move(read.error()));
  return &items_.emplace(version_id, std::move(*read)).first->second;
}

Result<bool> ItemGrounding::is_grounded(const ItemRef& reference) {
  auto answer = decide(reference);
  // A failed read leaves the versions it was deciding half done.
  if (!answer) in_progress_.clear();
  return answer;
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
      for (const ItemRef& premise : steps_[index].premises) {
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
