#pragma once

// A data command's arguments, read once at the command's edge: the table a
// review or an acceptance reads (an import, the draft or typed text), the
// specification proposed for it, the item version it replaces or changes,
// the confirmations it needs, a trial run, an append's column mapping and a
// patch of captured rows; and for an analysis of a data item, which item
// version, which operation on which column, the model it is compared with,
// the members it is narrowed to and the claim it checks. Reading never
// fails: each member keeps what it held in the form its road judges it, so
// each road still refuses a member at its own step and in its own words,
// and a request's refusals keep their order. The data engine reads each
// analysis' own members (its window, its bins, its columns) from the
// operation's JSON, which the record keeps whole for it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/domain_computation_request.h"
#include "app/json/item_ref.h"
#include "app/json/item_request.h"
#include "app/json/review_load_request.h"
#include "core/data/records.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// Largest patch of captured rows, measured as compact JSON (exactly this
// much is kept).
inline constexpr std::size_t kDataRowEditByteLimit = 131'072;

// One corrected cell of a patch; an entry that is no object names nothing.
struct DataCellCorrection {
  std::optional<std::string> row_id;          // "rowId" when text
  std::optional<std::string> column_id;       // "columnId" when text
  std::optional<std::string> raw_text;        // "rawText" when text
  bool independent = false;                   // "independent" given as true
  std::optional<std::string> missing_reason;  // "missingReason" when text
};

// A patch of captured rows; a list member that is no array is empty.
struct DataRowPatch {
  // The length of the patch's compact JSON (null when absent), counted up
  // to one past kDataRowEditByteLimit.
  std::size_t text_size = 0;
  std::vector<DataCellCorrection> cells;
  std::vector<std::optional<std::string>> remove_row_ids;  // each id when text
  // Each inserted row as given, read by the inserted row's own reader.
  std::vector<core::JsonBox> insert_rows;
};

class DataRequest {
 public:
  // "item" and "replaceItem" when given at all, with the reference when it
  // reads as one (an object with the texts itemId and versionId).
  std::optional<core::JsonGiven<ItemRef>> item;
  std::optional<core::JsonGiven<ItemRef>> replace_item;
  // "contextId" when given at all, with its text when it is one.
  std::optional<core::JsonGiven<std::string>> context_id;
  // "runId" when text.
  std::optional<std::string> run_id;
  // "importId" as given (null when absent): the review answers it.
  core::JsonBox import_id;
  // "baseDocumentId" when given at all, with its text when it is one.
  std::optional<core::JsonGiven<std::string>> base_document_id;
  // "baseDraftId" when text.
  std::optional<std::string> base_draft_id;
  // "fromDraft" and "mappingConfirmed" given as true.
  bool from_draft = false;
  bool mapping_confirmed = false;
  // "text", "delimiter" and "sourceRole" when text; "header" when a boolean.
  std::optional<std::string> text;
  std::optional<std::string> delimiter;
  std::optional<bool> header;
  std::optional<std::string> source_role;
  // "specification" when given at all, with the data specification when it
  // reads as one (in either form of the record).
  std::optional<core::JsonGiven<core::data::DataSpecification>> specification;
  // "columnMapping" when an object: each member's position when a
  // nonnegative integer (1.0 is none).
  std::optional<std::map<std::string, std::optional<std::uint64_t>>> column_mapping;
  // "patch" (null when absent).
  DataRowPatch patch;

  // Which item version an analysis runs on, read as every item lookup
  // reads it.
  ItemNaming naming;
  // "operation", "columnId", "groupColumnId" and "rowId" when text.
  std::optional<std::string> operation;
  std::optional<std::string> column_id;
  std::optional<std::string> group_column_id;
  std::optional<std::string> row_id;
  // "datasetVersionId" when given at all, with its text when it is one.
  std::optional<core::JsonGiven<std::string>> dataset_version_id;
  // "offset" when a nonnegative integer.
  std::optional<std::uint64_t> offset;
  // "recipe" when given at all, null included, as given: answers record it
  // as the engine read it.
  std::optional<core::JsonBox> recipe;
  // "model", "membership" and "claim" as given (null when absent): a
  // comparison's answer echoes its model, and a membership or a claim
  // carries the arguments of another analysis, read as a request of its own.
  core::JsonBox model;
  core::JsonBox membership;
  core::JsonBox claim;
  // The operation's JSON as received (null when the arguments are no
  // object), from which the data engine reads the analysis' own members and
  // which an analysis' answer records as run.
  core::JsonBox operation_json;
};

// The record of `arguments`, which it keeps as the operation's JSON.
// Arguments that are not an object name nothing.
DataRequest read_data_request(nlohmann::json arguments);

// The request on one item of `arguments`, which it keeps (or shares), with
// their data record read with it.
ItemRequest read_item_request_with_data(nlohmann::json arguments);
ItemRequest read_item_request_with_data(std::shared_ptr<const nlohmann::json> arguments);

// The same of the arguments that name only `found` (item_request_naming).
ItemRequest item_request_naming_with_data(const ItemRef& found);

// A road over a read request, in the form of the roads that hand on the
// arguments as received (the tables of routes, guides and computations):
// the command's edge, where the arguments are read into the record.
template <auto Road, typename State, typename... Rest>
auto read_data_request_then(const State& state, const nlohmann::json& arguments, Rest... rest)
    -> decltype(Road(state, std::declval<const DataRequest&>(), std::forward<Rest>(rest)...)) {
  return Road(state, read_data_request(arguments), std::forward<Rest>(rest)...);
}

// The arguments of prepare_empirical_probability, read once where the
// command arrives: what the data item's review input is loaded for
// (`notebookId`, `versionId`, `itemId`, each copied when present) and the
// request the model is proposed from (the `payload` when there is one, else
// the arguments: the data `item`, `columnId`, `recipe` and frequency keys).
struct EmpiricalProbabilityRequest {
  ReviewLoadRequest load;
  DataRequest model;
};
EmpiricalProbabilityRequest read_empirical_probability_request(const nlohmann::json& arguments);

// The arguments of review_data, read once where the command arrives: the
// tracked request's ids, what the data item's review input is loaded for
// and the table proposed, each read from the arguments themselves.
struct DataReviewRequest {
  DomainComputationRequest computation;
  ReviewLoadRequest load;
  DataRequest proposal;
};
DataReviewRequest read_data_review_request(nlohmann::json arguments);

// The arguments of prepare_trial_data, read once where the command arrives:
// what the data item's review input is loaded for (the arguments
// themselves) and the run proposed as a dataset (the `payload` when there
// is one, else the arguments).
struct TrialDataRequest {
  ReviewLoadRequest load;
  DataRequest proposal;
};
TrialDataRequest read_trial_data_request(nlohmann::json arguments);

// The arguments of read_data_import: `notebookId` and `importId`, each a
// required text.
struct DataImportReadArguments {
  Result<std::string> notebook_id;
  Result<std::string> import_id;
};
DataImportReadArguments read_data_import_read_arguments(const nlohmann::json& arguments);

// The arguments of read_data_original: `notebookId` and `assetId`, each a
// required text, and `offset`, a whole number 0 or more (any other value
// reads from 0).
struct DataOriginalReadArguments {
  Result<std::string> notebook_id;
  Result<std::string> asset_id;
  std::uint64_t offset = 0;
};
DataOriginalReadArguments read_data_original_arguments(const nlohmann::json& arguments);

// The request's specification, or invalid_data when it is absent, null or
// does not read as one.
Result<core::data::DataSpecification> require_data_specification(const DataRequest& request);

}  // namespace kelvra::app
