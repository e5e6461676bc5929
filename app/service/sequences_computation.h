#pragma once

// The tracked computation of the sequence workspace: an operation or a
// formula check on a sequence item (run_math_operation with the profile
// "rational-sequences-v1", or on an item of the sequence family). The review
// input is loaded under the store lock; the operation runs on a blocking
// worker once a permit is free, and an equal earlier reply over the same
// inputs is answered from the service's cache, a partial one included.

#include "app/service/domain_computations.h"

namespace kelvra::app {

extern const DomainComputationMember kSequenceOperationMember;

}  // namespace kelvra::app
