#include "app/foundation/connected/reads.h"

#include <algorithm>
#include <utility>

#include "app/foundation/connected/group_graph.h"
#include "app/foundation/connected/identity.h"
#include "app/foundation/connected/references.h"
#include "app/json/math_document_json.h"
#include "app/json/scope_json.h"
#include "app/store/record_readers.h"
#include "core/json/member.h"

namespace kelvra::app {

Result<nlohmann::json> answer_connected_read(std::string_view name, const MathDocumentState& state,
                                             const nlohmann::json& request) {
  auto group = resolve_algebra_group_ref(state, request);
  if (!group) return std::unexpected(std::move(group.error()));
  const Scope& scope = **group;
  auto context = find_algebra_group_context(state, scope);
  if (!context) return std::unexpected(std::move(context.error()));
  auto graph = build_algebra_group_graph(state, scope);
  if (!graph) return std::unexpected(std::move(graph.error()));
  const bool current =
      state.document && std::ranges::any_of(state.document->algebra_scopes, [&](const ScopeRef& listed) {
        return listed.scope_id == scope.scope_id && listed.version_id == scope.id;
      });

  nlohmann::json answer = {{"context", wire_write_context_value(**context)},
                           {"dependenciesCurrent", current},
                           {"scope", wire_write_scope_value(scope)}};
  if (name == "read_algebra_system") {
    auto ref = parse_record_value<SystemRef>(core::json_member_or_null(request, "system"));
    if (!ref) return std::unexpected(std::move(ref.error()));
    const System* system = find_ref_pair(state.systems, *ref);
    if (system == nullptr) return std::unexpected(invalid_request_error("Choose a system."));
    nlohmann::json equations = nlohmann::json::array();
    for (const ItemRef& equation : system->equations) {
      auto member = find_algebra_group_member(state, scope, equation);
      equations.push_back(member ? wire_write_item_value(**member) : nlohmann::json());
    }
    answer["equations"] = std::move(equations);
    answer["system"] = wire_write_system_value(*system);
    return answer;
  }

  nlohmann::json members = nlohmann::json::array();
  for (const ItemRef& listed : scope.members) {
    auto member = find_algebra_group_member(state, scope, listed);
    if (!member) return std::unexpected(std::move(member.error()));
    members.push_back(wire_write_item_value(**member));
  }
  answer["graph"] = std::move(*graph);
  answer["members"] = std::move(members);
  if (name != "read_math_item") return answer;

  auto wanted = parse_record_value<ItemRef>(core::json_member_or_null(request, "item"));
  if (!wanted) return std::unexpected(std::move(wanted.error()));
  auto item = find_algebra_group_member(state, scope, *wanted);
  if (!item) return std::unexpected(std::move(item.error()));
  answer["item"] = wire_write_item_value(**item);
  const nlohmann::json profile = load_connected_profile();
  answer["capability"] = {{"operations", core::json_member_or_null(profile, "operations")},
                          {"profile", {{"id", kConnectedAlgebraProfileId}, {"version", 1}}},
                          {"status", "ready"}};
  return answer;
}

}  // namespace kelvra::app
