#include "app/foundation/probability/operations.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_inputs.h"
#include "app/finite_items/probability_item.h"
#include "app/identity/probability.h"
#include "core/json/format.h"
#include "core/json/parse.h"
#include "core/probability/entry.h"
#include "core/probability/specification_json.h"
#include "core/text/sha256.h"

namespace kelvra::app {

namespace {

// A digest of a text that arrives in pieces.
class Sha256TextSink final : public core::JsonTextSink {
 public:
  void take(std::string_view piece) override {
    digest_.add(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
  }
  std::string finish() { return digest_.finish(); }

 private:
  core::Sha256Stream digest_;
};

}  // namespace

Result<std::string> probability_view_fingerprint(const nlohmann::json& written_context, const ItemRequest& request) {
  // Paging members move within one view; every other member names it.
  nlohmann::json paged = request.as_received();
  if (paged.is_object()) {
    for (const char* member : {"requestId", "cursor", "offset"}) paged.erase(member);
  }
  // The view's members sit one level inside it, so they may nest one level
  // less than a stored text. The context is large (a binding per input): the
  // view's text is digested as it is written, its members' texts in sorted
  // key order, rather than held whole or put together from a copy of it.
  constexpr std::size_t kViewMemberMaxDepth = core::kJsonMaxDepth - 1;
  Sha256TextSink digest;
  digest.take("{\"context\":");
  if (!core::stream_json_value_within_depth(written_context, kViewMemberMaxDepth, digest)) {
    return std::unexpected(invalid_data_error());
  }
  digest.take(",\"request\":");
  if (!core::stream_json_value_within_depth(paged, kViewMemberMaxDepth, digest)) {
    return std::unexpected(invalid_data_error());
  }
  digest.take(",\"version\":1}");
  return digest.finish();
}

const FiniteItemFamily<ProbabilityContext, core::ProbabilitySpecification, core::ProbabilityInputs>&
probability_item_family() {
  static const FiniteItemFamily<ProbabilityContext, core::ProbabilitySpecification, core::ProbabilityInputs> family{
      .find_context = find_item_probability_context,
      .read_specification = find_probability_item_specification,
      .evaluate_inputs = evaluate_probability_inputs,
      .evaluate_input_values = evaluate_probability_input_values,
      .load_captured_context = load_probability_item_context,
      .write_context = wire_write_probability_context_value,
      .available_views =
          [] {
            return std::vector<std::string>{"model",  "space",   "events",     "distribution",
                                            "trials", "working", "connections"};
          },
      .profile_id = kFiniteProbabilityProfileId,
      // The view is the context and the request; the item and operation are
      // members of the request.
      .fingerprint = [](const Item&, const nlohmann::json& written_context, std::string_view,
                        const ItemRequest& request) { return probability_view_fingerprint(written_context, request); },
      // The specification comes from read_probability_item_specification,
      // which checked it.
      .evaluate =
          [](const core::ProbabilitySpecification& specification, const core::ProbabilityInputs& values,
             std::string_view operation, const ItemRequest& request,
             const std::optional<std::optional<std::string>>& offset, core::ComputationBudget& budget) {
            core::ProbabilityArguments arguments = request.probability_arguments;
            if (offset) arguments.counting.offset = *offset;
            return core::probability_evaluate_checked_operation(specification, values, operation, arguments, budget);
          },
      .other_view_message = "This cursor belongs to another captured probability view.",
      .limit_message = kProbabilityResultLimitMessage,
  };
  return family;
}

Result<ItemOperationAnswer> run_probability_operation(const MathDocumentState& workspace, const ItemRequest& request,
                                                      core::ComputationBudget& budget) {
  return run_finite_item_operation(workspace, request, budget, probability_item_family());
}

Result<ItemOperationAnswer> run_probability_operation_on_inputs(const MathDocumentState& workspace,
                                                                const ItemRequest& request, InvestigationInputs inputs,
                                                                core::ComputationBudget& budget) {
  return run_finite_item_operation(workspace, request, budget, probability_item_family(), std::move(inputs));
}

}  // namespace kelvra::app
