/*
 * Builds the dependency graph of a group, with member item ids as nodes and edges from an item to
 * the items that provide its symbols. One pass over the members collects symbol roles,
 * definitions, edges and gaps; the context's given values, the edge limit and cycles are checked
 * afterwards because they need the complete maps. Contradictions end the build with an error,
 * whereas a missing or wrong provider is only recorded as a gap in the report. The cycle walk
 * leaves its path behind on failure, and the builder uses it to name the cycle by symbols.
 */
#include "app/foundation/connected/group_graph.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/group_links/references.h"
#include "app/json/command_arguments.h"
#include "core/expr.h"
#include "core/json/codec.h"
#include "core/meaning.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kPathArrow = " → ";

// The symbol a definition defines, or null for an expression or a relation.
const std::string* defined_symbol(const core::Meaning& meaning) {
  if (const auto* scalar = std::get_if<core::item::ScalarDefinition>(&meaning)) return &scalar->symbol;
  if (const auto* function = std::get_if<core::item::FunctionDefinition>(&meaning)) return &function->function;
  return nullptr;
}

// Joins the names in the order given: {"a", "b"} becomes "Circular definitions: a → b."
std::string cycle_message(const std::vector<std::string>& names) {
  std::string message = "Circular definitions: ";
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (index > 0) message += kPathArrow;
    message += names[index];
  }
  message += ".";
  return message;
}

AppError role_conflict(std::string_view symbol) {
  return new_app_error_with_message("symbol_role_conflict", std::string(core::symbol_display_name(symbol)) +
                                                                " is used as both a scalar and a function.");
}

// Whether the binding's provider is a member whose meaning defines exactly
// this symbol. Lookup and reading failures only make the binding not hold.
bool binding_holds(const MathDocumentState& workspace, const Scope& group, const ScopeBinding& binding) {
  const auto provider = std::find_if(group.members.begin(), group.members.end(),
                                     [&](const ItemRef& member) { return member.item_id == binding.provider_item_id; });
  if (provider == group.members.end()) return false;
  auto item = find_connected_group_member(workspace, group, *provider);
  if (!item) return false;
  auto meaning = read_connected_item_meaning(**item);
  if (!meaning) return false;
  const std::string* defined = defined_symbol(*meaning);
  return defined != nullptr && *defined == binding.symbol_id;
}

}  // namespace

// Walks depth first. `path` holds the chain now being followed and `done` the names whose
// dependencies are all cleared, so a provider shared by several items is walked once. With a using
// b and b using a, the path grows to a, b and the second visit to a is the cycle. On failure
// `path` is not unwound, and the caller may read the chain from it.
Result<void> check_definition_cycle(std::string_view name, const DefinitionMap& definitions,
                                    std::vector<std::string>& path, std::set<std::string, std::less<>>& done) {
  if (done.contains(name)) return {};
  if (std::find(path.begin(), path.end(), name) != path.end()) {
    return std::unexpected(new_app_error_with_message("definition_cycle", cycle_message(path)));
  }
  path.emplace_back(name);
  // A name without an entry depends on nothing and counts as finished.
  if (const auto found = definitions.find(name); found != definitions.end()) {
    for (const std::string& used : found->second) {
      auto visited = check_definition_cycle(used, definitions, path, done);
      if (!visited) return visited;
    }
  }
  path.pop_back();
  // Marked only after everything it uses has passed; marking it on entry would make the first test
  // hide a cycle that returns to it.
  done.emplace(name);
  return {};
}

// The group's members and its context must be present in `workspace`; a failed lookup or reading
// is returned as an error, unlike a failed binding.
Result<ConnectedGroupGraph> build_connected_group_graph(const MathDocumentState& workspace, const Scope& group) {
  std::map<std::string, std::string, std::less<>> roles;
  std::map<std::string, std::string, std::less<>> definitions;  // symbol → defining item id
  // Item id → the symbol it defines, for naming a cycle; the first member wins.
  std::map<std::string, std::string, std::less<>> defined_by_item;
  DefinitionMap graph;
  std::vector<GroupGraphGap> missing;
  // Each binding is checked once, however many members use its symbol: the
  // check reads the provider's meaning again.
  std::vector<std::optional<bool>> binding_checks(group.bindings.size());

  for (const ItemRef& member : group.members) {
    auto item = find_connected_group_member(workspace, group, member);
    if (!item) return std::unexpected(std::move(item.error()));
    auto meaning = read_connected_item_meaning(**item);
    if (!meaning) return std::unexpected(std::move(meaning.error()));

    const core::SymbolKinds kinds = core::definition_dependency_keys(*meaning);
    for (const auto& [symbol, role] : kinds) {
      // This conflict lies within a single item; the test on `roles` below finds a symbol that two
      // members use differently.
      if (role == "conflict") return std::unexpected(role_conflict(symbol));
      // An argument bound inside its item takes no role in the group, so the same symbol may be a
      // scalar or a function in another member.
      if (role == "boundArgument") continue;
      const auto [entry, added] = roles.emplace(symbol, role);
      if (!added && entry->second != role) return std::unexpected(role_conflict(symbol));
    }

    if (const std::string* defined = defined_symbol(*meaning)) {
      // `emplace` inserts nothing when the symbol is already a key, which reveals a second
      // definition.
      if (!definitions.emplace(*defined, member.item_id).second) {
        return std::unexpected(new_app_error_with_message(
            "duplicate_definition",
            "Choose one definition for " + std::string(core::symbol_display_name(*defined)) + "."));
      }
      defined_by_item.emplace(member.item_id, *defined);
    }

    std::vector<std::string> edges;
    for (const std::string& symbol : core::scalar_item_free_symbols(*meaning)) {
      const auto binding = std::find_if(group.bindings.begin(), group.bindings.end(),
                                        [&](const ScopeBinding& each) { return each.symbol_id == symbol; });
      if (binding != group.bindings.end()) {
        // The position in `group.bindings` selects the cached answer; an empty optional means not
        // checked yet, which is distinct from a check that said no.
        std::optional<bool>& holds = binding_checks[static_cast<std::size_t>(binding - group.bindings.begin())];
        if (!holds) holds = binding_holds(workspace, group, *binding);
        if (!*holds) {
          missing.push_back(GroupGraphGap{member, binding->provider_item_id, symbol});
        }
        // The edge is added even when the binding does not hold, so the gap is reported and a
        // cycle through that provider is still found.
        edges.push_back(binding->provider_item_id);
      } else if (const auto kind = kinds.find(symbol); kind != kinds.end() && kind->second == "function") {
        // A function without a binding is a gap with no provider to name. An unbound scalar is
        // simply left free and is not reported.
        missing.push_back(GroupGraphGap{member, std::nullopt, symbol});
      }
    }
    // Two symbols bound to the same item give one edge. `std::unique` drops only neighbouring
    // equals, hence the sort first.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    graph.insert_or_assign(member.item_id, std::move(edges));
  }

  auto context = find_connected_group_context(workspace, group);
  if (!context) return std::unexpected(std::move(context.error()));
  // Waits until all members are read, since any of them may define the symbol: a := 3 in a member
  // and a given value for a contradict each other. A given symbol that no member uses passes.
  for (const nlohmann::json& given : (*context)->given_values) {
    auto symbol = require_text_field(given, "symbolId");
    if (!symbol) return std::unexpected(std::move(symbol.error()));
    const auto role = roles.find(*symbol);
    if (definitions.contains(*symbol) || (role != roles.end() && role->second != "scalar")) {
      return std::unexpected(new_app_error(
          "conflicting_binding", "A symbol cannot have both a given value and a definition or function role."));
    }
  }

  std::size_t edge_count = 0;
  for (const auto& [node, edges] : graph) edge_count += edges.size();
  // Counts distinct edges over the whole group, and a total equal to the limit is allowed.
  // Checking here bounds the walk that follows.
  if (edge_count > kGroupGraphEdgeLimit) {
    return std::unexpected(new_app_error("graph_limit", "The dependency graph exceeds 1,600 edges."));
  }

  // Shared by all starting nodes so that finished parts are not walked again, while each start
  // gets an empty path.
  std::set<std::string, std::less<>> done;
  for (const auto& [node, edges] : graph) {
    std::vector<std::string> path;
    auto visited = check_definition_cycle(node, graph, path, done);
    if (visited) continue;
    if (visited.error().code != "definition_cycle") return std::unexpected(std::move(visited.error()));
    // Named node by node, never by rewriting the finished text: an item id
    // may stand inside another id or a symbol's name.
    for (std::string& step : path) {
      // Replaces an item id by the symbol the item defines: if i1 defines a and i2 defines b, the
      // path i1, i2 reads "a → b". An item that defines nothing keeps its id.
      if (const auto found = defined_by_item.find(step); found != defined_by_item.end()) {
        step = std::string(core::symbol_display_name(found->second));
      }
    }
    return std::unexpected(new_app_error_with_message("definition_cycle", cycle_message(path)));
  }

  ConnectedGroupGraph report;
  // Every member gets an entry, with an empty list when it has no providers. The values are moved
  // out, so `graph` and `roles` must not be read after these loops.
  for (auto& [node, providers] : graph) report.edges.emplace(node, std::move(providers));
  for (auto& [symbol, role] : roles) report.symbols.emplace(symbol, std::move(role));
  report.missing = std::move(missing);
  return report;
}

}  // namespace kelvra::app
