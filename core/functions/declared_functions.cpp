/*
 * Checks declared functions, evaluates them at exact inputs and writes them as LaTeX. A
 * declaration is checked from the outside in: its name, the limits of its body, the pieces inside
 * the body, then its domain and codomain. The pieces check and its two helpers call each other
 * down the tree, carrying the name of the input in force, which changes only inside an applied
 * body. Evaluation, display and the inclusion tests do not repeat these checks. One budget runs
 * through each checking or evaluating call, and the first failure ends it.
 */
#include "core/functions/declared_functions.h"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "core/functions/domain_inclusion.h"
#include "core/functions/domain_sets.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_latex.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

// Names are compared whole and with case, so "sinh" or "Sin" is not caught by "sin". The array
// size is written out and must grow with the list.
constexpr std::array<std::string_view, 15> kDeclaredReservedNames = {
    "e", "ln", "pi", "abs", "exp", "log", "sin", "cos", "tan", "sqrt", "asin", "acos", "atan", "approx", "degrees",
};

// Explicit ranges keep the answer independent of the locale, and the bytes of a non-ASCII letter
// such as é fall outside both.
bool declared_is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool declared_name_acceptable(std::string_view name) {
  // The empty test has to come first, because front() on an empty view is undefined.
  if (name.empty() || name.size() > kFunctionNameLengthLimit || !declared_is_ascii_letter(name.front())) return false;
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return declared_is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
  });
  return plain &&
         std::find(kDeclaredReservedNames.begin(), kDeclaredReservedNames.end(), name) == kDeclaredReservedNames.end();
}

MathOutcome<void> declared_fail(std::string_view code, std::string_view message) {
  return std::unexpected(math_error_with_code(code, message));
}

MathOutcome<void> declared_check_children(const FunctionExpr& expression, std::string_view input,
                                          ComputationBudget& budget) {
  // The recursion goes back through functions_check_pieces, so each child gets its own dispatch by
  // node type. A node without children succeeds, which ends the walk.
  for (const FunctionExpr* child : functions_children(expression)) {
    if (auto checked = functions_check_pieces(*child, input, budget); !checked) return checked;
  }
  return {};
}

// Works in two passes: first the input name and domain of each piece, then the piece values. A bad
// or overlapping domain in a late piece is therefore reported before a fault inside the value of
// an early one.
MathOutcome<void> declared_check_piecewise(const fe::Piecewise& piecewise, std::string_view input,
                                           ComputationBudget& budget) {
  for (std::size_t i = 0; i < piecewise.cases.size(); ++i) {
    const Piece& piece = piecewise.cases[i];
    if (piece.argument != input) return declared_fail("invalid_piece", "Each piece uses the function input.");
    // Validation comes before the comparison below, so domain_disjoint only receives domains that
    // have passed it.
    if (auto valid = domain_validate(piece.domain, budget); !valid) return valid;
    if (!piece.domain.periodic_exclusions.empty()) {
      return declared_fail("invalid_piece", "A piece needs an interval-defined domain.");
    }
    // Comparing with earlier pieces alone meets each pair once: three pieces give (1,0), (2,0) and
    // (2,1). A comparison that fails returns its own error and is not reported as an overlap.
    for (std::size_t j = 0; j < i; ++j) {
      const auto disjoint = domain_disjoint(piece.domain, piecewise.cases[j].domain, budget);
      if (!disjoint) return std::unexpected(disjoint.error());
      if (!*disjoint)
        return declared_fail("overlapping_pieces", "Piece domains overlap. Make their intervals disjoint.");
    }
  }
  for (const Piece& piece : piecewise.cases) {
    if (auto checked = functions_check_pieces(*piece.value, input, budget); !checked) return checked;
  }
  return {};
}

void declared_strip_into(FunctionExpr& node, std::vector<std::string>& conditions) {
  // A loop, because the value of a restricted part may itself be restricted. For x restricted to
  // [0,inf) and then to [0,1], the outer condition [0,1] is recorded first.
  while (auto* restricted = std::get_if<fe::Restricted>(&node.variant())) {
    // The text must be built before the node is overwritten below, since `restricted` points into
    // that node.
    std::string condition =
        functions_format_latex(*restricted->input) + "\\in " + domain_format_latex(restricted->domain);
    // Conditions are compared by their LaTeX text, so two that print alike are kept once, at the
    // place where the first was met.
    if (std::find(conditions.begin(), conditions.end(), condition) == conditions.end()) {
      conditions.push_back(std::move(condition));
    }
    // The value is owned by the node about to be assigned. Moving it into a local first keeps it
    // alive while the assignment destroys the old content.
    FunctionExpr value = std::move(*restricted->value);
    node = std::move(value);
  }
  // By now the node is no longer a restricted one. The chain has no final else, so a node type
  // added later compiles but is not descended into until it is listed here.
  std::visit(
      [&](auto& inner) {
        using Node = std::decay_t<decltype(inner)>;
        if constexpr (fe::kIsOneOf<Node, fe::Negate>) {
          declared_strip_into(*inner.value, conditions);
        } else if constexpr (fe::kIsOneOf<Node, fe::Add, fe::Multiply, fe::Divide>) {
          declared_strip_into(*inner.left, conditions);
          declared_strip_into(*inner.right, conditions);
        } else if constexpr (fe::kIsOneOf<Node, fe::IntegerPower>) {
          declared_strip_into(*inner.base, conditions);
        } else if constexpr (fe::kIsOneOf<Node, fe::PositiveRealPower>) {
          declared_strip_into(*inner.base, conditions);
          declared_strip_into(*inner.exponent, conditions);
        } else if constexpr (fe::kIsOneOf<Node, fe::ElementaryCall, fe::FunctionCall>) {
          declared_strip_into(*inner.argument, conditions);
        }
        // Leaves have nothing below; applied and piecewise parts stay whole.
      },
      node.variant());
}

}  // namespace

MathOutcome<void> functions_check_spec(const FunctionSpec& spec, ComputationBudget& budget) {
  if (spec.kind != "functionSpec" || !declared_name_acceptable(spec.name) || spec.argument.empty()) {
    return declared_fail("invalid_function", "Choose a function name and bound input.");
  }
  // The limits are checked before the recursive walk over pieces, so that walk only meets trees
  // within them.
  if (auto valid = functions_validate_expression(spec.body, kFunctionsBodyNodeLimit); !valid) return valid;
  if (auto pieces = functions_check_pieces(spec.body, spec.argument, budget); !pieces) return pieces;
  if (auto domain = domain_validate(spec.domain, budget); !domain) return domain;
  return domain_validate(spec.codomain, budget);
}

MathOutcome<void> functions_check_pieces(const FunctionExpr& expression, std::string_view input,
                                         ComputationBudget& budget) {
  if (const auto* restricted = std::get_if<fe::Restricted>(&expression.variant())) {
    if (auto valid = domain_validate(restricted->domain, budget); !valid) return valid;
    return declared_check_children(expression, input, budget);
  }
  if (const auto* applied = std::get_if<fe::Applied>(&expression.variant())) {
    if (auto valid = domain_validate(applied->domain, budget); !valid) return valid;
    // Inside the body the binding replaces the outer input: with binding "s:t", a piece in "s:t"
    // passes and one in the outer "s:x" fails. The applied input lies outside that scope and is
    // checked against the outer name.
    if (auto body = functions_check_pieces(*applied->body, applied->binding, budget); !body) return body;
    return functions_check_pieces(*applied->input, input, budget);
  }
  if (const auto* piecewise = std::get_if<fe::Piecewise>(&expression.variant())) {
    return declared_check_piecewise(*piecewise, input, budget);
  }
  return declared_check_children(expression, input, budget);
}

MathOutcome<FunctionExpr> functions_evaluate_in_domain(const FunctionSpec& spec, const FunctionExpr& input,
                                                       const FunctionBindings& bindings, ComputationBudget& budget) {
  // The input is evaluated with the caller's bindings, before the function's own argument is
  // bound, so a symbol in it means what the caller meant.
  auto value = functions_evaluate_exact_node(input, bindings, budget, 0);
  if (!value) return value;
  const auto membership = domain_contains_value_exact(spec.domain, *value, budget);
  if (!membership) return std::unexpected(membership.error());
  if (*membership == DomainMembership::outside) {
    return std::unexpected(math_error_with_code("outside_domain", "This input is outside the declared domain."));
  }
  // Undecided membership stops the evaluation just as being outside does. The body is only reached
  // when neither holds.
  if (*membership == DomainMembership::undecided) {
    return std::unexpected(
        math_error_with_code("membership_unavailable", "Exact domain membership is unresolved for this input."));
  }
  FunctionBindings bound = bindings;
  // An existing binding of the argument's name must give way, hence insert_or_assign: with a = 3
  // and a stale x = 100, evaluating a * x at 2 gives 6. The value can be moved because the
  // membership test has finished with it.
  bound.insert_or_assign(spec.argument, std::move(*value));
  return functions_evaluate_exact_node(spec.body, bound, budget, 0);
}

StrippedRestrictions functions_strip_restrictions(const FunctionExpr& expression) {
  // The tree is copied first and the stripping edits the copy, so the caller's expression keeps
  // its restrictions.
  StrippedRestrictions stripped{expression, {}};
  declared_strip_into(stripped.expression, stripped.conditions);
  return stripped;
}

std::string functions_name_latex(std::string_view name) {
  // The suffix is tested before the underscore split, or f_inverse would come out as f_{inverse}.
  // The strict comparison leaves a name that is nothing but the suffix to the subscript rule. Each
  // recursive call gets a shorter name, so the recursion ends.
  if (name.size() > kFunctionInverseSuffix.size() && name.ends_with(kFunctionInverseSuffix)) {
    const std::string inverted = functions_name_latex(name.substr(0, name.size() - kFunctionInverseSuffix.size()));
    // An inverse of an inverse is braced: a second exponent on f^{-1} is no
    // LaTeX.
    return (inverted.contains('^') ? "{" + inverted + "}" : inverted) + "^{-1}";
  }
  const std::size_t underscore = name.find('_');
  // A trailing underscore has nothing to put below the line, so "f_" is returned as it is.
  if (underscore == std::string_view::npos || underscore + 1 == name.size()) return std::string(name);
  return std::string(name.substr(0, underscore)) + "_{" + std::string(name.substr(underscore + 1)) + "}";
}

std::string functions_display_expression(const FunctionSpec& spec) {
  const StrippedRestrictions stripped = functions_strip_restrictions(spec.body);
  const std::size_t colon = spec.argument.rfind(':');
  // Drops everything up to the last colon: "s:x" is shown as "x", and an argument without a colon
  // is shown whole.
  const std::string argument = colon == std::string::npos ? spec.argument : spec.argument.substr(colon + 1);
  std::string text =
      functions_name_latex(spec.name) + "(" + argument + ") = " + functions_format_latex(stripped.expression);
  for (std::size_t i = 0; i < stripped.conditions.size(); ++i) {
    text += i == 0 ? "\\quad\\text{where }" : ",\\;";
    text += stripped.conditions[i];
  }
  return text;
}

bool functions_codomain_covers(const FunctionSpec& spec, ComputationBudget& budget, const RealDomain& domain) {
  // The first argument is the set that should be inside, the second the set that should hold it.
  // functions_domain_within passes them the other way round, with the declared set first.
  const auto inclusion = domain_contains_domain(domain, spec.codomain, budget);
  return inclusion.has_value() && *inclusion == DomainInclusion::contained;
}

bool functions_domain_within(const FunctionSpec& spec, ComputationBudget& budget, const RealDomain& domain) {
  const auto inclusion = domain_contains_domain(spec.domain, domain, budget);
  return inclusion.has_value() && *inclusion == DomainInclusion::contained;
}

}  // namespace kelvra::core
