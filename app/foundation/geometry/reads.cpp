#include "app/foundation/geometry/reads.h"

#include <string>
#include <utility>
#include <vector>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/geometry/captured_inputs.h"
#include "app/foundation/geometry/connection_graph.h"
#include "app/foundation/geometry/document_edit.h"
#include "app/foundation/geometry/evaluation.h"
#include "app/foundation/geometry/plots.h"
#include "app/json/geometry_value_displays.h"
#include "app/foundation/request_readers.h"
#include "app/function_items/function_definitions.h"
#include "app/function_items/items.h"
#include "app/function_items/object_items.h"
#include "app/group_links/scalar_bindings.h"
#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "app/json/geometry_items.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/functions/declared_functions.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/function_properties.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/wire/functions_json.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

namespace {

nlohmann::json write_bindings(const core::FunctionBindings& bindings) {
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [name, value] : bindings) values[name] = core::wire_write_function_expr_value(value);
  return values;
}

// What an item whose function does not resolve answers in place of each
// decision of its analysis.
nlohmann::json unavailable_analysis(const std::string& detail) {
  const nlohmann::json outcome = {{"outcome", "unavailable"}, {"detail", detail}};
  return {{"codomainInclusion", outcome}, {"expressionDomain", nullptr}, {"injectivity", outcome},
          {"range", nullptr},              {"rangeStatus", outcome},      {"totality", outcome}};
}

Result<nlohmann::json> read_function_item(const MathDocumentState& input, const GeometryItemRequest& request,
                                          const CapturedGeometryInputs& captured, core::ComputationBudget& budget) {
  auto item = find_document_item(input, item_naming_of(json_given_or_null(request.item)));
  if (!item) return std::unexpected(std::move(item.error()));
  nlohmann::json answer = nlohmann::json::object();
  answer["inputs"] = write_captured_geometry_inputs_value(captured);
  answer["item"] = wire_write_item_value(**item);
  auto defined = define_function_item(input, **item, budget);
  if (defined) {
    auto properties = core::functions_analyze_properties(defined->spec, defined->bindings, budget);
    if (!properties) return std::unexpected(math_error_to_app_error(properties.error()));
    answer["analysis"] = core::wire_write_function_properties_value(*properties);
    answer["capability"] = {{"status", "ready"}};
    answer["dependenciesCurrent"] =
        input.document && reference_listed(ItemRef{(*item)->item_id, (*item)->id}, input.document->items);
    answer["notation"] = core::functions_display_expression(defined->spec);
    answer["specification"] = core::wire_write_function_spec_value(defined->spec);
    answer["values"] = write_bindings(defined->bindings);
    return answer;
  }
  // A function that does not resolve is shown with the reason, not refused.
  auto stored = read_function_spec(**item);
  if (!stored) return std::unexpected(std::move(stored.error()));
  const AppError& reason = defined.error();
  answer["analysis"] = unavailable_analysis(reason.message);
  answer["capability"] = {{"status", "unavailable"}, {"diagnostic", wire_write_app_error_value(reason)}};
  answer["dependenciesCurrent"] = false;
  answer["notation"] = (*item)->authored_text;
  answer["specification"] = core::wire_write_function_spec_value(*stored);
  answer["values"] = nlohmann::json::object();
  return answer;
}

Result<nlohmann::json> read_construction(const MathDocumentState& input, const GeometryItemRequest& request,
                                         const CapturedGeometryInputs& captured, core::ComputationBudget& budget) {
  auto construction = find_requested_construction(input, request);
  if (!construction) return std::unexpected(std::move(construction.error()));
  auto objects = geometry_members_from_items(input, **construction);
  if (!objects) return std::unexpected(std::move(objects.error()));
  auto bindings = resolve_construction_inputs(input, **construction, budget);
  if (!bindings) return std::unexpected(std::move(bindings.error()));
  auto functions = collect_construction_functions(input, **construction, budget);
  if (!functions) return std::unexpected(std::move(functions.error()));
  auto evaluated = evaluate_construction_nominal(*objects, *bindings, *functions, budget);
  if (!evaluated) return std::unexpected(std::move(evaluated.error()));

  nlohmann::json answer = nlohmann::json::object();
  answer["construction"] = wire_write_construction_value(**construction);
  nlohmann::json written_objects = nlohmann::json::array();
  for (const core::GeometryObject& object : *objects) {
    written_objects.push_back(core::wire_write_geometry_object_value(object));
  }
  answer["objects"] = std::move(written_objects);
  answer["values"] = write_bindings(*bindings);
  answer["evaluation"] = write_construction_evaluation_value(evaluated->reports, evaluated->measured);
  answer["rendering"] = write_geometry_rendering(evaluated->reports);
  auto curves = plot_construction_curves(input, **construction, request, budget);
  if (!curves) return std::unexpected(std::move(curves.error()));
  answer["curves"] = core::write_json_value(*curves);
  answer["inputs"] = write_captured_geometry_inputs_value(captured);
  auto connections = build_connection_graph(input, budget);
  if (!connections) return std::unexpected(std::move(connections.error()));
  answer["connections"] = core::write_json_value(*connections);
  answer["dependenciesCurrent"] =
      input.document && reference_listed(ConstructionRef{(*construction)->construction_id, (*construction)->id},
                                         input.document->constructions);
  return answer;
}

}  // namespace

Result<nlohmann::json> read_function_or_construction(const MathDocumentState& input,
                                                     const GeometryItemRequest& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto captured = resolve_geometry_target(input, request, budget);
  if (!captured) return std::unexpected(std::move(captured.error()));
  auto answer = json_given_or_null(request.item).is_null()
                    ? read_construction(input, request, *captured, budget)
                    : read_function_item(input, request, *captured, budget);
  if (!answer) return answer;
  return check_response_size(std::move(*answer));
}

}  // namespace kelvra::app
