/*
 * Reads integer items, resolves their inputs to values and runs integer operations on them. An
 * operation goes from the item to its specification and recorded context, then to the resolved
 * values and the dispatcher, and the answer is returned with the inputs it was based on. An input
 * that can't be resolved is kept as an error record among the values, while a bad item, context or
 * request ends the run. The two public runners share one path and differ in who supplies the
 * captured inputs and in the form of the result.
 */
#include "app/foundation/integers/investigations.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_inputs.h"
#include "app/group_links/scalar_bindings.h"
#include "app/identity/integers.h"
#include "app/json/command_arguments.h"
#include "core/integers/integer_dispatcher.h"
#include "core/integers/integer_text.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/meaning.h"

namespace kelvra::app {

namespace {

core::MathOutcome<mpz_class> integer_input_missing(std::string message) {
  return std::unexpected(core::MathError{"missing_input", std::move(message)});
}

// A linked input's value, in the order the checks are made.
core::MathOutcome<mpz_class> linked_integer_input(const IntegerContext& context, bool group_removed,
                                                  const std::optional<Result<core::FunctionBindings>>& group,
                                                  const binding::Scalar& scalar) {
  // A removed group is reported before anything else, since the other messages would point the
  // user at a scope or letter that is no longer there to mend.
  if (group_removed) return integer_input_missing("The linked shared group was removed.");
  // The group's own failure becomes this input's missing_input message, so a reader sees why the
  // link gives no value.
  if (group && !*group) return integer_input_missing(group->error().message);
  if (!context.scalar_scope || !group) return integer_input_missing("The linked scope is absent.");
  const auto entry = (*group)->find(scalar.symbol_id);
  if (entry == (*group)->end()) return integer_input_missing("The linked value is unset.");
  // A linked letter may hold something other than a number, or a fraction such as 1/2; both are
  // refused as integer_required, unlike an unset letter, which is missing_input.
  const auto* rational = std::get_if<core::function_expr::Rational>(&entry->second.variant());
  if (rational == nullptr || rational->value.denominator() != 1) {
    return std::unexpected(core::MathError{"integer_required", "The linked value is not an exact integer."});
  }
  return core::require_integer_value(rational->value.numerator().get_str());
}

// An input without a value is reported as missing, while text that is present but not an integer
// gets the integer reader's own error.
core::MathOutcome<mpz_class> typed_integer_input(const binding::Local& local) {
  if (!local.value) return integer_input_missing("This input has no value.");
  return core::require_integer_value(*local.value);
}

}  // namespace

const nlohmann::json& integer_family_value() {
  // Built once on first use and returned by reference. Readers compare it strictly, so changing
  // the id or version here makes stored items with the old value unreadable.
  static const nlohmann::json value = {{"id", kIntegerFamilyId}, {"version", 1}};
  return value;
}

const nlohmann::json& integer_profile_value() {
  static const nlohmann::json value = {{"id", kIntegerNumberTheoryProfileId}, {"version", 1}};
  return value;
}

// The name's length is counted in bytes, so letters outside ASCII use up more than one of the
// allowance.
Result<void> validate_integer_specification(const IntegerSpecification& specification) {
  if (specification.kind != kIntegerInvestigationKind || specification.name.empty() ||
      specification.name.size() > kIntegerInvestigationNameMaxBytes || specification.inputs.empty() ||
      specification.inputs.size() > kIntegerInputsMax) {
    return std::unexpected(invalid_request_error("Name this investigation and supply one to sixteen inputs."));
  }
  // The sets hold views into the specification's own strings, which outlive them here, so no text
  // is copied.
  std::set<std::string_view> names;
  std::set<std::string_view> ids;
  for (const NamedInput& input : specification.inputs) {
    if (!core::is_valid_input_name(input.name) || !names.insert(input.name).second || !ids.insert(input.id).second) {
      return std::unexpected(invalid_request_error("Use distinct input identities and valid unique names."));
    }
  }
  return {};
}

// The family is checked before the payload is read, so an item of another family or version
// answers family_unavailable and is not reported as damaged data.
Result<IntegerSpecification> read_integer_item_specification(const Item& item) {
  if (!item.meaning) return std::unexpected(invalid_request_error("Review the integer's meaning."));
  if (!core::json_strictly_equal(core::json_member_or_null(*item.meaning, "family"), integer_family_value())) {
    return std::unexpected(new_app_error("family_unavailable", "This integer needs a compatible family reader."));
  }
  auto specification = core::read_json_value<IntegerSpecification>(core::json_member_or_null(*item.meaning, "payload"));
  if (!specification) return std::unexpected(invalid_data_error());
  // A payload that parses can still break the rules on names and count, so a specification from
  // this function has passed both tests and callers need not repeat them.
  if (auto valid = validate_integer_specification(*specification); !valid) return std::unexpected(valid.error());
  return std::move(*specification);
}

// The answered pointer leads into the workspace's own list and holds only while that list is
// unchanged.
Result<const IntegerContext*> find_integer_item_context(const MathDocumentState& workspace, const Item& item) {
  if (item.context_version_id) {
    for (const IntegerContext& context : workspace.integer_contexts) {
      // The id alone is not enough: the context must also share the item's notebook and scope. An
      // item without a context id matches nothing and gets the error below.
      if (context.id == *item.context_version_id && context.notebook_id == item.notebook_id &&
          context.scope_id == item.scope_id) {
        return &context;
      }
    }
  }
  return std::unexpected(invalid_request_error("This integer's recorded context is unavailable."));
}

Result<IntegerInputValues> resolve_integer_input_values(const MathDocumentState& workspace,
                                                        const IntegerContext& context,
                                                        core::ComputationBudget& budget) {
  if (!core::json_strictly_equal(context.profile, integer_profile_value())) {
    return std::unexpected(invalid_request_error("This integer profile needs a compatible reader."));
  }
  // One evaluation of the group serves every linked input.
  std::optional<Result<core::FunctionBindings>> group;
  // A failure here is kept and not returned. Each linked input then reports it for itself, while
  // typed inputs still get their values.
  if (context.scalar_scope) group = resolve_scalar_binding(workspace, *context.scalar_scope, budget);
  const bool group_removed = context_marked_group_removed(workspace, context.id);
  IntegerInputValues values;
  for (const InputBinding& binding : context.bindings) {
    // The visitor goes through the binding's std::variant base. Both branches must give the same
    // outcome type, as std::visit requires, so a new kind of binding needs a branch that returns
    // it too.
    const auto value = std::visit(
        [&](const auto& bound) {
          if constexpr (std::is_same_v<std::decay_t<decltype(bound)>, binding::Local>) {
            return typed_integer_input(bound);
          } else {
            return linked_integer_input(context, group_removed, group, bound);
          }
        },
        static_cast<const std::variant<binding::Local, binding::Scalar>&>(binding.binding));
    // Values and errors are both written as records. With x typed as 3 and y left empty, the map
    // holds 3 for x and a missing_input record for y, and the resolving itself succeeds.
    values.insert_or_assign(binding.input_id, core::wire_write_integer_value_record(value));
  }
  return values;
}

Result<nlohmann::json> load_integer_item_context(const MathDocumentState& workspace, const ItemRequest& request) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_integer_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  // The snapshot describes the item's context as recorded and does not need the operation's
  // resolved values, so it can also be made without running anything.
  return write_linked_inputs_snapshot(workspace, **item, wire_write_integer_context_value(**context),
                                      (*context)->scalar_scope, integer_profile_value());
}

namespace {

// The operation, with the request's captured context when the caller has
// made it already, its result in the form asked for.
Result<ItemOperationAnswer> run_integer_operation_with(const MathDocumentState& workspace,
                                                       const ItemRequest& request, core::ComputationBudget& budget,
                                                       std::optional<InvestigationInputs> captured,
                                                       core::IntegerRecordForm form) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  // A stored diagnostic normally ends the run. The removed-group mark is let through so that typed
  // inputs can still be used, while the linked ones report the removal through their own records.
  if ((*item)->interpretation_diagnostic && !item_marked_group_removed(**item)) {
    return std::unexpected(*(*item)->interpretation_diagnostic);
  }
  // The specification is read only to make sure it is valid; the dispatcher works from the values,
  // which are keyed by input id.
  if (auto specification = read_integer_item_specification(**item); !specification) {
    return std::unexpected(std::move(specification.error()));
  }
  auto context = find_integer_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto values = resolve_integer_input_values(workspace, **context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // The context id the request names is compared only after the inputs are resolved, so an error
  // in resolving them is reported first.
  if (auto named = check_requested_context_id(request, (*context)->id); !named) {
    return std::unexpected(std::move(named.error()));
  }
  auto operation = require_item_operation(request);
  if (!operation) return std::unexpected(std::move(operation.error()));
  auto result = core::integers_dispatch_operation(*values, *operation, request.integer_arguments, budget, form);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  // Charges nothing more but tests the budget once again, so a result finished after the budget
  // ran out is not returned.
  if (auto checked = core::check_computation_budget(budget, 0); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  // The inputs are captured only once the operation has succeeded, which spares the work for a
  // failed run. A caller that already has them passes them in and skips this step.
  if (!captured) {
    auto inputs = load_integer_item_context(workspace, request);
    if (!inputs) return std::unexpected(std::move(inputs.error()));
    captured.emplace(InvestigationInputs{.value = std::move(*inputs), .text = {}});
  }
  // The size is checked on the complete answer, request and captured inputs included, so a small
  // result can still be refused when the request around it is large.
  return check_operation_answer_size(ItemOperationAnswer{.request = request,
                                                         .inputs = std::move(*captured),
                                                         .operation = std::move(*operation),
                                                         .profile_id = kIntegerNumberTheoryProfileId,
                                                         .result = std::move(*result)},
                                     kIntegerResultLimitMessage);
}

}  // namespace

Result<ItemOperationAnswer> run_integer_operation(const MathDocumentState& workspace, const ItemRequest& request,
                                                  core::ComputationBudget& budget) {
  return run_integer_operation_with(workspace, request, budget, std::nullopt, core::IntegerRecordForm::Value);
}

// The given inputs go into the answer as they are and are not compared with the context; the
// calculation resolves its own values. The caller must have captured them for this same request
// and workspace, or the answer would show inputs it was not computed from.
Result<ItemOperationAnswer> run_integer_operation_on_inputs(const MathDocumentState& workspace,
                                                            const ItemRequest& request, InvestigationInputs inputs,
                                                            core::ComputationBudget& budget) {
  return run_integer_operation_with(workspace, request, budget, std::move(inputs),
                                    core::IntegerRecordForm::PrintedText);
}

// Answers false whenever the item or its context can't be found, so the caller takes its ordinary
// path and meets the real error there.
bool integer_operation_runs_short(const MathDocumentState& workspace, const ItemRequest& request) {
  if (request.operation != "integer_euclid") return false;
  auto item = find_document_item(workspace, request);
  if (!item) return false;
  auto context = find_integer_item_context(workspace, **item);
  // A linked group is evaluated whole, whichever inputs it binds.
  if (!context || (*context)->scalar_scope) return false;
  // Lengths are in bytes with any sign included. An input without a value counts as short, since
  // there is nothing to compute with, and a linked input does not.
  return std::ranges::all_of((*context)->bindings, [](const InputBinding& binding) {
    const auto* local = std::get_if<binding::Local>(&binding.binding);
    return local != nullptr && (!local->value || local->value->size() <= kShortEuclidValueBytes);
  });
}

// Follows the specification's order, not that of the bindings. With x set to 12, y unset and l
// linked, the text is x=12,\quad y=?,\quad l=\text{linked}.
std::string integer_inputs_latex(const IntegerSpecification& specification, const IntegerContext& context) {
  std::string latex;
  for (const NamedInput& input : specification.inputs) {
    if (!latex.empty()) latex += ",\\quad ";
    // An underscore would start a subscript in LaTeX, so n_1 is written n\_1.
    for (const char c : input.name) {
      if (c == '_') {
        latex += "\\_";
      } else {
        latex += c;
      }
    }
    latex += '=';
    // The question mark stays when the input has no binding as well as when its local binding
    // holds no value.
    std::string shown = "?";
    for (const InputBinding& binding : context.bindings) {
      if (binding.input_id != input.id) continue;
      if (std::holds_alternative<binding::Scalar>(binding.binding)) {
        shown = "\\text{linked}";
      } else if (const auto& local = std::get<binding::Local>(binding.binding); local.value) {
        shown = *local.value;
      }
      break;
    }
    latex += shown;
  }
  return latex;
}

// The texts tell a caller which arguments to send, so they have to change together with what the
// dispatcher reads.
nlohmann::json describe_integer_operation_arguments(std::string_view operation) {
  if (operation == "integer_division" || operation == "integer_divisibility" || operation == "integer_euclid") {
    // The role of b turns round between operations: with a = 3 and b = 12, division takes 3 by 12,
    // while divisibility asks whether 3 divides 12.
    return {{"a", "first input ID"}, {"b", "second input ID; divisor for division, dividend for divisibility"}};
  }
  if (operation == "integer_residue" || operation == "integer_inverse") {
    return {{"a", "input ID"}, {"m", "modulus input ID"}};
  }
  if (operation == "integer_modular") {
    return {{"a", "input ID"},
            {"b", "second input ID except power"},
            {"m", "modulus input ID"},
            {"mode", "add, subtract, multiply or power"},
            {"exponent", "decimal string for power"}};
  }
  if (operation == "integer_divisors") {
    return {{"n", "single input ID; omit when supplying a,b for common divisors"},
            {"a", "optional first input ID"},
            {"b", "optional second input ID"},
            {"offset", "nonnegative decimal string"},
            {"count", "0..256 integer"}};
  }
  if (operation == "integer_primality" || operation == "integer_factorisation") return {{"n", "input ID"}};
  if (operation == "integer_multiples") {
    return {{"n", "input ID"}, {"start", "signed decimal multiplier"}, {"count", "0..256 integer"}};
  }
  if (operation == "integer_linear_congruence") {
    return {{"a", "coefficient input ID"},
            {"b", "right side input ID"},
            {"m", "modulus input ID"},
            {"offset", "nonnegative decimal string"},
            {"count", "0..256 integer"}};
  }
  // Every name not matched above ends here, an unknown one included, so a new operation needs its
  // own branch before this line or it is described as a claim.
  return {{"claim",
           "tagged concrete integer claim: division, divisibility, factorProduct, primeFactorisation, gcd, lcm, "
           "bezout, congruence, inverse or linearCongruenceSolutions; operands are captured input IDs"}};
}

}  // namespace kelvra::app
