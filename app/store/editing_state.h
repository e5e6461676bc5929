#pragma once

// The head rows that hold a notebook's editing state: the current expression
// and question drafts, the undo position and the writing surface.

#include <string_view>

#include "app/errors.h"
#include "app/store/sql.h"

namespace kelvra::app {

// Writes the first editing records a notebook lacks: a first expression draft
// (the text of its older `drafts` row, marked as legacy when `legacy` is set,
// else as typed), a first empty question draft, an editing head without
// action and a paper extent fitting its strokes (at least 300 by 280).
// Records already present stay as they are, so a second run writes nothing.
// Runs inside the caller's transaction.
Result<void> store_init_editing_state(StoreConnection& connection, std::string_view notebook_id, bool legacy);

}  // namespace kelvra::app
