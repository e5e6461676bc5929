#pragma once

// Formulas evaluated in a finite interpretation: the interpretation is first
// validated against the signature, then terms and formulas are walked
// directly, one budget visit per term node, formula node and quantifier
// instance. Pure functions of their arguments and the budget.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/logic/formula.h"
#include "core/logic/interpretation.h"
#include "core/logic/results.h"

namespace kelvra::core::logic {

// A model a student can still read as a table: at most 16 objects with short
// labels, and a compact JSON text of at most 256 KiB.
inline constexpr std::size_t kLogicMaxDomainObjects = 16;
inline constexpr std::size_t kLogicMaxObjectLabelBytes = 64;
inline constexpr std::size_t kLogicMaxModelTextBytes = 262'144;

// Quantifier bindings during evaluation: binder id → object index.
using ModelEnvironment = std::map<std::string, ObjectIndex>;

// The signature's own check first, then domain, coverage of every declared
// symbol by exactly its role's map, denotations, extensions and tables in
// signature order, and last the size of the JSON text. The first fault wins.
MathOutcome<void> logic_validate_interpretation(const std::vector<Symbol>& signature,
                                                const Interpretation& interpretation);

// The last step of the validation on its own: the compact JSON text of the
// interpretation is at most 256 KiB.
MathOutcome<void> logic_check_model_text_size(const Interpretation& interpretation);

// The object a term denotes; a bound variable takes the environment's
// binding before the interpretation's free variables.
MathOutcome<ObjectIndex> logic_evaluate_term(const Term& term, const Interpretation& interpretation,
                                             const ModelEnvironment& environment, VisitBudget& budget);

// The truth value of a formula. `and`, `or` and `implies` stop after their
// left side when it decides; `iff` always evaluates both. The environment is
// restored to what it was before the call, also after a failure.
MathOutcome<bool> logic_evaluate_formula(const Formula& formula, const Interpretation& interpretation,
                                         ModelEnvironment& environment, VisitBudget& budget);

// Every premise and the goal (when there is one) checked against the
// signature, without parameters; the first fault is the answer.
MathOutcome<void> logic_check_argument_formulas(const std::vector<Formula>& premises,
                                                const std::optional<Formula>& goal,
                                                const std::vector<Symbol>& signature);

// Validates the interpretation, checks every premise and the goal against the
// signature, then evaluates them in order, each from an empty environment.
MathOutcome<ModelEvaluation> logic_evaluate_model(const std::vector<Formula>& premises,
                                                  const std::optional<Formula>& goal,
                                                  const std::vector<Symbol>& signature,
                                                  const Interpretation& interpretation, VisitBudget& budget);

}  // namespace kelvra::core::logic
