#pragma once

// The carry-up task: carries the open account's store from this device up
// to the account, from beginning to end, in one run. It asks first when the
// store was brought into the account folder before the account existed,
// sends the store up, checks that nothing was written to it meanwhile,
// closes it and sets it aside under the carried mark, links the device's
// page readings to their notebooks at the service and reports each stage
// as a "carry" or "carried" event. It keeps nothing between runs.

#include <string_view>

#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

inline constexpr std::string_view kCarryStoreChanged = "The store changed while it was carried up.";

// One run, started by start_carry_up, which clears the carrying flag when it
// ends. A failed transfer holds the flag for the service's failure hold
// first, so that commands arriving meanwhile are refused, not carried again.
Task<void> run_carry_up(ServiceHandle service);

}  // namespace kelvra::app
