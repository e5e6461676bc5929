#pragma once

// check_identity's judgement of a line, a point or a graph when the item
// has no evaluation: a line weighed at a point ("on"), a point under a line
// ("through"), a relation at a system's one solution ("implies") and two
// equations in x and y as one graph ("graph"). Everything is decided by exact
// arithmetic on the read items; a wrong relation is shown by a point.

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/operations/identity_checks.h"
#include "app/operations/operation_record.h"
#include "core/notation.h"

namespace kelvra::app {

// Takes the relation (absent: "equivalent") and the required text
// conclusion of `arguments`, and answers true when it wrote an outcome
// into the record; false when it declined, with a diagnostic that says why
// or with nothing written (no conclusion text, a rule that is not null, a
// relation it does not judge, a system without exactly one solution). Each
// check runs under a two-second budget of its own. Errors are those of
// reading the item's meaning, solving a pair and evaluating at a point.
Result<bool> check_identity_without_evaluation(const Item& item, const Context& context,
                                               const IdentityArguments& arguments, OperationRecord& record,
                                               const core::Notation& notation);

}  // namespace kelvra::app
