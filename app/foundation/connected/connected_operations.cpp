/*
 * Evaluates one algebra operation by turning the requested items and the context's assumptions
 * into rational forms, then passing them to a solver chosen by operation id.
 * evaluate_connected_operation is the entry: it builds the forms, folds assumptions into them
 * unless the operation weighs these itself, and dispatches to a helper that returns a JSON record.
 * A conclusion given as a saved record takes another path, which reruns the operation through
 * run_connected_operation. Failures travel as the error side of Result, and one computation budget
 * is passed along the whole path. The forms are mutable working state, so assumptions must be
 * folded in before a solver reads them.
 */
#include "app/foundation/connected/connected_operations.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <variant>

#include "app/foundation/connected/connected_helpers.h"
#include "app/group_links/references.h"
#include "core/algebra/both_sides.h"
#include "core/algebra/case_filter.h"
#include "core/algebra/identity.h"
#include "core/algebra/linear_system.h"
#include "core/algebra/rational_form_json.h"
#include "core/algebra/scalar_solve.h"
#include "core/algebra/solve_equation.h"
#include "core/algebra/solve_inequality.h"
#include "core/algebra/symbolic_cases.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/meaning.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/polynomial.h"
#include "core/rewrite.h"
#include "core/value_json/meaning_json.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {
namespace {

using core::RationalForm;

// Used both while the forms are built and in solve_relation, so the two refusals read the same.
constexpr std::string_view kOrderNeedsReals = "Order relations require real numbers.";

// Converts an engine outcome to the app's Result, so callers can test it and pass the error on
// with one pattern. The value is moved out, which is why the outcome is taken by value.
template <typename T>
Result<T> from_engine(core::MathOutcome<T> outcome) {
  if (!outcome) return std::unexpected(math_error_to_app_error(outcome.error()));
  return std::move(*outcome);
}

// The template cannot serve void, since there is no value to move out. As a non-template overload
// this one is preferred for a void outcome.
Result<void> from_engine(core::MathOutcome<void> outcome) {
  if (!outcome) return std::unexpected(math_error_to_app_error(outcome.error()));
  return {};
}

bool is_complex(const Context& context) { return context.domain == core::Domain::Complex; }

// The working forms of one operation. Checking assumptions may add conditions to the items, while
// the assumption forms themselves stay as built.
struct OperationForms {
  std::vector<RationalForm> items;
  std::vector<core::AssumptionForm> assumptions;
};

// Prepares every form before any solver runs. The order is domain check, call arguments, requested
// items, assumptions, and the first failure ends the build, so its error is the one reported.
Result<OperationForms> build_operation_forms(const ConnectedOperationContext& operation,
                                             core::ComputationBudget& budget) {
  const PreparedOperation& prepared = operation.prepared;
  if (is_complex(operation.context) && has_order_relation(prepared.requested, prepared.assumptions)) {
    return std::unexpected(invalid_request_error(kOrderNeedsReals));
  }
  // A call's argument must be defined wherever the call is: only the
  // argument's definedness conditions are kept.
  std::vector<core::Polynomial> call_conditions;
  // Take f(x) = 2 called as f(1/x): the result 2 no longer shows x, yet the call needs x to be
  // nonzero. The argument's form is dropped after its conditions are collected, and these are
  // handed on when the item forms are built.
  for (const core::Expr& argument : prepared.call_arguments) {
    auto form = from_engine(core::expr_to_rational_form(argument, budget));
    if (!form) return std::unexpected(form.error());
    if (auto added = from_engine(core::add_definedness_conditions(call_conditions, form->conditions)); !added) {
      return std::unexpected(added.error());
    }
  }
  OperationForms forms;
  auto items = connected_member_rational_forms(prepared.requested, budget, call_conditions);
  if (!items) return std::unexpected(items.error());
  forms.items = std::move(*items);
  auto assumptions = connected_assumption_forms(prepared.assumptions, budget);
  if (!assumptions) return std::unexpected(assumptions.error());
  forms.assumptions = std::move(*assumptions);
  return forms;
}

// Decides a constant assumption from the sign of its form compared with zero. For 5 > 0 the sign
// is 1 and "gt" holds; for sign 0, "ge" holds and "gt" does not. An unknown operator counts as not
// holding, so it leads to a refusal and never passes unnoticed.
bool constant_assumption_holds(int sign, std::string_view op) {
  if (op == "eq") return sign == 0;
  if (op == "ne") return sign != 0;
  if (op == "lt") return sign < 0;
  if (op == "le") return sign <= 0;
  if (op == "gt") return sign > 0;
  if (op == "ge") return sign >= 0;
  return false;
}

// A positive degree means the symbol occurs: a*x + 1 has degree 1 in x and 0 in b.
bool polynomial_mentions_symbol(const core::Polynomial& polynomial, std::string_view symbol) {
  return core::polynomial_degree_in(polynomial, symbol) > 0;
}

// Looks at the conditions as well as the fraction, because a symbol can be absent from the
// numerator and denominator and still restrict where the form is defined.
bool form_mentions_symbol(const RationalForm& form, std::string_view symbol) {
  return polynomial_mentions_symbol(form.numerator, symbol) || polynomial_mentions_symbol(form.denominator, symbol) ||
         std::ranges::any_of(form.conditions,
                             [&](const core::Polynomial& condition) { return polynomial_mentions_symbol(condition, symbol); });
}

nlohmann::json assumption_meanings(const PreparedOperation& prepared) {
  nlohmann::json list = nlohmann::json::array();
  for (const core::Meaning& meaning : prepared.assumptions) list.push_back(core::wire_write_meaning_value(meaning));
  return list;
}

// A cases record narrowed by the assumptions, which it then lists.
Result<nlohmann::json> with_admissible_domain(nlohmann::json record, const OperationForms& forms,
                                              const PreparedOperation& prepared, core::ComputationBudget& budget) {
  // The filter edits the record in place, and a failure returns before the assumptions are listed,
  // so a record that lists them has been narrowed by them.
  if (auto filtered = from_engine(core::filter_cases_by_assumptions(record, forms.assumptions, budget)); !filtered) {
    return std::unexpected(filtered.error());
  }
  record["assumptions"] = assumption_meanings(prepared);
  return record;
}

// The requested meaning with the form's expression in place of the one it
// was taken of.
core::Meaning rebuilt_on(const core::Meaning& meaning, core::Expr expression) {
  // Each alternative of Meaning needs a branch here, because one without a branch would run off
  // the end of the lambda with no value returned. Only the matching branch is compiled for each
  // type, so the expression is moved once.
  return std::visit(
      [&](const auto& item) -> core::Meaning {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, core::item::Expression>) return core::item::Expression{std::move(expression)};
        // The right side becomes 0, so the expression has to stand for the whole relation gathered
        // on one side: x + 1 = 3 comes back as x - 2 = 0 with the operator kept.
        if constexpr (std::is_same_v<Item, core::item::Relation>) {
          return core::item::Relation{item.op, std::move(expression), core::make_integer(0)};
        }
        if constexpr (std::is_same_v<Item, core::item::FunctionDefinition>) {
          return core::item::FunctionDefinition{item.function, item.argument, std::move(expression)};
        }
        if constexpr (std::is_same_v<Item, core::item::ScalarDefinition>) {
          return core::item::ScalarDefinition{item.symbol, std::move(expression)};
        }
      },
      meaning);
}

// Writes two views of the item. "meaning" and "notation" describe it rebuilt from the normalised
// form, while the "resolved" pair describes the requested item before that. The "resolved" keys
// and "notation" are among those strip_result_presentation drops, but "meaning" is kept and counts
// when results are compared.
nlohmann::json normalised_record(const core::Meaning& requested, const RationalForm& form) {
  nlohmann::json record = core::rational_form_to_json(form);
  const core::Meaning rebuilt = rebuilt_on(requested, core::rational_form_to_expr(form));
  record["meaning"] = std::move(*write_connected_item_meaning(rebuilt));
  record["notation"] = core::scalar_item_latex(rebuilt);
  record["resolvedMeaning"] = core::wire_write_meaning_value(requested);
  record["resolvedNotation"] = core::scalar_item_latex(requested);
  return record;
}

// Substitutes an exact rational for the target and normalises again. Symbols other than the target
// stay, so the answer need not be a number. A missing or unreadable "value" argument is refused as
// invalid data.
Result<nlohmann::json> evaluate_at_value(const ConnectedOperationContext& operation, const RationalForm& form,
                                         core::ComputationBudget& budget) {
  auto target = resolve_operation_target(operation.prepared.requested.front(), operation.context.symbols,
                                         core::json_text_member(operation.arguments, "targetSymbolId"));
  if (!target) return std::unexpected(target.error());
  const nlohmann::json* written = core::json_member(operation.arguments, "value");
  if (written == nullptr) return std::unexpected(invalid_data_error());
  auto value = core::wire_read_rational_struct_value(*written);
  if (!value) return std::unexpected(invalid_data_error());
  const core::Expr point = core::make_rational(*value);
  auto evaluated =
      from_engine(core::expr_to_rational_form(core::expr_substitute_symbol(core::rational_form_to_expr(form), *target, point), budget));
  if (!evaluated) return std::unexpected(evaluated.error());
  // Substituting into the fraction alone would lose conditions it does not show, so each one is
  // evaluated at the point too. With the condition x - 1, the point 3 gives 2 and the point 1
  // gives 0. The numerator is enough, since a polynomial taken at a rational point can only gain a
  // nonzero constant denominator.
  for (const core::Polynomial& condition : form.conditions) {
    auto at_point = from_engine(
        core::expr_to_rational_form(core::expr_substitute_symbol(core::polynomial_to_expr(condition), *target, point), budget));
    if (!at_point) return std::unexpected(at_point.error());
    if (auto added = from_engine(core::add_definedness_condition(evaluated->conditions, at_point->numerator)); !added) {
      return std::unexpected(added.error());
    }
  }
  nlohmann::json record = core::rational_form_to_json(*evaluated);
  // Records the symbol by its resolved id, even when the request named it by display name,
  // together with the value used.
  record["argument"] = core::json_object_of("symbolId", *target, "value", core::wire_write_rational_value(*value));
  return record;
}

// Serves both factoring and completing the square. It solves numerator = 0 for the target and
// takes the rewritten text from the solver's analysis, not the solutions.
Result<nlohmann::json> polynomial_form(const ConnectedOperationContext& operation, const RationalForm& form,
                                       core::ComputationBudget& budget) {
  auto target = resolve_operation_target(operation.prepared.requested.front(), operation.context.symbols,
                                         core::json_text_member(operation.arguments, "targetSymbolId"));
  if (!target) return std::unexpected(target.error());
  // The denominator has to be exactly 1. One that contains a symbol has no constant value and is
  // refused, and so is a constant such as 2.
  const auto denominator = core::polynomial_constant_value(form.denominator);
  if (!denominator || *denominator != core::rational_from_integer(1)) {
    return std::unexpected(invalid_request_error("This form requires a polynomial."));
  }
  const core::ScalarItem numerator{core::item::Expression{core::polynomial_to_expr(form.numerator)}};
  auto solved = from_engine(core::scalar_solve_equation(numerator, *target, core::ScalarContext{},
                                                        operation.context.domain, std::nullopt, budget.steps));
  if (!solved) return std::unexpected(solved.error());
  const core::Forms& forms = solved->analysis.forms;
  const bool factor = operation.operation_id == "factor";
  // Binds to one of two optional texts inside solved, so solved must outlive it. An absent text
  // means the solver found no such form, and the message depends on which one was asked for.
  const std::optional<std::string>& text = factor ? forms.factored : forms.completed_square;
  if (!text) {
    return std::unexpected(invalid_request_error(factor ? "This factor form is unavailable in the chosen domain."
                                                        : "Completing the square requires a quadratic."));
  }
  // The notation comes from the numerator alone, so the conditions are written beside it to keep
  // the excluded points with the result.
  return core::json_object_of("conditions", core::polynomials_to_json(form.conditions), "kind", "form", "notation",
                              *text);
}

// Handles a conclusion written as mathematics; one given as a JSON object has already gone to
// recheck_result. The conclusion is converted before the requested item's kind is looked at, so a
// conversion error is reported ahead of the refusal for relations.
Result<nlohmann::json> compare_with_conclusion(const ConnectedOperationContext& operation, const RationalForm& form,
                                               core::ComputationBudget& budget) {
  const auto conclusion = operation.prepared.arguments.find("conclusion");
  if (conclusion == operation.prepared.arguments.end()) {
    return std::unexpected(invalid_request_error("Supply an expression to compare."));
  }
  auto proposed = from_engine(core::expr_to_rational_form(conclusion->second, budget));
  if (!proposed) return std::unexpected(proposed.error());
  if (std::holds_alternative<core::item::Relation>(operation.prepared.requested.front())) {
    return std::unexpected(invalid_request_error("Compare equation solution sets by saving a solve result."));
  }
  return from_engine(core::check_polynomial_identity(form, *proposed, budget));
}

// Picks a solver from the operation, the relation's operator, the domain and whether assumptions
// exist. The dispatcher leaves the assumptions untouched for this function, because the sign
// solver takes them as an argument.
Result<nlohmann::json> solve_relation(const ConnectedOperationContext& operation, const OperationForms& forms,
                                      core::ComputationBudget& budget) {
  const auto* relation = std::get_if<core::item::Relation>(&operation.prepared.requested.front());
  if (relation == nullptr) return std::unexpected(invalid_request_error("Select an equation or inequality."));
  auto target = resolve_operation_target(operation.prepared.requested.front(), operation.context.symbols,
                                         core::json_text_member(operation.arguments, "targetSymbolId"));
  if (!target) return std::unexpected(target.error());
  const RationalForm& form = forms.items.front();
  const bool complex = is_complex(operation.context);
  // An equation sent to "solve_inequality" also takes the sign route, with "eq" as its operator.
  // This route is closed in the complex domain.
  if (operation.operation_id == "solve_inequality" || relation->op != "eq") {
    if (complex) return std::unexpected(invalid_request_error(kOrderNeedsReals));
    return from_engine(core::solve_inequality_by_signs(form, relation->op, *target, forms.assumptions, budget));
  }
  // Without assumptions the exact solver is enough. With them, a real equation goes to the sign
  // solver, which receives them whole: for x^2 = 4 with x > 0, the order condition could not be
  // expressed as a definedness condition.
  if (forms.assumptions.empty()) return from_engine(core::solve_equation_exact(form, *target, complex, budget));
  if (!complex) return from_engine(core::solve_inequality_by_signs(form, "eq", *target, forms.assumptions, budget));
  // In the complex domain assumptions are either checked as constants or added as nonzero
  // conditions. That changes the form, so a copy is used because the caller's forms are const
  // here.
  RationalForm constrained = form;
  if (auto checked = check_operation_assumptions(std::span(&constrained, 1), forms.assumptions, budget); !checked) {
    return std::unexpected(checked.error());
  }
  return from_engine(core::solve_equation_exact(constrained, *target, complex, budget));
}

// Solves for the target while other symbols remain as parameters, giving a record of cases. In a*x
// = b with target x, the cases depend on a and b, and the assumptions then narrow them.
Result<nlohmann::json> solve_in_parameters(const ConnectedOperationContext& operation, const OperationForms& forms,
                                           core::ComputationBudget& budget) {
  const auto* relation = std::get_if<core::item::Relation>(&operation.prepared.requested.front());
  if (relation == nullptr || relation->op != "eq") {
    return std::unexpected(invalid_request_error("Select a polynomial equation."));
  }
  auto target = resolve_operation_target(operation.prepared.requested.front(), operation.context.symbols,
                                         core::json_text_member(operation.arguments, "targetSymbolId"));
  if (!target) return std::unexpected(target.error());
  const bool complex = is_complex(operation.context);
  auto record = from_engine(core::solve_symbolic_linear(forms.items.front(), *target, complex, budget));
  if (!record) return record;
  for (const core::AssumptionForm& assumption : forms.assumptions) {
    // Assumptions filter cases over the parameters, so one that involves the unknown has no place
    // here: a > 0 is accepted for a*x = b, x > 0 is refused. This test follows the solve, so a
    // solver error is reported first.
    if (form_mentions_symbol(assumption.form, *target)) {
      return std::unexpected(
          new_app_error("constraint_unavailable", "Symbolic linear cases require parameter-only assumptions."));
    }
    if (complex && assumption.op != "eq" && assumption.op != "ne") {
      return std::unexpected(invalid_request_error("Order assumptions require real numbers."));
    }
  }
  return with_admissible_domain(std::move(*record), forms, operation.prepared, budget);
}

// A scalar definition is reduced to its value, since the symbol being defined plays no part in the
// transformation. The final std::get throws for a kind not handled above it, so a new kind of
// meaning needs its own line.
core::ScalarItem as_scalar_item(const core::Meaning& meaning) {
  if (const auto* relation = std::get_if<core::item::Relation>(&meaning)) return *relation;
  if (const auto* function = std::get_if<core::item::FunctionDefinition>(&meaning)) return *function;
  if (const auto* expression = std::get_if<core::item::Expression>(&meaning)) return *expression;
  return core::item::Expression{std::get<core::item::ScalarDefinition>(meaning).value};
}

// The operation id is passed on to tell the engine whether to add, multiply or divide. Assumptions
// are applied at the end by narrowing the record, which is why the dispatcher skips its own check
// for these ids.
Result<nlohmann::json> transform_both_sides(const ConnectedOperationContext& operation, const OperationForms& forms,
                                            core::ComputationBudget& budget) {
  const auto term = operation.prepared.arguments.find("term");
  if (term == operation.prepared.arguments.end()) {
    return std::unexpected(invalid_request_error("Supply an expression for the transformation."));
  }
  auto record = from_engine(core::apply_to_both_sides(as_scalar_item(operation.prepared.requested.front()),
                                                      operation.operation_id, term->second, budget));
  if (!record) return record;
  // Starts from the conditions of the original item and appends those the transformation reports.
  // Replacing the member with either list alone would lose restrictions.
  nlohmann::json conditions = core::polynomials_to_json(forms.items.front().conditions);
  // This points into the record, so its entries have to be copied out before the "conditions"
  // member is overwritten. A missing or non-array member adds nothing.
  if (const nlohmann::json* own = core::json_member(*record, "conditions"); own != nullptr && own->is_array()) {
    for (const nlohmann::json& condition : *own) conditions.push_back(condition);
  }
  (*record)["conditions"] = std::move(conditions);
  return with_admissible_domain(std::move(*record), forms, operation.prepared, budget);
}

// Called before the dispatcher's single-item check and its assumption check, so it folds the
// assumptions into every equation itself.
Result<nlohmann::json> solve_system(const ConnectedOperationContext& operation, OperationForms& forms,
                                    core::ComputationBudget& budget) {
  if (auto checked = check_operation_assumptions(forms.items, forms.assumptions, budget); !checked) {
    return std::unexpected(checked.error());
  }
  // The equations come from the prepared items; the saved system supplies the unknowns to solve
  // for. A malformed reference is invalid data, while a well-formed one that matches no system is
  // an invalid request.
  auto reference = core::read_json_value<SystemRef>(operation.request.system);
  if (!reference) return std::unexpected(invalid_data_error());
  const System* system = find_ref_pair(operation.workspace.systems, *reference);
  if (system == nullptr) return std::unexpected(invalid_request_error("Choose a system."));
  return from_engine(core::solve_linear_system(forms.items, system->unknowns, is_complex(operation.context), budget));
}

// The saved operations a result record may come from.
constexpr std::array<std::string_view, 7> kRecheckableOperations = {
    "solve", "expand", "resolve", "evaluate", "simplify", "solve_system", "solve_inequality"};

// The conclusion is a saved result: the operation that made it runs again on
// the same inputs and the two results are compared without their
// presentation.
Result<nlohmann::json> recheck_result(const ConnectedOperationContext& operation, const nlohmann::json& proposed,
                                      core::ComputationBudget& budget) {
  // An explicit "recheckOperation" wins, then a request with a system implies "solve_system", and
  // otherwise "resolve" is assumed.
  std::string rerun = "resolve";
  if (const std::string* named = core::json_text_member(operation.arguments, "recheckOperation")) {
    rerun = *named;
  } else if (!operation.request.system->is_null()) {
    rerun = "solve_system";
  }
  // Neither "compare" nor "check_identity" is in the list, so a recheck cannot start another
  // recheck and the nesting stops at one level.
  if (std::ranges::find(kRecheckableOperations, rerun) == kRecheckableOperations.end()) {
    return std::unexpected(invalid_request_error("Choose an evaluated result to recheck."));
  }
  // Works on a copy because the original request is borrowed. The conclusion is removed so that
  // the rerun gets the inputs without the result under test, and the same budget pays for both
  // runs.
  ConnectedOperationRequest request = operation.request;
  request.operation = core::json_object_of("id", rerun, "version", 1);
  if (request.arguments->is_object()) request.arguments->erase("conclusion");
  auto inner = run_connected_operation(operation.workspace, request, budget);
  if (!inner) return std::unexpected(inner.error());
  // A rerun can succeed and still carry no result. That is reported as its own error, not as an
  // unequal comparison.
  if (!inner->result || (*inner->result)->is_null()) {
    return std::unexpected(
        new_app_error("check_unavailable", "The selected result cannot be recomputed with these inputs."));
  }
  // Refers into inner, which must stay alive until the record is built. Both results are returned
  // whole; only the comparison uses stripped copies.
  const nlohmann::json& expected = **inner->result;
  const bool equal = core::json_strictly_equal(strip_result_presentation(expected), strip_result_presentation(proposed));
  return core::json_object_of("equal", equal, "expected", expected, "kind", "resultCheck", "proposed", proposed);
}

// Names the operations that read the assumptions in their own way, so folding them in beforehand
// would refuse cases they can handle, such as x > 0 on a real equation. The suffix test covers the
// add, multiply and divide variants.
bool treats_assumptions_itself(std::string_view id) {
  return id == "solve" || id == "solve_inequality" || id == "solve_symbolic_linear" || id.ends_with("both_sides");
}

}  // namespace

// Changes the forms in place, so after a failure some may already hold extra conditions and should
// be discarded. With no assumptions it succeeds and leaves them as they are.
Result<void> check_operation_assumptions(std::span<RationalForm> forms,
                                         std::span<const core::AssumptionForm> assumptions,
                                         core::ComputationBudget& budget) {
  for (const core::AssumptionForm& assumption : assumptions) {
    // Both parts must be free of symbols for the assumption to be decided now. Once x has the
    // value 5, x > 0 is the constant 5 > 0 and adds nothing to the forms.
    const bool constant = core::polynomial_constant_value(assumption.form.numerator).has_value() &&
                          core::polynomial_constant_value(assumption.form.denominator).has_value();
    if (constant) {
      auto value = from_engine(core::rational_form_constant_value(assumption.form));
      if (!value) return std::unexpected(value.error());
      const int sign = *value ? core::rational_sign(**value) : 0;
      if (!constant_assumption_holds(sign, assumption.op)) {
        return std::unexpected(new_app_error("inconsistent_context", "These values make an explicit assumption false."));
      }
    } else if (assumption.op != "ne") {
      return std::unexpected(new_app_error(
          "constraint_unavailable", "This operation needs an evaluated assumption or a polynomial nonzero condition."));
    } else {
      // A quotient is nonzero where its numerator is nonzero and the quotient is defined. For x/y
      // != 0 the numerator x joins every form, along with whatever conditions the assumption's own
      // form carries.
      for (RationalForm& form : forms) {
        if (auto added = from_engine(core::add_definedness_condition(form.conditions, assumption.form.numerator)); !added) {
          return added;
        }
        if (auto added = from_engine(core::add_definedness_conditions(form.conditions, assumption.form.conditions));
            !added) {
          return added;
        }
      }
    }
    if (auto charged = from_engine(core::check_computation_budget(budget, 1)); !charged) return charged;
  }
  return {};
}

// Callers rely on getting an id back even when the request gave a display name, because
// substitution and solving use the returned text as the symbol.
Result<std::string> resolve_operation_target(const core::Meaning& requested,
                                             const std::vector<ContextSymbol>& symbols, const std::string* target) {
  if (target == nullptr) {
    return std::unexpected(new_app_error("needs_context", "Choose the target symbol for this operation."));
  }
  // The function's argument is tried before the context's symbols, so inside f(x) the name x means
  // that argument even if the context has a scalar of the same name.
  if (const auto* function = std::get_if<core::item::FunctionDefinition>(&requested);
      function != nullptr && (*target == function->argument || *target == core::symbol_display_name(function->argument))) {
    return function->argument;
  }
  // The first entry matching by id or by name wins, so list order decides between two candidates.
  // Symbols with another role are passed over even when the name fits.
  const auto symbol = std::ranges::find_if(symbols, [&](const ContextSymbol& entry) {
    return (entry.id == *target || entry.name == *target) && entry.role == "scalar";
  });
  if (symbol == symbols.end()) return std::unexpected(invalid_request_error("Choose a scalar target from this group."));
  return symbol->id;
}

// Removes keys at the top level only; the same names deeper in the record still count in a
// comparison. Absent keys are ignored, and a value that is not an object comes back unchanged.
nlohmann::json strip_result_presentation(const nlohmann::json& value) {
  nlohmann::json copy = value;
  if (copy.is_object()) {
    for (std::string_view key :
         {"verification", "rowOperations", "reducedMatrix", "notation", "resolvedMeaning", "resolvedNotation", "method"}) {
      copy.erase(std::string(key));
    }
  }
  return copy;
}

// The order of checks decides which error the caller sees: conversion failures come before an
// empty selection, and that before the wrong number of items.
Result<nlohmann::json> evaluate_connected_operation(const ConnectedOperationContext& operation,
                                                    core::ComputationBudget& budget) {
  const std::string_view id = operation.operation_id;
  // Tested before the forms are built, because a recheck compares saved records and needs no forms
  // of its own. A conclusion that is not an object continues to compare_with_conclusion.
  if (id == "compare" || id == "check_identity") {
    if (const nlohmann::json* conclusion = core::json_member(operation.arguments, "conclusion");
        conclusion != nullptr && conclusion->is_object()) {
      return recheck_result(operation, *conclusion, budget);
    }
  }
  auto forms = build_operation_forms(operation, budget);
  if (!forms) return std::unexpected(forms.error());
  if (operation.prepared.requested.empty()) return std::unexpected(invalid_request_error("Select mathematics to calculate."));
  // Has to come before the size check, since a system normally has several equations.
  if (id == "solve_system") return solve_system(operation, *forms, budget);
  if (operation.prepared.requested.size() != 1) {
    return std::unexpected(invalid_request_error("Choose one item for this operation."));
  }
  // A reference, not a copy: conditions added by the assumption check below also show up in forms,
  // which some of the later helpers receive whole.
  RationalForm& form = forms->items.front();
  if (!treats_assumptions_itself(id)) {
    if (auto checked = check_operation_assumptions(std::span(&form, 1), forms->assumptions, budget); !checked) {
      return std::unexpected(checked.error());
    }
  }
  // These four ids share one result: the normalised form with its conditions.
  if (id == "resolve" || id == "explain" || id == "expand" || id == "simplify") {
    return normalised_record(operation.prepared.requested.front(), form);
  }
  if (id == "evaluate") return evaluate_at_value(operation, form, budget);
  if (id == "factor" || id == "complete_square") return polynomial_form(operation, form, budget);
  if (id == "compare" || id == "check_identity") return compare_with_conclusion(operation, form, budget);
  if (id == "solve" || id == "solve_inequality") return solve_relation(operation, *forms, budget);
  if (id == "solve_symbolic_linear") return solve_in_parameters(operation, *forms, budget);
  if (id == "add_both_sides" || id == "multiply_both_sides" || id == "divide_both_sides") {
    return transform_both_sides(operation, *forms, budget);
  }
  // Reached only by an id that no branch above accepts, after the forms have been built and the
  // assumptions checked.
  return std::unexpected(invalid_request_error("This operation is unavailable."));
}

}  // namespace kelvra::app
