/*
 * Reads the embedded notation document into a table of rows and answers lookups and text rewrites
 * from it. The JSON records say which keys each part of a row accepts; the parsed document is kept
 * once, and a second map copies its rows and gives them their codes. Lookups hand out references
 * into that second map, so they stay valid while the program runs normally. The rewriting
 * functions work on a copy of their input and take the row to write for. A document that cannot be
 * read, or that lacks a needed source row, stops the program.
 */
#include "core/notation.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/errors.h"
#include "core/json/codec.h"
#include "core/notation_document.h"
#include "core/text/replace.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {
namespace {

// The names of the eleven functions in function-number order.
constexpr std::array<std::string notation::Functions::*, kNotationFunctionCount> kFunctionMembers = {
    &notation::Functions::sine,      &notation::Functions::cosine,    &notation::Functions::tangent,
    &notation::Functions::cotangent, &notation::Functions::secant,    &notation::Functions::cosecant,
    &notation::Functions::arcsine,   &notation::Functions::arccosine, &notation::Functions::arctangent,
    &notation::Functions::lcm,       &notation::Functions::gcd,
};

// Does not return, so the callers may use the value they were checking on the line after the
// check.
[[noreturn]] void stop_on_defective_table(const JsonError& error) {
  broken_invariant("the notation's rows of src/shared/notation.json", error.message);
}

}  // namespace

// The record is built on the first call and shared afterwards. The order of the fields matters
// too, because a record can also be read from a JSON array by position.
const JsonRecord<NotationInterval>& json_record(JsonType<NotationInterval>) {
  static const JsonRecord<NotationInterval> record(
      "Interval", JsonUnknownKeys::Refuse,
      {json_field<&NotationInterval::open>("open"), json_field<&NotationInterval::close>("close"),
       json_field<&NotationInterval::separator>("separator")});
  return record;
}

// `id` is deliberately absent from the fields: a document row that held an "id" key would be
// refused as unknown, and notation_rows() sets the member instead.
const JsonRecord<Notation>& json_record(JsonType<Notation>) {
  static const JsonRecord<Notation> record(
      "Notation", JsonUnknownKeys::Refuse,
      {json_field<&Notation::decimal>("decimal"), json_field<&Notation::thousands>("thousands"),
       json_field<&Notation::point_separator>("pointSeparator"), json_field<&Notation::interval>("interval"),
       json_field<&Notation::functions>("functions"), json_field<&Notation::square_root>("squareRoot"),
       json_field<&Notation::truth>("truth"),
       json_field<&Notation::greek>("greek"), json_field<&Notation::words>("words"),
       json_field<&Notation::answers>("answers"), json_field<&Notation::sets>("sets"),
       json_field<&Notation::keys>("keys"), json_field<&Notation::counting>("counting")});
  return record;
}

namespace notation {

// These keys tie JSON names to members; the function numbers come from kFunctionMembers, so a new
// function has to be added in both places and in kNotationFunctionCount.
const JsonRecord<Functions>& json_record(JsonType<Functions>) {
  static const JsonRecord<Functions> record(
      "Functions", JsonUnknownKeys::Refuse,
      {json_field<&Functions::sine>("sine"), json_field<&Functions::cosine>("cosine"),
       json_field<&Functions::tangent>("tangent"), json_field<&Functions::cotangent>("cotangent"),
       json_field<&Functions::secant>("secant"), json_field<&Functions::cosecant>("cosecant"),
       json_field<&Functions::arcsine>("arcsine"), json_field<&Functions::arccosine>("arccosine"),
       json_field<&Functions::arctangent>("arctangent"), json_field<&Functions::lcm>("lcm"),
       json_field<&Functions::gcd>("gcd")});
  return record;
}

const JsonRecord<SquareRoot>& json_record(JsonType<SquareRoot>) {
  static const JsonRecord<SquareRoot> record(
      "SquareRoot", JsonUnknownKeys::Refuse,
      {json_field<&SquareRoot::name>("name"), json_field<&SquareRoot::sign>("sign")});
  return record;
}

const JsonRecord<Truth>& json_record(JsonType<Truth>) {
  static const JsonRecord<Truth> record(
      "Truth", JsonUnknownKeys::Refuse,
      {json_field<&Truth::true_letter>("true"), json_field<&Truth::false_letter>("false")});
  return record;
}

const JsonRecord<Greek>& json_record(JsonType<Greek>) {
  static const JsonRecord<Greek> record(
      "Greek", JsonUnknownKeys::Refuse, {json_field<&Greek::alpha>("alpha"), json_field<&Greek::beta>("beta")});
  return record;
}

// `or` and `and` are reserved words in C++, so the members carry a suffix that the JSON keys do
// not.
const JsonRecord<Answers>& json_record(JsonType<Answers>) {
  static const JsonRecord<Answers> record("Answers", JsonUnknownKeys::Refuse,
                                          {json_field<&Answers::or_word>("or"), json_field<&Answers::and_word>("and"),
                                           json_field<&Answers::no_solution>("noSolution"),
                                           json_field<&Answers::integer_word>("integer")});
  return record;
}

const JsonRecord<Sets>& json_record(JsonType<Sets>) {
  static const JsonRecord<Sets> record(
      "Sets", JsonUnknownKeys::Refuse,
      {json_field<&Sets::naturals_from>("naturalsFrom"), json_field<&Sets::signed_with_zero>("signedWithZero")});
  return record;
}

const JsonRecord<Words>& json_record(JsonType<Words>) {
  static const JsonRecord<Words> record(
      "Words", JsonUnknownKeys::Refuse, {json_field<&Words::of>("of"), json_field<&Words::remainder>("remainder")});
  return record;
}

const JsonRecord<Keys>& json_record(JsonType<Keys>) {
  // The one optional member: missing, null or left out of a short array all
  // mean the row has no key letter.
  static const JsonRecord<Keys> record(
      "Keys", JsonUnknownKeys::Refuse, {json_field<&Keys::of>("of", {JsonPresence::OptionalWithDefault})});
  return record;
}

const JsonRecord<Counting>& json_record(JsonType<Counting>) {
  static const JsonRecord<Counting> record(
      "Counting", JsonUnknownKeys::Refuse,
      {json_field<&Counting::combinations>("combinations"), json_field<&Counting::arrangements>("arrangements")});
  return record;
}

// `rows` is a map from code to row, so when a code appears twice the later row replaces the
// earlier one, whereas a repeated field inside a row is an error.
const JsonRecord<File>& json_record(JsonType<File>) {
  static const JsonRecord<File> record(
      "File", JsonUnknownKeys::Refuse,
      {json_field<&File::about>("about"), json_field<&File::source>("source"), json_field<&File::rows>("rows")});
  return record;
}

}  // namespace notation

// The index is not checked, so the caller must keep it below kNotationFunctionCount.
const std::string& notation_function_name(const notation::Functions& functions, std::size_t index) {
  return functions.*kFunctionMembers[index];
}

// The language guarantees that a local static is initialised once even when several threads arrive
// together; the others wait until the parse is done.
const notation::File& notation_file() {
  static const notation::File file = [] {
    auto read = read_json_text<notation::File>(notation_document_text());
    if (!read) stop_on_defective_table(read.error());
    return std::move(*read);
  }();
  return file;
}

const NotationTable& notation_rows() {
  static const NotationTable rows = [] {
    NotationTable out;
    for (const auto& [code, row] : notation_file().rows) {
      // The parsed document is const, so the code is written into a copy. The document's own rows
      // keep an empty `id`, and their addresses differ from those of the table.
      Notation copy = row;
      copy.id = code;
      out.emplace(code, std::move(copy));
    }
    return out;
  }();
  return rows;
}

const NotationTable& load_notation_table() { return notation_rows(); }

// Functions form the outer loop, so if one name stood for different functions in two rows, the
// lower number would win whatever the row order. For example, "mmc" matches nothing for 0 to 8,
// then the row "pt" at 9.
std::optional<std::size_t> find_function_in_any_notation(std::string_view name) {
  const NotationTable& rows = load_notation_table();
  for (std::size_t index = 0; index < kNotationFunctionCount; ++index) {
    for (const auto& [code, row] : rows) {
      if (row.functions.*kFunctionMembers[index] == name) return index;
    }
  }
  return std::nullopt;
}

bool is_square_root_name_in_any_notation(std::string_view word) {
  for (const auto& [code, row] : load_notation_table()) {
    if (row.square_root.name == word) return true;
  }
  return false;
}

bool is_square_root_sign_in_any_notation(char32_t c) {
  // Decoded once: the scanners ask for every character they meet.
  static const std::vector<char32_t> signs = [] {
    std::vector<char32_t> out;
    for (const auto& [code, row] : load_notation_table()) {
      const std::u32string sign = utf8_to_scalars(row.square_root.sign);
      // Just the first character of a sign is kept, and an empty sign adds nothing, since front()
      // needs a non-empty string. Rows that share a sign leave duplicates, which do not change the
      // answer.
      if (!sign.empty()) out.push_back(sign.front());
    }
    return out;
  }();
  return std::find(signs.begin(), signs.end(), c) != signs.end();
}

const Notation* find_notation(std::string_view code) {
  const NotationTable& rows = load_notation_table();
  // The map's transparent comparator lets a string_view be looked up without building a
  // std::string first.
  const auto found = rows.find(code);
  return found == rows.end() ? nullptr : &found->second;
}

// An unknown code is not an error: "pt-BR" names no row and gives the row "pt", just as an absent
// code does.
const Notation& lookup_notation(std::optional<std::string_view> code) {
  if (code) {
    if (const Notation* row = find_notation(*code)) return *row;
  }
  // The fallback is the literal source code, not the document's `source`.
  const Notation* source = find_notation(kSourceNotationCode);
  if (source == nullptr) {
    stop_on_defective_table(JsonError{JsonErrorKind::Check, "no row has the code " + std::string(kSourceNotationCode)});
  }
  return *source;
}

const Notation& lookup_source_notation() { return lookup_notation(std::nullopt); }

namespace {

// The engines write function names in the source language; a constant of the
// renderer, equal to the row "pt" but not read from the table.
constexpr std::array<std::string_view, kNotationFunctionCount> kSourceFunctionNames = {
    "sen", "cos", "tg", "cotg", "sec", "cosec", "arcsen", "arccos", "arctg", "mmc", "mdc"};

// Names LaTeX writes as commands of their own (\sin rather than
// \operatorname{sin}).
constexpr std::array<std::string_view, 10> kLatexOperatorNames = {"sin", "cos",    "tan",    "cot",    "sec",
                                                                  "csc", "arcsin", "arccos", "arctan", "gcd"};

}  // namespace

std::string render_in_notation(const Notation& row, std::string_view latex) {
  std::string text(latex);
  // The row is recognised by its `id`, so it must come from the table and not from
  // notation_file(). Without this return the source row would not be a plain copy: "cos" is in
  // kLatexOperatorNames, so \operatorname{cos} would become \cos.
  if (row.id == kSourceNotationCode) return text;
  for (std::size_t index = 0; index < kNotationFunctionCount; ++index) {
    // The patterns run in turn over text already rewritten, so a row must not give one function
    // the source name of a later one, or that name would be replaced again.
    const std::string pattern = "\\operatorname{" + std::string(kSourceFunctionNames[index]) + "}";
    if (text.find(pattern) == std::string::npos) continue;
    const std::string& name = notation_function_name(row.functions, index);
    // The row's name decides the form: "gcd" is a LaTeX command and gives \gcd, while "lcm" is not
    // and stays as \operatorname{lcm}.
    const bool is_command =
        std::find(kLatexOperatorNames.begin(), kLatexOperatorNames.end(), name) != kLatexOperatorNames.end();
    replace_every(text, pattern, is_command ? "\\" + name : "\\operatorname{" + name + "}");
  }
  // A comma mark stays braced, so LaTeX does not space it as punctuation.
  replace_every(text, "{,}", row.decimal == "," ? std::string_view("{,}") : std::string_view(row.decimal));
  return text;
}

std::string write_decimal_mark(const Notation& row, std::string_view number) {
  std::string text(number);
  // The mark may be longer than the one byte it replaces. With a comma row "1.5.3" gives "1,5.3",
  // and a number without a dot comes back unchanged.
  if (const auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, row.decimal);
  return text;
}

std::string write_latex_decimal_marks(const Notation& row, std::string_view number) {
  std::string text(number);
  // Here "1.5.3" gives "1{,}5{,}3" for a comma row, unlike write_decimal_mark, which stops after
  // the first dot.
  replace_every(text, ".", row.decimal == "," ? std::string_view("{,}") : std::string_view(row.decimal));
  return text;
}

std::optional<bool> read_truth_word(const Notation& row, std::string_view word) {
  // The comparison is exact, so "v" is not "V". The true letter is tried first and would win if a
  // row used one letter for both.
  if (word == row.truth.true_letter) return true;
  if (word == row.truth.false_letter) return false;
  return std::nullopt;
}

const Notation& lookup_declared_source_notation() {
  const NotationTable& rows = load_notation_table();
  // The code comes from the document, so this can differ from lookup_source_notation() if the
  // document names another source. There is no fallback to "pt" here.
  const auto found = rows.find(notation_file().source);
  if (found == rows.end()) {
    stop_on_defective_table(JsonError{JsonErrorKind::Check, "no row has the source code " + notation_file().source});
  }
  return found->second;
}

}  // namespace kelvra::core
