#pragma once

// Checks of a computation verified by undoing it: 12 + 5 = 17 by 17 − 5,
// 6 × 4 = 24 by 24 ÷ 4, 23 ÷ 5 = 4 remainder 3 by 4 × 5 + 3. The readers take
// the text of one written line; every number is exact, and a line that does
// not fit answers none, which the caller takes as a check that does not
// apply.

#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

enum class OperationKind { Add, Subtract, Multiply, Divide };

// One operation between two plain numbers, first operand first.
struct NumberOperation {
  BoundedRational first;
  BoundedRational second;
  OperationKind op = OperationKind::Add;
  friend bool operator==(const NumberOperation&, const NumberOperation&) = default;
};

// A line `operation = number`.
struct NumberFact {
  NumberOperation operation;
  BoundedRational result;
  friend bool operator==(const NumberFact&, const NumberFact&) = default;
};

struct QuotientWithRemainder {
  BoundedRational quotient;
  BoundedRational remainder;
  friend bool operator==(const QuotientWithRemainder&, const QuotientWithRemainder&) = default;
};

// What the given operation came to: one value, or a quotient with its
// remainder.
using OperationOutcome = std::variant<BoundedRational, QuotientWithRemainder>;

// The operation a student wrote to undo the given one.
struct UndoingMatch {
  NumberOperation undoing;
  std::optional<BoundedRational> added;  // the remainder added after the product
  BoundedRational expected;              // the operand the undoing must give back
  friend bool operator==(const UndoingMatch&, const UndoingMatch&) = default;
};

// How the value written after "=" compares with the undoing expression.
enum class WrittenValue { Equal, Differs, Absent };

struct UndoingCheck {
  UndoingMatch match;
  BoundedRational gives;  // the exact value of the undoing expression
  bool confirms = false;  // gives == match.expected
  WrittenValue written_value = WrittenValue::Absent;
  friend bool operator==(const UndoingCheck&, const UndoingCheck&) = default;
};

// The line as the item reader reads it, shared with its other readers; null
// when it does not read. Its letters' ids carry no prefix: the undoing
// checks look only at numbers and the shape around them.
std::shared_ptr<const ScalarItem> read_undoing_item(std::string_view text);

// The value of a number literal or of the negation of one; none for
// anything else, a double negation included.
std::optional<BoundedRational> expr_plain_number(const Expr& expression);

// A line that is one plain number.
std::optional<BoundedRational> read_number_text(std::string_view text);

// a + b, a − b (a sum whose second term is a negated plain number), a · b or
// a / b between two plain numbers; none for anything else.
std::optional<NumberOperation> read_number_operation(const Expr& expression);
std::optional<NumberOperation> read_number_operation_text(std::string_view text);

// operation = number, or number = operation.
std::optional<NumberFact> read_operation_equation(std::string_view text);

// Whether the exact values of the two expressions are equal; none when either
// has no exact value.
std::optional<bool> compare_exact_values(const Expr& x, const Expr& y);

// The undoing of `given` that the expression writes, and the operand it must
// give back; none when it writes none.
std::optional<UndoingMatch> match_undoing_expression(const NumberOperation& given, const OperationOutcome& outcome,
                                                     const Expr& expression);

// The undoing line checked: an undoing expression alone, or an equation with
// the undoing on one side and a written value on the other.
std::optional<UndoingCheck> check_undoing_line(const NumberOperation& given, const OperationOutcome& outcome,
                                               std::string_view text);

// The other factor of a product of two plain numbers one of which equals
// `factor`; none otherwise.
std::optional<BoundedRational> other_factor_of_product(const BoundedRational& factor, const Expr& expression);

// The quotient and remainder of the line dividend = divisor × quotient +
// remainder, in any of its written orders; the side standing alone must be
// the dividend.
std::optional<QuotientWithRemainder> read_division_undoing(std::string_view text, const BoundedRational& dividend,
                                                           const BoundedRational& divisor);

}  // namespace kelvra::core
