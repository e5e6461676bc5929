#include "app/store/source_revisions.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/document/ids.h"
#include "app/store/record_readers.h"
#include "app/store/store_error.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kInsertSource = "INSERT INTO sources VALUES(?1,?2,?3,?4)";
constexpr std::string_view kUpdateCurrentSource = "UPDATE notebooks SET current_source_id=?1 WHERE id=?2";

std::string resolved_key(std::string_view notebook_id, std::string_view revision_id) {
  std::string owner(notebook_id);
  owner.append(1, '\x1f').append(revision_id);
  return store_kept_key("resolved source", owner);
}

// About the memory a resolved list takes, for the connection's keeping limit.
std::size_t resolved_bytes(const ResolvedSource& source) {
  std::size_t bytes = sizeof(ResolvedSource);
  for (const std::string& id : source.revision.active_stroke_ids) bytes += sizeof(std::string) + id.size();
  return bytes;
}

// Replays `changes` (newest first, as the walk back found them) on `base`.
// A removed id is only marked, so each change costs its own length rather
// than the list's.
std::vector<std::string> replay_changes(const std::vector<std::string>& base, std::vector<StoredSource>& changes) {
  std::vector<std::string> entries(base);
  std::vector<bool> alive(entries.size(), true);
  std::unordered_map<std::string_view, std::size_t> position;
  std::size_t capacity = entries.size();
  for (const StoredSource& change : changes) capacity += change.added_stroke_ids ? change.added_stroke_ids->size() : 0;
  entries.reserve(capacity);
  position.reserve(capacity);
  for (std::size_t i = 0; i < entries.size(); ++i) position[entries[i]] = i;
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    if (change->removed_stroke_ids) {
      for (const std::string& id : *change->removed_stroke_ids) {
        if (auto found = position.find(id); found != position.end()) {
          alive[found->second] = false;
          position.erase(found);
        }
      }
    }
    if (change->added_stroke_ids) {
      for (std::string& id : *change->added_stroke_ids) {
        // The reserve above keeps the views into `entries` valid.
        entries.push_back(std::move(id));
        alive.push_back(true);
        position[entries.back()] = entries.size() - 1;
      }
    }
  }
  std::vector<std::string> active;
  active.reserve(position.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (alive[i]) active.push_back(std::move(entries[i]));
  }
  return active;
}

}  // namespace

std::optional<SourceListChange> source_list_change(const std::vector<std::string>& from,
                                                   const std::vector<std::string>& to) {
  const std::unordered_set<std::string_view> kept(to.begin(), to.end());
  SourceListChange change;
  std::size_t next = 0;  // the position in `to` the next kept id must take
  for (const std::string& id : from) {
    if (!kept.contains(id)) {
      change.removed.push_back(id);
    } else if (next < to.size() && to[next] == id) {
      ++next;
    } else {
      return std::nullopt;
    }
  }
  const std::unordered_set<std::string_view> before(from.begin(), from.end());
  for (std::size_t i = next; i < to.size(); ++i) {
    if (before.contains(to[i])) return std::nullopt;
    change.added.push_back(to[i]);
  }
  return change;
}

Result<StoredSource> store_parse_stored_source(std::string_view text) {
  auto stored = wire_parse_stored_source(text);
  if (!stored) return std::unexpected(invalid_data_error());
  const bool whole = stored->active_stroke_ids.has_value();
  const bool change = stored->added_stroke_ids.has_value() || stored->removed_stroke_ids.has_value();
  if (whole == change || (change && !stored->parent_id)) return std::unexpected(invalid_data_error());
  return std::move(*stored);
}

Result<std::shared_ptr<const ResolvedSource>> store_resolve_source(StoreConnection& connection,
                                                                   std::string_view notebook_id,
                                                                   std::string_view revision_id) {
  const std::string key = resolved_key(notebook_id, revision_id);
  if (auto kept = store_find_derived_as<ResolvedSource>(connection, key)) return kept;

  std::vector<StoredSource> changes;
  std::unordered_set<std::string> walked;
  std::string id(revision_id);
  std::vector<std::string> base;
  std::size_t base_chain = 0;
  while (true) {
    if (auto kept = store_find_derived_as<ResolvedSource>(connection, resolved_key(notebook_id, id))) {
      base = kept->revision.active_stroke_ids;
      base_chain = kept->changes_since_whole_list;
      break;
    }
    if (!walked.insert(id).second) return std::unexpected(invalid_data_error());
    auto text = store_read_record_text(connection, "sources", notebook_id, id);
    if (!text) return std::unexpected(std::move(text.error()));
    auto stored = store_parse_stored_source(*text);
    if (!stored) return std::unexpected(std::move(stored.error()));
    if (stored->active_stroke_ids) {
      base = std::move(*stored->active_stroke_ids);
      if (changes.empty()) {
        auto whole = std::make_shared<ResolvedSource>();
        whole->revision = SourceRevision{std::move(stored->id), std::move(stored->parent_id), std::move(base)};
        store_keep_derived(connection, {"sources"}, key, whole, resolved_bytes(*whole));
        return whole;
      }
      break;
    }
    id = *stored->parent_id;
    changes.push_back(std::move(*stored));
  }

  auto resolved = std::make_shared<ResolvedSource>();
  resolved->changes_since_whole_list = base_chain + changes.size();
  resolved->revision.id = changes.front().id;
  resolved->revision.parent_id = changes.front().parent_id;
  resolved->revision.active_stroke_ids = replay_changes(base, changes);
  store_keep_derived(connection, {"sources"}, key, resolved, resolved_bytes(*resolved));
  return resolved;
}

Result<SourceRevision> WholeSourceReader::next(StoredSource row) {
  SourceRevision revision;
  if (row.active_stroke_ids) {
    revision = SourceRevision{std::move(row.id), std::move(row.parent_id), std::move(*row.active_stroke_ids)};
  } else if (last_ && row.parent_id == last_->id) {
    std::vector<StoredSource> change;
    change.push_back(std::move(row));
    revision.id = change.front().id;
    revision.parent_id = change.front().parent_id;
    revision.active_stroke_ids = replay_changes(last_->active_stroke_ids, change);
  } else {
    auto resolved = store_resolve_source(connection_, notebook_id_, row.id);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    revision = (*resolved)->revision;
  }
  last_ = revision;
  return revision;
}

Result<std::shared_ptr<const ResolvedSource>> store_insert_source_revision(StoreConnection& connection,
                                                                           std::string_view notebook_id,
                                                                           const ResolvedSource& parent,
                                                                           std::vector<std::string> active,
                                                                           const SourceListChange& change,
                                                                           std::int64_t ordinal) {
  auto revision = std::make_shared<ResolvedSource>();
  revision->revision.id = new_uuid_text();
  revision->revision.parent_id = parent.revision.id;
  revision->changes_since_whole_list = parent.changes_since_whole_list + 1;

  const std::size_t change_length = change.added.size() + change.removed.size();
  const std::size_t chain_limit = std::max(kSourceChangeChainFloor, active.size() / kSourceChangeChainShare);
  StoredSource stored{revision->revision.id, revision->revision.parent_id, std::nullopt, std::nullopt, std::nullopt};
  if (active.size() <= change_length || revision->changes_since_whole_list > chain_limit) {
    stored.active_stroke_ids = active;
    revision->changes_since_whole_list = 0;
  } else {
    stored.added_stroke_ids = change.added;
    stored.removed_stroke_ids = change.removed;
  }
  auto text = wire_write_stored_source_json(stored);
  if (!text) return std::unexpected(invalid_data_error());
  if (auto inserted =
          store_execute(connection, kInsertSource, {revision->revision.id, notebook_id, std::move(*text), ordinal});
      !inserted) {
    return std::unexpected(storage_error_to_app_error(std::move(inserted.error())));
  }
  if (auto updated = store_execute(connection, kUpdateCurrentSource, {revision->revision.id, notebook_id});
      !updated) {
    return std::unexpected(storage_error_to_app_error(std::move(updated.error())));
  }
  revision->revision.active_stroke_ids = std::move(active);
  return revision;
}

}  // namespace kelvra::app
