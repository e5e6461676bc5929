/*
 * Rebuilds a document state from a snapshot by reading its linked inputs and adding the sequence
 * context kept under "context".
 */
#include "app/foundation/sequences/captured_inputs.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/group_links/linked_inputs.h"
#include "app/json/sequences_json.h"
#include "app/store/record_readers.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

Result<MathDocumentState> read_captured_sequence_context(const nlohmann::json& snapshot) {
  // Parsed before the linked inputs, so a snapshot with faults in both reports the context's
  // error.
  auto context = parse_record_value<SequenceContext>(core::json_member_or_null(snapshot, "context"));
  if (!context) return std::unexpected(std::move(context.error()));
  auto workspace = read_linked_inputs_snapshot(snapshot);
  if (!workspace) return workspace;
  workspace->sequence_contexts.push_back(std::move(*context));
  return workspace;
}

}  // namespace kelvra::app
