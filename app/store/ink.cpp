#include "app/store/ink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>
#include <variant>

#include "app/store/drafts.h"
#include "app/store/math_document_store.h"
#include "app/store/notebook_state.h"
#include "app/store/receipts.h"
#include "app/store/source_revisions.h"
#include "app/store/record_readers.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kStrokeShapeMessage = "This pen stroke has invalid surface dimensions or samples.";
constexpr std::string_view kStrokeSamplesMessage = "The pen stroke contains invalid samples.";

constexpr std::string_view kSelectStrokeSql = "SELECT data FROM strokes WHERE notebook_id=?1 AND id=?2";
constexpr std::string_view kInsertStrokeSql = "INSERT INTO strokes VALUES(?1,?2,?3)";
// One statement that compares with the stored values, so the extent never
// depends on an earlier read of it.
constexpr std::string_view kGrowPaperExtentSql =
    "UPDATE paper_extents SET width=CASE WHEN width>?1 THEN width ELSE ?1 END,height=CASE WHEN height>?2 THEN "
    "height ELSE ?2 END WHERE notebook_id=?3";
constexpr std::string_view kStrokeExistsSql =
    "SELECT EXISTS(SELECT 1 FROM strokes WHERE notebook_id=?1 AND id=?2)";
constexpr std::string_view kDetachMathSql = "UPDATE notebooks SET current_math_id=NULL WHERE id=?1";

bool surface_side_ok(double side) { return std::isfinite(side) && side > 0.0 && side <= kPenSurfaceMaxSide; }

bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

// The change an edit without a whole list names, taken against the current
// list, and the list it leads to: removed ids follow the record-id rule and
// appear once; those that are not active change nothing. `added` is appended
// unless it is active already (`added_is_new`: it was stored just now, so no
// list names it yet). One pass over the current list, hashing only the
// removed ids.
struct EditedList {
  SourceListChange change;
  std::vector<std::string> active;
};

Result<EditedList> read_edit_change(const std::optional<std::vector<std::string>>* removed, const std::string* added,
                                    bool added_is_new, const std::vector<std::string>& current) {
  std::unordered_set<std::string> taken_out;
  if (removed != nullptr) {
    // A removal list that is no list of texts is refused before any id.
    if (!*removed) return std::unexpected(invalid_data_error());
    for (const std::string& id : **removed) {
      if (auto valid = validate_record_id(id); !valid) return std::unexpected(std::move(valid.error()));
      if (!taken_out.insert(id).second) {
        return std::unexpected(new_app_error("invalid_request", "A stroke can only appear once."));
      }
    }
  }
  EditedList edited;
  edited.active.reserve(current.size() + 1);
  for (const std::string& id : current) {
    if (!taken_out.empty() && taken_out.contains(id)) {
      edited.change.removed.push_back(id);
    } else {
      edited.active.push_back(id);
    }
  }
  if (added != nullptr &&
      (added_is_new || std::find(edited.active.begin(), edited.active.end(), *added) == edited.active.end())) {
    // An active stroke that is also removed comes back at the end.
    edited.change.added.push_back(*added);
    edited.active.push_back(*added);
  }
  return edited;
}

AppError no_active_list_error() {
  return new_app_error("invalid_request", "An ink edit needs its active strokes.");
}

bool is_ink_origin(const InputOrigin& origin) { return std::holds_alternative<input_origin::Ink>(origin); }

// Erasing the last active stroke leaves nothing for ink-derived input to
// stand on: current mathematics accepted from ink stops being current (the
// revision itself stays stored) and an ink-derived draft gives way to an
// empty typed one. Typed input is left alone.
Result<void> detach_input_from_erased_ink(StoreConnection& connection, const CommandFrame& frame) {
  const std::string& notebook_id = frame.notebook_id();
  auto math_origin = store_read_math_input_origin(connection, frame.before.math_revision_id);
  if (!math_origin) return std::unexpected(std::move(math_origin.error()));
  if (*math_origin && is_ink_origin(**math_origin)) {
    auto detached = store_execute(connection, kDetachMathSql, {notebook_id});
    if (!detached) return std::unexpected(storage_error_to_app_error(std::move(detached.error())));
  }
  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  if (is_ink_origin(draft->origin)) {
    auto saved =
        store_save_draft_version(connection, notebook_id, "", InputOrigin{input_origin::Typed{}}, frame.new_revision);
    if (!saved) return std::unexpected(std::move(saved.error()));
  }
  return {};
}

}  // namespace

Result<void> validate_pen_stroke(const Stroke& stroke) {
  if (auto id = validate_record_id(stroke.id); !id) return id;
  const std::string& pointer = stroke.pointer_type;
  const bool pointer_ok = pointer == "mouse" || pointer == "touch" || pointer == "pen";
  const double width = stroke.surface.width;
  const double height = stroke.surface.height;
  const std::size_t count = stroke.samples.size();
  if (!pointer_ok || !surface_side_ok(width) || !surface_side_ok(height) || count < 1 ||
      count > kPenStrokeMaxSamples) {
    return std::unexpected(new_app_error("invalid_request", kStrokeShapeMessage));
  }
  double previous_elapsed = 0.0;
  for (const Sample& sample : stroke.samples) {
    if (!within(sample.x, 0.0, width) || !within(sample.y, 0.0, height) ||
        !within(sample.elapsed_ms, previous_elapsed, kPenSampleMaxElapsedMs) || !within(sample.pressure, 0.0, 1.0)) {
      return std::unexpected(new_app_error("invalid_request", kStrokeSamplesMessage));
    }
    previous_elapsed = sample.elapsed_ms;
  }
  return {};
}

Result<bool> store_save_pen_stroke(StoreConnection& connection, std::string_view notebook_id,
                                   const Stroke& stroke) {
  auto text = wire_write_stroke_json(stroke);
  if (!text) return std::unexpected(invalid_data_error());
  auto stored = store_query_row_if_any<std::string>(connection, kSelectStrokeSql, {notebook_id, stroke.id});
  if (!stored) return std::unexpected(storage_error_to_app_error(std::move(stored.error())));
  if (*stored) {
    // A resent stroke is harmless only when it is the very same stroke.
    if (std::get<0>(**stored) == *text) return false;
    return std::unexpected(new_app_error("immutable_stroke", "Original ink samples cannot be overwritten."));
  }
  auto inserted = store_execute(connection, kInsertStrokeSql, {notebook_id, stroke.id, std::move(*text)});
  if (!inserted) return std::unexpected(storage_error_to_app_error(std::move(inserted.error())));
  auto grown =
      store_execute(connection, kGrowPaperExtentSql, {stroke.surface.width, stroke.surface.height, notebook_id});
  if (!grown) return std::unexpected(storage_error_to_app_error(std::move(grown.error())));
  return true;
}

Result<std::vector<std::string>> store_check_active_strokes(StoreConnection& connection,
                                                            std::string_view notebook_id,
                                                            const std::optional<std::vector<std::string>>& ids,
                                                            std::span<const std::string> known_stored) {
  // The list is read whole before any id is judged.
  if (!ids) return std::unexpected(invalid_data_error());
  const std::vector<std::string>& active = *ids;

  const std::unordered_set<std::string_view> known(known_stored.begin(), known_stored.end());
  std::optional<PreparedQuery> exists_query;
  // Views into `active`, which no longer grows.
  std::unordered_set<std::string_view> seen;
  seen.reserve(active.size());
  for (const std::string& id : active) {
    if (auto valid = validate_record_id(id); !valid) return std::unexpected(std::move(valid.error()));
    if (!seen.insert(id).second) {
      return std::unexpected(new_app_error("invalid_request", "A stroke can only appear once."));
    }
    if (known.contains(id)) continue;
    if (!exists_query) {
      auto prepared = store_prepare(connection, kStrokeExistsSql);
      if (!prepared) return std::unexpected(storage_error_to_app_error(std::move(prepared.error())));
      exists_query.emplace(std::move(*prepared));
    }
    auto rows = store_query_rows(*exists_query, {notebook_id, id});
    if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
    if (rows->empty()) return std::unexpected(storage_error_to_app_error(no_rows_failure()));
    auto exists = rows->row(0).get<bool>(0);
    if (!exists) return std::unexpected(storage_error_to_app_error(std::move(exists.error())));
    if (!*exists) {
      return std::unexpected(new_app_error("invalid_request", "An active stroke does not belong to this notebook."));
    }
  }
  return active;
}

Result<std::vector<Stroke>> store_read_strokes_by_id(StoreConnection& connection, std::string_view notebook_id,
                                                     std::span<const std::string> stroke_ids) {
  std::vector<Stroke> strokes;
  strokes.reserve(stroke_ids.size());
  for (const std::string& id : stroke_ids) {
    auto stroke = store_read_stroke(connection, "strokes", notebook_id, id);
    if (!stroke) return std::unexpected(std::move(stroke.error()));
    strokes.push_back(std::move(*stroke));
  }
  return strokes;
}

Result<std::vector<std::string>> ink_edit_active_list(const InkEditChange& change,
                                                      const std::vector<std::string>& current) {
  const std::string* added = nullptr;
  if (change.added_stroke_id) {
    if (!*change.added_stroke_id) return std::unexpected(invalid_data_error());
    added = &**change.added_stroke_id;
  }
  const auto* removed = change.removed_stroke_ids ? &*change.removed_stroke_ids : nullptr;
  if (removed == nullptr && added == nullptr) return std::unexpected(no_active_list_error());
  auto edited = read_edit_change(removed, added, false, current);
  if (!edited) return std::unexpected(std::move(edited.error()));
  return std::move(edited->active);
}

Result<BranchOutcome> apply_ink_edit(CommandFrame& frame, NotebookStore& store, const InkEdit& edit) {
  StoreConnection& connection = store.connection;
  const std::string& notebook_id = frame.notebook_id();
  BranchOutcome outcome;

  // 1. The new stroke; null counts as present and then fails to read.
  const bool has_add_stroke = edit.added_stroke.has_value();
  std::optional<std::string> stroke_id;
  if (has_add_stroke) {
    if (!*edit.added_stroke) return std::unexpected(invalid_data_error());
    const Stroke& stroke = **edit.added_stroke;
    if (auto valid = validate_pen_stroke(stroke); !valid) return std::unexpected(std::move(valid.error()));
    auto added = store_save_pen_stroke(connection, notebook_id, stroke);
    if (!added) return std::unexpected(std::move(added.error()));
    if (*added) outcome.added_stroke_ids.push_back(stroke.id);
    stroke_id = stroke.id;
  }

  // 2. The active list: given whole (it may name the stroke stored just now),
  // or as the change from the current one.
  const bool has_list = edit.active_stroke_ids.has_value();
  const bool has_removed = edit.change.removed_stroke_ids.has_value();
  if (!has_list && !has_add_stroke && !has_removed) {
    return std::unexpected(no_active_list_error());
  }
  auto current = store_read_current_resolved_source(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  const std::vector<std::string>& current_list = (*current)->revision.active_stroke_ids;

  // 3. A new source revision unless the list stays exactly the current one.
  std::shared_ptr<const ResolvedSource> saved;
  if (has_list) {
    auto active = store_check_active_strokes(connection, notebook_id, *edit.active_stroke_ids, current_list);
    if (!active) return std::unexpected(std::move(active.error()));
    if (*active == current_list) {
      saved = *current;
    } else {
      SourceListChange change =
          source_list_change(current_list, *active).value_or(SourceListChange{*active, current_list});
      auto written = store_save_source_change(connection, notebook_id, std::move(*active), change, frame.new_revision);
      if (!written) return std::unexpected(std::move(written.error()));
      saved = std::move(*written);
    }
  } else {
    const bool stroke_is_new = !outcome.added_stroke_ids.empty();
    auto edited = read_edit_change(has_removed ? &*edit.change.removed_stroke_ids : nullptr,
                                   stroke_id ? &*stroke_id : nullptr, stroke_is_new, current_list);
    if (!edited) return std::unexpected(std::move(edited.error()));
    auto written = store_save_source_change(connection, notebook_id, std::move(edited->active), edited->change,
                                            frame.new_revision);
    if (!written) return std::unexpected(std::move(written.error()));
    saved = std::move(*written);
  }
  const bool now_empty = saved->revision.active_stroke_ids.empty();

  // 4. What changed. A resent stroke still makes the edit a "stroke" edit.
  outcome.changed = saved->revision.id != frame.before.source_revision_id || !outcome.added_stroke_ids.empty();
  if (outcome.changed) outcome.action_kind = has_add_stroke ? "stroke" : "erase";

  // 5. The last stroke erased.
  if (outcome.changed && now_empty && !frame.source.active_stroke_ids.empty()) {
    if (auto detached = detach_input_from_erased_ink(connection, frame); !detached) {
      return std::unexpected(std::move(detached.error()));
    }
  }

  // 6. Items whose strokes are gone need their sources reviewed.
  if (auto refreshed = store_review_document_sources(connection, notebook_id, false); !refreshed) {
    return std::unexpected(std::move(refreshed.error()));
  }
  return outcome;
}

namespace {
constexpr std::array<CommandKind, 1> kInkCommandKinds{
    {{"apply_ink_edit", &read_payload_then<read_ink_edit, apply_ink_edit>}}};
}  // namespace

CommandKinds ink_command_kinds() { return kInkCommandKinds; }

}  // namespace kelvra::app
