#include "core/functions/function_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/wire/function_expr_json.h"

namespace kelvra::core::function_reader_test {
namespace {

namespace fe = function_expr;

FunctionExpr num(std::int64_t value) { return fe::Rational{rational_from_integer(value)}; }
FunctionExpr frac(std::string_view numerator, std::string_view denominator) {
  return fe::Rational{rational_from_parts(numerator, denominator).value()};
}
FunctionExpr sym(std::string id) { return fe::Symbol{std::move(id)}; }
FunctionExpr neg(FunctionExpr value) { return fe::Negate{std::move(value)}; }
FunctionExpr add(FunctionExpr left, FunctionExpr right) { return fe::Add{std::move(left), std::move(right)}; }
FunctionExpr mul(FunctionExpr left, FunctionExpr right) { return fe::Multiply{std::move(left), std::move(right)}; }
FunctionExpr divide(FunctionExpr left, FunctionExpr right) { return fe::Divide{std::move(left), std::move(right)}; }
FunctionExpr ipow(FunctionExpr base, std::int32_t exponent) { return fe::IntegerPower{std::move(base), exponent}; }
FunctionExpr rpow(FunctionExpr base, FunctionExpr exponent) {
  return fe::PositiveRealPower{std::move(base), std::move(exponent)};
}
FunctionExpr call(std::string name, FunctionExpr argument) {
  return fe::ElementaryCall{std::move(name), std::move(argument)};
}
FunctionExpr declared(std::string name, FunctionExpr argument) {
  return fe::FunctionCall{std::move(name), std::move(argument)};
}
FunctionExpr pi() { return fe::Pi{}; }
FunctionExpr e() { return fe::E{}; }
FunctionExpr x() { return sym("x"); }
FunctionExpr log_to_base(FunctionExpr base, FunctionExpr value) {
  return divide(call("log", std::move(value)), call("log", std::move(base)));
}
FunctionExpr degrees(FunctionExpr value) { return divide(mul(std::move(value), pi()), num(180)); }

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t k = 0; k < times; ++k) out += unit;
  return out;
}
std::string nested_parentheses(std::size_t depth) { return repeated("(", depth) + "x" + repeated(")", depth); }
// "1+1+…+1" with `ones` ones.
std::string sum_of_ones(std::size_t ones) { return "1" + repeated("+1", ones - 1); }
std::string name_of(std::size_t length) { return "a" + std::string(length - 1, 'b'); }

// Trees are compared through their wire form, so a failure shows both trees.
std::string wire(const FunctionExpr& tree) { return wire_write_function_expr_value(tree).dump(); }

struct TreeCase {
  std::string text;
  FunctionExpr expected;
};

TEST(FunctionReaderTest, ReadsTextsIntoTheirTrees) {
  const std::vector<TreeCase> cases = {
      {"2x", mul(num(2), x())},
      {"x - 1", add(x(), neg(num(1)))},
      {"x -1", add(x(), neg(num(1)))},
      {"-x^2", neg(ipow(x(), 2))},
      {"2^-1", ipow(num(2), -1)},
      {"x^{-2}", ipow(x(), -2)},
      {"x^0.5", rpow(x(), frac("1", "2"))},
      {"x^{1/2}", rpow(x(), divide(num(1), num(2)))},
      {"x^2^3", rpow(x(), ipow(num(2), 3))},
      {"x^1024", ipow(x(), 1024)},
      {"x^-1024", ipow(x(), -1024)},
      {"x^3000000000", rpow(x(), num(3000000000))},
      {"x^-2147483649", rpow(x(), neg(num(2147483649)))},
      {"x^2147483648", rpow(x(), num(2147483648))},
      {"e^{x}", rpow(e(), x())},
      {"1/x", divide(num(1), x())},
      {"\\frac{1}{x}", divide(num(1), x())},
      {"\\frac{\\pi}{2}", divide(pi(), num(2))},
      {"\\frac{\\sqrt{x-1}}{x}", divide(call("sqrt", add(x(), neg(num(1)))), x())},
      {"\\frac {\\frac{1}{2}}\n{x}", divide(divide(num(1), num(2)), x())},
      {"sin(x)", call("sin", x())},
      {"\\sin(x)", call("sin", x())},
      {"\\operatorname{sinh}(x)", mul(sym("sinh"), x())},
      {"sinx", sym("sinx")},
      {"ln(x)", call("log", x())},
      {"\\ln{x}", call("log", x())},
      {"log_2(8)", log_to_base(num(2), num(8))},
      {"log(2, 8)", log_to_base(num(2), num(8))},
      {"log_2x(8)", log_to_base(mul(num(2), x()), num(8))},
      {"30°", degrees(num(30))},
      {"degrees(30)", degrees(num(30))},
      {"e(x)", mul(e(), x())},
      {"pi(x)", mul(pi(), x())},
      {"f(x)", declared("f", x())},
      {"x(x+1)", declared("x", add(x(), num(1)))},
      {"(x)(x)", mul(x(), x())},
      {"2 3", mul(num(2), num(3))},
      {".5", frac("1", "2")},
      // The folding constructors shape the tree.
      {"1*x + 0", x()},
      {"x/1", x()},
      {"--x", x()},
      {"-0", num(0)},
      {"+x", x()},
      // Unicode signs and LaTeX spellings read as their plain forms.
      {"\u2212x \u00D7 2", mul(neg(x()), num(2))},
      {"x\u00B2 \u2013 \u03C0\u00B3", add(ipow(x(), 2), neg(ipow(pi(), 3)))},
      {"\\left(x\\right)\\cdot 2\\times\\!3", mul(mul(x(), num(2)), num(3))},
      {"2\\,\\mathrm{e}\u00B7x", mul(mul(num(2), e()), x())},
      {"\\sqrt{x}", call("sqrt", x())},
      {"\\mathrm{e}^{\\pi}", rpow(e(), pi())},
      {name_of(32), sym(name_of(32))},
      {std::string(8191, ' ') + "x", x()},
      {nested_parentheses(63), x()},
  };
  for (const TreeCase& row : cases) {
    const auto tree = functions_read_expression(row.text);
    ASSERT_TRUE(tree.has_value()) << row.text.substr(0, 80) << ": " << tree.error();
    EXPECT_EQ(wire(*tree), wire(row.expected)) << row.text.substr(0, 80);
  }
}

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
    ASSERT_FALSE(tree.has_value()) << row.text.substr(0, 80);
    EXPECT_EQ(tree.error(), (MathError{row.code, row.message})) << row.text.substr(0, 80);
  }
}

TEST(FunctionReaderTest, LimitsAdmitTheirLastCase) {
  // 64 ones make 127 nodes; 62 calls around a degree sign reach depth 64.
  for (const std::string& text :
       {sum_of_ones(64), repeated("sin(", 62) + "x°" + repeated(")", 62), std::string(8191, ' ') + "1"}) {
    EXPECT_TRUE(functions_read_expression(text).has_value()) << text.substr(0, 80);
  }
}

// value ± precision, each written as "n/d".
FunctionExpr measurement(std::string_view value, std::string_view precision) {
  const auto rational = [](std::string_view text) {
    const std::size_t slash = text.find('/');
    return rational_from_parts(text.substr(0, slash), text.substr(slash + 1)).value();
  };
  return fe::Approximate{rational(value), rational(precision)};
}

TEST(FunctionReaderTest, ReadsAMeasurementExactly) {
  const auto tree = functions_read_expression("approx(3.14, 0.01)");
  ASSERT_TRUE(tree.has_value()) << tree.error();
  EXPECT_EQ(wire(*tree), wire(measurement("157/50", "1/100")));
  // The arguments are evaluated, so any exact rational value is a measurement.
  const auto evaluated = functions_read_expression("approx(-1/3, 10^-2)");
  ASSERT_TRUE(evaluated.has_value()) << evaluated.error();
  EXPECT_EQ(wire(*evaluated), wire(measurement("-1/3", "1/100")));
}

}  // namespace
}  // namespace kelvra::core::function_reader_test
