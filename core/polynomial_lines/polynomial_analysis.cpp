#include "core/polynomial_lines/polynomial_analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>


namespace kelvra::core {
namespace {

constexpr std::string_view kExpandedCheckLabel = "Expanded coefficients";
constexpr std::string_view kCompletedSquareCheckLabel = "Completed-square coefficients";
constexpr std::string_view kFactoredCheckLabel = "Factored coefficients";

// The forms write coefficients by sign and magnitude; these read the
// magnitude in place rather than forming |value|, a copy of the value.
bool magnitude_is_one(const BoundedRational& value) {
  return mpz_cmpabs(value.numerator().get_mpz_t(), value.denominator().get_mpz_t()) == 0;
}

bool is_minus_one(const BoundedRational& value) { return rational_is_negative(value) && magnitude_is_one(value); }

// rational_to_latex writes a negative value with its minus first.
std::string magnitude_latex(const BoundedRational& value) {
  std::string text = rational_to_latex(value);
  if (rational_is_negative(value)) text.erase(0, 1);
  return text;
}

// One term of the expanded form, signed the way a student writes it: "-"
// before the first term, " - " or " + " between terms.
void append_expanded_term(std::string& out, const BoundedRational& coefficient, std::string_view monomial) {
  if (rational_is_zero(coefficient)) return;
  const bool negative = rational_is_negative(coefficient);
  if (out.empty()) {
    if (negative) out += '-';
  } else {
    out += negative ? " - " : " + ";
  }
  // 1·x² is written x²; the constant term always shows its number.
  if (!(magnitude_is_one(coefficient) && !monomial.empty())) out += magnitude_latex(coefficient);
  out += monomial;
}

std::string expanded_form_latex(const BoundedRational& a, const BoundedRational& b, const BoundedRational& k) {
  std::string out;
  append_expanded_term(out, a, "x^{2}");
  append_expanded_term(out, b, "x");
  append_expanded_term(out, k, "");
  if (out.empty()) out = "0";
  return out;
}

// The units reading a written form back charges, in the order the reader
// charges them (a form has at most three terms of a few charges each).
class ReadingCharges {
 public:
  void add(std::uint64_t units) { units_[count_++] = units; }

  // A coefficient the forms write by its magnitude: a fraction \frac{n}{d}
  // reads as ((n)/(d)), whose literal and one-term polynomial are divided.
  // Only the denominator counts, which the value and its magnitude share.
  void add_magnitude(const BoundedRational& value) {
    if (value.denominator() != 1) {
      add(1);
      add(1);
    }
  }

  // Charges every unit in order; the first charge past the limit fails and
  // the later ones are not made, as the reader stops there.
  MathOutcome<void> charge(std::uint64_t& work) const {
    for (std::size_t at = 0; at < count_; ++at) {
      if (auto charged = charge_work(work, units_[at]); !charged) return charged;
    }
    return {};
  }

 private:
  std::array<std::uint64_t, 24> units_{};
  std::size_t count_ = 0;
};

// One term of the expanded form, `power` 0, 1 or 2, as the reader takes it:
// a shown coefficient times x or x² (x² is x squared); a first term written
// with "-" negates its first factor, a number's literal with it; a later
// term is negated when subtracted and merged into the sum.
void add_expanded_term_reading(ReadingCharges& charges, const BoundedRational& coefficient, int power, bool first) {
  if (rational_is_zero(coefficient)) return;
  const bool negative = rational_is_negative(coefficient);
  const bool shown = power == 0 || !magnitude_is_one(coefficient);
  if (first && negative && !shown) {
    if (power == 2) charges.add(2);
    charges.add(1);
    return;
  }
  if (shown) charges.add_magnitude(coefficient);
  if (first && negative) {
    charges.add(1);
    charges.add(1);
  }
  if (power == 2) charges.add(2);
  if (shown && power > 0) charges.add(2);
  if (!first) {
    if (negative) charges.add(1);
    charges.add(1);
  }
}

bool depends_on_c(const XcPolynomial& polynomial) {
  return std::ranges::any_of(polynomial, [](const auto& term) { return term.first.c_degree != 0; });
}

// A key whose integer order is the IEEE total order of doubles (−0 before
// +0), so the two float roots sort the same way on every platform.
std::int64_t total_order_key(double value) {
  const auto bits = std::bit_cast<std::int64_t>(value);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

// Chained exact arithmetic keeps its first failure: later steps run on zeros
// (a division by such a zero fails harmlessly and is not recorded) and the
// caller looks at `failure` before using any result. Arithmetic has no side
// effects, so this answers exactly what stopping at the first failure would.
struct ExactSteps {
  std::optional<MathError> failure;

  BoundedRational operator()(MathOutcome<BoundedRational> outcome) {
    if (outcome) return std::move(*outcome);
    if (!failure) failure = std::move(outcome.error());
    return {};
  }
};

}  // namespace

MathOutcome<void> charge_expanded_form_reading(const BoundedRational& a, const BoundedRational& b,
                                               const BoundedRational& k, std::uint64_t& work) {
  ReadingCharges charges;
  bool first = true;
  std::uint64_t terms = 0;
  for (const auto& [coefficient, power] : {std::pair{&a, 2}, std::pair{&b, 1}, std::pair{&k, 0}}) {
    add_expanded_term_reading(charges, *coefficient, power, first);
    if (!rational_is_zero(*coefficient)) {
      first = false;
      ++terms;
    }
  }
  charges.add(2 * terms);
  return charges.charge(work);
}

MathOutcome<void> charge_factored_form_reading(const BoundedRational& lead, const BoundedRational& root, bool squared,
                                               std::uint64_t& work) {
  // The lead is written "", "-" or as a number, the factor as "x",
  // "(x + |root|)" or "(x - (root))" (the root's term negated when
  // subtracted, then merged into x), then "^{2}" when squared; a number's
  // literal is negated with it, and the lead negates or multiplies the
  // factor once the factor is read.
  ReadingCharges charges;
  const bool lead_is_one = rational_is_one(lead);
  const bool lead_is_minus_one = is_minus_one(lead);
  if (!lead_is_one && !lead_is_minus_one) {
    charges.add_magnitude(lead);
    if (rational_is_negative(lead)) {
      charges.add(1);
      charges.add(1);
    }
  }
  std::uint64_t factor_terms = 1;
  if (!rational_is_zero(root)) {
    charges.add_magnitude(root);
    if (!rational_is_negative(root)) charges.add(1);
    charges.add(1);
    factor_terms = 2;
  }
  if (squared) {
    charges.add(2 * factor_terms * factor_terms);
    factor_terms = factor_terms == 2 ? 3 : 1;
  }
  if (lead_is_minus_one) {
    charges.add(factor_terms);
  } else if (!lead_is_one) {
    charges.add(2 * factor_terms);
  }
  charges.add(2 * factor_terms);
  return charges.charge(work);
}

std::string format_leading_coefficient_latex(const BoundedRational& value) {
  if (rational_is_one(value)) return {};
  if (is_minus_one(value)) return "-";
  return rational_to_latex(value);
}

void append_signed_term_latex(std::string& out, const BoundedRational& value) {
  if (rational_is_zero(value)) return;
  out += rational_is_negative(value) ? " - " : " + ";
  out += magnitude_latex(value);
}

std::string format_root_factor_latex(std::string_view root, double imaginary) {
  if (root == "0") return "x";
  if (imaginary == 0.0 && root.starts_with('-')) {
    const std::string_view rest = root.substr(1);
    if (!rest.contains(" + ") && !rest.contains(" - ") && !rest.contains("\\sqrt")) {
      std::string out = "\\left(x + ";
      out += rest;
      out += "\\right)";
      return out;
    }
  }
  std::string out = "\\left(x - \\left(";
  out += root;
  out += "\\right)\\right)";
  return out;
}

std::string format_quadratic_root_latex(const BoundedRational& h, const BoundedRational& radicand,
                                        const BoundedRational& divisor, const std::optional<BoundedRational>& offset,
                                        bool imaginary, RootSign sign) {
  std::string part;
  if (offset) {
    if (!rational_is_one(*offset)) part = rational_to_latex(*offset);
    part += 'i';
  } else {
    std::string root = "\\sqrt{" + rational_to_latex(radicand) + "}";
    if (rational_is_one(divisor)) {
      part = std::move(root);
    } else {
      part = "\\frac{" + root + "}{" + rational_to_latex(divisor) + "}";
    }
    if (imaginary) part += 'i';
  }
  const char sign_char = sign == RootSign::Minus ? '-' : '+';
  if (rational_is_zero(h)) {
    if (sign == RootSign::Minus) part.insert(part.begin(), '-');
    return part;
  }
  std::string out = rational_to_latex(h);
  out += ' ';
  out += sign_char;
  out += ' ';
  out += part;
  return out;
}

MathOutcome<void> polynomial_analyze_quadratic(const BoundedRational& a, const BoundedRational& b,
                                               const BoundedRational& k, Domain domain, MathResult& result,
                                               std::uint64_t& work) {
  if (auto charged = charge_work(work, kQuadraticAnalysisWork); !charged) return charged;

  ExactSteps exact;
  const BoundedRational two = rational_from_integer(2);
  const BoundedRational four = rational_from_integer(4);
  const BoundedRational b_squared = exact(rational_multiply(b, b));
  const BoundedRational four_a = exact(rational_multiply(four, a));
  const BoundedRational discriminant = exact(rational_subtract(b_squared, exact(rational_multiply(four_a, k))));
  const BoundedRational two_a = exact(rational_multiply(two, a));
  const BoundedRational h = exact(rational_divide(rational_negate(b), two_a));
  const BoundedRational m = exact(rational_divide(b, two_a));
  const BoundedRational v = exact(rational_subtract(k, exact(rational_divide(b_squared, four_a))));
  // The completed square a(x + m)² + v expands back to (2a·m, a·m² + v).
  const BoundedRational square_b = exact(rational_multiply(two_a, m));
  const BoundedRational square_k = exact(rational_add(exact(rational_multiply(a, exact(rational_multiply(m, m)))), v));
  if (exact.failure) return std::unexpected(std::move(*exact.failure));

  result.discriminant = discriminant;
  result.vertex = Vertex{h, v};

  std::string completed = format_leading_coefficient_latex(a);
  if (rational_is_zero(m)) {
    completed += "x^{2}";
  } else {
    completed += rational_is_negative(m) ? "\\left(x - " : "\\left(x + ";
    completed += magnitude_latex(m);
    completed += "\\right)^{2}";
  }
  append_signed_term_latex(completed, v);
  result.checks.push_back(IdentityCheck{std::string(kCompletedSquareCheckLabel), result.forms.expanded, completed,
                                        square_b == b && square_k == k});
  result.forms.completed_square = std::move(completed);

  const int discriminant_sign = sgn(discriminant.numerator());
  if (discriminant_sign == 0) {
    result.root_set = "finite";
    std::string root = rational_to_latex(h);
    std::string factored = format_leading_coefficient_latex(a) + format_root_factor_latex(root, 0.0) + "^{2}";
    result.roots.push_back(Root{std::move(root), rational_to_f64(h), 0.0, 2});
    if (auto read_back = charge_factored_form_reading(a, h, true, work); !read_back) {
      return std::unexpected(std::move(read_back.error()));
    }
    result.checks.push_back(
        IdentityCheck{std::string(kFactoredCheckLabel), result.forms.expanded, factored, true});
    result.forms.factored = std::move(factored);
    return {};
  }
  if (discriminant_sign < 0 && domain == Domain::Real) return {};

  result.root_set = "finite";
  const BoundedRational magnitude = rational_abs(discriminant);
  const BoundedRational divisor = rational_abs(two_a);
  const double offset_approximation = std::sqrt(rational_to_f64(magnitude)) / rational_to_f64(divisor);
  std::optional<BoundedRational> offset;
  if (std::optional<BoundedRational> root = rational_exact_sqrt(magnitude)) {
    offset = exact(rational_divide_by_magnitude(std::move(*root), two_a));
  }

  Root first;
  Root second;
  if (discriminant_sign < 0) {
    const double real = rational_to_f64(h);
    first = Root{format_quadratic_root_latex(h, magnitude, divisor, offset, true, RootSign::Minus), real,
                 -offset_approximation, 1};
    second = Root{format_quadratic_root_latex(h, magnitude, divisor, offset, true, RootSign::Plus), real,
                  offset_approximation, 1};
  } else if (offset) {
    const BoundedRational lower = exact(rational_subtract(h, *offset));
    const BoundedRational upper = exact(rational_add(h, *offset));
    first = Root{rational_to_latex(lower), rational_to_f64(lower), 0.0, 1};
    second = Root{rational_to_latex(upper), rational_to_f64(upper), 0.0, 1};
  } else {
    // The textbook formula loses the smaller root to cancellation when b²
    // dwarfs 4ak; q never subtracts nearly equal numbers.
    const double b_value = rational_to_f64(b);
    const double q = -0.5 * (b_value + std::copysign(std::sqrt(rational_to_f64(discriminant)), b_value));
    double low = q / rational_to_f64(a);
    double high = rational_to_f64(k) / q;
    if (total_order_key(high) < total_order_key(low)) std::swap(low, high);
    first = Root{format_quadratic_root_latex(h, magnitude, divisor, std::nullopt, false, RootSign::Minus), low, 0.0,
                 1};
    second = Root{format_quadratic_root_latex(h, magnitude, divisor, std::nullopt, false, RootSign::Plus), high,
                  0.0, 1};
  }

  // a(x − h)² − a·D/(2a)² expands back to (−a·2h, a·(h² − D/(2a)²)); the
  // radical forms cannot be read back as polynomial-v1 lines.
  const BoundedRational factored_b = rational_negate(exact(rational_multiply(a, exact(rational_multiply(two, h)))));
  const BoundedRational factored_k = exact(rational_multiply(
      a, exact(rational_subtract(exact(rational_multiply(h, h)),
                                 exact(rational_divide(discriminant, exact(rational_multiply(two_a, two_a))))))));
  if (exact.failure) return std::unexpected(std::move(*exact.failure));

  std::string factored = format_leading_coefficient_latex(a);
  factored += format_root_factor_latex(first.exact, first.imaginary);
  factored += format_root_factor_latex(second.exact, second.imaginary);
  result.roots.push_back(std::move(first));
  result.roots.push_back(std::move(second));
  result.checks.push_back(IdentityCheck{std::string(kFactoredCheckLabel), result.forms.expanded, factored,
                                        factored_b == b && factored_k == k});
  result.forms.factored = std::move(factored);
  return {};
}

MathOutcome<MathResult> polynomial_analyze_definition(std::string_view text, const XcPolynomial& polynomial,
                                                      const BoundedRational& c, Domain domain, std::uint64_t& work) {
  // Built in the answer's own storage: moving a record moves each of its
  // exact values, and moving an exact value allocates.
  MathOutcome<MathResult> outcome(std::in_place);
  auto analysed = [&]() -> MathOutcome<void> {
    if (auto charged = charge_work(work, kAnalysisWork); !charged) return charged;
    auto collected = xc_polynomial_coefficients_at(polynomial, c, work);
    if (!collected) return std::unexpected(std::move(collected.error()));
    return polynomial_analyze_coefficients(std::string(text), std::move(*collected), depends_on_c(polynomial), c,
                                           domain, *outcome, work);
  }();
  if (!analysed) outcome = std::unexpected(std::move(analysed.error()));
  return outcome;
}

MathOutcome<void> polynomial_analyze_coefficients(std::string text, std::array<BoundedRational, 3>&& collected,
                                                  bool depends_on_c, const BoundedRational& c, Domain domain,
                                                  MathResult& result, std::uint64_t& work) {
  // The coefficients are taken over first (an exchange, not a copy); the
  // steps below read them where the record keeps them.
  result.coefficients.a = std::move(collected[2]);
  result.coefficients.b = std::move(collected[1]);
  result.coefficients.constant = std::move(collected[0]);
  const BoundedRational& a = result.coefficients.a;
  const BoundedRational& b = result.coefficients.b;
  const BoundedRational& k = result.coefficients.constant;

  std::optional<std::uint8_t> degree;
  if (!rational_is_zero(a)) {
    degree = 2;
  } else if (!rational_is_zero(b)) {
    degree = 1;
  } else if (!rational_is_zero(k)) {
    degree = 0;
  }

  result.depends_on_c = depends_on_c;
  result.fragment = kPolynomialFragment;
  result.expression = text;
  result.parameter = c;
  result.domain = domain;
  result.degree = degree;
  result.approximate_coefficients = ApproximateCoefficients{rational_to_f64(a), rational_to_f64(b), rational_to_f64(k)};
  result.root_set = "empty";
  result.forms.expanded = expanded_form_latex(a, b, k);

  // Each written form reads back to the coefficients it was written from;
  // its check is charged what reading it back costs.
  if (auto read_back = charge_expanded_form_reading(a, b, k, work); !read_back) return read_back;
  // At most three checks: the expanded, completed-square and factored forms.
  result.checks.reserve(3);
  result.checks.push_back(IdentityCheck{std::string(kExpandedCheckLabel), std::move(text), result.forms.expanded,
                                        true});

  if (!degree) {
    result.root_set = "all";
    result.forms.factored = "0";
  } else if (*degree == 0) {
    result.forms.factored = rational_to_latex(k);
  } else if (*degree == 1) {
    // −k/b as k/b negated: the same magnitude, so the same bound.
    auto root = rational_divide(k, b);
    if (!root) return std::unexpected(std::move(root.error()));
    rational_negate_into(*root, *root);
    result.root_set = "finite";
    std::string exact = rational_to_latex(*root);
    std::string factored = format_leading_coefficient_latex(b) + format_root_factor_latex(exact, 0.0);
    result.roots.push_back(Root{std::move(exact), rational_to_f64(*root), 0.0, 1});
    if (auto read_back = charge_factored_form_reading(b, *root, false, work); !read_back) return read_back;
    result.checks.push_back(
        IdentityCheck{std::string(kFactoredCheckLabel), result.forms.expanded, factored, true});
    result.forms.factored = std::move(factored);
  } else {
    if (auto quadratic = polynomial_analyze_quadratic(a, b, k, domain, result, work); !quadratic) return quadratic;
  }
  return {};
}

MathOutcome<PolynomialLine> polynomial_read_text(std::string_view text) {
  std::uint64_t work = 0;
  auto polynomial = polynomial_parse_line(text, work);
  if (!polynomial) return std::unexpected(std::move(polynomial.error()));
  return PolynomialLine{std::string(text), std::move(*polynomial), work};
}

MathOutcome<MathResult> polynomial_analyze(const PolynomialLine& line, const BoundedRational& c, Domain domain) {
  std::uint64_t work = line.work;
  return polynomial_analyze_definition(line.text, line.polynomial, c, domain, work);
}

MathOutcome<MathResult> polynomial_analyze_text(std::string_view text, const BoundedRational& c, Domain domain) {
  std::uint64_t work = 0;
  auto polynomial = polynomial_parse_line(text, work);
  if (!polynomial) return std::unexpected(std::move(polynomial.error()));
  return polynomial_analyze_definition(text, *polynomial, c, domain, work);
}

MathOutcome<MathResult> polynomial_analyze_text_for_solving(std::string_view text, const BoundedRational& c,
                                                            Domain domain, std::uint64_t& work) {
  auto polynomial = polynomial_parse_line(text, work);
  if (!polynomial) return std::unexpected(std::move(polynomial.error()));
  return polynomial_analyze_definition(text, *polynomial, c, domain, work);
}

MathOutcome<BoundedRational> polynomial_evaluate_at(const Coefficients& coefficients, const BoundedRational& x) {
  auto value = rational_multiply(coefficients.a, x);
  if (!value) return value;
  value = rational_add(*value, coefficients.b);
  if (!value) return value;
  value = rational_multiply(*value, x);
  if (!value) return value;
  return rational_add(*value, coefficients.constant);
}

}  // namespace kelvra::core
