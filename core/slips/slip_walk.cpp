/*
 * Searches an expression tree for slips by recursion: collect_slip_candidates runs the detectors
 * on a node, then walk_child does the same for a child into a list of its own.
 * rewrap_child_candidates puts that child's proposals back into the parent before they join the
 * caller's list. A proposal found three levels down is therefore rebuilt three times, once per
 * level on the way up.
 */
#include "core/slips/slip_walk.h"

#include <cstddef>
#include <utility>
#include <variant>

#include "core/expression/expression_builders.h"
#include "core/slips/expression_slips.h"

namespace kelvra::core {

namespace {

// The fresh list keeps a child's candidates apart from those already in the caller's list, which
// are complete for the parent and must not be wrapped again.
std::vector<SlipCandidate> walk_child(const Expr& child, std::string_view unknown, const Notation& notation) {
  std::vector<SlipCandidate> found;
  collect_slip_candidates(child, unknown, notation, found);
  return found;
}

}  // namespace

void rewrap_child_candidates(std::vector<SlipCandidate> child_candidates, const std::function<Expr(Expr)>& rebuild,
                             std::vector<SlipCandidate>& out) {
  for (SlipCandidate& candidate : child_candidates) {
    candidate.wrong = rebuild(std::move(candidate.wrong));
    candidate.right = rebuild(std::move(candidate.right));
    out.push_back(std::move(candidate));
  }
}

void collect_slip_candidates(const Expr& node, std::string_view unknown, const Notation& notation,
                             std::vector<SlipCandidate>& out) {
  // The node's own candidates already describe the whole node, so they go in without a rebuild.
  // Kinds with no branch below, such as calls and symbols, end the walk here.
  for (SlipCandidate& candidate : detect_expression_slips(node, unknown, notation)) out.push_back(std::move(candidate));

  if (const auto* negation = std::get_if<expr::Negate>(&node.variant())) {
    rewrap_child_candidates(walk_child(*negation->value, unknown, notation),
                            [](Expr inner) { return Expr(expr::Negate{std::move(inner)}); }, out);
  } else if (const auto* sum = std::get_if<expr::Add>(&node.variant())) {
    for (std::size_t i = 0; i < sum->terms.size(); ++i) {
      rewrap_child_candidates(walk_child(sum->terms[i], unknown, notation),
                              [&](Expr inner) {
                                // Copied anew per call, as one child can yield several candidates
                                // and each needs two rebuilds, wrong and right, from the unchanged
                                // siblings.
                                std::vector<Expr> terms = sum->terms;
                                terms[i] = std::move(inner);
                                return flatten_sum_terms(std::move(terms));
                              },
                              out);
    }
  } else if (const auto* product = std::get_if<expr::Multiply>(&node.variant())) {
    for (std::size_t i = 0; i < product->factors.size(); ++i) {
      rewrap_child_candidates(walk_child(product->factors[i], unknown, notation),
                              [&](Expr inner) {
                                std::vector<Expr> factors = product->factors;
                                factors[i] = std::move(inner);
                                // Built directly, without flattening, so a sum put in as a factor
                                // stays a single factor.
                                return Expr(expr::Multiply{std::move(factors)});
                              },
                              out);
    }
  } else if (const auto* quotient = std::get_if<expr::Divide>(&node.variant())) {
    rewrap_child_candidates(walk_child(*quotient->numerator, unknown, notation),
                            [&](Expr inner) { return Expr(expr::Divide{std::move(inner), *quotient->denominator}); },
                            out);
  } else if (const auto* power = std::get_if<expr::IntegerPower>(&node.variant())) {
    rewrap_child_candidates(walk_child(*power->base, unknown, notation),
                            [&](Expr inner) { return Expr(expr::IntegerPower{std::move(inner), power->exponent}); },
                            out);
  }
}

}  // namespace kelvra::core
