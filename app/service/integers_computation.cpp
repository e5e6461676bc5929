/*
 * Describes the integer domain to the shared investigation code and builds from it the member that
 * runs integer operations.
 */
#include "app/service/integers_computation.h"

#include "app/foundation/integers/investigations.h"
#include "app/identity/integers.h"
#include "app/service/investigation_computation.h"
#include "app/store/domains/integers.h"

namespace kelvra::app {

namespace {

// One predicate serves runs_short and reads_item_alone, so a request loaded with its item alone is
// also answered without being handed over.
constexpr InvestigationDomain kIntegerDomain{
    .profile = kIntegerNumberTheoryProfileId,
    .context = load_integer_item_context,
    .operation = run_integer_operation,
    .recompute_partial = true,
    .operation_on_inputs = run_integer_operation_on_inputs,
    .context_table = "integer_contexts",
    .runs_short = integer_operation_runs_short,
    // The short Euclid rows read only their item and its typed inputs.
    .collect_item = IntegerStore::collect_item_context,
    .reads_item_alone = integer_operation_runs_short,
};

}  // namespace

// The member's bind holds a reference to kIntegerDomain, which must therefore have static
// lifetime.
const DomainComputationMember kIntegerOperationMember =
    investigation_member(kIntegerDomain, "The integer calculation could not finish.");

}  // namespace kelvra::app
