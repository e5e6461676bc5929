#include "app/json/connected_json.h"

#include "core/algebra/scalar_family.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::json_field;
using core::JsonUnknownKeys;

const core::JsonRecord<ScopeBinding>& json_record(core::JsonType<ScopeBinding>) {
  static const core::JsonRecord<ScopeBinding> record(
      "Binding", JsonUnknownKeys::Skip,
      {json_field<&ScopeBinding::symbol_id>("symbolId"),
       json_field<&ScopeBinding::provider_item_id>("providerItemId")});
  return record;
}

const core::JsonRecord<Scope>& json_record(core::JsonType<Scope>) {
  static const core::JsonRecord<Scope> record(
      "Scope", JsonUnknownKeys::Skip,
      {json_field<&Scope::id>("id"), json_field<&Scope::scope_id>("scopeId"),
       json_field<&Scope::notebook_id>("notebookId"), json_field<&Scope::parent_id>("parentId"),
       json_field<&Scope::title>("title"), json_field<&Scope::context_version_id>("contextVersionId"),
       json_field<&Scope::members>("members"), json_field<&Scope::bindings>("bindings"),
       json_field<&Scope::branch_of>("branchOf"), json_field<&Scope::created_at>("createdAt")});
  return record;
}

const core::JsonRecord<System>& json_record(core::JsonType<System>) {
  static const core::JsonRecord<System> record(
      "System", JsonUnknownKeys::Skip,
      {json_field<&System::id>("id"), json_field<&System::system_id>("systemId"),
       json_field<&System::notebook_id>("notebookId"), json_field<&System::parent_id>("parentId"),
       json_field<&System::scope>("scope"), json_field<&System::equations>("equations"),
       json_field<&System::unknowns>("unknowns"), json_field<&System::created_at>("createdAt")});
  return record;
}

const core::JsonRecord<ConnectedSelection>& json_record(core::JsonType<ConnectedSelection>) {
  static const core::JsonRecord<ConnectedSelection> record(
      "AlgebraSelection", JsonUnknownKeys::Skip,
      {json_field<&ConnectedSelection::item_id>("itemId"), json_field<&ConnectedSelection::scope_id>("scopeId"),
       json_field<&ConnectedSelection::system_id>("systemId")});
  return record;
}

nlohmann::json wire_write_scope_value(const Scope& scope) { return core::write_json_value(scope); }

nlohmann::json wire_write_system_value(const System& system) { return core::write_json_value(system); }

core::JsonResult<std::string> wire_write_scope_json(const Scope& scope) { return core::write_json_text(scope); }

core::JsonResult<std::string> wire_write_system_json(const System& system) { return core::write_json_text(system); }

core::JsonResult<Scope> wire_read_scope_json(std::string_view text) { return core::read_json_text<Scope>(text); }

core::JsonResult<System> wire_read_system_json(std::string_view text) { return core::read_json_text<System>(text); }

core::JsonResult<Scope> wire_read_scope_value(const nlohmann::json& value) {
  return core::read_json_value<Scope>(value);
}

core::JsonResult<System> wire_read_system_value(const nlohmann::json& value) {
  return core::read_json_value<System>(value);
}

const nlohmann::json& connected_meaning_family() {
  static const nlohmann::json family = core::json_object_of("id", core::kScalarFamilyId, "version", 2);
  return family;
}

std::size_t wire_read_scope_field(std::string_view key) { return core::skipping_record_field<Scope>(key); }

std::size_t wire_read_system_field(std::string_view key) { return core::skipping_record_field<System>(key); }

std::size_t wire_read_scope_ref_field(std::string_view key) { return core::skipping_record_field<ScopeRef>(key); }

std::size_t wire_read_system_ref_field(std::string_view key) { return core::skipping_record_field<SystemRef>(key); }

}  // namespace kelvra::app
