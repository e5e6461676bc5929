/*
 * Turns a JSON value into a validated, merged real domain. Text and records take separate readers,
 * then share the same two last steps, so equal domains end in one form whichever way they were
 * sent.
 */
#include "app/foundation/geometry/real_domains.h"

#include <utility>

#include "app/exact_inputs/value_expressions.h"
#include "core/functions/domain_sets.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/real_domain.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

Result<core::RealDomain> read_real_domain_value(const nlohmann::json& value, core::ComputationBudget& budget) {
  core::RealDomain domain;
  if (const std::string* text = core::json_as_text(value)) {
    auto read = core::functions_read_domain(*text, budget);
    if (!read) return std::unexpected(math_error_to_app_error(read.error()));
    domain = std::move(*read);
  } else {
    // The nesting is checked before the record is decoded, so a value nested too deeply is refused
    // first.
    if (auto nested = require_json_nesting_limit(value); !nested) return std::unexpected(nested.error());
    auto read = core::wire_read_real_domain_value(value);
    if (!read) return std::unexpected(invalid_data_error());
    domain = std::move(*read);
  }
  // Merging sees only a domain that passed validation.
  if (auto valid = core::domain_validate(domain, budget); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  auto merged = core::domain_merge_intervals(domain, budget);
  if (!merged) return std::unexpected(math_error_to_app_error(merged.error()));
  return std::move(*merged);
}

}  // namespace kelvra::app
