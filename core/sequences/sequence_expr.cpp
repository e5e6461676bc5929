#include "core/sequences/sequence_expr.h"

#include <utility>

namespace kelvra::core {

SequenceExpr sequences_make_add(SequenceExpr left, SequenceExpr right) {
  return sequence_expr::Add{std::move(left), std::move(right)};
}

SequenceExpr sequences_make_multiply(SequenceExpr left, SequenceExpr right) {
  return sequence_expr::Multiply{std::move(left), std::move(right)};
}

}  // namespace kelvra::core
