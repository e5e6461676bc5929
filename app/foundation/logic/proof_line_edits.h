#pragma once

// A line of a logic proof is a working step whose conclusion is the formula
// item it asserts and whose `logic` evidence says where it stands (proof,
// block, line identity across versions) and how it is justified (citations,
// subproofs, the rule's arguments). A line is appended at the end of a block
// or revised in its place; either way it gets a new formula item version and
// a new working step. Whether it follows by its rule is the checker's
// business later: a line whose text or term does not read is still stored.

#include "app/errors.h"
#include "app/foundation/logic/proof_edit_actions.h"

namespace kelvra::app {

// "appendLine" (no step id) or "reviseLine" (the step id of a line of the
// block's own entries). A revised line keeps its place and its line id; its
// formula item continues the old one when that can be found. The lines
// resting on it, directly or through one another, are copied onto new steps
// citing the new ids, so they stand as they stood; the goal follows a copied
// line, and revising the goal line itself clears the goal.
Result<void> edit_proof_line(ProofEdit& edit, const proof_edit::LineEdit& line);

}  // namespace kelvra::app
