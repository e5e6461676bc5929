#pragma once

// The expression parser: the tokens of one typed item become expression
// trees. A recursive-descent reader with four levels (sums, products, powers
// with their postfix marks, operands) for the notation of a Portuguese and
// English school course. Where a text could mean two things it stops with a
// sentence that says what to write. While reading it collects the
// definedness conditions the written form implies.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/expr.h"
#include "core/parser/tokenizer.h"

namespace kelvra::core {

// Syntax nodes one item may make: enough for any line a student writes by
// hand, small enough that every later walk over the tree is instant.
inline constexpr std::size_t kScalarNodeLimit = 128;
// Nesting levels one item may open.
inline constexpr std::size_t kScalarDepthLimit = 32;
// Levels one expression of an item may nest: brackets, roots, fractions,
// powers and functions inside each other. A sum or a product written out is
// one level, however many terms it has: only kScalarNodeLimit bounds it.
inline constexpr std::size_t kScalarTreeDepthLimit = 48;
// Whole exponents are read from −1,024 to 1,024.
inline constexpr std::int32_t kIntegerExponentLimit = 1024;
// Derivatives are taken up to the third.
inline constexpr std::uint8_t kMaxDerivativeOrder = 3;

// The reading state of one item.
struct ScalarParser {
  std::vector<ScalarToken> tokens;
  std::size_t position = 0;
  std::size_t nodes = 0;
  std::size_t depth = 0;
  std::size_t open_bars = 0;
  std::string prefix;
  // Whether the tokens hold an ellipsis. Without one no product can be an
  // ellipsis of factors, so no product keeps its factors' list for one.
  bool ellipsis_written = true;
  // Each the LaTeX of an expression followed by " \ne 0", in reading order.
  std::vector<std::string> conditions;
};

// prefix + ":" + the letter as its character.
std::string format_symbol_id(std::string_view prefix, char32_t letter);

// One expression: terms joined by + and −. The item reader's entry point.
MathOutcome<Expr> scalar_parse_expression(ScalarParser& parser);
MathOutcome<Expr> scalar_parse_product(ScalarParser& parser);
MathOutcome<Expr> scalar_parse_power(ScalarParser& parser);
MathOutcome<Expr> scalar_parse_primary(ScalarParser& parser);
MathOutcome<Expr> scalar_parse_trig_call(ScalarParser& parser, std::string_view name);
MathOutcome<Expr> scalar_parse_named_function(ScalarParser& parser, std::string_view name);
MathOutcome<Expr> scalar_parse_function_argument(ScalarParser& parser);
MathOutcome<Expr> scalar_apply_function_exponent(ScalarParser& parser, Expr value, std::optional<Expr> exponent);
MathOutcome<Expr> scalar_build_divide(ScalarParser& parser, Expr numerator, Expr denominator);
MathOutcome<BoundedRational> scalar_read_minutes_seconds(ScalarParser& parser, BoundedRational degrees);
bool scalar_angle_reads_as_radians(const ScalarParser& parser);
MathOutcome<Expr> scalar_count_node(ScalarParser& parser, Expr node);
MathOutcome<void> scalar_expect_close(ScalarParser& parser);
Expr expr_natural_log(Expr expression);

}  // namespace kelvra::core
