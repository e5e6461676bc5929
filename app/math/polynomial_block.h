#pragma once

// Typed polynomial blocks: the small text in which the user writes the
// notebook's current mathematics. A block holds one polynomial definition in
// x and the parameter c and, optionally, a value for c ("c = 1/2") and an
// argument x at which to evaluate ("x = -3"). The statements stand on
// separate lines, are separated by a double backslash, or sit inside one
// outer LaTeX aligned environment with "&" alignment markers.
//
// Every refusal is an AppError with code "invalid_expression" (or the code of
// the polynomial reader or analysis) and one sentence that says what to
// change; refusals that concern one statement name it by position and text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/json/math_json.h"
#include "core/polynomial_lines/math_result.h"
#include "core/polynomial_lines/polynomial_line.h"
#include "core/rational.h"

namespace kelvra::app {

// Longest block read, in Unicode characters before trimming: a block is a
// few short statements, and the polynomial reader has the same limit for one
// line.
inline constexpr std::size_t kPolynomialBlockCharacterLimit = 1024;

// One statement of a block, in block order: polynomial {text, expression},
// parameter {text, name "c", value} or evaluation {text, variable "x", value}.
// `text` is the statement as split from the block; `expression` is what the
// polynomial reader was given. The same record the expression review sends.
using BlockStatement = InputStatement;

// What analysing a block answers: the review of typed input. Written through
// wire_write_expression_review_value.
using PolynomialBlockAnalysis = ExpressionReview;

// A read block: exactly one polynomial statement, at most one c and one x.
struct PolynomialBlock {
  std::string expression;          // the polynomial statement's expression
  core::PolynomialLine definition;  // the polynomial reader's answer for it
  std::vector<BlockStatement> statements;
  std::optional<core::BoundedRational> parameter;            // the c statement's value
  std::optional<core::BoundedRational> evaluation_argument;  // the x statement's value
};

// Reads a typed block; the first failing check answers.
Result<PolynomialBlock> read_polynomial_block(std::string_view text);

// Reads the block, analyses its polynomial with the block's c (else
// `current_parameter`) in `domain`, and evaluates it at the block's x. Only a
// c or x written in the block is answered as proposed.
Result<PolynomialBlockAnalysis> analyze_polynomial_block(std::string_view text,
                                                         const core::BoundedRational& current_parameter,
                                                         core::Domain domain);

// (a·x + b)·x + constant of a recorded analysis at `argument`; none without
// an argument.
Result<std::optional<Evaluation>> evaluate_recorded_polynomial(const core::MathResult& result,
                                                                const std::optional<core::BoundedRational>& argument);

// Pieces of the reading, exposed for their own tests. The views answered
// point into the argument text.

struct EnvironmentHeader {
  std::string_view name;  // always "aligned": no other environment is read
  std::string_view rest;  // the text after the header's closing brace, untrimmed
};

// `text` begins with `keyword` ("\begin" or "\end"), followed by optional
// white space and {aligned} (white space around the name allowed).
Result<EnvironmentHeader> read_environment_header(std::string_view text, std::string_view keyword);

struct BracedGroup {
  std::string_view content;  // up to the first "}": groups do not nest
  std::string_view rest;     // the text after that "}"
};

// Optional leading white space, then "{" ... "}".
Result<BracedGroup> read_braced_group(std::string_view text);

// The value of a c or x statement: an integer, a terminating decimal, a
// slash fraction or a \frac, \dfrac or \tfrac of integers, with an optional
// sign ("-", "–", "−" or "+"). `letter` ('c' or 'x') names the statement in
// the refusal.
Result<core::BoundedRational> read_block_value(std::string_view value_text, char letter);

// An optional sign ("-", "–", "−" or "+"), optional white space, then ASCII
// digits; answered as "-" (when negative) and the digits as written.
Result<std::string> read_integer_text(std::string_view text);

// The exact rational of two integer texts; a zero denominator or a part over
// the 256-bit bound is refused with the builder's sentence.
Result<core::BoundedRational> exact_value_from_texts(std::string_view numerator, std::string_view denominator);

}  // namespace kelvra::app
