/*
 * Shows what ignoring order does to a draw: it pages through the unordered outcomes, here called
 * groups, with the number of orderings of each, and opens one group to list its orderings. The
 * draw is resolved into an ordered and an unordered twin, both are counted, and ranks are then
 * turned into outcomes one by one. Row lists are bounded by a row count and by their text size,
 * and a list that stops early leaves the next rank as the place to resume. One computation budget
 * is passed through all of these steps.
 */
#include "core/counting/order_groups.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/counting/count_answer.h"
#include "core/counting/counting_arguments.h"
#include "core/counting/integers.h"
#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/sizes.h"
#include "core/counting/unranking.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::core {
namespace {

// The text of a member given as anything, when it is one.
std::optional<std::string> text_of(const JsonBox& given) {
  // get_ptr gives null when the JSON value is not a string, so a number or an object comes out as
  // no text and does not throw.
  const std::string* text = given->get_ptr<const std::string*>();
  return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

using nlohmann::json;

MathError order_groups_refusal(std::string_view message) { return math_error_with_code("invalid_counting", message); }

// A group's number of orderings, exact below the count cap.
json group_multiplicity_value(const mpz_class& orderings) {
  // The orderings were counted with this same cap as the bound, so a result that reaches it is not
  // reported as an exact number, and the record then has no "value" member.
  if (orderings >= counting_count_cap()) return json_object_of("status", "limitExceeded");
  return json_object_of("status", "exact", "value", orderings.get_str());
}

// The draw as an arrangement node of its own with the given order, for its
// count answer and its ranks; same id, values and repetition.
ResolvedChoice draw_with_order(const resolved_choice::Arrangement& draw, bool ordered) {
  // Works on a copy, which leaves the caller's node with its own order.
  resolved_choice::Arrangement made = draw;
  made.arrangement.ordered = ordered;
  return made;
}

// Returns a reference into the node, so it must not be called on a temporary. The caller keeps
// both twins in named locals for this reason.
const ResolvedArrangement& group_draw_arrangement(const ResolvedChoice& node) {
  return std::get<resolved_choice::Arrangement>(node).arrangement;
}

// Appends `row` while the list's running text total stays within its byte
// limit; false (the row dropped) once it would pass it.
bool append_within_group_bytes(json& rows, std::size_t& total, json row) {
  // The size is added before the test and is not taken back for a dropped row, so after one
  // refusal the total stays above the limit and later rows would be refused as well. Callers stop
  // at the first false. A total exactly at the limit is still accepted.
  total += json_value_text_size(row);
  if (total > kCountingGroupListByteLimit) return false;
  rows.push_back(std::move(row));
  return true;
}

// next_rank is the first rank that was not listed, and so the offset of the following page.
// exhausted is provisional here: it is set only when the listing runs into the end.
struct OrderGroupPage {
  json rows = json::array();
  mpz_class next_rank;
  bool exhausted = false;
};

MathOutcome<OrderGroupPage> list_order_groups(const ResolvedArrangement& unordered, const mpz_class& offset,
                                              std::uint64_t count, ComputationBudget& budget) {
  OrderGroupPage page;
  page.next_rank = offset;
  std::size_t bytes = 0;
  // A count of 0 skips the loop and gives an empty page whose next rank is the offset.
  for (std::uint64_t listed = 0; listed < count; ++listed) {
    auto group = counting_unrank_arrangement(unordered, page.next_rank, budget);
    if (!group) return std::unexpected(std::move(group.error()));
    // An outcome without a group is not an error; it means that the rank lies past the last group.
    if (!*group) {
      page.exhausted = true;
      break;
    }
    // The orderings of a group are counted as arrangements of its own values with their copies.
    // Values {0, 0, 1} give 3! / 2! = 3.
    auto orderings =
        counting_count_completions(counting_group_arrangement(unordered, **group), {}, counting_count_cap(), budget);
    if (!orderings) return std::unexpected(std::move(orderings.error()));
    json row = json_object_of("multiplicity", group_multiplicity_value(*orderings), "outcome",
                              collect_ordered_values(unordered, std::move(**group)), "rank", page.next_rank.get_str());
    // Leaves before the rank is advanced, so a row dropped for its size becomes the first row of
    // the next page and is not lost.
    if (!append_within_group_bytes(page.rows, bytes, std::move(row))) break;
    ++page.next_rank;
  }
  return page;
}

// The initial values are the answer for a rank past the last group: nothing selected, no members
// and no further offset.
struct OpenedOrderGroup {
  json selected = nullptr;
  json members = json::array();
  json next_member_offset = nullptr;
};

MathOutcome<OpenedOrderGroup> open_order_group(const ResolvedArrangement& unordered, const mpz_class& group_rank,
                                               const CountingArguments& arguments, ComputationBudget& budget) {
  auto group = counting_unrank_arrangement(unordered, group_rank, budget);
  if (!group) return std::unexpected(std::move(group.error()));
  // Read before looking at whether the group exists, so a malformed member offset is refused in
  // either case.
  auto member_offset = counting_read_decimal_argument(arguments.member_offset);
  if (!member_offset) return std::unexpected(std::move(member_offset.error()));
  OpenedOrderGroup opened;
  if (!*group) return opened;
  // The group is copied and not moved here, because the next line still needs its values.
  opened.selected = collect_ordered_values(unordered, **group);
  const ResolvedArrangement orderings = counting_group_arrangement(unordered, **group);
  mpz_class rank = *member_offset;
  std::size_t bytes = 0;
  for (std::uint64_t listed = 0; listed < kCountingGroupOrderingLimit; ++listed) {
    auto ordering = counting_unrank_arrangement(orderings, rank, budget);
    if (!ordering) return std::unexpected(std::move(ordering.error()));
    if (!*ordering) break;
    json row = json_object_of("group", opened.selected, "outcome",
                              collect_ordered_values(orderings, std::move(**ordering)), "rank", rank.get_str());
    if (!append_within_group_bytes(opened.members, bytes, std::move(row))) break;
    ++rank;
  }
  // It is enough to know whether an ordering exists at this rank, so the count may stop at rank +
  // 1. With 3 orderings and all of them listed, rank is 3 and 3 < 3 leaves the offset null; with
  // more, the count reaches 4 and the offset becomes "3".
  auto total = counting_count_completions(orderings, {}, mpz_class(rank + 1), budget);
  if (!total) return std::unexpected(std::move(total.error()));
  if (rank < *total) opened.next_member_offset = rank.get_str();
  return opened;
}

// Whether the ordered space is small enough to show whole: an exact count of
// at most a page.
bool ordered_space_fits_projection(const json& ordered_total) {
  // A total that went over the cap has no exact value to read and so counts as too large to show
  // whole.
  const std::string* value = json_text_member(ordered_total, "value");
  if (value == nullptr) return false;
  auto size = counting_parse_nonnegative_integer(*value);
  return size && *size <= kCountingGroupProjectionLimit;
}

// Every ordered outcome beside its group (its values sorted).
MathOutcome<json> project_ordered_space(const ResolvedArrangement& ordered, ComputationBudget& budget) {
  json rows = json::array();
  std::size_t bytes = 0;
  for (std::uint64_t rank = 0; rank < kCountingGroupProjectionLimit; ++rank) {
    auto outcome = counting_unrank_arrangement(ordered, mpz_class(static_cast<unsigned long>(rank)), budget);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    if (!*outcome) break;
    // Sorting a copy gives the group that this outcome belongs to: 2, 0, 2 becomes 0, 2, 2. The
    // original order is still needed for the outcome in the same row.
    std::vector<std::uint64_t> group = **outcome;
    std::ranges::sort(group);
    json row = json_object_of("group", collect_ordered_values(ordered, std::move(group)), "outcome",
                              collect_ordered_values(ordered, std::move(**outcome)), "rank", std::to_string(rank));
    if (!append_within_group_bytes(rows, bytes, std::move(row))) break;
  }
  return rows;
}

}  // namespace

MathOutcome<mpz_class> counting_read_decimal_argument(const std::optional<std::string>& text) {
  // An omitted argument reads as 0, so a missing offset means the start of the list; empty text
  // that is present goes to the parser as it stands.
  return counting_parse_nonnegative_integer(text ? std::string_view(*text) : std::string_view("0"));
}

// Turns a group into an arrangement whose outcomes are its orderings. Equal values must be
// adjacent, as each run becomes one member: indices 0, 0, 3 give two members with multiplicities 2
// and 1 and a length of 3. An empty group gives no members and length 0.
ResolvedArrangement counting_group_arrangement(const ResolvedArrangement& draw, std::span<const std::uint64_t> group) {
  std::vector<json> members;
  std::vector<std::uint64_t> multiplicities;
  for (std::size_t start = 0; start < group.size();) {
    std::size_t end = start;
    while (end < group.size() && group[end] == group[start]) ++end;
    members.push_back(counting_member_value(draw, group[start]));
    multiplicities.push_back(end - start);
    start = end;
  }
  ResolvedArrangement orderings;
  // Taken before the members are moved away below; afterwards the vector's size could no longer be
  // relied on.
  orderings.value_count = members.size();
  orderings.length = group.size();
  orderings.members = std::move(members);
  orderings.multiplicities = std::move(multiplicities);
  orderings.ordered = true;
  // A value may fill several positions, and the multiplicities state exactly how many times it
  // does.
  orderings.repetition = true;
  return orderings;
}

MathOutcome<json> counting_order_groups(const ResolvedChoice& node, const CountingArguments& arguments,
                                        ComputationBudget& budget) {
  const auto* draw = std::get_if<resolved_choice::Arrangement>(&node);
  if (draw == nullptr) return std::unexpected(order_groups_refusal("Grouping order applies to an unconstrained draw."));
  // A multiset is held in the same node type as a draw and is recognised by its multiplicities, so
  // it needs its own refusal.
  if (draw->arrangement.multiplicities) {
    return std::unexpected(order_groups_refusal("Grouping order applies to a draw."));
  }
  const ResolvedChoice ordered_node = draw_with_order(*draw, true);
  const ResolvedChoice unordered_node = draw_with_order(*draw, false);
  const ResolvedArrangement& ordered = group_draw_arrangement(ordered_node);
  const ResolvedArrangement& unordered = group_draw_arrangement(unordered_node);

  auto ordered_total = counting_count_answer(ordered_node, budget);
  if (!ordered_total) return ordered_total;
  auto unordered_total = counting_count_answer(unordered_node, budget);
  if (!unordered_total) return unordered_total;
  auto offset = counting_read_decimal_argument(arguments.offset);
  if (!offset) return std::unexpected(std::move(offset.error()));
  auto count = counting_read_count_argument(arguments, kCountingGroupRowLimit);
  if (!count) return std::unexpected(std::move(count.error()));

  auto page = list_order_groups(unordered, *offset, *count, budget);
  if (!page) return std::unexpected(std::move(page.error()));
  // Listing alone cannot see an end that falls exactly on a page boundary: 10 groups listed with a
  // count of 10 stop at next rank 10 without trying it. With an exact total, 10 >= 10 marks the
  // page as exhausted. Without one, the finding of the listing stands.
  if (const std::string* status = json_text_member(*unordered_total, "status");
      status != nullptr && *status == "exact") {
    const std::string* value = json_text_member(*unordered_total, "value");
    auto groups = counting_parse_nonnegative_integer(value != nullptr ? std::string_view(*value) : std::string_view());
    if (!groups) return std::unexpected(std::move(groups.error()));
    page->exhausted = page->next_rank >= *groups;
  }

  // Without a chosen group the first one on the current page is opened, so the selection follows
  // the offset.
  MathOutcome<mpz_class> group_rank =
      arguments.group_rank ? counting_read_decimal_argument(text_of(*arguments.group_rank)) : *offset;
  if (!group_rank) return std::unexpected(std::move(group_rank.error()));
  auto opened = open_order_group(unordered, *group_rank, arguments, budget);
  if (!opened) return std::unexpected(std::move(opened.error()));

  json projection;
  std::string_view projection_scope = "selectedGroup";
  // The whole ordered space is shown only beside the complete list of groups, that is when this
  // page starts at 0 and reaches the end, and only when the ordered count is small enough.
  if (page->exhausted && *offset == 0 && ordered_space_fits_projection(*ordered_total)) {
    auto projected = project_ordered_space(ordered, budget);
    if (!projected) return projected;
    projection = std::move(*projected);
    projection_scope = "orderedSpace";
  } else {
    // A copy, because the same members are also returned under their own key below.
    projection = opened->members;
  }

  json next_cursor = page->exhausted ? json(nullptr) : json_object_of("offset", page->next_rank.get_str());
  // Without repetition a group of k distinct values always has k! orderings, for example 6 for k =
  // 3, so one factor relates the two totals. With repetition it varies: a, a, b has 3 orderings
  // and a, a, a has 1, so each group carries its own multiplicity.
  return json_object_of("checkerVersion", 1, "exhausted", page->exhausted, "groupRank", group_rank->get_str(), "groups",
                        std::move(page->rows), "kind", "groups", "length", std::to_string(draw->arrangement.length),
                        "members", std::move(opened->members), "nextCursor", std::move(next_cursor), "nextMemberOffset",
                        std::move(opened->next_member_offset), "orderedTotal", std::move(*ordered_total), "projection",
                        std::move(projection), "projectionScope", projection_scope, "relation",
                        draw->arrangement.repetition ? "groupMultiplicity" : "uniformFactorial", "selectedGroup",
                        std::move(opened->selected), "unorderedTotal", std::move(*unordered_total));
}

}  // namespace kelvra::core
