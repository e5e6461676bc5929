#pragma once

// One named step between two lines of working, as every step generator
// answers it: the kind of change, the rule used and the small steps, each
// with its named values, the parts of the line it rewrites and the whole line
// after it. Plain values: a generator builds a fresh chain for every call.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/expr.h"
#include "core/notation.h"

namespace kelvra::core {

// One rewrite inside a small step. Only `from`, `to`, `kept` and `wrote`
// travel as JSON; the trees stay with the caller that compares lines.
struct StepPart {
  std::string from;
  std::string to;
  std::vector<Expr> old_terms;       // the like terms a part gathers
  std::optional<std::string> wrote;  // what the student wrote for this part
  std::optional<Expr> expression;    // the part after the rewrite, when kept
  std::optional<bool> kept;          // whether the student kept this part
  bool operator==(const StepPart&) const = default;
};

// One candidate of a search the small step made: two texts and whether the
// candidate worked. Written as a three-element array.
struct StepAttempt {
  std::string first;
  std::string second;
  bool worked = false;
  bool operator==(const StepAttempt&) const = default;
};

struct StepLink {
  std::string does;
  std::map<std::string, std::string> values;  // slot name to text, sorted by slot
  std::vector<StepPart> parts;
  std::vector<StepAttempt> tried;
  std::optional<std::string> line;
  bool operator==(const StepLink&) const = default;
};

struct StepChain {
  std::string way;
  std::string rule;
  std::vector<StepLink> links;
  std::optional<std::uint64_t> failed;  // the small step the student's line did not follow
  bool operator==(const StepChain&) const = default;
};

// The answer of the small-steps operation is a step chain.
using SmallSteps = StepChain;

// Where the side that changed sits in its line, lent to a side generator for
// one call so that it can write whole lines around the new side.
struct SideContext {
  std::optional<std::string> relation;  // "eq", "lt", "le", "gt" or "ge"; none for an expression line
  std::optional<Expr> other;            // the side that did not change, from the previous line
  const Notation& notation;             // decimal numbers are written with its mark
  std::size_t index = 0;                // 0 the left side changed, 1 the right
};

// A line taken apart into the sides a step can change.
struct ItemSides {
  std::optional<std::string> relation;  // none for a plain expression
  std::vector<Expr> sides;              // left and right, or the one expression
  friend bool operator==(const ItemSides&, const ItemSides&) = default;
};

// The item as a relation with "eq", "lt", "le", "gt" or "ge", read in place;
// none for any other item.
const item::Relation* step_relation(const ScalarItem& item);

// Copies of the sides of a relation with "eq", "lt", "le", "gt" or "ge" (with
// its code), or of a plain expression (no code). None for "ne", function
// definitions and joined relations: no step is named across those.
std::optional<ItemSides> split_item_sides(const ScalarItem& item);

// A copy of the side that is not at `index`; `sides` holds the two sides of a
// relation and `index` is 0 or 1.
Expr clone_other_side(std::span<const Expr> sides, std::size_t index);

}  // namespace kelvra::core
