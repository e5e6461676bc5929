#pragma once

// The coherence check of one group version and the report of how its members
// depend on one another. A group is coherent when every symbol has one role
// (scalar or function) across the members, at most one member defines it, a
// symbol with a given value is neither defined nor called, and the
// dependency graph is small and has no cycle. Bindings that do not hold are
// reported, not refused: the operations refuse later, when they need them.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_json.h"
#include "app/json/item_ref.h"
#include "core/json/codec.h"

namespace kelvra::app {

// Edges of one group's dependency graph: past this the group is refused
// before the graph is searched, so the search stays bounded.
inline constexpr std::size_t kGroupGraphEdgeLimit = 1'600;

// A defined name to the names its definition uses, ordered byte-wise.
using DefinitionMap = std::map<std::string, std::vector<std::string>, std::less<>>;

// One depth-first visit from `name`. The caller keeps `path` (the names being
// visited) and `done` (the names fully visited) across the visits of one
// check and starts one visit from every key in key order. A name met again
// on the path fails with definition_cycle "Circular definitions: " + the
// path joined with " → " + "."; `path` is then left as it stood, from the
// first name of the visit down to the one whose use led back.
Result<void> check_definition_cycle(std::string_view name, const DefinitionMap& definitions,
                                    std::vector<std::string>& path, std::set<std::string, std::less<>>& done);

// The report {edges, missing, symbols} (keys sorted when written) of a
// coherent group version: edges, each member's item id to the sorted item ids
// of the members it takes definitions from; missing, one {item, symbolId,
// providerItemId (when a binding was involved)} per binding that does not
// hold and per call no binding covers; symbols, each symbol id to its role.
// Refusals, in the order checked: the member lookups and meanings;
// symbol_role_conflict; duplicate_definition; the group context;
// conflicting_binding for a given value of a defined or called symbol;
// graph_limit; definition_cycle, the cycle named by the symbols its members
// define.
Result<ConnectedGroupGraph> build_connected_group_graph(const MathDocumentState& workspace, const Scope& group);

}  // namespace kelvra::app
