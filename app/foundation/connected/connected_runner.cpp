/*
 * Turns a request into an operation record in two stages. run_connected_operation first checks the
 * group, context, operation and input, and a fault there is an error of the call; from then on a
 * record exists and failures of preparation or evaluation are written into it.
 * prepare_connected_operation resolves the input, the context's assumptions and the expression
 * arguments through one shared ConnectedResolution, whose accumulated closure, conditions and
 * givens become the record's inputs. The preview takes the same preparation path and stops before
 * evaluation, so it reports the same inputs.
 */
#include "app/foundation/connected/connected_runner.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/document/limits.h"
#include "app/foundation/connected/connected_operations.h"
#include "app/foundation/connected/resolution.h"
#include "app/group_links/references.h"
#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "core/json/codec_value.h"
#include "core/json/json_box.h"
#include "core/json/member.h"
#include "core/parser/item_reader.h"
#include "core/rewrite.h"

namespace kelvra::app {
namespace {

constexpr std::string_view kChooseProfileOperation = "Choose an operation from the connected algebra profile.";
constexpr std::string_view kSelectGroupSystem = "Select a system from this group version.";

// Neither pointer is owned, so the workspace has to outlive this pair. Both are set once the
// lookup succeeds, and callers dereference them without a further check.
struct GroupAndContext {
  const Scope* group = nullptr;
  const Context* context = nullptr;
};

Result<GroupAndContext> resolve_group_and_context(const MathDocumentState& workspace,
                                                  const ConnectedOperationRequest& request) {
  auto group = resolve_connected_group_ref(workspace, request);
  if (!group) return std::unexpected(group.error());
  // The context is looked up from the group version just found, so the group must be resolved
  // first.
  auto context = find_connected_group_context(workspace, **group);
  if (!context) return std::unexpected(context.error());
  return GroupAndContext{*group, *context};
}

// The request's `system` when given and not null: it wins over `item`.
const nlohmann::json* present_system(const ConnectedOperationRequest& request) {
  // The pointer leads into the request itself and is valid only while the request lives. An
  // explicit null counts the same as no system.
  return request.system->is_null() ? nullptr : &*request.system;
}

// The system version the request names, when it is one of this group version.
Result<const System*> group_system(const MathDocumentState& workspace, const Scope& group,
                                   const nlohmann::json& value) {
  // Two kinds of refusal are kept apart: a value that does not have the shape of a reference is
  // invalid data, while a readable reference that is unknown or belongs elsewhere is an invalid
  // request. The scope is compared by id and version, so a system saved under S@2 is refused for
  // S@1 although both belong to S.
  auto reference = core::read_json_value<SystemRef>(value);
  if (!reference) return std::unexpected(invalid_data_error());
  const System* system = find_ref_pair(workspace.systems, *reference);
  if (system == nullptr || system->scope != ScopeRef{group.scope_id, group.id}) {
    return std::unexpected(invalid_request_error(kSelectGroupSystem));
  }
  return system;
}

Result<ItemRef> requested_item(const ConnectedOperationRequest& request) {
  // Only the shape of the reference is checked here. Whether it names a member of the group is a
  // separate question, which run_connected_operation asks before it builds a record.
  auto reference = core::read_json_value<ItemRef>(request.item);
  if (!reference) return std::unexpected(invalid_data_error());
  return std::move(*reference);
}

// The inputs before anything resolved: everything the group and its context
// could have supplied.
ConnectedOperationInputs provisional_inputs(const Scope& group, const Context& context,
                                            std::vector<ItemRef> requested_items,
                                            std::optional<core::JsonBox> requested_system) {
  // The closure and bindings start as those of the whole group and the givens as those of the
  // whole context, an upper bound on what could be used. The false resolved flag marks them as
  // such; the written record then carries the resolution status "incomplete".
  return ConnectedOperationInputs{.assumptions = context.assumptions,
                                  .closure = group.members,
                                  .conditions = {},
                                  .context_version_id = context.id,
                                  .domain = context.domain,
                                  .requested_items = std::move(requested_items),
                                  .requested_system = std::move(requested_system),
                                  .resolved = false,
                                  .scope = ScopeRef{group.scope_id, group.id},
                                  .symbol_bindings = group.bindings,
                                  .used_givens = context.given_values};
}

// The inputs the resolution used. A binding counts as used when its provider
// was read, which happens exactly when the resolution looked its symbol up.
ConnectedOperationInputs resolved_inputs(ConnectedResolution& resolution, std::vector<ItemRef> requested_items,
                                         std::optional<core::JsonBox> requested_system) {
  const Scope& group = resolution.group;
  const Context& context = resolution.context;
  // Starting from the provisional inputs keeps context, domain and scope identical in both forms;
  // only the parts that depend on what was read are replaced or narrowed below.
  ConnectedOperationInputs inputs =
      provisional_inputs(group, context, std::move(requested_items), std::move(requested_system));
  inputs.resolved = true;
  inputs.closure = resolution.closure;
  // The conditions are moved out of the resolution, so nothing may resolve further members or read
  // its conditions after this function has run.
  inputs.conditions = std::move(resolution.conditions);
  std::erase_if(inputs.symbol_bindings, [&](const ScopeBinding& binding) {
    return std::ranges::none_of(
        resolution.closure, [&](const ItemRef& member) { return member.item_id == binding.provider_item_id; });
  });
  // A given without a text symbolId cannot be matched to a looked-up symbol and is dropped along
  // with the unused ones.
  std::erase_if(inputs.used_givens, [&](const nlohmann::json& given) {
    const std::string* symbol = core::json_text_member(given, "symbolId");
    return symbol == nullptr || !resolution.used_givens.contains(*symbol);
  });
  return inputs;
}

// The arguments each operation reads as expressions of the group.
std::vector<std::string_view> required_arguments(std::string_view operation) {
  // The returned views point at string literals, not into the operation id, so they stay valid
  // when the caller passes a temporary string.
  if (operation == "compare" || operation == "check_identity") return {"conclusion"};
  // The suffix covers add_both_sides and multiply_both_sides alike, and would cover a further
  // operation named that way.
  if (operation.ends_with("both_sides")) return {"term"};
  return {};
}

// Calls of the defined function written with its plain name refer to the
// item's function.
core::Expr name_calls_after(const core::Expr& expression, std::string_view written, const std::string& function) {
  // A matching call is replaced as a whole, so its argument has to be rewritten by the recursive
  // call: in f(f(2)) both the outer and the inner f are renamed. The recursion ends because each
  // argument is smaller than its call. Nodes that are not calls of the written name are left to
  // the general rewrite.
  return core::rewrite_expr_with_rule(expression, [&](const core::Expr& node) -> std::optional<core::Expr> {
    const auto* call = node.as<core::expr::Call>();
    if (call == nullptr || call->function != written) return std::nullopt;
    return core::Expr(core::expr::Call{function, name_calls_after(*call->argument, written, function)});
  });
}

// One operation argument, read in the group's letters and resolved there.
Result<core::Expr> resolve_operation_argument(ConnectedResolution& resolution, const std::string& text,
                                              const std::vector<ItemRef>& requested,
                                              const std::vector<core::Meaning>& meanings) {
  auto reading = core::read_scalar_definition(text, resolution.group.scope_id, "operation:bound", false);
  if (!reading) return std::unexpected(math_error_to_app_error(reading.error()));
  // The text may also read as something other than an expression. "x = 1" is a relation, for
  // instance, and is refused here.
  const auto* expression = std::get_if<core::item::Expression>(&*reading);
  if (expression == nullptr) return std::unexpected(invalid_request_error("Supply an expression for the operation."));
  // A system without equations leaves nothing requested. This check must come before front() is
  // taken from either list below, since meanings holds one entry for each requested reference.
  if (requested.empty()) return std::unexpected(invalid_request_error("Choose an operation input."));
  core::Expr value = expression->value;
  if (const auto* function = std::get_if<core::item::FunctionDefinition>(&meanings.front())) {
    // A call typed in the argument was read under the group's scope, so in scope S a function
    // displayed as f appears as "S:f". It is renamed to the definition's own symbol before
    // resolving, so that both refer to the same function.
    const std::string written = resolution.group.scope_id + ":" + std::string(core::symbol_display_name(function->function));
    value = name_calls_after(value, written, function->function);
  }
  // The argument is resolved on behalf of the first requested reference, which for a system is its
  // first equation.
  return resolve_connected_expr(resolution, value, requested.front(), NodePath{0});
}

Result<void> check_operation_version(const nlohmann::json& operation) {
  const nlohmann::json* version = core::json_member(operation, "version");
  // The comparison is strict about type: 1.0 and "1" are refused although they look equal to 1. A
  // missing version gets the same answer.
  if (version == nullptr || !core::json_strictly_equal(*version, nlohmann::json(1))) {
    return std::unexpected(new_app_error("operation_unavailable", kChooseProfileOperation));
  }
  return {};
}

bool profile_lists_operation(const nlohmann::json& profile, std::string_view id) {
  const nlohmann::json* operations = core::json_member(profile, "operations");
  // A profile without an operations array lists nothing, so the operation is reported as
  // unavailable.
  if (operations == nullptr || !operations->is_array()) return false;
  return std::ranges::any_of(*operations, [&](const nlohmann::json& entry) {
    const std::string* listed = core::json_text_member(entry, "id");
    return listed != nullptr && *listed == id;
  });
}

void record_failure(ConnectedOperationRecord& record, AppError error) {
  // The outcome is taken from the code before the error is moved into the diagnostic; swapping the
  // two lines would read a moved-from string. Clearing the result keeps a record from carrying
  // both a result and a diagnostic.
  record.outcome = connected_outcome_for_error(error.code);
  record.diagnostic = std::move(error);
  record.result.reset();
}

// The record, which is stored and sent, within the size every stored record
// keeps to once written.
Result<ConnectedOperationRecord> checked_record(ConnectedOperationRecord record) {
  std::size_t size = 0;
  try {
    // The size is that of the written JSON text, since that is what the limit applies to. dump
    // throws on text that is not valid UTF-8, and this becomes an invalid data error. A record of
    // exactly kRecordMaxBytes still passes.
    size = wire_write_connected_operation_record_value(record).dump().size();
  } catch (const nlohmann::json::exception&) {
    return std::unexpected(invalid_data_error());
  }
  if (size > kRecordMaxBytes) return std::unexpected(new_app_error("result_limit", "The result exceeds 256 KiB."));
  return record;
}

}  // namespace

ConnectedOutcome connected_outcome_for_error(std::string_view code) {
  if (code == "canceled") return ConnectedOutcome::canceled;
  if (code == "needs_context") return ConnectedOutcome::needs_context;
  if (code == "syntax_limit" || code == "rational_limit" || code == "computation_limit") {
    return ConnectedOutcome::limit_exceeded;
  }
  // Codes without a branch of their own end here, undefined_expression for one, so a new limit
  // code has to be added above to count as limitExceeded.
  return ConnectedOutcome::unavailable;
}

Result<PreparedOperation> prepare_connected_operation(const MathDocumentState& workspace,
                                                      const ConnectedOperationRequest& request,
                                                      core::ComputationBudget& budget) {
  auto target = resolve_group_and_context(workspace, request);
  if (!target) return std::unexpected(target.error());
  const Scope& group = *target->group;
  const Context& context = *target->context;

  // requested drives the resolution and holds a system's equations or the single item.
  // requested_items is only what the inputs report, so it stays empty when a system was chosen.
  std::vector<ItemRef> requested;
  std::vector<ItemRef> requested_items;
  std::optional<core::JsonBox> requested_system;
  if (const nlohmann::json* system_value = present_system(request)) {
    auto system = group_system(workspace, group, *system_value);
    if (!system) return std::unexpected(system.error());
    requested = (*system)->equations;
    requested_system = *system_value;
  } else {
    auto item = requested_item(request);
    if (!item) return std::unexpected(item.error());
    requested.push_back(*item);
    requested_items = requested;
  }

  // One resolution serves members, assumptions and arguments, so what they read is gathered in one
  // place and charged to the caller's budget.
  ConnectedResolution resolution(workspace, group, context, budget);
  PreparedOperation prepared;
  // The requested members come first because reading an argument below looks at the first of these
  // meanings to see whether it defines a function.
  for (const ItemRef& reference : requested) {
    auto meaning = resolve_connected_member(resolution, reference);
    if (!meaning) return std::unexpected(meaning.error());
    prepared.requested.push_back(std::move(*meaning));
  }
  // Assumptions go through the same resolution, so members and givens read only by an assumption
  // also count as used, and one that cannot be resolved fails the whole preparation.
  for (const ItemRef& reference : context.assumptions) {
    auto meaning = resolve_connected_member(resolution, reference);
    if (!meaning) return std::unexpected(meaning.error());
    prepared.assumptions.push_back(std::move(*meaning));
  }

  const nlohmann::json& arguments = request.arguments;
  const std::string* operation_id = core::json_text_member(json_given_or_null(request.operation), "id");
  for (std::string_view name : required_arguments(operation_id != nullptr ? *operation_id : std::string())) {
    const std::string* text = core::json_text_member(arguments, name);
    // An argument that is absent or not text is passed over, not refused. The operation itself
    // then answers, as compare does with "Supply an expression to compare.", or treats the value
    // as a saved result.
    if (text == nullptr) continue;
    auto resolved = resolve_operation_argument(resolution, *text, requested, prepared.requested);
    if (!resolved) return std::unexpected(resolved.error());
    prepared.arguments.emplace(std::string(name), std::move(*resolved));
  }
  // Copied only now, after the arguments, so that function calls met in them are included.
  prepared.call_arguments = resolution.call_arguments;
  prepared.inputs = resolved_inputs(resolution, std::move(requested_items), std::move(requested_system));
  return prepared;
}

Result<ConnectedOperationInputs> preview_connected_operation_inputs(const MathDocumentState& workspace,
                                                                    const ConnectedOperationRequest& request) {
  // The preview has no caller's budget to share, so it starts its own; the work done here does not
  // reduce what a later run may spend.
  core::ComputationBudget budget = core::start_computation_budget();
  auto prepared = prepare_connected_operation(workspace, request, budget);
  if (!prepared) return std::unexpected(prepared.error());
  return std::move(prepared->inputs);
}

Result<ConnectedOperationRecord> run_connected_operation(const MathDocumentState& workspace,
                                               const ConnectedOperationRequest& request,
                                               core::ComputationBudget& budget) {
  auto target = resolve_group_and_context(workspace, request);
  if (!target) return std::unexpected(target.error());
  const Scope& group = *target->group;
  const Context& context = *target->context;

  const nlohmann::json& operation = json_given_or_null(request.operation);
  // Id, version and profile are checked before the input, so a request with an unknown operation
  // and an unknown item is told about the operation.
  auto operation_id = require_text_field(operation, "id");
  if (!operation_id) return std::unexpected(operation_id.error());
  if (auto version = check_operation_version(operation); !version) return std::unexpected(version.error());
  const nlohmann::json profile = std::move(*load_connected_profile());
  if (!profile_lists_operation(profile, *operation_id)) {
    return std::unexpected(new_app_error("operation_unavailable", kChooseProfileOperation));
  }

  std::vector<ItemRef> requested_items;
  std::optional<core::JsonBox> requested_system;
  if (const nlohmann::json* system_value = present_system(request)) {
    auto system = group_system(workspace, group, *system_value);
    if (!system) return std::unexpected(system.error());
    requested_system = core::write_json_value(SystemRef{(*system)->system_id, (*system)->id});
  } else {
    auto item = requested_item(request);
    if (!item) return std::unexpected(item.error());
    // Without this check a reference to a non-member would surface only during preparation, inside
    // a record, instead of refusing the request.
    if (auto member = find_connected_group_member(workspace, group, *item); !member) {
      return std::unexpected(member.error());
    }
    requested_items.push_back(std::move(*item));
  }

  const nlohmann::json& checker = core::json_member_or_null(profile, "checker");
  // The record begins as unavailable with provisional inputs, which is what remains if preparation
  // fails; later steps overwrite the outcome on success and on failure.
  ConnectedOperationRecord record{
      .request = request,
      .profile = ProfileId{*core::json_text_member(profile, "id"), profile["version"].get<std::uint32_t>()},
      .checker = ProfileId{*core::json_text_member(checker, "id"), checker["version"].get<std::uint32_t>()},
      .context_version_id = group.context_version_id,
      .scope = ScopeRef{group.scope_id, group.id},
      .inputs = provisional_inputs(group, context, std::move(requested_items), std::move(requested_system)),
      .outcome = ConnectedOutcome::unavailable,
      .diagnostic = std::nullopt,
      .result = std::nullopt};

  auto prepared = prepare_connected_operation(workspace, request, budget);
  if (!prepared) {
    record_failure(record, std::move(prepared.error()));
    return record;
  }
  // The resolved inputs replace the provisional ones before evaluation, so a record whose
  // operation then fails still tells which members and givens were used.
  record.inputs = std::move(prepared->inputs);
  const ConnectedOperationContext operation_context{*operation_id, request.arguments, workspace,
                                                    request,       context,           *prepared};
  auto result = evaluate_connected_operation(operation_context, budget);
  if (!result) {
    record_failure(record, std::move(result.error()));
  } else {
    const nlohmann::json* equal = core::json_member(*result, "equal");
    // Only a boolean false under "equal" refutes. A solve result has no such answer to give and
    // counts as established simply because it was produced.
    const bool refuted = equal != nullptr && equal->is_boolean() && !equal->get<bool>();
    record.outcome = refuted ? ConnectedOutcome::refuted : ConnectedOutcome::established;
    record.result = std::move(*result);
  }
  return checked_record(std::move(record));
}

}  // namespace kelvra::app
