#pragma once

// Every judging from a working's first line begins by creating a scratch
// notebook, and what a creation leaves is always the same: an empty
// notebook in the judging's notation, whose ids no marking shows. So a run
// on the fast road marks its scratch store right after the creation and,
// when nothing moved that mark, keeps the connection held there with the
// creation's answer. The next run in that notation that needs a new
// notebook goes back to the mark and starts from the kept answer without
// creating one: everything a run writes after the mark is rolled back, so
// its store is as the creation left it, the same every time.
//
// A kept notebook is taken out by one run (never shared by two at once) and
// a run that fails keeps none. At most kFreshNotebooksKept are kept; past
// that, the one kept longest goes first.

#include <cstddef>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/store/sql.h"
#include "core/notation.h"

namespace kelvra::app {

// As many as markers usually run at once.
inline constexpr std::size_t kFreshNotebooksKept = 2;

// A new scratch notebook with its store's connection held right after its
// creation.
struct KeptFreshNotebook {
  // The creation's answer, as the judging that created it had it.
  nlohmann::json created;
  StoreConnection connection;
};

// Takes out a notebook kept in `notation`, if any.
std::optional<KeptFreshNotebook> take_fresh_notebook(const core::Notation& notation);

// Keeps a notebook created in `notation`.
void keep_fresh_notebook(KeptFreshNotebook kept, const core::Notation& notation);

// How many notebooks are kept, and how many runs took one since the last
// clearing (for tests and benchmarks).
std::size_t fresh_notebooks_kept();
std::size_t fresh_notebooks_taken();

// Drops every kept notebook, giving their connections back.
void clear_fresh_notebooks();

}  // namespace kelvra::app
