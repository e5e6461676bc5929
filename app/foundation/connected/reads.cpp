/*
 * Answers the read commands on an algebra group and gathers the facts a question about it rests
 * on. A read resolves the group, its context and its dependency graph first, then fills the result
 * by command name: a system with its equations, or the members and graph, with one item and the
 * operations on top for read_math_item. The question path starts from the requested items and the
 * context's assumptions and follows definitions until no new item turns up.
 */
#include "app/foundation/connected/reads.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/connected/group_graph.h"
#include "app/group_links/references.h"
#include "app/identity/connected.h"
#include "app/json/connected_json.h"
#include "app/json/math_document_json.h"
#include "app/store/record_readers.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/meaning.h"

namespace kelvra::app {

Result<ConnectedGroupRead> answer_connected_read(std::string_view name, const MathDocumentState& state,
                                                 const ConnectedOperationRequest& request) {
  auto group = resolve_connected_group_ref(state, request);
  if (!group) return std::unexpected(std::move(group.error()));
  const Scope& scope = **group;
  auto context = find_connected_group_context(state, scope);
  if (!context) return std::unexpected(std::move(context.error()));
  // The graph is built for a system read too, though only the other reads return it, so a group
  // whose graph fails cannot answer for its systems either.
  auto graph = build_connected_group_graph(state, scope);
  if (!graph) return std::unexpected(std::move(graph.error()));
  // True only when the document lists this very version; the same scope under another version id,
  // or no document at all, gives false.
  const bool current =
      state.document && std::ranges::any_of(state.document->connected_scopes, [&](const ScopeRef& listed) {
        return listed.scope_id == scope.scope_id && listed.version_id == scope.id;
      });

  ConnectedGroupRead read;
  read.context = **context;
  read.dependencies_current = current;
  read.scope = scope;
  if (name == "read_algebra_system") {
    auto ref = parse_record_value<SystemRef>(request.system);
    if (!ref) return std::unexpected(std::move(ref.error()));
    const System* system = find_ref_pair(state.systems, *ref);
    if (system == nullptr) return std::unexpected(invalid_request_error("Choose a system."));
    for (const ItemRef& equation : system->equations) {
      auto member = find_connected_group_member(state, scope, equation);
      // An equation that is not found leaves an empty slot, so the slots keep the order of
      // system->equations. Members below are stricter: one missing fails the read.
      read.equations.push_back(member ? std::optional<Item>(**member) : std::nullopt);
    }
    read.system = *system;
    return read;
  }

  for (const ItemRef& listed : scope.members) {
    auto member = find_connected_group_member(state, scope, listed);
    if (!member) return std::unexpected(std::move(member.error()));
    read.members.push_back(**member);
  }
  read.graph = std::move(*graph);
  if (name != "read_math_item") return read;

  auto wanted = parse_record_value<ItemRef>(request.item);
  if (!wanted) return std::unexpected(std::move(wanted.error()));
  auto item = find_connected_group_member(state, scope, *wanted);
  if (!item) return std::unexpected(std::move(item.error()));
  read.item = **item;
  auto operations = core::read_json_value<std::vector<ConnectedProfileOperation>>(
      core::json_member_or_null(*load_connected_profile(), "operations"));
  if (!operations) return std::unexpected(invalid_data_error());
  read.operations = std::move(*operations);
  return read;
}

Result<ConnectedQuestionFacts> connected_question_facts(const ConnectedQuestionRecords& records,
                                              const ConnectedGroupRequest& request) {
  const Scope& group = records.group;
  const Context& context = records.context;
  // The list is used as a stack. With A requested and B assumed, B is taken first with the
  // definitions it leads to, then A.
  std::vector<ItemRef> work = records.requested;
  work.insert(work.end(), context.assumptions.begin(), context.assumptions.end());
  std::vector<ItemRef> closure;
  std::vector<std::shared_ptr<const Item>> closure_items;
  std::set<std::string, std::less<>> used;
  while (!work.empty()) {
    const ItemRef next = std::move(work.back());
    work.pop_back();
    // An item reached twice is kept once, and definitions that refer to each other in a circle end
    // here too.
    if (std::ranges::any_of(closure, [&](const ItemRef& kept) { return kept == next; })) continue;
    const auto candidate = std::ranges::find_if(records.members, [&](const auto& item) {
      return item->item_id == next.item_id && item->id == next.version_id;
    });
    if (candidate == records.members.end()) {
      return std::unexpected(new_app_error("missing_dependency", "A requested equation or definition is absent."));
    }
    auto meaning = read_connected_item_meaning(**candidate);
    if (!meaning) return std::unexpected(std::move(meaning.error()));
    for (const std::string& name : core::scalar_item_free_symbols(*meaning)) {
      // The name is recorded before the binding lookup, so a symbol with no definition also counts
      // as used; it just adds no work.
      used.insert(name);
      const auto binding = std::ranges::find(group.bindings, name, &ScopeBinding::symbol_id);
      if (binding == group.bindings.end()) continue;
      // The binding holds an item id, so the member list decides which version of the definition
      // is taken.
      const auto provider = std::ranges::find(group.members, binding->provider_item_id, &ItemRef::item_id);
      if (provider == group.members.end()) {
        return std::unexpected(new_app_error("missing_dependency", "A selected definition was removed."));
      }
      work.push_back(*provider);
    }
    closure.push_back(next);
    closure_items.push_back(*candidate);
    // The check runs after the item is added: exactly kConnectedQuestionItemsMax items pass and
    // one more fails. Repeats were skipped above and do not count.
    if (closure.size() > kConnectedQuestionItemsMax) {
      return std::unexpected(invalid_request_error("The context exceeds one hundred mathematical items."));
    }
  }

  return ConnectedQuestionFacts{.request = request,
                                .named = records.ref,
                                .scope = group,
                                .context = context,
                                .closure = std::move(closure),
                                .closure_items = std::move(closure_items),
                                .used_symbols = std::move(used)};
}

}  // namespace kelvra::app
