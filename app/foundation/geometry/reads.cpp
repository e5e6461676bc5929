/*
 * Resolves the request's target first, then reads either a construction or a function item, with
 * one computation budget passed through every costly step. The inputs captured by that first step
 * are moved into the read that answers the request. A construction read ends at its first failing
 * step and returns that error. A function read has a second outcome, in which a failed definition
 * is stored in the read beside the stored specification.
 */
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

// Fills the read in one of two ways. A definition that resolves gives an analysis, a notation
// built from its specification, and its bindings; one that fails gives the reason and the text as
// authored. An error is returned only when the item is not found, the analysis fails or the stored
// specification cannot be read.
Result<FunctionItemRead> read_function_item(const MathDocumentState& input, const GeometryItemRequest& request,
                                            CapturedGeometryInputs captured, core::ComputationBudget& budget) {
  auto item = find_document_item(input, item_naming_of(json_given_or_null(request.item)));
  if (!item) return std::unexpected(std::move(item.error()));
  FunctionItemRead read;
  read.inputs = std::move(captured);
  // The first star opens the Result, the second follows the pointer it holds to the stored item.
  read.item = **item;
  auto defined = define_function_item(input, **item, budget);
  if (defined) {
    // Unlike a failed definition, a failed analysis ends the read with an error.
    auto properties = core::functions_analyze_properties(defined->spec, defined->bindings, budget);
    if (!properties) return std::unexpected(math_error_to_app_error(properties.error()));
    read.analysis = std::move(*properties);
    // The document is tested first, so without one the && stops early and the answer is false. The
    // reference pairs the item id with the version id.
    read.dependencies_current =
        input.document && reference_listed(ItemRef{(*item)->item_id, (*item)->id}, input.document->items);
    read.notation = core::functions_display_expression(defined->spec);
    read.specification = defined->spec;
    read.values = defined->bindings;
    return read;
  }
  // A function that does not resolve is shown with the reason, not refused.
  auto stored = read_function_spec(**item);
  // If the stored specification cannot be read either, this error is returned and the reason from
  // the definition is dropped.
  if (!stored) return std::unexpected(std::move(stored.error()));
  read.unresolved = std::move(defined.error());
  // Stays false even when the document lists this version, because the definition did not resolve.
  read.dependencies_current = false;
  read.notation = (*item)->authored_text;
  read.specification = std::move(*stored);
  return read;
}

// The evaluation needs the objects, the bindings and the functions, so those three steps come
// before it. The read is filled only after every step has succeeded, so no half-filled
// construction is returned.
Result<ConstructionRead> read_construction(const MathDocumentState& input, const GeometryItemRequest& request,
                                           CapturedGeometryInputs captured, core::ComputationBudget& budget) {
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
  auto curves = plot_construction_curves(input, **construction, request, budget);
  if (!curves) return std::unexpected(std::move(curves.error()));
  auto connections = build_connection_graph(input, budget);
  if (!connections) return std::unexpected(std::move(connections.error()));

  ConstructionRead read;
  read.construction = **construction;
  // These moves must stay below the evaluation, which still reads the objects and bindings.
  read.objects = std::move(*objects);
  read.values = std::move(*bindings);
  read.evaluated = std::move(*evaluated);
  read.curves = std::move(*curves);
  read.inputs = std::move(captured);
  read.connections = std::move(*connections);
  read.dependencies_current =
      input.document && reference_listed(ConstructionRef{(*construction)->construction_id, (*construction)->id},
                                         input.document->constructions);
  return read;
}

}  // namespace

Result<GeometryRead> read_function_or_construction(const MathDocumentState& input, const GeometryItemRequest& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto captured = resolve_geometry_target(input, request, budget);
  if (!captured) return std::unexpected(std::move(captured.error()));
  // An item left out and an item sent as null both lead to the construction.
  if (json_given_or_null(request.item).is_null()) {
    auto read = read_construction(input, request, std::move(*captured), budget);
    if (!read) return std::unexpected(std::move(read.error()));
    return GeometryRead(std::move(*read));
  }
  auto read = read_function_item(input, request, std::move(*captured), budget);
  if (!read) return std::unexpected(std::move(read.error()));
  return GeometryRead(std::move(*read));
}

}  // namespace kelvra::app
