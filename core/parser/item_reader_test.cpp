/*
 * Checks the item reader from typed text to finished reading, comparing what comes back as a tree,
 * as LaTeX or as a "code: message" string. Expected trees are built by small helpers whose symbols
 * carry the same "s:" prefix that the reads pass, so the two must change together. Limits are
 * mostly tested in pairs, the largest input that reads beside the smallest that is refused. Later
 * tests read one text under several prefixes, or through the shared and the defining entry points,
 * and hold those readings against each other.
 */
#include "core/parser/item_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/latex.h"
#include "core/weigh.h"

namespace kelvra::core::item_reader_test {
namespace {

// The "s:" must match the prefix expression_of passes to the reader; with another one no expected
// tree holding a letter would compare equal.
Expr sym(std::string_view name) { return make_symbol("s:" + std::string(name)); }
Expr num(std::int64_t v) { return make_integer(v); }
// Sums and products are read two parts at a time from the left, so a - b + c is expected as
// add2(add2(a, -b), c). Only an ellipsis such as 1 + 2 + … + 5 is expected as one flat sum.
Expr add2(Expr a, Expr b) { return expr::Add{{std::move(a), std::move(b)}}; }
Expr mul2(Expr a, Expr b) { return expr::Multiply{{std::move(a), std::move(b)}}; }
Expr div2(Expr a, Expr b) { return expr::Divide{std::move(a), std::move(b)}; }

// The item's LaTeX, or the failure as "code: message".
std::string read(std::string_view text) {
  // Folding success and failure into one string lets a single table hold both. Only the item is
  // rendered: conditions, symbols and the decimal after "≈" do not show up here.
  auto reading = read_scalar_item(text, "s");
  if (!reading) return reading.error().code + ": " + reading.error().message;
  return scalar_item_to_latex(reading->item);
}

// Uses EXPECT, not ASSERT, because a function that returns a value cannot hold a fatal assertion.
// After a failure it returns a default Expr, so the caller's loop goes on to its other cases.
Expr expression_of(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  EXPECT_TRUE(reading) << text << ": " << (reading ? "" : reading.error().message);
  if (!reading) return Expr();
  // An item can read well and still be a relation or a definition; get_if gives null then, which
  // is reported as a failure rather than thrown.
  const auto* expression = std::get_if<item::Expression>(&reading->item);
  EXPECT_NE(expression, nullptr) << text;
  return expression != nullptr ? expression->value : Expr();
}

// The tree must keep how the text was written, not a simplified value: 6/2/3 stays a quotient
// inside a quotient, and x^(2) becomes an IntegerPower while x^(1/2) becomes a general Power.
TEST(ExpressionParser, TreesAsWritten) {
  // Some cases do fold numbers: 3\frac{1}{2} is 3 + 1/2 = 7/2, and 30°15' is 30 + 15/60 = 121/4.
  // The sign ÷ binds looser than the slash, so 6 ÷ 2/3 is 6 over 2/3, not 3 over 3. An angle in
  // degrees gives Trig, while sen x gives Real.
  const std::pair<std::string_view, Expr> cases[] = {
      {"a - b + c", add2(add2(sym("a"), expr::Negate{sym("b")}), sym("c"))},
      {"2xy", mul2(mul2(num(2), sym("x")), sym("y"))},
      {"x(y+1)", expr::Call{"s:x", add2(sym("y"), num(1))}},
      {"2|x|", mul2(num(2), expr::Absolute{sym("x")})},
      {"2abs(x)", mul2(num(2), expr::Absolute{sym("x")})},
      {"abs(2x + 1)", expr::Absolute{add2(mul2(num(2), sym("x")), num(1))}},
      {"abs(x abs(y) - 1)", expr::Absolute{add2(mul2(sym("x"), expr::Absolute{sym("y")}), expr::Negate{num(1)})}},
      {"6 \xC3\xB7 2/3", div2(num(6), div2(num(2), num(3)))},
      {"6/2/3", div2(div2(num(6), num(2)), num(3))},
      {"-x^2", expr::Negate{expr::IntegerPower{sym("x"), 2}}},
      {"x^(2)", expr::IntegerPower{sym("x"), 2}},
      {"x^(-2)", expr::IntegerPower{sym("x"), -2}},
      {"x^{-1024}", expr::IntegerPower{sym("x"), -1024}},
      {"x^(1/2)", expr::Power{sym("x"), div2(num(1), num(2))}},
      {"3\\frac{1}{2}", make_rational(rational_from_parts("7", "2").value())},
      {"30\xC2\xB0" "15'", make_rational(rational_from_parts("121", "4").value())},
      {"sen 30\xC2\xB0", expr::Trig{"sen", num(30)}},
      {"sen x", expr::Real{"sen", sym("x")}},
      {"sen \xCE\xB1", expr::Trig{"sen", make_symbol("s:\xCE\xB1")}},
      {"sen \xCE\xB3", expr::Real{"sen", make_symbol("s:\xCE\xB3")}},
      {"sen(30\xC2\xB0+45\xC2\xB0)", expr::Trig{"sen", add2(num(30), num(45))}},
      {"sen^2 30\xC2\xB0", expr::IntegerPower{expr::Trig{"sen", num(30)}, 2}},
      {"sec 60\xC2\xB0", div2(num(1), expr::Trig{"cos", num(60)})},
      {"\\log_2 8", div2(expr::Real{"ln", num(8)}, expr::Real{"ln", num(2)})},
      {"log_10(1000)", div2(expr::Real{"ln", num(1000)}, expr::Real{"ln", num(10)})},
      {"log_{10}(1000)", div2(expr::Real{"ln", num(1000)}, expr::Real{"ln", num(10)})},
      {"log_125 5", div2(expr::Real{"ln", num(5)}, expr::Real{"ln", num(125)})},
      {"mdc(12, 18)", expr::Common{true, {num(12), num(18)}}},
      {"f'(2)", expr::Derivative{sym("f"), "", 1, Box<Expr>(num(2))}},
      {"3!!", expr::Factorial{Expr(expr::Factorial{num(3)})}},
      {"50%", div2(num(50), num(100))},
      {"1 + 2 + \\ldots + 5", expr::Add{{num(1), num(2), num(3), num(4), num(5)}}},
  };
  for (const auto& [text, tree] : cases) {
    std::vector<BoundedRational> numbers;
    // On a mismatch the text is read again and its shape printed, since the comparison itself
    // yields only true or false. The numbers list is there because expr_shape_text takes one; its
    // content is not checked.
    EXPECT_TRUE(expression_of(text) == tree) << text << " reads " << expr_shape_text(expression_of(text), numbers);
  }
  // Read as radians, sen(π/6) is a real function.
  EXPECT_TRUE(expression_of("sen(\\pi/6)").is<expr::Real>());
}

// Each expected string holds the code and the full message, so rewording a message in the reader
// means changing it here too.
TEST(ExpressionParser, Refusals) {
  // Neighbouring cases mark the borders: x(y+1) reads as a call, but (x)y is refused as ambiguous.
  // 1/(3-3) shows that a denominator is worked out, not just compared with a written 0.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "interpretation_needed: Complete this mathematical statement."},
      {"xy", "ambiguous_symbols: Separate multiplied symbols with * to confirm their meaning."},
      {"(x)y", "ambiguous_symbols: Separate multiplied symbols with * to confirm their meaning."},
      {"2 3", "interpretation_needed: Separate the statements or clarify this reading."},
      {"|x", "interpretation_needed: Close each absolute value with its bar."},
      {"(x+1", "interpretation_needed: Close each group in this expression."},
      {"x^1025", "syntax_limit: Integer exponents are bounded at 1,024."},
      {"0^0", "undefined_expression: Zero to this power has no admitted meaning."},
      {"0^{-1}", "undefined_expression: Zero to this power has no admitted meaning."},
      {"1/0", "undefined_expression: Division by zero is undefined."},
      {"1/(3-3)", "undefined_expression: Division by zero is undefined."},
      {"sen 30", "interpretation_needed: Write the angle's degrees: sen 30\xC2\xB0."},
      {"sen(\xCE\xB1+\xCE\xB2)", "interpretation_needed: Close each group in this expression."},
      {"mdc(12)", "common_of_whole_numbers: mmc and mdc are of whole numbers greater than zero."},
      {"f''''", "derivative_unavailable: Kelvra takes derivatives up to the third."},
      // A typed ± reads as the sign, whichever way it is typed.
      {"x = 2 \xC2\xB1 3", "interpretation_needed: This notation is preserved for correction or discussion."},
      {"x = 2+-3", "interpretation_needed: This notation is preserved for correction or discussion."},
      {"x = 2 +\xE2\x88\x92 3", "interpretation_needed: This notation is preserved for correction or discussion."},
      {"2 \\cdot \\ldots / 4",
       "ellipsis_step: An ellipsis is read among factors that multiply, with no division between them."},
  };
  for (const auto& [text, failure] : cases) EXPECT_EQ(read(text), failure) << text;
  // The accepted side of the refusals above: exponent 1,024 reads where 1,025 does not, and 0^2
  // reads where 0^0 and 0^{-1} are undefined.
  EXPECT_EQ(read("x^1024"), "x^{1024}");
  EXPECT_EQ(read("0^2"), "0^{2}");
  EXPECT_EQ(read("x^2.5"), "x^{\\frac{5}{2}}") << "a decimal exponent is a general power";
}

// Counts past the 256-bit bound are read (the zero check of a denominator
// knows 98! is not zero) and evaluated exactly; only a result past the bound
// is refused.
TEST(ExpressionParser, LargeCountsReadAndEvaluateExactly) {
  // Both factorials in each quotient are past 256 bits, as 58! already is, so the answers come out
  // only if the common factors cancel before anything is multiplied out: 300!/298! = 300 · 299 =
  // 89,700.
  const std::pair<std::string_view, std::int64_t> exact[] = {
      {"60!/59!", 60},
      {"300!/298!", 89'700},
      {"100!/98!", 9'900},
      {"\\frac{100!}{98!}", 9'900},
      {"-100!/98!", -9'900},
      {"1000!/999! - 1000", 0},
  };
  for (const auto& [text, value] : exact) {
    auto evaluated = evaluate_expr_exactly(expression_of(text));
    // Fatal, because the next line dereferences the outcome, which holds no value after a failure.
    ASSERT_TRUE(evaluated) << text << ": " << evaluated.error().message;
    EXPECT_EQ(*evaluated, rational_from_integer(value)) << text;
  }
  const MathError past_the_bound{"invalid_expression",
                                 "This operation exceeds the 256-bit exact integer limit."};
  // Here cancelling cannot help. 100!/2 is still too large, 1/100! keeps the large number in its
  // denominator, and 100! - 99! equals 99 · 99!.
  for (std::string_view text : {"100!", "100!/2", "1/100!", "100! - 99!"}) {
    auto evaluated = evaluate_expr_exactly(expression_of(text));
    ASSERT_FALSE(evaluated) << text;
    EXPECT_EQ(evaluated.error(), past_the_bound) << text;
  }
}

TEST(ExpressionParser, ConditionsAndLimits) {
  auto reading = read_scalar_item("1/x + y^{-2}", "s");
  ASSERT_TRUE(reading);
  // A negative exponent asks for a nonzero base just as a denominator does, so y^{-2} adds its own
  // condition after that of 1/x.
  EXPECT_EQ(reading->conditions, (std::vector<std::string>{"x \\ne 0", "y \\ne 0"}));

  // Brackets around a lone 1 add no nodes to the tree, so this exercises the bound on open
  // brackets apart from the bounds on nodes and levels.
  EXPECT_TRUE(read_scalar_item(std::string(32, '(') + "1" + std::string(32, ')'), "s"));
  EXPECT_EQ(read(std::string(33, '(') + "1" + std::string(33, ')')), "syntax_limit: Nesting exceeds 32 levels.");

  // −(1 + … + 1) + … eight groups of eight ones make 128 nodes (64 numbers,
  // 56 sums in the groups, 7 between them, 1 negation), 16 levels deep.
  std::string group = "(1";
  // Starts at 1 because the group already holds its first one: seven more make eight numbers and
  // seven sums.
  for (int i = 1; i < 8; ++i) group += "+1";
  group += ")";
  std::string nodes = "-" + group;
  for (int i = 1; i < 8; ++i) nodes += "+" + group;
  EXPECT_TRUE(read_scalar_item(nodes, "s"));
  // One more term costs two nodes, its number and the sum that joins it, so the count goes from
  // 128 to 130.
  EXPECT_EQ(read(nodes + "+1"), "syntax_limit: This item exceeds 128 syntax nodes.");

  // -1 + 1 + … with 64 ones makes 128 nodes (64 numbers, 63 sums, 1 negation).
  std::string flat = "-1";
  for (int i = 1; i < 64; ++i) flat += "+1";
  EXPECT_TRUE(read_scalar_item(flat, "s"));
  EXPECT_EQ(read(flat + "+1"), "syntax_limit: This item exceeds 128 syntax nodes.");
}

// A sum or a product written out is one level however long it is; what
// nests is a part inside another: here a sum inside a product inside a sum,
// two levels a bracket, and brackets alone past the parser's own bound.
TEST(ExpressionParser, NestingCountsPartsInsideEachOther) {
  // Writes `count` ones joined by `sign`, which makes count numbers, count - 1 operations and the
  // x on the left: 2 · count nodes. So 64 ones give exactly 128 and 65 give 130.
  const auto ones = [](int count, std::string_view sign) {
    std::string text = "x = 1";
    for (int i = 1; i < count; ++i) text.append(sign).append("1");
    return text;
  };
  // 1 + 2(1 + 2(… x)): a level for the sum and one for the product at each
  // bracket, one for x, and one for −x.
  const auto sums_in_products = [](int brackets, std::string_view inner) {
    // Wraps from the inside out, adding two levels a turn. 23 brackets around -x give 46 + 2 = 48
    // levels, the most allowed; 24 around x give 48 + 1 = 49. Both stay under 32 brackets and
    // under 128 nodes, so the level bound alone decides.
    std::string text(inner);
    for (int i = 0; i < brackets; ++i) text = "1 + 2(" + text + ")";
    return "x = " + text;
  };
  const auto brackets = [](std::size_t levels) { return std::string(levels, '(') + "1" + std::string(levels, ')'); };
  const struct {
    // Owns its text, unlike the string_view tables elsewhere, because the helpers return
    // temporaries that a view would outlive.
    std::string text;
    const char* refusal;  // null: read
  } cases[] = {
      {ones(48, "+"), nullptr},
      {ones(49, "+"), nullptr},
      {ones(63, "+"), nullptr},
      {ones(64, "+"), nullptr},  // 128 nodes with x
      {ones(65, "+"), "syntax_limit: This item exceeds 128 syntax nodes."},
      {ones(64, "*"), nullptr},
      {sums_in_products(23, "-x"), nullptr},  // 48 levels
      {sums_in_products(24, "x"), "syntax_limit: This item nests more than 48 levels."},
      {brackets(48), "syntax_limit: Nesting exceeds 32 levels."},
      {brackets(49), "syntax_limit: Nesting exceeds 32 levels."},
  };
  for (const auto& c : cases) {
    // Names the text in a failure from either branch.
    SCOPED_TRACE(c.text);
    if (c.refusal == nullptr) {
      auto reading = read_scalar_item(c.text, "s");
      EXPECT_TRUE(reading) << reading.error().message;
    } else {
      EXPECT_EQ(read(c.text), c.refusal);
    }
  }
}

// Joined, a sum or a product written out is one node of all its terms; a
// part of another kind between them keeps them apart, and what is shown of
// the item stays as it was.
TEST(ItemReader, ASumOrAProductWrittenOutIsJoinedIntoOne) {
  // If the read fails, a plain 0 takes the item's place so that the rendering and joining below
  // still have something to work on; right_side would then throw, as that item is no relation.
  const auto joined = [](std::string_view text) {
    auto reading = read_scalar_item(text, "s");
    EXPECT_TRUE(reading) << text;
    ScalarItem item = reading ? reading->item : ScalarItem(item::Expression{make_integer(0)});
    // Rendered before the join because join_written_chains changes the item in place, and the two
    // renderings must be equal.
    const std::string shown = scalar_item_to_latex(item);
    join_written_chains(item);
    EXPECT_EQ(scalar_item_to_latex(item), shown) << text;
    return item;
  };
  // Returns a reference into the item passed in, so the item has to outlive what is taken from it.
  // That is why the results below are kept in named variables before pointers are drawn from them.
  const auto right_side = [](const ScalarItem& item) -> const Expr& { return std::get<item::Relation>(item).right; };

  const ScalarItem sum = joined("y = 1 + 2 - x + 3");
  // Read as ((1 + 2) + -x) + 3, three sums of two terms, and joined into one of four. The
  // subtraction survives as a Negate at index 2, so the order of the terms is kept as well.
  const auto* terms = right_side(sum).as<expr::Add>();
  ASSERT_NE(terms, nullptr);
  // Fatal, since indexing a shorter vector on the next line would be undefined behaviour.
  ASSERT_EQ(terms->terms.size(), 4u);
  EXPECT_TRUE(terms->terms[2].is<expr::Negate>());

  const ScalarItem product = joined("y = 2·x·z·5");
  const auto* factors = right_side(product).as<expr::Multiply>();
  ASSERT_NE(factors, nullptr);
  EXPECT_EQ(factors->factors.size(), 4u);

  // 1 + 2(3 + 4 + 5): the product holds a sum of its own.
  const ScalarItem nested = joined("y = 1 + 2(3 + 4 + 5)");
  // Only like kinds merge: the outer sum keeps two terms, 1 and the product, while 3 + 4 + 5
  // inside the product becomes a sum of three terms.
  const auto* outer = right_side(nested).as<expr::Add>();
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->terms.size(), 2u);
  const auto* inner = outer->terms[1].as<expr::Multiply>();
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->factors.size(), 2u);
  const auto* innermost = inner->factors[1].as<expr::Add>();
  ASSERT_NE(innermost, nullptr);
  EXPECT_EQ(innermost->terms.size(), 3u);

  // 64 ones, the most the reader reads: one sum of 64 terms.
  std::string ones = "y = 1";
  for (int k = 1; k < 64; ++k) ones += "+1";
  // The temporary item lives until the end of this statement, long enough for the size to be read;
  // the pointer must not be stored.
  EXPECT_EQ(right_side(joined(ones)).as<expr::Add>()->terms.size(), 64u);
}

// The value before "≈" is rounded to as many places as are written after it. 900/19 is 47.3684…,
// so 47,368 holds for three places, but two places need 47,37 and 47,36 is refused. What reads
// keeps only the exact value. The left side must have a number to round, which a bare x has not.
TEST(ItemReader, Approximations) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"x = 900/19 \xE2\x89\x88 47,368", "x = \\frac{900}{19}"},
      {"x = 900/19 \\approx 47{,}368", "x = \\frac{900}{19}"},
      {"935/7 \xE2\x89\x88 133,6", "\\frac{935}{7}"},
      {"x = 900/19 \xE2\x89\x88 47,36",
       "rounding_wrong: The number after \xE2\x89\x88 is not the value before it rounded to the places written."},
      {"x < 2 \xE2\x89\x88 1,9", "interpretation_needed: Write \xE2\x89\x88 after a value: x = 900/19 \xE2\x89\x88 47,368."},
      {"x \xE2\x89\x88 2", "interpretation_needed: Write \xE2\x89\x88 after a value: x = 900/19 \xE2\x89\x88 47,368."},
      {"7/3 \xE2\x89\x88 abc", "interpretation_needed: Write a number after \xE2\x89\x88: 935/7 \xE2\x89\x88 133,6."},
      // An infinity or NaN is no rounded value.
      {"7/3 \xE2\x89\x88 inf", "interpretation_needed: Write a number after \xE2\x89\x88: 935/7 \xE2\x89\x88 133,6."},
      {"\xE2\x89\x88 2", "interpretation_needed: Complete this mathematical statement."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read(text), expected) << text;
}

// The string constructor that takes a count repeats a single byte, so units such as "≈", of
// several bytes, need this loop.
std::string item_reader_repeated(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

TEST(ItemReader, LongTextsAreRefusedBeforeAnyWork) {
  const std::string too_long = "syntax_limit: Keep each mathematical item within 1,024 characters.";
  // 5,000 units of four bytes and a final 1 make 20,001 bytes; the "\in " text is 4 · 524,288 =
  // 2,097,152 bytes.
  const std::string approx_pairs = item_reader_repeated("1\xE2\x89\x88", 5000) + "1";
  // Each "\in" is rewritten in place: seconds of work on a text this long.
  const std::string two_megabytes = item_reader_repeated("\\in ", 512 * 1024);
  // Started after the long texts are built, so that only the refusals are timed. The second
  // allowed below covers four calls: two texts through two entry points.
  const auto started = std::chrono::steady_clock::now();
  // Goes through pointers because a list of strings would copy the two megabytes.
  for (const std::string* text : {&approx_pairs, &two_megabytes}) {
    EXPECT_EQ(read(*text), too_long) << text->size() << " bytes";
    const auto definition = read_scalar_definition(*text, "s", "operation", false);
    ASSERT_FALSE(definition);
    EXPECT_EQ(definition.error().code + ": " + definition.error().message, too_long);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

  // Within the byte bound the text is read as it always was: a chain of
  // roundings is checked without one nested reading per "≈", and 1,024
  // four-byte characters are measured by the tokenizer, not refused early.
  const std::string four_byte_letter = "\xF0\x9D\x91\xA5";  // 𝑥
  // The limit of 1,024 characters does not apply to a chain of roundings as a whole: the first
  // text has 2,001 characters in 4,001 bytes and reads. The second shows the last link is checked
  // too, since 1 does not round to 2. The letters take 4,096 bytes for 1,024 of them and 4,100 for
  // the one too many.
  const std::pair<std::string, std::string> within[] = {
      {item_reader_repeated("1\xE2\x89\x88", 1000) + "1", "1"},
      {item_reader_repeated("1\xE2\x89\x88", 1000) + "2",
       "rounding_wrong: The number after \xE2\x89\x88 is not the value before it rounded to the places written."},
      {item_reader_repeated(four_byte_letter, 1024),
       "interpretation_needed: This notation is preserved for correction or discussion."},
      {item_reader_repeated(four_byte_letter, 1025), too_long},
  };
  for (const auto& [text, expected] : within) EXPECT_EQ(read(text), expected) << text.size() << " bytes";
}

// A set reads as the relation that describes its members, so all three spellings give x > 2, and a
// trailing clause such as k ∈ ℤ is left out of the item's LaTeX.
TEST(ItemReader, SetsParametersJoinsAndDefinitions) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"S = {x | x > 2}", "x > 2"},
      {"S = \\left\\{x \\in \\mathbb{R} \\mid x > 2\\right\\}", "x > 2"},
      {"S={x \xE2\x88\x88 \xE2\x84\x9D : x > 2}", "x > 2"},
      {"x = \\pi/2 + k\\pi, k \\in \\mathbb{Z}", "x = \\frac{\\pi}{2} + k \\cdot \\pi"},
      {"x > 1 \xE2\x88\xA7 x < 3", "x > 1 \\land x < 3"},
      {"x > 1 \xE2\x88\xA7 x < 3 \xE2\x88\xA8 x = 5",
       "interpretation_needed: Use one kind of sign, \xE2\x88\xA7 or \xE2\x88\xA8, between the relations of a line."},
      {"x > 1 \xE2\x88\xA7 2", "interpretation_needed: Each part joined by \xE2\x88\xA7 or \xE2\x88\xA8 must be a relation."},
      {"f(f) = 1", "symbol_role: A function and its bound argument need distinct symbols."},
      // The square root by its sign and by its name in the notation table.
      {"f(x) = \xE2\x88\x9A(x-1)", "f(x) = \\sqrt{x - 1}"},
      {"f(x) = sqrt(x-1)", "f(x) = \\sqrt{x - 1}"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read(text), expected) << text;

  auto function = read_scalar_item("f(x) = x^2 + 1", "s");
  ASSERT_TRUE(function);
  EXPECT_EQ(function->symbols, (std::vector<ScalarSymbol>{{"s:f", "f", "function"}, {"s:x", "x", "boundArgument"}}));
  // Byte order puts capitals first; every other id of a definition is a scalar.
  auto with_parameters = read_scalar_item("f(x) = a*x + B", "s");
  ASSERT_TRUE(with_parameters);
  EXPECT_EQ(with_parameters->symbols, (std::vector<ScalarSymbol>{{"s:B", "B", "scalar"},
                                                                  {"s:a", "a", "scalar"},
                                                                  {"s:f", "f", "function"},
                                                                  {"s:x", "x", "boundArgument"}}));
  auto under_w = read_scalar_item("f(x) = x^2 + 1", "w");
  ASSERT_TRUE(under_w);
  EXPECT_EQ(under_w->symbols.front().id, "w:f");
  EXPECT_EQ(under_w->symbols.front().name, "f");

  // The letters a to p are sixteen, exactly the limit, and q is the seventeenth. They are joined
  // by "+" because adjacent letters are refused as ambiguous, and 31 nodes stay far from the node
  // limit.
  std::string sixteen = "a";
  for (char c = 'b'; c <= 'p'; ++c) sixteen += std::string("+") + c;
  EXPECT_TRUE(read_scalar_item(sixteen, "s"));
  EXPECT_EQ(read(sixteen + "+q"), "syntax_limit: This item exceeds 16 symbols.");
}

// A text read under one prefix and then under others (each read after the
// first finds the text already read) names every symbol under the prefix
// asked, in every place an id stands, and reads alike otherwise.
TEST(ItemReader, EveryIdTakesThePrefixAsked) {
  const std::string_view texts[] = {
      "x(y+1) + \\frac{d}{dx}(x^2)",
      "f'(a) \\cdot sen \xCE\xB1 + comb(n, 2)",
      "\xE2\x88\x9A(x) + x^(y) + |z|! + mdc(b, 6) - 1/(x - c)",
      "f(x) = a*x + B",
      "x > 1 \xE2\x88\xA7 y < 3",
      // A key with no exact value sorts after "s:" and before "z9:".
      "sen 20\xC2\xB0 + x",
      "f(x) = x \\cdot cos 20\xC2\xB0",
  };
  // "s" comes first and is the reading the others are held against. "scope:q7" holds a colon of
  // its own, so an id cannot be split at its first colon. "z9" sorts after "trig:" where the
  // others sort before it, so the symbols of sen 20° + x change order and a new prefix calls for a
  // new sort.
  const std::string_view prefixes[] = {"s", "q7", "scope:q7", "z9"};
  for (const std::string_view text : texts) {
    std::optional<ScalarReading> first;
    for (const std::string_view prefix : prefixes) {
      auto reading = read_scalar_item(text, prefix);
      ASSERT_TRUE(reading) << text << ": " << reading.error().message;
      const std::string own = std::string(prefix) + ":";
      // A trigonometric call's key takes no prefix, so it may sort before
      // or after the letters.
      for (const ScalarSymbol& symbol : reading->symbols) {
        EXPECT_TRUE(symbol.id.starts_with(own) || symbol.id.starts_with("trig:"))
            << text << " under " << prefix << ": " << symbol.id;
      }
      EXPECT_TRUE(std::is_sorted(reading->symbols.begin(), reading->symbols.end(),
                                 [](const ScalarSymbol& a, const ScalarSymbol& b) { return a.id < b.id; }))
          << text << " under " << prefix;
      std::string shapes;
      for (const Expr* expression : scalar_item_expressions(reading->item)) {
        std::vector<BoundedRational> numbers;
        shapes += expr_shape_text(*expression, numbers) + " ";
      }
      // A definition's own function and argument ids are not part of its expressions, so they are
      // added to the text by hand.
      if (const auto* function = std::get_if<item::FunctionDefinition>(&reading->item)) {
        shapes += function->function + " " + function->argument;
      }
      // Every ":" in a shape ends an id's prefix.
      std::size_t ids_seen = 0;
      // Searching again from the same position is right because the erase moves the rest of the
      // text down to it. Any colon left afterwards belongs to an id that kept another prefix.
      for (std::size_t at = shapes.find(own); at != std::string::npos; at = shapes.find(own, at)) {
        shapes.erase(at, own.size());
        ++ids_seen;
      }
      EXPECT_EQ(shapes.find(':'), std::string::npos) << text << " under " << prefix << ": " << shapes;
      // Without this, a shape that names no id at all would pass the check above with nothing
      // tested.
      EXPECT_GT(ids_seen, 0u) << text;
      // The symbols are those the tree names, as a reading lists them.
      std::set<std::string> ids;
      for (const Expr* expression : scalar_item_expressions(reading->item)) collect_expr_symbols(*expression, ids);
      const auto* function = std::get_if<item::FunctionDefinition>(&reading->item);
      // The argument may be missing from the body and the function's name usually is, so both are
      // inserted explicitly.
      if (function != nullptr) ids.insert({function->function, function->argument});
      std::vector<ScalarSymbol> listed;
      for (const std::string& id : ids) {
        const bool named_function = function != nullptr && id == function->function;
        const bool bound = function != nullptr && id == function->argument;
        listed.push_back({id, std::string(symbol_display_name(id)),
                          named_function ? "function" : (bound ? "boundArgument" : "scalar")});
      }
      EXPECT_EQ(reading->symbols, listed) << text << " under " << prefix;
      if (!first) {
        // Moves the reading away, so the loop must go on to the next prefix here; the comparisons
        // below would see an emptied object.
        first = std::move(*reading);
        continue;
      }
      EXPECT_EQ(reading->conditions, first->conditions) << text;
      EXPECT_EQ(scalar_item_to_latex(reading->item), scalar_item_to_latex(first->item)) << text;
      // Ids differ between prefixes and so may their order, so only names and roles are compared,
      // sorted by themselves.
      const auto names_and_roles = [](const ScalarReading& of) {
        std::vector<std::pair<std::string, std::string>> named;
        for (const ScalarSymbol& symbol : of.symbols) named.emplace_back(symbol.name, symbol.role);
        std::sort(named.begin(), named.end());
        return named;
      };
      EXPECT_EQ(names_and_roles(*reading), names_and_roles(*first)) << text;
    }
  }
}

// The shared reading is the one read_scalar_item gives under the empty
// prefix, failures and rounding checks included, and one text read twice is
// shared, not read again.
TEST(ItemReader, ASharedReadingIsTheReadingUnderNoPrefix) {
  const std::string_view texts[] = {"2x + 1 = 2001", "f(x) = a*x + B", "x = 900/19 \\approx 47{,}368",
                                    "x = 900/19 \xE2\x89\x88 47,36", "2x + = 1"};
  for (const std::string_view text : texts) {
    const auto copied = read_scalar_item(text, "");
    const auto shared = share_scalar_reading(text);
    // Both must succeed or both fail before either is opened: the lines below take the error or
    // the value of both on the strength of one test.
    ASSERT_EQ(bool(shared), bool(copied)) << text;
    if (!copied) {
      EXPECT_EQ(shared.error().code, copied.error().code) << text;
      EXPECT_EQ(shared.error().message, copied.error().message) << text;
      continue;
    }
    EXPECT_EQ((*shared)->symbols, copied->symbols) << text;
    EXPECT_EQ((*shared)->conditions, copied->conditions) << text;
    EXPECT_EQ((*shared)->item, copied->item) << text;
  }
  // Compares the pointers, not the readings behind them, so two equal but separate readings would
  // fail here.
  EXPECT_EQ(*share_scalar_reading("2x = 2000"), *share_scalar_reading("2x = 2000"));
  // 2,000 digits are past the limit of 1,024 characters, and the refusal comes through the shared
  // path as well.
  EXPECT_EQ(share_scalar_reading(std::string(2000, '1')).error().code, "syntax_limit");
}

TEST(ScalarDefinition, MarkedRequiredAndRenamed) {
  // Fixes the two prefixes, "s" for free letters and "operation" for a bound argument, leaving
  // only the text and whether a definition is required.
  const auto meaning = [](std::string_view text, bool required) { return read_scalar_definition(text, "s", "operation", required); };
  const Meaning three = item::ScalarDefinition{"s:x", num(3)};
  EXPECT_EQ(meaning("x := 3", false).value(), three);
  EXPECT_EQ(meaning("x \\coloneqq 3", false).value(), three);
  EXPECT_EQ(meaning("x = 3", true).value(), three);
  // The same text as the line above with the flag off: a plain "=" is then a relation, and only
  // ":=" or \coloneqq marks a definition by itself.
  EXPECT_EQ(meaning("x = 3", false).value(), Meaning(item::Relation{"eq", sym("x"), num(3)}));
  EXPECT_EQ(meaning("x != 3", false).value(), Meaning(item::Relation{"ne", sym("x"), num(3)}));
  // Requiring a definition does not refuse an expression without a relation sign, which passes
  // through as it is; x < 3 below is refused.
  EXPECT_TRUE(std::holds_alternative<item::Expression>(meaning("2x + 1", true).value()));
  // The mark alone demands a lone symbol on the left, even when no definition was required.
  for (const std::string_view refused : {"3 := x", "x + 1 := 3"}) {
    EXPECT_EQ(meaning(refused, false).error().code, "definition_required") << refused;
  }
  EXPECT_EQ(meaning("x < 3", true).error().message, "A scalar definition needs one named symbol on the left.");
  // The argument is renamed both in the definition's head and in its body, while the free y keeps
  // "s:".
  EXPECT_EQ(meaning("f(x) = x + y", false).value(),
            Meaning(item::FunctionDefinition{"s:f", "operation:x", add2(make_symbol("operation:x"), sym("y"))}));
  // Relations joined by ∧ read well through read_scalar_item but have no stored meaning here, so
  // they are refused.
  EXPECT_EQ(meaning("x = 1 \xE2\x88\xA7 y = 2", false).error().code, "relation_unavailable");
}

}  // namespace
}  // namespace kelvra::core::item_reader_test
