/*
 * Builds the proposal by turning one column's frequency table into matching outcomes, weights and,
 * for a numeric column, values. The item, its specification and the column are resolved first; the
 * table is then collected through run_data_operation, and a single pass over the bins fills the
 * space, the law, the value table and the input bindings. A bin's index ties its parts together,
 * so the bins must stay in one order throughout that pass. Nothing is written to the workspace,
 * and the first failure ends the build with its error.
 */
#include "app/foundation/data/empirical_model.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/foundation/data/captured.h"
#include "app/foundation/data/lookups.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/data/views.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "app/json/integers_json.h"
#include "core/budget.h"
#include "core/data/data_json.h"
#include "core/data/specification.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/probability/limits.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/rational.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

constexpr std::string_view kEmpiricalNamePrefix = "Empirical ";
constexpr std::string_view kEmpiricalExperimentPrefix = "Estimated from observations: ";

// Cuts to a byte limit without splitting a UTF-8 character, so the result may be shorter than the
// limit: three two-byte characters under a limit of 5 leave 4 bytes. The helper's result is used
// only for its size, which is read before the resize changes the text.
std::string empirical_text_within(std::string text, std::size_t max_bytes) {
  text.resize(core::first_bytes_of_whole_scalars(text, max_bytes).size());
  return text;
}

// The outcome label of one bin's value: a truth value, a category's label
// (or the text itself), else the exact number.
Result<std::string> empirical_bin_label(const core::data::Column& column, const json& bin) {
  // A bin's "value" is itself an object whose inner "value" holds the content, hence the two
  // lookups.
  const json& value = core::json_member_or_null(core::json_member_or_null(bin, "value"), "value");
  if (value.is_boolean()) return std::string(value.get<bool>() ? "true" : "false");
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    for (const core::data::Level& level : column.category_levels) {
      // Level ids are what the data stores and labels are what the student reads: a level with id
      // "h" and label "Heads" gives "Heads". Text matching no level falls through unchanged.
      if (level.id == text) return level.label;
    }
    return text;
  }
  auto number = core::wire_read_data_rational(value);
  if (!number) return std::unexpected(invalid_empirical_value_error());
  return core::format_fraction_text(number->value);
}

// The frequency stays an exact fraction in text, such as 2/3 for two observations out of three.
// Zero is accepted, so a category nobody observed still gets a weight.
Result<std::string> empirical_bin_frequency(const json& bin) {
  auto frequency = core::wire_read_data_rational(core::json_member_or_null(bin, "frequency"));
  if (!frequency) return std::unexpected(invalid_data_error());
  return core::format_fraction_text(frequency->value);
}

// Every bin of the column's frequency table, read page by page from the
// start whatever window the request asked for.
Result<std::vector<json>> collect_empirical_bins(const MathDocumentState& workspace, const DataRequest& request) {
  std::vector<json> bins;
  // With a limit of 256 and pages of 64 the offsets are 0, 64, 128 and 192. The loop doesn't stop
  // early on a short table; later pages then simply have no more bins to add.
  for (std::size_t offset = 0; offset < kEmpiricalModelValueLimit; offset += kEmpiricalModelPageBins) {
    json page = request.operation_json;
    // The proposal records an absent recipe as null, and its review reads the
    // proposal's record: either way the table is the one without a recipe.
    if (const json* recipe = core::json_member(page, "recipe"); recipe != nullptr && recipe->is_null()) {
      page.erase("recipe");
    }
    // These keys are set after copying the request, so they replace any operation, offset or count
    // it carried, while its other keys still reach the analysis.
    page["operation"] = "data_frequency";
    page["offset"] = offset;
    page["count"] = kEmpiricalModelPageBins;
    core::ComputationBudget budget = core::start_computation_budget();
    auto answer = run_data_operation(workspace, read_data_request(std::move(page)), budget);
    if (!answer) return std::unexpected(std::move(answer.error()));
    const json& result = *answer->result;
    const auto total = core::json_as_unsigned(core::json_member_or_null(result, "totalBins"));
    // The total describes the whole table, so 257 values are refused on the first page instead of
    // being silently cut to 256.
    if (total && *total > kEmpiricalModelValueLimit) {
      return std::unexpected(invalid_request_error("An empirical model supports at most 256 complete values."));
    }
    const auto contributing =
        core::json_as_unsigned(core::json_member_or_null(core::json_member_or_null(result, "counts"), "contributing"));
    if (contributing && *contributing == 0) {
      return std::unexpected(invalid_request_error("An empirical model needs at least one contributing observation."));
    }
    if (const json& listed = core::json_member_or_null(result, "bins"); listed.is_array()) {
      // The bins are copied because the answer they belong to is destroyed at the end of this
      // iteration.
      bins.insert(bins.end(), listed.begin(), listed.end());
    }
  }
  return bins;
}

json empirical_atom(const std::string& id) { return core::json_object_of("kind", "atom", "id", id); }

InputBinding empirical_local_binding(std::string input_id, std::string value) {
  return InputBinding{std::move(input_id), binding::Local{std::move(value)}, {}, std::nullopt};
}

}  // namespace

Result<EmpiricalModelAnswer> build_empirical_model(const MathDocumentState& workspace, const DataRequest& request) {
  auto item = find_document_item(workspace, request.naming);
  if (!item) return std::unexpected(std::move(item.error()));
  auto data = read_data_item_specification(**item);
  if (!data) return std::unexpected(std::move(data.error()));
  auto column_id = require_text_member(request.column_id, "columnId");
  if (!column_id) return std::unexpected(std::move(column_id.error()));
  auto column_found = core::data::find_schema_column(*data, *column_id);
  if (!column_found) return std::unexpected(math_error_to_app_error(column_found.error()));
  // This is a reference, not a copy: what it was found in must stay in place until column.id is
  // read in the return.
  const core::data::Column& column = **column_found;
  auto bins = collect_empirical_bins(workspace, request);
  if (!bins) return std::unexpected(std::move(bins.error()));

  const bool numeric = column.kind == core::data::ColumnKind::Numeric;
  core::space::Atoms space;
  core::law::Probabilities law;
  core::variable_expr::ValueTable values;
  std::vector<InputBinding> bindings;
  for (std::size_t index = 0; index < bins->size(); ++index) {
    // The index counts across all pages, so ids run on without restarting: the first bin of the
    // second page is data-64, with weight-64.
    const std::string number = std::to_string(index);
    auto label = empirical_bin_label(column, (*bins)[index]);
    if (!label) return std::unexpected(std::move(label.error()));
    auto frequency = empirical_bin_frequency((*bins)[index]);
    if (!frequency) return std::unexpected(std::move(frequency.error()));
    const std::string outcome_id = "data-" + number;
    // Only the displayed label is cut. Two long labels may become the same text, but their
    // outcomes stay distinct because the law and the variable refer to ids.
    space.outcomes.push_back(
        core::Member{outcome_id, empirical_text_within(*label, core::kProbabilityLabelByteLimit)});
    law.entries.push_back(core::LawEntry{empirical_atom(outcome_id), "weight-" + number});
    bindings.push_back(empirical_local_binding("weight-" + number, *frequency));
    if (numeric) {
      values.entries.push_back(core::LawEntry{empirical_atom(outcome_id), "value-" + number});
      // Binds the uncut label, which for a numeric column is the number itself, so shortening for
      // display can't alter a value. Each value follows its weight in the list: weight-0, value-0,
      // weight-1, value-1.
      bindings.push_back(empirical_local_binding("value-" + number, *label));
    }
  }

  core::ProbabilitySpecification specification;
  specification.kind = "probabilityInvestigation";
  specification.name =
      empirical_text_within(std::string(kEmpiricalNamePrefix) + data->name, core::kProbabilityNameByteLimit);
  specification.experiment = empirical_text_within(std::string(kEmpiricalExperimentPrefix) + data->observation_unit,
                                                   core::kProbabilityExperimentByteLimit);
  specification.space = std::move(space);
  specification.law = std::move(law);
  // A variable is added only when its table has entries; other column kinds leave the list empty.
  if (numeric && !bins->empty()) {
    specification.variables.push_back(core::Variable{
        "X", empirical_text_within(column.name, core::kProbabilityLabelByteLimit), std::move(values)});
  }

  // Comes last so that refusals about the item, the column or the bins are reported ahead of one
  // about the captured context.
  auto estimated_from = build_captured_data_context(workspace, request);
  if (!estimated_from) return std::unexpected(std::move(estimated_from.error()));
  return EmpiricalModelAnswer{.specification = std::move(specification),
                              .bindings = std::move(bindings),
                              .request = request,
                              .item = item_ref_of_version(**item),
                              .column_id = column.id,
                              .estimated_from = std::move(*estimated_from)};
}

}  // namespace kelvra::app
