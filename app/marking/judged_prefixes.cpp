/*
 * Holds the judged prefixes of the whole process in one list behind one mutex, the longest kept
 * first. A judging takes the longest prefix that fits its lines out of the list, and a prefix
 * handed in later goes to the back. Entries leave by splicing, which relinks their nodes, so the
 * states taken or dropped are moved out and freed after the lock is released.
 */
#include "app/marking/judged_prefixes.h"

#include <iterator>
#include <list>
#include <mutex>
#include <string>
#include <utility>

namespace kelvra::app {

namespace {

struct Entry {
  // An owned copy of the notation's id, so an entry doesn't depend on the lifetime of the caller's
  // notation.
  std::string notation;
  JudgedPrefix kept;
};

class JudgedPrefixes {
 public:
  std::optional<JudgedPrefix> take(const std::vector<WrittenLine>& lines, const core::Notation& notation,
                                   const WorkingPreparation& prepared) {
    std::list<Entry> taken;
    {
      const std::lock_guard held(lock_);
      auto best = entries_.end();
      for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->notation != notation.id || !prefix_carries_on(entry->kept, lines, prepared)) continue;
        if (best == entries_.end() || entry->kept.lines.size() > best->kept.lines.size()) best = entry;
      }
      if (best == entries_.end()) return std::nullopt;
      ++carried_on_;
      // Once spliced out, the entry can't be found by another judging, so its state can be moved
      // from without the lock.
      taken.splice(taken.end(), entries_, best);
    }
    return std::move(taken.front().kept);
  }

  std::vector<JudgedPrefix> keep(JudgedPrefix kept, const core::Notation& notation) {
    std::list<Entry> dropped;
    {
      const std::lock_guard held(lock_);
      for (auto entry = entries_.begin(); entry != entries_.end();) {
        // The successor is read first: after the splice, entry belongs to dropped, and stepping on
        // from it would walk that list.
        const auto next = std::next(entry);
        if (entry->notation == notation.id && entry->kept.lines == kept.lines) {
          dropped.splice(dropped.end(), entries_, entry);
        }
        entry = next;
      }
      // Makes room before adding: with a limit of 2 and two entries held, the front one goes and
      // the new one makes two again.
      while (!entries_.empty() && entries_.size() >= kJudgedPrefixesKept) {
        dropped.splice(dropped.end(), entries_, entries_.begin());
      }
      entries_.push_back(Entry{std::string(notation.id), std::move(kept)});
    }
    // The dropped states leave outside the lock.
    std::vector<JudgedPrefix> out;
    out.reserve(dropped.size());
    for (Entry& entry : dropped) out.push_back(std::move(entry.kept));
    return out;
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
    // Declared before the guard and so destroyed after it: the old states are freed once the lock
    // is released.
    std::list<Entry> dropped;
    const std::lock_guard held(lock_);
    dropped.swap(entries_);
    carried_on_ = 0;
  }

 private:
  std::mutex lock_;
  std::list<Entry> entries_;
  std::size_t carried_on_ = 0;
};

JudgedPrefixes& judged_prefixes() {
  static JudgedPrefixes prefixes;
  return prefixes;
}

}  // namespace

std::optional<JudgedPrefix> take_judged_prefix(const std::vector<WrittenLine>& lines, const core::Notation& notation,
                                               const WorkingPreparation& prepared) {
  return judged_prefixes().take(lines, notation, prepared);
}

std::vector<JudgedPrefix> keep_judged_prefix(JudgedPrefix kept, const core::Notation& notation) {
  return judged_prefixes().keep(std::move(kept), notation);
}

std::size_t judged_prefixes_kept() { return judged_prefixes().size(); }

std::size_t judged_prefixes_carried_on() { return judged_prefixes().carried_on(); }

void clear_judged_prefixes() { judged_prefixes().clear(); }

}  // namespace kelvra::app
