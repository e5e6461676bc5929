#pragma once

// The notation table: how mathematics is written in each language the system
// knows. It is one JSON document compiled into the program, read once on first
// use by whichever thread asks first, and never changed afterwards; callers
// hold plain references into it for the life of the process.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/codec.h"

namespace kelvra::core {

struct NotationInterval {
  std::string open;
  std::string close;
  std::string separator;
};

namespace notation {

// The row's name for each of the eleven functions; their positions 0 to 10
// in declared order are the function numbers.
struct Functions {
  std::string sine;
  std::string cosine;
  std::string tangent;
  std::string cotangent;
  std::string secant;
  std::string cosecant;
  std::string arcsine;
  std::string arccosine;
  std::string arctangent;
  std::string lcm;
  std::string gcd;
};

// How the row writes the square root: its name as a word (sqrt(x)) and its
// sign (√x).
struct SquareRoot {
  std::string name;
  std::string sign;
};

// The letters for the two truth values (JSON keys "true" and "false").
struct Truth {
  std::string true_letter;
  std::string false_letter;
};

// The words a keyboard types for α and β.
struct Greek {
  std::string alpha;
  std::string beta;
};

struct Words {
  std::string of;         // written after a percentage: 20% of 50
  std::string remainder;  // the remainder of a division
};

// How an answer is written in the row's language: the words that join
// relations (x = 2 or x = 3), the sentences that say an equation has no
// solution, matched whole and without regard to case, and the word that
// says a parameter is an integer.
struct Answers {
  std::string or_word;
  std::string and_word;
  std::vector<std::string> no_solution;
  // Written after a general solution's parameter: x = π/2 + kπ, k integer.
  std::string integer_word;
};

// How the row's number sets are read: where ℕ starts (0 or 1), and whether
// ℝ⁺ and ℝ⁻ hold 0 (ℝ⁺ is [0, +∞[ where they do, ]0, +∞[ elsewhere).
struct Sets {
  std::int64_t naturals_from = 0;
  bool signed_with_zero = false;
};

struct Keys {
  std::optional<std::string> of;  // the key letter that types the row's "of" word, where it has one
};

// The letters of counts: ⁿCₖ for combinations, ⁿAₖ (or P, V) for arrangements.
struct Counting {
  std::string combinations;
  std::string arrangements;
};

}  // namespace notation

// One row of the table. `id` is the row's code; the document never holds it,
// the loader sets it from the key the row stands under.
struct Notation {
  std::string id;
  std::string decimal;
  std::string thousands;
  std::string point_separator;
  NotationInterval interval;
  notation::Functions functions;
  notation::SquareRoot square_root;
  notation::Truth truth;
  notation::Greek greek;
  notation::Words words;
  notation::Answers answers;
  notation::Sets sets;
  notation::Keys keys;
  notation::Counting counting;
};

namespace notation {

// The whole document.
struct File {
  std::string about;
  std::string source;  // the code of the source row, "pt"
  std::map<std::string, Notation> rows;
};

}  // namespace notation

// The rows by code, ordered byte-wise: "en", "en-GB", "es", "fr", "pt".
using NotationTable = std::map<std::string, Notation, std::less<>>;

// Combinations or arrangements, as the letter of a count says.
enum class CountingKind : std::uint8_t { Combinations = 0, Arrangements = 1 };

// Function numbers of the two whole-number functions the item reader acts on.
inline constexpr std::size_t kNotationFunctionLcm = 9;
inline constexpr std::size_t kNotationFunctionGcd = 10;
// sine .. gcd
inline constexpr std::size_t kNotationFunctionCount = 11;
// The row every lookup falls back to, and the language the engines write in.
inline constexpr std::string_view kSourceNotationCode = "pt";

// The row's name for function number `index` (below kNotationFunctionCount).
const std::string& notation_function_name(const notation::Functions& functions, std::size_t index);

// The parsed document, read from the embedded text on the first call. A text
// that cannot be read is a defect of the build: the program stops.
const notation::File& notation_file();

// The rows by code with every `id` set, built from the document on first use.
const NotationTable& notation_rows();

// The notation table the engines read; the same map as notation_rows().
const NotationTable& load_notation_table();

// The number (0 sine .. 10 gcd) of the first function whose name in some row
// equals `name` byte for byte, trying every row in code order for each
// function in turn; none when no row names it.
std::optional<std::size_t> find_function_in_any_notation(std::string_view name);

// Whether `word` is the square root's name in some row, byte for byte
// ("sqrt" with the shipped table).
bool is_square_root_name_in_any_notation(std::string_view word);

// Whether `c` is the first character of the square root's sign in some row
// ("√" with the shipped table).
bool is_square_root_sign_in_any_notation(char32_t c);

// The row whose code equals `code` as a whole, byte for byte (no case
// folding, no matching by language or region), or none.
const Notation* find_notation(std::string_view code);

// The row of `code`, or the row "pt" when the code is absent or names no row.
const Notation& lookup_notation(std::optional<std::string_view> code);

// The row "pt": what engines that choose no row of their own work in.
const Notation& lookup_source_notation();

// The row the document names as its source ("pt" with the shipped table).
const Notation& lookup_declared_source_notation();

// LaTeX the engines wrote in the source notation, rewritten for `row`: the
// source function names inside \operatorname{...} become the row's names
// (a plain command where LaTeX has one) and the braced decimal comma becomes
// the row's decimal mark. Nothing else changes; the source row copies.
std::string render_in_notation(const Notation& row, std::string_view latex);

// A number formatted with "." as its decimal mark, with its first "." (only
// the first) replaced by the row's decimal mark.
std::string write_decimal_mark(const Notation& row, std::string_view number);
// A number for LaTeX: every "." replaced by the row's decimal mark, a comma
// braced as "{,}" so that LaTeX adds no space after it.
std::string write_latex_decimal_marks(const Notation& row, std::string_view number);

// true or false when `word` is the row's letter for it, else none.
std::optional<bool> read_truth_word(const Notation& row, std::string_view word);

// Readers of the document's records (one declaration per record). Only the
// loader reads them, from the embedded text.
const JsonRecord<NotationInterval>& json_record(JsonType<NotationInterval>);
const JsonRecord<Notation>& json_record(JsonType<Notation>);

namespace notation {
const JsonRecord<Functions>& json_record(JsonType<Functions>);
const JsonRecord<SquareRoot>& json_record(JsonType<SquareRoot>);
const JsonRecord<Truth>& json_record(JsonType<Truth>);
const JsonRecord<Greek>& json_record(JsonType<Greek>);
const JsonRecord<Words>& json_record(JsonType<Words>);
const JsonRecord<Answers>& json_record(JsonType<Answers>);
const JsonRecord<Sets>& json_record(JsonType<Sets>);
const JsonRecord<Keys>& json_record(JsonType<Keys>);
const JsonRecord<Counting>& json_record(JsonType<Counting>);
const JsonRecord<File>& json_record(JsonType<File>);
}  // namespace notation

}  // namespace kelvra::core
