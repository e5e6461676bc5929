#include "app/service/counting_commands.h"

#include <utility>

#include "app/foundation/counting/review.h"
#include "app/json/review_request.h"
#include "app/service/investigation_computation.h"
#include "app/store/domains/counting.h"

namespace kelvra::app {

Task<CommandAnswer> review_counting_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_investigation_review(std::move(service), std::move(args),
                                              read_review_request_then<review_counting_command>);
}

Task<CommandAnswer> read_counting_view_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await read_investigation_view(std::move(service), std::move(args), store_read_named_counting_view);
}

}  // namespace kelvra::app
