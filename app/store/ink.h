#pragma once

// Ink: pen strokes and the source revisions that make them active.
//
// A stroke is stored once under its own id and never changes; a source
// revision lists the strokes visible at one moment, in drawing order. Erasing
// deletes nothing: it makes a new source revision without the erased
// strokes. The notebook's paper extent grows to cover every stroke stored and
// never shrinks. apply_ink_edit is the only command that stores strokes.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/ink_edit_request.h"
#include "app/json/ink_json.h"
#include "app/store/command_frame.h"
#include "app/store/notebook_store.h"
#include "app/store/sql.h"

namespace kelvra::app {

// A surface side beyond this is no writing surface a front end draws on; it
// also bounds how far one stroke can grow the paper extent.
inline constexpr double kPenSurfaceMaxSide = 10'000.0;
// One stroke stays a few megabytes of stored text at most.
inline constexpr std::size_t kPenStrokeMaxSamples = 100'000;
// Sample times count from the start of the stroke; no stroke lasts a day.
inline constexpr double kPenSampleMaxElapsedMs = 86'400'000.0;

// The checks a stroke passes before it is stored, in this order: its id
// (invalid_request "The record identifier is invalid."), its pointer type,
// surface and sample count (invalid_request "This pen stroke has invalid
// surface dimensions or samples."), then every sample in drawing order
// (invalid_request "The pen stroke contains invalid samples.").
Result<void> validate_pen_stroke(const Stroke& stroke);

// Stores a validated stroke unless it is already stored. Answers true when a
// row was inserted (the paper extent then grows to the stroke's surface where
// that is larger), false when the same id already holds exactly this text;
// the same id with any other text is immutable_stroke "Original ink samples
// cannot be overwritten.". Runs inside the caller's transaction.
Result<bool> store_save_pen_stroke(StoreConnection& connection, std::string_view notebook_id,
                                   const Stroke& stroke);

// Checks an edit's complete active list: a list of texts (none: invalid_data),
// each id following the record-id rule, none twice ("A stroke can only
// appear once.") and each naming a stored stroke of the notebook ("An active
// stroke does not belong to this notebook."); the first failing id ends it.
// Ids in `known_stored` (the current source's list: its strokes were stored
// when it was made, and strokes are never deleted) need no query.
Result<std::vector<std::string>> store_check_active_strokes(StoreConnection& connection,
                                                            std::string_view notebook_id,
                                                            const std::optional<std::vector<std::string>>& ids,
                                                            std::span<const std::string> known_stored = {});

// The notebook's strokes with these ids, in the order given; an id that names
// no stroke of the notebook is not_found "This record does not belong to the
// notebook.".
Result<std::vector<Stroke>> store_read_strokes_by_id(StoreConnection& connection, std::string_view notebook_id,
                                                     std::span<const std::string> stroke_ids);

// The whole active list an edit that names only its change (`addStroke`,
// `removeStrokeIds`, no `activeStrokeIds`) leads to from `current`, by the
// rules apply_ink_edit keeps for such an edit. Only the added stroke's id is
// read (a stroke without a text id is invalid_data); the stroke itself is
// judged where it is stored. An edit with neither member is invalid_request
// "An ink edit needs its active strokes.".
Result<std::vector<std::string>> ink_edit_active_list(const InkEditChange& change,
                                                      const std::vector<std::string>& current);

// The branch of apply_ink_edit: payload {addStroke (optional Stroke),
// removeStrokeIds (optional list of ids), activeStrokeIds (optional list of
// ids)}. With `activeStrokeIds` the edit sets the whole active list; without
// it the edit is the change itself: the current list without the removed
// ids (ids that are not active are passed over), then the added stroke
// appended unless it is active already. An edit with none of the three is
// invalid_request "An ink edit needs its active strokes.".
Result<BranchOutcome> apply_ink_edit(CommandFrame& frame, NotebookStore& store, const InkEdit& edit);

CommandKinds ink_command_kinds();

}  // namespace kelvra::app
