/*
 * Checks the reading, refusing and evaluating of typed polynomial blocks by running tables of
 * short inputs against expected answers. Small builders make the expected statements and
 * rationals, and one shared comparison checks a refusal field by field, position and statement
 * text included. The tests start with whole blocks, go on to the exposed pieces for values,
 * integers, headers and groups, and end with analysis and evaluation, where the parsed c and x
 * enter the arithmetic. No state is shared between tests, so they can run in any order.
 */
#include "app/math/polynomial_block.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvra::app::polynomial_block_test {
namespace {

// Unwraps the result without checking it, so it is meant for literals known to form a valid
// rational: a nonzero denominator and parts within 256 bits. Inputs that must be refused go
// through the functions under test instead.
core::BoundedRational q(std::string_view numerator, std::string_view denominator = "1") {
  return core::rational_from_parts(numerator, denominator).value();
}

// The two strings are separate because they can differ: `text` keeps the spaces and "&" markers of
// the split piece, while `expression` is trimmed and has its markers replaced.
BlockStatement polynomial(std::string text, std::string expression) {
  return input_statement::Polynomial{std::move(text), std::move(expression)};
}
BlockStatement parameter(std::string text, core::BoundedRational value) {
  return input_statement::Parameter{std::move(text), "c", std::move(value)};
}
BlockStatement evaluation(std::string text, core::BoundedRational value) {
  return input_statement::Evaluation{std::move(text), "x", std::move(value)};
}

// `count` counts units, not bytes: 1024 copies of a two-byte letter make a string of 2048 bytes.
// The length test depends on this difference.
std::string repeat(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out.append(unit);
  return out;
}

// The index counts statements from 0. Index and text are both empty when the refusal concerns the
// block as a whole, such as an unclosed environment; the tables write this as std::nullopt or {}.
struct Refusal {
  std::string message;
  std::optional<std::uint64_t> statement_index;
  std::optional<std::string> statement_text;
};

// The calls in these tests keep the default code, so refusals that come from the polynomial reader
// or from rational arithmetic are held to "invalid_expression" too.
void expect_refusal(const AppError& error, const Refusal& expected, std::string_view code = "invalid_expression") {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, expected.message);
  EXPECT_EQ(error.statement_index, expected.statement_index);
  EXPECT_EQ(error.statement_text, expected.statement_text);
  // A refusal of typed input must leave these two fields unset; a value in either would fail every
  // refusal case that goes through this helper.
  EXPECT_FALSE(error.transport.has_value());
  EXPECT_FALSE(error.until.has_value());
}

TEST(PolynomialBlock, ReadsStatementsInBlockOrder) {
  struct Case {
    std::string text;
    std::vector<BlockStatement> statements;
  };
  // Statements split by line are stored trimmed, but pieces split by a double backslash keep their
  // outer spaces in `text`. In the aligned case, " p(x) &= x^2 " becomes "p(x)  = x^2": the marker
  // turns into one space beside the one already there, and then the ends are trimmed. In the
  // carriage return case, the polynomial collects "p(x) = x^2", the blank line and "+ 1", and
  // takes the place of its first line, ahead of x.
  const std::vector<Case> cases = {
      {"p(x) = x^2 - c\nc = 1/2\nx = -3",
       {polynomial("p(x) = x^2 - c", "p(x) = x^2 - c"), parameter("c = 1/2", q("1", "2")),
        evaluation("x = -3", q("-3"))}},
      // A polynomial over two lines keeps its place and its line feed even
      // with an assignment between its lines; carriage returns are dropped.
      {"c = 1\r\np(x) = x^2\r\nx = 2\r\n\r\n+ 1",
       {parameter("c = 1", q("1")), polynomial("p(x) = x^2\n\n+ 1", "p(x) = x^2\n\n+ 1"),
        evaluation("x = 2", q("2"))}},
      // Blank lines before the polynomial starts are dropped; Unicode white
      // space is trimmed at both ends.
      {"  x=4\n\n \np(x) = 3x\n\u2029\u3000", {evaluation("x=4", q("4")), polynomial("p(x) = 3x", "p(x) = 3x")}},
      // Pieces, not lines, once a double backslash splits the block.
      {"p(x) = x \\\\ c = 2", {polynomial("p(x) = x ", "p(x) = x"), parameter(" c = 2", q("2"))}},
      {"\\begin{aligned} p(x) &= x^2 \\\\ c &= 3 \\end{aligned}",
       {polynomial(" p(x) &= x^2 ", "p(x)  = x^2"), parameter(" c &= 3 ", q("3"))}},
      // White space inside the header braces; one statement spread over
      // lines stays one statement in an aligned block.
      {"\\begin { aligned }\np(x) = x\n+ c\n\\end{aligned }  ", {polynomial("\np(x) = x\n+ c\n", "p(x) = x\n+ c")}},
      {"\\begin{aligned}x &= 0.5 \\\\ p(x) = x\\end{aligned}",
       {evaluation("x &= 0.5 ", q("1", "2")), polynomial(" p(x) = x", "p(x) = x")}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.text);
    const auto block = read_polynomial_block(item.text);
    // Stops this test on a failed read, because the checks below dereference the block.
    ASSERT_TRUE(block.has_value()) << block.error().message;
    EXPECT_EQ(block->statements, item.statements);
    // The expected c and x are collected from the statement list, so a case without such a
    // statement also checks that the block's field stays empty.
    std::optional<core::BoundedRational> parameter_value;
    std::optional<core::BoundedRational> argument_value;
    for (const BlockStatement& statement : item.statements) {
      if (const auto* polynomial_statement = std::get_if<input_statement::Polynomial>(&statement)) {
        EXPECT_EQ(block->expression, polynomial_statement->expression);
        // The definition must come from the cleaned expression, not from the raw statement text,
        // which may still hold "&" markers.
        EXPECT_EQ(block->definition.text, polynomial_statement->expression);
      } else if (const auto* parameter_statement = std::get_if<input_statement::Parameter>(&statement)) {
        parameter_value = parameter_statement->value;
      } else {
        argument_value = std::get<input_statement::Evaluation>(statement).value;
      }
    }
    EXPECT_EQ(block->parameter, parameter_value);
    EXPECT_EQ(block->evaluation_argument, argument_value);
  }
}

TEST(PolynomialBlock, CountsCharactersNotBytesBeforeTrimming) {
  // These are 8 characters, so 1016 spaces reach the limit of 1024 exactly and 1017 exceed it,
  // although trimming would leave the same 8 characters in both cases.
  const std::string base = "p(x) = x";
  EXPECT_TRUE(read_polynomial_block(base + repeat(" ", 1024 - base.size())).has_value());
  expect_refusal(read_polynomial_block(base + repeat(" ", 1025 - base.size())).error(),
                 {"Use an input of at most 1024 characters.", std::nullopt, std::nullopt});

  // 1,024 two-byte letters pass the length check and reach the reader, which
  // refuses the letter itself.
  const std::string letters = repeat("\u00e9", 1024);
  const auto read = read_polynomial_block(letters);
  ASSERT_FALSE(read.has_value());
  // Rules out the length refusal without fixing the reader's own wording. The index 0 checked next
  // shows that the block got as far as being split into statements.
  EXPECT_NE(read.error().message, "Use an input of at most 1024 characters.");
  EXPECT_EQ(read.error().statement_index, 0U);
  EXPECT_EQ(read_polynomial_block(letters + "\u00e9").error().message, "Use an input of at most 1024 characters.");

  // Far too long: refused without being read, ill-formed bytes included.
  EXPECT_EQ(read_polynomial_block(std::string(1 << 20, '\x80')).error().message,
            "Use an input of at most 1024 characters.");
  // Ill-formed bytes count as characters and are refused by the reader, not
  // passed on as bytes.
  const auto ill_formed = read_polynomial_block("p(x) = x \xff");
  ASSERT_FALSE(ill_formed.has_value());
  // The byte 0xFF comes back as U+FFFD, so the statement text placed in an error is well-formed
  // Unicode.
  EXPECT_EQ(ill_formed.error().statement_text, "p(x) = x \uFFFD");
}

TEST(PolynomialBlock, RefusesWithTheFirstFailingCheck) {
  struct Case {
    std::string text;
    Refusal refusal;
  };
  // Several inputs break more than one rule or sit close to a neighbouring one, so the expected
  // sentence also fixes the order of the checks. "p(x) = x}{" has equal brace counts but is
  // refused because a group closes before it opens. "x = 1\nx = y\np(x) = x" is refused for the
  // second x, before y is read as a value. The second polynomial follows a double backslash
  // because in a block split by lines, further lines without an assignment join the first
  // polynomial.
  const std::vector<Case> cases = {
      {"", {"Remove the empty statement from this block.", 0, ""}},
      {" \u3000\n", {"Remove the empty statement from this block.", 0, ""}},
      {"c = 2", {"Write a polynomial alongside the assignments before using this block.", std::nullopt, std::nullopt}},
      {"c = 2\nx = 1", {"Write a polynomial alongside the assignments before using this block.", {}, {}}},
      {"p(x) = x \\end{aligned}", {"Use one balanced outer aligned environment.", {}, {}}},
      {"p(x) = x \\begin{aligned}", {"Use one balanced outer aligned environment.", {}, {}}},
      {"\\begin p(x) = x", {"Use a balanced outer aligned environment.", {}, {}}},
      {"\\begin", {"Use a balanced outer aligned environment.", {}, {}}},
      {"\\begin{aligned", {"Close the mathematical environment name.", {}, {}}},
      {"\\begin{Aligned}p(x) = x\\end{Aligned}",
       {"Unsupported mathematical environment \u2018Aligned\u2019. Use an outer aligned block.", {}, {}}},
      {"\\begin{ cases }p(x) = x\\end{cases}",
       {"Unsupported mathematical environment \u2018cases\u2019. Use an outer aligned block.", {}, {}}},
      {"\\begin{aligned}p(x) = x\\end{matrix}",
       {"Unsupported mathematical environment \u2018matrix\u2019. Use an outer aligned block.", {}, {}}},
      {"\\begin{aligned}p(x) = x\\end {aligned", {"Close the mathematical environment name.", {}, {}}},
      {"\\begin{aligned} p(x) = x", {"Close the outer aligned environment.", {}, {}}},
      {"\\begin{aligned}p(x) = x\\end{aligned} c = 1",
       {"Keep all statements inside one outer aligned block.", {}, {}}},
      // The search for a nested environment covers everything after the
      // opening header, a second block included.
      {"\\begin{aligned}p(x) = x\\end{aligned}\\begin{aligned}c = 1\\end{aligned}",
       {"Nested mathematical environments require correction.", {}, {}}},
      {"\\begin{aligned}p(x) = x \\begin{aligned}c = 1\\end{aligned}\\end{aligned}",
       {"Nested mathematical environments require correction.", {}, {}}},
      {"p(x) = x}{", {"Balance the braced groups in this block.", {}, {}}},
      {"p(x) = {x \\\\ c = 1", {"Close the braced groups in this block.", {}, {}}},
      // A backslash before a brace does not hide it.
      {"p(x) = \\{x", {"Close the braced groups in this block.", {}, {}}},
      // A double backslash inside braces does not split.
      {"c = 1 {\\\\} \\\\ p(x) = x",
       {"Set c to an integer, a terminating decimal or a fraction of integers.", 0, "c = 1 {\\\\} "}},
      {"\\begin{aligned} p(x) = x \\\\ c = 1 \\& 2\\end{aligned}",
       {"A literal ampersand is outside polynomial-v1 notation.", 1, " c = 1 \\& 2"}},
      {"\\begin{aligned}p(x) = f(a & b)\\end{aligned}",
       {"Keep alignment markers outside grouped mathematics.", 0, "p(x) = f(a & b)"}},
      {"\\begin{aligned}p(x) = x \\\\ c = [1 & 2]\\end{aligned}",
       {"Keep alignment markers outside grouped mathematics.", 1, " c = [1 & 2]"}},
      // A stray closing bracket leaves the depth at 0, so the marker after
      // it becomes a space and the reader sees the bracket.
      {"\\begin{aligned}p(x) = x) & + 1\\end{aligned}",
       {"Unexpected notation after the expression. Use x, c and the polynomial operations.", 0, "p(x) = x) & + 1"}},
      {"\\begin{aligned} p(x) = x \\\\ \\end{aligned}", {"Remove the empty statement from this block.", 1, " "}},
      {"\\begin{aligned} p(x) = x \\\\ && \\end{aligned}", {"Remove the empty statement from this block.", 1, " && "}},
      // Once a double backslash splits the block, lines no longer do.
      {"p(x) = x\n\\\\ c = 2\nx = 1",
       {"Set c to an integer, a terminating decimal or a fraction of integers.", 1, " c = 2\nx = 1"}},
      {"p(x) = x \\\\ \\\\ c = 1", {"Remove the empty statement from this block.", 1, " "}},
      {"p(x) = x\nc = 1\nc = 2", {"Use one c assignment in this block.", 2, "c = 2"}},
      // The second c is refused before its value is read.
      {"c = 1 \\\\ c = abc", {"Use one c assignment in this block.", 1, " c = abc"}},
      {"x = 1\nx = y\np(x) = x", {"Use one x evaluation argument in this block.", 1, "x = y"}},
      {"p(x) = x \\\\ x^2 + 1", {"Use one polynomial in this block.", 1, " x^2 + 1"}},
      {"p(x) = x \\\\ c = 1/0", {"A rational denominator must be nonzero.", 1, " c = 1/0"}},
      {"p(x) = x\nx = 1,5", {"Set x to an integer, a terminating decimal or a fraction of integers.", 1, "x = 1,5"}},
      {"c = 1\np(x) = x*x*x", {"The expanded expression has degree greater than 2 in x.", 1, "p(x) = x*x*x"}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.text);
    const auto block = read_polynomial_block(item.text);
    ASSERT_FALSE(block.has_value());
    expect_refusal(block.error(), item.refusal);
  }
}

TEST(PolynomialBlock, ReadsValuesInEveryWrittenForm) {
  struct Case {
    std::string_view text;
    core::BoundedRational value;
  };
  // Signs may stand before a fraction and inside its parts, and they multiply: "-\frac{-3}{4}"
  // gives 3/4, and "3/-4" moves its sign to the numerator. Decimals become exact fractions in
  // lowest terms, so "2.50" is 250/100 and compares equal to 5/2. Digits may be absent on one side
  // of the point, but "." alone is refused below.
  const Case read[] = {
      {"-\\frac{3}{4}", q("-3", "4")},
      {"\\frac{-3}{4}", q("-3", "4")},
      {"\u22123/4", q("-3", "4")},
      {"-0.75", q("-3", "4")},
      {" - \\dfrac { 3 } {4} ", q("-3", "4")},
      {"-\\frac{-3}{4}", q("3", "4")},
      {"\u2212\\tfrac{\u22123}{4}", q("3", "4")},
      {"3/-4", q("-3", "4")},
      {"\u20132", q("-2")},
      {"+5", q("5")},
      {"- 007", q("-7")},
      {"2.50", q("5", "2")},
      {".5", q("1", "2")},
      {"5.", q("5")},
      {"-0", q("0")},
  };
  for (const Case& item : read) {
    SCOPED_TRACE(item.text);
    const auto value = read_block_value(item.text, 'c');
    ASSERT_TRUE(value.has_value()) << value.error().message;
    EXPECT_EQ(*value, item.value);
  }

  // `letter` is passed per case because it appears in the sentence for unreadable values. Refusals
  // about a zero denominator or the 256-bit bound do not mention it.
  struct Refused {
    std::string_view text;
    char letter;
    std::string_view message;
  };
  const std::string_view unreadable_c = "Set c to an integer, a terminating decimal or a fraction of integers.";
  const Refused refused[] = {
      {"1/0", 'c', "A rational denominator must be nonzero."},
      {"\\frac{1}{0}", 'c', "A rational denominator must be nonzero."},
      {"1.2.3", 'c', unreadable_c},
      {"1,5", 'c', unreadable_c},
      {"\\frac34", 'c', unreadable_c},
      {"\\frac{3}", 'c', unreadable_c},
      {"\\frac{3}{4", 'c', unreadable_c},
      {"\\frac{3}{4}x", 'c', unreadable_c},
      {"\\sqrt{4}", 'c', unreadable_c},
      {"\\frac{1.5}{2}", 'c', unreadable_c},
      {"abc", 'c', unreadable_c},
      {".", 'c', unreadable_c},
      {"", 'c', unreadable_c},
      {"1/", 'c', unreadable_c},
      {"1/2/3", 'c', unreadable_c},
      {"--3", 'c', unreadable_c},
      {"1e3", 'x', "Set x to an integer, a terminating decimal or a fraction of integers."},
      // 2^256: one bit over the bound.
      {"115792089237316195423570985008687907853269984665640564039457584007913129639936", 'c',
       "The integer exceeds the 256-bit input limit."},
  };
  // 80 decimal places: the denominator text is longer than any bounded integer.
  const std::string tiny = "0." + std::string(79, '0') + "1";
  std::vector<Refused> refusals(std::begin(refused), std::end(refused));
  // The entry holds a view into `tiny`, so that string has to outlive the loop below. Its value is
  // 1 over 10^80, whose denominator has 81 digits, while 2^256 has 78.
  refusals.push_back({tiny, 'x', "The integer exceeds the 256-bit input limit."});
  for (const Refused& item : refusals) {
    SCOPED_TRACE(item.text);
    const auto value = read_block_value(item.text, item.letter);
    ASSERT_FALSE(value.has_value());
    // No position or text is expected, since a value is read without knowledge of its block. The
    // same "1/0" inside a whole block is reported with index and text in the table of block
    // refusals.
    expect_refusal(value.error(), {std::string(item.message), std::nullopt, std::nullopt});
  }
}

TEST(PolynomialBlock, ReadsIntegerTextsAndHeadersOnTheirOwn) {
  // The sign is normalised to "-" and inner white space dropped, but leading zeros stay, because
  // the answer is still text and not yet a number. A plus sign disappears.
  EXPECT_EQ(read_integer_text(" \u2212 0012 ").value(), "-0012");
  EXPECT_EQ(read_integer_text("+7").value(), "7");
  EXPECT_EQ(read_integer_text("\u2013 3").value(), "-3");
  // One sign at most and no gaps between digits are accepted. The last entry is a decimal digit in
  // Unicode but not an ASCII one, so it is refused as well.
  for (const std::string_view bad : {"", "-", "3 4", "+-3", "\u0663"}) {
    EXPECT_EQ(read_integer_text(bad).error().message,
              "Use an integer, a terminating decimal or a fraction of integers.")
        << bad;
  }

  // The header holds views into the text passed in. String literals keep them valid here; a
  // temporary std::string would leave them dangling after this statement. The no-break space
  // counts as white space, and `rest` keeps its leading space.
  const auto header = read_environment_header("\\begin \u00a0{ aligned } rest", "\\begin").value();
  EXPECT_EQ(header.name, "aligned");
  EXPECT_EQ(header.rest, " rest");
  // Reading stops at the first closing brace and leaves "{3}" in `rest`, so a second call can read
  // the next group, as the two parts of a fraction need.
  const auto group = read_braced_group("  {12}{3}").value();
  EXPECT_EQ(group.content, "12");
  EXPECT_EQ(group.rest, "{3}");
  EXPECT_EQ(read_braced_group("{1").error().message,
            "Use an integer, a terminating decimal or a fraction of integers.");

  // 4 over -6 is reduced by 2 and the sign moves to the numerator, giving -2/3.
  EXPECT_EQ(exact_value_from_texts("4", "-6").value(), q("-2", "3"));
  expect_refusal(exact_value_from_texts("1", "0").error(),
                 {"A rational denominator must be nonzero.", std::nullopt, std::nullopt});
}

TEST(PolynomialBlock, AnalysesWithTheBlocksOwnParameterAndArgument) {
  // The caller's c is 1 and the block's is 4, so the results show which one was used: x^2 - 4 at x
  // = 3 is 9 - 4 = 5, whereas c = 1 would give 8.
  const auto analysis = analyze_polynomial_block("p(x) = x^2 - c\nc = 4\nx = 3", q("1"), core::Domain::Real);
  ASSERT_TRUE(analysis.has_value()) << analysis.error().message;
  EXPECT_EQ(analysis->expression, "p(x) = x^2 - c");
  EXPECT_EQ(analysis->input_profile, "polynomial-notebook-v2");
  EXPECT_EQ(analysis->proposed_parameter, q("4"));
  EXPECT_EQ(analysis->proposed_evaluation_argument, q("3"));
  EXPECT_EQ(analysis->result.parameter, q("4"));
  // Coefficients run from the x^2 term down to the constant, with the value of c already
  // substituted.
  EXPECT_EQ(analysis->result.coefficients, (core::Coefficients{q("1"), q("0"), q("-4")}));
  EXPECT_EQ(analysis->evaluation, (Evaluation{q("3"), q("5")}));
  EXPECT_EQ(analysis->statements.size(), 3U);

  // The caller's c is used but never proposed; without x there is no
  // evaluation.
  const auto current = analyze_polynomial_block("p(x) = c x + 1", q("-1", "2"), core::Domain::Complex);
  ASSERT_TRUE(current.has_value()) << current.error().message;
  EXPECT_EQ(current->proposed_parameter, std::nullopt);
  EXPECT_EQ(current->proposed_evaluation_argument, std::nullopt);
  EXPECT_EQ(current->evaluation, std::nullopt);
  EXPECT_EQ(current->result.parameter, q("-1", "2"));
  EXPECT_EQ(current->result.domain, core::Domain::Complex);
  EXPECT_EQ(current->result.coefficients, (core::Coefficients{q("0"), q("-1", "2"), q("1")}));

  // A refusal of the reading is answered as it is.
  expect_refusal(analyze_polynomial_block("c = 1", q("0"), core::Domain::Real).error(),
                 {"Write a polynomial alongside the assignments before using this block.", std::nullopt, std::nullopt});
}

TEST(PolynomialBlock, EvaluationBeyond256BitsNamesTheArgumentStatement) {
  // x = 2^200: x² needs 401 bits.
  const std::string argument = "1606938044258990275541962092341162602522202993782792835301376";
  const std::string statement = "x = " + argument;
  const auto analysis = analyze_polynomial_block("p(x) = x^2 \\\\ " + statement, q("0"), core::Domain::Real);
  ASSERT_FALSE(analysis.has_value());
  // The overflow arises in arithmetic, yet the refusal points at statement 1, the x statement,
  // because its value caused it. The expected text starts with the space that followed the double
  // backslash.
  expect_refusal(analysis.error(), {"This operation exceeds the 256-bit exact integer limit.", 1, " " + statement});

  // The same argument is fine for a line.
  const auto line = analyze_polynomial_block("p(x) = x - 1\n" + statement, q("0"), core::Domain::Real);
  ASSERT_TRUE(line.has_value()) << line.error().message;
  // With a = 0 and b = 1, (a·x + b)·x + constant never forms x^2: it is (0 + 1)·2^200 - 1, which
  // stays within the bound.
  EXPECT_EQ(line->evaluation->value,
            q("1606938044258990275541962092341162602522202993782792835301375"));
}

TEST(PolynomialBlock, EvaluatesARecordedAnalysis) {
  core::MathResult result;
  // Only the coefficients are filled in, since they and the argument are all that the expected
  // values here depend on.
  result.coefficients = {q("2"), q("-3"), q("1", "2")};
  // A missing argument is a success holding no evaluation, not a refusal.
  EXPECT_EQ(evaluate_recorded_polynomial(result, std::nullopt).value(), std::nullopt);
  // (2·½ − 3)·½ + ½
  EXPECT_EQ(evaluate_recorded_polynomial(result, q("1", "2")).value(), (Evaluation{q("1", "2"), q("-1", "2")}));

  result.coefficients = {q("1"), q("0"), q("0")};
  const auto big = q("1606938044258990275541962092341162602522202993782792835301376");
  // The same overflow as in the block test carries no statement here, because the function
  // receives coefficients and an argument but no block to point into.
  expect_refusal(evaluate_recorded_polynomial(result, big).error(),
                 {"This operation exceeds the 256-bit exact integer limit.", std::nullopt, std::nullopt});
}

}  // namespace
}  // namespace kelvra::app::polynomial_block_test
