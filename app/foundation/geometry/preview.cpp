/*
 * Computes what a construction would look like after a change of its inputs, without writing to
 * the given state. The request is first checked against the current document and construction
 * version, then its values are run as a set_geometry_inputs command, whose edit is laid over the
 * input state. Everything after that reads the proposed state: the construction is evaluated, a
 * linked function is probed and perhaps plotted, and the construction's own curves are sampled.
 * One budget serves all the steps, and the first failure ends the preview.
 */
#include "app/foundation/geometry/preview.h"

#include <optional>
#include <string>
#include <utility>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/geometry/commands.h"
#include "app/foundation/geometry/evaluation.h"
#include "app/foundation/geometry/overlay.h"
#include "app/foundation/geometry/plots.h"
#include "app/json/geometry_value_displays.h"
#include "app/foundation/request_readers.h"
#include "app/function_items/function_definitions.h"
#include "app/function_items/items.h"
#include "app/function_items/object_items.h"
#include "app/group_links/scalar_bindings.h"
#include "app/json/command_arguments.h"
#include "app/json/document_command.h"
#include "app/json/geometry_items.h"
#include "core/functions/view_sampling.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/wire/plot_sampling_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// What the linked function adds to a preview; neither when there is none or
// it is not measured on a parameter with a current value.
struct LinkedFunctionPreview {
  // Can be set while the plot is not, but a plot is never set without a probe, since the probe is
  // computed first.
  std::optional<FunctionValueAnswer> probe;
  std::optional<core::ApproximatePlot> plot;
};

// Whether the request moved nothing but the measured parameter: then the
// function's curve is the one already drawn and only its probe moves.
bool only_parameter_moved(const json* values, const std::string& parameter_id) {
  // Without an object of values the answer is false, so the curve is sampled. An empty object
  // gives true, as nothing moved. Keys are compared with the parameter's id only: for
  // C:parameter:t, a change sent under the name t counts as another input and the curve is sampled
  // again.
  if (values == nullptr || !values->is_object()) return false;
  for (const auto& [key, value] : values->items()) {
    if (key != parameter_id) return false;
  }
  return true;
}

// Finds the construction the edit wrote by its construction id, not its version id. The pointer
// refers into the edit, so the edit must outlive it.
const Construction* first_written_construction(const DocumentEdit& edit, const std::string& construction_id) {
  for (const Construction& construction : edit.constructions) {
    if (construction.construction_id == construction_id) return &construction;
  }
  return nullptr;
}

// Probes the linked function at the measured parameter's current value in the proposed
// construction, then samples its curve if more than that parameter moved. Having nothing to
// measure is not an error and returns an empty result; only an item id that the document does not
// list is refused.
Result<LinkedFunctionPreview> preview_linked_function(const MathDocumentState& proposed,
                                                      const Construction& construction,
                                                      const GeometryItemRequest& request,
                                                      core::ComputationBudget& budget) {
  LinkedFunctionPreview linked;
  const std::optional<json>& function_item = request.function_item;
  const std::string* item_id = function_item ? core::json_text_member(*function_item, "itemId") : nullptr;
  // Also taken when itemId is not a text, such as the number 3, so such a request is treated as
  // having no linked function.
  if (item_id == nullptr) return linked;

  const ItemRef* listed = nullptr;
  // The request names an item without a version; the document's list supplies the reference that
  // the lookup below needs.
  for (const ItemRef& reference : proposed.document->items) {
    if (reference.item_id == *item_id) {
      listed = &reference;
      break;
    }
  }
  if (listed == nullptr) return std::unexpected(invalid_request_error("Choose the linked function."));
  auto item = find_document_item(proposed, item_naming_of(*listed));
  if (!item) return std::unexpected(std::move(item.error()));
  auto measurement = read_item_measurement(**item);
  if (!measurement) return std::unexpected(std::move(measurement.error()));
  // An item that reads well but measures nothing, like a plain g(x) = x^2, adds neither probe nor
  // plot.
  if (!*measurement) return linked;

  const std::string& parameter_id = (*measurement)->parameter_id;
  const auto current = construction.current_values.find(parameter_id);
  // The parameter may be missing from the map or be listed without a value; either way there is no
  // input to probe at.
  if (current == construction.current_values.end() || !current->second) return linked;

  auto defined = define_function_item(proposed, **item, budget);
  if (!defined) return std::unexpected(std::move(defined.error()));
  auto probe = evaluate_function_at_input(defined->spec, *current->second, defined->bindings, budget);
  if (!probe) return std::unexpected(std::move(probe.error()));
  linked.probe = std::move(*probe);

  // The window is read only past this point, so bad bounds do not fail the linked function when
  // just its parameter moved.
  if (only_parameter_moved(request.values ? &**request.values : nullptr, parameter_id)) return linked;
  auto view = read_plot_bounds(request);
  if (!view) return std::unexpected(std::move(view.error()));
  auto sampling = core::functions_sample_view_default(defined->spec, defined->bindings, *view, budget);
  if (!sampling) return std::unexpected(math_error_to_app_error(sampling.error()));
  linked.plot = std::move(*sampling);
  return linked;
}

}  // namespace

// The checks on document and construction come before any edit or evaluation, so a stale gesture
// is refused without spending the budget on them.
Result<GeometryInputPreview> preview_geometry_input_change(const MathDocumentState& input,
                                                           const GeometryItemRequest& request,
                                                           core::ComputationBudget& budget) {
  const std::optional<json>& base = request.base_document_id;
  // Only an absent member is refused here. A null is a given value, and it matches when there is
  // no document.
  if (!base) return std::unexpected(invalid_request_error("Capture the preview's document version."));
  const json current_id = input.document ? json(input.document->id) : json(nullptr);
  if (*base != current_id) {
    return std::unexpected(new_app_error("stale_document", "The document changed during this gesture."));
  }

  auto found = find_requested_construction(input, request);
  if (!found) return std::unexpected(std::move(found.error()));
  const Construction& requested = **found;
  const ConstructionRef requested_ref{requested.construction_id, requested.id};
  // A null base passes the comparison above when there is no document, so the missing document has
  // to be caught here before its constructions are read. An older version that can still be found
  // but is no longer listed is refused too.
  if (!input.document || !reference_listed(requested_ref, input.document->constructions)) {
    return std::unexpected(new_app_error("stale_construction", "Preview the current construction."));
  }

  // Running the change as an ordinary command gives the preview the command's own refusals, such
  // as the one for a value that names no input.
  const DocumentCommand command =
      document_command_of_payload({{"baseDocumentId", *base},
                                   {"constructionRef", wire_write_construction_ref_value(requested_ref)},
                                   {"values", json_given_or_null(request.values)}});
  auto edit = apply_geometry_command("set_geometry_inputs", command, input, budget);
  if (!edit) return std::unexpected(std::move(edit.error()));
  // Items and functions are looked up in this state from here on, so they are read together with
  // the proposed construction and not with the one it replaces.
  const MathDocumentState proposed = overlay_proposed_records(input, *edit);
  const Construction* construction = first_written_construction(*edit, requested.construction_id);
  if (construction == nullptr) {
    return std::unexpected(invalid_request_error("The proposed construction is unavailable."));
  }

  auto objects = geometry_members_from_items(proposed, *construction);
  if (!objects) return std::unexpected(std::move(objects.error()));
  auto inputs = resolve_construction_inputs(proposed, *construction, budget);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  auto functions = collect_construction_functions(proposed, *construction, budget);
  if (!functions) return std::unexpected(std::move(functions.error()));
  // Needs the objects, inputs and functions gathered above, all taken from the same proposed
  // construction.
  auto evaluated = evaluate_construction_nominal(*objects, *inputs, *functions, budget);
  if (!evaluated) return std::unexpected(std::move(evaluated.error()));

  // Runs before the construction's curves, so when both would fail, the linked function's error is
  // the one returned.
  auto linked = preview_linked_function(proposed, *construction, request, budget);
  if (!linked) return std::unexpected(std::move(linked.error()));

  // Samples the construction's own curves whichever input moved; the saving for a lone parameter
  // applies to the linked function's plot only.
  auto curves = plot_construction_curves(proposed, *construction, request, budget);
  if (!curves) return std::unexpected(std::move(curves.error()));

  GeometryInputPreview preview;
  preview.request = request;
  // This is the version the gesture began from, not the proposed one, so the caller can match the
  // answer to the construction it holds.
  preview.construction_ref = requested_ref;
  preview.evaluated = std::move(*evaluated);
  preview.curves = std::move(*curves);
  preview.probe = std::move(linked->probe);
  preview.plot = std::move(linked->plot);
  return preview;
}

}  // namespace kelvra::app
