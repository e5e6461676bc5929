#pragma once

// The expression tree of a sequence's terms: exact constants, the index, named
// parameters, earlier terms of a recurrence and the four operations with
// whole powers. Each node owns its children; trees are copied deeply and
// compared structurally, like Expr.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

struct SequenceExpr;

namespace sequence_expr {
struct Rational;
struct Index;
struct Parameter;
struct Previous;
struct Negate;
struct Add;
struct Multiply;
struct Divide;
struct IntegerPower;
}  // namespace sequence_expr

template <typename U>
struct BoxAccepts<SequenceExpr, U>
    : std::bool_constant<
          std::is_same_v<U, sequence_expr::Rational> || std::is_same_v<U, sequence_expr::Index> ||
          std::is_same_v<U, sequence_expr::Parameter> || std::is_same_v<U, sequence_expr::Previous> ||
          std::is_same_v<U, sequence_expr::Negate> || std::is_same_v<U, sequence_expr::Add> ||
          std::is_same_v<U, sequence_expr::Multiply> || std::is_same_v<U, sequence_expr::Divide> ||
          std::is_same_v<U, sequence_expr::IntegerPower>> {};

// The variants, in their wire order (tag key "kind": "rational", "index",
// "parameter", "previous", "negate", "add", "multiply", "divide",
// "integerPower").
namespace sequence_expr {

struct Rational {
  BoundedRational value;
  friend bool operator==(const Rational&, const Rational&) = default;
};
// The bound index; `id` is its declared name.
struct Index {
  std::string id;
  friend bool operator==(const Index&, const Index&) = default;
};
// A value supplied from outside the definition, by name.
struct Parameter {
  std::string id;
  friend bool operator==(const Parameter&, const Parameter&) = default;
};
// The term `offset` places before the one being computed (1: the one just
// before).
struct Previous {
  std::uint64_t offset = 0;
  friend bool operator==(const Previous&, const Previous&) = default;
};
struct Negate {
  Box<SequenceExpr> value;
  friend bool operator==(const Negate&, const Negate&) = default;
};
struct Add {
  Box<SequenceExpr> left;
  Box<SequenceExpr> right;
  friend bool operator==(const Add&, const Add&) = default;
};
struct Multiply {
  Box<SequenceExpr> left;
  Box<SequenceExpr> right;
  friend bool operator==(const Multiply&, const Multiply&) = default;
};
struct Divide {
  Box<SequenceExpr> left;
  Box<SequenceExpr> right;
  friend bool operator==(const Divide&, const Divide&) = default;
};
// The exponent must come out a whole number when evaluated.
struct IntegerPower {
  Box<SequenceExpr> base;
  Box<SequenceExpr> exponent;
  friend bool operator==(const IntegerPower&, const IntegerPower&) = default;
};

}  // namespace sequence_expr

using SequenceExprVariant =
    std::variant<sequence_expr::Rational, sequence_expr::Index, sequence_expr::Parameter, sequence_expr::Previous,
                 sequence_expr::Negate, sequence_expr::Add, sequence_expr::Multiply, sequence_expr::Divide,
                 sequence_expr::IntegerPower>;

struct SequenceExpr : SequenceExprVariant {
  using SequenceExprVariant::SequenceExprVariant;
  SequenceExpr() : SequenceExprVariant(sequence_expr::Rational{}) {}

  const SequenceExprVariant& variant() const { return *this; }
  SequenceExprVariant& variant() { return *this; }

  template <typename V>
  bool is() const {
    return std::holds_alternative<V>(variant());
  }
  template <typename V>
  const V* as() const {
    return std::get_if<V>(&variant());
  }
  template <typename V>
  V* as() {
    return std::get_if<V>(&variant());
  }

  friend bool operator==(const SequenceExpr& a, const SequenceExpr& b) { return a.variant() == b.variant(); }
};

// The direct children of a node, in the order every walk of the engine
// visits them: a negation's value; left then right; a power's base then its
// exponent. Leaves have none.
struct SequenceExprChildren {
  std::array<const SequenceExpr*, 2> nodes{};
  std::size_t count = 0;

  const SequenceExpr* const* begin() const { return nodes.data(); }
  const SequenceExpr* const* end() const { return nodes.data() + count; }
};
SequenceExprChildren sequences_expression_children(const SequenceExpr& expression);

// An add node owning the two operands, left first; built as it stands,
// without folding constants.
SequenceExpr sequences_make_add(SequenceExpr left, SequenceExpr right);
// A multiply node owning the two operands, left first; not folded either.
SequenceExpr sequences_make_multiply(SequenceExpr left, SequenceExpr right);

}  // namespace kelvra::core
