#pragma once

#include <set>
#include <string>

#include "core/errors.h"
#include "core/json/json_box.h"
#include "core/rational.h"
#include "core/sequences/sequence_expr.h"

namespace kelvra::core {

// The result of one evaluated sequence term, as a generic object (sorted
// keys) in a box: {status "exact", latex, approximation, value} for a value,
// or {status, diagnostic {code, message}} for a failure, the status named
// after the error's code.
JsonBox sequences_write_term_result(const MathOutcome<BoundedRational>& result);

// The names of the parameter nodes of the expression, in byte order, each
// once: the values the engine must ask for before it evaluates a term.
std::set<std::string> sequences_parameter_names(const SequenceExpr& expression);

}  // namespace kelvra::core
