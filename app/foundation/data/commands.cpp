#include "app/foundation/data/commands.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/foundation/command_records.h"
#include "app/foundation/data/accept.h"
#include "app/foundation/data/append.h"
#include "app/foundation/data/captured.h"
#include "app/foundation/data/lookups.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/data/row_edits.h"
#include "app/foundation/data/versions.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/group_links/linked_inputs.h"
#include "core/budget.h"
#include "core/data/data_json.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;
namespace data = core::data;

// The dataset a command writes as the item's next version.
// The rows are the accepted table's own, or the captured rows where they
// lie (a branch, an edit or an append keeps most of them).
struct DataCommandDataset {
  data::DataSpecification specification;
  std::variant<std::vector<data::Row>, CapturedRowView> rows;
  std::vector<core::JsonBox> version_sources;
};

// The item version the payload names (its `item` when present, else its
// `replaceItem`), which must be the one the document lists and, with a
// `contextId`, record that data context; null for a new item.
Result<const Item*> find_changed_data_item(const MathDocumentState& state, const DataRequest& payload,
                                           const Document& document) {
  const std::optional<core::JsonGiven<ItemRef>>& reference = payload.item ? payload.item : payload.replace_item;
  if (!core::json_given_not_null(reference)) return nullptr;
  auto found = find_referenced_item(state, reference->value);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!refs_contain(**found, document.items)) {
    return std::unexpected(new_app_error("stale_item", "Use the current dataset version."));
  }
  if (payload.context_id) {
    const std::optional<std::string>& named_context = payload.context_id->value;
    const std::optional<std::string>& recorded = (*found)->context_version_id;
    if (!named_context || !recorded || *named_context != *recorded) {
      return std::unexpected(new_app_error("stale_context", "Use the current data context."));
    }
  }
  return *found;
}

// What a branch, an edit or an append does to the captured rows of the item
// it changes: a branch keeps them, an edit patches them, an append adds the
// imported table's.
enum class CapturedRowsChange { kept, edited, appended };

// The captured dataset of the item a branch, edit or append changes, as
// that command leaves it.
Result<DataCommandDataset> change_captured_dataset(const ItemReviewInput& input, CapturedRowsChange rows_change,
                                                   const DataRequest& payload, const Item* item,
                                                   MathDocumentChange& change) {
  if (item == nullptr) return std::unexpected(invalid_request_error("Choose a Data item."));
  const MathDocumentState& state = input.state;
  auto context = find_item_data_context(state, *item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto version = find_context_data_version(state, **context);
  if (!version) return std::unexpected(std::move(version.error()));
  DataCommandDataset dataset{{}, {}, (*version)->sources};
  auto specification = read_data_item_specification(*item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  dataset.specification = std::move(*specification);
  auto rows = view_captured_rows(state, **context);
  if (!rows) return std::unexpected(std::move(rows.error()));
  if (rows_change == CapturedRowsChange::edited) {
    auto edited = edit_captured_rows(payload.patch, **context, dataset.specification, std::move(*rows));
    if (!edited) return std::unexpected(std::move(edited.error()));
    rows = std::move(*edited);
  } else if (rows_change == CapturedRowsChange::appended) {
    std::vector<data::Row> appended;
    if (auto read = append_data_import(input, payload, dataset.specification, appended, dataset.version_sources,
                                       change.data_records);
        !read) {
      return std::unexpected(std::move(read.error()));
    }
    for (data::Row& row : appended) rows->rows.push_back(&rows->copies.emplace_back(std::move(row)));
  }
  dataset.rows = std::move(*rows);
  return dataset;
}

// The dataset written as the item's next version, its context and the item
// version pointing at it, listed in the document in place of the item (a
// branch beside it).
Result<void> store_data_item_version(const ItemReviewInput& input, bool branch, const Item* item,
                                     std::vector<json> item_sources, DataCommandDataset dataset,
                                     MathDocumentEdit& edit) {
  const MathDocumentState& state = input.state;
  const DataVersion* previous = nullptr;
  if (item != nullptr) {
    auto captured = find_item_dataset_version(state, *item);
    if (!captured) return std::unexpected(std::move(captured.error()));
    previous = *captured;
  }
  json meaning = core::json_object_of("family", data_family_value(), "payload",
                                      core::wire_write_data_specification_value(dataset.specification));
  auto written = std::visit(
      [&](auto& rows) {
        return write_dataset_version(state.notebook_id, dataset.specification, std::move(rows), previous, edit.change,
                                     branch, std::move(dataset.version_sources), &state.data_chunks);
      },
      dataset.rows);
  if (!written) return std::unexpected(std::move(written.error()));
  if (item != nullptr) {
    written->context.parent_id = item->context_version_id;
    auto inactive = read_item_inactive_value_sources(state, *item);
    if (!inactive) return std::unexpected(std::move(inactive.error()));
    written->context.inactive_value_sources = std::move(*inactive);
  }

  Item next;
  next.authored_text = dataset.specification.name;
  next.sources = std::move(item_sources);
  next.scope_id = item != nullptr ? item->scope_id : new_uuid_text();
  next.meaning = std::move(meaning);
  next.context_version_id = written->context.id;
  // A branch is a new item remembering the version it came from; the
  // other commands continue the item in its place.
  if (branch) next.parent_version_id = item->id;
  if (auto listed = list_accepted_item(state, branch ? nullptr : item, std::move(next), edit,
                                       "Keep at most 100 active items.");
      !listed) {
    return listed;
  }
  edit.change.data_records.versions.push_back(std::move(written->version));
  edit.change.data_records.contexts.push_back(std::move(written->context));
  return {};
}

// The item version a dataset command changes (none for a new item), found
// as the payload names it, with the sources its next version keeps.
struct ChangedDataItem {
  const Item* item;
  std::vector<json> sources;
};

Result<ChangedDataItem> find_changed_item_of(const ItemReviewInput& input, const DataRequest& payload,
                                             const MathDocumentEdit& edit) {
  auto item = find_changed_data_item(input.state, payload, edit.document);
  if (!item) return std::unexpected(std::move(item.error()));
  return ChangedDataItem{*item, *item != nullptr ? (*item)->sources : std::vector<json>{}};
}

Result<void> accept_data_item(const ItemReviewInput& input, const DataRequest& payload, MathDocumentEdit& edit) {
  auto changed = find_changed_item_of(input, payload, edit);
  if (!changed) return std::unexpected(std::move(changed.error()));
  auto accepted = accept_data(input, payload, changed->item, changed->sources, edit.change);
  if (!accepted) return std::unexpected(std::move(accepted.error()));
  return store_data_item_version(input, false, changed->item, std::move(changed->sources),
                                 DataCommandDataset{std::move(accepted->specification), std::move(accepted->rows),
                                                    std::move(accepted->version_sources)},
                                 edit);
}

// A branch, an edit or an append: the item's captured dataset as the
// command leaves it, written as the next version (a branch's as a new item).
Result<void> change_data_item(const ItemReviewInput& input, CapturedRowsChange rows_change, bool branch,
                              const DataRequest& payload, MathDocumentEdit& edit) {
  auto changed = find_changed_item_of(input, payload, edit);
  if (!changed) return std::unexpected(std::move(changed.error()));
  auto dataset = change_captured_dataset(input, rows_change, payload, changed->item, edit.change);
  if (!dataset) return std::unexpected(std::move(dataset.error()));
  return store_data_item_version(input, branch, changed->item, std::move(changed->sources), std::move(*dataset), edit);
}

// The answer of a data analysis of the payload's item kept in Working: the
// evidence is the answer with a fresh id and the notebook's id, and the
// step cites it with its result as the conclusion.
Result<void> append_data_working_step(const ItemReviewInput& input, const DataRequest& request,
                                      MathDocumentEdit& edit) {
  const MathDocumentState& state = input.state;
  if (edit.document.working_step_ids.size() >= kDocumentWorkingStepsMax) {
    return std::unexpected(invalid_request_error("Keep at most 100 Working steps."));
  }
  // The step runs the payload as an item's operation.
  auto found = find_document_item(state, request.naming);
  if (!found) return std::unexpected(std::move(found.error()));
  core::ComputationBudget budget = core::start_computation_budget();
  auto answer = run_data_operation(state, request, budget);
  if (!answer) return std::unexpected(std::move(answer.error()));
  LinkedResultEvidence kept = linked_result_evidence(std::move(*answer), state.notebook_id);
  auto context = find_item_data_context(state, **found);
  if (!context) return std::unexpected(std::move(context.error()));
  Step step =
      linked_result_step(read_item_request(request.operation_json), **found, (*context)->id, kept, "dataAnalysis");
  step.rule = core::json_object_of("operation", core::json_text_or_null(request.operation), "version", 1);
  json evidence = write_linked_result_evidence(std::move(kept));
  step.data = evidence;
  edit.document.working_step_ids.push_back(step.id);
  edit.change.steps.push_back(std::move(step));
  edit.change.evidence.push_back(std::move(evidence));
  return {};
}

// The data commands, each read from its payload into the request its steps
// take.
struct AcceptDataCommand {
  DataRequest request;
};
struct BranchDataCommand {
  DataRequest request;
};
struct EditDataRowsCommand {
  DataRequest request;
};
struct AppendDataImportCommand {
  DataRequest request;
};
struct DataWorkingStepCommand {
  DataRequest request;
};
using DataCommand = std::variant<AcceptDataCommand, BranchDataCommand, EditDataRowsCommand, AppendDataImportCommand,
                                 DataWorkingStepCommand>;

constexpr CommandRecordRow<DataCommand> kDataCommandRows[] = {
    {"accept_data", &read_payload_into<DataCommand, AcceptDataCommand, read_data_request>},
    {"branch_data", &read_payload_into<DataCommand, BranchDataCommand, read_data_request>},
    {"edit_data_rows", &read_payload_into<DataCommand, EditDataRowsCommand, read_data_request>},
    {"append_data_import", &read_payload_into<DataCommand, AppendDataImportCommand, read_data_request>},
    {"append_working_step", &read_payload_into<DataCommand, DataWorkingStepCommand, read_data_request>},
};
static_assert(family_table_matches_document_commands(kDataCommandRows, DocumentFamily::data),
              "a data command of kDocumentCommandRows has no row here, or a row here names no data command");

}  // namespace

Result<MathDocumentChange> review_data_item(std::string_view name, const DocumentCommand& command,
                                            const ItemReviewInput& input) {
  const std::optional<DataCommand> read = read_command_record<DataCommand>(kDataCommandRows, name, command);
  auto edit = open_math_document_edit_at(input.state, command.base_document_id,
                                         "Review the current document before editing data.");
  if (!edit) return std::unexpected(std::move(edit.error()));
  // A name no row reads is refused once the item it would change is found.
  if (!read) {
    auto changed = find_changed_item_of(input, read_data_request(command.payload), *edit);
    if (!changed) return std::unexpected(std::move(changed.error()));
    return std::unexpected(invalid_request_error("Unknown Data change."));
  }
  const Result<void> applied = std::visit(
      CommandArms{
          [&](const AcceptDataCommand& accept) { return accept_data_item(input, accept.request, *edit); },
          [&](const BranchDataCommand& branch) {
            return change_data_item(input, CapturedRowsChange::kept, true, branch.request, *edit);
          },
          [&](const EditDataRowsCommand& rows) {
            return change_data_item(input, CapturedRowsChange::edited, false, rows.request, *edit);
          },
          [&](const AppendDataImportCommand& append) {
            return change_data_item(input, CapturedRowsChange::appended, false, append.request, *edit);
          },
          [&](const DataWorkingStepCommand& step) { return append_data_working_step(input, step.request, *edit); },
      },
      *read);
  if (!applied) return std::unexpected(std::move(applied.error()));
  return close_math_document_edit(input.state, std::move(*edit));
}

}  // namespace kelvra::app
