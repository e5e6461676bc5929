#pragma once

// Stored versions of connected-algebra groups. A Scope is one version of a
// group of math items sharing symbols; a System is one version of the
// equations and unknowns chosen inside a scope version. Both are written
// whole: an absent parent or branch as null, every list as an array (empty
// included). Readers skip keys they do not know and refuse a key given twice.
//
//   Scope: id, scopeId, notebookId, parentId, title, contextVersionId,
//     members, bindings, branchOf, createdAt
//   System: id, systemId, notebookId, parentId, scope, equations, unknowns,
//     createdAt
//   ScopeBinding (failures call it "Binding"): symbolId, providerItemId

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/question_context_json.h"
#include "core/json/codec.h"

namespace kelvra::app {

// Which member item provides one shared symbol of a scope.
struct ScopeBinding {
  std::string symbol_id;
  std::string provider_item_id;

  friend bool operator==(const ScopeBinding&, const ScopeBinding&) = default;
};

struct Scope {
  std::string id;        // this version
  std::string scope_id;  // the scope across its versions
  std::string notebook_id;
  std::optional<std::string> parent_id;  // none: the first version
  std::string title;
  std::string context_version_id;  // the scalar context version the group uses
  std::vector<ItemRef> members;
  std::vector<ScopeBinding> bindings;
  std::optional<ScopeRef> branch_of;
  std::string created_at;

  friend bool operator==(const Scope&, const Scope&) = default;
};

struct System {
  std::string id;         // this version
  std::string system_id;  // the system across its versions
  std::string notebook_id;
  std::optional<std::string> parent_id;
  ScopeRef scope;
  std::vector<ItemRef> equations;
  std::vector<std::string> unknowns;
  std::string created_at;

  friend bool operator==(const System&, const System&) = default;
};

// What a group command leaves selected: an item of the group or none, the
// group, and a system of it or none (none written as null).
struct ConnectedSelection {
  std::optional<std::string> item_id;
  std::string scope_id;
  std::optional<std::string> system_id;
};

const core::JsonRecord<ScopeBinding>& json_record(core::JsonType<ScopeBinding>);
const core::JsonRecord<Scope>& json_record(core::JsonType<Scope>);
const core::JsonRecord<System>& json_record(core::JsonType<System>);
const core::JsonRecord<ConnectedSelection>& json_record(core::JsonType<ConnectedSelection>);

nlohmann::json wire_write_scope_value(const Scope& scope);
nlohmann::json wire_write_system_value(const System& system);
// The stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_scope_json(const Scope& scope);
core::JsonResult<std::string> wire_write_system_json(const System& system);

core::JsonResult<Scope> wire_read_scope_json(std::string_view text);
core::JsonResult<System> wire_read_system_json(std::string_view text);
core::JsonResult<Scope> wire_read_scope_value(const nlohmann::json& value);
core::JsonResult<System> wire_read_system_value(const nlohmann::json& value);

// The family every connected item is interpreted in: {"id":"scalar-v1",
// "version":2}. The store tells a connected item by it, and the connected
// foundation reads and writes the items' meanings with it.
const nlohmann::json& connected_meaning_family();

// Key positions in declared order; any other key answers the field count
// (one past the last position), which the readers skip.
std::size_t wire_read_scope_field(std::string_view key);
std::size_t wire_read_system_field(std::string_view key);
std::size_t wire_read_scope_ref_field(std::string_view key);
std::size_t wire_read_system_ref_field(std::string_view key);

}  // namespace kelvra::app
