/*
 * Keeps the open streams by id and holds their number under a limit that also counts those still
 * being opened. A caller reserves a place, then passes the era it was given to insert or release;
 * remove_all raises the era, so a late call changes neither the entries nor the new count.
 */
#include "app/account/listen_streams.h"

#include <utility>

namespace kelvra::app {

std::optional<std::uint64_t> ListenStreams::reserve(std::size_t limit) {
  std::lock_guard lock(mutex_);
  // With a limit of 4, three open streams and one being opened leave no place.
  if (entries_.size() + reserved_ >= limit) return std::nullopt;
  ++reserved_;
  return era_;
}

void ListenStreams::release(std::uint64_t era) {
  std::lock_guard lock(mutex_);
  if (era == era_ && reserved_ > 0) --reserved_;
}

bool ListenStreams::insert(std::uint64_t era, std::string id, Entry entry) {
  Entry replaced;
  {
    std::lock_guard lock(mutex_);
    if (era != era_) return false;
    if (reserved_ > 0) --reserved_;
    Entry& place = entries_[std::move(id)];
    replaced = std::exchange(place, std::move(entry));
  }
  // Dropped outside the lock: letting an entry go closes its channel.
  return true;
}

ListenStreams::Entry ListenStreams::find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : found->second;
}

ListenStreams::Entry ListenStreams::remove(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end()) return nullptr;
  Entry entry = std::move(found->second);
  entries_.erase(found);
  return entry;
}

bool ListenStreams::remove_if(std::string_view id, const ListenStream* entry) {
  // Declared before the lock and so destroyed after it: the entry is let go with the mutex already
  // free.
  Entry removed;
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  // The id may by now belong to a newer stream, which an older one's clean-up must leave alone.
  if (found == entries_.end() || found->second.get() != entry) return false;
  removed = std::move(found->second);
  entries_.erase(found);
  return true;
}

std::vector<ListenStreams::Entry> ListenStreams::remove_all() {
  std::vector<Entry> removed;
  std::lock_guard lock(mutex_);
  for (auto& [id, entry] : entries_) removed.push_back(std::move(entry));
  entries_.clear();
  reserved_ = 0;
  ++era_;
  return removed;
}

std::size_t ListenStreams::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace kelvra::app
