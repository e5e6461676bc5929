/*
 * Copies a value into a counting item by running an operation again on the item it comes from and
 * picking one cell of the answer. The cell lookup finds the item, runs the operation through the
 * family dispatch and follows a JSON path into the answer; the counting resolver then reduces that
 * cell to canonical integer text. The two remaining functions hand the recording of sources and
 * the reading of typed text to shared helpers. No state is kept between calls, and failures return
 * as errors in the Result.
 */
#include "app/copied_values/sources.h"

#include <string_view>
#include <utility>

#include "app/document/item_family_ids.h"
#include "app/foundation/family_routes.h"
#include "app/foundation/item_families.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/item_sources.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_review.h"
#include "app/identity/counting.h"
#include "app/identity/integers.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "app/json/command_arguments.h"
#include "app/json/geometry_items.h"
#include "app/json/review_request.h"
#include "app/operations/registered_operations.h"
#include "core/counting/integers.h"
#include "core/json/codec_value.h"
#include "core/json/json_pointer.h"
#include "core/json/member.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The source operation's answer, run in the source item's own family,
// reached through the family routes (the scalar items' registered
// operations stand below every family).
Result<json> run_copied_source_operation(const MathDocumentState& state, const Item& source,
                                           const json& arguments) {
  // The budget starts inside the lambda, so it covers the one run that a call makes.
  const auto by_route = [&](DocumentFamily family) {
    core::ComputationBudget budget = core::start_computation_budget();
    return run_family_operation(family, state, read_family_item_request(family, arguments), budget);
  };
  if (item_has_family_id(source, kProbabilityFamilyId)) return by_route(DocumentFamily::probability);
  if (item_has_family_id(source, kCountingFamilyId)) return by_route(DocumentFamily::counting);
  if (item_has_family_id(source, kIntegerFamilyId)) return by_route(DocumentFamily::integers);
  if (item_has_family_id(source, kSequenceFamilyId)) return by_route(DocumentFamily::sequences);
  if (is_scalar_family_v3(source)) return by_route(DocumentFamily::geometry);
  // Items with no meaning, or a meaning that is not version two, use the registered scalar
  // operations, which take no budget here. What passes this test goes to the connected family
  // below, so the test has to come before that fallback.
  if (!source.meaning || !json_family_version_is_two(*source.meaning)) {
    auto record = run_operation_in_notation(state, read_scalar_operation_request(arguments));
    if (!record) return std::unexpected(std::move(record.error()));
    return write_operation_record(*record);
  }
  return by_route(DocumentFamily::connected);
}

Result<std::string> counting_canonical_or_error(std::string_view text) {
  auto canonical = core::counting_canonical_integer_text(text);
  if (!canonical) return std::unexpected(math_error_to_app_error(canonical.error()));
  return std::move(*canonical);
}

}  // namespace

Result<core::JsonBox> find_copied_source_cell(const MathDocumentState& state, const json& source_value) {
  auto item = find_document_item(state, item_naming_of(core::json_member_or_null(source_value, "item")));
  if (!item) return std::unexpected(std::move(item.error()));
  json arguments = core::json_member_or_null(source_value, "operationArguments");
  if (!arguments.is_object()) return std::unexpected(invalid_request_error("Supply the source operation."));
  // Arguments is a local copy, so source_value stays untouched. Overwriting item makes the
  // looked-up version decide what is run, whatever the stored arguments named.
  arguments["item"] = core::write_json_value(item_ref_of_version(**item));
  auto answer = run_copied_source_operation(state, **item, arguments);
  if (!answer) return std::unexpected(std::move(answer.error()));

  auto path = require_text_field(source_value, "resultValuePath");
  if (!path) return std::unexpected(std::move(path.error()));
  // The prefix keeps the path below result, so a path such as /arguments/a is refused. Exactly
  // "/result/" passes and looks up the empty key.
  if (path->size() < kCopiedSourcePathMinBytes || path->size() > kCopiedSourcePathMaxBytes ||
      !path->starts_with("/result/")) {
    return std::unexpected(invalid_request_error("Choose a bounded result path."));
  }
  const json* found = core::json_pointer_find(*answer, *path);
  if (found == nullptr) return std::unexpected(invalid_request_error("The selected exact value is unavailable."));
  // An exact record is unwrapped: {status "exact", value "60"} yields "60". A record with another
  // status, or none, is returned whole below, leaving the caller to judge it.
  if (const std::string* status = core::json_text_member(*found, "status"); status != nullptr && *status == "exact") {
    return core::json_member_or_null(*found, "value");
  }
  return *found;
}

Result<std::string> resolve_counting_source_value(const MathDocumentState& state, const json& source_value) {
  auto cell = find_copied_source_cell(state, source_value);
  if (!cell) return std::unexpected(std::move(cell.error()));
  if ((*cell)->is_string()) return counting_canonical_or_error((*cell)->get_ref<const std::string&>());
  auto rational = core::wire_read_rational_struct_value(*cell);
  if (!rational) return std::unexpected(invalid_data_error());
  // 5/2 stops here, while 6/1 goes on as "6". The sign is not tested here: -4/1 has denominator 1
  // and is refused by the integer reader below.
  if (rational->denominator() != 1) {
    return std::unexpected(invalid_request_error("Choose an exact nonnegative integer."));
  }
  return counting_canonical_or_error(rational->numerator().get_str());
}

Result<std::vector<json>> collect_counting_item_sources(const MathDocumentState& state, const ReviewRequest& request,
                                                        const Item* replaced, MathDocumentChange& change) {
  // One derivation member is enough to mark the item as derived.
  const bool derived = request.source_value || request.source_model || request.from_guide_case;
  return collect_accepted_item_sources(state, request, replaced, derived, change);
}

Result<std::optional<std::string>> read_counting_value_text(const json& value) {
  // The reader passed here also serves copied cells, so a typed "007" and a copied "007" both
  // become "7".
  return read_typed_input_text(value, "Use exact counting text.", core::counting_canonical_integer_text);
}

}  // namespace kelvra::app
