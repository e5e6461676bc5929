#pragma once

// Dependency cycles among the definitions of a math document: the names a
// function body calls, and a depth-first walk of a dependency map that
// refuses the first name found to depend on itself, naming the whole chain
// from the walk's first name.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/errors.h"
#include "core/budget.h"
#include "core/functions/function_expr.h"

namespace kelvra::app {

using NameSet = std::set<std::string, std::less<>>;
// Each name to the names its definition depends on, in the caller's order.
// A name that is no key has no dependencies.
using DependencyMap = std::map<std::string, std::vector<std::string>, std::less<>>;
// How a name is shown in a cycle message; a name without an entry is shown
// as itself.
using NameLabels = std::map<std::string, std::string, std::less<>>;

// Adds the function name of every call in the expression, at any depth (a
// call inside another call's argument included).
void functions_collect_called_names(const core::FunctionExpr& expression, NameSet& called);

// Walks the map from `name`. `path` (empty for each walk) holds the chain
// from the walk's first name; `finished` (reusable across walks) holds the
// names walked completely without a cycle. Each name visited charges one
// unit of work. A cycle answers definition_cycle "Dependency cycle: a → b →
// … → b." with every name of the chain shown through `labels`, one name at
// a time; `path` then still holds the failed chain. Budget failures pass
// through.
Result<void> find_definition_cycle(const std::string& name, const DependencyMap& dependencies,
                                   std::vector<std::string>& path, NameSet& finished, core::ComputationBudget& budget,
                                   const NameLabels& labels = {});

}  // namespace kelvra::app
