#include "core/sequences/sequence_evaluator.h"

#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelvra::core {
namespace {

MathOutcome<BoundedRational> sequence_evaluator_fail(std::string_view code, std::string message) {
  return std::unexpected(math_error_with_code(code, message));
}

// The exact operation's result, its bound failure reported under the engine's
// own code.
MathOutcome<BoundedRational> sequence_evaluator_exact(MathOutcome<BoundedRational> result) {
  if (!result) return std::unexpected(sequences_exact_operation_error(result.error()));
  return result;
}

// Distance of n from the first index, for n ≥ first: exact in unsigned
// arithmetic even when the two lie further apart than signed 64 bits reach.
std::uint64_t sequence_evaluator_position(std::int64_t n, std::int64_t first) {
  return static_cast<std::uint64_t>(n) - static_cast<std::uint64_t>(first);
}

// A node's value is lent where it already exists (a constant, a parameter,
// an earlier term) and otherwise computed into the caller's slot in place.
// The right operand of a node at depth d goes into the d-th working value,
// which lives as long as the scratch: a GMP rational allocates on every
// construction, and a rule evaluated for thousands of terms would otherwise
// make and free several per node and term.
using SequenceNodeOutcome = MathOutcome<const BoundedRational*>;

SequenceNodeOutcome sequence_node_fail(std::string_view code, std::string message) {
  return std::unexpected(math_error_with_code(code, message));
}

SequenceNodeOutcome sequence_node_stored(MathOutcome<void> done, BoundedRational& slot) {
  if (!done) return std::unexpected(sequences_exact_operation_error(done.error()));
  return &slot;
}

BoundedRational& sequence_scratch_at(std::deque<BoundedRational>& scratch, std::size_t depth) {
  while (scratch.size() <= depth) scratch.emplace_back();
  return scratch[depth];
}

struct SequenceNodeWalk {
  std::int64_t n;
  const ParameterValues& parameters;
  std::span<const BoundedRational> earlier;
  SequenceMeter& meter;
  std::deque<BoundedRational>& scratch;
};

SequenceNodeOutcome sequence_evaluator_node(const SequenceExpr& expression, SequenceNodeWalk& walk,
                                            std::size_t depth, BoundedRational& slot) {
  if (auto counted = sequences_count_visit(walk.meter); !counted) return std::unexpected(counted.error());
  return std::visit(
      [&](const auto& node) -> SequenceNodeOutcome {
        using V = std::decay_t<decltype(node)>;
        namespace se = sequence_expr;
        if constexpr (std::is_same_v<V, se::Rational>) {
          return &node.value;
        } else if constexpr (std::is_same_v<V, se::Index>) {
          rational_assign_integer(slot, walk.n);
          return &slot;
        } else if constexpr (std::is_same_v<V, se::Parameter>) {
          const auto found = walk.parameters.find(node.id);
          if (found == walk.parameters.end()) {
            return sequence_node_fail("missing_input", "Give an exact value for " + node.id + ".");
          }
          return &found->second;
        } else if constexpr (std::is_same_v<V, se::Previous>) {
          if (node.offset < 1 || node.offset > walk.earlier.size()) {
            return sequence_node_fail("invalid_recurrence", "The required earlier term is missing.");
          }
          return &walk.earlier[walk.earlier.size() - node.offset];
        } else if constexpr (std::is_same_v<V, se::Negate>) {
          auto value = sequence_evaluator_node(*node.value, walk, depth + 1, slot);
          if (!value) return value;
          rational_negate_into(slot, **value);
          return &slot;
        } else if constexpr (std::is_same_v<V, se::IntegerPower>) {
          auto base = sequence_evaluator_node(*node.base, walk, depth + 1, slot);
          if (!base) return base;
          auto exponent = sequence_evaluator_node(*node.exponent, walk, depth + 1,
                                                  sequence_scratch_at(walk.scratch, depth));
          if (!exponent) return exponent;
          const BoundedRational& e = **exponent;
          if (e.denominator() != 1) {
            return sequence_node_fail("undefined_expression", "A sequence power needs an integer exponent.");
          }
          if (!e.numerator().fits_slong_p()) return sequence_node_fail(kCodeComputationLimit, "The exponent is too large.");
          static_assert(sizeof(long) == sizeof(std::int64_t));
          auto power = sequences_integer_power(**base, e.numerator().get_si(), walk.meter);
          if (!power) return std::unexpected(std::move(power.error()));
          slot = std::move(*power);
          return &slot;
        } else {
          auto left = sequence_evaluator_node(*node.left, walk, depth + 1, slot);
          if (!left) return left;
          auto right =
              sequence_evaluator_node(*node.right, walk, depth + 1, sequence_scratch_at(walk.scratch, depth));
          if (!right) return right;
          if constexpr (std::is_same_v<V, se::Add>) {
            return sequence_node_stored(rational_add_into(slot, **left, **right), slot);
          } else if constexpr (std::is_same_v<V, se::Multiply>) {
            return sequence_node_stored(rational_multiply_into(slot, **left, **right), slot);
          } else {
            static_assert(std::is_same_v<V, se::Divide>);
            if (rational_is_zero(**right)) {
              return sequence_node_fail("undefined_expression", "Division by zero at index " + std::to_string(walk.n) + ".");
            }
            return sequence_node_stored(rational_divide_into(slot, **left, **right), slot);
          }
        }
      },
      expression.variant());
}

// The whole evaluation of one expression into `out`.
MathOutcome<void> sequence_evaluator_into(const SequenceExpr& expression, std::int64_t n,
                                          const ParameterValues& parameters,
                                          std::span<const BoundedRational> earlier, SequenceMeter& meter,
                                          std::deque<BoundedRational>& scratch, BoundedRational& out) {
  SequenceNodeWalk walk{n, parameters, earlier, meter, scratch};
  auto value = sequence_evaluator_node(expression, walk, 0, out);
  if (!value) return std::unexpected(std::move(value.error()));
  if (*value != &out) out = **value;
  return {};
}

MathOutcome<BoundedRational> sequence_evaluator_value(const SequenceExpr& expression, std::int64_t n,
                                                      const ParameterValues& parameters,
                                                      std::span<const BoundedRational> earlier, SequenceMeter& meter,
                                                      std::deque<BoundedRational>& scratch) {
  MathOutcome<BoundedRational> result(std::in_place);
  if (auto done = sequence_evaluator_into(expression, n, parameters, earlier, meter, scratch, *result); !done) {
    result = std::unexpected(std::move(done.error()));
  }
  return result;
}

using SequenceTermView = MathOutcome<const BoundedRational*>;

// A stored result, lent.
SequenceTermView sequence_evaluator_lend(const MathOutcome<BoundedRational>& stored) {
  if (!stored) return std::unexpected(stored.error());
  return &*stored;
}

// Whether position is the next one of the gapless run.
bool sequence_evaluator_extends_run(const SequenceEvaluator& evaluator, std::uint64_t position) {
  return position >= evaluator.kept_terms_from &&
         position - evaluator.kept_terms_from == evaluator.dense_results.size();
}

// The remembered result of term n (n ≥ first), or null.
const MathOutcome<BoundedRational>* sequence_evaluator_recall(const SequenceEvaluator& evaluator, std::int64_t n) {
  const std::uint64_t position = sequence_evaluator_position(n, evaluator.spec.first);
  if (position >= evaluator.kept_terms_from && position - evaluator.kept_terms_from < evaluator.dense_results.size()) {
    return &evaluator.dense_results[position - evaluator.kept_terms_from];
  }
  const auto cached = evaluator.cache.find(n);
  return cached == evaluator.cache.end() ? nullptr : &cached->second;
}

// The results remembered past the gap the newest of the gapless run closed
// join the run; the next index is compared in wide arithmetic, as the newest
// may be the largest one.
void sequence_evaluator_join_run(SequenceEvaluator& evaluator) {
  auto& dense = evaluator.dense_results;
  const std::int64_t first = evaluator.spec.first;
  while (!evaluator.cache.empty()) {
    const SequenceWideIndex next = SequenceWideIndex{first} + evaluator.kept_terms_from + dense.size();
    if (next > std::numeric_limits<std::int64_t>::max()) break;
    const auto following = evaluator.cache.find(static_cast<std::int64_t>(next));
    if (following == evaluator.cache.end()) break;
    dense.emplace_back(std::move(following->second));
    evaluator.cache.erase(following);
  }
}

SequenceTermView sequence_evaluator_remember(SequenceEvaluator& evaluator, std::int64_t n,
                                             MathOutcome<BoundedRational> result) {
  if (!sequence_evaluator_extends_run(evaluator, sequence_evaluator_position(n, evaluator.spec.first))) {
    return sequence_evaluator_lend(evaluator.cache.insert_or_assign(n, std::move(result)).first->second);
  }
  const MathOutcome<BoundedRational>& kept = evaluator.dense_results.emplace_back(std::move(result));
  sequence_evaluator_join_run(evaluator);
  return sequence_evaluator_lend(kept);
}

// The walk of a recurrence from its last computed term up to n.
SequenceTermView sequence_evaluator_recurrence(SequenceEvaluator& evaluator,
                                                           const sequence_definition::Recurrence& recurrence,
                                                           std::int64_t n) {
  const std::int64_t first = evaluator.spec.first;
  if (evaluator.failure) {
    const auto& failure = *evaluator.failure;
    return sequence_node_fail(failure.code, "Term " + std::to_string(n) + " is blocked by term " +
                                                std::to_string(failure.index) + ": " + failure.message);
  }
  const std::uint64_t position = sequence_evaluator_position(n, first);
  if (position >= kSequenceRecurrenceTermLimit) {
    return sequence_node_fail(kCodeComputationLimit, "This recurrence needs more than 4,096 predecessor terms.");
  }
  auto& computed = evaluator.computed_terms;
  while (computed.size() <= position) {
    if (auto counted = sequences_count_term_evaluation(evaluator.meter); !counted) {
      return std::unexpected(counted.error());
    }
    const std::size_t k = computed.size();
    const SequenceExpr& expression = k < recurrence.seeds.size() ? recurrence.seeds[k] : recurrence.body;
    // k < 4,096 and first ≤ n, so first + k does not pass n.
    const std::int64_t index = first + static_cast<std::int64_t>(k);
    // The new term is written in place; the earlier ones are read through a
    // span taken after the slot is made, so a growing list never moves them
    // under the rule.
    BoundedRational& slot = computed.emplace_back();
    auto done = sequence_evaluator_into(expression, index, evaluator.parameters,
                                        std::span<const BoundedRational>(computed.data(), k), evaluator.meter,
                                        evaluator.scratch, slot);
    if (!done) {
      computed.pop_back();
      evaluator.failure = SequenceTermFailure{index, done.error().message, done.error().code};
      return sequence_evaluator_remember(evaluator, index, std::unexpected(std::move(done.error())));
    }
  }
  return &computed[position];
}

}  // namespace

MathError sequences_exact_operation_error(const MathError& error) {
  return math_error_with_code(kCodeComputationLimit, error.message);
}

SequenceEvaluator sequences_new_evaluator(const SequenceSpecification& spec, const ParameterValues& parameters,
                                          SequenceMeter& meter) {
  SequenceEvaluator evaluator{spec, parameters, meter, {}, {}, std::nullopt, {}, {}, {}, 0, 0, 0, {}};
  evaluator.prefix_sums.emplace_back(rational_zero());
  return evaluator;
}

MathOutcome<void> sequences_count_visit(SequenceMeter& meter) {
  meter.visits = budget_saturating_add(meter.visits, 1);
  if (meter.visits > kSequenceVisitLimit) {
    return std::unexpected(
        math_error_with_code(kCodeComputationLimit, "The calculation reached one million expression visits."));
  }
  ComputationBudget& budget = meter.budget;
  budget.sequence_expression_visits = budget_saturating_add(budget.sequence_expression_visits, 1);
  if (budget.sequence_expression_visits > kBudgetSequenceVisitLimit) {
    return std::unexpected(
        math_error_with_code(kCodeComputationLimit, "Sequence calculation reached one million expression visits."));
  }
  return check_computation_budget_at_tick(budget, budget.sequence_expression_visits);
}

MathOutcome<void> sequences_count_term_evaluation(SequenceMeter& meter) {
  if (auto counted = sequences_count_visit(meter); !counted) return counted;
  if (meter.term_evaluations >= kSequenceTermEvaluationLimit) {
    return std::unexpected(math_error_with_code(
        kCodeComputationLimit, "Evaluate at most 4,096 terms, including required predecessors and prefix terms."));
  }
  ComputationBudget& budget = meter.budget;
  budget.sequence_term_evaluations = budget_saturating_add(budget.sequence_term_evaluations, 1);
  if (budget.sequence_term_evaluations > kBudgetSequenceTermLimit) {
    return std::unexpected(
        math_error_with_code(kCodeComputationLimit, "Sequence calculation reached 4,096 term evaluations."));
  }
  if (auto checked = check_computation_budget_at_tick(budget, budget.sequence_term_evaluations); !checked) {
    return checked;
  }
  ++meter.term_evaluations;
  return {};
}

MathOutcome<BoundedRational> sequences_integer_power(BoundedRational base, std::int64_t exponent,
                                                     SequenceMeter& meter) {
  if (exponent > kSequenceExponentLimit || exponent < -kSequenceExponentLimit) {
    return sequence_evaluator_fail(kCodeComputationLimit, "The exponent exceeds the finite calculation budget.");
  }
  if (exponent < 0) {
    if (rational_is_zero(base)) {
      return sequence_evaluator_fail("undefined_expression", "A negative power of zero is undefined.");
    }
    auto inverse = sequence_evaluator_exact(rational_divide(rational_one(), base));
    if (!inverse) return inverse;
    base = std::move(*inverse);
    exponent = -exponent;
  }
  BoundedRational result = rational_one();
  if (exponent == 0) return result;
  while (true) {
    if (auto counted = sequences_count_visit(meter); !counted) return std::unexpected(counted.error());
    if (exponent % 2 != 0) {
      auto product = sequence_evaluator_exact(rational_multiply(result, base));
      if (!product) return product;
      result = std::move(*product);
    }
    if (exponent < 2) return result;
    auto square = sequence_evaluator_exact(rational_multiply(base, base));
    if (!square) return square;
    base = std::move(*square);
    exponent /= 2;
  }
}

MathOutcome<BoundedRational> sequences_evaluate_expression(const SequenceExpr& expression, std::int64_t n,
                                                           const ParameterValues& parameters,
                                                           std::span<const BoundedRational> earlier_terms,
                                                           SequenceMeter& meter) {
  std::deque<BoundedRational> scratch;
  return sequence_evaluator_value(expression, n, parameters, earlier_terms, meter, scratch);
}

MathOutcome<const BoundedRational*> sequences_term_view(SequenceEvaluator& evaluator, std::int64_t n) {
  if (auto counted = sequences_count_visit(evaluator.meter); !counted) return std::unexpected(counted.error());
  const SequenceSpecification& spec = evaluator.spec;
  if (n < spec.first || (spec.last && n > *spec.last)) {
    return sequence_node_fail("outside_domain", "Index " + std::to_string(n) + " is outside the declared sequence domain.");
  }
  if (const auto* recurrence = std::get_if<sequence_definition::Recurrence>(&*spec.definition)) {
    const std::uint64_t position = sequence_evaluator_position(n, spec.first);
    if (position < evaluator.computed_terms.size()) return &evaluator.computed_terms[position];
    if (const auto* cached = sequence_evaluator_recall(evaluator, n)) return sequence_evaluator_lend(*cached);
    return sequence_evaluator_recurrence(evaluator, *recurrence, n);
  }
  if (const auto* cached = sequence_evaluator_recall(evaluator, n)) return sequence_evaluator_lend(*cached);
  const SequenceExpr* expression = nullptr;
  if (const auto* explicit_rule = std::get_if<sequence_definition::Explicit>(&*spec.definition)) {
    expression = &explicit_rule->body;
  } else {
    const auto& values = std::get<sequence_definition::Terms>(*spec.definition).values;
    const std::uint64_t position = sequence_evaluator_position(n, spec.first);
    // A list without its matching last index never passes validation; the
    // guard keeps an unvalidated one from reading past its end.
    if (position >= values.size()) {
      return sequence_node_fail("outside_domain",
                                "Index " + std::to_string(n) + " is outside the declared sequence domain.");
    }
    expression = &values[position];
  }
  if (auto counted = sequences_count_term_evaluation(evaluator.meter); !counted) {
    return std::unexpected(counted.error());
  }
  const std::uint64_t position = sequence_evaluator_position(n, spec.first);
  if (position < evaluator.kept_terms_from) {
    // Not kept: worked out in the one passing slot, whose storage the next
    // such term reuses.
    MathOutcome<BoundedRational>& passing = evaluator.passing_term;
    if (!passing) passing = MathOutcome<BoundedRational>(std::in_place);
    if (auto done = sequence_evaluator_into(*expression, n, evaluator.parameters, {}, evaluator.meter,
                                            evaluator.scratch, *passing);
        !done) {
      passing = std::unexpected(std::move(done.error()));
    }
    return sequence_evaluator_lend(passing);
  }
  if (sequence_evaluator_extends_run(evaluator, position)) {
    // The next term of the gapless run is computed where it is kept: a
    // rational's move allocates, and a window walks thousands of terms.
    MathOutcome<BoundedRational>& kept = evaluator.dense_results.emplace_back(std::in_place);
    if (auto done = sequence_evaluator_into(*expression, n, evaluator.parameters, {}, evaluator.meter,
                                            evaluator.scratch, *kept);
        !done) {
      kept = std::unexpected(std::move(done.error()));
    }
    sequence_evaluator_join_run(evaluator);
    return sequence_evaluator_lend(kept);
  }
  return sequence_evaluator_remember(
      evaluator, n,
      sequence_evaluator_value(*expression, n, evaluator.parameters, {}, evaluator.meter, evaluator.scratch));
}

MathOutcome<BoundedRational> sequences_term(SequenceEvaluator& evaluator, std::int64_t n) {
  const auto view = sequences_term_view(evaluator, n);
  if (!view) return std::unexpected(view.error());
  return **view;
}

}  // namespace kelvra::core
