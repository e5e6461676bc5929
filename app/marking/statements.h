#pragma once

// Statements and trigonometric steps of a working. A statement is the
// periodic solution an exercise gives or a line ends with, x = π/6 + 2kπ,
// k ∈ ℤ; a run keeps the statements in force from a line on. Two steps
// between consecutive lines are recognised here: naming the value of a
// letter or of sen, cos or tg of a letter (sen x, then 1/2), and choosing
// one case of an equation written with "±". All pure; a text that does not
// fit gives none.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/comparison/condition_lines.h"
#include "core/notation.h"
#include "core/put_in/put_in_values.h"

namespace kelvra::app {

// The statement of an exercise's text: the whole text trimmed when it reads
// as a periodic solution; else the first piece after a separator ("," ";"
// "∧"), taken from the last separator back, that reads; else the first
// piece before a separator, taken from the first on, that reads.
std::optional<std::string> read_statement_text(std::string_view text);

// A line that ends with a statement, sen x = 1/2, x = π/6 + 2kπ, k ∈ ℤ: the
// text before the statement and the statement, both trimmed.
struct LineStatementSplit {
  std::string head;
  std::string statement;
  friend bool operator==(const LineStatementSplit&, const LineStatementSplit&) = default;
};

// Walks the separators from the last back; the first whose tail names a set
// membership (∈ or \in) and reads as a periodic solution splits the line.
// None when no tail passes, or when the head of the first that passes is
// empty.
std::optional<LineStatementSplit> split_line_statement(std::string_view text);

// A line that writes conditions on its letter after its equation or
// inequality, parted from it and from each other by ",", ";" or the
// notation's word for "and", each perhaps opened by a word (with, com, avec,
// for, para, pour): 3x − 4 = 11, x > 0; x² = 36 and 0 < x < 10;
// 1/(x − 2) = 4; x ≠ 2; x² = 9 et x ∈ ]0, +∞[; x² − 5x = 0, x ∈ ℕ;
// x² > 49, x > 0; x² = 81, x > 0, x < 5. The head is the relation as
// written, the statement the conditions as core::read_letter_condition
// reads them, joined by " ∧ " (x > 0, 0 < x ∧ x < 10, 1 ≤ x ∧ x ∈ ℤ, the
// sets ℕ, ℤ, ℝ⁺ and ℝ⁻ by the notation's row), and the condition that
// reading gives. None when no separator parts an equation or inequality in
// one letter from conditions on that letter; an inequality that only bounds
// its letter (x > 2) is an answer and parts from none.
struct LineConditionSplit {
  std::string head;
  std::string statement;
  // The statement as read, under core::kConditionScope.
  core::LetterCondition condition;
};
std::optional<LineConditionSplit> split_line_condition(std::string_view text, const core::Notation& notation);

// The parts of a text parted by ";" and "," outside brackets; a comma
// followed (after white space) by a digit is a decimal comma and stays.
// Parts are trimmed and empty ones dropped.
std::vector<std::string> split_statement_parts(std::string_view text);

// A stated value: the letter or trigonometric function of a letter, and the
// value text (LaTeX).
struct TrigCaseStep {
  core::PutInKey symbol;
  std::string value;
  friend bool operator==(const TrigCaseStep&, const TrigCaseStep&) = default;
};

// The step from expression text A to expression text B that states a value:
// A is a letter or sen, cos or tg of one and B a value free of letters; or A
// is an equation of sen, cos or tg of a letter with "±" (or its two cases
// joined by "∨", the form "±" takes in an expression text) and B is one of
// them. One case of the letter itself (x = ±3, then x = 3) is no stated
// value: it drops the other root.
std::optional<TrigCaseStep> match_trig_case_step(std::string_view earlier, std::string_view next);

}  // namespace kelvra::app
