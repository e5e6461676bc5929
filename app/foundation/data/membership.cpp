/*
 * Turns an element of an analysis result into a row filter. data_membership_recipe checks the
 * request, runs the analysis again on the caller's budget, finds the element by its path and picks
 * a filter by operation; the filter is then joined to the analysis's own, so rows the analysis
 * left out stay out. The request checks come before the run, and the run before the path is looked
 * up, which sets the order of refusals. Listing the rows is left to the caller that applies the
 * recipe.
 */
#include "app/foundation/data/membership.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "app/foundation/data/captured.h"
#include "app/foundation/data/lookups.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "core/data/specification.h"
#include "core/json/json_pointer.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Keys an analysis of a membership may not hold: the item and its context
// are the listing's own, and a membership inside one would never end.
constexpr std::string_view kMembershipTargetKeys[] = {"notebookId", "item", "contextId", "membership"};

json membership_numeric_value(const json& value) { return core::json_object_of("kind", "numeric", "value", value); }

json membership_all_of(json first, json second) {
  return core::json_object_of("kind", "all", "terms", json::array({std::move(first), std::move(second)}));
}

json membership_column_test(std::string_view kind, const json& column_id) {
  return core::json_object_of("kind", kind, "columnId", column_id);
}

json membership_not(json term) { return core::json_object_of("kind", "not", "term", std::move(term)); }

// A summary element: the rows a quantile was read from, the rows of the
// closed interquartile range, an outlier's row, or every complete value.
json summary_membership_filter(const DataVersion& version, const json& result, const json& element,
                               std::string_view path, const json& column_id) {
  // The path without its leading slash serves as a member name: "/q1" gives "q1". A path of more
  // than one step keeps its inner slashes, so it matches neither "iqr" nor a plainly named
  // quantile and goes on to the row id test.
  const std::string key(path.starts_with('/') ? path.substr(1) : std::string_view());
  if (const json* evidence = core::json_member(core::json_member_or_null(result, "quantileEvidence"), key)) {
    return data_row_ids_filter(version, core::json_member_or_null(*evidence, "rowIds"));
  }
  // Both ends are closed, so rows equal to q1 or q3 are listed; the bounds are taken from this
  // run's result, not from the caller.
  if (key == "iqr") {
    return membership_all_of(
        data_compare_filter_term(column_id, "ge", membership_numeric_value(core::json_member_or_null(result, "q1"))),
        data_compare_filter_term(column_id, "le", membership_numeric_value(core::json_member_or_null(result, "q3"))));
  }
  if (const std::string* row_id = core::json_text_member(element, "rowId")) {
    return data_row_ids_filter(version, json::array({*row_id}));
  }
  // What is left, such as "/mean", has no rows of its own to point to, so it gets the rows whose
  // value is neither missing nor invalid.
  return membership_all_of(membership_not(membership_column_test("isMissing", column_id)),
                           membership_not(membership_column_test("isInvalid", column_id)));
}

// A group element, whatever member of the group the path goes on to name.
Result<json> group_membership_filter(const json& result, std::string_view path, const json& group_column_id) {
  // Cuts the path before its third slash, which leaves the group itself: in "/groups/0/rows" the
  // slashes are at 0, 7 and 9, so "/groups/0" is kept. With fewer slashes cut ends as npos and
  // substr keeps the whole path.
  std::size_t cut = 0;
  for (int pieces = 0; pieces < 3 && cut != std::string_view::npos; ++pieces) {
    cut = path.find('/', pieces == 0 ? 0 : cut + 1);
  }
  const json* group = core::json_pointer_find(result, path.substr(0, cut));
  if (group == nullptr) return std::unexpected(invalid_request_error("Choose a captured group."));
  const json& value = core::json_member_or_null(*group, "value");
  // A missing group has no value that "eq" could match, so it needs the column test.
  if (const std::string* kind = core::json_text_member(value, "kind"); kind != nullptr && *kind == "missing") {
    return membership_column_test("isMissing", group_column_id);
  }
  return data_compare_filter_term(group_column_id, "eq", value);
}

// A comparison row: for categories, the levels the model's mapping sends to
// the row's outcome (or a level left outside the model, for an "outside"
// row naming it); otherwise the observations of the row's value.
Result<json> comparison_membership_filter(const Item& item, const DataRequest& analysis, const json& element) {
  // The specification tells whether the column has categories, and gives the level ids that the
  // mapping is keyed by.
  auto specification = read_data_item_specification(item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto column_id = require_text_member(analysis.column_id, "columnId");
  if (!column_id) return std::unexpected(std::move(column_id.error()));
  auto column = core::data::find_schema_column(*specification, *column_id);
  if (!column) return std::unexpected(math_error_to_app_error(column.error()));
  const json& value = core::json_member_or_null(element, "value");
  if ((*column)->kind != core::data::ColumnKind::Categorical) {
    return data_compare_filter_term(*column_id, "eq", value);
  }
  const json& mapping = core::json_member_or_null(analysis.model, "categoryMapping");
  const json& inner = core::json_member_or_null(value, "value");
  // A mapping names a model outcome by the text that keys its row (an
  // atom's id), while the row shows the outcome itself.
  const std::string* row_key = core::json_text_member(element, "key");
  json kept = json::array();
  for (const core::data::Level& level : (*column)->category_levels) {
    const json& mapped = core::json_member_or_null(mapping, level.id);
    const std::string* kind = core::json_text_member(mapped, "kind");
    const bool names_row = mapped.is_string() && row_key != nullptr && mapped.get_ref<const std::string&>() == *row_key;
    // A level belongs to the row if its mapping equals the row's value, names the row's key, is
    // the same boolean as the inner value, or is "outside" while the row holds this level's id. So
    // with bird mapped to "outside", the row for bird takes bird and not another outside level.
    const bool member = mapped == value || names_row || (mapped.is_boolean() && mapped == inner) ||
                        (kind != nullptr && *kind == "outside" && inner.is_string() &&
                         inner.get_ref<const std::string&>() == level.id);
    if (member) kept.push_back(level.id);
  }
  // The list may be empty, when no level is mapped to the outcome; that is an answer with no rows,
  // not a refusal.
  return core::json_object_of("kind", "inCategories", "columnId", (*column)->id, "categoryIds", std::move(kept));
}

}  // namespace

bool is_data_membership_operation(std::string_view operation) {
  return std::ranges::find(kDataMembershipOperations, operation) != std::end(kDataMembershipOperations);
}

json data_row_ids_filter(const DataVersion& version, json ids) {
  return core::json_object_of("kind", "rowIds", "datasetId", version.dataset_id, "capturedVersionId", version.id,
                              "ids", std::move(ids));
}

json data_compare_filter_term(json column_id, std::string_view op, json typed_value) {
  return core::json_object_of("kind", "compare", "columnId", std::move(column_id), "op", op, "typedValue",
                              std::move(typed_value));
}

Result<json> data_membership_recipe(const MathDocumentState& workspace, const DataRequest& request,
                                    core::ComputationBudget& budget) {
  auto item = find_document_item(workspace, request.naming);
  if (!item) return std::unexpected(std::move(item.error()));
  auto version = find_item_dataset_version(workspace, **item);
  if (!version) return std::unexpected(std::move(version.error()));
  const json& membership = request.membership;
  const std::string* named_version = core::json_text_member(membership, "datasetVersionId");
  // A path has its meaning from the version it was picked from: on other data "/bins/1" could be
  // another bar.
  if (named_version == nullptr || *named_version != (*version)->id) {
    return std::unexpected(invalid_request_error("Select members from the current captured dataset."));
  }
  const json& arguments = core::json_member_or_null(membership, "arguments");
  const bool retargets = std::ranges::any_of(
      kMembershipTargetKeys, [&](std::string_view key) { return core::json_member(arguments, key) != nullptr; });
  if (!arguments.is_object() || retargets) {
    return std::unexpected(invalid_request_error("Supply a captured membership analysis."));
  }
  // The analysis is of the listing's own item, as given: its answer
  // records it.
  json analysed = arguments;
  analysed["item"] = core::json_member_or_null(request.operation_json, "item");
  const DataRequest analysis = read_data_request(std::move(analysed));
  auto operation = require_text_member(analysis.operation, "operation");
  if (!operation) return std::unexpected(std::move(operation.error()));
  // data_rows is not in the list and a membership key was refused above, so the run below cannot
  // lead to another membership listing.
  if (!is_data_membership_operation(*operation)) {
    return std::unexpected(invalid_request_error("This result has no observation membership."));
  }
  auto answer = run_data_operation(workspace, analysis, budget);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // result and element refer into the answer, which therefore has to stay alive and unchanged
  // until the filter is built.
  const json& result = *answer->result;
  auto path = require_text_field(membership, "resultPath");
  if (!path) return std::unexpected(std::move(path.error()));
  const json* element = core::json_pointer_find(result, *path);
  if (element == nullptr) return std::unexpected(invalid_request_error("Choose a member-bearing result."));

  const json column_id = core::json_text_or_null(analysis.column_id);
  json filter;
  if (*operation == "data_pairs") {
    filter = data_row_ids_filter(**version, json::array({core::json_member_or_null(*element, "rowId")}));
  } else if (*operation == "data_frequency") {
    filter = data_compare_filter_term(column_id, "eq", core::json_member_or_null(*element, "value"));
  } else if (*operation == "data_histogram") {
    // An interval that does not say its upper end is closed is open there, so a value on a shared
    // edge falls in one bar: with edges 0, 2 and 5 the value 2 is outside the first bar, [0, 2),
    // and inside the last, [2, 5].
    const json& closed = core::json_member_or_null(*element, "upperClosed");
    filter = membership_all_of(
        data_compare_filter_term(column_id, "ge", membership_numeric_value(core::json_member_or_null(*element, "lower"))),
        data_compare_filter_term(column_id, closed.is_boolean() && closed.get<bool>() ? "le" : "lt",
                                 membership_numeric_value(core::json_member_or_null(*element, "upper"))));
  } else if (*operation == "data_summary") {
    filter = summary_membership_filter(**version, result, *element, *path, column_id);
  } else if (*operation == "data_group_summary") {
    auto group = group_membership_filter(result, *path, core::json_text_or_null(analysis.group_column_id));
    if (!group) return std::unexpected(std::move(group.error()));
    filter = std::move(*group);
  } else {
    // Of the listed operations data_model_comparison is the one left; another name added to the
    // list would land here unless it gets its own branch.
    auto compared = comparison_membership_filter(**item, analysis, *element);
    if (!compared) return std::unexpected(std::move(compared.error()));
    filter = std::move(*compared);
  }

  json recipe = analysis.recipe && (*analysis.recipe)->is_object() ? **analysis.recipe : json::object();
  const json& old_filter = core::json_member_or_null(recipe, "filter");
  // The right side is evaluated before recipe["filter"], so old_filter, which may refer into
  // recipe, is copied before that member is replaced. An own filter x <= 3 and a membership g =
  // "b" become "all" of the two, in that order.
  recipe["filter"] = old_filter.is_null() ? std::move(filter) : membership_all_of(old_filter, std::move(filter));
  return recipe;
}

}  // namespace kelvra::app
