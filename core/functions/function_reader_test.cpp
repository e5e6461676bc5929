/*
 * Feeds texts to functions_read_expression and checks either the tree or the refusal that comes
 * back. Expected trees are built by hand with the fx_ helpers, which fold as the reader's own
 * constructors do, and both sides are compared as dumped JSON. Refusals are compared by code and
 * full sentence, so rewording a message breaks a row here. The tables pair the last accepted input
 * of several limits with the first refused one, so moving a limit means changing both rows.
 */
#include "core/functions/function_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/functions/function_expr_json.h"
#include "core/functions/testing/exact_values.h"

namespace kelvra::core::function_reader_test {
namespace {

namespace fe = function_expr;
using namespace kelvra::core::testing;

// Builds the call node directly instead of through fx_call, which the tables use for elementary
// functions such as sin. It is the expected shape for names the reader does not know as functions,
// as in f(x).
FunctionExpr declared(std::string name, FunctionExpr argument) {
  return fe::FunctionCall{std::move(name), std::move(argument)};
}
FunctionExpr x() { return fx_sym("x"); }
// The base comes first, as in the typed log(base, value), but ends up in the denominator: log_2(8)
// becomes log(8)/log(2).
FunctionExpr log_to_base(FunctionExpr base, FunctionExpr value) {
  return fx_div(fx_call("log", std::move(value)), fx_call("log", std::move(base)));
}
// Multiplies by π before dividing by 180. The order matters because trees are compared by shape,
// so 30·(π/180) would not be the same expectation.
FunctionExpr degrees(FunctionExpr value) { return fx_div(fx_mul(std::move(value), fx_pi()), fx_num(180)); }

// Zero times gives an empty string. The limit rows use it to build texts of an exact token count
// or depth.
std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t k = 0; k < times; ++k) out += unit;
  return out;
}
// Depth 63 is the last one accepted and 64 the first refused, although the limit is 64: the x
// inside the innermost pair takes a level too.
std::string nested_parentheses(std::size_t depth) { return repeated("(", depth) + "x" + repeated(")", depth); }
// "1+1+…+1" with `ones` ones.
std::string sum_of_ones(std::size_t ones) { return "1" + repeated("+1", ones - 1); }
// Needs a length of at least 1, since length - 1 is unsigned and would wrap at 0. name_of(3) is
// "abb"; the differing first letter plays no part in the limit.
std::string name_of(std::size_t length) { return "a" + std::string(length - 1, 'b'); }

// Trees are compared through their wire form, so a failure shows both trees.
std::string wire(const FunctionExpr& tree) { return wire_write_function_expr_value(tree)->dump(); }

// One text and the tree it must give. The expected tree passes through the folding helpers, so a
// row states the folded result and not the literal notation.
struct TreeCase {
  std::string text;
  FunctionExpr expected;
};

TEST(FunctionReaderTest, ReadsTextsIntoTheirTrees) {
  // Exponent rows mark where the node type changes. A literal up to 1,024 in size gives an integer
  // power; one outside the signed 32-bit range, such as 2147483648 or -2147483649, gives a real
  // power; those in between are refused in the error table. The exponent of x^2^3 groups to the
  // right, giving x^(2^3). The row with 8,191 spaces and an x is exactly 8,192 bytes, the longest
  // text read.
  const std::vector<TreeCase> cases = {
      {"2x", fx_mul(fx_num(2), x())},
      {"x - 1", fx_add(x(), fx_neg(fx_num(1)))},
      {"x -1", fx_add(x(), fx_neg(fx_num(1)))},
      {"-x^2", fx_neg(fx_ipow(x(), 2))},
      {"2^-1", fx_ipow(fx_num(2), -1)},
      {"x^{-2}", fx_ipow(x(), -2)},
      {"x^0.5", fx_rpow(x(), fx_frac("1", "2"))},
      {"x^{1/2}", fx_rpow(x(), fx_div(fx_num(1), fx_num(2)))},
      {"x^2^3", fx_rpow(x(), fx_ipow(fx_num(2), 3))},
      {"x^1024", fx_ipow(x(), 1024)},
      {"x^-1024", fx_ipow(x(), -1024)},
      {"x^3000000000", fx_rpow(x(), fx_num(3000000000))},
      {"x^-2147483649", fx_rpow(x(), fx_neg(fx_num(2147483649)))},
      {"x^2147483648", fx_rpow(x(), fx_num(2147483648))},
      {"e^{x}", fx_rpow(fx_e(), x())},
      {"1/x", fx_div(fx_num(1), x())},
      {"\\frac{1}{x}", fx_div(fx_num(1), x())},
      {"\\frac{\\pi}{2}", fx_div(fx_pi(), fx_num(2))},
      {"\\frac{\\sqrt{x-1}}{x}", fx_div(fx_call("sqrt", fx_add(x(), fx_neg(fx_num(1)))), x())},
      {"\\frac {\\frac{1}{2}}\n{x}", fx_div(fx_div(fx_num(1), fx_num(2)), x())},
      {"sin(x)", fx_call("sin", x())},
      {"\\sin(x)", fx_call("sin", x())},
      {"\\operatorname{sinh}(x)", fx_mul(fx_sym("sinh"), x())},
      {"sinx", fx_sym("sinx")},
      {"ln(x)", fx_call("log", x())},
      {"\\ln{x}", fx_call("log", x())},
      {"log_2(8)", log_to_base(fx_num(2), fx_num(8))},
      {"log(2, 8)", log_to_base(fx_num(2), fx_num(8))},
      {"log_2x(8)", log_to_base(fx_mul(fx_num(2), x()), fx_num(8))},
      {"30°", degrees(fx_num(30))},
      {"degrees(30)", degrees(fx_num(30))},
      {"e(x)", fx_mul(fx_e(), x())},
      {"pi(x)", fx_mul(fx_pi(), x())},
      {"f(x)", declared("f", x())},
      {"x(x+1)", declared("x", fx_add(x(), fx_num(1)))},
      {"(x)(x)", fx_mul(x(), x())},
      {"2 3", fx_mul(fx_num(2), fx_num(3))},
      {".5", fx_frac("1", "2")},
      // The folding constructors shape the tree.
      {"1*x + 0", x()},
      {"x/1", x()},
      {"--x", x()},
      {"-0", fx_num(0)},
      {"+x", x()},
      // Unicode signs and LaTeX spellings read as their plain forms.
      {"\u2212x \u00D7 2", fx_mul(fx_neg(x()), fx_num(2))},
      {"x\u00B2 \u2013 \u03C0\u00B3", fx_add(fx_ipow(x(), 2), fx_neg(fx_ipow(fx_pi(), 3)))},
      {"\\left(x\\right)\\cdot 2\\times\\!3", fx_mul(fx_mul(x(), fx_num(2)), fx_num(3))},
      {"2\\,\\mathrm{e}\u00B7x", fx_mul(fx_mul(fx_num(2), fx_e()), x())},
      {"\\sqrt{x}", fx_call("sqrt", x())},
      // The square root's sign in the notation table takes the primary after
      // it, as the item reader does; its name there is a call.
      {"sqrt(x-1)", fx_call("sqrt", fx_add(x(), fx_neg(fx_num(1))))},
      {"\u221A(x-1)", fx_call("sqrt", fx_add(x(), fx_neg(fx_num(1))))},
      {"\u221Ax", fx_call("sqrt", x())},
      {"2\u221A3x", fx_mul(fx_mul(fx_num(2), fx_call("sqrt", fx_num(3))), x())},
      {"\u221Ax^2", fx_ipow(fx_call("sqrt", x()), 2)},
      {"\u221A\u221Ax", fx_call("sqrt", fx_call("sqrt", x()))},
      {"\\mathrm{e}^{\\pi}", fx_rpow(fx_e(), fx_pi())},
      {name_of(32), fx_sym(name_of(32))},
      {std::string(8191, ' ') + "x", x()},
      {nested_parentheses(63), x()},
  };
  // Texts are cut to 80 bytes in the failure output, because some rows are thousands of bytes
  // long.
  for (const TreeCase& row : cases) {
    const auto tree = functions_read_expression(row.text);
    // An ASSERT and not an EXPECT, because the next check dereferences the tree. A refused row
    // therefore ends the test and the rows after it do not run.
    ASSERT_TRUE(tree.has_value()) << row.text.substr(0, 80) << ": " << tree.error();
    EXPECT_EQ(wire(*tree), wire(row.expected)) << row.text.substr(0, 80);
  }
}

// The code and the sentence are both part of the contract, so each row states both.
struct ErrorCase {
  std::string text;
  std::string code;
  std::string message;
};

TEST(FunctionReaderTest, RefusesWithTheStudentsSentence) {
  const std::string invalid = "invalid_expression";
  const std::string limit = "expression_limit";
  const std::string missing_operand = "Enter a number, symbol or function argument.";
  const std::string put_in_parentheses = "Put the function argument in parentheses.";
  const std::string node_limit = "The expression exceeds its node or depth limit.";
  // The order of the reader's checks shows in these rows. 513 names break the token limit of 512,
  // while 512 names pass it and fail later on the size of the tree. "x +- 1" is refused for a ±
  // that was not typed, so the character named is the one left after rewriting. Forty "-(" pairs
  // fail although forty parentheses alone would pass, because signs count as nesting too.
  const std::vector<ErrorCase> cases = {
      {std::string(8192, ' ') + "x", "input_limit", "The expression exceeds 8 KiB."},
      {"\\frac12", invalid, "Use braced LaTeX arguments."},
      {"\\frac{1}", invalid, "Use braced LaTeX arguments."},
      {"\\frac{1}{x", invalid, "Close the LaTeX group."},
      {"1..2", invalid, "Use one decimal point per number."},
      {name_of(33), "invalid_symbol", "Names are limited to 32 characters."},
      {"x = 1", invalid, "Unrecognised character =."},
      {"\\sqrt[3]{x}", invalid, "Unrecognised character [."},
      {"|x|", invalid, "Unrecognised character |."},
      {"\\left|x\\right|", invalid, "Unrecognised character |."},
      {"\u00E9", invalid, "Unrecognised character \u00E9."},
      {"x +- 1", invalid, "Unrecognised character \u00B1."},
      {"x +\u2212 1", invalid, "Unrecognised character \u00B1."},
      {"\\alpha", invalid, "Unrecognised character \\."},
      // Ill-formed bytes are named as the replacement character, so the
      // message stays valid text.
      {"x\xFF", invalid, "Unrecognised character \uFFFD."},
      {repeated("x ", 513), limit, "The expression exceeds its token limit."},
      {nested_parentheses(64), limit, "Notation is nested too deeply."},
      {repeated("-(", 40) + "x" + repeated(")", 40), limit, "Notation is nested too deeply."},
      {"sin(x", invalid, "Close the function argument."},
      {"f(x, y", invalid, "Close the function argument."},
      {"f(x, y)", invalid, "Use log(base, value) or approx(value, absolute precision)."},
      {"approx(3.14, 0)", "invalid_measurement",
       "An approximate measurement needs a finite value and positive absolute precision."},
      {"approx(1, -0.1)", "invalid_measurement",
       "An approximate measurement needs a finite value and positive absolute precision."},
      {"approx(x, 0.1)", "missing_input", "Supply a value for x."},
      {"approx(pi, 0.1)", "invalid_measurement", "Enter a decimal or rational value and positive absolute precision."},
      {"approx(2)", "invalid_function", "Unknown elementary function."},
      {"sin x", invalid, put_in_parentheses},
      {"sqrt x", invalid, put_in_parentheses},
      {"\u221A", invalid, missing_operand},
      {"\u221A[3]{x}", invalid, "Unrecognised character [."},
      {repeated("\u221A", 65) + "x", limit, "Notation is nested too deeply."},
      {"sin^2(x)", invalid, put_in_parentheses},
      {"\\operatorname{sin}(x)", invalid, put_in_parentheses},
      {"(x", invalid, "Close the parenthesis."},
      {"", invalid, missing_operand},
      {"  ", invalid, missing_operand},
      {"x+", invalid, missing_operand},
      {"2*/x", invalid, missing_operand},
      {"\\log_{2}(x)", invalid, missing_operand},
      {"(x))", invalid, "Unexpected trailing notation."},
      {"x,", invalid, "Unexpected trailing notation."},
      {"x^2000", limit, "Integer exponents are limited to 1,024."},
      {"x^-1025", limit, "Integer exponents are limited to 1,024."},
      {"x^-2147483648", limit, "Integer exponents are limited to 1,024."},
      {sum_of_ones(65), limit, node_limit},
      {repeated("x ", 512), limit, node_limit},
      // 63 calls and a degree sign stay within the nesting limit but put x
      // 65 levels below the root.
      {repeated("sin(", 63) + "x°" + repeated(")", 63), limit, node_limit},
  };
  for (const ErrorCase& row : cases) {
    const auto tree = functions_read_expression(row.text);
    // Must stop the test on failure, since error() may be read only when there is no tree.
    ASSERT_FALSE(tree.has_value()) << row.text.substr(0, 80);
    EXPECT_EQ(tree.error(), (MathError{row.code, row.message})) << row.text.substr(0, 80);
  }
}

// The accepted side of the limits whose refused side is in the error table: 64 ones here against
// 65 there, and 62 nested calls around a degree sign against 63.
TEST(FunctionReaderTest, LimitsAdmitTheirLastCase) {
  // 64 ones make 127 nodes; 62 calls around a degree sign reach depth 64.
  for (const std::string& text :
       {sum_of_ones(64), repeated("sin(", 62) + "x°" + repeated(")", 62), std::string(8191, ' ') + "1"}) {
    // Only acceptance is checked; the shape of these trees is not compared.
    EXPECT_TRUE(functions_read_expression(text).has_value()) << text.substr(0, 80);
  }
}

TEST(FunctionReaderTest, APlainNameBeforeABracketIsAFactor) {
  const FunctionExpr n = fx_sym("n");
  const FunctionExpr n_plus_1 = fx_add(fx_sym("n"), fx_num(1));
  // The context holds a view, not a copy, so the name must outlive it. A string literal does.
  const FunctionReadContext index{"n"};
  // The plain name is matched as a whole: n( multiplies, while nn( and f( remain calls and sin(
  // remains elementary. In 2n(n+1)^2 the exponent belongs to the bracket alone, as it would for
  // any other factor.
  const std::vector<TreeCase> cases = {
      {"n(n+1)", fx_mul(fx_sym("n"), n_plus_1)},
      {"2n(n+1)^2", fx_mul(fx_mul(fx_num(2), fx_sym("n")), fx_ipow(n_plus_1, 2))},
      {"f(n)", declared("f", n)},
      {"sin(n)", fx_call("sin", n)},
      {"nn(n)", declared("nn", n)},
  };
  for (const TreeCase& row : cases) {
    const auto tree = functions_read_expression(row.text, index);
    ASSERT_TRUE(tree.has_value()) << row.text << ": " << tree.error();
    EXPECT_EQ(wire(*tree), wire(row.expected)) << row.text;
  }
  // Without the context the same text is a call.
  EXPECT_EQ(wire(functions_read_expression("n(n+1)").value()), wire(declared("n", n_plus_1)));
}

// value ± precision, each written as "n/d".
FunctionExpr measurement(std::string_view value, std::string_view precision) {
  // The slash is required, even for whole numbers. Without one, find returns npos, npos + 1 wraps
  // to 0, and the whole text would serve as numerator and denominator alike.
  const auto rational = [](std::string_view text) {
    const std::size_t slash = text.find('/');
    return rational_from_parts(text.substr(0, slash), text.substr(slash + 1)).value();
  };
  return fe::Approximate{rational(value), rational(precision)};
}

TEST(FunctionReaderTest, ReadsAMeasurementExactly) {
  const auto tree = functions_read_expression("approx(3.14, 0.01)");
  ASSERT_TRUE(tree.has_value()) << tree.error();
  // 3.14 is 314/100, which reduces to 157/50. Comparing fractions shows that the value did not
  // pass through a double.
  EXPECT_EQ(wire(*tree), wire(measurement("157/50", "1/100")));
  // The arguments are evaluated, so any exact rational value is a measurement.
  const auto evaluated = functions_read_expression("approx(-1/3, 10^-2)");
  ASSERT_TRUE(evaluated.has_value()) << evaluated.error();
  // 10^-2 must arrive as exactly 1/100, and the sign of -1/3 stays with the numerator.
  EXPECT_EQ(wire(*evaluated), wire(measurement("-1/3", "1/100")));
}

}  // namespace
}  // namespace kelvra::core::function_reader_test
