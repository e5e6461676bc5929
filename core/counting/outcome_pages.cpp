/*
 * Builds one page of outcomes and the cursor that continues it. counting_outcomes reads the offset
 * and count, then sends a constrained node to a filtered scan over base ranks and any other node
 * to enumeration rank by rank. Both paths end in outcome_pages_answer, share the caller's budget
 * and hand the first error straight back.
 */
#include "core/counting/outcome_pages.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/counting/count_answer.h"
#include "core/counting/counting_arguments.h"
#include "core/counting/integers.h"
#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/traversal.h"
#include "core/counting/unranking.h"
#include "core/json/format.h"

namespace kelvra::core {
namespace {

// `offset` when it is a text, else "0".
MathOutcome<mpz_class> outcome_pages_read_offset(const CountingArguments& arguments) {
  // A text that is not a nonnegative decimal, such as "-1", is an error and does not fall back to
  // 0.
  if (arguments.offset) return counting_parse_nonnegative_integer(*arguments.offset);
  return mpz_class(0);
}

// Written as text because ranks may outgrow JSON integers, and because the offset argument is
// honoured only as text.
nlohmann::json outcome_pages_cursor(const mpz_class& offset) {
  return nlohmann::json{{"offset", offset.get_str()}};
}

nlohmann::json outcome_pages_answer(nlohmann::json rows, bool exhausted, const mpz_class& next, nlohmann::json extent,
                                    nlohmann::json total) {
  nlohmann::json answer = nlohmann::json::object();
  answer["baseExtent"] = std::move(extent);
  answer["exhausted"] = exhausted;
  answer["kind"] = "outcomes";
  answer["nextCursor"] = exhausted ? nlohmann::json(nullptr) : outcome_pages_cursor(next);
  answer["rows"] = std::move(rows);
  answer["total"] = std::move(total);
  return answer;
}

MathOutcome<nlohmann::json> outcome_pages_constrained(const ResolvedChoice& node, const mpz_class& offset,
                                                      std::uint64_t count, ComputationBudget& budget) {
  const std::string start = offset.get_str();
  // Answers before any scan, so no budget is spent; the cursor repeats the same offset.
  if (count == 0) {
    return outcome_pages_answer(nlohmann::json::array(), false, offset,
                                {{"end", start}, {"scanned", "0"}, {"start", start}}, {{"status", "unavailable"}});
  }
  auto scan = counting_scan_filtered(node, offset, true, count, true, budget);
  if (!scan) return std::unexpected(std::move(scan.error()));
  nlohmann::json total = nlohmann::json::object();
  // A scan that starts later cannot vouch for the ranks before it. Only one from rank 0 through to
  // the end turns its matches into an exact total.
  if (offset == 0 && scan->complete) {
    total["status"] = "exact";
    total["value"] = std::to_string(scan->matched);
  } else {
    total["matchedSoFar"] = std::to_string(scan->matched);
    total["reason"] = scan->reason;
    total["status"] = "partial";
  }
  // The extent counts base ranks tried, not rows: trying ranks 0 to 3 gives end 4 and scanned 4,
  // even if two matched.
  nlohmann::json extent = {
      {"end", scan->next_rank.get_str()}, {"scanned", std::to_string(scan->scanned)}, {"start", start}};
  nlohmann::json rows(nlohmann::json::value_t::array);
  for (JsonBox& record : scan->records) rows.push_back(std::move(*record));
  return outcome_pages_answer(std::move(rows), scan->complete, scan->next_rank, std::move(extent),
                              std::move(total));
}

MathOutcome<nlohmann::json> outcome_pages_ranked(const ResolvedChoice& node, const mpz_class& offset,
                                                 std::uint64_t count, ComputationBudget& budget) {
  auto total = counting_count_answer(node, budget);
  if (!total) return total;

  nlohmann::json rows = nlohmann::json::array();
  // The rows' text as one array: "[" + rows joined by "," + "]".
  std::size_t rows_bytes = 2;
  bool enumeration_ended = false;
  mpz_class rank = offset;
  for (std::uint64_t shown = 0; shown < count; ++shown) {
    auto outcome = counting_enumerate_outcomes(node, rank, budget);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    if (!*outcome) {
      enumeration_ended = true;
      break;
    }
    nlohmann::json row = nlohmann::json::object();
    row["outcome"] = std::move(**outcome);
    row["rank"] = rank.get_str();
    // Each row after the first also brings a comma, so rows_bytes stays equal to the length of the
    // array's text.
    const std::size_t length = json_value_text_size(row) + (rows.empty() ? 0 : 1);
    if (rows_bytes + length > kCountingRowByteLimit) {
      // An empty page would carry a cursor to this same rank, and a caller following it would
      // never get on, so an oversized first row is an error.
      if (rows.empty()) {
        return std::unexpected(
            math_error_with_code("presentation_limit", "This single outcome exceeds the window record limit."));
      }
      break;
    }
    rows.push_back(std::move(row));
    rows_bytes += length;
    // Advances only once the row is kept, so a row refused for size becomes the first of the next
    // page.
    ++rank;
  }

  bool exhausted = enumeration_ended;
  if ((*total)["status"] == "exact") {
    auto size = counting_parse_nonnegative_integer((*total)["value"].get_ref<const std::string&>());
    if (!size) return std::unexpected(std::move(size.error()));
    // An exact total spares a further enumeration: 20 rows from offset 80 of 100 leave rank at
    // 100, which is already the end.
    exhausted = rank >= *size;
  }
  nlohmann::json extent = {{"end", rank.get_str()}, {"start", offset.get_str()}};
  return outcome_pages_answer(std::move(rows), exhausted, rank, std::move(extent), std::move(*total));
}

}  // namespace

MathOutcome<nlohmann::json> counting_outcomes(const ResolvedChoice& node, const CountingArguments& arguments,
                                              ComputationBudget& budget) {
  auto offset = outcome_pages_read_offset(arguments);
  if (!offset) return std::unexpected(std::move(offset.error()));
  auto count = counting_read_count_argument(arguments, kCountingOutcomePageRowLimit);
  if (!count) return std::unexpected(std::move(count.error()));
  if (std::holds_alternative<resolved_choice::Constrained>(node)) {
    return outcome_pages_constrained(node, *offset, *count, budget);
  }
  return outcome_pages_ranked(node, *offset, *count, budget);
}

}  // namespace kelvra::core
