/*
 * Runs counting operations by handing a request to the shared finite-item run together with one
 * table of counting callbacks. The table's fingerprint ties a page cursor to its view, and its
 * evaluate step lets the cursor's offset replace the request's before the engine is called. Two
 * predicates look at a request beforehand, through the same context lookup, and tell whether it is
 * a cheap count; they evaluate nothing and turn a failed lookup into false.
 */
#include "app/foundation/counting/operations.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "app/exact_inputs/value_expressions.h"
#include "app/finite_items/counting_item.h"
#include "app/finite_items/counting_parameters.h"
#include "app/identity/counting.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "core/counting/entry.h"
#include "core/counting/specification_json.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/sha256.h"

namespace kelvra::app {

// The request's count and offset stay out of the view, so the page size or position may change
// between pages while the cursor still fits; another node, prefix or operation yields a different
// hash.
Result<std::string> counting_view_fingerprint(const Item& item, const nlohmann::json& written_context,
                                              std::string_view operation, const ItemRequest& request) {
  nlohmann::json view = nlohmann::json::object();
  view["context"] = written_context;
  view["item"] = core::write_json_value(item_ref_of_version(item));
  view["nodeId"] = request.node_id;
  view["operation"] = std::string(operation);
  view["prefix"] = request.prefix;
  view["version"] = 1;
  // Depth is checked before printing, since the prefix comes from the request; whatever the check
  // reports is answered as invalid_data.
  if (auto nesting = require_json_nesting_limit(view); !nesting) return std::unexpected(invalid_data_error());
  return core::sha256_hex(core::print_json_value(view));
}

namespace {

// A counting item keeps no specification in its workspace: it is read each
// time.
Result<std::shared_ptr<const core::CountingSpecification>> read_shared_counting_specification(const MathDocumentState&,
                                                                                              const Item& item) {
  auto specification = read_counting_item_specification(item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  return std::make_shared<const core::CountingSpecification>(std::move(*specification));
}

// True when no choice of the tree is constrained, however deep: the
// specification's own limits bound the depth (kCountingChoiceDepthLimit).
bool counts_by_rules(const core::Choice& choice) {
  // One constrained choice anywhere decides the whole tree: a product of a plain part and a
  // constrained part gives false, because all_of stops at the second.
  if (std::holds_alternative<core::choice::Constrained>(choice)) return false;
  // Stays null for a choice that is neither a product nor a tagged union; such a leaf has no parts
  // to check and counts by rules.
  const std::vector<core::Part>* parts = nullptr;
  if (const auto* product = std::get_if<core::choice::Product>(&choice)) parts = &product->parts;
  if (const auto* tagged = std::get_if<core::choice::TaggedUnion>(&choice)) parts = &tagged->alternatives;
  return parts == nullptr ||
         std::ranges::all_of(*parts, [](const core::Part& part) { return counts_by_rules(part.choice); });
}

}  // namespace

const FiniteItemFamily<CountingContext, core::CountingSpecification>& counting_item_family() {
  // Built once on first use and kept until the program ends, so the returned reference may be
  // held.
  static const FiniteItemFamily<CountingContext, core::CountingSpecification> family{
      .find_context = find_item_counting_context,
      .read_specification = read_shared_counting_specification,
      .evaluate_inputs = evaluate_counting_inputs,
      .evaluate_input_values = evaluate_counting_inputs,
      .load_captured_context = load_counting_item_context,
      .write_context = wire_write_counting_context_value,
      .available_views = [] {
        return std::vector<std::string>{"model", "outcomes", "reasoning", "working", "connections"};
      },
      .profile_id = kFiniteCountingProfileId,
      .fingerprint = counting_view_fingerprint,
      .evaluate =
          [](const core::CountingSpecification& specification, const nlohmann::json& values,
             std::string_view operation, const ItemRequest& request,
             const std::optional<std::optional<std::string>>& offset, core::ComputationBudget& budget) {
            core::CountingArguments arguments = request.counting_arguments;
            // Two levels of optional: an empty outer one means no cursor, and the request's offset
            // stands; a present outer one with nothing inside means a cursor without an offset,
            // which clears the request's. With offset 4 in the request and such a cursor, paging
            // starts from the beginning again.
            if (offset) arguments.offset = *offset;
            return core::counting_evaluate_operation(specification, values, operation, arguments, budget);
          },
      .other_view_message = "This cursor belongs to another captured counting view.",
      .limit_message = kCountingResultLimitMessage,
  };
  return family;
}

Result<ItemOperationAnswer> run_counting_operation(const MathDocumentState& workspace, const ItemRequest& request,
                                                   core::ComputationBudget& budget) {
  return run_finite_item_operation(workspace, request, budget, counting_item_family());
}

Result<ItemOperationAnswer> run_counting_operation_on_inputs(const MathDocumentState& workspace,
                                                             const ItemRequest& request, InvestigationInputs inputs,
                                                             core::ComputationBudget& budget) {
  return run_finite_item_operation(workspace, request, budget, counting_item_family(), std::move(inputs));
}

namespace {

// Whether the request is a count by its rules on a context without a linked
// group, and, when `typed_only`, with each parameter typed.
bool counts_short(const MathDocumentState& workspace, const ItemRequest& request, bool typed_only) {
  if (request.operation != "counting_count") return false;
  auto item = find_document_item(workspace, request);
  if (!item) return false;
  auto context = find_item_counting_context(workspace, **item);
  // A linked group is evaluated whole, whichever parameters it binds.
  if (!context || (*context)->scalar_scope) return false;
  // An item without bindings passes, as all_of holds on an empty list.
  if (typed_only && !std::ranges::all_of((*context)->bindings, [](const CountingInputBinding& binding) {
        return std::holds_alternative<binding::Local>(binding.binding);
      })) {
    return false;
  }
  auto specification = read_counting_item_specification(**item);
  // A specification that does not read gives false too, leaving the operation itself to report the
  // error.
  return specification && counts_by_rules(specification->root);
}

}  // namespace

bool counting_operation_runs_short(const MathDocumentState& workspace, const ItemRequest& request) {
  // Parameters bound to something other than a typed value are still accepted here.
  return counts_short(workspace, request, false);
}

bool counting_operation_reads_item_alone(const MathDocumentState& workspace, const ItemRequest& request) {
  return counts_short(workspace, request, true);
}

}  // namespace kelvra::app
