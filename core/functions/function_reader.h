#pragma once

// The reader of function expressions. A student types a function as plain
// text, or handwriting recognition hands it over as LaTeX; both become one
// validated FunctionExpr. The known LaTeX forms are first rewritten into
// plain notation, the text is split into tokens and parsed by recursive
// descent, the tree is built with the folding constructors (so the same text
// always gives the same tree) and finally validated. Every refusal is a
// sentence for the student; nothing is guessed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// Longest text read, in bytes, before any rewriting: it bounds every pass.
inline constexpr std::size_t kFunctionTextByteLimit = 8'192;
// Longest text once the LaTeX fractions are expanded (each copies its two
// arguments into parentheses, so the text may grow).
inline constexpr std::size_t kFunctionExpandedByteLimit = 16'384;
// Most tokens of one expression; the end token is not counted.
inline constexpr std::size_t kFunctionTokenLimit = 512;
// Longest name, in characters.
inline constexpr std::size_t kFunctionNameLimit = 32;
// Deepest nesting of signs, exponents and parentheses, which bounds the
// recursion of the parser.
inline constexpr std::uint32_t kFunctionNestingLimit = 64;

// Declaration order is part of the token's meaning; keep it.
enum class FunctionTokenKind : std::uint8_t {
  Number,
  Name,
  Plus,
  Minus,
  Times,
  Slash,
  Caret,
  Open,
  Close,
  Comma,
  Degree,
  // The square root's sign (√): its radicand is the primary after it.
  Root,
  End,
};

struct FunctionToken {
  FunctionTokenKind kind = FunctionTokenKind::End;
  // Number: the digits and point as written ("3.25", ".5"). Name: the name.
  // Empty for every other kind.
  std::string text{};
  friend bool operator==(const FunctionToken&, const FunctionToken&) = default;
};

// Where a parse stands: the tokens (always ending with the End token), the
// current position and how deeply the current unary level is nested.
struct FunctionParserState {
  std::vector<FunctionToken> tokens;
  std::size_t position = 0;
  std::uint32_t nesting = 0;
  // A name that is never a function here; see FunctionReadContext.
  std::string_view plain_name{};
};

// What the caller's setting says about its names. By default a name directly
// before "(" is a call.
struct FunctionReadContext {
  // A name that never stands for a function where the text is read (a
  // sequence's index): before "(" it is a factor, so n(n+1) is n·(n+1).
  std::string_view plain_name{};
};

// The validated tree of one text, plain or LaTeX. Failures: input_limit,
// invalid_expression, invalid_symbol, expression_limit, invalid_measurement,
// invalid_function, and the errors of reading a decimal number or of
// evaluating the arguments of approx(value, precision) exactly.
MathOutcome<FunctionExpr> functions_read_expression(std::string_view text, const FunctionReadContext& context = {});

// The grammar levels, lowest precedence first. Each reads from the state's
// position onwards and leaves the position after what it read.
// A sum or difference of products.
MathOutcome<FunctionExpr> functions_parse_sum(FunctionParserState& state);
// Products and quotients of unaries; juxtaposition multiplies.
MathOutcome<FunctionExpr> functions_parse_product(FunctionParserState& state);
// Leading signs; every level of nesting passes through here and is counted.
MathOutcome<FunctionExpr> functions_parse_unary(FunctionParserState& state);
// A primary with an optional degree sign and an optional exponent.
MathOutcome<FunctionExpr> functions_parse_power(FunctionParserState& state);

// A copy of the current token; the position moves on by one (never past the
// End token).
FunctionToken functions_take_token(FunctionParserState& state);

}  // namespace kelvra::core
