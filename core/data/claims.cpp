/*
 * Checks a claim by running the analysis it names, picking one value out of the answer and
 * comparing it exactly with the proposed number. The steps run in a fixed order (operation,
 * analysis, path, found number, proposed value, relation), and the first failure is the one
 * returned. The nested analysis goes back through data_evaluate_operation on the caller's budget,
 * and its whole answer is handed back as evidence.
 */
#include "core/data/claims.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/data/cell_keys.h"
#include "core/data/data_json.h"
#include "core/data/filters.h"
#include "core/json/json_pointer.h"
#include "core/json/member.h"

namespace kelvra::core::data {
namespace {

// The analyses a claim may name. The model comparison is answered by the
// caller's side, so the entry refuses it as an analysis of its own.
constexpr std::string_view kClaimOperations[] = {"data_pairs",     "data_quality",      "data_summary",
                                                 "data_frequency", "data_histogram",    "data_group_summary",
                                                 "data_model_comparison"};

MathError claim_error(std::string_view message) { return math_error_with_code("invalid_claim", message); }

// The number a pointer found: a whole JSON number within 64 bits exactly,
// else an exact number's wire form or written text.
std::optional<DataRational> claimed_number(const nlohmann::json& found) {
  // Counts are plain JSON numbers, which wire_read_rational refuses, so they need this branch of
  // their own.
  if (const std::optional<std::int64_t> whole = json_as_signed(found)) return rational_from_i64(*whole);
  auto read = wire_read_rational(found);
  return read ? std::optional<DataRational>(std::move(*read)) : std::nullopt;
}

}  // namespace

MathOutcome<nlohmann::json> data_check_claim(const DataAnalysisInput& input) {
  const nlohmann::json& claim = json_member_or_null(input.arguments, "claim");
  auto operation = data_read_required_text(claim, "operation");
  if (!operation) return std::unexpected(std::move(operation.error()));
  // "check_data_claim" is not in the list, so a claim cannot hold another claim.
  if (std::find(std::begin(kClaimOperations), std::end(kClaimOperations), *operation) == std::end(kClaimOperations)) {
    return std::unexpected(math_error_with_code("unavailable_claim", "Choose a descriptive arithmetic claim."));
  }
  auto evidence = data_evaluate_operation(input.specification, input.rows, *operation,
                                          json_member_or_null(claim, "arguments"), input.budget);
  if (!evidence) return std::unexpected(std::move(evidence.error()));

  auto path = data_read_required_text(claim, "path");
  if (!path) return std::unexpected(std::move(path.error()));
  if (path->size() > kClaimPathByteLimit) return std::unexpected(claim_error("Choose a bounded result field."));
  // found points into evidence, which must stay in place until the number has been copied out.
  const nlohmann::json* found = json_pointer_find(*evidence, *path);
  if (found == nullptr) return std::unexpected(claim_error("Choose a field in the calculated result."));
  // A null would also fail the numeric reading below; testing it first gives an undefined quantity
  // its own code.
  if (found->is_null()) {
    return std::unexpected(math_error_with_code("undefined_claim", "The selected quantity is undefined."));
  }
  const std::optional<DataRational> actual = claimed_number(*found);
  if (!actual) return std::unexpected(claim_error("Choose one numeric value or count."));

  auto proposed = wire_read_rational(json_member_or_null(claim, "value"));
  if (!proposed) return std::unexpected(claim_error("Supply an exact proposed value."));
  // A relation that is missing or not text counts as "eq"; only a text that names no operator is
  // refused.
  const std::string* relation_text = json_text_member(claim, "relation");
  const std::string relation = relation_text != nullptr ? *relation_text : "eq";
  const std::optional<FilterOperator> relation_operator = data_comparison_operator(relation);
  if (!relation_operator) return std::unexpected(claim_error("Choose a numeric relation."));

  // The found number stands on the left: a median of 13/2 with "gt" and 6 compares as greater, so
  // the claim holds.
  const bool holds = data_comparison_holds(*relation_operator, cmp(actual->value, proposed->value));
  // A refuted claim is still a successful answer; errors are kept for claims that cannot be
  // judged.
  return json_object_of("status", holds ? "checked" : "refuted", "actual", wire_write_data_rational_value(*actual),
                        "proposed", wire_write_data_rational_value(*proposed), "relation", relation, "evidence",
                        std::move(*evidence));
}

}  // namespace kelvra::core::data
