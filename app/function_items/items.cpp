#include "app/function_items/items.h"

#include "app/exact_inputs/value_expressions.h"
#include "app/group_links/references.h"
#include "core/json/codec.h"
#include "core/json/member.h"

namespace kelvra::app {

Result<const Construction*> find_referenced_construction(const MathDocumentState& state, const nlohmann::json& value) {
  // A present member decides, even null: the value itself is then not tried.
  const nlohmann::json* member = value.is_object() ? core::json_member(value, "constructionRef") : nullptr;
  const nlohmann::json& named = member != nullptr ? *member : value;
  if (auto nested = require_json_nesting_limit(named); !nested) return std::unexpected(nested.error());
  auto reference = core::read_json_value<ConstructionRef>(named);
  if (!reference) return std::unexpected(invalid_data_error());
  for (const Construction& construction : state.constructions) {
    if (construction.construction_id == reference->construction_id && construction.id == reference->version_id) {
      return &construction;
    }
  }
  return std::unexpected(invalid_request_error("Choose a recorded construction version."));
}

Result<const Scope*> find_referenced_group(const MathDocumentState& state, const ScopeRef& reference) {
  return resolve_algebra_group_ref(state, algebra_group_naming_of(reference));
}

const nlohmann::json* payload_function_ref(const Item& item) {
  if (!item.meaning) return nullptr;
  const nlohmann::json* member =
      core::json_member(core::json_member_or_null(*item.meaning, "payload"), "functionRef");
  return member != nullptr && !member->is_null() ? member : nullptr;
}

}  // namespace kelvra::app
