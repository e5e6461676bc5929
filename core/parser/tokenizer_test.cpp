/*
 * Runs item texts through scalar_tokenize and checks the tokens or the refusal that comes back.
 * Most tests hold a table of inputs and expected lines: expect_tokens passes each input to
 * tokens_of, which prints the tokens through describe or, on a refusal, the message after "error:
 * ". Since refusals become text too, accepted and refused inputs stand side by side in one table.
 * Tests that need the error's code, the number of tokens or a token's fields call scalar_tokenize
 * themselves, and the last one calls match_of_word.
 */
#include "core/parser/tokenizer.h"

#include <span>
#include <string>

#include <gtest/gtest.h>

#include "core/text/unicode_classes.h"

namespace kelvra::core::tokenizer_test {
namespace {

// Indexed by the numeric value of the kind, so the names must follow the order of ScalarTokenKind:
// Percent has value 17 and its name is entry 17, counting from 0. The array's size comes from its
// initializer and is not tied to the enum, so a new kind needs its name added here at the same
// place.
constexpr std::string_view kKindNames[] = {
    "Number", "Symbol",  "Plus",   "Minus",      "Times",      "Divide",   "Slash",         "Caret",
    "Open",   "Close",   "Relation", "Fraction", "And",        "Or",       "SquareRoot",    "GcdLcm",
    "ArgumentComma", "Percent", "Bar", "Trig",   "Degree",     "Derivative", "Primes",      "Differential",
    "Minute", "Second",  "Constant", "Function", "Root",       "Factorial", "Counting",     "Ellipsis",
};

// One line per token list: "Number(2) Percent Times Number(50)".
std::string describe(const std::vector<ScalarToken>& tokens) {
  std::string out;
  for (const ScalarToken& token : tokens) {
    // The space goes before each token but the first, so an empty list prints as "", which is what
    // the blank inputs expect.
    if (!out.empty()) out += ' ';
    out += kKindNames[static_cast<std::size_t>(token.kind)];
    // Only the payload that belongs to the kind is printed. A value left in another field does not
    // show in this text; comparing whole ScalarToken values does reveal it.
    switch (token.kind) {
      case ScalarTokenKind::Number:
      case ScalarTokenKind::Relation:
        out += "(" + token.text + ")";
        break;
      case ScalarTokenKind::Trig:
      case ScalarTokenKind::Constant:
      case ScalarTokenKind::Function:
      case ScalarTokenKind::Counting:
        out += "(" + std::string(token.name) + ")";
        break;
      case ScalarTokenKind::Symbol:
        out += "(";
        append_utf8(out, token.letter);
        out += ")";
        break;
      case ScalarTokenKind::Differential:
        out += "(";
        // A differential without a letter keeps its brackets empty, "Differential()", instead of
        // printing the zero character that stands for kNoLetter.
        if (token.letter != kNoLetter) append_utf8(out, token.letter);
        out += ")";
        break;
      case ScalarTokenKind::Derivative:
        // std::to_string promotes the eight-bit count to int, so order 2 prints as the digit 2;
        // appending the count itself would add the character with code 2.
        out += "(" + std::to_string(token.count) + ",";
        append_utf8(out, token.letter);
        out += ")";
        break;
      case ScalarTokenKind::Primes:
        out += "(" + std::to_string(token.count) + ")";
        break;
      case ScalarTokenKind::GcdLcm:
        out += token.gcd ? "(gcd)" : "(lcm)";
        break;
      case ScalarTokenKind::Root:
        out += "(" + std::to_string(token.root_index) + ")";
        break;
      // Kinds without a payload print as their bare name. A new kind that carries one needs its
      // own case above, or tables could not tell its values apart.
      default:
        break;
    }
  }
  return out;
}

// Only the message of a refusal is kept, not its code, so a test that cares about the code must
// look at the outcome itself. The lower-case "error: " cannot be mistaken for a token list, as the
// kind names begin with a capital.
std::string tokens_of(std::string_view text) {
  auto tokens = scalar_tokenize(text);
  if (!tokens) return "error: " + tokens.error().message;
  return describe(*tokens);
}

// Both members are views and own nothing, so the texts must outlive the table. Literals do;
// expected lines held in std::string locals must be declared before the table and not be
// temporaries.
struct TokenCase {
  std::string_view input;
  std::string_view tokens;
};

// EXPECT_EQ lets the remaining rows run after a mismatch. The input is streamed into the failure
// message because all rows fail at this same source line and could not be told apart otherwise.
void expect_tokens(std::span<const TokenCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.input), c.tokens) << c.input;
}

// A name counts only where no letter follows it: "senx" falls apart into four symbols, while "xsen
// y" still yields Trig after the x. Some names ask for more: "abs" needs a bracket, with or
// without a space before it, and a typed e is the constant only before a caret, so "e+1" gives
// Symbol(e). Spellings such as "tan", "cossec" and "arctan" end up under one fixed name each.
TEST(ScalarTokenizer, WordsAndNames) {
  const TokenCase cases[] = {
      {"", ""},
      {" \t\u3000 ", ""},
      {"senx", "Symbol(s) Symbol(e) Symbol(n) Symbol(x)"},
      {"sen x", "Trig(sen) Symbol(x)"},
      {"sen(x)", "Trig(sen) Open Symbol(x) Close"},
      {"xsen y", "Symbol(x) Trig(sen) Symbol(y)"},
      {"tan x+sin y", "Trig(tg) Symbol(x) Plus Trig(sen) Symbol(y)"},
      {"\\sin 30°", "Trig(sen) Number(30) Degree"},
      {"cossec x", "Function(cosec) Symbol(x)"},
      {"arctan x", "Function(arctg) Symbol(x)"},
      {"ln x", "Function(ln) Symbol(x)"},
      {"abs(x)", "Function(abs) Open Symbol(x) Close"},
      {"abs (x)", "Function(abs) Open Symbol(x) Close"},
      {"abs x", "Symbol(a) Symbol(b) Symbol(s) Symbol(x)"},
      {"xy", "Symbol(x) Symbol(y)"},
      {"e^x", "Constant(e) Caret Symbol(x)"},
      {"e ^x", "Constant(e) Caret Symbol(x)"},
      {"e+1", "Symbol(e) Plus Number(1)"},
      {"ex", "Symbol(e) Symbol(x)"},
      {"π+ℯ", "Constant(pi) Plus Constant(e)"},
      {"\\alpha+θ", "Symbol(α) Plus Symbol(θ)"},
      {"2xy", "Number(2) Symbol(x) Symbol(y)"},
  };
  expect_tokens(cases);
}

// A comma parts arguments only inside the bracket of a gcd, lcm or counting word. Nesting counts:
// in "mdc((1), 2)" the first closing bracket ends only the inner pair, so the comma still belongs
// to the call, whereas in "mdc(1,2),3" the call is over and the second comma is refused. Without a
// bracket the word is just letters.
TEST(ScalarTokenizer, CallsAndArgumentCommas) {
  // Counting reaches the parser in two shapes: one bracket with an ArgumentComma, from "comb(5,
  // 2)" and from "⁵C₂", or two brackets in a row, from the braces of "\\binom{5}{2}". A letter
  // directly before the raised number, as in "x⁵C₂", is refused.
  const TokenCase cases[] = {
      {"mdc(12, 18)", "GcdLcm(gcd) Open Number(12) ArgumentComma Number(18) Close"},
      {"mdc (12, 18)", "GcdLcm(gcd) Open Number(12) ArgumentComma Number(18) Close"},
      {"mdc((1), 2)", "GcdLcm(gcd) Open Open Number(1) Close ArgumentComma Number(2) Close"},
      {"mmc(4,6)", "GcdLcm(lcm) Open Number(4) ArgumentComma Number(6) Close"},
      {"ppcm(4,6)", "GcdLcm(lcm) Open Number(4) ArgumentComma Number(6) Close"},
      {"pgcd(4,6)", "GcdLcm(gcd) Open Number(4) ArgumentComma Number(6) Close"},
      {"\\gcd(4,6)", "GcdLcm(gcd) Open Number(4) ArgumentComma Number(6) Close"},
      {"m.d.c.(4,6)", "GcdLcm(gcd) Open Number(4) ArgumentComma Number(6) Close"},
      {"gcd x", "Symbol(g) Symbol(c) Symbol(d) Symbol(x)"},
      {"(1, 2)", "error: This notation is preserved for correction or discussion."},
      {"mdc(1,2),3", "error: This notation is preserved for correction or discussion."},
      {"comb(5, 2)", "Counting(comb) Open Number(5) ArgumentComma Number(2) Close"},
      {"comb{5}{2}", "Counting(comb) Open Number(5) Close Open Number(2) Close"},
      {"\\binom{5}{2}", "Counting(comb) Open Number(5) Close Open Number(2) Close"},
      {"arrrep(5,2)", "Counting(arr_rep) Open Number(5) ArgumentComma Number(2) Close"},
      {"⁵C₂", "Counting(comb) Open Number(5) ArgumentComma Number(2) Close"},
      {"¹⁰P₃", "Counting(arr) Open Number(10) ArgumentComma Number(3) Close"},
      {"comb", "Symbol(c) Symbol(o) Symbol(m) Symbol(b)"},
      {"x⁵C₂", "error: This notation is preserved for correction or discussion."},
  };
  expect_tokens(cases);
}

// Digits and points stay one token as written, so "1.2.3" passes here without being judged as a
// number. A colon divides between numbers but is refused after a letter. "<=" merges into one
// relation, while "≤=" remains two. A raised digit becomes a caret with a bracketed number, unlike
// a typed "x^2", which gets no brackets.
TEST(ScalarTokenizer, NumbersSignsAndRelations) {
  // The «of» word turns into Times when it follows a percent sign, also when wrapped in \text.
  // "20% dez" shows that the word must end there, and a lone "de" is two symbols.
  const TokenCase cases[] = {
      {"2.5", "Number(2.5)"},
      {"1.2.3+.5", "Number(1.2.3) Plus Number(.5)"},
      {"2,5", "error: This notation is preserved for correction or discussion."},
      {"6:2", "Number(6) Divide Number(2)"},
      {"x:2", "error: This notation is preserved for correction or discussion."},
      {"a<=b", "Symbol(a) Relation(le) Symbol(b)"},
      {"a≤=b", "Symbol(a) Relation(le) Relation(eq) Symbol(b)"},
      {"a>=b≠c", "Symbol(a) Relation(ge) Symbol(b) Relation(ne) Symbol(c)"},
      {"a<b>c", "Symbol(a) Relation(lt) Symbol(b) Relation(gt) Symbol(c)"},
      // "+-" is the typed ±, which an item does not read; apart, the two are signs.
      {"2+-3", "error: This notation is preserved for correction or discussion."},
      {"2 +− 3", "error: This notation is preserved for correction or discussion."},
      {"2 + -3", "Number(2) Plus Minus Number(3)"},
      {"x² − 1", "Symbol(x) Caret Open Number(2) Close Minus Number(1)"},
      {"3·4×5*6÷2/1", "Number(3) Times Number(4) Times Number(5) Times Number(6) Divide Number(2) Slash Number(1)"},
      {"|x|!", "Bar Symbol(x) Bar Factorial"},
      {"p ∧ q ∨ r", "Symbol(p) And Symbol(q) Or Symbol(r)"},
      {"1+…+n", "Number(1) Plus Ellipsis Plus Symbol(n)"},
      {"\\frac{1}{2}", "Fraction Open Number(1) Close Open Number(2) Close"},
      {"20% de 50", "Number(20) Percent Times Number(50)"},
      {"20% of 50", "Number(20) Percent Times Number(50)"},
      {"20\\%\\text{ de }50", "Number(20) Percent Times Number(50)"},
      {"20% dez", "Number(20) Percent Symbol(d) Symbol(e) Symbol(z)"},
      {"de", "Symbol(d) Symbol(e)"},
  };
  expect_tokens(cases);
}

// Index 2 gives SquareRoot and 3 to 64 give Root; 1, 65 and an empty index share one refusal. The
// index of twenty nines is beyond 64 bits, so it checks that a huge value is refused and not
// wrapped into range. A letter as index or a missing bracket gets the general refusal instead.
TEST(ScalarTokenizer, RootsLogarithmsAndAngles) {
  // A logarithm's base comes out between Open and Close however it was typed. Digits are taken as
  // a whole run, point included, but a letter base is one letter: "log_ab" is base a followed by
  // b. After an angle, ' and '' mean minutes and seconds; after a letter or a closing bracket they
  // are Primes.
  const TokenCase cases[] = {
      {"√[3]{8}", "Root(3) Open Number(8) Close"},
      {"√[2]8", "SquareRoot Number(8)"},
      {"\\sqrt[64]{x}", "Root(64) Open Symbol(x) Close"},
      {"√[1]8", "error: A root's index is a whole number from 2 to 64."},
      {"√[65]8", "error: A root's index is a whole number from 2 to 64."},
      {"√[]8", "error: A root's index is a whole number from 2 to 64."},
      {"√[99999999999999999999]8", "error: A root's index is a whole number from 2 to 64."},
      {"√[x]", "error: This notation is preserved for correction or discussion."},
      {"√[3", "error: This notation is preserved for correction or discussion."},
      {"√x", "SquareRoot Symbol(x)"},
      // The cube root's sign is the root of index 3, before a bracket or not.
      {"∛(y + 2)", "Root(3) Open Symbol(y) Plus Number(2) Close"},
      {"2∛t", "Number(2) Root(3) Symbol(t)"},
      {"∜t", "error: This notation is preserved for correction or discussion."},
      // The square root's name in the notation table is a whole word too.
      {"sqrt(x-1)", "SquareRoot Open Symbol(x) Minus Number(1) Close"},
      {"sqrt x", "SquareRoot Symbol(x)"},
      {"2sqrt(3)", "Number(2) SquareRoot Open Number(3) Close"},
      {"sqrtx", "Symbol(s) Symbol(q) Symbol(r) Symbol(t) Symbol(x)"},
      {"log x", "Function(log) Symbol(x)"},
      {"log_2 x", "Function(logb) Open Number(2) Close Symbol(x)"},
      // Without braces the base is the whole run of digits after "_".
      {"log_10(x)", "Function(logb) Open Number(10) Close Open Symbol(x) Close"},
      {"log_25 x", "Function(logb) Open Number(25) Close Symbol(x)"},
      {"log_100x", "Function(logb) Open Number(100) Close Symbol(x)"},
      {"log_0.5(8)", "Function(logb) Open Number(0.5) Close Open Number(8) Close"},
      {"\\log_36 6", "Function(logb) Open Number(36) Close Number(6)"},
      {"\\log_{10}(x)", "Function(logb) Open Number(10) Close Open Symbol(x) Close"},
      {"log_(a) b", "Function(logb) Open Symbol(a) Close Symbol(b)"},
      {"log_{ℯ}x", "Function(logb) Open Constant(e) Close Symbol(x)"},
      {"log_ab", "Function(logb) Open Symbol(a) Close Symbol(b)"},
      {"log_", "Function(logb)"},
      {"log_{2", "Function(logb) Open Number(2) Close"},
      {"log_{2+x}", "error: Write a logarithm's base as a number or a letter: \\log_{2}."},
      {"log_ x", "error: Write a logarithm's base as a number or a letter: \\log_{2}."},
      {"log_+x", "error: Write a logarithm's base as a number or a letter: \\log_{2}."},
      {"30°15'20''", "Number(30) Degree Number(15) Minute Number(20) Second"},
      {"30º", "Number(30) Degree"},
  };
  expect_tokens(cases);
}

// In "d^2y/dx^2" the function stands inside the fraction, so the tokens move it behind the
// operator and bracket it: Derivative(2,x) Open Symbol(y) Close. Where the operator is written
// apart from its operand, the operand's own brackets are kept.
TEST(ScalarTokenizer, DerivativesPrimesAndDifferentials) {
  const TokenCase cases[] = {
      {"f'(x)", "Symbol(f) Primes(1) Open Symbol(x) Close"},
      {"(x^2)''", "Open Symbol(x) Caret Number(2) Close Primes(2)"},
      {"f′′′(2)", "Symbol(f) Primes(3) Open Number(2) Close"},
      {"\\frac{d}{dx}(x^2)", "Derivative(1,x) Open Symbol(x) Caret Number(2) Close"},
      {"d^2y/dx^2", "Derivative(2,x) Open Symbol(y) Close"},
      {"\u21461x", "Derivative(1,x)"},
      {"\u2146x", "Derivative(1,x)"},
      {"\u21462", "error: Write the letter a derivative is taken by: d/dx."},
      {"\u2146", "error: Write the letter a derivative is taken by: d/dx."},
      {"\u2145x", "Differential(x)"},
      {"\u2145(x)", "Differential() Open Symbol(x) Close"},
      {"\u21452", "error: Write a differential as dx or d(…)."},
      {"\u2145", "error: Write a differential as dx or d(…)."},
  };
  expect_tokens(cases);
}

TEST(ScalarTokenizer, LongRunsOfPrimesAreRefusedNotWrapped) {
  // 256 primes counted in eight bits would wrap round to 0 and 257 to a
  // first derivative.
  for (const std::size_t run : {255U, 256U, 257U}) {
    const std::string text = "f" + std::string(run, '\'');
    auto tokens = scalar_tokenize(text);
    // 255 is the largest value ScalarToken::count can hold, so this run still gives a token,
    // although it is far above the third order named in the message.
    if (run == 255) {
      ASSERT_TRUE(tokens);
      EXPECT_EQ(describe(*tokens), "Symbol(f) Primes(255)");
    } else {
      ASSERT_FALSE(tokens) << run;
      EXPECT_EQ(tokens.error(), math_error_with_code("derivative_unavailable",
                                                     "Kelvra takes derivatives up to the third."));
    }
  }
}

// Two refusals are kept apart: a backslash command without a reading asks for an explicit one,
// while a character that does not fit is preserved for correction. The stray byte 0xFF is not
// valid UTF-8 and ends in the second as well.
TEST(ScalarTokenizer, UnknownCommandsAndCharacters) {
  const std::string explicit_reading = "error: This notation needs an explicit reading. Keep it as text or correct it.";
  const std::string preserved = "error: This notation is preserved for correction or discussion.";
  const TokenCase cases[] = {
      {"\\delta", explicit_reading},
      {"\\text{para}", explicit_reading},
      {"x;y", preserved},
      {"x_1", preserved},
      {"x≈2", preserved},
      {"x∈A", preserved},
      {"δ", preserved},
      {"x₂", preserved},
      {"ⁿ", preserved},
      {"x\xFF", preserved},
  };
  expect_tokens(cases);
  // The table compares messages only, so the code is checked here on its own.
  auto error = scalar_tokenize("\\delta");
  ASSERT_FALSE(error);
  EXPECT_EQ(error.error().code, "interpretation_needed");
}

// Each α takes two bytes in UTF-8. 1024 of them are 2048 bytes and must pass, which a limit of
// 1024 bytes would prevent; 1025 are 2050 bytes, still under kMaxItemBytes (4096), so only
// counting the characters can refuse them.
TEST(ScalarTokenizer, LengthLimitCountsCharactersNotBytes) {
  const auto repeated = [](std::string_view unit, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += unit;
    return out;
  };
  auto at_limit = scalar_tokenize(repeated("α", 1024));
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->size(), 1024U);

  const MathError too_long =
      math_error_with_code("syntax_limit", "Keep each mathematical item within 1,024 characters.");
  auto over = scalar_tokenize(repeated("α", 1025));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), too_long);
  // The limit applies before any rewrite, even one that would shorten the text.
  auto long_spaces = scalar_tokenize(repeated(" ", 1025));
  ASSERT_FALSE(long_spaces);
  EXPECT_EQ(long_spaces.error(), too_long);
  // A blank item at the limit succeeds: the outcome holds a value, even though its token list is
  // empty.
  EXPECT_TRUE(scalar_tokenize(repeated(" ", 1024)));
}

// The whole text is a single run of letters at the length limit, with no known name in it, so it
// must split into one symbol per letter.
TEST(ScalarTokenizer, LongLetterRunsSplitIntoSymbols) {
  auto tokens = scalar_tokenize(std::string(1024, 'x'));
  ASSERT_TRUE(tokens);
  ASSERT_EQ(tokens->size(), 1024U);
  // Compares the whole token, so the fields a Symbol does not use must still have their defaults.
  EXPECT_EQ(tokens->back(), (ScalarToken{.kind = ScalarTokenKind::Symbol, .letter = U'x'}));
}

TEST(ScalarTokenizer, OfWordMatch) {
  // Indices: "de" at 0, "deé" at 3, "of" at 7, with spaces at 2 and 6. The é at 5 shows that a
  // letter outside ASCII also stops the match.
  const std::u32string chars = U"de deé of";
  EXPECT_EQ(match_of_word(chars, 0), 2U);
  EXPECT_EQ(match_of_word(chars, 3), std::nullopt);  // followed by a letter
  EXPECT_EQ(match_of_word(chars, 7), 2U);            // at the end of the text
  // Index 1 is the e inside "de": the match starts exactly at the given position and does not step
  // back to the d.
  EXPECT_EQ(match_of_word(chars, 1), std::nullopt);
}

}  // namespace
}  // namespace kelvra::core::tokenizer_test
