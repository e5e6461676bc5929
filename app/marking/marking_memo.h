#pragma once

// The markings of groups already judged in this process, by what judging
// them depends on alone: the lines (text, reading problem, joined, drawn),
// the notation and the marker's own stamp. Judging is a pure function of
// those (its limits count work, never time), so a kept marking is the very
// answer a new judging would give, byte for byte, and the live check that
// sends the same lines every few hundred milliseconds while a student pauses
// is answered without judging again.
//
// Only a group judged to the end is kept, never a failure. The memo is
// bounded by a number of groups and of bytes; past either, the groups kept
// longest go first.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/marking/marker_records.h"
#include "core/json/json_box.h"
#include "core/notation.h"

namespace kelvra::app {

// At most this many groups are kept, and this many bytes of their lines,
// markings and replies (measured as their texts).
inline constexpr std::size_t kMarkingMemoGroups = 256;
inline constexpr std::size_t kMarkingMemoBytes = 4 * 1024 * 1024;

// A kept marking never changes, so the memo and every answer written from
// it share one.
using KeptMarking = std::shared_ptr<const GroupMarking>;

// The kept marking of `lines` in `notation`, or none.
KeptMarking find_kept_marking(const std::vector<WrittenLine>& lines, const core::Notation& notation);

// Keeps the marking of a group judged to the end, with its reply
// (wire_write_marker_answer_reply), written once here for every answer of
// it. The markings kept longest that leave to make room are handed back, for
// the caller to free once it has answered.
std::vector<KeptMarking> keep_marking(const std::vector<WrittenLine>& lines, const core::Notation& notation,
                                      KeptMarking marking);

// What the memo knows a group by, for a caller that hands the lines on
// before it asks for the reply.
std::string marking_memo_key(const std::vector<WrittenLine>& lines, const core::Notation& notation);
// The reply kept with `marking` under `key`; none once the memo no longer
// keeps that marking there, or when it has none.
std::optional<core::JsonBox> kept_marking_reply(const std::string& key, const KeptMarking& marking);

// What the memo holds now: groups and bytes (for tests and benchmarks).
struct MarkingMemoSize {
  std::size_t groups = 0;
  std::size_t bytes = 0;
};
MarkingMemoSize marking_memo_size();

// Forgets every kept marking.
void clear_marking_memo();

// Forgets every kept marking and every judged prefix (judged_prefixes.h),
// so a test or a benchmark judges cold.
void clear_marker_memos();

}  // namespace kelvra::app
