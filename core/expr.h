#pragma once

// The expression tree every exact computation works on, and the items and
// stored meanings built from it. Trees are values: copying a tree copies
// every node, nothing is shared, and equality is structural. Nothing here
// flattens, sorts or simplifies; a tree keeps the shape it was built in.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/rational.h"

namespace kelvra::core {

// Which other types a Box<T> takes directly (for Box<Expr>: its variants).
template <typename T, typename U>
struct BoxAccepts : std::false_type {};

// An owned child, copied deeply and compared by value.
template <typename T>
class Box {
 public:
  Box() : value_(std::make_unique<T>()) {}
  Box(T value) : value_(std::make_unique<T>(std::move(value))) {}
  // Anything a T can be made from (a variant of Expr, say) boxes directly.
  template <typename U>
    requires(BoxAccepts<T, std::remove_cvref_t<U>>::value)
  Box(U&& value) : value_(std::make_unique<T>(std::forward<U>(value))) {}
  Box(const Box& other) : value_(std::make_unique<T>(*other.value_)) {}
  // A move takes the node itself; the box moved from may only be assigned to
  // or destroyed.
  Box(Box&& other) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Box& operator=(Box&& other) noexcept = default;
  ~Box() = default;

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }
  T& get() { return *value_; }
  const T& get() const { return *value_; }

  friend bool operator==(const Box& a, const Box& b) { return *a.value_ == *b.value_; }

 private:
  std::unique_ptr<T> value_;
};

struct Expr;

namespace expr {
struct Rational;
struct Symbol;
struct Negate;
struct Add;
struct Multiply;
struct Divide;
struct IntegerPower;
struct Call;
struct Root;
struct Common;
struct Absolute;
struct Trig;
struct Constant;
struct Real;
struct Derivative;
struct Power;
struct NthRoot;
struct Factorial;
struct Count;
}  // namespace expr

template <typename U>
struct BoxAccepts<Expr, U>
    : std::bool_constant<std::is_same_v<U, expr::Rational> || std::is_same_v<U, expr::Symbol> ||
                         std::is_same_v<U, expr::Negate> || std::is_same_v<U, expr::Add> ||
                         std::is_same_v<U, expr::Multiply> || std::is_same_v<U, expr::Divide> ||
                         std::is_same_v<U, expr::IntegerPower> || std::is_same_v<U, expr::Call> ||
                         std::is_same_v<U, expr::Root> || std::is_same_v<U, expr::Common> ||
                         std::is_same_v<U, expr::Absolute> || std::is_same_v<U, expr::Trig> ||
                         std::is_same_v<U, expr::Constant> || std::is_same_v<U, expr::Real> ||
                         std::is_same_v<U, expr::Derivative> || std::is_same_v<U, expr::Power> ||
                         std::is_same_v<U, expr::NthRoot> || std::is_same_v<U, expr::Factorial> ||
                         std::is_same_v<U, expr::Count>> {};

// The variants of Expr, in declaration order.
namespace expr {

struct Rational {
  BoundedRational value;
  friend bool operator==(const Rational&, const Rational&) = default;
};
struct Symbol {
  std::string id;  // prefix ":" letter, as the reader names it
  friend bool operator==(const Symbol&, const Symbol&) = default;
};
struct Negate {
  Box<Expr> value;
  friend bool operator==(const Negate&, const Negate&) = default;
};
struct Add {
  std::vector<Expr> terms;
  friend bool operator==(const Add&, const Add&) = default;
};
struct Multiply {
  std::vector<Expr> factors;
  friend bool operator==(const Multiply&, const Multiply&) = default;
};
struct Divide {
  Box<Expr> numerator;
  Box<Expr> denominator;
  friend bool operator==(const Divide&, const Divide&) = default;
};
struct IntegerPower {
  Box<Expr> base;
  std::int32_t exponent = 0;
  friend bool operator==(const IntegerPower&, const IntegerPower&) = default;
};
// A letter applied as a function, as in f(x); `function` is its symbol id.
struct Call {
  std::string function;
  Box<Expr> argument;
  friend bool operator==(const Call&, const Call&) = default;
};
struct Root {
  Box<Expr> radicand;
  friend bool operator==(const Root&, const Root&) = default;
};
// The greatest common divisor of the operands when `greatest`, else the
// least common multiple.
struct Common {
  bool greatest = false;
  std::vector<Expr> of;
  friend bool operator==(const Common&, const Common&) = default;
};
struct Absolute {
  Box<Expr> value;
  friend bool operator==(const Absolute&, const Absolute&) = default;
};
// "sen", "cos" or "tg" of an angle in degrees.
struct Trig {
  std::string function;
  Box<Expr> angle;
  friend bool operator==(const Trig&, const Trig&) = default;
};
// "pi" or "e".
struct Constant {
  std::string name;
  friend bool operator==(const Constant&, const Constant&) = default;
};
// Any other elementary real function, by the reader's name ("ln", "exp", ...).
struct Real {
  std::string function;
  Box<Expr> argument;
  friend bool operator==(const Real&, const Real&) = default;
};
// The derivative of order `order` of `of` with respect to the letter whose
// symbol id is `by` (empty when none was written), at `at` when present.
struct Derivative {
  Box<Expr> of;
  std::string by;
  std::uint8_t order = 1;
  std::optional<Box<Expr>> at;
  friend bool operator==(const Derivative&, const Derivative&) = default;
};
struct Power {
  Box<Expr> base;
  Box<Expr> exponent;
  friend bool operator==(const Power&, const Power&) = default;
};
struct NthRoot {
  std::uint32_t index = 2;
  Box<Expr> radicand;
  friend bool operator==(const NthRoot&, const NthRoot&) = default;
};
struct Factorial {
  Box<Expr> value;
  friend bool operator==(const Factorial&, const Factorial&) = default;
};
// "arr" arrangements, "arr_rep" arrangements with repetition, "comb"
// combinations of n taken k at a time.
struct Count {
  std::string which;
  Box<Expr> n;
  Box<Expr> k;
  friend bool operator==(const Count&, const Count&) = default;
};

}  // namespace expr

using ExprVariant =
    std::variant<expr::Rational, expr::Symbol, expr::Negate, expr::Add, expr::Multiply, expr::Divide,
                 expr::IntegerPower, expr::Call, expr::Root, expr::Common, expr::Absolute, expr::Trig, expr::Constant,
                 expr::Real, expr::Derivative, expr::Power, expr::NthRoot, expr::Factorial, expr::Count>;

struct Expr : ExprVariant {
  using ExprVariant::ExprVariant;
  Expr() : ExprVariant(expr::Rational{}) {}

  const ExprVariant& variant() const { return *this; }
  ExprVariant& variant() { return *this; }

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

  friend bool operator==(const Expr& a, const Expr& b) { return a.variant() == b.variant(); }
};

// Relation operator codes, held as text: "eq", "ne", "lt", "le", "gt", "ge".
struct ScalarRelation {
  std::string op;
  Expr left;
  Expr right;
  friend bool operator==(const ScalarRelation&, const ScalarRelation&) = default;
};

namespace item {

struct Expression {
  Expr value;
  friend bool operator==(const Expression&, const Expression&) = default;
};
struct Relation {
  std::string op;
  Expr left;
  Expr right;
  friend bool operator==(const Relation&, const Relation&) = default;
};
// f(x) = body; `function` and `argument` are symbol ids.
struct FunctionDefinition {
  std::string function;
  std::string argument;
  Expr body;
  friend bool operator==(const FunctionDefinition&, const FunctionDefinition&) = default;
};
// Two or more relations joined by "and" or "or", in their written order.
struct Joined {
  std::string joiner;
  std::vector<ScalarRelation> relations;
  friend bool operator==(const Joined&, const Joined&) = default;
};
// x := value; `symbol` is the defined letter's symbol id.
struct ScalarDefinition {
  std::string symbol;
  Expr value;
  friend bool operator==(const ScalarDefinition&, const ScalarDefinition&) = default;
};

}  // namespace item

// A read item.
struct ScalarItem : std::variant<item::Expression, item::Relation, item::FunctionDefinition, item::Joined> {
  using variant::variant;
};

// The stored meaning of a math item: a scalar definition where an item has
// joined relations.
struct Meaning
    : std::variant<item::Expression, item::Relation, item::FunctionDefinition, item::ScalarDefinition> {
  using variant::variant;
};

// left − right, as Add [left, Negate right]; never simplified.
Expr expr_difference(const Expr& left, const Expr& right);

// The inequality with its direction turned (both members exchanged):
// lt gt, le ge, gt lt, ge le; none for any other code.
std::optional<std::string_view> reverse_relation_code(std::string_view code);

// The text after the last ":" of a symbol id (the whole id without one).
std::string_view symbol_display_name(std::string_view id);

// The direct children of a node in their walking order. A derivative is a
// leaf for every walk built on this list.
std::vector<const Expr*> expr_children(const Expr& node);

// The top-level expressions of an item: its value; left and right of a
// relation; a definition's body; left and right of each joined relation.
std::vector<const Expr*> scalar_item_expressions(const ScalarItem& item);
// The same expressions, to be rewritten in place.
std::vector<Expr*> scalar_item_expressions(ScalarItem& item);

// Makes every sum inside a sum, and every product inside a product, one sum
// or product of all their terms in their order. A written 1 + 2 + 3 is read
// as sums inside sums, though it is one level of the item; joined, it is
// kept as one level too, and what the item is kept as nests only where its
// parts do. Its value is the same.
void join_written_chains(ScalarItem& item);

// Small builders used throughout the engines.
Expr make_rational(BoundedRational value);
Expr make_integer(std::int64_t value);
Expr make_symbol(std::string id);

}  // namespace kelvra::core
