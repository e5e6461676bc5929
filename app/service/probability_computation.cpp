#include "app/service/probability_computation.h"

#include "app/foundation/probability/identity.h"
#include "app/foundation/probability/item.h"
#include "app/foundation/probability/operations.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

namespace {

constexpr InvestigationDomain kProbabilityDomain{
    .profile = kFiniteProbabilityProfileId,
    .context = load_probability_item_context,
    .operation = run_probability_operation,
    .recompute_partial = true,
};

}  // namespace

const DomainComputationMember kProbabilityOperationMember =
    investigation_member(kProbabilityDomain, "The probability calculation could not finish.");

}  // namespace kelvra::app
