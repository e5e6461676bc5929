/*
 * Turns domain text into intervals, excluded points and periodic exclusions with exact ends,
 * checks such a domain, and decides whether a value lies in it. functions_read_domain hands text
 * with exclusions to domain_read_exclusions, which calls back for the part in front of them, and
 * otherwise reads one interval per piece. Apart from the fixed whole-line and empty answers, what
 * is read passes through domain_validate. Membership evaluates the value once, then tests
 * intervals and after them exclusions, with undecided as an answer and not a failure. One budget
 * is shared by the calls of a request.
 */
#include "core/functions/real_domain.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/functions/exact_compare.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_reader.h"
#include "core/functions/numeric_eval.h"
#include "core/text/replace.h"
#include "core/text/trim.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

constexpr std::string_view kDomainInvalidCode = "invalid_domain";
constexpr std::string_view kDomainLimitCode = "domain_limit";

MathError domain_invalid_error(std::string_view message) { return math_error_with_code(kDomainInvalidCode, message); }

// Domain values are constants: evaluated without bindings from depth 0.
MathOutcome<FunctionExpr> domain_exact_value(const FunctionExpr& expression, ComputationBudget& budget) {
  return functions_evaluate_exact_node(expression, FunctionBindings{}, budget, 0);
}

// Parsing and evaluation fail separately: in [0,x] the end x parses, then evaluation without
// bindings reports the missing input. The value is returned and not the written form, so 1+1 is
// kept as 2.
MathOutcome<FunctionExpr> domain_read_exact_text(std::string_view text, ComputationBudget& budget) {
  auto expression = functions_read_expression(text);
  if (!expression) return std::unexpected(std::move(expression.error()));
  return domain_exact_value(*expression, budget);
}

// The pieces of `text` between the separators; an empty text is one empty
// piece, and a trailing separator leaves an empty last piece.
std::vector<std::string_view> domain_split_text(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t found = text.find(separator, start);
    if (found == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, found - start));
    start = found + 1;
  }
}

bool domain_text_is_unbounded(std::string_view trimmed) {
  return trimmed == "inf" || trimmed == "-inf" || trimmed == "+inf";
}

// brace is the position of the backslash in \{, so the content starts at brace + 2. In the five
// characters of R\{0} that is position 3, and 5 − 1 − 3 = 1 character remains without the closing
// brace.
MathOutcome<RealDomain> domain_read_exclusions(std::string_view text, std::size_t brace, ComputationBudget& budget) {
  // The length test also catches a text that stops right after \{, where the length computed for
  // inner would wrap below zero.
  if (brace + 2 >= text.size() || text.back() != '}') {
    return std::unexpected(domain_invalid_error("Close the domain exclusions with }."));
  }
  // The part before the brace is a domain text of its own, so the exclusions apply to the whole
  // union and not just to its last interval.
  auto domain = functions_read_domain(text.substr(0, brace), budget);
  if (!domain) return domain;
  const std::string_view inner = text.substr(brace + 2, text.size() - brace - 3);
  // Semicolons split first because a period item holds a comma itself. Points may share an item,
  // so "0; 1, 2" gives two items and three points.
  for (const std::string_view raw_item : domain_split_text(inner, ';')) {
    const std::string item = trimmed_utf8(raw_item);
    // Dropping empty items makes R\{} read as R with nothing excluded.
    if (item.empty()) continue;
    const std::string_view view = item;
    // The word with both parentheses is eight characters long, so size − 8 cannot wrap. For
    // period(1,2), eleven characters, pair is the three characters 1,2.
    if (view.size() >= 8 && view.starts_with("period(") && view.ends_with(")")) {
      const std::string_view pair = view.substr(7, view.size() - 8);
      const std::size_t comma = pair.find(',');
      if (comma == std::string_view::npos) {
        return std::unexpected(domain_invalid_error("Use period(offset,positive-period)."));
      }
      auto offset = domain_read_exact_text(pair.substr(0, comma), budget);
      if (!offset) return std::unexpected(std::move(offset.error()));
      auto period = domain_read_exact_text(pair.substr(comma + 1), budget);
      if (!period) return std::unexpected(std::move(period.error()));
      domain->periodic_exclusions.push_back(PeriodicExclusion{std::move(*offset), std::move(*period)});
      continue;
    }
    for (const std::string_view point_text : domain_split_text(view, ',')) {
      auto point = domain_read_exact_text(point_text, budget);
      if (!point) return std::unexpected(std::move(point.error()));
      domain->excluded_points.push_back(std::move(*point));
    }
  }
  // The prefix was checked without exclusions, so the finished domain is checked again; this is
  // where a period of zero or below and too many points are refused.
  if (auto checked = domain_validate(*domain, budget); !checked) return std::unexpected(std::move(checked.error()));
  return domain;
}

// Works inward from the brackets to the first comma and then the trimmed ends. An unbounded end
// stays unset, but its bracket flag is kept as written for domain_validate to judge.
MathOutcome<Interval> domain_read_interval(std::string_view raw_piece, ComputationBudget& budget) {
  const std::string piece = trimmed_utf8(raw_piece);
  // The shortest interval, such as [0,1], has five characters. Empty pieces left by a stray
  // separator also end here.
  if (piece.size() < 5) {
    return std::unexpected(domain_invalid_error("Use R, empty, or intervals such as [-pi/2,pi/2]."));
  }
  const char open = piece.front();
  const char close = piece.back();
  if ((open != '[' && open != '(') || (close != ']' && close != ')')) {
    return std::unexpected(domain_invalid_error("Specify open or closed interval endpoints."));
  }
  const std::string_view ends = std::string_view(piece).substr(1, piece.size() - 2);
  const std::size_t comma = ends.find(',');
  if (comma == std::string_view::npos) {
    return std::unexpected(domain_invalid_error("Separate the interval endpoints with a comma."));
  }
  const std::string lower_text = trimmed_utf8(ends.substr(0, comma));
  const std::string upper_text = trimmed_utf8(ends.substr(comma + 1));
  // domain_read_bound drops the sign of infinity, so a wrong side has to be caught here; otherwise
  // (inf,0) would be read as (-inf,0).
  if (lower_text == "inf" || lower_text == "+inf" || upper_text == "-inf") {
    return std::unexpected(domain_invalid_error("Infinity must be on its corresponding side."));
  }
  auto lower = domain_read_bound(lower_text, budget);
  if (!lower) return std::unexpected(std::move(lower.error()));
  auto upper = domain_read_bound(upper_text, budget);
  if (!upper) return std::unexpected(std::move(upper.error()));
  Interval interval;
  if (*lower) interval.lower = Box<FunctionExpr>(std::move(**lower));
  if (*upper) interval.upper = Box<FunctionExpr>(std::move(**upper));
  interval.lower_closed = open == '[';
  interval.upper_closed = close == ']';
  return interval;
}

// Each end, point, offset and period must be a small expression with an exact
// value; the value itself is not kept.
MathOutcome<void> domain_check_constant(const FunctionExpr& expression, ComputationBudget& budget) {
  // Size is tested before evaluation, so an oversized expression is refused without the cost of
  // evaluating it.
  if (auto valid = functions_validate_expression(expression, kFunctionsExpressionNodeLimit); !valid) return valid;
  auto value = domain_exact_value(expression, budget);
  if (!value) return std::unexpected(std::move(value.error()));
  return {};
}

// One side of an interval against the value: true, false or undecided.
enum class DomainSide { yes, no, undecided };

// order is the value compared with the end, and inside_order is the result that puts the value
// strictly inside: greater at a lower end, less at an upper one.
DomainSide domain_side_from(ExactComparison order, ExactComparison inside_order, bool closed) {
  if (order == ExactComparison::undecided) return DomainSide::undecided;
  if (order == ExactComparison::equal) return closed ? DomainSide::yes : DomainSide::no;
  return order == inside_order ? DomainSide::yes : DomainSide::no;
}

MathOutcome<DomainSide> domain_interval_holds(const Interval& interval, const FunctionExpr& value,
                                              ComputationBudget& budget) {
  DomainSide lower = DomainSide::yes;
  DomainSide upper = DomainSide::yes;
  if (interval.lower) {
    auto order = functions_compare_exact(value, **interval.lower, budget);
    if (!order) return std::unexpected(std::move(order.error()));
    lower = domain_side_from(*order, ExactComparison::greater, interval.lower_closed);
  }
  if (interval.upper) {
    auto order = functions_compare_exact(value, **interval.upper, budget);
    if (!order) return std::unexpected(std::move(order.error()));
    upper = domain_side_from(*order, ExactComparison::less, interval.upper_closed);
  }
  // One decided no outweighs an undecided other side. With [exp(2),10], where the lower comparison
  // stays open, 11 is refused by the upper end while 8 remains undecided.
  if (lower == DomainSide::no || upper == DomainSide::no) return DomainSide::no;
  if (lower == DomainSide::yes && upper == DomainSide::yes) return DomainSide::yes;
  return DomainSide::undecided;
}

// Converting a double outside the integer's range is undefined, hence the two clamps. The largest
// int64 rounds up to 2^63 as a double, so the upper test must include equality. NaN would pass
// both tests; the caller has already turned it away.
std::int64_t domain_saturating_floor(double x) {
  const double floored = std::floor(x);
  if (floored <= static_cast<double>(std::numeric_limits<std::int64_t>::min())) {
    return std::numeric_limits<std::int64_t>::min();
  }
  if (floored >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return static_cast<std::int64_t>(floored);
}

// Whether value = offset + k·period for an integer k: yes, no or undecided.
MathOutcome<DomainSide> domain_on_periodic_exclusion(const FunctionExpr& value, const PeriodicExclusion& exclusion,
                                                     ComputationBudget& budget) {
  // Reduces the question to whether (value − offset) / period is an integer. For value 5π/2,
  // offset π/2 and period π it is 2, so the value is excluded. The division needs a nonzero
  // period, which domain_validate demands of a domain.
  const FunctionExpr quotient_expression = functions_make_divide(
      functions_make_add(value, functions_make_negate(*exclusion.offset)), *exclusion.positive_period);
  auto quotient = domain_exact_value(quotient_expression, budget);
  if (!quotient) return std::unexpected(std::move(quotient.error()));
  // A rational quotient is settled by its denominator without an estimate: 4/2 is the integer 2,
  // while 3/2 keeps denominator 2.
  if (const auto* rational = std::get_if<fe::Rational>(&*quotient)) {
    return rational->value.denominator() == 1 ? DomainSide::yes : DomainSide::no;
  }
  std::uint64_t visits = 0;
  const auto estimate = functions_evaluate_numeric_node(*quotient, NumericBindings{}, visits, 0);
  // The numeric value only chooses which integers to try and never gives a yes or no by itself.
  // Without a usable estimate the answer is undecided, not a failure.
  if (!estimate || !std::isfinite(*estimate) || std::fabs(*estimate) >= kDomainPeriodIndexEstimateLimit) {
    return DomainSide::undecided;
  }
  const std::int64_t floored = domain_saturating_floor(*estimate);
  // Rounding near an integer can put the floor one off, so its neighbours are tried too. For 1/π,
  // about 0.318, the floor is 0: k = −1 does not enclose it, k = 0 does, and lying strictly
  // between 0 and 1 proves it is no integer.
  for (const std::int64_t offset : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}}) {
    // The estimate lies below the index limit, so k and k + 1 cannot overflow.
    const std::int64_t k = floored + offset;
    const FunctionExpr below = fe::Rational{rational_from_integer(k)};
    const FunctionExpr above = fe::Rational{rational_from_integer(k + 1)};
    auto with_below = functions_compare_exact(*quotient, below, budget);
    if (!with_below) return std::unexpected(std::move(with_below.error()));
    auto with_above = functions_compare_exact(*quotient, above, budget);
    if (!with_above) return std::unexpected(std::move(with_above.error()));
    if (*with_below == ExactComparison::equal || *with_above == ExactComparison::equal) return DomainSide::yes;
    if (*with_below == ExactComparison::greater && *with_above == ExactComparison::less) return DomainSide::no;
  }
  return DomainSide::undecided;
}

}  // namespace

MathOutcome<std::optional<FunctionExpr>> domain_read_bound(std::string_view text, ComputationBudget& budget) {
  const std::string trimmed = trimmed_utf8(text);
  if (domain_text_is_unbounded(trimmed)) return std::optional<FunctionExpr>{};
  auto value = domain_read_exact_text(trimmed, budget);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<FunctionExpr>{std::move(*value)};
}

MathOutcome<RealDomain> functions_read_domain(std::string_view text, ComputationBudget& budget) {
  std::string trimmed = trimmed_utf8(text);
  // Symbols are replaced before anything is matched, so ℝ\{0} takes the same path as R\{0}.
  replace_every(trimmed, "\u211D", "R");
  replace_every(trimmed, "\u221E", "inf");
  if (trimmed == "R") return domain_whole_line();
  if (trimmed == "{}" || trimmed == "\u2205" || trimmed == "empty") return RealDomain{};
  // This test comes before the splitting below, because semicolons within the braces separate
  // items and not intervals.
  if (const std::size_t brace = trimmed.find("\\{"); brace != std::string::npos) {
    return domain_read_exclusions(trimmed, brace, budget);
  }
  // The nine-character prefix is cut off and the rest put in braces, so R except period(0,2)
  // becomes R\{period(0,2)} with its backslash at position 1.
  if (std::string_view(trimmed).starts_with("R except ")) {
    const std::string rewritten = "R\\{" + trimmed.substr(9) + "}";
    return domain_read_exclusions(rewritten, 1, budget);
  }
  // "∪" and ";" separate the same way; neither occurs inside an interval.
  replace_every(trimmed, "\u222A", ";");
  RealDomain domain;
  for (const std::string_view piece : domain_split_text(trimmed, ';')) {
    auto interval = domain_read_interval(piece, budget);
    if (!interval) return std::unexpected(std::move(interval.error()));
    domain.intervals.push_back(std::move(*interval));
  }
  if (auto checked = domain_validate(domain, budget); !checked) return std::unexpected(std::move(checked.error()));
  return domain;
}

MathOutcome<void> domain_validate(const RealDomain& domain, ComputationBudget& budget) {
  // Counts come first, so the evaluations and comparisons below are bounded in number.
  if (domain.intervals.size() > kDomainIntervalLimit || domain.excluded_points.size() > kDomainExcludedPointLimit ||
      domain.periodic_exclusions.size() > kDomainPeriodicExclusionLimit) {
    return std::unexpected(
        math_error_with_code(kDomainLimitCode, "The domain exceeds its component or exclusion limit."));
  }
  for (const Interval& interval : domain.intervals) {
    // A closed flag without an end would make infinity a member; [-inf,0) reaches this rule with
    // lower_closed set.
    if ((!interval.lower && interval.lower_closed) || (!interval.upper && interval.upper_closed)) {
      return std::unexpected(domain_invalid_error("Infinite endpoints are open."));
    }
    for (const auto* end : {&interval.lower, &interval.upper}) {
      if (!*end) continue;
      if (auto checked = domain_check_constant(***end, budget); !checked) return checked;
    }
    // An interval with an unbounded side cannot be empty, so there is no order to check.
    if (!interval.lower || !interval.upper) continue;
    auto order = functions_compare_exact(**interval.lower, **interval.upper, budget);
    if (!order) return std::unexpected(std::move(order.error()));
    if (*order == ExactComparison::undecided) {
      return std::unexpected(
          math_error_with_code("comparison_unavailable", "The endpoint order needs an admitted exact comparison."));
    }
    // Equal ends are kept only when both are closed: [1,1] is the point 1, while [1,1) holds
    // nothing.
    const bool single_point = *order == ExactComparison::equal && interval.lower_closed && interval.upper_closed;
    if (*order == ExactComparison::greater || (*order == ExactComparison::equal && !single_point)) {
      return std::unexpected(domain_invalid_error("An interval's endpoints must enclose a nonempty set."));
    }
  }
  for (const FunctionExpr& point : domain.excluded_points) {
    if (auto checked = domain_check_constant(point, budget); !checked) return checked;
  }
  for (const PeriodicExclusion& exclusion : domain.periodic_exclusions) {
    if (auto checked = domain_check_constant(*exclusion.offset, budget); !checked) return checked;
    if (auto checked = domain_check_constant(*exclusion.positive_period, budget); !checked) return checked;
    auto sign = functions_compare_exact(*exclusion.positive_period, functions_zero(), budget);
    if (!sign) return std::unexpected(std::move(sign.error()));
    // An undecided sign is refused like zero or a negative one, because the index division in the
    // membership test relies on a nonzero period.
    if (*sign != ExactComparison::greater) {
      return std::unexpected(domain_invalid_error("A periodic exclusion needs a proven positive period."));
    }
  }
  return {};
}

MathOutcome<DomainMembership> domain_contains_value_exact(const RealDomain& domain, const FunctionExpr& value,
                                                          ComputationBudget& budget) {
  auto exact = domain_exact_value(value, budget);
  if (!exact) return std::unexpected(std::move(exact.error()));
  // Every interval is examined: an undecided one still spoils an inside answer
  // that another interval gives.
  bool found = false;
  bool undecided = false;
  for (const Interval& interval : domain.intervals) {
    auto holds = domain_interval_holds(interval, *exact, budget);
    if (!holds) return std::unexpected(std::move(holds.error()));
    found = found || *holds == DomainSide::yes;
    undecided = undecided || *holds == DomainSide::undecided;
  }
  if (!found) return undecided ? DomainMembership::undecided : DomainMembership::outside;
  for (const FunctionExpr& point : domain.excluded_points) {
    auto order = functions_compare_exact(*exact, point, budget);
    if (!order) return std::unexpected(std::move(order.error()));
    // A decided hit returns at once, even when an interval was undecided: with [exp(2),10] and
    // [0,9], the value 8 is outside once 8 is excluded.
    if (*order == ExactComparison::equal) return DomainMembership::outside;
    undecided = undecided || *order == ExactComparison::undecided;
  }
  for (const PeriodicExclusion& exclusion : domain.periodic_exclusions) {
    auto on = domain_on_periodic_exclusion(*exact, exclusion, budget);
    if (!on) return std::unexpected(std::move(on.error()));
    if (*on == DomainSide::yes) return DomainMembership::outside;
    undecided = undecided || *on == DomainSide::undecided;
  }
  // Reached with a holding interval and no decided hit; one undecided interval, point or period is
  // enough to withhold inside.
  return undecided ? DomainMembership::undecided : DomainMembership::inside;
}

}  // namespace kelvra::core
