#pragma once

// Put-in steps: a line states the value of a letter, or of sen, cos or tg of
// a letter (x = 3, sen x = 1/2, x = ±2), and a later line puts that value
// into an expression or a relation. These readers take the texts of written
// lines; a text that does not fit answers none, which the working checker
// takes as a check that does not apply. No budget, no error messages.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expr.h"

namespace kelvra::core {

// The symbol-id prefix of every letter a put-in text names.
inline constexpr std::string_view kPutInPrefix = "put-in";

// What a stated value is attached to: a letter by its display name, or a
// sen/cos/tg call of a letter. Letters order before calls.
struct PutInKey {
  enum class Kind : std::uint8_t { Letter = 0, Call = 1 };
  Kind kind = Kind::Letter;
  std::string function;  // "sen", "cos" or "tg"; empty for a letter
  std::string letter;

  friend bool operator==(const PutInKey&, const PutInKey&) = default;
  friend std::strong_ordering operator<=>(const PutInKey&, const PutInKey&) = default;
};

PutInKey put_in_letter_key(std::string letter);
PutInKey put_in_call_key(std::string function, std::string letter);

using PutInKeySet = std::set<PutInKey>;
// The text of the value the student stated for each key.
using PutInValues = std::map<PutInKey, std::string>;

// A stated assignment: the key and one value, or two for a written ±.
struct PutInAssignment {
  PutInKey key;
  std::vector<std::string> values;  // LaTeX
  friend bool operator==(const PutInAssignment&, const PutInAssignment&) = default;
};

// The text read with the put-in prefix; the reader's error is dropped.
std::optional<ScalarItem> read_put_in_item(std::string_view text);

// A letter, or a sen/cos/tg call (trig or real node) whose argument is a
// letter.
std::optional<PutInKey> read_trig_of_letter(const Expr& node);

// Adds the keys of the tree; a sen/cos/tg call of a letter is one key, its
// letter is not added on its own.
void collect_put_in_keys(const Expr& expression, PutInKeySet& keys);

// The keys of every expression of the item; none for a text that does not
// read or a function definition.
std::optional<PutInKeySet> put_in_item_keys(std::string_view text);

// The exact value's LaTeX when the expression evaluates exactly, else the
// expression as written.
std::string exact_value_latex(const Expr& expression);

// key = value or value = key, the value free of keys: the key and the value's
// LaTeX.
std::optional<std::pair<PutInKey, std::string>> read_trig_equation_sides(std::string_view text);

// As read_trig_equation_sides, or, through the first "±", the two values of
// x = ±2 (2, then −2).
std::optional<PutInAssignment> read_put_in_assignment(std::string_view text);

// An expression item free of keys: its value's LaTeX.
std::optional<std::string> read_put_in_value(std::string_view text);

// An expression item that is a letter or a sen/cos/tg call of a letter.
std::optional<PutInKey> read_put_in_key(std::string_view text);

// The item's LaTeX with every key of the map replaced by its value; none
// when a text does not read, a value is not an expression free of keys, the
// item is a definition or joined relations, or nothing was replaced.
std::optional<std::string> put_in_values(std::string_view text, const PutInValues& values);

}  // namespace kelvra::core
