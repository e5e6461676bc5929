/*
 * Builds, walks and copies FunctionExpr trees for the rest of the engine. Each folding constructor
 * applies its own local rule, and SubstituteVisitor rebuilds arithmetic through them, so one
 * replacement can collapse nodes above it. functions_children supplies the walk shared by free
 * symbols, the approximate test and validation, while the exact-form copy walks by itself because
 * it must also enter domain bounds. The recursive walks go as deep as the tree, whereas
 * functions_validate_expression keeps its own stack and can bound a tree before they run.
 */
#include "core/functions/function_builders.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <variant>

#include "core/rational.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

// The comparison is exact and case-sensitive, so "Sin" and "ln" are both refused.
bool builders_is_elementary_name(std::string_view name) {
  static constexpr std::string_view kNames[] = {"sqrt", "asin", "acos", "atan", "abs",
                                                "exp",  "log",  "sin",  "cos",  "tan"};
  for (std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

// The test is on the double form: an exact value too large for a double turns into infinity and
// counts as not finite.
bool builders_is_finite_rational(const BoundedRational& value) { return std::isfinite(rational_to_f64(value)); }

// Each overload rebuilds one variant with its children substituted.
struct SubstituteVisitor {
  // Borrowed, so the map must outlive the visit; functions_substitute_symbols creates the visitor
  // for a single call.
  const FunctionBindings& bindings;

  FunctionExpr sub(const FunctionExpr& expression) const { return functions_substitute_symbols(expression, bindings); }

  // The replacement is returned as it stands and not searched again, so all bindings act at once:
  // with x bound to y and y bound to x, x+y becomes y+x.
  FunctionExpr operator()(const fe::Symbol& node) const {
    auto found = bindings.find(node.id);
    if (found != bindings.end()) return found->second;
    return node;
  }
  FunctionExpr operator()(const fe::Negate& node) const { return functions_make_negate(sub(*node.value)); }
  FunctionExpr operator()(const fe::Add& node) const { return functions_make_add(sub(*node.left), sub(*node.right)); }
  FunctionExpr operator()(const fe::Multiply& node) const {
    return functions_make_multiply(sub(*node.left), sub(*node.right));
  }
  FunctionExpr operator()(const fe::Divide& node) const {
    return functions_make_divide(sub(*node.left), sub(*node.right));
  }
  FunctionExpr operator()(const fe::ElementaryCall& node) const {
    return functions_make_elementary_call(node.function, sub(*node.argument));
  }
  // Powers and declared calls are rebuilt as plain nodes, so x^2 with x bound to 1 stays the power
  // 1^2.
  FunctionExpr operator()(const fe::IntegerPower& node) const {
    return fe::IntegerPower{sub(*node.base), node.exponent};
  }
  FunctionExpr operator()(const fe::PositiveRealPower& node) const {
    return fe::PositiveRealPower{sub(*node.base), sub(*node.exponent)};
  }
  // Only the argument is substituted. The called name is not looked up in the bindings, even when
  // a symbol with the same id is bound.
  FunctionExpr operator()(const fe::FunctionCall& node) const {
    return fe::FunctionCall{node.function, sub(*node.argument)};
  }
  FunctionExpr operator()(const fe::Piecewise& node) const {
    fe::Piecewise result;
    result.cases.reserve(node.cases.size());
    // With x bound to t the piece is renamed to t and its value follows. With x bound to 2 the
    // piece keeps the name x, yet 2x in its value still becomes 2*2.
    for (const Piece& piece : node.cases) {
      // A piece argument bound to a symbol is a renaming of the variable;
      // bound to anything else it keeps its name.
      std::string argument = piece.argument;
      auto found = bindings.find(piece.argument);
      if (found != bindings.end()) {
        if (const auto* symbol = std::get_if<fe::Symbol>(&found->second.variant())) argument = symbol->id;
      }
      result.cases.push_back(Piece{std::move(argument), piece.domain, sub(*piece.value)});
    }
    return result;
  }
  FunctionExpr operator()(const fe::Applied& node) const {
    // The input lies outside the scope of the binding, so it sees the full map, including an entry
    // for the binding's own name.
    FunctionExpr input = sub(*node.input);
    FunctionExpr body = [&] {
      // The map is copied only when it holds the binding's name. With t bound to 5, the input t
      // becomes 5 while t+1 in the body keeps its t.
      if (!bindings.contains(node.binding)) return sub(*node.body);
      FunctionBindings inner = bindings;
      inner.erase(node.binding);
      return functions_substitute_symbols(*node.body, inner);
    }();
    return fe::Applied{node.binding, std::move(input), std::move(body), node.domain};
  }
  FunctionExpr operator()(const fe::Restricted& node) const {
    return functions_make_restricted(sub(*node.value), sub(*node.input), node.domain);
  }
  // Catches the node types without an overload above and returns them unchanged. A new node type
  // with children needs its own overload, or symbols below it would silently stay unreplaced.
  template <typename Leaf>
  FunctionExpr operator()(const Leaf& node) const {
    return node;
  }
};

// Adds to `out` without clearing it, so sibling subtrees gather into one set and a repeated id is
// kept once.
void builders_collect_free_symbols(const FunctionExpr& expression, std::set<std::string, std::less<>>& out) {
  if (const auto* symbol = std::get_if<fe::Symbol>(&expression.variant())) {
    out.insert(symbol->id);
    return;
  }
  if (const auto* applied = std::get_if<fe::Applied>(&expression.variant())) {
    // The body is collected into a separate set so that erasing the binding cannot remove the same
    // id found elsewhere. For an Applied with binding t, input t and body t+y, the body leaves y
    // and the input then adds t.
    std::set<std::string, std::less<>> body;
    builders_collect_free_symbols(*applied->body, body);
    body.erase(applied->binding);
    out.merge(body);
    builders_collect_free_symbols(*applied->input, out);
    return;
  }
  // Applied must be handled before this point, since functions_children also returns its body and
  // would report the bound name as free.
  for (const FunctionExpr* child : functions_children(expression)) builders_collect_free_symbols(*child, out);
}

// Declared ahead because expressions hold domains and domains hold expressions, so the two
// functions call each other.
void builders_make_exact_in_place(FunctionExpr& expression);

// Reaches each expression a domain holds: interval ends, excluded points, and the offset and
// period of periodic exclusions.
void builders_make_domain_exact_in_place(RealDomain& domain) {
  for (Interval& interval : domain.intervals) {
    // An absent end stands for an unbounded side and has nothing to convert. The two stars unwrap
    // the optional and then the box.
    if (interval.lower) builders_make_exact_in_place(**interval.lower);
    if (interval.upper) builders_make_exact_in_place(**interval.upper);
  }
  for (FunctionExpr& point : domain.excluded_points) builders_make_exact_in_place(point);
  for (PeriodicExclusion& exclusion : domain.periodic_exclusions) {
    builders_make_exact_in_place(*exclusion.offset);
    builders_make_exact_in_place(*exclusion.positive_period);
  }
}

void builders_make_exact_in_place(FunctionExpr& expression) {
  if (auto* approximate = std::get_if<fe::Approximate>(&expression.variant())) {
    // The value is taken out first, because the assignment below replaces the node that holds it.
    // The precision is dropped: 1.5 with precision 0.1 becomes 3/2.
    BoundedRational value = approximate->value;
    expression = fe::Rational{std::move(value)};
    return;
  }
  // functions_children cannot serve here, as it gives const pointers and leaves out domains. Node
  // types that match no branch are left as they are, so a new type with children needs a branch
  // too.
  std::visit(
      [](auto& node) {
        using Node = std::remove_cvref_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, fe::Negate>) {
          builders_make_exact_in_place(*node.value);
        } else if constexpr (fe::kIsOneOf<Node, fe::Add, fe::Multiply, fe::Divide>) {
          builders_make_exact_in_place(*node.left);
          builders_make_exact_in_place(*node.right);
        } else if constexpr (std::is_same_v<Node, fe::IntegerPower>) {
          builders_make_exact_in_place(*node.base);
        } else if constexpr (std::is_same_v<Node, fe::PositiveRealPower>) {
          builders_make_exact_in_place(*node.base);
          builders_make_exact_in_place(*node.exponent);
        } else if constexpr (fe::kIsOneOf<Node, fe::ElementaryCall, fe::FunctionCall>) {
          builders_make_exact_in_place(*node.argument);
        } else if constexpr (std::is_same_v<Node, fe::Piecewise>) {
          for (Piece& piece : node.cases) {
            builders_make_domain_exact_in_place(piece.domain);
            builders_make_exact_in_place(*piece.value);
          }
        } else if constexpr (std::is_same_v<Node, fe::Applied>) {
          builders_make_exact_in_place(*node.input);
          builders_make_exact_in_place(*node.body);
          builders_make_domain_exact_in_place(node.domain);
        } else if constexpr (std::is_same_v<Node, fe::Restricted>) {
          builders_make_exact_in_place(*node.value);
          builders_make_exact_in_place(*node.input);
          builders_make_domain_exact_in_place(node.domain);
        }
      },
      expression.variant());
}

MathOutcome<void> builders_fail(std::string_view code, std::string_view message) {
  return std::unexpected(math_error_with_code(code, message));
}

// Looks at this one node and not at its children or domains; functions_validate_expression does
// the walking. An Approximate inside an interval end is therefore not examined.
MathOutcome<void> builders_check_node(const FunctionExpr& expression) {
  if (const auto* approximate = std::get_if<fe::Approximate>(&expression.variant())) {
    if (!builders_is_finite_rational(approximate->value) || rational_sign(approximate->precision) <= 0 ||
        !builders_is_finite_rational(approximate->precision)) {
      return builders_fail("invalid_measurement",
                           "An approximate measurement needs a finite value and positive absolute precision.");
    }
  } else if (const auto* power = std::get_if<fe::IntegerPower>(&expression.variant())) {
    // Both ends are allowed: 1024 and -1024 pass, 1025 and -1025 fail.
    if (power->exponent < -kFunctionsIntegerExponentLimit || power->exponent > kFunctionsIntegerExponentLimit) {
      return builders_fail("expression_limit", "Integer exponents are limited to 1,024.");
    }
  } else if (const auto* call = std::get_if<fe::ElementaryCall>(&expression.variant())) {
    if (!builders_is_elementary_name(call->function)) {
      return builders_fail("invalid_function", "Unknown elementary function.");
    }
  } else if (const auto* piecewise = std::get_if<fe::Piecewise>(&expression.variant())) {
    if (piecewise->cases.size() > kFunctionsPiecewiseCaseLimit) {
      return builders_fail("domain_limit", "A piecewise function admits at most 16 cases.");
    }
  }
  return {};
}

// A fixed set of bytes that does not depend on the locale. Vertical tab is not in it, so it ends
// the skipping in functions_read_braced_group.
bool builders_is_blank(char byte) {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

}  // namespace

FunctionExpr functions_zero() { return fe::Rational{rational_zero()}; }

FunctionExpr functions_one() { return fe::Rational{rational_one()}; }

FunctionExpr functions_make_small_rational(std::int64_t numerator, std::int64_t denominator) {
  auto value = rational_from_parts(std::to_string(numerator), std::to_string(denominator));
  // Any refusal by rational_from_parts ends the program here, so pass only constants known to be
  // valid and never values taken from input.
  if (!value) std::abort();
  return fe::Rational{std::move(*value)};
}

FunctionExpr functions_make_symbol(std::string id) { return fe::Symbol{std::move(id)}; }

FunctionExpr functions_make_negate(FunctionExpr value) {
  if (functions_expr_is_zero(value)) return value;
  if (auto* negate = std::get_if<fe::Negate>(&value.variant())) {
    // The inner expression is owned by `value`, so it is moved into a local before being returned.
    // Only one layer comes off: three nested Negates become two after one call.
    FunctionExpr inner = std::move(*negate->value);
    return inner;
  }
  return fe::Negate{std::move(value)};
}

// When both sides are zero the first test returns the right one, so the result is still zero. Two
// nonzero rationals are not added up: 1+2 stays a sum.
FunctionExpr functions_make_add(FunctionExpr left, FunctionExpr right) {
  if (functions_expr_is_zero(left)) return right;
  if (functions_expr_is_zero(right)) return left;
  return fe::Add{std::move(left), std::move(right)};
}

// A zero factor is kept on purpose of meaning: 0 times 1/x is undefined at x = 0, and folding it
// to 0 would lose that point.
FunctionExpr functions_make_multiply(FunctionExpr left, FunctionExpr right) {
  if (functions_expr_is_one(left)) return right;
  if (functions_expr_is_one(right)) return left;
  return fe::Multiply{std::move(left), std::move(right)};
}

// Equal sides are not cancelled and a zero numerator is not folded, so x/x and 0/x both keep the
// denominator that makes them undefined at 0.
FunctionExpr functions_make_divide(FunctionExpr left, FunctionExpr right) {
  if (functions_expr_is_one(right)) return left;
  return fe::Divide{std::move(left), std::move(right)};
}

FunctionExpr functions_make_integer_power(FunctionExpr base, std::int32_t exponent) {
  return fe::IntegerPower{std::move(base), exponent};
}

FunctionExpr functions_make_elementary_call(std::string_view function, FunctionExpr argument) {
  return fe::ElementaryCall{std::string(function), std::move(argument)};
}

FunctionExpr functions_make_restricted(FunctionExpr value, FunctionExpr input, RealDomain domain) {
  return fe::Restricted{std::move(value), std::move(input), std::move(domain)};
}

// Inspects the node's form and evaluates nothing: the sum 1+(-1) and an Approximate of 0 both
// count as not zero, and so they block folding.
bool functions_expr_is_zero(const FunctionExpr& expression) {
  const auto* rational = std::get_if<fe::Rational>(&expression.variant());
  return rational != nullptr && rational_is_zero(rational->value);
}

bool functions_expr_is_one(const FunctionExpr& expression) {
  const auto* rational = std::get_if<fe::Rational>(&expression.variant());
  // Comparing the two parts avoids needing a second rational for 1. With -1 the parts are -1 and
  // 1, so it does not match.
  return rational != nullptr && rational->value.numerator() == rational->value.denominator();
}

// The order is relied on: validation pushes children in this order and takes the last one first,
// which decides the failure it reports. The pointers reach into the boxes of the node and dangle
// once it is changed or destroyed.
std::vector<const FunctionExpr*> functions_children(const FunctionExpr& expression) {
  return std::visit(
      [](const auto& node) -> std::vector<const FunctionExpr*> {
        using Node = std::remove_cvref_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, fe::Negate>) {
          return {&*node.value};
        } else if constexpr (std::is_same_v<Node, fe::IntegerPower>) {
          return {&*node.base};
        } else if constexpr (fe::kIsOneOf<Node, fe::ElementaryCall, fe::FunctionCall>) {
          return {&*node.argument};
        } else if constexpr (fe::kIsOneOf<Node, fe::Add, fe::Multiply, fe::Divide>) {
          return {&*node.left, &*node.right};
        } else if constexpr (std::is_same_v<Node, fe::PositiveRealPower>) {
          return {&*node.base, &*node.exponent};
        } else if constexpr (std::is_same_v<Node, fe::Piecewise>) {
          std::vector<const FunctionExpr*> values;
          values.reserve(node.cases.size());
          for (const Piece& piece : node.cases) values.push_back(&*piece.value);
          return values;
        } else if constexpr (std::is_same_v<Node, fe::Applied>) {
          return {&*node.input, &*node.body};
        } else if constexpr (std::is_same_v<Node, fe::Restricted>) {
          return {&*node.value, &*node.input};
        } else {
          // Leaves end up here. A new node type with children must get a branch above, or free
          // symbols, the approximate test and validation would all stop at it without a sign.
          return {};
        }
      },
      expression.variant());
}

// Recursion runs through the visitor, whose sub() calls back here for each child, so children are
// finished before a folding constructor sees them.
FunctionExpr functions_substitute_symbols(const FunctionExpr& expression, const FunctionBindings& bindings) {
  return std::visit(SubstituteVisitor{bindings}, expression.variant());
}

std::set<std::string, std::less<>> functions_free_symbols(const FunctionExpr& expression) {
  std::set<std::string, std::less<>> symbols;
  builders_collect_free_symbols(expression, symbols);
  return symbols;
}

// Returns at the first hit. A measurement that occurs only in a domain bound does not count,
// although functions_expr_from_expr would still convert it.
bool functions_expr_is_approximate(const FunctionExpr& expression) {
  if (std::holds_alternative<fe::Approximate>(expression.variant())) return true;
  for (const FunctionExpr* child : functions_children(expression)) {
    if (functions_expr_is_approximate(*child)) return true;
  }
  return false;
}

FunctionExpr functions_expr_from_expr(const FunctionExpr& expression) {
  // The conversion rewrites nodes in place, so it works on a copy and the caller's tree stays as
  // it was.
  FunctionExpr copy = expression;
  builders_make_exact_in_place(copy);
  return copy;
}

MathOutcome<void> functions_validate_expression(const FunctionExpr& expression, std::size_t node_limit) {
  struct Pending {
    const FunctionExpr* node;
    std::size_t depth;
  };
  // The root starts at depth 0. The entries borrow nodes from `expression`, which must stay
  // unchanged during the walk.
  std::vector<Pending> stack{{&expression, 0}};
  std::size_t taken = 0;
  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    ++taken;
    // The node is counted before the comparison, so with a limit of 3 the third node passes and
    // the fourth fails. Depth 64 passes and 65 fails.
    if (taken > node_limit || pending.depth > kFunctionsDepthLimit) {
      return builders_fail("expression_limit", "The expression exceeds its node or depth limit.");
    }
    // This check must precede the push below: a Piecewise with too many cases is refused before
    // its values are added to the stack.
    if (auto checked = builders_check_node(*pending.node); !checked) return checked;
    // The last child pushed is the next one taken, so with faults on both sides of a sum the
    // right-hand one is reported.
    for (const FunctionExpr* child : functions_children(*pending.node)) stack.push_back({child, pending.depth + 1});
  }
  return {};
}

MathOutcome<BracedGroup> functions_read_braced_group(std::string_view text, std::size_t position) {
  std::size_t at = position;
  while (at < text.size() && builders_is_blank(text[at])) ++at;
  // The bounds test comes first, so a `position` past the end of the text gives the error instead
  // of a read outside it.
  if (at >= text.size() || text[at] != '{') {
    return std::unexpected(math_error_with_code(kCodeInvalidExpression, "Use braced LaTeX arguments."));
  }
  const std::size_t open = at;
  std::size_t depth = 1;
  for (++at; at < text.size(); ++at) {
    if (text[at] == '{') {
      ++depth;
    } else if (text[at] == '}') {
      // Only the brace that closes the outermost level ends the group. For "  {a{b}c}d" the group
      // opens at 2 and closes at 8, giving the 5 bytes "a{b}c" and next position 9. A backslash
      // has no effect on the count.
      if (depth == 1) return BracedGroup{std::string(text.substr(open + 1, at - open - 1)), at + 1};
      --depth;
    }
  }
  return std::unexpected(math_error_with_code(kCodeInvalidExpression, "Close the LaTeX group."));
}

// An Interval made without arguments has no ends, which is how an unbounded line is written.
RealDomain domain_whole_line() { return RealDomain{{Interval{}}, {}, {}}; }

// The ends are stored in the order given and are not compared, so the caller must pass the lower
// one first.
RealDomain domain_single_interval(FunctionExpr lower, FunctionExpr upper, bool lower_closed, bool upper_closed) {
  Interval interval;
  interval.lower = Box<FunctionExpr>(std::move(lower));
  interval.upper = Box<FunctionExpr>(std::move(upper));
  interval.lower_closed = lower_closed;
  interval.upper_closed = upper_closed;
  return RealDomain{{std::move(interval)}, {}, {}};
}

// Nothing is evaluated or substituted, and `input` is not tested against the domain here; the node
// carries the domain along. The spec's name and codomain are left out of the result.
FunctionExpr functions_apply_declared(const FunctionSpec& spec, FunctionExpr input) {
  return fe::Applied{spec.argument, std::move(input), spec.body, spec.domain};
}

// Shares the code roots_unavailable with the next error, so only the message tells the two apart.
MathError functions_no_level_procedure_error() {
  return math_error_with_code("roots_unavailable", "This composition has no admitted exact level procedure.");
}

MathError functions_expression_domain_unresolved_error() {
  return math_error_with_code("roots_unavailable", "The original expression domain is unresolved.");
}

MathError functions_transformed_window_unavailable_error() {
  return math_error_with_code("window_required", "The transformed window is unavailable.");
}

// This and the three errors below share the code inverse_unavailable; a caller that needs the
// exact reason has to look at the message.
MathError functions_inverse_needs_image_error() {
  return math_error_with_code("inverse_unavailable", "An inverse needs an established image.");
}

MathError functions_choose_monotone_arc_error() {
  return math_error_with_code("inverse_unavailable", "Choose a bounded monotone arc.");
}

MathError functions_domain_spans_arcs_error() {
  return math_error_with_code("inverse_unavailable", "The domain spans multiple monotone arcs.");
}

MathError functions_no_inverse_procedure_error() {
  return math_error_with_code("inverse_unavailable", "This composition has no admitted inverse procedure.");
}

}  // namespace kelvra::core
