/*
 * Supplies the command branches that rename a notebook or save one of its views, and creates
 * notebooks. The applier gets the branches as a table of command names, where templates turn each
 * store function into a branch of the same shape. A branch writes through the store's connection
 * and reports whether the revision should rise. Creation stands apart from that table: it writes
 * the notebook, reads back its open view and keeps the answer as the receipt.
 */
#include "app/store/notebook_views.h"

#include <array>
#include <string>
#include <utility>

#include "app/store/notebook_creation.h"
#include "app/store/notebook_opening.h"
#include "app/store/receipts.h"
#include "app/store/view_investigation.h"
#include "app/store/view_math.h"
#include "app/store/view_states.h"
#include "core/json/codec.h"

namespace kelvra::app {

namespace {

// The flag decides the revision, not whether anything was written: a workspace save stores its
// view and still reports false.
BranchOutcome changed_outcome(bool changed) {
  BranchOutcome outcome;
  outcome.changed = changed;
  return outcome;
}

// The payload of a rename names its title as a creation does.
Result<BranchOutcome> rename_notebook(CommandFrame& frame, NotebookStore& store,
                                      const NotebookCreationRequest& request) {
  // The title must be present as text before its content is judged, so a missing title and an
  // unsuitable one fail in separate steps.
  auto requested = require_text_member(request.title, "title");
  if (!requested) return std::unexpected(std::move(requested.error()));
  auto title = validate_notebook_title(*requested);
  if (!title) return std::unexpected(std::move(title.error()));
  // The validated title is compared, not the text as sent. When it equals the stored one, nothing
  // is written and the default outcome is returned.
  if (*title == frame.notebook.title) return BranchOutcome{};
  auto renamed =
      store_execute(store.connection, "UPDATE notebooks SET title=?1 WHERE id=?2", {*title, frame.notebook_id()});
  if (!renamed) return std::unexpected(storage_error_to_app_error(std::move(renamed.error())));
  return changed_outcome(true);
}

using ViewSaver = Result<void> (*)(StoreConnection&, std::string_view, const nlohmann::json&);

// Views that the front end keeps in step with its undo history raise the
// revision; the investigation and sequence workspaces save often while the
// student types, so their saves leave the revision (and expectedRevision)
// alone.
template <ViewSaver Save, bool RaisesRevision>
Result<BranchOutcome> save_view(CommandFrame& frame, NotebookStore& store) {
  // The saver is a template argument, so each command gets its own function with the signature the
  // table needs. Its error is already an application error and passes on unchanged, unlike the
  // storage error of the rename.
  if (auto saved = Save(store.connection, frame.notebook_id(), frame.payload()); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  return changed_outcome(RaisesRevision);
}

using InvestigationViewSaver = Result<void> (*)(StoreConnection&, std::string_view, const InvestigationViewSave&);

template <InvestigationViewSaver Save>
Result<BranchOutcome> save_investigation_view(CommandFrame& frame, NotebookStore& store,
                                              const InvestigationViewSave& view) {
  // This saver receives a record that was read from the payload beforehand, so a malformed payload
  // is refused before the store is touched.
  if (auto saved = Save(store.connection, frame.notebook_id(), view); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  return changed_outcome(false);
}

// The branch of such a save, which takes the record of its payload.
template <InvestigationViewSaver Save>
constexpr CommandBranch kSaveInvestigationView =
    &read_payload_then<read_investigation_view_save, save_investigation_view<Save>>;

// Each entry ties a command name to its branch. All nine view commands carry reports_math_view and
// the rename does not. The first four savers take the raw payload and raise the revision; the
// other five take a parsed record and leave it alone. A new view has to be placed in the right
// group.
constexpr std::array kKinds = {
    CommandKind{"rename_notebook", &read_payload_then<read_notebook_creation_request, rename_notebook>},
    CommandKind{"set_math_view", &save_view<&store_save_math_view, true>, KindTrait::reports_math_view},
    CommandKind{"set_logic_view", &save_view<&store_save_logic_view, true>, KindTrait::reports_math_view},
    CommandKind{"set_algebra_view", &save_view<&store_save_connected_view, true>, KindTrait::reports_math_view},
    CommandKind{"set_geometry_view", &save_view<&store_save_geometry_view, true>, KindTrait::reports_math_view},
    CommandKind{"set_sequence_view", kSaveInvestigationView<&store_save_sequence_view>, KindTrait::reports_math_view},
    CommandKind{"set_data_view", kSaveInvestigationView<&store_save_data_view>, KindTrait::reports_math_view},
    CommandKind{"set_probability_view", kSaveInvestigationView<&store_save_probability_view>,
                KindTrait::reports_math_view},
    CommandKind{"set_integer_view", kSaveInvestigationView<&store_save_integer_view>, KindTrait::reports_math_view},
    CommandKind{"set_counting_view", kSaveInvestigationView<&store_save_counting_view>, KindTrait::reports_math_view},
};

}  // namespace

// The table has static storage, so a result that only refers to it stays valid for the whole run.
CommandKinds notebook_view_command_kinds() { return kKinds; }

Result<core::JsonBox> store_create_notebook(StoreConnection& connection, const NotebookCreationRequest& request,
                                            std::string_view command_id, std::string_view payload_hash) {
  auto requested = require_text_member(request.title, "title");
  if (!requested) return std::unexpected(std::move(requested.error()));
  auto title = validate_notebook_title(*requested);
  if (!title) return std::unexpected(std::move(title.error()));
  // The title has passed its checks by now, so a refused title leaves no row behind.
  auto notebook_id = store_insert_new_notebook(connection, *title, notation_code_or_source(request.notation));
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));

  // Read through the connection that made the insert, so the new notebook is visible although the
  // transaction is not yet committed.
  auto view = store_read_open_view(connection, *notebook_id, std::nullopt, std::nullopt);
  if (!view) return std::unexpected(std::move(view.error()));
  // The answer is built once, and the same value goes into the receipt and back to the caller, so
  // a replay cannot differ from the first reply.
  core::JsonBox answer = core::write_json_box(*view);
  // The receipt of a creation is the whole answer: replay answers the same
  // opened notebook without reading anything again.
  if (auto stored = store_insert_command_receipt(connection, command_id, *notebook_id, payload_hash, answer); !stored) {
    // The notebook is already written when this fails, so the caller has to roll back. Committing
    // would keep a notebook without a receipt, and repeating the command would create a second
    // one.
    return std::unexpected(std::move(stored.error()));
  }
  return answer;
}

}  // namespace kelvra::app
