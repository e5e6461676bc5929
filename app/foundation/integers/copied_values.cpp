/*
 * Runs another item's calculation again and takes one integer out of the answer, so a copied value
 * rests on a fresh result and not on a number the request claims. The source item is looked up
 * first, its family selects the runner, and the path is then followed into the JSON answer. The
 * cell found there is brought to one rational form before the exact readers test it. Work stops at
 * the first error, so the order of the checks decides which message a request gets.
 */
#include "app/foundation/integers/copied_values.h"

#include <utility>

#include "app/document/item_family_ids.h"
#include "app/foundation/family_routes.h"
#include "app/foundation/integers/investigations.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/identity/counting.h"
#include "app/identity/data.h"
#include "app/identity/integers.h"
#include "app/identity/probability.h"
#include "app/identity/sequences.h"
#include "app/json/command_arguments.h"
#include "app/json/connected_json.h"
#include "app/json/geometry_items.h"
#include "app/operations/registered_operations.h"
#include "core/integers/integer_text.h"
#include "core/json/codec_value.h"
#include "core/json/json_pointer.h"
#include "core/json/member.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The whole family value is compared, not just its id, so an item of another version is not taken
// as connected. An item without a meaning is not connected either.
bool copied_source_is_connected(const Item& item) {
  return item.meaning &&
         core::json_strictly_equal(core::json_member_or_null(*item.meaning, "family"), connected_meaning_family());
}

// The calculation's answer, by the first runner whose test the source
// passes. The other families hand their runners over through the family
// routes, so that no domain's foundation includes another's.
Result<json> run_copied_calculation(const MathDocumentState& workspace, const Item& source, const json& arguments) {
  // The run gets its own budget, so the work of copying is not charged to the command that asked
  // for it.
  const auto by_route = [&](DocumentFamily family) {
    core::ComputationBudget budget = core::start_computation_budget();
    return run_family_operation(family, workspace, read_family_item_request(family, arguments), budget);
  };
  if (item_has_family_id(source, kDataFamilyId)) return by_route(DocumentFamily::data);
  if (item_has_family_id(source, kProbabilityFamilyId)) return by_route(DocumentFamily::probability);
  if (item_has_family_id(source, kCountingFamilyId)) return by_route(DocumentFamily::counting);
  if (item_has_family_id(source, kSequenceFamilyId)) return by_route(DocumentFamily::sequences);
  if (is_scalar_family_v3(source)) return by_route(DocumentFamily::geometry);
  if (copied_source_is_connected(source)) return by_route(DocumentFamily::connected);
  core::ComputationBudget budget = core::start_computation_budget();
  if (item_has_family_id(source, kIntegerFamilyId)) {
    // The path names a place in the answer as it is sent.
    auto answer = run_integer_operation(workspace, read_item_request(arguments), budget);
    if (!answer) return std::unexpected(std::move(answer.error()));
    return write_item_operation_answer(std::move(*answer));
  }
  // Reached when none of the family tests above passes. The order matters here: an item that
  // should use another runner has to be caught before this point.
  auto record = run_operation_in_notation(workspace, read_scalar_operation_request(arguments));
  if (!record) return std::unexpected(std::move(record.error()));
  return write_operation_record(*record);
}

// The cell as a rational: a text is a whole numerator, an exact value
// record gives its value.
json copied_cell_rational(const json& cell) {
  // The text "12" becomes 12/1. An exact record holding the text "7" becomes 7/1, and one holding
  // a record passes that record on. A cell without the exact status goes through unchanged, and
  // the caller's rational reader decides whether it can be used.
  if (cell.is_string()) return core::json_object_of("numerator", cell, "denominator", "1");
  const std::string* status = core::json_text_member(cell, "status");
  if (status == nullptr || *status != "exact") return cell;
  if (const std::string* value = core::json_text_member(cell, "value")) {
    return core::json_object_of("numerator", *value, "denominator", "1");
  }
  return core::json_member_or_null(cell, "value");
}

}  // namespace

Result<CopiedIntegerOrigin> copy_integer_from_calculation(const MathDocumentState& workspace,
                                                         const IntegerCopySource& source) {
  auto item = find_referenced_item(workspace, source.item);
  if (!item) return std::unexpected(std::move(item.error()));
  // Finding the stored version is not enough: the current document must list that same version, so
  // an older version or a removed item can't supply a value.
  if (!workspace.document || !refs_contain(**item, workspace.document->items)) {
    return std::unexpected(invalid_request_error("Copy a value from the current source item."));
  }
  json arguments = source.operation_arguments;
  if (!arguments.is_object()) {
    return std::unexpected(invalid_request_error("Supply the calculation that produced the selected value."));
  }
  const ItemRef copied_from = item_ref_of_version(**item);
  // Overwrites any `item` among the arguments, so the calculation runs on the version just checked
  // and the same reference goes into the stored origin.
  arguments["item"] = core::write_json_value(copied_from);
  auto answer = run_copied_calculation(workspace, **item, arguments);
  if (!answer) return std::unexpected(std::move(answer.error()));

  // The path is examined only after the run, so a calculation that fails reports its own error
  // even when the path is missing or too long.
  if (!source.result_value_path) return std::unexpected(missing_argument_error("resultValuePath"));
  const std::string& path = *source.result_value_path;
  if (path.size() > kIntegerCopiedValuePathMaxBytes) {
    return std::unexpected(invalid_request_error("Choose a bounded exact result path."));
  }
  const json* cell = core::json_pointer_find(*answer, path);
  if (cell == nullptr) {
    return std::unexpected(invalid_request_error("The selected value is absent from this calculation."));
  }
  auto rational = core::wire_read_rational_struct_value(copied_cell_rational(*cell));
  if (!rational) return std::unexpected(invalid_request_error("Choose an exact rational result cell."));
  // A cell of 7/2 is exact but is refused here; nothing is rounded.
  if (rational->denominator() != 1) {
    return std::unexpected(invalid_request_error("The selected value is not an integer."));
  }
  // The numerator goes back through the reader that typed integers use, so a copied value meets
  // the same rules as one entered by hand.
  auto integer = core::require_integer_value(rational->numerator().get_str());
  if (!integer) return std::unexpected(math_error_to_app_error(integer.error()));

  // The stored arguments already carry the checked item reference, so the origin describes the
  // calculation as it was run.
  return CopiedIntegerOrigin{
      .context_version_id = (*item)->context_version_id,
      .source = IntegerCopySource{.item = copied_from,
                                  .operation_arguments = core::JsonBox(std::move(arguments)),
                                  .result_value_path = path},
      .value = integer->get_str()};
}

}  // namespace kelvra::app
