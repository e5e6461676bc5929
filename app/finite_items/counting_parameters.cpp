/*
 * Turns a counting context's bindings into the value records the engine takes. The profile is
 * checked first, then the linked group is resolved once, and then each binding goes through the
 * typed or the linked reader. Both readers end in the engine's nonnegative integer parser, and
 * their failures become records in the answer, so one bad parameter does not stop the others.
 */
#include "app/finite_items/counting_parameters.h"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/finite_items/counting_item.h"
#include "app/group_links/linked_inputs.h"
#include "app/group_links/scalar_bindings.h"
#include "core/counting/count_answer.h"
#include "core/counting/integers.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

core::MathOutcome<mpz_class> counting_parameter_missing(std::string message) {
  return std::unexpected(core::MathError{"missing_input", std::move(message)});
}

// A linked parameter's value, in the order the checks are made.
core::MathOutcome<mpz_class> linked_counting_parameter(bool group_removed,
                                                       const std::optional<Result<core::FunctionBindings>>& group,
                                                       const binding::Scalar& scalar) {
  if (group_removed) return counting_parameter_missing("The linked shared group was removed.");
  // The outer optional tells whether a group is linked at all, the inner Result whether it
  // resolved. Both must hold before the lookup below dereferences them.
  if (group && !*group) return counting_parameter_missing(group->error().message);
  if (!group) return counting_parameter_missing("The linked scope is absent.");
  const auto entry = (*group)->find(scalar.symbol_id);
  if (entry == (*group)->end()) return counting_parameter_missing("The linked value is unset.");
  const auto* rational = std::get_if<core::function_expr::Rational>(&entry->second.variant());
  // A value that is not a rational gives a null pointer here. With a denominator of 1 the
  // numerator is the whole value: 4/1 goes on as "4", 1/2 stops, and -3 goes on to be refused by
  // the parser.
  if (rational == nullptr || rational->value.denominator() != 1) {
    return std::unexpected(core::MathError{"nonnegative_integer_required",
                                           "The linked value is not an exact nonnegative integer."});
  }
  return core::counting_parse_nonnegative_integer(rational->value.numerator().get_str());
}

core::MathOutcome<mpz_class> typed_counting_parameter(const binding::Local& local) {
  if (!local.value) return counting_parameter_missing("This input has no value.");
  return core::counting_parse_nonnegative_integer(*local.value);
}

}  // namespace

Result<core::CountingParameterValues> evaluate_counting_inputs(const MathDocumentState& workspace,
                                                               const CountingContext& context,
                                                               core::ComputationBudget& budget) {
  // The comparison is strict about number types: a profile with version 1.0 does not equal one
  // with version 1.
  if (!core::json_strictly_equal(context.profile, counting_profile_value())) {
    return std::unexpected(invalid_request_error("This counting profile needs a compatible reader."));
  }
  // One evaluation of the group serves every linked parameter.
  std::optional<Result<core::FunctionBindings>> group;
  // Without a scalar scope the optional stays empty, which the linked reader reports as an absent
  // scope.
  if (context.scalar_scope) group = resolve_scalar_binding_by_symbol_id(workspace, *context.scalar_scope, budget);
  const bool group_removed = context_marked_group_removed(workspace, context.id);
  core::CountingParameterValues values = nlohmann::json::object();
  for (const CountingInputBinding& binding : context.bindings) {
    // Both branches must return the same type, as std::visit requires.
    const auto value = std::visit(
        [&](const auto& bound) {
          if constexpr (std::is_same_v<std::decay_t<decltype(bound)>, binding::Local>) {
            return typed_counting_parameter(bound);
          } else {
            return linked_counting_parameter(group_removed, group, bound);
          }
        },
        static_cast<const std::variant<binding::Local, binding::Scalar>&>(binding.binding));
    values[binding.parameter_id] = core::counting_write_parameter_value(value);
  }
  return values;
}

}  // namespace kelvra::app
