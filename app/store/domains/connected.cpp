#include "app/store/domains/connected.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/store/domain_record_inserts.h"
#include "app/store/record_readers.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kScopeTable = "algebra_scope_versions";
constexpr std::string_view kSystemTable = "algebra_system_versions";

template <typename Record, typename Write>
Result<void> save_version(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                          const Record& record, Write write) {
  auto text = write(record);
  if (!text) return std::unexpected(invalid_data_error());
  return store_insert_algebra_record_text(connection, table, notebook_id, record.id, *text);
}

bool has_item(const MathDocumentState& state, const std::string& version_id) {
  return std::ranges::any_of(state.items, [&](const Item& item) { return item.id == version_id; });
}

// Reads a payload member as a reference; anything that does not read is
// invalid_data.
template <typename Ref>
Result<Ref> read_reference(const nlohmann::json& value) {
  auto ref = core::read_json_value<Ref>(value);
  if (!ref) return std::unexpected(invalid_data_error());
  return std::move(*ref);
}

}  // namespace

Result<void> store_save_algebra_scope(StoreConnection& connection, std::string_view notebook_id, const Scope& scope) {
  return save_version(connection, kScopeTable, notebook_id, scope, wire_write_scope_json);
}

Result<void> store_save_algebra_system(StoreConnection& connection, std::string_view notebook_id,
                                       const System& system) {
  return save_version(connection, kSystemTable, notebook_id, system, wire_write_system_json);
}

Result<void> store_load_algebra_group(StoreConnection& connection, MathDocumentState& state, const ScopeRef& ref) {
  const bool loaded = std::ranges::any_of(state.scopes, [&](const Scope& scope) {
    return scope.scope_id == ref.scope_id && scope.id == ref.version_id;
  });
  if (loaded) return {};
  auto scope = store_read_algebra_scope(connection, kScopeTable, state.notebook_id, ref.version_id);
  if (!scope) return std::unexpected(std::move(scope.error()));
  if (scope->scope_id != ref.scope_id || scope->id != ref.version_id) {
    return std::unexpected(invalid_request_error("The group identity differs from its version."));
  }
  auto context = store_read_math_context(connection, "math_contexts", state.notebook_id, scope->context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  if (context->scope_id != scope->scope_id) {
    return std::unexpected(invalid_request_error("The context belongs to another group."));
  }
  if (std::ranges::none_of(state.contexts, [&](const Context& kept) { return kept.id == context->id; })) {
    state.contexts.push_back(std::move(*context));
  }
  for (const ItemRef& member : scope->members) {
    auto item = store_read_shared_math_item(connection, "math_items", state.notebook_id, member.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    const Item& read = **item;
    if (read.item_id != member.item_id || read.id != member.version_id || read.scope_id != scope->scope_id) {
      return std::unexpected(invalid_request_error("The group contains an invalid member."));
    }
    if (!has_item(state, read.id)) state.items.push_back(std::move(*item));
  }
  state.scopes.push_back(std::move(*scope));
  return {};
}

Result<void> store_load_algebra_system(StoreConnection& connection, MathDocumentState& state,
                                       const SystemRef& ref) {
  const bool loaded = std::ranges::any_of(state.systems, [&](const System& system) {
    return system.system_id == ref.system_id && system.id == ref.version_id;
  });
  if (loaded) return {};
  auto system = store_read_algebra_system(connection, kSystemTable, state.notebook_id, ref.version_id);
  if (!system) return std::unexpected(std::move(system.error()));
  if (system->system_id != ref.system_id || system->id != ref.version_id) {
    return std::unexpected(invalid_request_error("The system identity differs from its version."));
  }
  if (auto group = store_load_algebra_group(connection, state, system->scope); !group) return group;
  state.systems.push_back(std::move(*system));
  return {};
}

Result<void> store_resolve_algebra_refs(StoreConnection& connection, MathDocumentState& state,
                                        const nlohmann::json& payload) {
  if (state.document) {
    // Loading appends to the state's lists, never to its document.
    for (const ScopeRef& ref : state.document->algebra_scopes) {
      if (auto loaded = store_load_algebra_group(connection, state, ref); !loaded) return loaded;
    }
    for (const SystemRef& ref : state.document->algebra_systems) {
      if (auto loaded = store_load_algebra_system(connection, state, ref); !loaded) return loaded;
    }
  }
  if (const nlohmann::json* scope = core::json_member(payload, "scope"); scope != nullptr && scope->is_object()) {
    auto ref = read_reference<ScopeRef>(*scope);
    if (!ref) return std::unexpected(std::move(ref.error()));
    if (auto loaded = store_load_algebra_group(connection, state, *ref); !loaded) return loaded;
  }
  const nlohmann::json* system = core::json_member(payload, "system");
  if (system == nullptr || system->is_null()) return {};
  auto ref = read_reference<SystemRef>(*system);
  if (!ref) return std::unexpected(std::move(ref.error()));
  return store_load_algebra_system(connection, state, *ref);
}

}  // namespace kelvra::app
