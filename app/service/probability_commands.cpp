#include "app/service/probability_commands.h"

#include <utility>

#include "app/foundation/probability/copies.h"
#include "app/foundation/probability/review.h"
#include "app/json/review_request.h"
#include "app/service/investigation_computation.h"
#include "app/store/view_investigation.h"

namespace kelvra::app {

Task<CommandAnswer> review_probability_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_investigation_review(std::move(service), std::move(args),
                                              read_review_request_then<review_probability_command>);
}

Task<CommandAnswer> prepare_probability_copy_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_investigation_review(std::move(service), std::move(args),
                                              read_item_request_then<build_probability_copy>);
}

Task<CommandAnswer> read_probability_view_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await read_investigation_view(std::move(service), std::move(args),
                                             store_read_probability_view_checked);
}

}  // namespace kelvra::app
