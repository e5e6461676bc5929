#pragma once

// Which node of the current math document depends on which: the scalar
// items of its algebra groups, the objects of its constructions and its
// function items share one key space (item ids). The graph is what the
// person sees as a function's or construction's connections, and the check
// that refuses a document whose dependencies form a cycle.

#include <map>
#include <string>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_answers.h"
#include "core/budget.h"
#include "core/json/codec.h"

namespace kelvra::app {

// The graph is a ConnectionGraph (app/json/geometry_answers.h).

// A cycle answers definition_cycle "Dependency cycle: …." naming
// the chain by the nodes' labels; every other failure (a group, member or
// payload that does not read, a construction the engine refuses, the
// budget) passes through unchanged. With no current document both maps are
// empty.
Result<ConnectionGraph> build_connection_graph(const MathDocumentState& state, core::ComputationBudget& budget);

}  // namespace kelvra::app
