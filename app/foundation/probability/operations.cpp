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

Result<std::string> probability_view_fingerprint(const nlohmann::json& written_context, const nlohmann::json& request) {
  // Paging members move within one view; every other member names it.
  nlohmann::json paged = request;
  if (paged.is_object()) {
    for (const char* member : {"requestId", "cursor", "offset"}) paged.erase(member);
  }
  // The view's members sit one level inside it. The context is large (a
  // binding per input), so the view's text is put together from its
  // members' texts, in sorted key order, rather than from a copy of it.
  constexpr std::size_t kViewMemberDepth = 1;
  if (!require_json_nesting_limit(written_context, kViewMemberDepth) ||
      !require_json_nesting_limit(paged, kViewMemberDepth)) {
    return std::unexpected(invalid_data_error());
  }
  std::string text = "{\"context\":";
  text += core::print_json_value(written_context);
  text += ",\"request\":";
  text += core::print_json_value(paged);
  text += ",\"version\":1}";
  return core::sha256_hex(text);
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
      .fingerprint = [](const Item&, const nlohmann::json& written_context, std::string_view,
                        const nlohmann::json& request) { return probability_view_fingerprint(written_context, request); },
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
