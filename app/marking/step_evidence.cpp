#include "app/marking/step_evidence.h"

#include <utility>
#include <variant>
#include <vector>

#include "app/marking/cases_and_roots.h"
#include "app/marking/scratch_items.h"
#include "app/reading/written_lines.h"
#include "core/json/member.h"

namespace kelvra::app {

std::string recorded_step_outcome(const nlohmann::json& step) {
  const nlohmann::json& evidence = core::json_member_or_null(step, "evidence");
  if (!evidence.is_array() || evidence.empty()) return {};
  const std::string* outcome = core::json_text_member(evidence.front(), "outcome");
  return outcome != nullptr ? *outcome : std::string();
}

nlohmann::json recorded_step_conclusion(const nlohmann::json& step) {
  const nlohmann::json& conclusion = core::json_member_or_null(step, "conclusion");
  return {{"itemId", core::json_member_or_null(conclusion, "itemId")},
          {"versionId", core::json_member_or_null(conclusion, "id")}};
}

Task<Result<nlohmann::json>> record_step_evidence(const StepEvidenceRequest& request) {
  auto recorded =
      co_await append_working_step_and_read(request.context, request.premise, request.conclusion, request.relation);
  if (!recorded) co_return std::unexpected(std::move(recorded.error()));
  if (const auto* refused = std::get_if<RefusedStep>(&*recorded)) {
    // A full document is no inconsistency: the caller marks its line too long.
    if (refused->error.code == kDocumentLimitCode) co_return std::unexpected(refused->error);
    co_return std::unexpected(
        marking_inconsistent_error(request.line_index, request.line, request.asked, refused->error.code));
  }
  const nlohmann::json& step = std::get<RecordedStep>(*recorded).step;
  const std::string outcome = recorded_step_outcome(step);
  if (outcome != request.asked) {
    co_return std::unexpected(marking_inconsistent_error(request.line_index, request.line, request.asked, outcome));
  }
  co_return recorded_step_conclusion(step);
}

Task<Result<std::optional<FactorItems>>> save_factor_items(MarkerContext& context, std::string expression,
                                                           std::uint64_t line_index, std::uint64_t thread_index,
                                                           const nlohmann::json& source) {
  const std::vector<std::string> factors = read_zero_product_factors(expression);
  if (factors.empty()) co_return std::optional<FactorItems>();
  const nlohmann::json& items = core::json_member_or_null(scratch_document(context.scratch_state), "items");
  std::size_t room = kMarkerItemLimit;
  if (items.is_array()) room = items.size() > kMarkerItemLimit ? 0 : kMarkerItemLimit - items.size();
  // The scratch document never holds more than its limit of items.
  if (factors.size() > room) co_return std::optional<FactorItems>();

  FactorItems saved;
  for (const std::string& factor : factors) {
    auto accepted = co_await accept_scratch_expression(context, factor + "=0");
    if (!accepted) co_return std::unexpected(std::move(accepted.error()));
    if (const auto* item = std::get_if<ScratchItemAccepted>(&*accepted)) saved.factors.push_back(item->item);
  }
  if (saved.factors.empty()) co_return std::optional<FactorItems>();
  saved.source = source;
  saved.line_index = line_index;
  saved.thread_index = thread_index;
  co_return std::optional<FactorItems>(std::move(saved));
}

}  // namespace kelvra::app
