#pragma once

// One integer copied out of another item's calculation into an input of a
// proposed integer item: the calculation is run again on the current
// version of its item, the cell its path names must be an exact integer,
// and the record of where it came from travels with the input.

#include <cstddef>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/integers_review_request.h"

namespace kelvra::app {

// Longest path into a copied calculation's answer: it names one cell.
inline constexpr std::size_t kIntegerCopiedValuePathMaxBytes = 512;

// `source` is the review's `sourceValue` {item, operationArguments,
// resultValuePath}, read with the review's arguments. The item's runner is chosen by its family: probability,
// counting and sequence items through their family's route, function items
// (scalar-v1 version 3), connected items (version 2) and integer items with
// their own runners under a fresh budget, any other item with the
// registered operations. Refusals in order: the item's lookup;
// "Copy a value from the current source item."; "Supply the calculation
// that produced the selected value."; the runner's; "Missing
// resultValuePath."; "Choose a bounded exact result path."; "The selected
// value is absent from this calculation."; "Choose an exact rational result
// cell."; "The selected value is not an integer."; integer_required.
Result<CopiedIntegerOrigin> copy_integer_from_calculation(const MathDocumentState& workspace,
                                                         const IntegerCopySource& source);

}  // namespace kelvra::app
