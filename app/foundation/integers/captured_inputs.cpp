/*
 * Rebuilds a workspace from a kept snapshot by reading the integer context and the linked inputs
 * separately and joining them.
 */
#include "app/foundation/integers/captured_inputs.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/group_links/linked_inputs.h"
#include "app/json/integers_json.h"
#include "app/store/record_readers.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

Result<MathDocumentState> read_captured_integer_context(const nlohmann::json& snapshot) {
  // Read first, so a snapshot that is bad in both parts reports the context's error.
  auto context = parse_record_value<IntegerContext>(core::json_member_or_null(snapshot, "context"));
  if (!context) return std::unexpected(std::move(context.error()));
  auto workspace = read_linked_inputs_snapshot(snapshot);
  if (!workspace) return workspace;
  workspace->integer_contexts.push_back(std::move(*context));
  return workspace;
}

}  // namespace kelvra::app
