#include "app/foundation/counting/operations.h"

#include <utility>

#include "app/foundation/connected/linked_inputs.h"
#include "app/foundation/counting/item.h"
#include "app/foundation/counting/parameters.h"
#include "app/foundation/geometry/request_inputs.h"
#include "app/foundation/geometry/value_expressions.h"
#include "app/foundation/glue.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "core/counting/entry.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/sha256.h"

namespace kelvra::app {

Result<std::string> counting_view_fingerprint(const Item& item, const CountingContext& context,
                                              std::string_view operation, const nlohmann::json& request) {
  nlohmann::json view = nlohmann::json::object();
  view["context"] = wire_write_counting_context_value(context);
  view["item"] = core::write_json_value(item_ref_of_version(item));
  view["nodeId"] = core::json_member_or_null(request, "nodeId");
  view["operation"] = std::string(operation);
  view["prefix"] = core::json_member_or_null(request, "prefix");
  view["version"] = 1;
  if (auto nesting = require_json_nesting_limit(view); !nesting) return std::unexpected(invalid_data_error());
  return core::sha256_hex(core::print_json_value(view));
}

Result<nlohmann::json> run_counting_operation(const MathDocumentState& workspace, const nlohmann::json& request,
                                              core::ComputationBudget& budget) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  if ((*item)->interpretation_diagnostic && !item_marked_group_removed(**item)) {
    return std::unexpected(*(*item)->interpretation_diagnostic);
  }
  auto specification = read_counting_item_specification(**item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto context = find_item_counting_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto values = evaluate_counting_inputs(workspace, **context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  if (auto named = check_requested_context_id(request, (*context)->id); !named) {
    return std::unexpected(std::move(named.error()));
  }
  auto operation = require_text_field(request, "operation");
  if (!operation) return std::unexpected(std::move(operation.error()));
  auto fingerprint = counting_view_fingerprint(**item, **context, *operation, request);
  if (!fingerprint) return std::unexpected(std::move(fingerprint.error()));

  nlohmann::json arguments = request;
  if (const nlohmann::json& cursor = core::json_member_or_null(request, "cursor"); !cursor.is_null()) {
    const std::string* bound = core::json_text_member(cursor, "fingerprint");
    if (bound == nullptr || *bound != *fingerprint) {
      return std::unexpected(invalid_request_error("This cursor belongs to another captured counting view."));
    }
    arguments["offset"] = core::json_member_or_null(cursor, "offset");
  }
  auto result = core::counting_evaluate_operation(*specification, *values, *operation, arguments, budget);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  if (const auto next = result->find("nextCursor"); next != result->end() && next->is_object()) {
    (*next)["fingerprint"] = *fingerprint;
  }
  if (!linked_result_is_partial(*result)) {
    if (auto checked = core::check_computation_budget(budget, 0); !checked) {
      return std::unexpected(math_error_to_app_error(checked.error()));
    }
  }
  auto inputs = load_counting_item_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  return check_response_size(write_linked_operation_answer(request, std::move(*inputs), std::move(*operation),
                                                           counting_profile_value(), std::move(*result)),
                             kCountingResultLimitMessage);
}

}  // namespace kelvra::app
