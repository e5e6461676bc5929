/*
 * Computes, in double arithmetic, a range for the values an expression takes while one variable
 * runs over [lo, hi]. functions_enclose_numeric counts and limits each node, then hands it to
 * NodeEncloser, which calls back for the operands and combines their ranges. An empty result means
 * that no range could be established, and it passes up through the nodes that need it. The domain
 * tests at the end decide whether a piece, an applied body or a restriction holds over a whole
 * range. One visit counter, passed by reference, is shared by the entire walk, including the
 * evaluation of domain bounds.
 */
#include "core/functions/interval_enclosure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace kelvra::core {
namespace {

using Enclosure = std::optional<NumericEnclosure>;

// π rounded to a double, so the poles of tan derived from it are placed to double precision only.
constexpr double kEnclosurePi = 3.141592653589793;
constexpr double kEnclosureHalfPi = kEnclosurePi / 2;

// Smallest and largest of four corner values. It suits operations that are monotone in each
// operand while the other is held fixed, since their extremes then lie at corners.
Enclosure enclosure_hull(double a, double b, double c, double d) {
  return NumericEnclosure{std::min({a, b, c, d}), std::max({a, b, c, d})};
}

// All four corners are needed because signs may differ: [-2, 3] times [4, 5] has corners -8, -10,
// 12 and 15, giving [-10, 15].
Enclosure enclosure_product(const NumericEnclosure& x, const NumericEnclosure& y) {
  return enclosure_hull(x.lower * y.lower, x.lower * y.upper, x.upper * y.lower, x.upper * y.upper);
}

// Domain bounds, points, offsets and periods stand on their own: no symbol of
// the surrounding expression reaches them, and they start again at depth 0.
MathOutcome<double> enclosure_domain_value(const FunctionExpr& value, std::uint64_t& visits) {
  const NumericBindings no_bindings;
  return functions_evaluate_numeric_node(value, no_bindings, visits, 0);
}

Enclosure enclosure_of_elementary(std::string_view name, const NumericEnclosure& argument) {
  const double l = argument.lower;
  const double u = argument.upper;
  // The full range is returned whatever the argument, so even sin over [0, 0.1] gives [-1, 1].
  // That is wide but needs no search for turning points.
  if (name == "sin" || name == "cos") return NumericEnclosure{-1.0, 1.0};
  if (name == "abs") {
    // When the argument straddles zero the minimum is 0 and not an end value: [-3, 2] gives [0,
    // 3], while [-3, -2] gives [2, 3].
    const double low = (l <= 0.0 && 0.0 <= u) ? 0.0 : std::min(std::fabs(l), std::fabs(u));
    return NumericEnclosure{low, std::max(std::fabs(l), std::fabs(u))};
  }
  if (name == "log") {
    // Written as a negation so that a NaN bound is refused too. Zero is refused because the
    // logarithm has no value there.
    if (!(l > 0.0)) return std::nullopt;
    return NumericEnclosure{std::log(l), std::log(u)};
  }
  if (name == "exp") return NumericEnclosure{std::exp(l), std::exp(u)};
  if (name == "tan") {
    // No pole π/2 + kπ in [l, u]: the first index at or above l lies past the
    // last index at or below u.
    if (!(std::ceil((l - kEnclosureHalfPi) / kEnclosurePi) > std::floor((u - kEnclosureHalfPi) / kEnclosurePi))) {
      return std::nullopt;
    }
    // Between poles tan rises, so the ends are the extremes. For [-1, 1] the indices are 0 and -1,
    // so no pole lies inside; for [1, 2] both are 0, the pole at π/2, and the function has already
    // returned.
    return NumericEnclosure{std::tan(l), std::tan(u)};
  }
  if (name == "sqrt") {
    if (!(l >= 0.0)) return std::nullopt;
    return NumericEnclosure{std::sqrt(l), std::sqrt(u)};
  }
  if (name == "asin" || name == "acos") {
    if (!(l >= -1.0 && u <= 1.0)) return std::nullopt;
    if (name == "asin") return NumericEnclosure{std::asin(l), std::asin(u)};
    // acos falls as its argument rises, so the ends swap: [0, 1] gives [0, π/2].
    return NumericEnclosure{std::acos(u), std::acos(l)};
  }
  if (name == "atan") return NumericEnclosure{std::atan(l), std::atan(u)};
  return std::nullopt;
}

// Encloses one node by variant; the visit count, the depth cap and the
// finiteness check are the caller's.
class NodeEncloser {
 public:
  // Keeps references to the node, the bindings and the counter, so it must not outlive the call
  // that builds it. It is made as a temporary for a single std::visit.
  NodeEncloser(const FunctionExpr& node, std::string_view variable, double lo, double hi,
               const NumericBindings& bindings, std::uint32_t depth, std::uint64_t& visits)
      : node_(node), variable_(variable), lo_(lo), hi_(hi), bindings_(bindings), depth_(depth), visits_(visits) {}

  Enclosure operator()(const function_expr::Symbol& node) const {
    // Tested before the bindings are consulted, so the running variable hides a binding of the
    // same name.
    if (node.id == variable_) return NumericEnclosure{lo_, hi_};
    return constant();
  }
  Enclosure operator()(const function_expr::Rational&) const { return constant(); }
  Enclosure operator()(const function_expr::Approximate&) const { return constant(); }
  Enclosure operator()(const function_expr::Pi&) const { return constant(); }
  Enclosure operator()(const function_expr::E&) const { return constant(); }

  Enclosure operator()(const function_expr::Negate& node) const {
    const Enclosure value = child(*node.value);
    if (!value) return std::nullopt;
    // Negation reverses order, so the ends swap: [1, 3] becomes [-3, -1].
    return NumericEnclosure{-value->upper, -value->lower};
  }

  // The operands are treated as independent, here and in the other two-operand nodes. x + (-x)
  // over [0, 1] therefore gives [-1, 1] and not 0: the range may be wider than the true one.
  Enclosure operator()(const function_expr::Add& node) const {
    const Enclosure left = child(*node.left);
    if (!left) return std::nullopt;
    const Enclosure right = second(*node.right);
    if (!right) return std::nullopt;
    return NumericEnclosure{left->lower + right->lower, left->upper + right->upper};
  }

  Enclosure operator()(const function_expr::Multiply& node) const {
    const Enclosure left = child(*node.left);
    if (!left) return std::nullopt;
    const Enclosure right = second(*node.right);
    if (!right) return std::nullopt;
    return enclosure_product(*left, *right);
  }

  Enclosure operator()(const function_expr::Divide& node) const {
    const Enclosure left = child(*node.left);
    if (!left) return std::nullopt;
    const Enclosure right = second(*node.right);
    if (!right) return std::nullopt;
    // A divisor range that merely touches zero is refused as well. Past this line both ends have
    // the same sign, so the reciprocals are finite in sense and only swap: [2, 4] becomes [0.25,
    // 0.5].
    if (right->lower <= 0.0 && right->upper >= 0.0) return std::nullopt;
    return enclosure_product(*left, NumericEnclosure{1.0 / right->upper, 1.0 / right->lower});
  }

  Enclosure operator()(const function_expr::IntegerPower& node) const {
    const Enclosure base = child(*node.base);
    if (!base) return std::nullopt;
    const bool holds_zero = base->lower <= 0.0 && 0.0 <= base->upper;
    // Includes exponent 0: a zeroth power gets no range when the base may be zero.
    if (node.exponent < 1 && holds_zero) return std::nullopt;
    const double a = std::pow(base->lower, static_cast<double>(node.exponent));
    const double b = std::pow(base->upper, static_cast<double>(node.exponent));
    // An even power turns at zero, so the minimum is 0 there: [-1, 2] squared is [0, 4], where x·x
    // as a product would give [-2, 4]. Without zero inside, or with an odd exponent, the ends are
    // the extremes and only their order is open: [-3, -2] squared is [4, 9].
    if (node.exponent % 2 == 0 && holds_zero) return NumericEnclosure{0.0, std::max(a, b)};
    return NumericEnclosure{std::min(a, b), std::max(a, b)};
  }

  Enclosure operator()(const function_expr::PositiveRealPower& node) const {
    const Enclosure base = child(*node.base);
    // The base must be strictly positive over the whole range, even when the exponent happens to
    // be a whole number.
    if (!base || !(base->lower > 0.0)) return std::nullopt;
    const Enclosure exponent = child(*node.exponent);
    if (!exponent) return std::nullopt;
    return enclosure_hull(std::pow(base->lower, exponent->lower), std::pow(base->lower, exponent->upper),
                          std::pow(base->upper, exponent->lower), std::pow(base->upper, exponent->upper));
  }

  Enclosure operator()(const function_expr::ElementaryCall& node) const {
    const Enclosure argument = child(*node.argument);
    if (!argument) return std::nullopt;
    return enclosure_of_elementary(node.function, *argument);
  }

  Enclosure operator()(const function_expr::FunctionCall&) const { return std::nullopt; }

  // Exactly one piece may cover the interval. A second covering piece means
  // the pieces overlap there, where the function has no value, and a covering
  // piece without an enclosure leaves the whole node without one.
  Enclosure operator()(const function_expr::Piecewise& node) const {
    Enclosure obtained;
    for (const Piece& piece : node.cases) {
      // The piece's domain is about to be tested against [lo, hi], which is meaningful only if its
      // argument is the running variable.
      if (piece.argument != variable_) return std::nullopt;
      // A piece that covers just part of the interval is skipped like one that misses it. An
      // interval lying across the border of two pieces therefore ends with no range, and a caller
      // has to split it to get one.
      if (!domain_covers_interval_numeric(piece.domain, lo_, hi_, visits_)) continue;
      if (obtained) return std::nullopt;
      obtained = child(*piece.value);
      // Leaves at once, because an empty `obtained` would let a later covering piece pass for the
      // first.
      if (!obtained) return std::nullopt;
    }
    return obtained;
  }

  Enclosure operator()(const function_expr::Applied& node) const {
    const Enclosure input = child(*node.input);
    if (!input || !domain_covers_interval_numeric(node.domain, input->lower, input->upper, visits_)) {
      return std::nullopt;
    }
    // The input's range becomes the interval of the body's own variable: input x + 1 over [0, 1]
    // has the body enclosed over [1, 2]. The outer variable is not passed on, so inside the body
    // it could be resolved only through the bindings.
    return functions_enclose_numeric(*node.body, node.binding, input->lower, input->upper, bindings_, depth_ + 1,
                                     visits_);
  }

  Enclosure operator()(const function_expr::Restricted& node) const {
    const Enclosure input = child(*node.input);
    if (!input || !domain_covers_interval_numeric(node.domain, input->lower, input->upper, visits_)) {
      return std::nullopt;
    }
    // The domain limits the input alone; the value is still enclosed over the original [lo, hi].
    return child(*node.value);
  }

 private:
  // A constant part (this node itself): its value under the bindings, or
  // nothing.
  Enclosure constant() const {
    const auto value = functions_evaluate_numeric_node(node_, bindings_, visits_, 0);
    if (!value) return std::nullopt;
    return NumericEnclosure{*value, *value};
  }
  Enclosure child(const FunctionExpr& expression) const {
    return functions_enclose_numeric(expression, variable_, lo_, hi_, bindings_, depth_ + 1, visits_);
  }
  // Passes depth_ unchanged because the called function adds the level itself. Adding one here
  // would count the right operand twice as deep as the left.
  Enclosure second(const FunctionExpr& operand) const {
    return functions_sample_subexpression(operand, variable_, lo_, hi_, bindings_, depth_, visits_);
  }

  const FunctionExpr& node_;
  std::string_view variable_;
  double lo_;
  double hi_;
  const NumericBindings& bindings_;
  std::uint32_t depth_;
  std::uint64_t& visits_;
};

// A missing bound means unbounded on that side, and a bound that cannot be evaluated fails the
// test. Bounds are compared as if closed, so (0, 1) spans [0, 1] here; the caller must have tested
// both ends for membership first.
bool enclosure_interval_spans(const Interval& interval, double a, double b, std::uint64_t& visits) {
  if (interval.lower) {
    const auto lower = enclosure_domain_value(**interval.lower, visits);
    if (!lower || !(*lower <= a)) return false;
  }
  if (interval.upper) {
    const auto upper = enclosure_domain_value(**interval.upper, visits);
    if (!upper || !(*upper >= b)) return false;
  }
  return true;
}

}  // namespace

std::optional<NumericEnclosure> functions_enclose_numeric(const FunctionExpr& expression, std::string_view variable,
                                                          double lo, double hi, const NumericBindings& bindings,
                                                          std::uint32_t depth, std::uint64_t& visits) {
  // Saturating, like the point evaluator, so a spent counter stays spent.
  if (visits != std::numeric_limits<std::uint64_t>::max()) ++visits;
  // Both limits are inclusive. Since the counter is shared, a costly left operand leaves less for
  // the right one.
  if (depth > kNumericDepthLimit || visits > kNumericVisitLimit) return std::nullopt;
  const Enclosure result =
      std::visit(NodeEncloser(expression, variable, lo, hi, bindings, depth, visits), expression.variant());
  // Checked at every node, so an overflow never reaches a parent that could
  // fold it back into a finite range.
  if (!result || !std::isfinite(result->lower) || !std::isfinite(result->upper)) return std::nullopt;
  return result;
}

// Takes the depth of the parent node and encloses the operand one level below it. Despite the
// name, no points are sampled.
std::optional<NumericEnclosure> functions_sample_subexpression(const FunctionExpr& operand, std::string_view variable,
                                                               double lo, double hi, const NumericBindings& bindings,
                                                               std::uint32_t node_depth, std::uint64_t& visits) {
  return functions_enclose_numeric(operand, variable, lo, hi, bindings, node_depth + 1, visits);
}

bool domain_covers_interval_numeric(const RealDomain& domain, double a, double b, std::uint64_t& visits) {
  if (!domain_contains_value_numeric(domain, a, visits) || !domain_contains_value_numeric(domain, b, visits)) {
    return false;
  }
  // Step one has placed both ends, so the open or closed ends need no second
  // look here: one interval reaching from a to b is enough.
  const bool spanned = std::any_of(domain.intervals.begin(), domain.intervals.end(), [&](const Interval& interval) {
    return enclosure_interval_spans(interval, a, b, visits);
  });
  // Neighbouring intervals are not joined: [0, 1] and [1, 2] together do not cover [0.5, 1.5].
  if (!spanned) return false;
  for (const FunctionExpr& point : domain.excluded_points) {
    const auto value = enclosure_domain_value(point, visits);
    if (value && *value >= a && *value <= b) return false;
  }
  for (const PeriodicExclusion& exclusion : domain.periodic_exclusions) {
    const auto offset = enclosure_domain_value(*exclusion.offset, visits);
    if (!offset) return false;
    const auto period = enclosure_domain_value(*exclusion.positive_period, visits);
    // A period that is not positive as a double cannot place its points.
    if (!period || !(*period > 0.0)) return false;
    // Compares the first excluded index at or after a with the last at or before b. With offset 0
    // and period 2, [1, 3] gives 1 and 1, so the point 2 lies inside; [0.5, 1.5] gives 1 and 0, so
    // none does.
    if (std::ceil((a - *offset) / *period) <= std::floor((b - *offset) / *period)) return false;
  }
  return true;
}

// True only when each interval is shown to lie wholly to one side of [a, b]; a bound that cannot
// be evaluated shows nothing. False thus does not mean covered, and both tests can be false for a
// partial overlap. A domain without intervals misses everything. Excluded points are not
// consulted.
bool domain_misses_interval_numeric(const RealDomain& domain, double a, double b, std::uint64_t& visits) {
  return std::all_of(domain.intervals.begin(), domain.intervals.end(), [&](const Interval& interval) {
    if (interval.upper) {
      const auto upper = enclosure_domain_value(**interval.upper, visits);
      // Touching at a counts as a miss only if the end is open: with a = 1, an interval ending in
      // 1) is missed and one ending in 1] is not. The lower bound mirrors this at b.
      if (upper && (*upper < a || (*upper == a && !interval.upper_closed))) return true;
    }
    if (interval.lower) {
      const auto lower = enclosure_domain_value(**interval.lower, visits);
      if (lower && (*lower > b || (*lower == b && !interval.lower_closed))) return true;
    }
    return false;
  });
}

}  // namespace kelvra::core
