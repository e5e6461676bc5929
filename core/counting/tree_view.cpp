/*
 * Turns a resolved node and its arguments into one page of child branches as JSON. The node's kind
 * is checked first, then prefix, offset and count, and the first failure is returned. The walk
 * then puts one pool index after another behind the prefix, counts the outcomes that remain, and
 * writes a row when that count is not zero. It stops at the row count, the byte limit or the end
 * of the pool, and the index where it stopped becomes the next cursor.
 */
#include "core/counting/tree_view.h"

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/counting/counting_arguments.h"
#include "core/counting/integers.h"
#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/sizes.h"
#include "core/counting/unranking.h"
#include "core/json/format.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kTreeInvalidCode = "invalid_counting";

// The first child index: `offset` when it is a text, else 0.
MathOutcome<std::uint64_t> tree_view_read_offset(const CountingArguments& arguments) {
  if (!arguments.offset) return 0;
  auto value = counting_parse_nonnegative_integer(*arguments.offset);
  if (!value) return std::unexpected(std::move(value.error()));
  // The range check has to come before get_ui, which keeps only the low bits of a larger number.
  if (*value > kCountingTreeOffsetLimit) {
    return std::unexpected(math_error_with_code(kTreeInvalidCode, "Choose a child offset within the pool."));
  }
  return value->get_ui();
}

nlohmann::json tree_view_completions(bool base_only, const mpz_class& completions) {
  if (base_only) return {{"reason", "conditionRequiresTraversal"}, {"status", "unavailable"}};
  // Counting is told to stop at the cap, so a result that reaches it says only "at least this
  // many" and is not written as an exact value.
  if (completions >= counting_count_cap()) return {{"status", "limitExceeded"}};
  return {{"status", "exact"}, {"value", completions.get_str()}};
}

}  // namespace

MathOutcome<nlohmann::json> counting_tree(const ResolvedChoice& node, const CountingArguments& arguments,
                                          ComputationBudget& budget) {
  const ResolvedArrangement* arrangement = nullptr;
  bool base_only = false;
  if (const auto* leaf = std::get_if<resolved_choice::Arrangement>(&node)) {
    arrangement = &leaf->arrangement;
  } else if (const auto* constrained = std::get_if<resolved_choice::Constrained>(&node)) {
    arrangement = &counting_constrained_base(*constrained);
    base_only = true;
  } else {
    return std::unexpected(
        math_error_with_code(kTreeInvalidCode, "Choose a primitive construction to explore its branches."));
  }

  // An absent prefix must be an empty array, because counting_read_outcome refuses a null value.
  static const nlohmann::json kEmptyPrefix = nlohmann::json::array();
  auto prefix = counting_read_outcome(*arrangement, arguments.prefix ? **arguments.prefix : kEmptyPrefix);
  if (!prefix) return std::unexpected(std::move(prefix.error()));
  // Reading checks only the members and their order. A draw without repetition given m1, m1 passes
  // the read and is refused here.
  if (!counting_prefix_is_valid(*arrangement, *prefix)) {
    return std::unexpected(math_error_with_code(kTreeInvalidCode, "Choose a feasible prefix."));
  }
  auto offset = tree_view_read_offset(arguments);
  if (!offset) return std::unexpected(std::move(offset.error()));
  auto count = counting_read_count_argument(arguments, kCountingTreeRowLimit);
  if (!count) return std::unexpected(std::move(count.error()));

  const nlohmann::json written_prefix = collect_ordered_values(*arrangement, std::span<const std::uint64_t>(*prefix));
  const bool prefix_complete = prefix->size() == arrangement->length;
  // One scratch vector serves the whole walk: its last slot is overwritten with each child.
  std::vector<std::uint64_t> extended = *prefix;
  extended.push_back(0);

  nlohmann::json rows = nlohmann::json::array();
  std::size_t rows_bytes = 0;
  std::uint64_t child = *offset;
  for (; child < arrangement->value_count && rows.size() < *count && !prefix_complete; ++child) {
    extended.back() = child;
    auto completions = counting_count_completions(*arrangement, extended, counting_count_cap(), budget);
    if (!completions) return std::unexpected(std::move(completions.error()));
    // A skipped child uses up no row. With 3 of 5 values unordered and prefix m1, m0 and m1 come
    // too early and m4 leaves nothing for the third position, so only m2 and m3 get rows.
    if (*completions == 0) continue;
    nlohmann::json member = counting_member_value(*arrangement, child);
    nlohmann::json row = nlohmann::json::object();
    row["complete"] = extended.size() == arrangement->length;
    row["completions"] = tree_view_completions(base_only, *completions);
    row["prefix"] = written_prefix;
    row["prefix"].push_back(member);
    row["member"] = std::move(member);
    const std::size_t length = json_value_text_size(row);
    // Leaving before the increment keeps `child` on the row that did not fit, so the next page
    // starts with it.
    if (rows_bytes + length > kCountingRowByteLimit) break;
    rows.push_back(std::move(row));
    rows_bytes += length;
  }

  nlohmann::json answer = nlohmann::json::object();
  answer["baseOnly"] = base_only;
  answer["complete"] = prefix_complete;
  answer["kind"] = "tree";
  answer["nextCursor"] =
      child < arrangement->value_count ? nlohmann::json{{"offset", std::to_string(child)}} : nlohmann::json(nullptr);
  answer["prefix"] = written_prefix;
  answer["rows"] = std::move(rows);
  return answer;
}

}  // namespace kelvra::core
