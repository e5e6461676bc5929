/*
 * Turns a saved run's trials back into data: first a proposal of columns and text records, then
 * typed rows that carry their origin. The proposal finds the run, its item, context and model in
 * the input's state, replays the trials from the recipe, and derives columns and records from the
 * same measurement list, so that the position of a column and of its field agree. The rows are
 * parsed from a proposal built afresh on each call, so a request can bring its own specification
 * but not its own records. Failures return at once as refusals, so the order of the steps decides
 * which one the caller sees.
 */
#include "app/foundation/data/trial_data.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "app/finite_items/probability_inputs.h"
#include "app/finite_items/probability_item.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "core/budget.h"
#include "core/data/cells.h"
#include "core/data/data_json.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/specification.h"
#include "core/probability/trial_replay.h"

namespace kelvra::app {

namespace {

// Runs whose trials ended, each leaving a prefix of completed trials.
constexpr std::array<std::string_view, 3> kTrialFinishedStatuses = {"complete", "canceled", "workLimit"};

// The pointer leads into `state`, which must stay unchanged while it is used. Runs without a text
// id are passed over, and if two runs share an id the first one is taken.
const nlohmann::json* find_saved_run(const MathDocumentState& state, const std::optional<std::string>& run_id) {
  if (!run_id) return nullptr;
  for (const nlohmann::json& run : state.probability_runs) {
    const std::string* id = core::json_text_member(run, "id");
    if (id != nullptr && *id == *run_id) return &run;
  }
  return nullptr;
}

// A run whose status is missing or not text counts as unfinished.
bool trial_run_finished(const nlohmann::json& run) {
  const std::string* status = core::json_text_member(run, "status");
  return status != nullptr &&
         std::find(kTrialFinishedStatuses.begin(), kTrialFinishedStatuses.end(), *status) !=
             kTrialFinishedStatuses.end();
}

core::data::Column trial_column(std::string id, std::string name, core::data::ColumnKind kind) {
  core::data::Column column;
  column.id = std::move(id);
  column.name = std::move(name);
  column.kind = kind;
  return column;
}

// Column ids come from positions and not from measurement ids: two measurements give
// "trial-index", "measurement-0" and "measurement-1". The measurement's own id becomes the column
// name, which a request may change.
core::data::DataSpecification trial_specification(const core::ProbabilitySpecification& model,
                                                  const nlohmann::json& measurements) {
  core::data::DataSpecification specification;
  specification.kind = "dataInvestigation";
  specification.name = "Trials of " + model.name;
  specification.observation_unit = "One reconstructed trial";
  specification.collection_description =
      "Completed prefix reconstructed and checked against the saved trial measurements.";
  specification.origin_kind = "simulated";
  // The index column goes first because trial_records puts the index first in each record.
  specification.columns.push_back(
      trial_column(std::string(kTrialIndexColumnId), "Trial index", core::data::ColumnKind::Text));
  for (std::size_t position = 0; position < measurements.size(); ++position) {
    const nlohmann::json& measurement = measurements[position];
    // A missing id gets a placeholder name here. trial_records runs earlier and refuses such a
    // measurement, but it looks at measurements once per trial, so with no trials the placeholder
    // stands.
    const std::string* id = core::json_text_member(measurement, "id");
    // Any kind other than "event", a missing one included, gives a numeric column.
    const bool event = core::json_member_or_null(measurement, "kind") == "event";
    specification.columns.push_back(trial_column(std::string(kTrialMeasurementColumnPrefix) + std::to_string(position),
                                                 id != nullptr ? *id : std::string("Measurement"),
                                                 event ? core::data::ColumnKind::Boolean
                                                       : core::data::ColumnKind::Numeric));
  }
  return specification;
}

// A measured value as a field: a text as it is, anything else (null when
// absent) as its compact JSON text.
std::string trial_field(const nlohmann::json& value) {
  // Printing a text as JSON would leave its quotes in the field: "5" stays 5 here, while true
  // becomes the text true and an absent value the text null.
  return value.is_string() ? value.get<std::string>() : core::print_json_value(value);
}

// Field 0 of a record is the trial's index and field p + 1 is the measurement at position p,
// matching the column order of trial_specification. The first unreadable measurement gives up all
// the records.
Result<std::vector<std::vector<std::string>>> trial_records(const nlohmann::json& trials,
                                                            const nlohmann::json& measurements) {
  std::vector<std::vector<std::string>> records;
  records.reserve(trials.size());
  for (const nlohmann::json& trial : trials) {
    std::vector<std::string> record;
    record.reserve(measurements.size() + 1);
    record.push_back(core::print_json_value(core::json_member_or_null(trial, "trialIndex")));
    const nlohmann::json& values = core::json_member_or_null(trial, "values");
    for (const nlohmann::json& measurement : measurements) {
      auto kind = require_text_field(measurement, "kind");
      if (!kind) return std::unexpected(std::move(kind.error()));
      auto id = require_text_field(measurement, "id");
      if (!id) return std::unexpected(std::move(id.error()));
      // Values are looked up under kind and id together, such as "event:odd" or "variable:face",
      // which keeps an event and a variable with the same id apart.
      record.push_back(trial_field(core::json_member_or_null(values, *kind + ":" + *id)));
    }
    records.push_back(std::move(record));
  }
  return records;
}

// Names are left out of the comparison, so renaming passes. Comparing both full ranges also makes
// a dropped, added or reordered column fail.
bool same_trial_columns(const core::data::DataSpecification& reviewed, const core::data::DataSpecification& proposed) {
  return std::equal(reviewed.columns.begin(), reviewed.columns.end(), proposed.columns.begin(),
                    proposed.columns.end(), [](const core::data::Column& a, const core::data::Column& b) {
                      return a.id == b.id && a.kind == b.kind;
                    });
}

}  // namespace

Result<TrialDataProposal> build_trial_data_proposal(const ItemReviewInput& input, const DataRequest& request) {
  const MathDocumentState& state = input.state;
  const nlohmann::json* run = find_saved_run(state, request.run_id);
  if (run == nullptr) return std::unexpected(invalid_request_error("Choose a saved run in this notebook."));
  if (!trial_run_finished(*run)) {
    return std::unexpected(invalid_request_error("Choose a saved completed trial prefix."));
  }
  const nlohmann::json& item_ref = core::json_member_or_null(*run, "itemRef");
  auto item = find_document_item(state, item_naming_of(item_ref));
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_item_probability_context(state, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto model = read_probability_item_specification(**item);
  if (!model) return std::unexpected(std::move(model.error()));

  // One budget serves both the evaluation of the inputs and the replay.
  core::ComputationBudget budget = core::start_computation_budget();
  auto values = evaluate_probability_inputs(state, **context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  const nlohmann::json& recipe = core::json_member_or_null(*run, "recipe");
  const nlohmann::json& result = core::json_member_or_null(*run, "result");
  auto trials = core::replay_probability_trial_run(*model, *values, recipe, result, budget);
  if (!trials) return std::unexpected(math_error_to_app_error(trials.error()));

  const nlohmann::json& measurements = core::json_member_or_null(recipe, "measurements");
  // A null would iterate like an empty list and give records holding nothing but the trial index,
  // so it is refused here.
  if (!measurements.is_array()) return std::unexpected(invalid_request_error("Missing run measurements."));
  // The fields are taken out as texts before `trials` is moved into the proposal below.
  auto records = trial_records(*trials, measurements);
  if (!records) return std::unexpected(std::move(records.error()));

  const nlohmann::json& run_id = core::json_member_or_null(*run, "id");
  // A result without a sampler still gets the key in the trial source, with null as its value.
  const nlohmann::json* sampler = core::json_member(result, "sampler");
  return TrialDataProposal{
      .origins = std::move(*trials),
      .records = std::move(*records),
      .source_id = "trial:" + (run_id.is_string() ? run_id.get<std::string>() : std::string()),
      .specification = trial_specification(*model, measurements),
      .trial_source = {{"contextId", (*context)->id},
                       {"model", item_ref},
                       {"recipe", recipe},
                       {"runId", run_id},
                       {"sampler", sampler != nullptr ? *sampler : nlohmann::json()}},
  };
}

nlohmann::json write_trial_data_proposal(const TrialDataProposal& proposal) {
  return {{"origins", proposal.origins},
          {"records", proposal.records},
          {"sourceId", proposal.source_id},
          {"specification", core::wire_write_data_specification_value(proposal.specification)},
          {"trialSource", proposal.trial_source}};
}

Result<DataReviewRows> build_trial_data_rows(const ItemReviewInput& input, const DataRequest& request) {
  auto proposal = build_trial_data_proposal(input, request);
  if (!proposal) return std::unexpected(std::move(proposal.error()));

  // Copied and not moved, since the proposal's own columns are still needed for the comparison
  // below.
  core::data::DataSpecification specification = proposal->specification;
  if (core::json_given_not_null(request.specification)) {
    auto read = require_data_specification(request);
    if (!read) return std::unexpected(std::move(read.error()));
    specification = std::move(*read);
  }
  // Checked before the columns, so a specification wrong in both ways is refused for its origin.
  if (specification.origin_kind != "simulated") {
    return std::unexpected(invalid_request_error("Reconstructed trials have a simulated origin."));
  }
  // The records are laid out by the proposed columns; with two columns swapped, each field would
  // be read under the other's id.
  if (!same_trial_columns(specification, proposal->specification)) {
    return std::unexpected(invalid_request_error("Preserve the reconstructed trial fields and types."));
  }
  auto rows = core::data::data_parse_table(specification, proposal->records, proposal->source_id);
  if (!rows) return std::unexpected(math_error_to_app_error(rows.error()));

  const nlohmann::json& trials = proposal->origins;
  // Rows and trials are paired by position, and the smaller count keeps both lookups in range
  // should the parser return a different number of rows.
  const std::size_t traced = std::min(rows->size(), trials.size());
  for (std::size_t index = 0; index < traced; ++index) {
    core::data::Row& row = (*rows)[index];
    const nlohmann::json& trial = trials[index];
    // The row's origin is replaced as a whole, while the cells' origins below gain two keys and
    // keep what the parser put there.
    row.origin = {{"kind", "trial"}, {"source", proposal->trial_source}, {"trial", trial}};
    for (auto& [column_id, cell] : row.cells) {
      nlohmann::json& origin = cell.origin.edit();
      origin["trialSource"] = proposal->trial_source;
      origin["trialIndex"] = core::json_member_or_null(trial, "trialIndex");
    }
  }
  // The trial source can be moved out now that the loop has given it to every traced row and cell.
  return DataReviewRows{.specification = std::move(specification),
                        .rows = std::move(*rows),
                        .trial_source = std::move(proposal->trial_source)};
}

}  // namespace kelvra::app
