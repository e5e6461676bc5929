/*
 * Describes the integer domain to the shared investigation computation, which builds the tracked
 * member for integer operations from it.
 */
#include "app/service/integer_computation.h"

#include "app/foundation/integers/investigations.h"
#include "app/identity/integers.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

namespace {

constexpr InvestigationDomain kIntegerDomain{
    .profile = kIntegerNumberTheoryProfileId,
    .context = read_item_request_then<load_integer_item_context>,
    .operation = read_item_request_then<run_integer_operation>,
    .recompute_partial = true,
    .operation_on_inputs = read_item_request_then<run_integer_operation_on_inputs>,
};

}  // namespace

// Built at program start. `kIntegerDomain` is constexpr and so already has its value by then.
const DomainComputationMember kIntegerOperationMember =
    investigation_member(kIntegerDomain, "The integer calculation could not finish.");

}  // namespace kelvra::app
