#pragma once

// Plain sequence expressions for tests that build their trees node by node:
// whole constants and the index n, made by the shared builders.

#include <cstdint>

#include "core/sequences/sequence_expr.h"
#include "core/sequences/testing/proof_exprs.h"

namespace kelvra::core::sequence_testing {

using test_support::seq::spec_of;

inline SequenceExpr whole(std::int64_t value) { return test_support::seq::E(value).x; }
inline SequenceExpr n() { return test_support::seq::idx().x; }

}  // namespace kelvra::core::sequence_testing
