#include "app/foundation/geometry/definition_cycles.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "core/functions/function_builders.h"

namespace kelvra::app {

namespace {

const std::string& cycle_label_of(const NameLabels& labels, const std::string& name) {
  auto found = labels.find(name);
  return found != labels.end() ? found->second : name;
}

// The message is built from the chain one name at a time, so a label never
// leaks into another name (an id "D" must not touch the D of "Dependency").
AppError dependency_cycle_error(const std::vector<std::string>& path, const std::string& closing,
                                const NameLabels& labels) {
  std::string message = "Dependency cycle: ";
  for (const std::string& name : path) {
    message += cycle_label_of(labels, name);
    message += " → ";
  }
  message += cycle_label_of(labels, closing);
  message += ".";
  return new_app_error_with_message("definition_cycle", std::move(message));
}

// One name being walked: the dependencies still to visit.
struct CycleWalkFrame {
  const std::vector<std::string>* dependencies = nullptr;
  std::size_t next = 0;
};

}  // namespace

void functions_collect_called_names(const core::FunctionExpr& expression, NameSet& called) {
  std::vector<const core::FunctionExpr*> pending{&expression};
  while (!pending.empty()) {
    const core::FunctionExpr* node = pending.back();
    pending.pop_back();
    if (const auto* call = std::get_if<core::function_expr::FunctionCall>(&node->variant())) {
      called.insert(call->function);
    }
    std::vector<const core::FunctionExpr*> children = core::functions_children(*node);
    // Reversed onto the stack, so children are visited in their listed order.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

// Walked with its own stack rather than by recursion, so a long chain costs
// heap, not the worker's stack; the order of visits and charges is that of
// the depth-first walk.
Result<void> find_definition_cycle(const std::string& name, const DependencyMap& dependencies,
                                   std::vector<std::string>& path, NameSet& finished, core::ComputationBudget& budget,
                                   const NameLabels& labels) {
  std::vector<CycleWalkFrame> frames;
  // Starts the walk of one name: true when it was pushed, false when it is
  // already finished.
  auto enter = [&](const std::string& next) -> Result<bool> {
    if (auto charged = core::check_computation_budget(budget, 1); !charged) {
      return std::unexpected(math_error_to_app_error(charged.error()));
    }
    if (finished.contains(next)) return false;
    if (std::find(path.begin(), path.end(), next) != path.end()) {
      return std::unexpected(dependency_cycle_error(path, next, labels));
    }
    path.push_back(next);
    auto found = dependencies.find(next);
    frames.push_back(CycleWalkFrame{found != dependencies.end() ? &found->second : nullptr, 0});
    return true;
  };

  if (auto started = enter(name); !started) return std::unexpected(std::move(started.error()));
  while (!frames.empty()) {
    CycleWalkFrame& frame = frames.back();
    if (frame.dependencies != nullptr && frame.next < frame.dependencies->size()) {
      const std::string& dependency = (*frame.dependencies)[frame.next++];
      if (auto entered = enter(dependency); !entered) return std::unexpected(std::move(entered.error()));
      continue;
    }
    finished.insert(path.back());
    path.pop_back();
    frames.pop_back();
  }
  return {};
}

}  // namespace kelvra::app
