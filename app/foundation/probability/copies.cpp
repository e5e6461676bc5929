/*
 * Turns an existing item into the JSON for a new probability model. The item's family picks one of
 * two source functions, and both return an object with `specification` and `values`.
 * build_probability_copy then derives `bindings` and `sourceModel` from that object, so the shared
 * steps need not know which source ran. The first failing step ends the work and its error is
 * returned, so the order of the steps decides which refusal a request with several faults gets.
 */
#include "app/foundation/probability/copies.h"

#include <string>
#include <utility>

#include "app/document/ids.h"
#include "app/document/item_family_ids.h"
#include "app/finite_items/counting_item.h"
#include "app/finite_items/counting_parameters.h"
#include "app/finite_items/probability_inputs.h"
#include "app/finite_items/probability_item.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/identity/counting.h"
#include "app/json/command_arguments.h"
#include "core/budget.h"
#include "core/counting/specification_json.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/probability/copies.h"

namespace kelvra::app {

namespace {

// A counting construction as the sample space of a specification that has
// no law, events or variables yet: the student chooses them.
nlohmann::json wrapped_counting_specification(const core::CountingSpecification& counting) {
  nlohmann::json written = core::wire_write_counting_specification_value(counting);
  nlohmann::json specification = nlohmann::json::object();
  specification["kind"] = "probabilityInvestigation";
  specification["name"] = counting.name;
  specification["experiment"] = "";
  // The parameters are copied out before `written` is moved into `space` on the next line; in the
  // other order this would read a moved-from value. They end up in two places, here and inside the
  // wrapped specification.
  specification["parameters"] = written["parameters"];
  specification["space"] = {{"kind", "counting"}, {"specification", std::move(written)}};
  specification["law"] = nullptr;
  specification["events"] = nlohmann::json::array();
  specification["variables"] = nlohmann::json::array();
  return specification;
}

Result<nlohmann::json> counting_source_copy(const MathDocumentState& workspace, const Item& item,
                                            core::ComputationBudget& budget) {
  auto specification = read_counting_item_specification(item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto context = find_item_counting_context(workspace, item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto values = evaluate_counting_inputs(workspace, **context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // There is no `mapping` member here, so the caller's lookup of it yields null in `sourceModel`.
  return nlohmann::json{{"specification", wrapped_counting_specification(*specification)},
                        {"values", std::move(*values)}};
}

Result<nlohmann::json> probability_source_copy(const MathDocumentState& workspace, const Item& item,
                                               const ItemRequest& request, core::ComputationBudget& budget) {
  auto specification = read_probability_item_specification(item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto context = find_item_probability_context(workspace, item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto values = evaluate_probability_inputs(workspace, **context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // The mode is tested only after the source has been read and its inputs evaluated, so a faulty
  // source is reported before a missing mode. The test must precede the get_ref below, which
  // throws on a value that is not a string.
  if (!request.mode->is_string()) return std::unexpected(invalid_request_error("Missing mode."));
  // Each copy names its outcomes, events and variables afresh.
  auto copy = core::derive_probability_copy(*specification, *values, request.mode->get_ref<const std::string&>(),
                                            request.given, new_uuid_text(), budget);
  // The engine reports its own error type, which is converted here so that callers see a single
  // kind of error.
  if (!copy) return std::unexpected(math_error_to_app_error(copy.error()));
  return std::move(*copy);
}

// One local binding per copied value, in the values' (sorted) order.
nlohmann::json copied_value_bindings(const nlohmann::json& values) {
  nlohmann::json bindings = nlohmann::json::array();
  // Iterating a JSON object visits its keys in sorted order, whatever order they were added in. A
  // record for "n" with value "5" becomes a local binding of "5" with inputId "n" and no sources.
  for (const auto& [input_id, record] : values.items()) {
    bindings.push_back({{"binding", {{"kind", "local"}, {"value", core::json_member_or_null(record, "value")}}},
                        {"inputId", input_id},
                        {"sources", nlohmann::json::array()}});
  }
  return bindings;
}

}  // namespace

Result<nlohmann::json> build_probability_copy(const MathDocumentState& workspace, const ItemRequest& request) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  // The budget starts once the item is found, and the same one is passed on to input evaluation
  // and to the copy engine, so they draw on one allowance.
  core::ComputationBudget budget = core::start_computation_budget();
  // Everything that is not a counting item takes the probability path, whose reader refuses items
  // of other families.
  auto copy = item_has_family_id(**item, kCountingFamilyId) ? counting_source_copy(workspace, **item, budget)
                                                            : probability_source_copy(workspace, **item, request, budget);
  if (!copy) return copy;
  const nlohmann::json& values = core::json_member_or_null(*copy, "values");
  // A missing member reads as null, so this one test covers both absent values and values of the
  // wrong type. An empty object passes and gives an empty `bindings` array.
  if (!values.is_object()) return std::unexpected(invalid_request_error("Missing copied values."));
  (*copy)["bindings"] = copied_value_bindings(values);
  (*copy)["sourceModel"] = {{"given", request.given},
                            {"item", core::write_json_value(item_ref_of_version(**item))},
                            {"mapping", core::json_member_or_null(*copy, "mapping")},
                            {"mode", request.mode}};
  return copy;
}

}  // namespace kelvra::app
