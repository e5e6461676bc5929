#pragma once

// The tracked computation of the Numbers workspace: an operation on an
// integer item (run_math_operation with the profile
// "integer-number-theory-v1", or on an item of the integer family). The
// review input is loaded under the store lock; the operation runs on a
// blocking worker once a permit is free, and an equal earlier reply over the
// same inputs is answered from the service's cache unless it was partial.

#include "app/service/domain_computations.h"

namespace kelvra::app {

extern const DomainComputationMember kIntegerOperationMember;

}  // namespace kelvra::app
