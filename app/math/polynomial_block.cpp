/*
 * Reads the text of a notebook block into typed statements (at most one value for c, at most one
 * for x, exactly one polynomial), then analyses the polynomial and evaluates it at x. The text
 * passes a length check, loses an optional outer aligned environment and is cut into statements,
 * which read_statement sorts one by one into a shared PolynomialBlock. Refusals travel back as
 * AppError values, and the loop over the statements adds the position and text of the one that
 * failed. The helpers pass views into the caller's text, so whatever must last is copied into a
 * string.
 */
#include "app/math/polynomial_block.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/math/identity.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::app {
namespace {

constexpr std::string_view kInvalidExpression = "invalid_expression";
constexpr std::string_view kBeginKeyword = "\\begin";
constexpr std::string_view kEndKeyword = "\\end";
constexpr std::string_view kAlignedName = "aligned";
// The sentence every unreadable value or integer ends with; read_block_value
// rewords it to name the statement's letter.
constexpr std::string_view kUnreadableValue = "Use an integer, a terminating decimal or a fraction of integers.";
// A character is at most four bytes of UTF-8, and an ill-formed byte run
// counts as one character, so a longer text is over the limit without
// looking at it.
constexpr std::size_t kMaxBytesPerCharacter = 4;

// Returns the bare unexpected value, so a function with any Result type can return it directly.
std::unexpected<AppError> refuse(std::string_view message) {
  return std::unexpected(new_app_error(kInvalidExpression, message));
}

// An arithmetic refusal of the exact rationals, shown with its own sentence.
AppError engine_refusal(const core::MathError& error) {
  return new_app_error_with_message(kInvalidExpression, engine_error_display(error));
}

// Continuation bytes have the form 10xxxxxx. The cast keeps the test independent of whether char
// is signed.
bool is_continuation_byte(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0U) == 0x80U; }

// A decoded code point and the bytes it took. The length is at least 1, so a loop that advances by
// it ends.
struct Scalar {
  char32_t value = 0;
  std::size_t length = 1;
};

// The character starting at `at`. An ill-formed sequence reads as one byte
// of U+FFFD, which is never white space, so the public readers stay safe on
// any bytes.
Scalar decode_at(std::string_view text, std::size_t at) {
  // The caller must pass a position inside the text; an empty text has no character to decode.
  const auto lead = static_cast<std::uint8_t>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1FU;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0FU;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07U;
    smallest = 0x10000;
  } else {
    return {U'\uFFFD', 1};
  }
  // Checked before the loop, which would otherwise read past the end when the text stops in the
  // middle of a character.
  if (text.size() - at < length) return {U'\uFFFD', 1};
  for (std::size_t k = 1; k < length; ++k) {
    if (!is_continuation_byte(text[at + k])) return {U'\uFFFD', 1};
    // Each continuation byte adds six bits. For E2 88 92 the value goes from 0x2 to 0x88 to
    // 0x2212, the minus sign.
    value = (value << 6) | (static_cast<std::uint8_t>(text[at + k]) & 0x3FU);
  }
  // The lead byte alone does not rule out bad values: E0 80 80 decodes to 0, below the 0x800 a
  // three-byte form must reach, and F4 90 80 80 lies above U+10FFFF. Surrogates are not characters
  // in UTF-8 either.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {U'\uFFFD', 1};
  return {value, length};
}

std::string_view trim_start(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const Scalar scalar = decode_at(text, at);
    if (!core::is_unicode_white_space(scalar.value)) break;
    at += scalar.length;
  }
  return text.substr(at);
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty()) {
    // Steps back over at most three continuation bytes to find where the last character starts,
    // then decodes forwards from there. For a text ending in C2 A0 it moves from A0 to C2 and
    // removes both bytes together.
    std::size_t lead = text.size() - 1;
    while (lead > 0 && text.size() - lead < kMaxBytesPerCharacter && is_continuation_byte(text[lead])) --lead;
    const Scalar scalar = decode_at(text, lead);
    // A sequence that does not reach the end is not the last character: the
    // last byte stands alone and is not white space.
    if (lead + scalar.length != text.size() || !core::is_unicode_white_space(scalar.value)) break;
    text.remove_suffix(scalar.length);
  }
  return text;
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

bool is_blank(std::string_view text) { return trim_start(text).empty(); }

// An empty text passes, so callers that need a digit must test for emptiness themselves. The
// decimal branch relies on this to take ".5" and "5.".
bool is_ascii_digits(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Drops a leading sign: any of the three minus signs a keyboard or a
// formula editor produces (answering true), or a "+".
bool take_sign(std::string_view& text) {
  // Takes off one sign at most. After "--3" the rest is "-3", which then fails the digit test.
  for (const std::string_view minus : {std::string_view("-"), std::string_view("\u2013"), std::string_view("\u2212")}) {
    if (text.starts_with(minus)) {
      text.remove_prefix(minus.size());
      return true;
    }
  }
  if (text.starts_with('+')) text.remove_prefix(1);
  return false;
}

// For a trimmed statement "c = ..." (letter c) the text after the "=".
std::optional<std::string_view> assignment_value(std::string_view trimmed, char letter) {
  // Only white space may stand between the letter and the "=", so "cx = 3" is no assignment and
  // goes on to the polynomial reader. The value comes back untrimmed: "c = 3" gives " 3".
  if (trimmed.empty() || trimmed.front() != letter) return std::nullopt;
  const std::string_view rest = trim_start(trimmed.substr(1));
  if (!rest.starts_with('=')) return std::nullopt;
  return rest.substr(1);
}

bool is_assignment(std::string_view trimmed) {
  return assignment_value(trimmed, 'c').has_value() || assignment_value(trimmed, 'x').has_value();
}

// Counts code points by their first bytes and stops at stop_after + 1, so a caller learns that the
// text is over the limit without a walk through all of it. The count is right only for well-formed
// UTF-8.
std::size_t count_characters_up_to(std::string_view text, std::size_t stop_after) {
  std::size_t count = 0;
  for (const char byte : text) {
    if (!is_continuation_byte(byte) && ++count > stop_after) break;
  }
  return count;
}

// Cuts the body at every double backslash outside braces.
Result<std::vector<std::string_view>> split_pieces(std::string_view body) {
  std::vector<std::string_view> pieces;
  std::size_t depth = 0;
  std::size_t cut = 0;
  std::size_t at = 0;
  while (at < body.size()) {
    const char c = body[at];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 0) return refuse("Balance the braced groups in this block.");
      --depth;
    } else if (c == '\\' && at + 1 < body.size() && body[at + 1] == '\\') {
      // A break inside braces belongs to the grouped mathematics and stays in the piece. At depth
      // 0, "c = 2\\x^2 + c" gives "c = 2" and "x^2 + c".
      if (depth == 0) {
        pieces.push_back(body.substr(cut, at - cut));
        cut = at + 2;
      }
      // Both backslashes are consumed at once, so a third one starts the next piece: in "\\\frac"
      // the break is followed by "\frac".
      at += 2;
      continue;
    }
    ++at;
  }
  if (depth > 0) return refuse("Close the braced groups in this block.");
  // The last piece is added even when it is empty, so the result has at least one piece, and a
  // break at the very end leaves an empty statement that read_statement refuses.
  pieces.push_back(body.substr(cut));
  return pieces;
}

// A plain block of one piece: each assignment line is a statement; every
// other line belongs to the one polynomial statement, which sits where its
// first non-blank line stood, so a polynomial may run over several lines.
std::vector<std::string> statements_from_lines(std::string_view body) {
  std::vector<std::string> statements;
  // Kept as an index, not a reference, because adding statements may move the strings. For the
  // lines "x^2", "c = 3", "+ 1" it is 0, and the statements become "x^2" with "+ 1" on its second
  // line, then "c = 3".
  std::optional<std::size_t> polynomial;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = body.find('\n', start);
    std::string_view line = body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Drops the carriage return of a CRLF line end, so that it does not end up in the statement
    // text.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (is_assignment(trim(line))) {
      statements.emplace_back(line);
    } else if (polynomial) {
      // The line break is put back between the joined lines. Blank lines after the polynomial has
      // begun are joined too, while those before it are dropped.
      statements[*polynomial].push_back('\n');
      statements[*polynomial].append(line);
    } else if (!is_blank(line)) {
      polynomial = statements.size();
      statements.emplace_back(line);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // A body of blank lines still yields one statement, so the refusal comes from read_statement and
  // carries a position.
  if (statements.empty()) statements.emplace_back(body);
  return statements;
}

// Alignment markers of an aligned block become spaces. A marker inside
// brackets would split grouped mathematics, and an escaped one is a literal
// ampersand, which the notation has no meaning for.
Result<std::string> rewrite_alignment_markers(std::string_view statement) {
  std::string out;
  // A marker is replaced by exactly one space, so the output never grows beyond the input.
  out.reserve(statement.size());
  std::size_t depth = 0;
  for (std::size_t at = 0; at < statement.size(); ++at) {
    const char c = statement[at];
    switch (c) {
      case '(':
      case '[':
      case '{':
        ++depth;
        break;
      case ')':
      case ']':
      case '}':
        // A stray closing bracket must not hide a later marker's grouping.
        if (depth > 0) --depth;
        break;
      case '&':
        // Tested before the depth, so an escaped ampersand inside brackets gets this message and
        // not the one about grouping.
        if (at > 0 && statement[at - 1] == '\\') {
          return refuse("A literal ampersand is outside polynomial-v1 notation.");
        }
        if (depth > 0) return refuse("Keep alignment markers outside grouped mathematics.");
        out.push_back(' ');
        // Continues the for loop, past the push_back below, so the ampersand itself is not copied.
        continue;
      default:
        break;
    }
    out.push_back(c);
  }
  return out;
}

// Reads one statement into the block; the caller attaches the statement.
Result<void> read_statement(std::string_view text, bool aligned, PolynomialBlock& block, bool& has_polynomial) {
  // Owns the text that statement and trimmed look into for an aligned block, so it has to live
  // until the function returns.
  std::string rewritten;
  std::string_view statement = text;
  if (aligned) {
    auto markers = rewrite_alignment_markers(text);
    if (!markers) return std::unexpected(std::move(markers.error()));
    rewritten = std::move(*markers);
    statement = rewritten;
  }
  const std::string_view trimmed = trim(statement);
  // Reached by an aligned piece that holds only markers as well: "&" has become a space by now.
  if (trimmed.empty()) return refuse("Remove the empty statement from this block.");

  // Markers are already spaces here, so "c &= 3" is recognised as an assignment.
  if (const auto value_text = assignment_value(trimmed, 'c')) {
    // Checked before the value, so the duplicate is named even when its
    // value would not read.
    if (block.parameter) return refuse("Use one c assignment in this block.");
    auto value = read_block_value(*value_text, 'c');
    if (!value) return std::unexpected(std::move(value.error()));
    // The copy into the block has to come before the value is moved into the statement below.
    block.parameter = *value;
    // Records the text as it was given, with its alignment markers, not the rewritten form.
    block.statements.emplace_back(input_statement::Parameter{std::string(text), "c", std::move(*value)});
    return {};
  }
  if (const auto value_text = assignment_value(trimmed, 'x')) {
    if (block.evaluation_argument) return refuse("Use one x evaluation argument in this block.");
    auto value = read_block_value(*value_text, 'x');
    if (!value) return std::unexpected(std::move(value.error()));
    block.evaluation_argument = *value;
    block.statements.emplace_back(input_statement::Evaluation{std::string(text), "x", std::move(*value)});
    return {};
  }
  if (has_polynomial) return refuse("Use one polynomial in this block.");
  // Whatever is not an assignment to c or x ends up here, so a statement such as "y = 3" is left
  // to the polynomial reader to judge.
  auto line = core::polynomial_read_text(trimmed);
  if (!line) return std::unexpected(math_error_to_app_error(line.error()));
  has_polynomial = true;
  // The expression is the trimmed text with markers replaced, while the statement below also keeps
  // the original text. Copying is needed because trimmed may look into rewritten, which ends with
  // this call.
  block.expression = std::string(trimmed);
  block.definition = std::move(*line);
  block.statements.emplace_back(input_statement::Polynomial{std::string(text), block.expression});
  return {};
}

// The block after the length check, on well-formed UTF-8.
Result<PolynomialBlock> read_checked_block(std::string_view text) {
  const std::string_view trimmed = trim(text);
  std::string_view body;
  bool aligned = false;
  if (trimmed.starts_with(kBeginKeyword)) {
    const auto opening = read_environment_header(trimmed, kBeginKeyword);
    if (!opening) return std::unexpected(opening.error());
    const std::string_view rest = opening->rest;
    // Looked for before the closing keyword, so nesting gets its own message and the first "\end"
    // found below must belong to the outer environment.
    if (rest.find(kBeginKeyword) != std::string_view::npos) {
      return refuse("Nested mathematical environments require correction.");
    }
    const std::size_t end = rest.find(kEndKeyword);
    if (end == std::string_view::npos) return refuse("Close the outer aligned environment.");
    const auto closing = read_environment_header(rest.substr(end), kEndKeyword);
    if (!closing) return std::unexpected(closing.error());
    // Only white space may follow the closing header; a statement written after it is refused, not
    // dropped.
    if (!is_blank(closing->rest)) return refuse("Keep all statements inside one outer aligned block.");
    body = rest.substr(0, end);
    aligned = true;
  } else {
    // The text does not start with "\begin" here, so either keyword further in means mathematics
    // before the environment or an "\end" without its opening.
    if (trimmed.find(kBeginKeyword) != std::string_view::npos || trimmed.find(kEndKeyword) != std::string_view::npos) {
      return refuse("Use one balanced outer aligned environment.");
    }
    body = trimmed;
  }

  auto pieces = split_pieces(body);
  if (!pieces) return std::unexpected(std::move(pieces.error()));
  std::vector<std::string> statements;
  // Line breaks separate statements only in a plain block with no double backslash outside braces.
  // In an aligned block, or once one such break is present, a newline is ordinary white space
  // inside its piece.
  if (aligned || pieces->size() >= 2) {
    statements.assign(pieces->begin(), pieces->end());
  } else {
    statements = statements_from_lines(body);
  }

  PolynomialBlock block;
  block.statements.reserve(statements.size());
  bool has_polynomial = false;
  for (std::size_t index = 0; index < statements.size(); ++index) {
    if (auto read = read_statement(statements[index], aligned, block, has_polynomial); !read) {
      // The index counts from 0 in written order. Reading stops at the first statement that fails,
      // so one error is reported at a time.
      return std::unexpected(app_error_with_statement(std::move(read.error()), index, statements[index]));
    }
  }
  // This concerns the block as a whole, so no statement position is attached.
  if (!has_polynomial) return refuse("Write a polynomial alongside the assignments before using this block.");
  return block;
}

// Tries the written forms in turn: a fraction command, a slash, a decimal point, then a plain
// integer. Each one ends as a numerator text and a denominator text, so no floating-point rounding
// takes place.
Result<core::BoundedRational> read_value_as_written(std::string_view value_text) {
  const std::string_view signed_text = trim(value_text);
  std::string_view unsigned_text = signed_text;
  const bool negative = take_sign(unsigned_text);
  unsigned_text = trim_start(unsigned_text);

  if (unsigned_text.starts_with('\\')) {
    std::size_t command_length = 0;
    if (unsigned_text.starts_with("\\frac")) {
      // The length of the command's name with its backslash, which is skipped to reach the first
      // braced group.
      command_length = 5;
    } else if (unsigned_text.starts_with("\\dfrac") || unsigned_text.starts_with("\\tfrac")) {
      command_length = 6;
    } else {
      return refuse(kUnreadableValue);
    }
    const auto numerator_group = read_braced_group(unsigned_text.substr(command_length));
    if (!numerator_group) return std::unexpected(numerator_group.error());
    const auto denominator_group = read_braced_group(numerator_group->rest);
    if (!denominator_group) return std::unexpected(denominator_group.error());
    // Refuses anything written after the second group, such as a further factor.
    if (!is_blank(denominator_group->rest)) return refuse(kUnreadableValue);
    auto numerator = read_integer_text(numerator_group->content);
    if (!numerator) return std::unexpected(std::move(numerator.error()));
    // The sign before the fraction is folded into the numerator: "-\frac{3}{4}" becomes -3 over 4,
    // and "-\frac{-3}{4}" becomes 3 over 4. This relies on read_integer_text writing every minus
    // as "-".
    if (negative) {
      if (numerator->starts_with('-')) {
        numerator->erase(0, 1);
      } else {
        numerator->insert(0, 1, '-');
      }
    }
    const auto denominator = read_integer_text(denominator_group->content);
    if (!denominator) return std::unexpected(denominator.error());
    return exact_value_from_texts(*numerator, *denominator);
  }

  // Splits signed_text, since read_integer_text takes the sign of each part itself; with
  // unsigned_text, "-3/4" would lose its minus. Only the first slash splits, so "1/2/3" leaves
  // "2/3" as a denominator and is refused.
  if (const std::size_t slash = signed_text.find('/'); slash != std::string_view::npos) {
    const auto numerator = read_integer_text(signed_text.substr(0, slash));
    if (!numerator) return std::unexpected(numerator.error());
    const auto denominator = read_integer_text(signed_text.substr(slash + 1));
    if (!denominator) return std::unexpected(denominator.error());
    // A zero denominator is not tested here; both texts go to the core as they are, and its
    // refusal, if any, is passed on.
    return exact_value_from_texts(*numerator, *denominator);
  }

  if (const std::size_t point = unsigned_text.find('.'); point != std::string_view::npos) {
    const std::string_view integer_digits = unsigned_text.substr(0, point);
    const std::string_view fraction_digits = unsigned_text.substr(point + 1);
    // Either side of the point may be empty, but not both. A second point, as in "1.2.3", stays in
    // the fraction digits and fails the digit test.
    if (!is_ascii_digits(integer_digits) || !is_ascii_digits(fraction_digits) ||
        (integer_digits.empty() && fraction_digits.empty())) {
      return refuse(kUnreadableValue);
    }
    std::string numerator;
    // The extra 2 leaves room for a minus sign and for the "0" that stands in for missing integer
    // digits.
    numerator.reserve(2 + integer_digits.size() + fraction_digits.size());
    if (negative) numerator.push_back('-');
    numerator.append(integer_digits.empty() ? std::string_view("0") : integer_digits);
    numerator.append(fraction_digits);
    // A 1 followed by one zero for each fraction digit: "-2.50" becomes -250 over 100, ".5"
    // becomes 05 over 10, and "5." becomes 5 over 1.
    std::string denominator(fraction_digits.size() + 1, '0');
    denominator.front() = '1';
    return exact_value_from_texts(numerator, denominator);
  }

  // Starts again from the whole text, because read_integer_text does its own trimming and takes
  // the sign.
  const auto integer = read_integer_text(value_text);
  if (!integer) return std::unexpected(integer.error());
  return exact_value_from_texts(*integer, "1");
}

// The position and text of the first statement of one kind.
template <typename Kind>
std::pair<std::size_t, std::string_view> statement_of_kind(const std::vector<BlockStatement>& statements) {
  // The returned text is a view into the given statements, so they must outlive its use. Without a
  // match the answer is position 0 and an empty text.
  for (std::size_t index = 0; index < statements.size(); ++index) {
    if (const auto* statement = std::get_if<Kind>(&statements[index])) return {index, statement->text};
  }
  return {0, {}};
}

}  // namespace

// The length is checked before any trimming, so white space around the block counts towards the
// limit.
Result<PolynomialBlock> read_polynomial_block(std::string_view text) {
  // The number in this sentence is typed out apart from the constant that does the checking, so a
  // change of the limit touches both.
  constexpr std::string_view kTooLong = "Use an input of at most 1024 characters.";
  // A cheap test on the byte count that bounds the work of the validity check and the repair
  // below.
  if (text.size() > kPolynomialBlockCharacterLimit * kMaxBytesPerCharacter) return refuse(kTooLong);
  if (!core::is_valid_utf8(text)) {
    // Ill-formed bytes are read as U+FFFD, one per ill-formed run, so they
    // count and show like any other character the reader refuses.
    const std::string repaired = core::utf8_lossy(text);
    // The count stops one past the limit, which is just enough for this comparison.
    if (count_characters_up_to(repaired, kPolynomialBlockCharacterLimit) > kPolynomialBlockCharacterLimit) {
      return refuse(kTooLong);
    }
    return read_checked_block(repaired);
  }
  if (count_characters_up_to(text, kPolynomialBlockCharacterLimit) > kPolynomialBlockCharacterLimit) {
    return refuse(kTooLong);
  }
  return read_checked_block(text);
}

Result<PolynomialBlockAnalysis> analyze_polynomial_block(std::string_view text,
                                                         const core::BoundedRational& current_parameter,
                                                         core::Domain domain) {
  auto block = read_polynomial_block(text);
  if (!block) return std::unexpected(std::move(block.error()));
  // A c set in the block wins over the caller's current one. The reference may point into the
  // block, so the block is moved from only after the analysis has used it.
  const core::BoundedRational& c = block->parameter ? *block->parameter : current_parameter;
  auto analysis = core::polynomial_analyze(block->definition, c, domain);
  if (!analysis) {
    // The analysis failed on the polynomial, which may stand after the assignments, so its
    // position is looked up. A block that was read has one.
    const auto [index, statement] = statement_of_kind<input_statement::Polynomial>(block->statements);
    return std::unexpected(app_error_with_statement(math_error_to_app_error(analysis.error()), index, statement));
  }
  auto evaluation = evaluate_recorded_polynomial(*analysis, block->evaluation_argument);
  if (!evaluation) {
    // Evaluation can fail only when there is an argument, and read_statement stores that together
    // with its Evaluation statement, so the search finds it.
    const auto [index, statement] = statement_of_kind<input_statement::Evaluation>(block->statements);
    return std::unexpected(app_error_with_statement(std::move(evaluation.error()), index, statement));
  }
  // The proposed values hold only what the block itself assigned; they stay empty when it left c
  // or x out, even though the analysis then used the caller's c.
  return PolynomialBlockAnalysis{
      .expression = std::move(block->expression),
      .proposed_parameter = std::move(block->parameter),
      .input_profile = std::string(kPolynomialNotebookProfileId),
      .statements = std::move(block->statements),
      .proposed_evaluation_argument = std::move(block->evaluation_argument),
      .evaluation = std::move(*evaluation),
      .result = std::move(*analysis),
  };
}

Result<std::optional<Evaluation>> evaluate_recorded_polynomial(const core::MathResult& result,
                                                                const std::optional<core::BoundedRational>& argument) {
  // Having no argument is a success that holds an empty optional, so callers can tell it from a
  // failed evaluation.
  if (!argument) return std::optional<Evaluation>();
  // Works from the coefficients alone, so an earlier result can be evaluated without its text
  // being read again.
  auto value = core::polynomial_evaluate_at(result.coefficients, *argument);
  if (!value) return std::unexpected(engine_refusal(value.error()));
  return std::optional<Evaluation>(Evaluation{*argument, std::move(*value)});
}

// Serves both the opening and the closing header. For "\begin { aligned } x" the name is "aligned"
// and the rest is " x"; both are views into the given text.
Result<EnvironmentHeader> read_environment_header(std::string_view text, std::string_view keyword) {
  if (!text.starts_with(keyword)) return refuse("Use a balanced outer aligned environment.");
  const std::string_view rest = trim_start(text.substr(keyword.size()));
  if (!rest.starts_with('{')) return refuse("Use a balanced outer aligned environment.");
  const std::size_t close = rest.find('}');
  if (close == std::string_view::npos) return refuse("Close the mathematical environment name.");
  const std::string_view name = trim(rest.substr(1, close - 1));
  if (name != kAlignedName) {
    std::string message = "Unsupported mathematical environment \u2018";
    message.append(name).append("\u2019. Use an outer aligned block.");
    return std::unexpected(new_app_error_with_message(kInvalidExpression, std::move(message)));
  }
  return EnvironmentHeader{name, rest.substr(close + 1)};
}

// The group ends at the first closing brace, so nested braces are not matched: "{{1}}" gives the
// content "{1", which read_integer_text refuses.
Result<BracedGroup> read_braced_group(std::string_view text) {
  const std::string_view rest = trim_start(text);
  if (!rest.starts_with('{')) return refuse(kUnreadableValue);
  const std::size_t close = rest.find('}');
  if (close == std::string_view::npos) return refuse(kUnreadableValue);
  return BracedGroup{rest.substr(1, close - 1), rest.substr(close + 1)};
}

Result<core::BoundedRational> read_block_value(std::string_view value_text, char letter) {
  auto value = read_value_as_written(value_text);
  // The refusal is recognised by its sentence, so the readers must use kUnreadableValue itself for
  // this rewording to apply. Arithmetic refusals from the core keep their own words.
  if (!value && value.error().message == kUnreadableValue) {
    std::string message = "Set ";
    message.push_back(letter);
    message.append(" to an integer, a terminating decimal or a fraction of integers.");
    return std::unexpected(new_app_error_with_message(kInvalidExpression, std::move(message)));
  }
  return value;
}

// Gives the digits with an optional ASCII "-": a typographic minus is rewritten, a "+" is dropped,
// and white space after the sign is allowed. Leading zeros are kept.
Result<std::string> read_integer_text(std::string_view text) {
  std::string_view rest = trim(text);
  const bool negative = take_sign(rest);
  rest = trim_start(rest);
  if (rest.empty() || !is_ascii_digits(rest)) return refuse(kUnreadableValue);
  std::string integer;
  integer.reserve(rest.size() + 1);
  if (negative) integer.push_back('-');
  integer.append(rest);
  return integer;
}

// Takes texts and not machine integers, so a long run of digits cannot overflow on the way to the
// core, which decides whether the value fits.
Result<core::BoundedRational> exact_value_from_texts(std::string_view numerator, std::string_view denominator) {
  auto value = core::rational_from_parts(numerator, denominator);
  if (!value) return std::unexpected(engine_refusal(value.error()));
  return std::move(*value);
}

}  // namespace kelvra::app
