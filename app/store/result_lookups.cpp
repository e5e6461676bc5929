/*
 * Both lookups are built from the store's own readers, and the second chains them: command name,
 * editing head, action, revision, stored result, math state. Each step either passes its error on
 * or ends the chain with an empty optional, so an empty value means there is nothing to compute
 * and is distinct from a failure.
 */
#include "app/store/result_lookups.h"

#include <string>
#include <utility>

#include "app/store/record_readers.h"

namespace kelvra::app {

Result<std::optional<StoredMathResult>> store_read_math_result(StoreConnection& connection,
                                                               std::string_view math_revision_id) {
  return store_load_math_result(connection, std::string(math_revision_id));
}

Result<std::optional<MathState>> store_find_undo_redo_math_state(StoreConnection& connection,
                                                                 std::string_view command,
                                                                 std::string_view notebook_id) {
  const bool undo = command == "undo_edit";
  if (!undo && command != "redo_edit") return std::nullopt;

  // An unknown notebook has no editing head to read; the applier refuses the
  // command with the notebook's own error, so there is nothing to prepare.
  auto known = store_query_value<bool>(connection, "SELECT EXISTS(SELECT 1 FROM notebooks WHERE id=?1)",
                                       {notebook_id});
  // This direct query fails with a storage error, which needs converting; the readers below have
  // their errors passed on unchanged.
  if (!known) return std::unexpected(storage_error_to_app_error(std::move(known.error())));
  if (!*known) return std::nullopt;

  auto head = store_read_editing_head(connection, notebook_id);
  if (!head) return std::unexpected(std::move(head.error()));
  // Points into head rather than copying the id, so head must stay alive and unmodified until the
  // action is read.
  const std::string* action_id = nullptr;
  if (undo) {
    if (head->head_action_id) action_id = &*head->head_action_id;
  } else if (!head->redo.empty()) {
    action_id = &head->redo.back().action_id;  // the top of the stack
  }
  if (!action_id) return std::nullopt;

  auto action = store_read_notebook_action(connection, notebook_id, *action_id);
  if (!action) return std::unexpected(std::move(action.error()));
  // For an action that went from revision r1 to r2, undo checks r1 and redo checks r2.
  const std::optional<std::string>& math_id = undo ? action->before.math_revision_id : action->after.math_revision_id;
  if (!math_id) return std::nullopt;

  auto stored = store_load_math_result(connection, math_id);
  if (!stored) return std::unexpected(std::move(stored.error()));
  // The Result was checked above; this tests the optional inside it.
  if (*stored) return std::nullopt;

  auto state = store_read_math_state(connection, notebook_id, math_id);
  if (!state) return std::unexpected(std::move(state.error()));
  return std::optional<MathState>(std::move(*state));
}

}  // namespace kelvra::app
