/*
 * Assembles the state of one integer item by finding the item, its recorded context and its
 * specification, then resolving values and loading the captured inputs. Failures take two paths: a
 * missing item, context or snapshot ends the call, while an unreadable specification or unresolved
 * values are reported inside the state. The selection context is built on top of that state, with
 * the integer operation runner passed in for selections that need a rerun.
 */
#include "app/foundation/integers/state.h"

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/integers/investigations.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_inputs.h"
#include "app/json/errors_json.h"
#include "app/json/integers_json.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The views the integer workspace opens on a readable item, in tab order.
std::vector<std::string> integer_available_views() {
  return {"numbers", "factors", "euclid", "remainders", "working", "connections"};
}

}  // namespace

Result<IntegerItemState> read_integer_item_state(const MathDocumentState& workspace, const ItemRequest& request) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_integer_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto specification = read_integer_item_specification(**item);
  if (!specification) {
    // The members not set here keep their defaults, so a reader of the state must allow for absent
    // inputs, values and specification.
    IntegerItemState unreadable;
    unreadable.capability = unreadable_item_capability(std::move(specification.error()));
    unreadable.context = **context;
    unreadable.item = **item;
    unreadable.notation = (*item)->authored_text;
    return unreadable;
  }

  core::ComputationBudget budget = core::start_computation_budget();
  auto values = resolve_integer_input_values(workspace, **context, budget);
  std::optional<AppError> blocking;
  if (values) {
    blocking = (*item)->interpretation_diagnostic;
  } else {
    // The error is moved out before `values` is overwritten, which destroys it. The empty values
    // then make the dereference in the final return valid.
    blocking = std::move(values.error());
    values = IntegerInputValues();
  }
  auto inputs = load_integer_item_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));

  std::string notation = integer_inputs_latex(*specification, **context);
  // The notation is built beforehand because the specification is moved away here. The document is
  // tested before its items are read, so a workspace without one gives false.
  return IntegerItemState{
      .capability = readable_item_capability(std::move(blocking), integer_available_views()),
      .context = **context,
      .dependencies_current = workspace.document && refs_contain(**item, workspace.document->items),
      .inputs = InvestigationInputs{.value = std::move(*inputs), .text = {}},
      .item = **item,
      .notation = std::move(notation),
      .specification = std::move(*specification),
      .values = std::move(*values)};
}

Result<nlohmann::json> read_integer_selection_context(const MathDocumentState& workspace, const ItemRequest& request,
                                                      const std::optional<nlohmann::json>& selection) {
  auto state = read_integer_item_state(workspace, request);
  if (!state) return std::unexpected(std::move(state.error()));
  // An item whose state is merely unavailable still gets here; just a failed lookup or snapshot
  // has returned above.
  return write_linked_selection_context(workspace, request, *state, selection,
                                        {kAcceptedIntegersState, "input", "inputId", run_integer_operation});
}

}  // namespace kelvra::app
