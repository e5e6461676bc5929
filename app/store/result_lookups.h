#pragma once

// Reads that tell the notebook service whether a revision's analysis still
// has to be computed. Both run under the store guard, before any command
// transaction, and write nothing: the computation itself runs afterwards on
// the blocking pool, outside the guard.

#include <optional>
#include <string_view>

#include "app/errors.h"
#include "app/store/math_revisions.h"
#include "app/store/notebook_state.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The stored analysis of one math revision, or none when no result row is
// stored (a row without an evaluation is still a stored result).
Result<std::optional<StoredMathResult>> store_read_math_result(StoreConnection& connection,
                                                               std::string_view math_revision_id);

// For undo_edit and redo_edit only: the math state of the revision the step
// will make current, when that revision has no stored analysis yet; none for
// every other command (names match exactly), for a step with nothing to undo
// or redo, and for a step that makes no revision current or one whose
// analysis is stored.
Result<std::optional<MathState>> store_find_undo_redo_math_state(StoreConnection& connection,
                                                                 std::string_view command,
                                                                 std::string_view notebook_id);

}  // namespace kelvra::app
