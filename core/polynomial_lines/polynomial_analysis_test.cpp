#include "core/polynomial_lines/polynomial_analysis.h"

#include "core/wire/math_result_json.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra::core::polynomial_analysis_test {
namespace {

// "n" or "n/d".
BoundedRational q(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return rational_from_parts(text, "1").value();
  return rational_from_parts(text.substr(0, slash), text.substr(slash + 1)).value();
}

constexpr std::string_view kWorkLimitMessage =
    "This expression requires more symbolic expansion than the current notebook supports.";

TEST(PolynomialAnalysisText, LeadingCoefficient) {
  EXPECT_EQ(format_leading_coefficient_latex(q("1")), "");
  EXPECT_EQ(format_leading_coefficient_latex(q("-1")), "-");
  EXPECT_EQ(format_leading_coefficient_latex(q("2")), "2");
  EXPECT_EQ(format_leading_coefficient_latex(q("-1/2")), "-\\frac{1}{2}");
}

TEST(PolynomialAnalysisText, SignedTerm) {
  std::string out = "x";
  append_signed_term_latex(out, q("0"));
  EXPECT_EQ(out, "x");
  append_signed_term_latex(out, q("-1/4"));
  EXPECT_EQ(out, "x - \\frac{1}{4}");
  append_signed_term_latex(out, q("3"));
  EXPECT_EQ(out, "x - \\frac{1}{4} + 3");
}

TEST(PolynomialAnalysisText, RootFactor) {
  struct Case {
    std::string_view root;
    double imaginary;
    std::string_view factor;
  };
  const Case cases[] = {
      {"0", 0.0, "x"},
      {"-3", 0.0, "\\left(x + 3\\right)"},
      {"-\\frac{1}{2}", 0.0, "\\left(x + \\frac{1}{2}\\right)"},
      {"3", 0.0, "\\left(x - \\left(3\\right)\\right)"},
      {"-\\frac{\\sqrt{8}}{2}", 0.0, "\\left(x - \\left(-\\frac{\\sqrt{8}}{2}\\right)\\right)"},
      {"-1 - 2i", -2.0, "\\left(x - \\left(-1 - 2i\\right)\\right)"},
      {"-i", -1.0, "\\left(x - \\left(-i\\right)\\right)"},
      // A negative root written as a sum keeps its brackets.
      {"-1 + \\sqrt{2}", 0.0, "\\left(x - \\left(-1 + \\sqrt{2}\\right)\\right)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_root_factor_latex(c.root, c.imaginary), c.factor) << c.root;
  }
}

TEST(PolynomialAnalysisText, QuadraticRoot) {
  struct Case {
    std::string_view h, radicand, divisor;
    std::optional<std::string_view> offset;
    bool imaginary;
    RootSign sign;
    std::string_view text;
  };
  const Case cases[] = {
      {"0", "8", "2", std::nullopt, false, RootSign::Minus, "-\\frac{\\sqrt{8}}{2}"},
      {"0", "8", "2", std::nullopt, false, RootSign::Plus, "\\frac{\\sqrt{8}}{2}"},
      {"0", "8", "1", std::nullopt, false, RootSign::Minus, "-\\sqrt{8}"},
      {"-1/2", "3", "2", std::nullopt, true, RootSign::Minus, "-\\frac{1}{2} - \\frac{\\sqrt{3}}{2}i"},
      {"-1/2", "3", "2", std::nullopt, true, RootSign::Plus, "-\\frac{1}{2} + \\frac{\\sqrt{3}}{2}i"},
      {"0", "4", "2", "1", true, RootSign::Minus, "-i"},
      {"0", "4", "2", "1", true, RootSign::Plus, "i"},
      {"-1", "16", "2", "2", true, RootSign::Minus, "-1 - 2i"},
      {"1", "1/4", "3", std::nullopt, false, RootSign::Plus, "1 + \\frac{\\sqrt{\\frac{1}{4}}}{3}"},
  };
  for (const Case& c : cases) {
    std::optional<BoundedRational> offset;
    if (c.offset) offset = q(*c.offset);
    EXPECT_EQ(format_quadratic_root_latex(q(c.h), q(c.radicand), q(c.divisor), offset, c.imaginary, c.sign), c.text);
  }
}

struct ExpectedRoot {
  std::string_view exact;
  double real;
  double imaginary;
  std::uint8_t multiplicity;
};

struct AnalysisCase {
  std::string_view line;
  Domain domain;
  std::optional<std::uint8_t> degree;
  std::string_view expanded;
  std::optional<std::string_view> completed_square;
  std::optional<std::string_view> factored;
  std::string_view root_set;
  std::vector<ExpectedRoot> roots;
  std::vector<std::string_view> check_labels;
};

constexpr std::string_view kE = "Expanded coefficients";
constexpr std::string_view kS = "Completed-square coefficients";
constexpr std::string_view kF = "Factored coefficients";

TEST(PolynomialAnalysis, FormsRootsAndChecks) {
  const double root2 = std::sqrt(2.0);
  const std::vector<AnalysisCase> cases = {
      {"x^2 - 5x + 6", Domain::Real, 2, "x^{2} - 5x + 6", "\\left(x - \\frac{5}{2}\\right)^{2} - \\frac{1}{4}",
       "\\left(x - \\left(2\\right)\\right)\\left(x - \\left(3\\right)\\right)", "finite",
       {{"2", 2.0, 0.0, 1}, {"3", 3.0, 0.0, 1}}, {kE, kS, kF}},
      {"x^2 + 2x + 1", Domain::Real, 2, "x^{2} + 2x + 1", "\\left(x + 1\\right)^{2}", "\\left(x + 1\\right)^{2}",
       "finite", {{"-1", -1.0, 0.0, 2}}, {kE, kS, kF}},
      {"4x^2 + 4x + 1", Domain::Real, 2, "4x^{2} + 4x + 1", "4\\left(x + \\frac{1}{2}\\right)^{2}",
       "4\\left(x + \\frac{1}{2}\\right)^{2}", "finite", {{"-\\frac{1}{2}", -0.5, 0.0, 2}}, {kE, kS, kF}},
      {"x^2", Domain::Real, 2, "x^{2}", "x^{2}", "x^{2}", "finite", {{"0", 0.0, 0.0, 2}}, {kE, kS, kF}},
      {"x^2 - 2", Domain::Real, 2, "x^{2} - 2", "x^{2} - 2",
       "\\left(x - \\left(-\\frac{\\sqrt{8}}{2}\\right)\\right)\\left(x - \\left(\\frac{\\sqrt{8}}{2}\\right)\\right)",
       "finite", {{"-\\frac{\\sqrt{8}}{2}", -root2, 0.0, 1}, {"\\frac{\\sqrt{8}}{2}", root2, 0.0, 1}}, {kE, kS, kF}},
      {"-x^2 + 2", Domain::Real, 2, "-x^{2} + 2", "-x^{2} + 2",
       "-\\left(x - \\left(-\\frac{\\sqrt{8}}{2}\\right)\\right)\\left(x - \\left(\\frac{\\sqrt{8}}{2}\\right)\\right)",
       "finite", {{"-\\frac{\\sqrt{8}}{2}", -root2, 0.0, 1}, {"\\frac{\\sqrt{8}}{2}", root2, 0.0, 1}}, {kE, kS, kF}},
      {"x^2 + 1", Domain::Real, 2, "x^{2} + 1", "x^{2} + 1", std::nullopt, "empty", {}, {kE, kS}},
      {"x^2 + 1", Domain::Complex, 2, "x^{2} + 1", "x^{2} + 1",
       "\\left(x - \\left(-i\\right)\\right)\\left(x - \\left(i\\right)\\right)", "finite",
       {{"-i", 0.0, -1.0, 1}, {"i", 0.0, 1.0, 1}}, {kE, kS, kF}},
      {"x^2 + x + 1", Domain::Complex, 2, "x^{2} + x + 1", "\\left(x + \\frac{1}{2}\\right)^{2} + \\frac{3}{4}",
       "\\left(x - \\left(-\\frac{1}{2} - \\frac{\\sqrt{3}}{2}i\\right)\\right)"
       "\\left(x - \\left(-\\frac{1}{2} + \\frac{\\sqrt{3}}{2}i\\right)\\right)",
       "finite",
       {{"-\\frac{1}{2} - \\frac{\\sqrt{3}}{2}i", -0.5, -std::sqrt(3.0) / 2, 1},
        {"-\\frac{1}{2} + \\frac{\\sqrt{3}}{2}i", -0.5, std::sqrt(3.0) / 2, 1}},
       {kE, kS, kF}},
      {"x^2 + 2x + 5", Domain::Complex, 2, "x^{2} + 2x + 5", "\\left(x + 1\\right)^{2} + 4",
       "\\left(x - \\left(-1 - 2i\\right)\\right)\\left(x - \\left(-1 + 2i\\right)\\right)", "finite",
       {{"-1 - 2i", -1.0, -2.0, 1}, {"-1 + 2i", -1.0, 2.0, 1}}, {kE, kS, kF}},
      {"x^2 - 2x + 2", Domain::Complex, 2, "x^{2} - 2x + 2", "\\left(x - 1\\right)^{2} + 1",
       "\\left(x - \\left(1 - i\\right)\\right)\\left(x - \\left(1 + i\\right)\\right)", "finite",
       {{"1 - i", 1.0, -1.0, 1}, {"1 + i", 1.0, 1.0, 1}}, {kE, kS, kF}},
      {"2x^2 - 4x + 5", Domain::Real, 2, "2x^{2} - 4x + 5", "2\\left(x - 1\\right)^{2} + 3", std::nullopt, "empty",
       {}, {kE, kS}},
      {"1/2 x^2 - 1", Domain::Real, 2, "\\frac{1}{2}x^{2} - 1", "\\frac{1}{2}x^{2} - 1",
       "\\frac{1}{2}\\left(x - \\left(-\\sqrt{2}\\right)\\right)\\left(x - \\left(\\sqrt{2}\\right)\\right)", "finite",
       {{"-\\sqrt{2}", -root2, 0.0, 1}, {"\\sqrt{2}", root2, 0.0, 1}}, {kE, kS, kF}},
      {"2x^2 - 3x + 1", Domain::Real, 2, "2x^{2} - 3x + 1", "2\\left(x - \\frac{3}{4}\\right)^{2} - \\frac{1}{8}",
       "2\\left(x - \\left(\\frac{1}{2}\\right)\\right)\\left(x - \\left(1\\right)\\right)", "finite",
       {{"\\frac{1}{2}", 0.5, 0.0, 1}, {"1", 1.0, 0.0, 1}}, {kE, kS, kF}},
      {"-x^2 + 4", Domain::Real, 2, "-x^{2} + 4", "-x^{2} + 4",
       "-\\left(x + 2\\right)\\left(x - \\left(2\\right)\\right)", "finite",
       {{"-2", -2.0, 0.0, 1}, {"2", 2.0, 0.0, 1}}, {kE, kS, kF}},
      {"x^2 - 3x", Domain::Real, 2, "x^{2} - 3x", "\\left(x - \\frac{3}{2}\\right)^{2} - \\frac{9}{4}",
       "x\\left(x - \\left(3\\right)\\right)", "finite", {{"0", 0.0, 0.0, 1}, {"3", 3.0, 0.0, 1}}, {kE, kS, kF}},
      {"2x - 6", Domain::Real, 1, "2x - 6", std::nullopt, "2\\left(x - \\left(3\\right)\\right)", "finite",
       {{"3", 3.0, 0.0, 1}}, {kE, kF}},
      {"2x + 1", Domain::Real, 1, "2x + 1", std::nullopt, "2\\left(x + \\frac{1}{2}\\right)", "finite",
       {{"-\\frac{1}{2}", -0.5, 0.0, 1}}, {kE, kF}},
      {"-x", Domain::Real, 1, "-x", std::nullopt, "-x", "finite", {{"0", 0.0, 0.0, 1}}, {kE, kF}},
      {"-x^2 + 1/2", Domain::Real, 2, "-x^{2} + \\frac{1}{2}", "-x^{2} + \\frac{1}{2}",
       "-\\left(x - \\left(-\\frac{\\sqrt{2}}{2}\\right)\\right)\\left(x - \\left(\\frac{\\sqrt{2}}{2}\\right)\\right)",
       "finite", {{"-\\frac{\\sqrt{2}}{2}", -root2 / 2, 0.0, 1}, {"\\frac{\\sqrt{2}}{2}", root2 / 2, 0.0, 1}},
       {kE, kS, kF}},
      {"5", Domain::Complex, 0, "5", std::nullopt, "5", "empty", {}, {kE}},
      {"-1/3", Domain::Real, 0, "-\\frac{1}{3}", std::nullopt, "-\\frac{1}{3}", "empty", {}, {kE}},
      {"x - x", Domain::Real, std::nullopt, "0", std::nullopt, "0", "all", {}, {kE}},
  };
  for (const AnalysisCase& c : cases) {
    SCOPED_TRACE(c.line);
    const auto result = polynomial_analyze_text(c.line, q("0"), c.domain);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->fragment, "polynomial-v1");
    EXPECT_EQ(result->expression, c.line);
    EXPECT_EQ(result->domain, c.domain);
    EXPECT_EQ(result->degree, c.degree);
    EXPECT_EQ(result->forms.expanded, c.expanded);
    EXPECT_EQ(result->forms.completed_square, c.completed_square);
    EXPECT_EQ(result->forms.factored, c.factored);
    EXPECT_EQ(result->root_set, c.root_set);
    EXPECT_EQ(result->discriminant.has_value(), c.degree == 2);
    EXPECT_EQ(result->vertex.has_value(), c.degree == 2);
    ASSERT_EQ(result->roots.size(), c.roots.size());
    for (std::size_t i = 0; i < c.roots.size(); ++i) {
      EXPECT_EQ(result->roots[i].exact, c.roots[i].exact);
      EXPECT_DOUBLE_EQ(result->roots[i].real, c.roots[i].real);
      EXPECT_DOUBLE_EQ(result->roots[i].imaginary, c.roots[i].imaginary);
      EXPECT_EQ(result->roots[i].multiplicity, c.roots[i].multiplicity);
    }
    ASSERT_EQ(result->checks.size(), c.check_labels.size());
    for (std::size_t i = 0; i < c.check_labels.size(); ++i) {
      const IdentityCheck& check = result->checks[i];
      EXPECT_EQ(check.label, c.check_labels[i]);
      EXPECT_TRUE(check.verified) << check.label;
      EXPECT_EQ(check.left, i == 0 ? c.line : c.expanded);
      if (i == 0) {
        EXPECT_EQ(check.right, c.expanded);
      }
    }
    if (result->checks.size() > 1) {
      EXPECT_EQ(result->checks[1].right, c.completed_square.value_or(c.factored.value_or("")));
    }
  }
}

TEST(PolynomialAnalysis, CoefficientsDiscriminantAndVertex) {
  const auto result = polynomial_analyze_text("p(x) = x^2 - 5x + 6", q("0"), Domain::Real);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->coefficients, (Coefficients{q("1"), q("-5"), q("6")}));
  EXPECT_EQ(result->approximate_coefficients, (ApproximateCoefficients{1.0, -5.0, 6.0}));
  EXPECT_EQ(result->discriminant, q("1"));
  EXPECT_EQ(result->vertex, (Vertex{q("5/2"), q("-1/4")}));
  EXPECT_EQ(result->checks.front().left, "p(x) = x^2 - 5x + 6");

  const auto without_roots = polynomial_analyze_text("x^2 + 1", q("0"), Domain::Real);
  ASSERT_TRUE(without_roots);
  EXPECT_EQ(without_roots->discriminant, q("-4"));
  EXPECT_EQ(without_roots->vertex, (Vertex{q("0"), q("1")}));
}

TEST(PolynomialAnalysis, StoredForm) {
  // No roots in the real domain: the record still carries the discriminant,
  // vertex and completed square, and writes the factored form as null.
  const auto result = polynomial_analyze_text("x^2 + 1", q("0"), Domain::Real);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(wire_write_math_result_json(*result).value(),
            R"({"dependsOnC":false,"fragment":"polynomial-v1","expression":"x^2 + 1",)"
            R"("parameter":{"numerator":"0","denominator":"1"},"domain":"real","degree":2,)"
            R"("coefficients":{"a":{"numerator":"1","denominator":"1"},"b":{"numerator":"0","denominator":"1"},)"
            R"("constant":{"numerator":"1","denominator":"1"}},)"
            R"("approximateCoefficients":{"a":1.0,"b":0.0,"constant":1.0},)"
            R"("discriminant":{"numerator":"-4","denominator":"1"},"rootSet":"empty","roots":[],)"
            R"("vertex":{"x":{"numerator":"0","denominator":"1"},"y":{"numerator":"1","denominator":"1"}},)"
            R"("forms":{"expanded":"x^{2} + 1","completedSquare":"x^{2} + 1","factored":null},)"
            R"("checks":[{"label":"Expanded coefficients","left":"x^2 + 1","right":"x^{2} + 1","verified":true},)"
            R"({"label":"Completed-square coefficients","left":"x^{2} + 1","right":"x^{2} + 1","verified":true}]})");
}

TEST(PolynomialAnalysis, FloatRootsAvoidCancellation) {
  // b² dwarfs 4ak: the textbook formula would give the small root as 0.
  const auto result = polynomial_analyze_text("x^2 + 100000000x + 1", q("0"), Domain::Real);
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(result->roots.size(), 2u);
  EXPECT_EQ(result->roots[0].exact, "-50000000 - \\frac{\\sqrt{9999999999999996}}{2}");
  EXPECT_NEAR(result->roots[0].real, -1e8, 1e-6);
  EXPECT_NEAR(result->roots[1].real / -1e-8, 1.0, 1e-12);
  EXPECT_TRUE(result->checks.back().verified);
}

TEST(PolynomialAnalysis, ParameterC) {
  const auto line = polynomial_read_text("x^2 + c");
  ASSERT_TRUE(line) << line.error();
  const std::uint64_t work_after_reading = line->work;
  EXPECT_GT(work_after_reading, 0u);

  const auto at_minus_four = polynomial_analyze(*line, q("-4"), Domain::Real);
  const auto at_zero = polynomial_analyze(*line, q("0"), Domain::Real);
  ASSERT_TRUE(at_minus_four && at_zero);
  EXPECT_EQ(line->work, work_after_reading);
  EXPECT_EQ(at_minus_four->depends_on_c, true);
  EXPECT_EQ(at_minus_four->parameter, q("-4"));
  EXPECT_EQ(at_minus_four->forms.factored, "\\left(x + 2\\right)\\left(x - \\left(2\\right)\\right)");
  EXPECT_EQ(at_zero->parameter, q("0"));
  EXPECT_EQ(at_zero->roots.size(), 1u);
  EXPECT_EQ(at_zero->roots[0].multiplicity, 2);
  // Analysing again gives the same result: nothing carried over.
  EXPECT_EQ(polynomial_analyze(*line, q("-4"), Domain::Real).value(), *at_minus_four);

  // Without c the value of c only shows in `parameter`.
  const auto plain = polynomial_read_text("x^2 - 1").value();
  auto first = polynomial_analyze(plain, q("7/3"), Domain::Real).value();
  const auto second = polynomial_analyze(plain, q("-5"), Domain::Real).value();
  EXPECT_EQ(first.depends_on_c, false);
  EXPECT_EQ(first.parameter, q("7/3"));
  first.parameter = second.parameter;
  EXPECT_EQ(first, second);
}

TEST(PolynomialAnalysis, ReaderAndArithmeticFailuresPassUnchanged) {
  std::uint64_t work = 0;
  const auto reader_error = polynomial_parse_line("x^3", work);
  ASSERT_FALSE(reader_error);
  const auto analysed = polynomial_analyze_text("x^3", q("0"), Domain::Real);
  ASSERT_FALSE(analysed);
  EXPECT_EQ(analysed.error(), reader_error.error());
  EXPECT_EQ(polynomial_read_text("x^3").error(), reader_error.error());

  // b² passes the 256-bit bound inside the quadratic part.
  const std::string huge = "x^2 + 1" + std::string(70, '0') + "x";
  const auto overflow = polynomial_analyze_text(huge, q("0"), Domain::Real);
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().message, "This operation exceeds the 256-bit exact integer limit.");
}

TEST(PolynomialAnalysis, WorkLimits) {
  const PolynomialLine line = polynomial_read_text("x^2 - 5x + 6").value();

  // The analysis charges 8 before collecting coefficients: from 16,377 the
  // charge itself fails and leaves the count alone.
  std::uint64_t work = 16'377;
  auto result = polynomial_analyze_definition(line.text, line.polynomial, q("0"), Domain::Real, work);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), math_error_with_code("computation_limit", kWorkLimitMessage));
  EXPECT_EQ(work, 16'377u);
  // From 16,376 the charge passes and the collection is what fails.
  work = 16'376;
  result = polynomial_analyze_definition(line.text, line.polynomial, q("0"), Domain::Real, work);
  ASSERT_FALSE(result);
  EXPECT_EQ(work, 16'384u);

  // The quadratic part charges 64 and, for two distinct roots, reads nothing
  // back: from 16,320 it ends exactly on the limit.
  MathResult record;
  work = 16'321;
  const auto refused = polynomial_analyze_quadratic(q("1"), q("-5"), q("6"), Domain::Real, record, work);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "computation_limit");
  EXPECT_EQ(work, 16'321u);
  EXPECT_FALSE(record.discriminant);
  work = 16'320;
  ASSERT_TRUE(polynomial_analyze_quadratic(q("1"), q("-5"), q("6"), Domain::Real, record, work));
  EXPECT_EQ(work, 16'384u);
  EXPECT_EQ(record.roots.size(), 2u);

  // The whole analysis fits and is charged to the caller's count.
  std::uint64_t solving_work = 0;
  ASSERT_TRUE(polynomial_analyze_text_for_solving("x^2 - 5x + 6", q("0"), Domain::Real, solving_work));
  EXPECT_GT(solving_work, line.work + kAnalysisWork + kQuadraticAnalysisWork);
  solving_work = 16'384 - line.work;
  ASSERT_FALSE(polynomial_analyze_text_for_solving("x^2 - 5x + 6", q("0"), Domain::Real, solving_work));
}

// Every written form the analysis checks reads back to its coefficients,
// and its check is charged what that reading charges, in the reader's
// order: from every start near the limit both stop at the same charge or
// both finish on the same count. The cases cover each sign, fraction, unit
// lead and zero root of the expanded form, of a line's factored form and of
// a square's.
TEST(PolynomialAnalysis, FormChecksChargedAsTheirReading) {
  struct FormCase {
    std::string_view a, b, k;
  };
  const std::vector<FormCase> cases = {
      {"0", "0", "0"},    {"0", "0", "7"},       {"0", "0", "-1/2"},   {"0", "1", "0"},     {"0", "-1", "0"},
      {"0", "-1", "3"},   {"0", "2", "-5"},      {"0", "-3/4", "1/2"}, {"0", "1/3", "-2"},  {"0", "-2", "-8"},
      {"0", "1", "5"},    {"0", "3", "0"},       {"0", "-5/2", "0"},   {"0", "1/2", "3/4"}, {"1", "0", "0"},
      {"-1", "0", "0"},   {"2", "0", "0"},       {"-2/3", "0", "0"},   {"1", "-6", "9"},    {"-1", "-6", "-9"},
      {"4", "4", "1"},    {"-1/2", "1", "-1/2"}, {"9", "-3", "1/4"},   {"1", "-5", "6"},    {"-1", "1/2", "-3"},
      {"-3/5", "-1", "2/7"},
  };
  using Read = MathOutcome<std::array<BoundedRational, 3>>;
  const auto read_back = [](const std::string& form, std::uint64_t& work) -> Read {
    auto polynomial = polynomial_parse_line(form, work);
    if (!polynomial) return std::unexpected(std::move(polynomial.error()));
    return xc_polynomial_coefficients_at(*polynomial, rational_one(), work);
  };
  const auto same_as_reading = [&](const std::string& form, const FormCase& terms, const auto& charge) {
    std::uint64_t read_work = 0;
    const auto read = read_back(form, read_work);
    ASSERT_TRUE(read) << form;
    EXPECT_EQ((*read)[2], q(terms.a)) << form;
    EXPECT_EQ((*read)[1], q(terms.b)) << form;
    EXPECT_EQ((*read)[0], q(terms.k)) << form;
    std::uint64_t charged_work = 0;
    ASSERT_TRUE(charge(charged_work)) << form;
    EXPECT_EQ(charged_work, read_work) << form;
    for (std::uint64_t spare = 0; spare <= read_work; ++spare) {
      std::uint64_t reading = kExpansionLimit - spare;
      std::uint64_t charging = reading;
      EXPECT_EQ(read_back(form, reading).has_value(), charge(charging).has_value()) << form << " with " << spare;
      EXPECT_EQ(charging, reading) << form << " with " << spare << " units left";
    }
  };
  for (const FormCase& terms : cases) {
    const BoundedRational a = q(terms.a);
    const BoundedRational b = q(terms.b);
    const BoundedRational k = q(terms.k);
    XcPolynomial polynomial;
    for (const auto& [degree, coefficient] : {std::pair{2, &a}, std::pair{1, &b}, std::pair{0, &k}}) {
      if (!rational_is_zero(*coefficient)) {
        polynomial.emplace(XcMonomial{.x_degree = static_cast<XcDegree>(degree), .c_degree = 0}, *coefficient);
      }
    }
    std::uint64_t work = 0;
    const auto result = polynomial_analyze_definition("p", polynomial, q("0"), Domain::Real, work);
    ASSERT_TRUE(result) << result.error();
    same_as_reading(result->forms.expanded, terms,
                    [&](std::uint64_t& count) { return charge_expanded_form_reading(a, b, k, count); });
    if (rational_is_zero(a) && !rational_is_zero(b)) {
      const BoundedRational root = rational_divide(rational_negate(k), b).value();
      same_as_reading(*result->forms.factored, terms,
                      [&](std::uint64_t& count) { return charge_factored_form_reading(b, root, false, count); });
    } else if (!rational_is_zero(a) && result->discriminant && rational_is_zero(*result->discriminant)) {
      const BoundedRational root = rational_divide(rational_negate(b), rational_multiply(q("2"), a).value()).value();
      same_as_reading(*result->forms.factored, terms,
                      [&](std::uint64_t& count) { return charge_factored_form_reading(a, root, true, count); });
    }
  }
}

TEST(PolynomialAnalysis, EvaluateAt) {
  const Coefficients coefficients{q("1"), q("-5"), q("6")};
  EXPECT_EQ(polynomial_evaluate_at(coefficients, q("2")).value(), q("0"));
  EXPECT_EQ(polynomial_evaluate_at(coefficients, q("1/2")).value(), q("15/4"));
  const BoundedRational big = q("1" + std::string(70, '0'));
  EXPECT_FALSE(polynomial_evaluate_at(Coefficients{q("1"), q("0"), q("0")}, big));
}

}  // namespace
}  // namespace kelvra::core::polynomial_analysis_test
