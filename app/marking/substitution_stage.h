#pragma once

// Checks that do not need the road between two lines. A line that gives
// values for the unknowns (x = 4, x = 2 ∨ x = 3, x = 2 ∧ y = 1, a set)
// after steps the checker could not weigh is checked by putting the values
// into the working's first line, exactly: a value that fails it makes the
// line wrong with that value as the witness, values that all satisfy it
// make the line right. And a step that may bring in a value a denominator
// excludes (x²/(x − 5) = 25/(x − 5), then x² = 25) writes candidates: the
// answer that keeps that value is the line that is wrong.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/marking/judging_state.h"
#include "core/expr.h"

namespace kelvra::app {

// Most values one line may give to be put in: an answer line is short.
inline constexpr std::size_t kSubstitutedValueLimit = kAnswerSetValueLimit;

// Run on the current line once the step stages have settled it. Changes the
// line's verdict only when a line before it (or the line itself) was left
// unjudged, no line between was judged wrong, the line was not already
// weighed against the first line, and the first line can be evaluated
// exactly at every value given. Values that all solve a first line that
// reduces exactly (reduced_answers.h) are the answer only when the reduced
// equation has no other solution.
void check_values_by_substitution(JudgingState& state);

// A line's expression text read as an item. Every line is read under one
// prefix, so the same letter is the same symbol in each line put side by
// side. None when it does not read.
std::optional<core::ScalarItem> read_line_item(std::string_view text);

// A rounded answer, x ≈ 2.18, judged against the nearest line above that
// gives the letter one value (x = log_3(11)): right when that value rounds
// to the number at the places written, else wrong with the "rounding-wrong"
// slip, whose right line is the value so rounded. Rounded values of one
// letter after ± or "or" (x ≈ ±3.32, x ≈ 3.73 or x ≈ 0.27) are judged
// against the nearest line that gives it as many values (x = ±√11,
// x = 2 ± √3), value by value in order, each by its own places. Run on the
// current line before the step stages; false, the line left to them, when
// it is no such answer or no line above gives the letter its values.
bool judge_rounded_answer(JudgingState& state);

// An answer that joins intervals of its letter, one bounded at both ends
// (−2 ≤ x < 1 or x ≥ 5, x ∈ [−2, 1[ ∪ [5, +∞[), judged by its set against
// the latest line of the working's recent thread, by the sign chart of
// both: right when they hold at the same points, else wrong with the point
// that shows it, and with the "excluded-kept" slip when the line above has
// no value there. Refuted against a line carried on from a mistake, it goes
// back to the line the mistake followed as any line does. Left unjudged
// with the comparison's code when the chart cannot be drawn. Run on the
// current line before the step stages; false, the line left to them, for
// any other line or when the line above does not read.
bool judge_interval_union(JudgingState& state);

// The witness of a line of equations joined by "or" in the letters of a
// system (x = 3 ∨ y = −1), which holds at every point of each equation: a
// point where the line holds and the system does not, the equation's letter
// at its value and every other letter at 0 or 1. None for any other line,
// or when no such point is found.
std::optional<WitnessReport> disjunction_point_witness(std::string_view system, std::string_view expression);

// The letter's name and the values, as plain rational texts, an expression
// text gives one letter (x = 2, x = 2 ∨ x = 3); none for any other text.
struct GivenValues {
  std::string symbol;
  std::vector<std::string> values;
};
std::optional<GivenValues> values_given_by(std::string_view expression);

// The "excluded-kept" slip of a line refuted against the line above at a
// value where the line above is undefined and the line holds, when the two
// say the same once that value is left out: cancelling a common factor
// ((x² − 16)/(x − 4) = 8, then x + 4 = 8) brings in the value a denominator
// excludes, as clearing the denominator does. {"kind", "values" {"excluded",
// "letter"}}; none for any other refutation. `above_expression` and
// `expression` are the expression texts of both lines.
std::optional<nlohmann::json> excluded_value_brought_in(std::string_view above_expression,
                                                        std::string_view expression, const WitnessReport& witness);

// The slip of a step out of an inequality whose sides are one monotone
// function (log_2(x + 5) < 4, √(x + 6) ≤ 3, (1/3)^x > 9), refuted against it
// with the witness: a step that says the same only where the line above
// has a value ("excluded-kept", with the witness as the value kept and the
// reason the line above has none there), a step that keeps the sign where
// the base is below 1 ("sign-not-turned", why "base"), or a number taken as
// the wrong power of the base or a power of a logarithm's base worked out
// wrong ("exponent-taken-wrong", why "logarithm" for the latter). None for
// any other step. `above_expression` and `expression` are the expression
// texts of both lines.
std::optional<nlohmann::json> monotone_step_slip(std::string_view above_expression, std::string_view expression,
                                                 const WitnessReport& witness);

// True when a line and the line above it say the same wherever the
// working's first line has a value: the first line's logarithms and even
// roots are allowed only there, so a line may narrow to that domain (or
// widen past it) without being wrong. False when the first line has no such
// domain or the lines cannot be compared so.
bool same_within_first_line(std::string_view first_expression, std::string_view above_expression,
                            std::string_view expression);

// True when the working's first line was left unjudged and does not read
// at all (a logarithm of a base the reader refuses): where it has a value
// cannot be worked out, so a line below it that leaves out values of the
// line above may only be putting back a domain the line above dropped.
// `first_expression` is the first line's expression text.
bool first_line_unread(const std::vector<LineVerdict>& verdicts, std::string_view first_expression);

// How a line, the union of `members`, stands to the line above it: it
// holds only where `above` holds (each member joined to `above` holds
// wherever the member does), or it keeps a value `above` lacks, shown as
// the witness of a rational such value when the comparison gives one.
// Neither when that cannot be shown (a line that is neither a relation nor
// relations joined by "and", a comparison the value sets cannot chart).
struct KeptBeyond {
  bool within = false;
  std::optional<WitnessReport> witness;
};
KeptBeyond kept_beyond(const core::ScalarItem& above, const std::vector<core::ScalarItem>& members);

// The reason an "excluded-kept" slip gives for a value the condition written
// after the working's equation leaves out.
inline constexpr std::string_view kConditionWhy = "condition";

// The "excluded-kept" slip of a line refuted within the condition in force
// of the context at a value the line holds at and the condition excludes:
// {"kind", "values" {"condition" (the statement), "excluded", "letter",
// "why": "condition"}}. None for any other refutation, or when no such
// condition is in force.
std::optional<nlohmann::json> excluded_by_condition(const MarkerContext& context,
                                                    std::string_view expression, const WitnessReport& witness);

// Run once after the walk: a line marked "excluded-kept" becomes right when
// a later line gives the answer and that answer does not hold at the
// excluded value; the lines after it in its thread are then no longer
// carried on from a mistake. When the answer of its thread keeps the value,
// with no wrong line between, the answer takes the slip instead, held
// against the first line where the value has no meaning (its thread's, or
// the working's), and the line that brought the value in is right.
void clear_rejected_excluded_values(JudgingState& state);

// Run once after clear_rejected_excluded_values: when the working's first
// line, given, has a domain (a logarithm's inside positive, an even root's
// not negative) and its answer was judged right, the answer is held against
// the first line itself. Lines may drop that domain and put it back, so an
// answer right against the line above may still keep values where the
// first line has none: it is then wrong against the first line, with the
// "excluded-kept" slip and such a value as its witness.
void hold_answer_to_first_line(JudgingState& state);

}  // namespace kelvra::app
