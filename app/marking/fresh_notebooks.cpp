#include "app/marking/fresh_notebooks.h"

#include <list>
#include <mutex>
#include <string>
#include <utility>

#include "app/store/notebook_store.h"

namespace kelvra::app {

namespace {

struct FreshEntry {
  std::string notation;
  KeptFreshNotebook kept;
};

class FreshNotebooks {
 public:
  std::optional<KeptFreshNotebook> take(const core::Notation& notation) {
    const std::lock_guard held(lock_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      if (entry->notation != notation.id) continue;
      std::optional<KeptFreshNotebook> taken(std::move(entry->kept));
      entries_.erase(entry);
      ++taken_;
      return taken;
    }
    return std::nullopt;
  }

  void keep(KeptFreshNotebook kept, const core::Notation& notation) {
    std::list<FreshEntry> dropped;
    {
      const std::lock_guard held(lock_);
      while (entries_.size() >= kFreshNotebooksKept) dropped.splice(dropped.end(), entries_, entries_.begin());
      entries_.push_back(FreshEntry{std::string(notation.id), std::move(kept)});
    }
    // Outside the lock: undoing a store's writes takes a while.
    for (FreshEntry& entry : dropped) store_return_scratch_connection(std::move(entry.kept.connection));
  }

  std::size_t size() {
    const std::lock_guard held(lock_);
    return entries_.size();
  }

  std::size_t taken() {
    const std::lock_guard held(lock_);
    return taken_;
  }

  void clear() {
    std::list<FreshEntry> dropped;
    {
      const std::lock_guard held(lock_);
      dropped.swap(entries_);
      taken_ = 0;
    }
    for (FreshEntry& entry : dropped) store_return_scratch_connection(std::move(entry.kept.connection));
  }

 private:
  std::mutex lock_;
  std::list<FreshEntry> entries_;
  std::size_t taken_ = 0;
};

FreshNotebooks& fresh_notebooks() {
  static FreshNotebooks notebooks;
  return notebooks;
}

}  // namespace

std::optional<KeptFreshNotebook> take_fresh_notebook(const core::Notation& notation) {
  return fresh_notebooks().take(notation);
}

void keep_fresh_notebook(KeptFreshNotebook kept, const core::Notation& notation) {
  fresh_notebooks().keep(std::move(kept), notation);
}

std::size_t fresh_notebooks_kept() { return fresh_notebooks().size(); }

std::size_t fresh_notebooks_taken() { return fresh_notebooks().taken(); }

void clear_fresh_notebooks() { fresh_notebooks().clear(); }

}  // namespace kelvra::app
