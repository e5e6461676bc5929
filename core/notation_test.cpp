/*
 * Tests the notation table at three levels: the embedded document text, the JSON readers, and the
 * lookups and rewrites built on the rows. Expectations about contents are tied to the shipped
 * document, so editing its rows can require changes here. The reader tests instead assemble small
 * JSON texts from a shared row body, which lets them try missing, repeated and unknown fields.
 * Several checks compare addresses to make sure that lookups return the table's own rows and not
 * copies.
 */
#include "core/notation.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/notation_document.h"

namespace kelvra::core::notation_test {
namespace {

TEST(NotationTable, RowsInCodeOrderWithTheirIds) {
  const NotationTable& rows = load_notation_table();
  std::vector<std::string> codes;
  for (const auto& [code, row] : rows) {
    codes.push_back(code);
    EXPECT_EQ(row.id, code);
  }
  // The document lists "fr" before "es"; the map orders codes byte-wise.
  EXPECT_EQ(codes, (std::vector<std::string>{"en", "en-GB", "es", "fr", "pt"}));
  // Both functions must return the same map object, not merely equal ones.
  EXPECT_EQ(&rows, &notation_rows());
  // The document's own rows carry no id.
  EXPECT_TRUE(notation_file().rows.at("pt").id.empty());
  EXPECT_EQ(notation_file().source, "pt");
}

TEST(NotationTable, EmbedsTheSharedFileByteForByte) {
  const std::string_view text = notation_document_text();
  // The file's own member order and characters, nothing added or escaped: the
  // narrow no-break space of "fr" and "pt" is the character itself.
  EXPECT_TRUE(text.starts_with("{\n  \"source\": \"pt\",\n  \"about\": \"")) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with("}\n"));
  // A view whose length wrongly counted a string literal's terminator would fail here.
  EXPECT_EQ(text.find('\0'), std::string_view::npos);
  // The table sorts "es" before "fr", so this order can come from the document's text but not from
  // the sorted rows.
  EXPECT_LT(text.find("\"fr\": {"), text.find("\"es\": {"));
  std::size_t narrow_spaces = 0;
  for (auto at = text.find("\"thousands\": \"\u202F\""); at != std::string_view::npos;
       at = text.find("\"thousands\": \"\u202F\"", at + 1)) {
    ++narrow_spaces;
  }
  EXPECT_EQ(narrow_spaces, 2U);
}

TEST(NotationTable, ContentsOfTheRows) {
  const NotationTable& rows = load_notation_table();
  // at() throws for a missing code, so a lost row fails the test here and not in a later
  // comparison.
  const Notation& en = rows.at("en");
  const Notation& en_gb = rows.at("en-GB");
  const Notation& fr = rows.at("fr");
  const Notation& es = rows.at("es");
  const Notation& pt = rows.at("pt");

  EXPECT_FALSE(en.keys.of.has_value());
  EXPECT_FALSE(en_gb.keys.of.has_value());
  // An empty optional never equals "d", so this checks both that a letter is present and which one
  // it is.
  EXPECT_EQ(fr.keys.of, "d");
  EXPECT_EQ(es.keys.of, "d");
  EXPECT_EQ(pt.keys.of, "d");

  // A narrow no-break space, not an ordinary one.
  EXPECT_EQ(fr.thousands, "\u202F");
  EXPECT_EQ(pt.thousands, "\u202F");
  EXPECT_EQ(es.thousands, ".");

  EXPECT_EQ(en.functions.cosecant, "csc");
  EXPECT_EQ(en_gb.functions.cosecant, "cosec");
  EXPECT_EQ(fr.functions.cotangent, "cotan");
  EXPECT_EQ(pt.functions.lcm, "mmc");
  EXPECT_EQ(pt.functions.gcd, "mdc");
  EXPECT_EQ(fr.point_separator, " ; ");
  EXPECT_EQ(fr.interval.separator, " ; ");
  EXPECT_EQ(pt.interval.open, "]");
  EXPECT_EQ(en.truth.true_letter, "T");
  EXPECT_EQ(pt.truth.true_letter, "V");
  EXPECT_EQ(es.greek.alpha, "alfa");
  EXPECT_EQ(es.counting.arrangements, "V");
  EXPECT_EQ(en.counting.arrangements, "P");
  EXPECT_EQ(pt.counting.arrangements, "A");
  EXPECT_EQ(fr.words.remainder, "reste");

  // en-GB differs from en only in the cosecant.
  Notation en_as_gb = en;
  en_as_gb.id = "en-GB";
  en_as_gb.functions.cosecant = "cosec";
  // Notation has no equality operator, so the rows are compared through their written JSON. That
  // covers the fields of the record, and `id` is not one of them.
  EXPECT_EQ(write_json_value(en_as_gb), write_json_value(en_gb));
}

TEST(NotationTable, FunctionIndexAcrossRows) {
  struct Case {
    std::string_view name;
    std::optional<std::size_t> index;
  };
  // Names from different languages must meet at one number: "mmc", "mcm", "ppcm" and "lcm" all
  // give 9. "Sen" fails on case alone, and the empty name must not match any row.
  const Case cases[] = {
      {"sen", 0},  {"sin", 0},  {"tg", 2},    {"tan", 2},  {"cotan", 3}, {"cotg", 3},  {"csc", 5},
      {"cosec", 5}, {"arcsen", 6}, {"mmc", 9}, {"mcm", 9},  {"ppcm", 9},  {"lcm", 9},   {"mdc", 10},
      {"mcd", 10}, {"pgcd", 10}, {"gcd", 10}, {"Sen", std::nullopt}, {"", std::nullopt}, {"cossec", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_function_in_any_notation(c.name), c.index) << c.name;
}

TEST(NotationTable, SquareRootByNameAndSignInAnyRow) {
  // Checked row by row, because the "any notation" functions below would still return true if just
  // one row were right.
  for (const auto& [code, row] : load_notation_table()) {
    EXPECT_EQ(row.square_root.name, "sqrt") << code;
    EXPECT_EQ(row.square_root.sign, "\u221A") << code;
  }
  EXPECT_TRUE(is_square_root_name_in_any_notation("sqrt"));
  EXPECT_FALSE(is_square_root_name_in_any_notation("Sqrt"));
  EXPECT_FALSE(is_square_root_name_in_any_notation("sqr"));
  EXPECT_TRUE(is_square_root_sign_in_any_notation(U'\u221A'));
  // U+221B, the cube root sign, is the code point right after the square root sign, so a loose
  // match would show here.
  EXPECT_FALSE(is_square_root_sign_in_any_notation(U'\u221B'));
}

TEST(NotationTable, SourceRowIsPortuguese) {
  const Notation& source = lookup_declared_source_notation();
  EXPECT_EQ(source.id, "pt");
  EXPECT_EQ(source.counting.combinations, "C");
  EXPECT_EQ(source.counting.arrangements, "A");
  // The reference must lead into the table, where rows have their `id`, and not into the parsed
  // document.
  EXPECT_EQ(&source, &load_notation_table().at("pt"));
}

// The readers of the document's records, on rows written by hand.
constexpr std::string_view kRowBody =
    R"("decimal": ",", "thousands": ".", "pointSeparator": "; ",
       "interval": {"open": "]", "close": "[", "separator": ", "},
       "functions": {"sine": "sen", "cosine": "cos", "tangent": "tg", "cotangent": "cotg", "secant": "sec",
                     "cosecant": "cosec", "arcsine": "arcsen", "arccosine": "arccos", "arctangent": "arctg",
                     "lcm": "mmc", "gcd": "mdc"},
       "squareRoot": {"name": "sqrt", "sign": "√"},
       "truth": {"true": "V", "false": "F"}, "greek": {"alpha": "alfa", "beta": "beta"},
       "words": {"of": "de", "remainder": "resto"},
       "answers": {"or": "ou", "and": "e", "noSolution": ["sem solução"], "integer": "inteiro"},
       "sets": {"naturalsFrom": 1, "signedWithZero": false})";

// The body ends without a comma, so the keys bring their own. A tail must therefore begin with a
// comma or be empty, and it is placed inside the closing brace.
std::string row_text(std::string_view keys, std::string_view tail) {
  return "{" + std::string(kRowBody) + ", \"keys\": " + std::string(keys) + std::string(tail) + "}";
}

TEST(NotationTable, RowReaderRules) {
  const std::string counting = R"(, "counting": {"combinations": "C", "arrangements": "A"})";

  auto full = read_json_text<Notation>(row_text(R"({"of": "d"})", counting));
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->keys.of, "d");
  // The reader leaves `id` empty because a row's text does not contain its code.
  EXPECT_TRUE(full->id.empty());

  auto null_key = read_json_text<Notation>(row_text(R"({"of": null})", counting));
  ASSERT_TRUE(null_key) << null_key.error().message;
  EXPECT_FALSE(null_key->keys.of.has_value());

  // An array gives a record's members by position. The only member of Keys is optional, so an
  // array with no elements is still complete.
  auto empty_array_keys = read_json_text<Notation>(row_text("[]", counting));
  ASSERT_TRUE(empty_array_keys) << empty_array_keys.error().message;
  EXPECT_FALSE(empty_array_keys->keys.of.has_value());

  auto extra = read_json_text<Notation>(row_text("{}", counting + R"(, "name": "Português")"));
  ASSERT_FALSE(extra);
  // rfind with position 0 can match only at the start, so this is a prefix test and the message
  // may go on after it. The listed names follow the order of the fields in the Notation record, so
  // reordering those changes this text.
  EXPECT_EQ(extra.error().message.rfind(
                "unknown field `name`, expected one of `decimal`, `thousands`, `pointSeparator`, `interval`, "
                "`functions`, `squareRoot`, `truth`, `greek`, `words`, `answers`, `sets`, `keys`, `counting`",
                0),
            0U)
      << extra.error().message;

  // An empty tail leaves out "counting", which has no default, unlike the key letter.
  auto no_counting = read_json_text<Notation>(row_text("{}", ""));
  ASSERT_FALSE(no_counting);
  EXPECT_EQ(no_counting.error().message.rfind("missing field `counting`", 0), 0U) << no_counting.error().message;

  // The body already holds "decimal", so the tail repeats it. Inside a record this is refused, and
  // neither value wins.
  auto twice = read_json_text<Notation>(row_text("{}", counting + R"(, "decimal": ".")"));
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message.rfind("duplicate field `decimal`", 0), 0U) << twice.error().message;

  // Both members of Counting are required, so one element is too few, where the empty array for
  // Keys was enough.
  auto short_counting = read_json_text<notation::Counting>(R"(["C"])");
  ASSERT_FALSE(short_counting);
  EXPECT_EQ(short_counting.error().message.rfind("invalid length 1, expected struct Counting with 2 elements", 0), 0U)
      << short_counting.error().message;

  // The message uses "Interval", the name given to the JSON record, and not the C++ type's name.
  auto wrong_interval = read_json_text<NotationInterval>("3");
  ASSERT_FALSE(wrong_interval);
  EXPECT_EQ(wrong_interval.error().message.rfind("invalid type: integer `3`, expected struct Interval", 0), 0U)
      << wrong_interval.error().message;
}

TEST(NotationTable, FileKeepsTheLaterOfTwoRowsWithOneCode) {
  const std::string text = R"({"about": "", "source": "pt", "rows": {"pt": )" +
                           row_text("{}", R"(, "counting": {"combinations": "C", "arrangements": "A"})") +
                           R"(, "pt": )" +
                           row_text("{}", R"(, "counting": {"combinations": "K", "arrangements": "A"})") + "}}";
  auto file = read_json_text<notation::File>(text);
  ASSERT_TRUE(file) << file.error().message;
  // The two rows differ in the combinations letter, "C" and then "K", so the value read next shows
  // which one was kept.
  ASSERT_EQ(file->rows.size(), 1U);
  EXPECT_EQ(file->rows.at("pt").counting.combinations, "K");
}

TEST(NotationLookup, CodesMatchWholeAndByteForByte) {
  EXPECT_EQ(lookup_notation("en-GB").id, "en-GB");
  // "en-US" is the telling case: it falls back to "pt", not to "en", because no part of a code is
  // matched by itself. The empty string is a present code that names no row, and ends in the same
  // fallback.
  for (const char* code : {"en-gb", "en-US", "EN", "pt-BR", ""}) {
    EXPECT_EQ(find_notation(code), nullptr) << code;
    EXPECT_EQ(lookup_notation(code).id, "pt") << code;
  }
  EXPECT_EQ(lookup_notation(std::nullopt).id, "pt");
  EXPECT_EQ(&lookup_source_notation(), &lookup_notation("pt"));
  // This holds because the document's source is "pt"; one lookup reads that field and the other
  // uses the constant.
  EXPECT_EQ(&lookup_declared_source_notation(), &lookup_source_notation());
  // Rows are handed out by reference into the one table.
  EXPECT_EQ(find_notation("fr"), &load_notation_table().at("fr"));
}

TEST(NotationLookup, FunctionNumberOfANameInAnyRow) {
  const struct {
    const char* name;
    std::optional<std::size_t> number;
  } cases[] = {{"sen", 0},  {"tg", 2},   {"tan", 2},   {"cotan", 3}, {"cotg", 3},   {"csc", 5},
               {"cosec", 5}, {"mmc", 9}, {"mcm", 9},   {"ppcm", 9},  {"lcm", 9},    {"mdc", 10},
               {"pgcd", 10}, {"gcd", 10}, {"Sen", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(find_function_in_any_notation(c.name), c.number) << c.name;
}

TEST(NotationLookup, RenderSourceLatexInARow) {
  // The cases cover the three outcomes for a name: a plain copy for "pt", a LaTeX command such as
  // \sin, and a name kept in \operatorname, such as "pgcd".
  const struct {
    const char* row;
    const char* source;
    const char* rendered;
  } cases[] = {
      {"pt", "\\operatorname{sen}(x) + 2{,}5", "\\operatorname{sen}(x) + 2{,}5"},
      {"en", "\\operatorname{sen}(x)", "\\sin(x)"},
      {"en", "\\operatorname{cosec}(x)", "\\csc(x)"},
      {"en", "\\operatorname{mmc}(4, 6)", "\\operatorname{lcm}(4, 6)"},
      {"en", "\\operatorname{mdc}(4, 6)", "\\gcd(4, 6)"},
      {"en", "2{,}5", "2.5"},
      // The closing brace keeps "sen" from matching inside "arcsen".
      {"en", "\\operatorname{arcsen}(\\operatorname{sen}(x))", "\\arcsin(\\sin(x))"},
      {"en", "\\sin(x) + \\operatorname{sen}(y) + \\operatorname{sen}(z)", "\\sin(x) + \\sin(y) + \\sin(z)"},
      {"en-GB", "\\operatorname{cosec}(x)", "\\operatorname{cosec}(x)"},
      {"fr", "\\operatorname{tg}(x)", "\\tan(x)"},
      {"fr", "\\operatorname{mdc}(4, 6)", "\\operatorname{pgcd}(4, 6)"},
      {"fr", "2{,}5", "2{,}5"},
      {"es", "\\operatorname{mmc}(4, 6)", "\\operatorname{mcm}(4, 6)"},
  };
  for (const auto& c : cases) {
    // The pointer is dereferenced unchecked, so a case must use a code that the table holds.
    EXPECT_EQ(render_in_notation(*find_notation(c.row), c.source), c.rendered) << c.row << ": " << c.source;
  }
}

TEST(NotationLookup, DecimalMarkAndTruthWords) {
  const Notation& pt = lookup_notation("pt");
  const Notation& en = lookup_notation("en");
  EXPECT_EQ(write_decimal_mark(pt, "0.25"), "0,25");
  // Just the first dot changes; the second stays as it was.
  EXPECT_EQ(write_decimal_mark(pt, "1.5.3"), "1,5.3");
  EXPECT_EQ(write_decimal_mark(en, "0.25"), "0.25");
  EXPECT_EQ(write_decimal_mark(pt, "12"), "12");

  EXPECT_EQ(read_truth_word(pt, "V"), true);
  // The result is an optional, so an unknown word would not compare equal to false. This tells "F"
  // apart from a word that is no truth letter.
  EXPECT_EQ(read_truth_word(pt, "F"), false);
  EXPECT_EQ(read_truth_word(pt, "T"), std::nullopt);
  EXPECT_EQ(read_truth_word(pt, "v"), std::nullopt);
  EXPECT_EQ(read_truth_word(en, "T"), true);
  // "V" means true in "pt" but nothing in "en": just the given row's letters count.
  EXPECT_EQ(read_truth_word(en, "V"), std::nullopt);
}

}  // namespace
}  // namespace kelvra::core::notation_test
