#pragma once

// A system written one equation a line, with no statement that makes it one
// (x + y + z = 20, then x − y = 2, then z = 6), or three equations or more
// on one line: the equations the working has given so far, taken together,
// once two of them relate two letters or more. A line in their letters that one of them refutes, or that no
// thread of working took, is judged against all of them at once, never
// against one of them alone: right when the system implies it, wrong when
// it refutes it, and otherwise left unjudged, never marked wrong as a step
// or the graph of one of its equations. Once it settles a line, the lines
// that gave its equations are its given lines, as the two lines of a
// system written as one statement are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/errors.h"
#include "app/json/item_ref.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

struct JudgingState;

// The accepted item of the last system asked about, by the lines that gave
// its equations, so that it is saved once for all the lines under it; none
// when the system has no one solution.
struct SystemSoFar {
  std::vector<std::uint64_t> lines;
  std::optional<ItemRef> item;
};

// What the system did with the current line.
enum class SystemSoFarAnswer : std::uint8_t {
  // The working gives fewer than two equations in the line's letters.
  NoSystem,
  // The system implies the line, or refutes it: its verdict is written.
  Settled,
  // The system could not decide (it leaves a letter free, or is not
  // affine): the line is no step of one equation either.
  Undecided,
};

// Judges the current line (its fresh verdict pushed, `state.expression` its
// text, `state.relation` set) against the equations given so far. A
// settled line is "ok" or "wrong" with `system` and thread 0, as a line of
// a system of two; a wrong one has the system's witness, slip and worth. Fails
// only when a notebook call fails; a full document leaves the line
// "too_long", settled.
Task<Result<SystemSoFarAnswer>> judge_against_system_so_far(JudgingState& state);

}  // namespace kelvra::app
