#pragma once

// The tracked computation of connected algebra: run_math_operation on a
// group or a saved system (arguments naming a `scope` or a `system`, or the
// profile "connected-algebra-v1"). The snapshot is the document's items and
// contexts as the registered operations read them, with its groups and
// systems; the operation runs on a blocking worker under the request's id,
// and its answer is never kept.

#include "app/service/domain_computations.h"

namespace kelvra::app {

// The member of the tracked-computation frame: the row of the profile
// "connected-algebra-v1".
extern const DomainComputationMember kConnectedOperationMember;

}  // namespace kelvra::app
