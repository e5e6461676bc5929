#include "app/service/investigation_computation.h"

#include <utility>

#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

bool reply_is_partial(const json& reply) {
  const json* result = core::json_member(reply, "result");
  const std::string* status = result != nullptr ? core::json_text_member(*result, "status") : nullptr;
  return status != nullptr && *status == "partial";
}

}  // namespace

std::string investigation_fingerprint(const json& request, const json& inputs, std::string_view profile) {
  json arguments = request;
  if (arguments.is_object()) arguments.erase("requestId");
  return json{{"arguments", std::move(arguments)},
              {"inputs", inputs},
              {"profile", profile},
              {"version", kInvestigationAnswerVersion}}
      .dump();
}

Result<json> run_investigation_body(const InvestigationDomain& domain, const MathDocumentState& state,
                                    const json& request, core::ComputationBudget& budget,
                                    ComputationResultCache& cache) {
  auto inputs = domain.context(state, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  const std::string key = investigation_fingerprint(request, *inputs, domain.profile);
  if (auto charged = core::check_computation_budget(budget, 0); !charged) {
    return std::unexpected(math_error_to_app_error(charged.error()));
  }
  if (auto kept = cache.lock()) {
    if (auto found = (*kept)->find(key); found != (*kept)->end()) {
      json reply = found->second;
      reply["arguments"] = request;
      return reply;
    }
  }
  auto reply = domain.operation(state, request, budget);
  if (!reply) return reply;
  if (key.size() > kInvestigationFingerprintMaxBytes || (domain.recompute_partial && reply_is_partial(*reply))) {
    return reply;
  }
  if (auto kept = cache.lock()) {
    // Which entry goes is not a matter of correctness: the first of the
    // map's own order.
    if ((*kept)->size() >= kComputationResultCacheLimit && !(*kept)->contains(key)) (*kept)->erase((*kept)->begin());
    (*kept)->insert_or_assign(key, *reply);
  }
  return reply;
}

DomainComputationMember investigation_member(const InvestigationDomain& domain, std::string_view failure_message) {
  return DomainComputationMember{
      .in_progress_message = "This calculation is already running.",
      .failure_message = failure_message,
      .load = {},
      .compute = {},
      .bind = [&domain](StoreConnection& connection, const json& args,
                        NotebookService& service) -> Result<BoundDomainComputation> {
        auto loaded = domain.load(connection, args);
        if (!loaded) return std::unexpected(std::move(loaded.error()));
        // The body reads the request as loaded, not the arguments as sent.
        return BoundDomainComputation{.body = [&domain, loaded = std::move(*loaded), cache = service.result_cache](
                                                  const json&, core::ComputationBudget& budget) {
          return run_investigation_body(domain, loaded.state, loaded.request, budget, *cache);
        }};
      },
  };
}

}  // namespace kelvra::app
