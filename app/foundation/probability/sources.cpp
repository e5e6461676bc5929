/*
 * Reduces a copied cell and a typed value to the same canonical fraction text, and decides which
 * requests count as derived before their sources are collected. Shared helpers find the cell, read
 * the typed input and gather the sources; refusals come back as return values.
 */
#include "app/foundation/probability/sources.h"

#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/copied_values/sources.h"
#include "app/foundation/item_sources.h"
#include "app/group_links/linked_review.h"
#include "app/json/review_request.h"
#include "core/json/member_lookups.h"
#include "core/probability/values.h"
#include "core/rational.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Keeps the engine's refusal by converting it to an app error, so callers deal with one error
// type.
Result<std::string> probability_canonical_or_error(std::string_view text) {
  auto canonical = core::probability_canonical_value_text(text);
  if (!canonical) return std::unexpected(math_error_to_app_error(canonical.error()));
  return std::move(*canonical);
}

}  // namespace

Result<std::string> resolve_probability_source_value(const MathDocumentState& state, const json& source_value) {
  auto cell = find_copied_source_cell(state, source_value);
  if (!cell) return std::unexpected(std::move(cell.error()));
  // Text is tried first and normalised, so a cell holding "2/4" comes out as "1/2", just as if
  // typed.
  if (const std::string* text = core::json_as_text(*cell)) return probability_canonical_or_error(*text);
  auto rational = core::wire_read_rational_struct_value(*cell);
  if (!rational) return std::unexpected(invalid_data_error());
  return core::format_fraction_text(*rational);
}

Result<std::vector<json>> collect_probability_item_sources(const MathDocumentState& state, const ReviewRequest& request,
                                                           const Item* replaced, MathDocumentChange& change) {
  // One of these is enough. A request that also sets fromDraft still counts as derived.
  const bool derived = request.source_value || request.source_model || request.source_data || request.from_guide_case;
  return collect_accepted_item_sources(state, request, replaced, derived, change);
}

Result<std::optional<std::string>> read_probability_value_text(const json& value) {
  return read_typed_input_text(value, "Use exact probability text.", core::probability_canonical_value_text);
}

}  // namespace kelvra::app
