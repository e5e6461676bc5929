#pragma once

// check_identity's "equivalent" relation when the item has no evaluation:
// the item and the conclusion, with the context's given values put in, are
// compared as two lines of working by the exact line comparison. A wrong
// conclusion is shown by values where the two differ or by a solution one
// has and the other lacks.

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/operations/identity_checks.h"
#include "app/operations/operation_record.h"
#include "core/comparison/line_comparison.h"
#include "core/notation.h"

namespace kelvra::app {

// Of `arguments` it takes the text conclusion, the interval (a
// periodic-solution interval as the student wrote it, or a condition on the
// letter as core::read_letter_condition reads it, within which both lines
// are compared) and the answer flag
// (true: the conclusion is compared as the answer). True when an outcome was
// written; false when it declined, with a diagnostic that says why (the
// conclusion does not read, it brings a letter the context does not know,
// the comparison is unavailable) or with nothing written (no conclusion
// text, a comparison that does not decide). The comparison runs under a
// two-second budget of its own. Errors are those of reading the given
// values and the item's meaning.
Result<bool> compare_equations_without_evaluation(const Item& item, const Context& context,
                                                  const IdentityArguments& arguments, OperationRecord& record,
                                                  const core::Notation& notation);

// The record of a comparison that refuted the proposed equivalence, as the
// check writes it: outcome "refuted", the method ("counterexample", or
// "exactSolutionSetComparison" for a root or a solution one line has and the
// other lacks) and the witness.
void record_refuted_comparison(OperationRecord& record, const core::LineWitness& witness);

}  // namespace kelvra::app
