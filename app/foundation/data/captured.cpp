/*
 * Resolves a Data item to its checked specification, its context and the rows of the dataset
 * version that context captured. view_captured_rows does the main work: it gathers pointers into
 * the loaded chunks, holds them to the version's row count, then copies just the rows in which a
 * withdrawn source blanks a cell. read_captured_rows turns that view into independent rows. The
 * workspace is taken as const throughout, and failures are returned as errors.
 * check_row_selection_versions stands beside this path and tests a filter against a version the
 * caller already has.
 */
#include "app/foundation/data/captured.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/document/item_family_ids.h"
#include "app/foundation/data/versions.h"
#include "app/identity/data.h"
#include "core/data/cells.h"
#include "core/data/data_json.h"
#include "core/data/specification.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// Whether any source a cell needs is one the context switched off.
bool data_cell_cites_inactive_source(const core::data::Cell& cell, const std::vector<core::JsonBox>& inactive) {
  for (const nlohmann::json& source : cell.required_sources) {
    for (const nlohmann::json& off : inactive) {
      // One match is enough to withdraw the cell. The comparison is strict about types, so
      // switching off the number 1 leaves a cell that cites the text "1" alone.
      if (core::json_strictly_equal(source, off)) return true;
    }
  }
  return false;
}

// A row selection names its dataset and captured version as texts.
bool row_selection_names_version(const nlohmann::json& term, const DataVersion& version) {
  // A member that is absent or not a text gives a null pointer, so both are tested before they are
  // read; a numeric dataset id therefore counts as naming no version.
  const std::string* dataset = core::json_text_member(term, "datasetId");
  const std::string* captured = core::json_text_member(term, "capturedVersionId");
  return dataset != nullptr && captured != nullptr && *dataset == version.dataset_id && *captured == version.id;
}

}  // namespace

const nlohmann::json& data_family_value() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held.
  static const nlohmann::json value = {{"id", kDataFamilyId}, {"version", 1}};
  return value;
}

const nlohmann::json& data_profile_value() {
  static const nlohmann::json value = {{"id", kFiniteDataProfileId}, {"version", 1}};
  return value;
}

bool is_data_investigation(const Item& item) { return item_has_family_id(item, kDataFamilyId); }

Result<core::data::DataSpecification> read_data_item_specification(const Item& item) {
  if (!item.meaning) return std::unexpected(invalid_request_error("Review this Data item."));
  // The family is settled before the payload is read, so a payload of another family gets this
  // refusal and not a complaint about its form. An absent family compares as null and is refused
  // here too.
  if (!core::json_strictly_equal(core::json_member_or_null(*item.meaning, "family"), data_family_value())) {
    return std::unexpected(invalid_request_error("This Data family needs a compatible reader."));
  }
  auto specification =
      core::read_json_value<core::data::DataSpecification>(core::json_member_or_null(*item.meaning, "payload"));
  if (!specification) return std::unexpected(invalid_data_error());
  // A payload can read well and still break the schema's rules, such as one with an empty column
  // list.
  if (auto valid = core::data::validate_data_schema(*specification); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  // The move is needed because the dereferenced result is not itself a local variable; without it
  // the specification would be copied.
  return std::move(*specification);
}

Result<std::shared_ptr<const core::data::DataSpecification>> find_data_item_specification(
    const MathDocumentState& workspace, const Item& item) {
  // A kept specification is shared as it is, without reading or checking the item again.
  if (const auto kept = workspace.data_specifications.find(item.id); kept != workspace.data_specifications.end()) {
    return kept->second;
  }
  auto specification = read_data_item_specification(item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  // The new value is not added to the workspace, which is const here, so a further call for the
  // same item reads and checks it again.
  return std::make_shared<const core::data::DataSpecification>(std::move(*specification));
}

Result<const DataContext*> find_item_data_context(const MathDocumentState& workspace, const Item& item) {
  if (item.context_version_id) {
    for (const DataContext& context : workspace.data_contexts) {
      // Both ids must match, so a context of another notebook with the same id is passed over. The
      // pointer leads into the workspace's own list and is good only while that list is unchanged.
      if (context.id == *item.context_version_id && context.notebook_id == workspace.notebook_id) return &context;
    }
  }
  return std::unexpected(invalid_request_error("The captured dataset context is unavailable."));
}

Result<CapturedRowView> view_captured_rows(const MathDocumentState& workspace, const DataContext& context) {
  auto version = find_context_data_version(workspace, context);
  if (!version) return std::unexpected(std::move(version.error()));
  const std::uint64_t row_count = (*version)->row_count;
  CapturedRowView view;
  // Room for the listed rows at once, up to a dataset's most.
  view.rows.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(row_count, core::data::kDatasetRowLimit)));
  for (const std::string& chunk_id : (*version)->chunks) {
    const auto chunk = workspace.data_chunks.find(chunk_id);
    if (chunk == workspace.data_chunks.end()) {
      return std::unexpected(invalid_request_error("A captured row chunk is unavailable."));
    }
    // The listed count bounds the walk: a chunk listed over and over stops
    // as soon as it passes the count, not after all its copies.
    if (chunk->second->rows.size() > row_count - view.rows.size()) {
      // The view never holds more than row_count rows, because this test runs before a chunk is
      // added; that keeps the unsigned subtraction from wrapping. With a count of 3 and two chunks
      // of 2 rows, the second chunk finds 1 place left and is refused.
      return std::unexpected(invalid_request_error("Dataset row count differs from its chunks."));
    }
    for (const core::data::Row& row : chunk->second->rows) view.rows.push_back(&row);
    view.chunks.push_back(chunk->second);
  }
  // Too many rows were refused inside the loop, so what is left to catch here is a version whose
  // chunks fall short of its count.
  if (view.rows.size() != row_count) {
    return std::unexpected(invalid_request_error("Dataset row count differs from its chunks."));
  }
  if (context.inactive_value_sources.empty()) return view;
  // The loop variable is a reference to the pointer, so that a changed row can be swapped in at
  // its own position.
  for (const core::data::Row*& row : view.rows) {
    const bool withdrawn = std::ranges::any_of(row->cells, [&](const auto& entry) {
      return data_cell_cites_inactive_source(entry.second, context.inactive_value_sources);
    });
    if (!withdrawn) continue;
    // Adding at the end of a deque leaves references to its earlier elements valid, so pointers
    // already stored in the view survive; a vector could move its rows as it grows.
    core::data::Row& copy = view.copies.emplace_back(*row);
    for (auto& [column_id, cell] : copy.cells) {
      if (data_cell_cites_inactive_source(cell, context.inactive_value_sources)) {
        cell.value = core::data::cell_value::Missing{"sourceRemoved"};
      }
    }
    // From here the view reads the copy, while the chunk keeps the stored row with its value.
    row = &copy;
  }
  // The chunks still hold the withdrawn values, so once a row has been copied they may no longer
  // stand for the rows of the view.
  if (!view.copies.empty()) view.chunks.clear();
  return view;
}

Result<std::vector<core::data::Row>> read_captured_rows(const MathDocumentState& workspace,
                                                        const DataContext& context) {
  auto view = view_captured_rows(workspace, context);
  if (!view) return std::unexpected(std::move(view.error()));
  std::vector<core::data::Row> rows;
  rows.reserve(view->rows.size());
  // Copying the rows frees the result from both the view and the workspace, at the cost of a full
  // copy that the view avoids.
  for (const core::data::Row* row : view->rows) rows.push_back(*row);
  return rows;
}

Result<void> check_row_selection_versions(const nlohmann::json& filter, const DataVersion& version) {
  // A filter tree is walked with a stack of its own, so a deep request
  // cannot exhaust the thread's; the terms are visited in their order.
  std::vector<const nlohmann::json*> pending{&filter};
  while (!pending.empty()) {
    const nlohmann::json& term = *pending.back();
    pending.pop_back();
    const std::string* kind = core::json_text_member(term, "kind");
    // A term without a text kind is not refused here, and its children are still visited.
    if (kind != nullptr && *kind == "rowIds" && !row_selection_names_version(term, version)) {
      return std::unexpected(invalid_request_error(
          "Row selections belong to their captured dataset version; select rows again after an edit."));
    }
    const std::size_t first_child = pending.size();
    // A "not" without a term pushes null, which has no kind and no terms and so passes.
    if (kind != nullptr && *kind == "not") pending.push_back(&core::json_member_or_null(term, "term"));
    // The kind plays no part here, so a selection cannot hide under a kind this walk does not
    // know.
    if (const nlohmann::json* terms = core::json_member(term, "terms"); terms != nullptr && terms->is_array()) {
      for (const nlohmann::json& child : *terms) pending.push_back(&child);
    }
    // The stack is popped from its end, so the new children are turned round: A, B, C are stored
    // as C, B, A and A is taken first. Only the part from first_child is reversed, which leaves
    // terms that were already waiting in their order.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first_child), pending.end());
  }
  return {};
}

}  // namespace kelvra::app
