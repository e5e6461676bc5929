#include "app/foundation/data/comparison.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/finite_items/probability_inputs.h"
#include "app/finite_items/probability_item.h"
#include "app/foundation/data/captured.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "core/data/analysis.h"
#include "core/data/cell_keys.h"
#include "core/data/data_json.h"
#include "core/data/filters.h"
#include "core/data/frequency.h"
#include "core/data/specification.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/json_pointer.h"
#include "core/json/member.h"
#include "core/probability/distribution.h"
#include "core/probability/entry.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/probability/values.h"

namespace kelvra::app {

namespace {

using nlohmann::json;
using core::data::DataRational;

// The observed side is counted in one pass that keeps as many bins as the
// model may have values; it is charged as the whole frequency pages of the
// analysis' own window that would list them, so an allowance runs out where
// it always did.
constexpr std::size_t kComparisonFrequencyPages = kModelComparisonValueLimit / core::data::kFrequencyBinWindow;
static_assert(kComparisonFrequencyPages * core::data::kFrequencyBinWindow == kModelComparisonValueLimit);
static_assert(core::data::kFrequencyWholeBinLimit == kModelComparisonValueLimit);

// One outcome of the model: what the answer shows for it and its exact
// probability. A numeric variable's value is kept as its exact number alone
// and written only for a row the answer lists.
struct ComparisonModelOutcome {
  json value;
  DataRational probability;
  // The value's exact number, for a numeric variable's value.
  std::optional<DataRational> number;
};
// Keyed by canonical outcome key, in byte-wise order.
using ComparisonModelDistribution = std::map<std::string, ComparisonModelOutcome>;

// What was observed of one outcome: the first shown value met (a numeric
// one kept as its exact number alone, as the model's), the summed count and
// the frequency bins filed under it, whose first row identities the answer
// names.
struct ComparisonObservedOutcome {
  json value;
  std::uint64_t count = 0;
  std::vector<const core::data::ColumnFrequencyBin*> bins;
  // The shown value's exact number, for a numeric observation.
  std::optional<DataRational> number;
};

// The frequency table points at the tally it was made of: the one the
// loaded chunks keep of all their rows, or one made here of the rows a
// filter kept.
struct ComparisonObservedSide {
  std::shared_ptr<const core::data::ColumnValueTally> tally;
  core::data::ColumnFrequency table;
  std::map<std::string, ComparisonObservedOutcome> outcomes;
  json counts;
  std::uint64_t contributing = 0;
};

// The model's side as the probability engine worked it out, with the
// engine's whole answer as evidence; a variable's distribution has its
// rows there as their written text.
struct ComparisonModelSide {
  ComparisonModelDistribution distribution;
  json evidence;
};

AppError comparison_engine_error(const core::MathError& error) { return math_error_to_app_error(error); }

Result<DataRational> comparison_read_exact(const json& value) {
  auto read = core::wire_read_data_rational(value);
  if (!read) return std::unexpected(invalid_data_error());
  return std::move(*read);
}

// The key of an outcome of the sample space: an atom by its id, any other
// outcome (a counting arrangement) by its compact sorted-key text.
std::string comparison_outcome_key(const json& outcome) {
  const std::string* kind = core::json_text_member(outcome, "kind");
  const std::string* id = core::json_text_member(outcome, "id");
  if (kind != nullptr && *kind == "atom" && id != nullptr) return *id;
  return core::probability_outcome_key(outcome);
}

json comparison_boolean_value(bool value) {
  return core::wire_write_cell_value_value(core::data::cell_value::Boolean{value});
}

// The model's distribution for the comparison's kind, from one page of at
// most kModelComparisonValueLimit rows of the probability operation;
// `law_text`, the law's text where the workspace keeps it written, else
// empty.
Result<ComparisonModelSide> comparison_model_side(const core::ProbabilitySpecification& specification,
                                                  const core::ProbabilityInputs& inputs, const json& model,
                                                  const core::data::Column& column, std::string_view law_text,
                                                  core::ComputationBudget& budget) {
  auto kind = require_text_field(model, "kind");
  if (!kind) return std::unexpected(std::move(kind.error()));
  json arguments = core::json_object_of("given", core::json_member_or_null(model, "given"), "count",
                                        kModelComparisonValueLimit, "offset", "0");
  std::string_view operation;
  if (*kind == "event") {
    if (column.kind == core::data::ColumnKind::Categorical && column.category_levels.size() != 2) {
      return std::unexpected(invalid_request_error("Event membership requires two explicitly mapped category levels."));
    }
    if (column.kind != core::data::ColumnKind::Boolean && column.kind != core::data::ColumnKind::Categorical) {
      return std::unexpected(
          invalid_request_error("Compare event membership with a Boolean or explicitly mapped categorical column."));
    }
    arguments["eventId"] = core::json_member_or_null(model, "eventId");
    operation = "probability_event";
  } else if (*kind == "variable") {
    if (column.kind != core::data::ColumnKind::Numeric) {
      return std::unexpected(
          invalid_request_error("Compare a numeric model variable with a numeric observation column."));
    }
    arguments["variableId"] = core::json_member_or_null(model, "variableId");
    operation = "probability_distribution";
  } else if (*kind == "outcomes") {
    if (column.kind != core::data::ColumnKind::Categorical) {
      return std::unexpected(invalid_request_error("Map a categorical column to the complete model outcomes."));
    }
    operation = "probability_law";
  } else {
    return std::unexpected(invalid_request_error("Choose a variable, event or outcome comparison."));
  }

  // The specification was checked when it was read (or kept). A variable's
  // listed values and probabilities come as the engine's exact numbers.
  std::vector<core::ProbabilityDistributionRow> listed;
  auto result = operation == "probability_distribution"
                    ? core::probability_evaluate_checked_distribution(specification, inputs, arguments, budget,
                                                                      listed, law_text)
                    : core::probability_evaluate_checked_operation(specification, inputs, operation, arguments,
                                                                   budget);
  if (!result) return std::unexpected(comparison_engine_error(result.error()));
  // The engine answers a stop of the budget as an unavailable status; the
  // stop itself is what the student should hear.
  if (auto checked = core::check_computation_budget(budget, 0); !checked) {
    return std::unexpected(comparison_engine_error(checked.error()));
  }
  const json& evaluated = *result;
  const auto status_is = [&](std::string_view key, std::string_view wanted) {
    const std::string* status = core::json_text_member(evaluated, key);
    return status != nullptr && *status == wanted;
  };
  const auto exhausted = [&] {
    const json* flag = core::json_member(evaluated, "exhausted");
    return flag != nullptr && flag->is_boolean() && flag->get<bool>();
  };
  const json& rows = core::json_member_or_null(evaluated, "rows");
  const auto each_row = [&](auto&& insert) -> Result<void> {
    if (!rows.is_array()) return {};
    for (const json& row : rows) {
      if (auto inserted = insert(row); !inserted) return inserted;
    }
    return {};
  };

  ComparisonModelSide side;
  if (operation == "probability_event") {
    if (!status_is("status", "exact")) {
      return std::unexpected(invalid_request_error("This event needs a complete exact probability."));
    }
    auto probability = comparison_read_exact(core::json_member_or_null(evaluated, "probability"));
    if (!probability) return std::unexpected(std::move(probability.error()));
    auto complement = core::data::data_subtract(core::data::rational_from_i64(1), *probability);
    if (!complement) return std::unexpected(comparison_engine_error(complement.error()));
    side.distribution["b:true"] = {comparison_boolean_value(true), std::move(*probability), std::nullopt};
    side.distribution["b:false"] = {comparison_boolean_value(false), std::move(*complement), std::nullopt};
  } else if (operation == "probability_distribution") {
    if (!status_is("status", "exact") || !status_is("distributionStatus", "exact") || !exhausted()) {
      return std::unexpected(invalid_request_error("Compare a complete finite distribution with at most 256 values."));
    }
    // The engine's numbers are reduced and within its bound, well within a
    // data number's. Each is copied once, into the outcome where it stays.
    for (const core::ProbabilityDistributionRow& row : listed) {
      ComparisonModelOutcome& outcome = side.distribution[core::data::data_number_key_text(row.value.as_mpq())];
      outcome.value = json();
      outcome.probability.value = row.probability.as_mpq();
      if (!outcome.number) outcome.number.emplace();
      outcome.number->value = row.value.as_mpq();
    }
  } else {
    if (!status_is("status", "exact") || !exhausted()) {
      return std::unexpected(invalid_request_error("Choose a complete outcome space with at most 256 outcomes."));
    }
    auto inserted = each_row([&](const json& row) -> Result<void> {
      const json* outcome = core::json_member(row, "outcome");
      if (outcome == nullptr) return std::unexpected(invalid_data_error());
      auto probability = comparison_read_exact(core::json_member_or_null(row, "probability"));
      if (!probability) return std::unexpected(std::move(probability.error()));
      side.distribution.insert_or_assign(comparison_outcome_key(*outcome),
                                         ComparisonModelOutcome{*outcome, std::move(*probability), std::nullopt});
      return {};
    });
    if (!inserted) return std::unexpected(std::move(inserted.error()));
  }
  if (side.distribution.size() > kModelComparisonValueLimit) {
    return std::unexpected(invalid_request_error("The model comparison exceeds 256 values."));
  }
  side.evidence = std::move(*result);
  return side;
}

// The canonical key and shown value of one observed frequency bin; a
// numeric value is shown from its number, and null here.
Result<std::pair<std::string, json>> comparison_observed_key(const core::data::ColumnFrequencyBin& bin,
                                                             const json& model,
                                                             const ComparisonModelDistribution& distribution) {
  const core::data::CellValue& value = *bin.value;
  if (std::holds_alternative<core::data::cell_value::Numeric>(value)) return std::pair{bin.key, json()};
  if (std::holds_alternative<core::data::cell_value::Boolean>(value)) {
    return std::pair{bin.key, core::wire_write_cell_value_value(value)};
  }
  const auto* category = std::get_if<core::data::cell_value::Categorical>(&value);
  if (category == nullptr) return std::unexpected(invalid_request_error("This observation cannot be compared."));

  const json* mapped = core::json_member(core::json_member_or_null(model, "categoryMapping"), category->value);
  if (mapped == nullptr) {
    return std::unexpected(
        invalid_request_error("Map every declared category to a model value or an explicit outside bucket."));
  }
  const std::string* mapped_kind = core::json_text_member(*mapped, "kind");
  if (mapped_kind != nullptr && *mapped_kind == "outside") {
    return std::pair{"outside:" + category->value, core::wire_write_cell_value_value(value)};
  }
  const std::string* model_kind = core::json_text_member(model, "kind");
  if (model_kind != nullptr && *model_kind == "event") {
    if (!mapped->is_boolean()) {
      return std::unexpected(invalid_request_error("Map each category to true, false or outside."));
    }
    const bool member = mapped->get<bool>();
    return std::pair{std::string(member ? "b:true" : "b:false"), comparison_boolean_value(member)};
  }
  if (!mapped->is_string()) return std::unexpected(invalid_data_error());
  const std::string& key = mapped->get_ref<const std::string&>();
  if (!distribution.contains(key)) {
    return std::unexpected(invalid_request_error("The mapped canonical outcome is absent from this model."));
  }
  return std::pair{key, *mapped};
}

// The observed outcomes of the compared column: its frequency table over
// the rows the recipe keeps, each bin filed under its canonical key. Where
// the recipe keeps every row of the loaded chunks, the table is made of the
// tally the version's first chunk keeps of them all; the charges are a
// walk's either way.
Result<ComparisonObservedSide> comparison_observed_side(const core::data::DataSpecification& specification,
                                                        const CapturedRowView& rows, const core::data::Column& column,
                                                        const std::optional<json>& recipe, const json& model,
                                                        const ComparisonModelDistribution& distribution,
                                                        core::ComputationBudget& budget) {
  ComparisonObservedSide side;
  const json arguments = core::json_object_of("recipe", recipe.value_or(nullptr));
  const std::uint64_t charged_before = budget.data_operations;
  auto kept = core::data::data_recipe_rows(specification, rows.rows, arguments, budget);
  if (!kept) return std::unexpected(comparison_engine_error(kept.error()));
  if (auto binnable = core::data::data_check_frequency_column(column); !binnable) {
    return std::unexpected(comparison_engine_error(binnable.error()));
  }
  if (auto charged = core::count_data_operations(budget, kept->included.size()); !charged) {
    return std::unexpected(comparison_engine_error(charged.error()));
  }
  std::size_t chunk_rows = 0;
  for (const DataChunkRows& chunk : rows.chunks) chunk_rows += chunk->rows.size();
  side.tally = !kept->filtered && rows.copies.empty() && !rows.chunks.empty() && chunk_rows == rows.rows.size()
                   ? rows.chunks.front()->view_column_values(rows.chunks, rows.rows, column.id)
                   : std::make_shared<const core::data::ColumnValueTally>(
                         core::data::data_tally_column_values(kept->included, column.id));
  auto table = core::data::data_column_frequency(*side.tally, column, core::data::data_excludes_missing(kept->recipe));
  if (!table) return std::unexpected(comparison_engine_error(table.error()));
  // Tallying and making the table charge nothing of their own, but they take time:
  // the run's clock is looked at once they are done.
  if (auto checked = core::check_computation_budget(budget, 0); !checked) {
    return std::unexpected(comparison_engine_error(checked.error()));
  }
  side.table = std::move(*table);
  if (side.table.bins.size() > kModelComparisonValueLimit) {
    return std::unexpected(invalid_request_error("The observed comparison exceeds 256 values."));
  }
  const std::uint64_t page_charge = budget.data_operations - charged_before;
  for (std::size_t page = 1; page < kComparisonFrequencyPages; ++page) {
    if (auto charged = core::count_data_operations(budget, page_charge); !charged) {
      return std::unexpected(comparison_engine_error(charged.error()));
    }
  }
  side.counts = kept->filter_counts;
  side.counts["contributing"] = side.table.contributing;
  side.counts["missing"] = side.table.missing;
  side.counts["invalid"] = side.table.invalid;
  side.contributing = side.table.contributing;

  for (const core::data::ColumnFrequencyBin& bin : side.table.bins) {
    auto keyed = comparison_observed_key(bin, model, distribution);
    if (!keyed) return std::unexpected(std::move(keyed.error()));
    auto [entry, fresh] = side.outcomes.try_emplace(std::move(keyed->first));
    if (fresh) {
      entry->second.value = std::move(keyed->second);
      if (const auto* numeric = std::get_if<core::data::cell_value::Numeric>(&*bin.value)) {
        entry->second.number = numeric->value;
      }
    }
    entry->second.count += bin.count;
    entry->second.bins.push_back(&bin);
  }
  return side;
}

// The rows put in the order comparison_value_order gives for what `shown`
// picks out of each.
template <typename RowT, typename Shown>
Result<void> sort_rows_by_shown_value(std::vector<RowT>& rows, Shown shown_of) {
  std::vector<const json*> shown;
  shown.reserve(rows.size());
  for (const RowT& row : rows) shown.push_back(&shown_of(row));
  auto order = comparison_value_order(shown);
  if (!order) return std::unexpected(std::move(order.error()));
  std::vector<RowT> sorted;
  sorted.reserve(rows.size());
  for (const std::size_t index : *order) sorted.push_back(std::move(rows[index]));
  rows = std::move(sorted);
  return {};
}

// One comparison row: its key, what each side holds of it and the
// model's probability; the rest of its exact numbers are worked out only
// if the answer's window lists it.
struct ComparisonRowParts {
  const std::string* key = nullptr;
  const ComparisonModelOutcome* modelled = nullptr;
  ComparisonObservedOutcome* observed = nullptr;  // null: nothing observed of it
  DataRational probability;
};

// The exact numbers of a listed row, worked out in rooms reused from row to
// row, as each fresh number allocates. A row outside the window needs none
// of them, and leaving them out changes no answer: a probability's parts
// have at most 256 bits and a count at most 64, so none of them can leave
// the data bound of 512.
struct ComparisonRowNumbers {
  DataRational count;
  DataRational expected;
  DataRational difference;
  std::optional<DataRational> frequency;  // none when nothing contributed
};

Result<void> work_out_comparison_row_numbers(const ComparisonRowParts& parts, const DataRational& contributing,
                                             ComparisonRowNumbers& numbers) {
  const std::uint64_t seen = parts.observed != nullptr ? parts.observed->count : 0;
  numbers.count.value = static_cast<unsigned long>(seen);
  if (auto expected = core::data::data_multiply_into(numbers.expected, parts.probability, contributing); !expected) {
    return std::unexpected(comparison_engine_error(expected.error()));
  }
  if (contributing.value != 0) {
    if (!numbers.frequency) numbers.frequency.emplace();
    if (auto share = core::data::data_divide_into(*numbers.frequency, numbers.count, contributing); !share) {
      return std::unexpected(comparison_engine_error(share.error()));
    }
  } else {
    numbers.frequency.reset();
  }
  if (auto difference = core::data::data_subtract_into(numbers.difference, numbers.count, numbers.expected);
      !difference) {
    return std::unexpected(comparison_engine_error(difference.error()));
  }
  return {};
}

// The exact number of the value the row shows, when it was made from one.
const std::optional<DataRational>& comparison_row_number(const ComparisonRowParts& parts) {
  return parts.modelled != nullptr ? parts.modelled->number : parts.observed->number;
}

// The value the row shows: the model's where it has the outcome, written
// from its number where it was made from one.
json comparison_row_value(const ComparisonRowParts& parts) {
  if (const std::optional<DataRational>& number = comparison_row_number(parts)) {
    return core::wire_write_cell_value_value(core::data::cell_value::Numeric{*number});
  }
  return parts.modelled != nullptr ? parts.modelled->value : parts.observed->value;
}

// The rows of a numeric column in ascending exact value of what they show,
// equal values in their given order: by the numbers the shown values were
// written from, else as comparison_value_order reads them back. The rows
// are put in order by their places, and stay where they were made.
Result<void> sort_comparison_row_parts(std::vector<const ComparisonRowParts*>& rows) {
  const auto numbered = [](const ComparisonRowParts* row) { return comparison_row_number(*row).has_value(); };
  if (!std::ranges::all_of(rows, numbered)) {
    std::vector<json> shown;
    shown.reserve(rows.size());
    for (const ComparisonRowParts* row : rows) shown.push_back(comparison_row_value(*row));
    return sort_rows_by_shown_value(rows, [&](const ComparisonRowParts* const& row) -> const json& {
      return shown[static_cast<std::size_t>(&row - rows.data())];
    });
  }
  std::ranges::stable_sort(rows, [](const ComparisonRowParts* a, const ComparisonRowParts* b) {
    return comparison_row_number(*a)->value < comparison_row_number(*b)->value;
  });
  return {};
}

void write_comparison_rational_text(const DataRational& value, core::JsonTextWriter& writer) {
  core::JsonCodec<DataRational>::write_text(value, writer);
}

// The row as the answer lists it, written as its text with its members in
// key order: its row ids, most of the row, go from the tally to the text
// with no list of values made and measured on the way.
void write_comparison_row_text(const ComparisonRowParts& parts, const ComparisonRowNumbers& numbers,
                               core::JsonTextWriter& writer) {
  const std::uint64_t seen = parts.observed != nullptr ? parts.observed->count : 0;
  const bool outside = parts.probability.value == 0 && seen != 0;
  writer.open('{');
  writer.key("count");
  writer.number(seen);
  writer.key("countDifference");
  write_comparison_rational_text(numbers.difference, writer);
  writer.key("expectedCount");
  write_comparison_rational_text(numbers.expected, writer);
  writer.key("frequency");
  if (numbers.frequency) {
    write_comparison_rational_text(*numbers.frequency, writer);
  } else {
    writer.raw("null");
  }
  writer.key("key");
  writer.string(*parts.key);
  writer.key("memberCount");
  writer.number(seen);
  writer.key("outsideSupport");
  writer.raw(outside ? "true" : "false");
  writer.key("probability");
  write_comparison_rational_text(parts.probability, writer);
  writer.key("rowIds");
  if (parts.observed == nullptr) {
    writer.raw("[]");
  } else {
    core::data::data_write_frequency_bins_row_ids_text(parts.observed->bins, writer);
  }
  writer.key("value");
  if (const std::optional<DataRational>& number = comparison_row_number(parts)) {
    core::JsonCodec<core::data::CellValue>::write_text(core::data::cell_value::Numeric{*number}, writer);
  } else {
    core::JsonCodec<json>::write_text(parts.modelled != nullptr ? parts.modelled->value : parts.observed->value,
                                      writer);
  }
  writer.close('}');
}

// One row per key of either side, in byte-wise key order.
std::vector<ComparisonRowParts> comparison_rows(const ComparisonModelDistribution& distribution,
                                                ComparisonObservedSide& observed) {
  std::vector<ComparisonRowParts> rows;
  rows.reserve(distribution.size() + observed.outcomes.size());
  auto modelled = distribution.begin();
  auto seen = observed.outcomes.begin();
  while (modelled != distribution.end() || seen != observed.outcomes.end()) {
    const bool take_model =
        modelled != distribution.end() && (seen == observed.outcomes.end() || modelled->first <= seen->first);
    const bool take_seen =
        seen != observed.outcomes.end() && (modelled == distribution.end() || seen->first <= modelled->first);
    // Made in its place among the rows: a probability moved about would
    // give the number it leaves a fresh allocation.
    ComparisonRowParts& row = rows.emplace_back();
    row.key = take_model ? &modelled->first : &seen->first;
    row.modelled = take_model ? &modelled->second : nullptr;
    row.observed = take_seen ? &seen->second : nullptr;
    if (take_model) row.probability = modelled->second.probability;
    if (take_model) ++modelled;
    if (take_seen) ++seen;
  }
  return rows;
}

// Whether `value` holds exactly the text `wanted`.
bool comparison_text_is(const json& value, std::string_view wanted) {
  return value.is_string() && value.get_ref<const std::string&>() == wanted;
}

}  // namespace

bool data_is_estimated_from_same_data(const DataContext& context, const core::data::Column& column,
                                      const DataRequest& request, const json& copied_from) {
  const json& captured = core::json_member_or_null(core::json_member_or_null(copied_from, "captured"), "context");
  const json& source = core::json_member_or_null(copied_from, "source");
  return comparison_text_is(core::json_member_or_null(copied_from, "kind"), "estimatedFromData") &&
         comparison_text_is(core::json_member_or_null(captured, "datasetVersionId"), context.dataset_version_id) &&
         comparison_text_is(core::json_member_or_null(source, "columnId"), column.id) &&
         core::json_strictly_equal(core::json_member_or_null(source, "recipe"), request.recipe.value_or(nullptr));
}

namespace {

// The comparison on the rows the caller viewed of the item's captured
// context, else on those viewed here once the model's distribution is known.
Result<json> compare_data_with_model_on(const MathDocumentState& workspace, const DataRequest& request,
                                        const CapturedRowView* viewed, core::ComputationBudget& budget,
                                        std::size_t& text_size) {
  auto item = find_document_item(workspace, request.naming);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_item_data_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto specification = find_data_item_specification(workspace, **item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto column_id = require_text_member(request.column_id, "columnId");
  if (!column_id) return std::unexpected(std::move(column_id.error()));
  auto column = core::data::find_schema_column(**specification, *column_id);
  if (!column) return std::unexpected(comparison_engine_error(column.error()));

  const json& model = request.model;
  auto model_item = find_document_item(workspace, item_naming_of(core::json_member_or_null(model, "item")));
  if (!model_item) return std::unexpected(std::move(model_item.error()));
  auto model_context = find_item_probability_context(workspace, **model_item);
  if (!model_context) return std::unexpected(std::move(model_context.error()));
  if (!comparison_text_is(core::json_member_or_null(model, "contextId"), (*model_context)->id)) {
    return std::unexpected(invalid_request_error("Choose the captured Probability context."));
  }
  if (const json& confirmed = core::json_member_or_null(model, "mappingConfirmed");
      !confirmed.is_boolean() || !confirmed.get<bool>()) {
    return std::unexpected(
        invalid_request_error("Confirm which model quantity describes this observation column, including its units."));
  }
  auto model_specification = find_probability_item_specification(workspace, **model_item);
  if (!model_specification) return std::unexpected(std::move(model_specification.error()));
  auto inputs = evaluate_probability_input_values(workspace, **model_context, budget);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  // The texts of a specification kept with the connection, written once as
  // it was kept.
  const auto kept = workspace.probability_versions.find((*model_item)->id);
  const KeptProbabilityVersion* kept_version =
      kept != workspace.probability_versions.end() ? kept->second.get() : nullptr;
  const std::string_view law_text =
      kept_version != nullptr && kept_version->law_text != nullptr ? std::string_view(*kept_version->law_text) : "";
  auto model_side = comparison_model_side(**model_specification, *inputs, model, **column, law_text, budget);
  if (!model_side) return std::unexpected(std::move(model_side.error()));

  std::optional<CapturedRowView> viewed_here;
  if (viewed == nullptr) {
    auto rows = view_captured_rows(workspace, **context);
    if (!rows) return std::unexpected(std::move(rows.error()));
    viewed = &viewed_here.emplace(std::move(*rows));
  }
  auto observed = comparison_observed_side(**specification, *viewed, **column, request.recipe, model,
                                           model_side->distribution, budget);
  if (!observed) return std::unexpected(std::move(observed.error()));
  const std::vector<ComparisonRowParts> compared = comparison_rows(model_side->distribution, *observed);
  std::vector<const ComparisonRowParts*> ordered;
  ordered.reserve(compared.size());
  for (const ComparisonRowParts& row : compared) ordered.push_back(&row);
  if ((*column)->kind == core::data::ColumnKind::Numeric) {
    if (auto sorted = sort_comparison_row_parts(ordered); !sorted) {
      return std::unexpected(sorted.error());
    }
  }

  const bool same_data = (*model_context)->copied_from &&
                         data_is_estimated_from_same_data(**context, **column, request, *(*model_context)->copied_from);
  const std::uint64_t offset = request.offset.value_or(0);
  // The rows and the model's specification, the answer's largest members
  // after the evidence, are written once as their texts, which the answer
  // carries as they are.
  core::JsonTextWriter bins(core::JsonTextWriter::Output::SortedText);
  bins.open('[');
  std::size_t listed = 0;
  const DataRational contributing = core::data::rational_from_i64(static_cast<std::int64_t>(observed->contributing));
  ComparisonRowNumbers numbers;
  for (std::uint64_t index = offset; index < ordered.size() && listed < kModelComparisonBinWindow; ++index) {
    if (auto worked = work_out_comparison_row_numbers(*ordered[index], contributing, numbers); !worked) {
      return std::unexpected(std::move(worked.error()));
    }
    bins.comma_if_needed();
    write_comparison_row_text(*ordered[index], numbers, bins);
    ++listed;
  }
  bins.close(']');
  std::string written_here;
  std::string_view written_specification;
  if (kept_version != nullptr && kept_version->specification_text != nullptr) {
    written_specification = *kept_version->specification_text;
  } else if (auto written = core::write_json_sorted_text(**model_specification)) {
    written_here = std::move(*written);
    written_specification = written_here;
  } else {
    return std::unexpected(invalid_data_error());
  }
  if (bins.too_deep()) return std::unexpected(invalid_data_error());
  const std::string& unit = (*column)->unit_label;
  json answer = core::json_object_of(
      "bins", core::prepared_json_text(std::move(bins).take()), "counts", std::move(observed->counts),
      "estimatedFromSameData", same_data, "model", model, "modelEvidence", std::move(model_side->evidence),
      "modelSpecification", core::prepared_json_text(written_specification), "offset", offset, "totalBins",
      compared.size(), "unitLabel", unit.empty() ? json() : json(unit));
  text_size = core::json_value_text_size(answer);
  return answer;
}

}  // namespace

Result<json> compare_data_with_model(const MathDocumentState& workspace, const DataRequest& request,
                                     core::ComputationBudget& budget) {
  std::size_t text_size = 0;
  return compare_data_with_model_on(workspace, request, nullptr, budget, text_size);
}

Result<json> compare_data_with_model(const MathDocumentState& workspace, const DataRequest& request,
                                     const CapturedRowView& rows, core::ComputationBudget& budget,
                                     std::size_t& text_size) {
  return compare_data_with_model_on(workspace, request, &rows, budget, text_size);
}

Result<std::vector<std::size_t>> comparison_value_order(const std::vector<const json*>& shown) {
  std::vector<std::pair<DataRational, std::size_t>> valued;
  valued.reserve(shown.size());
  for (const json* value : shown) {
    auto number = core::wire_read_data_rational(core::json_member_or_null(*value, "value"));
    if (!number) return std::unexpected(invalid_data_error());
    valued.emplace_back(std::move(*number), valued.size());
  }
  std::stable_sort(valued.begin(), valued.end(),
                   [](const auto& a, const auto& b) { return a.first.value < b.first.value; });
  std::vector<std::size_t> order;
  order.reserve(valued.size());
  for (const auto& entry : valued) order.push_back(entry.second);
  return order;
}

Result<void> sort_comparison_rows_by_value(std::vector<json>& rows) {
  return sort_rows_by_shown_value(rows, [](const json& row) -> const json& {
    return core::json_member_or_null(row, "value");
  });
}

Result<json> check_data_comparison_claim(const MathDocumentState& workspace, const DataRequest& request,
                                         core::ComputationBudget& budget) {
  const json& claim = request.claim;
  json arguments = core::json_member_or_null(claim, "arguments");
  if (!arguments.is_object()) return std::unexpected(invalid_request_error("Supply comparison arguments."));
  // The claimed comparison is of the claim's own item.
  arguments["item"] = core::json_member_or_null(request.operation_json, "item");
  auto compared = compare_data_with_model(workspace, read_data_request(std::move(arguments)), budget);
  if (!compared) return std::unexpected(std::move(compared.error()));
  // The path is looked up in the comparison's values, its written members
  // read back.
  auto evidence = core::parse_prepared_json_texts(std::move(*compared));
  if (!evidence) return std::unexpected(invalid_data_error());

  auto path = require_text_field(claim, "path");
  if (!path) return std::unexpected(std::move(path.error()));
  if (path->size() > kComparisonClaimPathByteLimit) {
    return std::unexpected(invalid_request_error("Choose a bounded result path."));
  }
  const json* found = core::json_pointer_find(*evidence, *path);
  if (found == nullptr) return std::unexpected(invalid_request_error("Choose an exact result field."));
  std::optional<DataRational> actual;
  if (const std::optional<std::int64_t> whole = core::json_as_signed(*found)) {
    actual = core::data::rational_from_i64(*whole);
  } else {
    auto read = comparison_read_exact(*found);
    if (!read) return std::unexpected(std::move(read.error()));
    actual = std::move(*read);
  }
  auto proposed = comparison_read_exact(core::json_member_or_null(claim, "value"));
  if (!proposed) return std::unexpected(std::move(proposed.error()));
  const std::string* relation_text = core::json_text_member(claim, "relation");
  const std::string relation = relation_text != nullptr ? *relation_text : "eq";
  const std::optional<core::data::FilterOperator> relation_operator = core::data::data_comparison_operator(relation);
  if (!relation_operator) return std::unexpected(invalid_request_error("Choose an exact numeric relation."));

  const bool holds = core::data::data_comparison_holds(*relation_operator, cmp(actual->value, proposed->value));
  return core::json_object_of("actual", core::wire_write_data_rational_value(*actual), "evidence",
                              std::move(*evidence), "proposed", core::wire_write_data_rational_value(*proposed),
                              "relation", relation, "status", holds ? "checked" : "refuted");
}

}  // namespace kelvra::app
