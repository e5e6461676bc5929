/*
 * Builds the dependency graph of the current document and refuses it when dependencies run in a
 * circle. Three passes, over group members, construction objects and function items, write into
 * one GraphNodes keyed by item id, so an edge can cross from one kind to another. Names in an
 * expression become edges through the bindings of the group its owner refers to. Once the nodes
 * are in, the cycle search starts from each of them with one shared set of finished nodes. The
 * first failure ends the build and is returned.
 */
#include "app/foundation/geometry/connection_graph.h"

#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/foundation/geometry/definition_cycles.h"
#include "app/function_items/object_items.h"
#include "app/group_links/references.h"
#include "app/json/geometry_items.h"
#include "core/geometry/construction_check.h"
#include "core/geometry/constructor_lists.h"
#include "core/meaning.h"

namespace kelvra::app {

namespace {

// Both maps are written through set alone, so they hold the same keys: a node, even one with no
// dependencies, also has a label for the cycle message.
struct GraphNodes {
  DependencyMap edges;
  NameLabels labels;

  // A later node of the same id replaces the earlier one.
  void set(const std::string& id, std::vector<std::string> dependencies, const std::string& label) {
    edges.insert_or_assign(id, std::move(dependencies));
    labels.insert_or_assign(id, label);
  }
};

Result<const Scope*> resolve_graph_group(const MathDocumentState& state, const ScopeRef& reference) {
  return resolve_connected_group_ref(state, connected_group_naming_of(reference));
}

// The members that provide the names, taken in ascending byte order; a name
// no binding of the group names provides nothing.
template <typename Names>
void append_group_providers(const Scope& group, const Names& names, std::vector<std::string>& providers) {
  // The first binding with the symbol id wins. Providers are appended behind what the list already
  // holds and are not made unique: two names bound to one item p add p twice.
  for (const auto& name : names) {
    for (const ScopeBinding& binding : group.bindings) {
      if (binding.symbol_id == name) {
        providers.push_back(binding.provider_item_id);
        break;
      }
    }
  }
}

// Edges come from the free symbols of a member's meaning: with a and b bound to their own items,
// "b := a + 1" gives b the dependency a, and "a := 2" gives a none.
Result<void> add_group_nodes(const MathDocumentState& state, GraphNodes& nodes) {
  for (const ScopeRef& reference : state.document->connected_scopes) {
    auto group = resolve_graph_group(state, reference);
    if (!group) return std::unexpected(std::move(group.error()));
    for (const ItemRef& member : (*group)->members) {
      auto item = find_connected_group_member(state, **group, member);
      if (!item) return std::unexpected(std::move(item.error()));
      auto meaning = read_connected_item_meaning(**item);
      if (!meaning) return std::unexpected(std::move(meaning.error()));
      std::vector<std::string> providers;
      append_group_providers(**group, core::scalar_item_free_symbols(*meaning), providers);
      nodes.set((*item)->item_id, std::move(providers), (*item)->authored_text);
    }
  }
  return {};
}

// Construction::id is the version, so both parts must match: with C@1 listed, a loaded C@0 is
// passed over.
bool construction_is_listed(const Document& document, const Construction& construction) {
  for (const ConstructionRef& listed : document.constructions) {
    if (listed.construction_id == construction.construction_id && listed.version_id == construction.id) return true;
  }
  return false;
}

Result<void> add_construction_nodes(const MathDocumentState& state, GraphNodes& nodes,
                                    core::ComputationBudget& budget) {
  for (const Construction& construction : state.constructions) {
    if (!construction_is_listed(*state.document, construction)) continue;
    auto objects = geometry_members_from_items(state, construction);
    if (!objects) return std::unexpected(std::move(objects.error()));
    // The engine's check runs before the constructors are searched for edges, so a refused
    // construction ends the build with the engine's error.
    if (auto valid = core::validate_geometry_construction(*objects, budget); !valid) {
      return std::unexpected(math_error_to_app_error(valid.error()));
    }
    for (const core::GeometryObject& object : *objects) {
      std::vector<std::string> dependencies;
      for (std::string_view id : core::geometry_object_dependency_ids(object.constructor)) {
        dependencies.emplace_back(id);
      }
      // The ids gathered above do not name the function. Without this edge, a function measured on
      // a point of its own curve would not close a circle.
      if (const auto* on = std::get_if<core::construct::PointOnFunction>(&object.constructor)) {
        dependencies.push_back(on->function);
      } else if (const auto* curve = std::get_if<core::construct::FunctionCurve>(&object.constructor)) {
        dependencies.push_back(curve->function);
      }
      // Resolving inside the object loop lets a construction without objects pass even when its
      // group cannot be found.
      auto group = resolve_graph_group(state, construction.scope_ref);
      if (!group) return std::unexpected(std::move(group.error()));
      for (const core::FunctionExpr* expression : core::geometry_constructor_expressions(object.constructor)) {
        append_group_providers(**group, core::functions_free_symbols(*expression), dependencies);
      }
      nodes.set(object.id, std::move(dependencies), object.label);
    }
  }
  return {};
}

// Item::id is the version and item_id the identity. Nodes are keyed by item_id, so a new version
// of an item keeps its place in the graph.
bool item_is_listed(const Document& document, const Item& item) {
  for (const ItemRef& listed : document.items) {
    if (listed.item_id == item.item_id && listed.version_id == item.id) return true;
  }
  return false;
}

Result<void> add_function_nodes(const MathDocumentState& state, GraphNodes& nodes) {
  for (const Item& item : state.items) {
    // Both tests come before anything is read from the item, so an unlisted version or an item of
    // another family cannot fail this pass.
    if (!item_is_listed(*state.document, item) || !is_scalar_family_v3(item)) continue;
    auto scope_ref = read_function_scope_ref(item);
    if (!scope_ref) return std::unexpected(std::move(scope_ref.error()));
    // Unlike the names looked up later, the group must resolve: a function whose body uses no
    // group symbol still fails here when its group is unknown.
    auto group = resolve_graph_group(state, *scope_ref);
    if (!group) return std::unexpected(std::move(group.error()));
    auto spec = read_function_spec(item);
    if (!spec) return std::unexpected(std::move(spec.error()));
    // Symbols and called names share one set, so a name used both ways is looked up once. The
    // argument is not taken out: for a*x both a and x are looked up, and x gives no edge as long
    // as the group does not bind it.
    NameSet names;
    for (const std::string& symbol : core::functions_free_symbols(spec->body)) names.insert(symbol);
    functions_collect_called_names(spec->body, names);
    std::vector<std::string> dependencies;
    append_group_providers(**group, names, dependencies);
    auto measurement = read_item_measurement(item);
    if (!measurement) return std::unexpected(std::move(measurement.error()));
    // Measured objects are given by item id, so they bypass the bindings. These edges lead from
    // functions back to construction objects.
    if (*measurement) {
      dependencies.push_back((*measurement)->object_ref.item_id);
      if ((*measurement)->second_object_ref) dependencies.push_back((*measurement)->second_object_ref->item_id);
    }
    nodes.set(item.item_id, std::move(dependencies), item.authored_text);
  }
  return {};
}

}  // namespace

Result<ConnectionGraph> build_connection_graph(const MathDocumentState& state, core::ComputationBudget& budget) {
  GraphNodes nodes;
  // The passes dereference state.document without testing it, so this guard is their precondition.
  // Their order decides which failure is reported first and which node stays when two passes write
  // the same id.
  if (state.document) {
    if (auto added = add_group_nodes(state, nodes); !added) return std::unexpected(std::move(added.error()));
    if (auto added = add_construction_nodes(state, nodes, budget); !added) {
      return std::unexpected(std::move(added.error()));
    }
    if (auto added = add_function_nodes(state, nodes); !added) return std::unexpected(std::move(added.error()));
  }
  NameSet finished;
  // Each node serves as a start because a circle may be out of reach of the first one: with a → b
  // and c → d → c, a walk from a alone misses it.
  for (const auto& [id, dependencies] : nodes.edges) {
    std::vector<std::string> path;
    if (auto walked = find_definition_cycle(id, nodes.edges, path, finished, budget, nodes.labels); !walked) {
      return std::unexpected(std::move(walked.error()));
    }
  }
  // The cycle search reads both maps, so their contents are moved out only after it has ended.
  return ConnectionGraph{
      .edges = {std::make_move_iterator(nodes.edges.begin()), std::make_move_iterator(nodes.edges.end())},
      .labels = {std::make_move_iterator(nodes.labels.begin()), std::make_move_iterator(nodes.labels.end())}};
}

}  // namespace kelvra::app
