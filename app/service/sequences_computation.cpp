#include "app/service/sequences_computation.h"

#include "app/foundation/sequences/sequence_items.h"
#include "app/identity/sequences.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

namespace {

constexpr InvestigationDomain kSequenceDomain{
    .profile = kRationalSequencesProfileId,
    .context = load_sequence_item_context,
    .operation = run_sequence_operation,
    .recompute_partial = false,
};

}  // namespace

const DomainComputationMember kSequenceOperationMember =
    investigation_member(kSequenceDomain, "The sequence calculation could not finish.");

}  // namespace kelvra::app
