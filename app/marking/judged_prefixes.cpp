#include "app/marking/judged_prefixes.h"

#include <iterator>
#include <list>
#include <mutex>
#include <string>
#include <utility>

#include "app/store/notebook_store.h"

namespace kelvra::app {

namespace {

struct Entry {
  std::string notation;
  KeptPrefix kept;
  std::size_t bytes = 0;
};

class JudgedPrefixes {
 public:
  std::optional<KeptPrefix> take(const std::vector<WrittenLine>& lines, const core::Notation& notation,
                                 const WorkingPreparation& prepared) {
    std::optional<KeptPrefix> taken;
    {
      const std::lock_guard held(lock_);
      auto best = entries_.end();
      for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->notation != notation.id || !prefix_carries_on(entry->kept.prefix, lines, prepared)) continue;
        if (best == entries_.end() || entry->kept.prefix.lines.size() > best->kept.prefix.lines.size()) best = entry;
      }
      if (best == entries_.end()) return std::nullopt;
      bytes_ -= best->bytes;
      ++carried_on_;
      taken.emplace(std::move(best->kept));
      entries_.erase(best);
    }
    return taken;
  }

  void keep(KeptPrefix kept, const core::Notation& notation) {
    const std::size_t bytes = store_memory_used(kept.connection);
    std::list<Entry> dropped;
    {
      const std::lock_guard held(lock_);
      for (auto entry = entries_.begin(); entry != entries_.end();) {
        const auto next = std::next(entry);
        if (entry->notation == notation.id && entry->kept.prefix.lines == kept.prefix.lines) {
          bytes_ -= entry->bytes;
          dropped.splice(dropped.end(), entries_, entry);
        }
        entry = next;
      }
      while (!entries_.empty() && (entries_.size() >= kJudgedPrefixesKept || bytes_ + bytes > kJudgedPrefixBytes)) {
        bytes_ -= entries_.front().bytes;
        dropped.splice(dropped.end(), entries_, entries_.begin());
      }
      if (bytes <= kJudgedPrefixBytes) {
        entries_.push_back(Entry{std::string(notation.id), std::move(kept), bytes});
        bytes_ += bytes;
      } else {
        dropped.push_back(Entry{std::string(notation.id), std::move(kept), bytes});
      }
    }
    // Outside the lock: undoing a store's writes takes a while.
    for (Entry& entry : dropped) store_return_scratch_connection(std::move(entry.kept.connection));
  }

  std::size_t size() {
    const std::lock_guard held(lock_);
    return entries_.size();
  }

  std::size_t carried_on() {
    const std::lock_guard held(lock_);
    return carried_on_;
  }

  void clear() {
    std::list<Entry> dropped;
    {
      const std::lock_guard held(lock_);
      dropped.swap(entries_);
      bytes_ = 0;
      carried_on_ = 0;
    }
    for (Entry& entry : dropped) store_return_scratch_connection(std::move(entry.kept.connection));
  }

 private:
  std::mutex lock_;
  std::list<Entry> entries_;
  std::size_t bytes_ = 0;
  std::size_t carried_on_ = 0;
};

JudgedPrefixes& judged_prefixes() {
  static JudgedPrefixes prefixes;
  return prefixes;
}

}  // namespace

std::optional<KeptPrefix> take_judged_prefix(const std::vector<WrittenLine>& lines, const core::Notation& notation,
                                             const WorkingPreparation& prepared) {
  return judged_prefixes().take(lines, notation, prepared);
}

void keep_judged_prefix(KeptPrefix kept, const core::Notation& notation) {
  judged_prefixes().keep(std::move(kept), notation);
}

std::size_t judged_prefixes_kept() { return judged_prefixes().size(); }

std::size_t judged_prefixes_carried_on() { return judged_prefixes().carried_on(); }

void clear_judged_prefixes() { judged_prefixes().clear(); }

}  // namespace kelvra::app
