#include "app/foundation/connected/reads.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/connected/references.h"
#include "app/json/math_document_json.h"
#include "app/json/scope_json.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/meaning.h"

namespace kelvra::app {

Result<nlohmann::json> algebra_question_facts(const AlgebraQuestionRecords& records, const nlohmann::json& payload) {
  const Scope& group = records.group;
  const Context& context = records.context;
  std::vector<ItemRef> work = records.requested;
  work.insert(work.end(), context.assumptions.begin(), context.assumptions.end());
  std::vector<ItemRef> closure;
  std::vector<const Item*> closure_items;
  std::set<std::string> used;
  while (!work.empty()) {
    const ItemRef next = std::move(work.back());
    work.pop_back();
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
      used.insert(name);
      const auto binding = std::ranges::find(group.bindings, name, &ScopeBinding::symbol_id);
      if (binding == group.bindings.end()) continue;
      const auto provider = std::ranges::find(group.members, binding->provider_item_id, &ItemRef::item_id);
      if (provider == group.members.end()) {
        return std::unexpected(new_app_error("missing_dependency", "A selected definition was removed."));
      }
      work.push_back(*provider);
    }
    closure.push_back(next);
    closure_items.push_back(candidate->get());
    if (closure.size() > kAlgebraQuestionItemsMax) {
      return std::unexpected(invalid_request_error("The context exceeds one hundred mathematical items."));
    }
  }

  nlohmann::json items = nlohmann::json::array();
  nlohmann::json references = nlohmann::json::array();
  for (std::size_t i = 0; i < closure.size(); ++i) {
    items.push_back(wire_write_item_value(*closure_items[i]));
    references.push_back(core::write_json_value(closure[i]));
  }
  nlohmann::json used_givens = nlohmann::json::array();
  for (const nlohmann::json& given : context.given_values) {
    const nlohmann::json& symbol = core::json_member_or_null(given, "symbolId");
    if (symbol.is_string() && used.contains(symbol.get_ref<const std::string&>())) used_givens.push_back(given);
  }
  nlohmann::json assumptions = nlohmann::json::array();
  for (const ItemRef& assumption : context.assumptions) assumptions.push_back(core::write_json_value(assumption));
  nlohmann::json inputs = {{"assumptions", std::move(assumptions)},
                           {"closure", std::move(references)},
                           {"contextVersionId", context.id},
                           {"scope", core::write_json_value(records.ref)},
                           {"usedGivens", std::move(used_givens)}};
  return nlohmann::json{{"closure", std::move(items)},
                        {"context", wire_write_context_value(context)},
                        {"inputs", std::move(inputs)},
                        {"requested", payload},
                        {"scope", wire_write_scope_value(group)}};
}

}  // namespace kelvra::app
