#include "app/finite_items/probability_inputs.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/finite_items/probability_item.h"
#include "app/group_links/linked_inputs.h"
#include "app/group_links/scalar_bindings.h"
#include "core/json/member.h"
#include "core/probability/values.h"
#include "core/rational.h"

namespace kelvra::app {

namespace {

core::MathOutcome<core::BoundedRational> probability_input_missing(std::string message) {
  return std::unexpected(core::MathError{"missing_input", std::move(message)});
}

// A linked input's value, in the order the checks are made.
core::MathOutcome<core::BoundedRational> linked_probability_input(
    bool group_removed, const std::optional<Result<core::FunctionBindings>>& group, const binding::Scalar& scalar) {
  if (group_removed) return probability_input_missing("The linked shared group was removed.");
  if (group && !*group) return probability_input_missing(group->error().message);
  if (!group) return probability_input_missing("The linked scope is absent.");
  const auto entry = (*group)->find(scalar.symbol_id);
  if (entry == (*group)->end()) return probability_input_missing("The linked value is unset.");
  const auto* rational = std::get_if<core::function_expr::Rational>(&entry->second.variant());
  if (rational == nullptr) {
    return std::unexpected(
        core::MathError{"exact_rational_required", "The linked value is not an exact rational."});
  }
  return rational->value;
}

// A typed input's value in its canonical text, which its status keeps.
core::MathOutcome<std::string> typed_probability_input(const binding::Local& local) {
  if (!local.value) return std::unexpected(core::MathError{"missing_input", "This input has no value."});
  return core::probability_canonical_value_text(*local.value);
}

// Each input's status, as write_canonical_input_status takes it, handed to
// `take` with its id in input order; the last binding of an input alone is
// taken. The group is evaluated once for every linked input.
template <typename Take>
Result<void> each_probability_input_status(const MathDocumentState& workspace, const ProbabilityContext& context,
                                           core::ComputationBudget& budget, Take&& take) {
  if (!core::json_strictly_equal(context.profile, probability_profile_value())) {
    return std::unexpected(invalid_request_error("This probability profile needs a compatible reader."));
  }
  std::optional<Result<core::FunctionBindings>> group;
  if (context.scalar_scope) group = resolve_scalar_binding_by_symbol_id(workspace, *context.scalar_scope, budget);
  const bool group_removed = context_marked_group_removed(workspace, context.id);
  // The bindings in input order, so each input is added at the end without
  // a search: a model's hundreds of inputs would otherwise cost a search
  // apiece.
  std::vector<const InputBinding*> ordered;
  ordered.reserve(context.bindings.size());
  for (const InputBinding& binding : context.bindings) ordered.push_back(&binding);
  std::ranges::stable_sort(ordered, std::less<>(), &InputBinding::input_id);
  for (std::size_t index = 0; index < ordered.size(); ++index) {
    const InputBinding& binding = *ordered[index];
    if (index + 1 < ordered.size() && ordered[index + 1]->input_id == binding.input_id) continue;
    take(binding.input_id,
         std::visit(
             [&](const auto& bound) -> core::MathOutcome<std::string> {
               if constexpr (std::is_same_v<std::decay_t<decltype(bound)>, binding::Local>) {
                 return typed_probability_input(bound);
               } else {
                 auto value = linked_probability_input(group_removed, group, bound);
                 if (!value) return std::unexpected(std::move(value.error()));
                 return core::format_fraction_text(*value);
               }
             },
             static_cast<const std::variant<binding::Local, binding::Scalar>&>(binding.binding)));
  }
  return {};
}

}  // namespace

Result<core::ProbabilityInputs> evaluate_probability_input_values(const MathDocumentState& workspace,
                                                                 const ProbabilityContext& context,
                                                                 core::ComputationBudget& budget) {
  core::ProbabilityInputs inputs;
  inputs.inputs.reserve(context.bindings.size());
  auto taken = each_probability_input_status(
      workspace, context, budget, [&](const std::string& id, core::MathOutcome<std::string> status) {
        inputs.inputs.push_back(core::probability_input_of(id, std::move(status)));
      });
  if (!taken) return std::unexpected(std::move(taken.error()));
  return inputs;
}

Result<nlohmann::json> evaluate_probability_inputs(const MathDocumentState& workspace,
                                                   const ProbabilityContext& context,
                                                   core::ComputationBudget& budget) {
  // Written straight from each status: an answer that shows the statuses
  // has no use for their values.
  nlohmann::json statuses = nlohmann::json::object();
  auto& members = statuses.get_ref<nlohmann::json::object_t&>();
  auto taken = each_probability_input_status(
      workspace, context, budget, [&](const std::string& id, core::MathOutcome<std::string> status) {
        members.emplace_hint(members.end(), id, core::write_canonical_input_status(std::move(status)));
      });
  if (!taken) return std::unexpected(std::move(taken.error()));
  return statuses;
}

}  // namespace kelvra::app
