#pragma once

// The records of the number-line book work: what the operations on a
// working (a column of equations in x) answer, and why they refuse. The
// book-work command writes them as generic JSON values (core/wire/book_work_json.h).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/results/expected.h"
#include "core/working/line_moves.h"

namespace kelvra::core {

// The properties of equality a move uses, by number.
inline constexpr std::uint8_t kAxiomAddBoth = 1;
inline constexpr std::uint8_t kAxiomSubtractBoth = 2;
inline constexpr std::uint8_t kAxiomMultiplyBoth = 3;
inline constexpr std::uint8_t kAxiomDivideBoth = 4;

// The move between two lines of working: its name ("swap", "expand",
// "collect", "rewrite", "transpose", "add", "subtract", "signs", "multiply",
// "divide", "combined"), the axioms it used in the order applied, and the
// amount as plain text and LaTeX (both present or both absent).
struct WorkingMove {
  std::string does;
  std::vector<std::uint8_t> axioms;
  std::optional<std::string> by;
  std::optional<std::string> by_latex;
  friend bool operator==(const WorkingMove&, const WorkingMove&) = default;
};

// One displayed line of a working: plain text, LaTeX with its changed
// numbers marked, and the move from the line above (absent on the first
// line and where no move is recognised).
struct WorkedLine {
  std::string text;
  std::string latex;
  std::optional<WorkingMove> moved;
  friend bool operator==(const WorkedLine&, const WorkedLine&) = default;
};

// The solution x = c put back into the first equation: c as text and
// LaTeX, each side with c in place of x and what it comes to (LaTeX), and
// whether the two agree.
struct SolutionCheck {
  std::string value;
  std::string value_latex;
  std::string left;
  std::string left_is;
  std::string right;
  std::string right_is;
  bool holds = false;
  friend bool operator==(const SolutionCheck&, const SolutionCheck&) = default;
};

struct WorkedLines {
  std::vector<WorkedLine> lines;
  std::optional<SolutionCheck> check;
  friend bool operator==(const WorkedLines&, const WorkedLines&) = default;
};

// One line of a working written out in full: `authors` is the position of
// the given line it reproduces, none for a line laid in between.
struct FullWorkingStep {
  std::string text;
  std::string latex;
  std::optional<WorkingMove> moved;
  std::optional<std::uint64_t> authors;
  friend bool operator==(const FullWorkingStep&, const FullWorkingStep&) = default;
};

// What happened to one side of a broken step: "none", "other", "add",
// "subtract", "multiply" or "divide", the amount (text and LaTeX), and the
// LaTeX of an old term whose removal alone explains the change.
struct BookSideMove {
  std::string does;
  std::optional<std::string> by;
  std::optional<std::string> by_latex;
  std::optional<std::string> gone;
  friend bool operator==(const BookSideMove&, const BookSideMove&) = default;
};

// A step that is no correct move: each side's change and the axiom that
// should have been applied to both sides.
struct BrokenStep {
  BookSideMove left;
  BookSideMove right;
  std::uint8_t axiom = 0;
  friend bool operator==(const BrokenStep&, const BrokenStep&) = default;
};

// One move offered for a line: "numbers-right", "x-left", "keep-sign",
// "x-keep-sign" or "divide-one", whether it is correct, and the values its
// label needs (slot name to text).
struct WorkingOffer {
  std::string id;
  bool right = false;
  std::map<std::string, std::string> values;
  friend bool operator==(const WorkingOffer&, const WorkingOffer&) = default;
};

// An offered move played out to the answer.
struct AttemptResult {
  bool right = false;
  std::vector<WorkedLine> lines;
  std::optional<SolutionCheck> check;
  std::optional<BrokenStep> broken;
  friend bool operator==(const AttemptResult&, const AttemptResult&) = default;
};

// The two sides of one line at the solution (LaTeX) and whether they are
// equal.
struct WeighedLine {
  std::string left;
  std::string right;
  bool level = false;
  friend bool operator==(const WeighedLine&, const WeighedLine&) = default;
};

// Every given line weighed, with the solution's LaTeX.
struct WeighedWorking {
  std::vector<WeighedLine> lines;
  std::string solution_latex;
  friend bool operator==(const WeighedWorking&, const WeighedWorking&) = default;
};

// A number as written in a line: byte positions [start, end) and its text.
struct NumberToken {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;
  friend bool operator==(const NumberToken&, const NumberToken&) = default;
};

// A list of moves, replayed one after another.
using MoveRecipe = std::vector<LineMove>;

// Why a book-work operation produced no working, in code order; written as
// "unread", "no-recipe", "no-single-solution", "none-found", "no-number".
enum class RefusalReason : std::uint8_t { Unread, NoRecipe, NoSingleSolution, NoneFound, NoNumber };

template <typename T>
using BookOutcome = Expected<T, RefusalReason>;

}  // namespace kelvra::core
