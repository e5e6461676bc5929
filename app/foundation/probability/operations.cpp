#include "app/foundation/probability/operations.h"

#include <utility>

#include "app/foundation/geometry/value_expressions.h"
#include "app/foundation/probability/inputs.h"
#include "app/foundation/probability/item.h"
#include "core/json/format.h"
#include "core/probability/entry.h"
#include "core/probability/specification_json.h"
#include "core/text/sha256.h"

namespace kelvra::app {

Result<std::string> probability_view_fingerprint(const ProbabilityContext& context, const nlohmann::json& request) {
  // Paging members move within one view; every other member names it.
  nlohmann::json paged = request;
  if (paged.is_object()) {
    for (const char* member : {"requestId", "cursor", "offset"}) paged.erase(member);
  }
  nlohmann::json view = nlohmann::json::object();
  view["context"] = wire_write_probability_context_value(context);
  view["request"] = std::move(paged);
  view["version"] = 1;
  if (auto nesting = require_json_nesting_limit(view); !nesting) return std::unexpected(invalid_data_error());
  return core::sha256_hex(core::print_json_value(view));
}

const FiniteItemFamily<ProbabilityContext, core::ProbabilitySpecification>& probability_item_family() {
  static const FiniteItemFamily<ProbabilityContext, core::ProbabilitySpecification> family{
      .find_context = find_item_probability_context,
      .read_specification = read_probability_item_specification,
      .evaluate_inputs = evaluate_probability_inputs,
      .load_captured_context = load_probability_item_context,
      .write_context = wire_write_probability_context_value,
      .write_specification = core::wire_write_probability_specification_value,
      .available_views =
          [] {
            return nlohmann::json::array(
                {"model", "space", "events", "distribution", "trials", "working", "connections"});
          },
      .profile = probability_profile_value,
      // The view is the context and the request; the item and operation are
      // members of the request.
      .fingerprint = [](const Item&, const ProbabilityContext& context, std::string_view,
                        const nlohmann::json& request) { return probability_view_fingerprint(context, request); },
      .evaluate = core::probability_evaluate_operation,
      .other_view_message = "This cursor belongs to another captured probability view.",
      .limit_message = kProbabilityResultLimitMessage,
  };
  return family;
}

Result<nlohmann::json> run_probability_operation(const MathDocumentState& workspace, const nlohmann::json& request,
                                                 core::ComputationBudget& budget) {
  return run_finite_item_operation(workspace, request, budget, probability_item_family());
}

}  // namespace kelvra::app
