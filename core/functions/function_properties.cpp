/*
 * Decides totality, range, codomain inclusion and injectivity of a declared function by combining
 * exact procedures with trial evaluations. The analysis first checks the spec, then settles
 * approximate premises, piecewise bodies and empty domains by early returns. For the rest it
 * derives the expression domain, runs the probes and only then asks for the exact range. The order
 * matters: the range step receives the totality decision as the probes left it, and a refutation
 * found by a probe is kept over what the range could establish. Refutations carry their witness as
 * boxed JSON.
 */
#include "core/functions/function_properties.h"

#include <optional>
#include <utility>
#include <variant>

#include "core/functions/admitted_shapes.h"
#include "core/functions/declared_functions.h"
#include "core/functions/domain_inclusion.h"
#include "core/functions/exact_compare.h"
#include "core/functions/exact_eval.h"
#include "core/functions/exact_range.h"
#include "core/functions/expression_domain.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/piecewise_properties.h"
#include "core/functions/real_domain.h"
#include "core/json/codec.h"
#include "core/value_json/math_error_json.h"

namespace kelvra::core {
namespace {

constexpr const char* kPropertiesApproximateDetail =
    "Approximate measurements provide numerical results. Exact properties require exact premises.";
// The range status when the body has no admitted shape or its expression domain was not found.
constexpr const char* kPropertiesNoRangeDetail =
    "This composition has evaluation and graph support; its exact range procedure is unavailable.";

// An input inside the declared domain with the value found there, kept for comparison with later
// probes.
struct PropertiesProbe {
  FunctionExpr input;
  FunctionExpr value;
};

// The witnesses of the refutations a probe finds.
struct UndefinedAtInput {
  FunctionExpr input;
  MathError diagnostic;
};

// Describes the witness's JSON fields. The record is a function-local static, so it is built once,
// on the first call, and the returned reference stays valid.
const JsonRecord<UndefinedAtInput>& json_record(JsonType<UndefinedAtInput>) {
  static const JsonRecord<UndefinedAtInput> record(
      "UndefinedAtInput", JsonUnknownKeys::Skip,
      {json_field<&UndefinedAtInput::input>("input"), json_field<&UndefinedAtInput::diagnostic>("diagnostic")});
  return record;
}

struct ValueOutsideCodomain {
  FunctionExpr input;
  FunctionExpr value;
};

const JsonRecord<ValueOutsideCodomain>& json_record(JsonType<ValueOutsideCodomain>) {
  static const JsonRecord<ValueOutsideCodomain> record(
      "ValueOutsideCodomain", JsonUnknownKeys::Skip,
      {json_field<&ValueOutsideCodomain::input>("input"), json_field<&ValueOutsideCodomain::value>("value")});
  return record;
}

// The first input is the one probed earlier. The single value stands for both, since the two
// compared exactly equal.
struct InputsOfOneValue {
  FunctionExpr first;
  FunctionExpr second;
  FunctionExpr value;
};

const JsonRecord<InputsOfOneValue>& json_record(JsonType<InputsOfOneValue>) {
  using V = InputsOfOneValue;
  static const JsonRecord<V> record("InputsOfOneValue", JsonUnknownKeys::Skip,
                                    {json_field<&V::first>("first"), json_field<&V::second>("second"),
                                     json_field<&V::value>("value")});
  return record;
}

// Both optionals stay empty, meaning not known, which differs from a range that is known to be
// empty.
FunctionProperties properties_from_approximate_premises() {
  return FunctionProperties{.expression_domain = std::nullopt,
                            .totality = decision_unavailable(kPropertiesApproximateDetail),
                            .range = std::nullopt,
                            .range_status = decision_unavailable(kPropertiesApproximateDetail),
                            .codomain_inclusion = decision_unavailable(kPropertiesApproximateDetail),
                            .injectivity = decision_unavailable(kPropertiesApproximateDetail)};
}

// With no inputs each property holds vacuously. The range is a present but empty RealDomain, so
// callers can tell it from a range that was not found.
FunctionProperties properties_of_empty_function() {
  return FunctionProperties{
      .expression_domain = std::nullopt,
      .totality = decision_established("The function has an empty domain."),
      .range = RealDomain{},
      .range_status = decision_established("The empty function has empty range."),
      .codomain_inclusion = decision_established("The empty range is contained in every codomain."),
      .injectivity = decision_established("The empty function is injective.")};
}

// One approximate binding is enough, even if the body does not use its symbol.
bool properties_have_approximate_premises(const FunctionSpec& spec, const FunctionBindings& bindings) {
  if (functions_expr_is_approximate(spec.body)) return true;
  for (const auto& [name, value] : bindings) {
    if (functions_expr_is_approximate(value)) return true;
  }
  return false;
}

// A counterexample settles the question whatever the caller could not prove; the given detail is
// used only without one.
Decision properties_injectivity_without_proof(const std::optional<JsonBox>& counterexample,
                                              const char* unproved_detail) {
  if (counterexample) return decision_refuted("Two distinct inputs have the same value.", *counterexample);
  return decision_unavailable(unproved_detail);
}

}  // namespace

// The outcome texts act as tags: the analysis below compares against "refuted", so that spelling
// must stay the same in both places.
Decision decision_established(const std::string& detail) { return Decision{"established", detail, nullptr}; }

Decision decision_unavailable(const std::string& detail) { return Decision{"unavailable", detail, nullptr}; }

Decision decision_refuted(const std::string& detail, JsonBox witness) {
  return Decision{"refuted", detail, std::move(witness)};
}

// Several inputs pair up to expose repeated values: 1 and -1 agree under squaring, and pi/6 and
// 5pi/6 both have sine 1/2. Order matters as well, because the last refutation found is the one
// reported.
std::vector<FunctionExpr> functions_probe_inputs() {
  const auto pi_multiple = [](std::int64_t numerator, std::int64_t denominator) {
    return functions_make_multiply(functions_make_small_rational(numerator, denominator), function_expr::Pi{});
  };
  return {functions_make_small_rational(0, 1),
          functions_make_small_rational(1, 1),
          functions_make_small_rational(-1, 1),
          functions_make_small_rational(1, 2),
          pi_multiple(1, 6),
          pi_multiple(5, 6),
          pi_multiple(1, 2),
          pi_multiple(-1, 2),
          function_expr::Pi{},
          pi_multiple(2, 1)};
}

MathOutcome<FunctionProperties> functions_analyze_properties(const FunctionSpec& spec, const FunctionBindings& bindings,
                                                             ComputationBudget& budget) {
  if (auto checked = functions_check_spec(spec, budget); !checked) return std::unexpected(checked.error());
  if (properties_have_approximate_premises(spec, bindings)) return properties_from_approximate_premises();
  // Piecewise bodies leave here with the bindings not yet substituted, and before the check for an
  // empty domain.
  if (const auto* pieces = std::get_if<function_expr::Piecewise>(&spec.body.variant())) {
    return functions_analyze_piecewise_properties(spec, *pieces, bindings, budget);
  }

  // From here on the shape and the expression domain are derived from the substituted body, while
  // probe evaluation takes the original spec together with the bindings.
  const FunctionExpr body = functions_substitute_symbols(spec.body, bindings);
  if (spec.domain.intervals.empty()) return properties_of_empty_function();

  const std::optional<AdmittedShape> shape = functions_admitted_shape(body, spec.argument, budget);
  // Two outcomes must be kept apart: an error ends the analysis, while a success holding no domain
  // only means that none was found.
  auto natural = functions_expression_domain(body, spec.argument, budget);
  if (!natural) return std::unexpected(natural.error());
  // A reference into the outcome above, which therefore has to stay alive until the result is
  // built.
  const std::optional<RealDomain>& expression_domain = *natural;

  // The first operand guards the dereference. Without a domain, or without proven inclusion,
  // totality starts as unavailable and a probe may still refute it.
  Decision totality =
      expression_domain && functions_domain_within(spec, budget, *expression_domain)
          ? decision_established("The expression is defined on the declared domain.")
          : decision_unavailable("A complete expression-domain check is unavailable for this composition.");
  Decision codomain_inclusion = decision_unavailable("Establish the exact range before checking the codomain.");

  // Probes can only refute; a later refutation of a property replaces an
  // earlier one.
  std::vector<PropertiesProbe> recorded;
  std::optional<JsonBox> counterexample;
  for (const FunctionExpr& probe : functions_probe_inputs()) {
    // Probes such as 5/6 times pi are product expressions, so they are reduced to an exact value
    // first. They contain no symbols, hence the empty bindings.
    auto input = functions_evaluate_exact(probe, FunctionBindings{}, budget);
    if (!input) return std::unexpected(input.error());
    auto membership = domain_contains_value_exact(spec.domain, *input, budget);
    if (!membership) return std::unexpected(membership.error());
    // An undecided membership is skipped like an outside one, since a witness must be known to lie
    // in the domain.
    if (*membership != DomainMembership::inside) continue;

    auto value = functions_evaluate_in_domain(spec, *input, bindings, budget);
    if (!value) {
      // Only a truly undefined expression refutes totality. Other failures say nothing about the
      // function, so the probe is dropped and is not recorded for comparison.
      if (value.error().code == "undefined_expression") {
        totality = decision_refuted("The expression is undefined at an input in the declared domain.",
                                    write_json_box(UndefinedAtInput{*input, value.error()}));
      }
      continue;
    }

    auto in_codomain = domain_contains_value_exact(spec.codomain, *value, budget);
    if (!in_codomain) return std::unexpected(in_codomain.error());
    // An undecided membership leaves the decision as it was.
    if (*in_codomain == DomainMembership::outside) {
      codomain_inclusion = decision_refuted("A value lies outside the declared codomain.",
                                            write_json_box(ValueOutsideCodomain{*input, *value}));
    }

    // Compares the new probe with those already recorded, so each pair is met once. For x squared
    // on the whole line, 1 is recorded with value 1, and -1 then gives the same value and becomes
    // a counterexample.
    for (const PropertiesProbe& earlier : recorded) {
      auto inputs_order = functions_compare_exact(*input, earlier.input, budget);
      if (!inputs_order) return std::unexpected(inputs_order.error());
      // Two inputs disprove injectivity only if they are known to differ, so an undecided
      // comparison is passed over.
      if (*inputs_order == ExactComparison::equal || *inputs_order == ExactComparison::undecided) continue;
      auto values_order = functions_compare_exact(*value, earlier.value, budget);
      if (!values_order) return std::unexpected(values_order.error());
      if (*values_order == ExactComparison::equal) {
        counterexample = write_json_box(InputsOfOneValue{earlier.input, *input, *value});
      }
    }
    // Input and value are moved from here, so this has to stay the last use of both in the loop.
    recorded.push_back(PropertiesProbe{std::move(*input), std::move(*value)});
  }

  std::optional<RealDomain> range;
  Decision range_status = decision_unavailable(kPropertiesNoRangeDetail);
  // Set before the range step so that a counterexample still counts when that step is skipped or
  // fails.
  Decision injectivity = properties_injectivity_without_proof(counterexample, "An injectivity check is unavailable.");
  if (shape && expression_domain) {
    // Takes totality after the probes have had their chance to refute it.
    auto exact = functions_exact_range(ExactRangeContext{totality, spec}, *shape, *expression_domain, budget);
    if (!exact) {
      // A failed range procedure is not an error of the analysis: its message becomes the
      // explanation and the range stays empty.
      range_status = decision_unavailable(exact.error().message);
    } else {
      // A value already found outside the codomain is not overruled, and the containment check is
      // then not run at all.
      if (codomain_inclusion.outcome != "refuted") {
        auto contained = domain_contains_domain(exact->image, spec.codomain, budget);
        if (!contained) return std::unexpected(contained.error());
        // Any other answer leaves codomain inclusion unavailable, because not proving containment
        // does not disprove it.
        if (*contained == DomainInclusion::contained) {
          codomain_inclusion = decision_established("The established range is contained in the declared codomain.");
        }
      }
      // The counterexample is asked first, so monotonicity cannot replace a refutation that has a
      // witness.
      if (!counterexample && exact->strictly_monotone) {
        injectivity = decision_established("The admitted function is strictly monotone on this domain.");
      } else {
        injectivity = properties_injectivity_without_proof(counterexample,
                                                           "An injectivity proof is unavailable for this domain.");
      }
      range_status = decision_established("Exact image under the admitted function procedure.");
      // The image is moved out last because the containment check above still reads it.
      range = std::move(exact->image);
    }
  }

  // A last budget check before the result is handed out; if it fails, the decisions reached so far
  // are discarded and the error is returned.
  if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
  return FunctionProperties{.expression_domain = expression_domain,
                            .totality = std::move(totality),
                            .range = std::move(range),
                            .range_status = std::move(range_status),
                            .codomain_inclusion = std::move(codomain_inclusion),
                            .injectivity = std::move(injectivity)};
}

}  // namespace kelvra::core
