/*
 * Gathers the loading, running and collecting functions for finite counting in one
 * InvestigationDomain, and makes from it the member through which counting operations are
 * computed.
 */
#include "app/service/counting_computation.h"

#include "app/finite_items/counting_item.h"
#include "app/foundation/counting/operations.h"
#include "app/identity/counting.h"
#include "app/service/investigation_computation.h"
#include "app/store/domains/counting.h"

namespace kelvra::app {

namespace {

// recompute_partial makes a count that stopped at a limit be worked out again for each request,
// not kept in the result cache.
constexpr InvestigationDomain kCountingDomain{
    .profile = kFiniteCountingProfileId,
    .context = load_counting_item_context,
    .operation = run_counting_operation,
    .recompute_partial = true,
    .operation_on_inputs = run_counting_operation_on_inputs,
    .context_table = "counting_contexts",
    .runs_short = counting_operation_runs_short,
    .collect_item = CountingStore::collect_item_context,
    .reads_item_alone = counting_operation_reads_item_alone,
};

}  // namespace

const DomainComputationMember kCountingOperationMember =
    investigation_member(kCountingDomain, "The counting calculation could not finish.");

}  // namespace kelvra::app
