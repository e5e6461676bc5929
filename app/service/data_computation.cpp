#include "app/service/data_computation.h"

#include <utility>

#include "app/foundation/data/operations.h"
#include "app/foundation/data/views.h"
#include "app/identity/data.h"
#include "app/service/investigation_computation.h"
#include "app/store/domains/data.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

constexpr InvestigationDomain kDataDomain{
    .profile = kFiniteDataProfileId,
    .context = read_data_request_then<build_captured_data_context>,
    .operation = read_data_request_then<run_data_operation>,
    .recompute_partial = true,
    .load = load_data_request,
};

}  // namespace

Result<InvestigationRequest> load_data_request(StoreConnection& connection, const json& args) {
  auto review = store_load_data_item_review(connection, args);
  if (!review) return std::unexpected(std::move(review.error()));
  return InvestigationRequest{.state = std::move(review->state), .request = args, .inputs = nullptr};
}

const DomainComputationMember kDataOperationMember =
    investigation_member(kDataDomain, "The data calculation could not finish.");

Task<CommandAnswer> read_data_rows_arm(ServiceHandle service, std::string, json args) {
  if (args.is_null()) args = json::object();
  if (!args.is_object()) co_return std::unexpected(invalid_request_error("Send the data request as an object."));
  args["operation"] = "data_rows";
  co_return co_await run_domain_computation(std::move(service), kDataOperationMember, std::move(args));
}

Task<CommandAnswer> read_data_item_arm(ServiceHandle service, std::string, json args) {
  co_return co_await read_investigation_item(std::move(service), std::move(args),
                                             read_data_request_then<read_data_item_view>, "Choose a Data item.",
                                             load_data_request);
}

}  // namespace kelvra::app
