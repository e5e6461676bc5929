#pragma once

// Readers of the lines a student writes in a working. They turn a line, as
// written, into what the working checker works with: the expression text the
// item reader reads, a point, a check line, the factors of a product set to
// zero. The sign and unit tests the checker makes on line texts live here
// too, so that each of their patterns is compiled once for the process.
// None of them fails: a line they do not recognise reads as none, or is left
// as written for the item reader to read or refuse.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/reading/answer_lines.h"
#include "core/notation.h"
#include "core/rational.h"

namespace kelvra::app {

// The signs that join the relations of an expression text.
inline constexpr std::string_view kAndSignText = "\xE2\x88\xA7";  // ∧
inline constexpr std::string_view kOrSignText = "\xE2\x88\xA8";   // ∨

// A point as written: A = (2; 3), or the pair alone. The coordinates keep
// their signs and decimal marks as written.
struct PointReading {
  std::optional<std::string> name;  // one capital letter
  std::string x;
  std::string y;

  friend bool operator==(const PointReading&, const PointReading&) = default;
};

// A check line, x = (3) : 2·3 + 1 = 6 + 1 = 7: a value put in place of a
// letter, and a side worked out at that value as a chain of equalities.
struct CheckLineReading {
  std::string letter;
  std::string value;                 // between the brackets, trimmed
  std::vector<std::string> working;  // the working cut at every "=", each part trimmed and not empty

  friend bool operator==(const CheckLineReading&, const CheckLineReading&) = default;
};

// The expression text of a written line, in the form the item reader reads:
// - a point (read_point_text) becomes x = a ∧ y = b;
// - with a notation whose decimal mark is a comma, a comma between two
//   digits becomes a decimal point, except between the arguments of an lcm,
//   gcd or counting call;
// - "·" is written in the products written without a sign: between a
//   closing and an opening bracket, (x − 2)(x − 3); between a number and a
//   bracket, 2(x + 1); and between a letter and a bracket when the letter is
//   an unknown elsewhere in the line, x(x − 1) (f(x) = x³ keeps its call);
// - a chain of relations, in a line without ∧ or ∨, becomes its pairs joined
//   by ∧ (1 < x ≤ 3 gives 1 < x ∧ x ≤ 3);
// - a line with "±" becomes the line with "+" and the line with "-" joined by
//   ∨ (x = ±3 gives x = 3 ∨ x = -3); "+-", what a keyboard without the sign
//   types, is "±" (x = +-3 is x = ±3).
// - an answer written with the notation's words, commas, a set, an interval
//   or a sentence of no solution is read as its relations first
//   (app/reading/answer_lines.h): x = 2 or x = 3 gives x = 2 ∨ x = 3;
//   a set without a letter of its own (S = {2, 3}) gives its values to
//   `unknown`, x unless the caller knows the working's letter.
// Everything else stays as written.
std::string written_line_to_expression(std::string_view text, const core::Notation& notation);
std::string written_line_to_expression(std::string_view text, const core::Notation& notation,
                                       std::string_view unknown);

// The expression text with, when the line is written as an answer, how it
// was read (whether it claims every solution, or says there is none).
struct WrittenExpression {
  std::string expression;
  std::optional<AnswerLineReading> answer;
};
WrittenExpression read_written_line(std::string_view text, const core::Notation& notation, std::string_view unknown);

// The members of an expression text (read_written_line's) that joins
// intervals of its letter by "∨", one of them bounded at both ends, which
// the item reader cannot read as one item: −2 ≤ x < 1 ∨ x ≥ 5, what
// −2 ≤ x < 1 or x ≥ 5 and x ∈ [−2, 1[ ∪ [5, +∞[ are read as, gives
// −2 ≤ x ∧ x < 1 and x ≥ 5, in the written order. None for any other text:
// a union of half-lines is one item.
std::optional<std::vector<std::string>> interval_union_members(std::string_view expression);

// One rounded value: the number as written with a decimal point, and the
// places after the mark.
struct RoundedValue {
  std::string number;
  std::size_t places = 0;

  friend bool operator==(const RoundedValue&, const RoundedValue&) = default;
};

// An answer rounded: x ≈ 2.18 (x ≈ 2,18 where the decimal mark is a comma),
// x ≈ ±3.32 (its two values, the positive first), or rounded values of one
// letter joined by the notation's "or" word or "∨" (x ≈ 3.73 or x ≈ 0.27):
// the letter and each value in the written order.
struct RoundedAnswer {
  std::string letter;
  std::vector<RoundedValue> values;
  bool plus_minus = false;  // written x ≈ ±a

  friend bool operator==(const RoundedAnswer&, const RoundedAnswer&) = default;
};
std::optional<RoundedAnswer> read_rounded_answer(std::string_view text, const core::Notation& notation);

// A number rounded to the places written may sit this far, in units of its
// last place, beyond half a unit from the value: floating point's share.
inline constexpr double kRoundingSlack = 1e-9;

// Whether `value` rounds to `written` at `places` decimal places.
bool rounds_to(double value, double written, std::size_t places);

// The letter a set of values gives values to when the working names none.
inline constexpr std::string_view kAnswerUnknown = "x";

// A point's coordinates as the relations of an expression text: x = a ∧ y = b.
std::string point_relations_text(std::string_view x, std::string_view y);

// A point: a capital letter, "=" and a pair of coordinates in brackets, or the
// pair alone; the two coordinates parted by ";" or ",". A coordinate is a
// whole number, a decimal written with the notation's decimal mark or a
// fraction, with an optional minus ("-" or "−"). None for any other text.
std::optional<PointReading> read_point_text(std::string_view text, const core::Notation& notation);

// A check line: one letter, "=", a value in brackets, ":" and the working.
// None for any other text, and when the value or a part of the working is
// empty.
std::optional<CheckLineReading> read_check_line(std::string_view text);

// Whether the letter's first character stands alone somewhere in the text:
// no letter right before it and none right after it, as x does in 2x + 1 = 7
// and does not in max. Letters are ASCII A to Z and a to z and the
// alphabetic characters from U+00AA on. False for an empty letter.
bool line_mentions_letter(std::string_view text, std::string_view letter);

// The exact number a check line's value writes: an optional minus ("-" or "−"),
// whole digits, an optional decimal part after "." or "," and an optional
// "/" with a whole denominator (3, −2, 2,5, 1.5/4). None for any other
// text, for a zero denominator and for a number past the exact bound.
std::optional<core::BoundedRational> read_check_value(std::string_view text);

// The factors of a product set to zero, E = 0 or 0 = E, as written: each
// bracketed group with its brackets, and each stretch between groups and
// between "*", "·" or "×" signs, trimmed; a factor without a letter (a
// number) is dropped, a "^" with the digits after it is left out and a
// leading sign is passed over. Empty unless the line holds exactly one "="
// and no "<" or ">", and at least two factors result. Also empty when E holds
// a "+", "-" or "−" outside brackets after its first character, a "/", ":"
// or "÷" anywhere, a bracket without its partner, or a function's call
// (sin(x) = 0 is no product of sin and x).
std::vector<std::string> read_zero_product_factors(std::string_view text);

// The text after a leading "=", trimmed, when the line goes on from the
// expression above it as students continue a simplification (= b^9 under
// b^3 · b^6); none when the line does not begin with one "=", when nothing
// follows it, or when what follows holds a relation sign of its own.
std::optional<std::string> continued_step_text(std::string_view text);

// The letter of a line that gives one letter its value, "x = 7^9 / 7^7":
// a single Latin letter, then "=", then a side with no relation sign. None
// for any other line.
std::optional<std::string> letter_defined_by(std::string_view text);

// Whether the text holds a relation sign: = < > ≤ ≥ ≠.
bool relation_pattern_matches(std::string_view text);

// Whether the text holds an inequality sign: < > ≤ ≥.
bool inequality_pattern_matches(std::string_view text);

// Whether a measure unit (cm, mm, km, dm, kg, mg, ml, cl, dl, kz, in any
// case) follows a digit or a closing bracket somewhere in the text, and is
// not followed by a letter.
bool unit_pattern_matches(std::string_view text);

}  // namespace kelvra::app
