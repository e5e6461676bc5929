#include "app/finite_items/counting_item.h"

#include <utility>

#include "app/document/item_family_ids.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_inputs.h"
#include "app/identity/counting.h"
#include "app/store/record_readers.h"
#include "core/counting/checks.h"
#include "core/counting/specification_json.h"
#include "core/json/member.h"

namespace kelvra::app {

const nlohmann::json& counting_family_value() {
  static const nlohmann::json value = {{"id", kCountingFamilyId}, {"version", 1}};
  return value;
}

const nlohmann::json& counting_profile_value() {
  static const nlohmann::json value = {{"id", kFiniteCountingProfileId}, {"version", 1}};
  return value;
}

bool is_counting_investigation(const Item& item) { return item_has_family_id(item, kCountingFamilyId); }

Result<core::CountingSpecification> read_counting_item_specification(const Item& item) {
  if (!item.meaning) return std::unexpected(invalid_request_error("Review the meaning of this Counting item."));
  if (!core::json_strictly_equal(core::json_member_or_null(*item.meaning, "family"), counting_family_value())) {
    return std::unexpected(new_app_error("family_unavailable", "This counting needs a compatible family reader."));
  }
  auto specification = core::wire_read_counting_specification_value(core::json_member_or_null(*item.meaning, "payload"));
  if (!specification) return std::unexpected(invalid_data_error());
  if (auto valid = core::validate_counting_specification(*specification); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  return std::move(*specification);
}

Result<const CountingContext*> find_item_counting_context(const MathDocumentState& workspace, const Item& item) {
  if (item.context_version_id) {
    for (const CountingContext& context : workspace.counting_contexts) {
      if (context.id == *item.context_version_id && context.notebook_id == item.notebook_id &&
          context.scope_id == item.scope_id) {
        return &context;
      }
    }
  }
  return std::unexpected(invalid_request_error("The recorded Counting context is unavailable."));
}

Result<nlohmann::json> load_counting_item_context(const MathDocumentState& workspace, const ItemRequest& request) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_item_counting_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  return write_linked_inputs_snapshot(workspace, **item, wire_write_counting_context_value(**context),
                                      (*context)->scalar_scope, counting_profile_value());
}

Result<MathDocumentState> read_counting_guide_context(const nlohmann::json& captured) {
  auto context = parse_record_value<CountingContext>(core::json_member_or_null(captured, "context"));
  if (!context) return std::unexpected(std::move(context.error()));
  auto workspace = read_linked_inputs_snapshot(captured);
  if (!workspace) return workspace;
  workspace->counting_contexts.push_back(std::move(*context));
  return workspace;
}

}  // namespace kelvra::app
