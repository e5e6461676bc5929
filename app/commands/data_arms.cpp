#include "app/commands/data_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/domain_computation_request.h"
#include "app/service/data_computation.h"
#include "app/service/domain_computations.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

}  // namespace

Task<CommandAnswer> read_data_rows_arm(ServiceHandle service, std::string, json args) {
  if (args.is_null()) args = json::object();
  if (!args.is_object()) co_return std::unexpected(invalid_request_error("Send the data request as an object."));
  args["operation"] = "data_rows";
  co_return co_await run_domain_computation(std::move(service), kDataOperationMember,
                                            read_domain_computation_request(std::move(args)));
}

}  // namespace kelvra::app
