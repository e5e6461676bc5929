#pragma once

// Source revisions as the `sources` table keeps them. A row holds either the
// whole active list or only the change from its parent revision (the ids
// removed, then the ids appended); reading a revision walks back from it to
// the nearest row with a whole list and replays the changes. A row with the
// whole list is written again once the walk back would grow longer than a
// share of the list, so the table grows with the strokes, not with their
// square, and a read never walks far.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/json/ink_json.h"
#include "app/store/sql.h"

namespace kelvra::app {

// A revision is written with its whole list when more than this many change
// rows, or more than a 1/kSourceChangeChainShare of its list's length, would
// lie between it and the nearest row with a whole list.
inline constexpr std::size_t kSourceChangeChainFloor = 64;
inline constexpr std::size_t kSourceChangeChainShare = 16;

// A revision with its whole active list, and the number of change rows
// between it and the nearest row with a whole list (0 for such a row).
struct ResolvedSource {
  SourceRevision revision;
  std::size_t changes_since_whole_list = 0;
};

// A change of the active list: the ids taken out (the others keep their
// order), then the ids appended in order.
struct SourceListChange {
  std::vector<std::string> added;
  std::vector<std::string> removed;
};

// The change that turns `from` into `to`, or none when `to` is no such change
// of `from` (a reordering).
std::optional<SourceListChange> source_list_change(const std::vector<std::string>& from,
                                                   const std::vector<std::string>& to);

// One row's text as its record. invalid_data when it does not read, or holds
// neither a whole list nor a change (or a change without a parent).
Result<StoredSource> store_parse_stored_source(std::string_view text);

// The revision `revision_id` of the notebook with its whole list; not_found
// "This record does not belong to the notebook." when the notebook has no
// such row (also for a parent missing on the way back), invalid_data for a
// row that does not read or a parent chain that loops.
Result<std::shared_ptr<const ResolvedSource>> store_resolve_source(StoreConnection& connection,
                                                                   std::string_view notebook_id,
                                                                   std::string_view revision_id);

// The notebook's revisions with their whole lists, as every reader of an
// exported notebook expects them, read row by row in the order they were
// made with one list in memory: a row whose parent is the row read before
// applies its change to that list, a row with a whole list is its list, and
// any other is resolved from the store (failures as store_resolve_source's).
// Nothing is kept for later reads, so an export's memory stays that of one
// list however many revisions the notebook has.
class WholeSourceReader {
 public:
  WholeSourceReader(StoreConnection& connection, std::string_view notebook_id)
      : connection_(connection), notebook_id_(notebook_id) {}
  Result<SourceRevision> next(StoredSource row);

 private:
  StoreConnection& connection_;
  std::string notebook_id_;
  std::optional<SourceRevision> last_;
};

// Inserts a new revision made from `parent` by `change` (whose result is
// `active`), with ordinal `ordinal`, as a change row or a whole list, and
// makes it the notebook's current source. Answers the new revision.
Result<std::shared_ptr<const ResolvedSource>> store_insert_source_revision(StoreConnection& connection,
                                                                           std::string_view notebook_id,
                                                                           const ResolvedSource& parent,
                                                                           std::vector<std::string> active,
                                                                           const SourceListChange& change,
                                                                           std::int64_t ordinal);

}  // namespace kelvra::app
