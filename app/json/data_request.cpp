/*
 * Turns the JSON arguments of data commands into typed records, letting a member of the wrong form
 * become none, empty or false instead of an error. The codecs in the unnamed namespace decide what
 * a member keeps, and the json_record tables tie them to JSON names. read_data_request runs those
 * tables, then adds what they do not supply: the item naming, the patch's text size and the
 * arguments themselves. The item, review, trial and empirical readers wrap it and pair its result
 * with another request read from the same arguments. Required texts and the specification come
 * back as Results, so the caller decides when to refuse.
 */
#include "app/json/data_request.h"

#include <memory>
#include <utility>

#include "app/json/command_arguments.h"
#include "app/json/question_context_json.h"
#include "core/data/data_json.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using core::json_field;
using core::JsonNode;
using core::JsonReadContext;
using core::JsonTextWriter;

// True only for the boolean true.
struct JsonGivenTrueCodec {
  // A broken node is the only input that fails. The number 1, the text "true" and null all read as
  // false, so a confirmation such as mappingConfirmed cannot be switched on by a lookalike value.
  static bool read(const JsonNode& node, JsonReadContext& context, bool& out) {
    if (node.is_broken()) return context.fail_broken();
    const auto* flag = std::get_if<bool>(&node.storage);
    out = flag != nullptr && *flag;
    return true;
  }
  static void write_text(bool value, JsonTextWriter& writer) { core::JsonBoolCodec::write_text(value, writer); }
  static nlohmann::json write_value(bool value) { return value; }
};

// A nonnegative integer as itself, anything else (1.0 too) as none; a
// nonnegative integer is read as unsigned on every road.
std::optional<std::uint64_t> nonnegative_integer_of(const JsonNode& node) {
  // get_if matches the stored alternative exactly and converts nothing, so -1, 1.0 and "2" give
  // none. A 0 gives an engaged optional holding 0, so callers must test for presence and not for a
  // nonzero value.
  const auto* number = std::get_if<std::uint64_t>(&node.storage);
  return number != nullptr ? std::optional<std::uint64_t>(*number) : std::nullopt;
}

// Only the reading differs from the plain optional codec, which still does the writing: an
// unusable value becomes none where a refusal would lose the whole request.
struct NonnegativeIntegerCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<std::uint64_t>& out) {
    if (node.is_broken()) return context.fail_broken();
    out = nonnegative_integer_of(node);
    return true;
  }
  static void write_text(const std::optional<std::uint64_t>& value, JsonTextWriter& writer) {
    core::JsonCodec<std::optional<std::uint64_t>>::write_text(value, writer);
  }
  static nlohmann::json write_value(const std::optional<std::uint64_t>& value) {
    return core::JsonCodec<std::optional<std::uint64_t>>::write_value(value);
  }
};

// A member given at all, null included, as given.
struct GivenValueCodec {
  // An engaged optional holding null means the member was given as null; an empty one means it was
  // left out. The value is read into a local first, so a failed read leaves `out` untouched.
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<core::JsonBox>& out) {
    core::JsonBox value;
    if (!core::JsonCodec<core::JsonBox>::read(node, context, value)) return false;
    out = std::move(value);
    return true;
  }
  static void write_text(const std::optional<core::JsonBox>& value, JsonTextWriter& writer) {
    core::JsonCodec<core::JsonBox>::write_text(value.value_or(nullptr), writer);
  }
  // None and a given null both come out as null here. The box made by value_or lives until the end
  // of the return expression, so the returned json is built before it goes away.
  static nlohmann::json write_value(const std::optional<core::JsonBox>& value) { return *value.value_or(nullptr); }
};

using ColumnMapping = std::map<std::string, std::optional<std::uint64_t>>;

// An object's members as positions: a nonnegative integer each, or none.
struct ColumnMappingCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<ColumnMapping>& out) {
    if (node.is_broken()) return context.fail_broken();
    // Cleared first so that a member that is no object ends as none, while an empty object ends as
    // an engaged, empty map.
    out.reset();
    const auto* object = std::get_if<core::JsonObject>(&node.storage);
    if (object == nullptr) return true;
    out.emplace();
    // Keys with unusable positions stay in the map: {"a": 0, "b": 1.0, "e": 2} becomes a at 0, b
    // at none and e at 2. Should a key occur twice among the members, the later one wins.
    for (const auto& [key, member] : object->members) out->insert_or_assign(key, nonnegative_integer_of(member));
    return true;
  }
  static void write_text(const std::optional<ColumnMapping>& value, JsonTextWriter& writer) {
    core::JsonCodec<std::optional<ColumnMapping>>::write_text(value, writer);
  }
  static nlohmann::json write_value(const std::optional<ColumnMapping>& value) {
    return core::JsonCodec<std::optional<ColumnMapping>>::write_value(value);
  }
};

// A list whose entries `Inner` reads without failing; anything but an
// array is an empty list.
template <typename Inner>
struct ListOrEmptyCodec {
  // T comes from the field's vector and `Inner` decides how an entry is read, so one codec serves
  // cell corrections, row ids and raw rows alike.
  template <typename T>
  static bool read(const JsonNode& node, JsonReadContext& context, std::vector<T>& out) {
    if (node.is_broken()) return context.fail_broken();
    out.clear();
    if (node.kind() != JsonNode::Kind::Array) return true;
    // Unusable entries are kept as empty ones, not dropped, so count and order hold: removeRowIds
    // of [1, "r"] gives none, then "r".
    return core::JsonListCodec<Inner>::read(node, context, out);
  }
  template <typename T>
  static void write_text(const std::vector<T>& value, JsonTextWriter& writer) {
    core::JsonListCodec<Inner>::write_text(value, writer);
  }
  template <typename T>
  static nlohmann::json write_value(const std::vector<T>& value) {
    return core::JsonListCodec<Inner>::write_value(value);
  }
};

// Reads a value that is no T as none, which makes it the same as a member left out: a
// groupColumnId of 1 leaves group_column_id empty. Use JsonGivenCodec where that difference
// matters.
template <typename T>
using IfReads = core::JsonIfReadsCodec<T>;

// An item reference is read only from an object, as the item lookup reads
// one.
using ItemRefGiven = core::JsonGivenCodec<ItemRef, core::JsonObjectRecordCodec<ItemRef>>;

}  // namespace

// The table is built on the first call and shared by reference afterwards; the language guarantees
// a single initialization even when first calls run concurrently.
const core::JsonRecord<DataCellCorrection>& json_record(core::JsonType<DataCellCorrection>) {
  static const core::JsonRecord<DataCellCorrection> record(
      "DataCellCorrection", core::JsonUnknownKeys::Skip,
      {json_field<&DataCellCorrection::row_id, IfReads<std::string>>("rowId", core::kJsonDefaulted),
       json_field<&DataCellCorrection::column_id, IfReads<std::string>>("columnId", core::kJsonDefaulted),
       json_field<&DataCellCorrection::raw_text, IfReads<std::string>>("rawText", core::kJsonDefaulted),
       json_field<&DataCellCorrection::independent, JsonGivenTrueCodec>("independent", core::kJsonDefaulted),
       json_field<&DataCellCorrection::missing_reason, IfReads<std::string>>("missingReason", core::kJsonDefaulted)});
  return record;
}

// text_size has no entry because it measures the patch's raw JSON. It stays 0 when a patch is read
// through this table alone, until read_data_request sets it.
const core::JsonRecord<DataRowPatch>& json_record(core::JsonType<DataRowPatch>) {
  static const core::JsonRecord<DataRowPatch> record(
      "DataRowPatch", core::JsonUnknownKeys::Skip,
      {json_field<&DataRowPatch::cells, ListOrEmptyCodec<core::JsonRecordOrEmptyCodec<DataCellCorrection>>>(
           "cells", core::kJsonDefaulted),
       json_field<&DataRowPatch::remove_row_ids, ListOrEmptyCodec<IfReads<std::string>>>("removeRowIds",
                                                                                          core::kJsonDefaulted),
       json_field<&DataRowPatch::insert_rows, ListOrEmptyCodec<core::JsonCodec<core::JsonBox>>>(
           "insertRows", core::kJsonDefaulted)});
  return record;
}

// Every field is defaulted, so an empty object reads. A new field needs a codec that accepts any
// value, since read_data_request drops the whole record when the reading fails and leaves only
// defaults. Fields named without a codec of their own, such as importId and model, are boxes that
// hold the JSON as given.
const core::JsonRecord<DataRequest>& json_record(core::JsonType<DataRequest>) {
  static const core::JsonRecord<DataRequest> record(
      "DataRequest", core::JsonUnknownKeys::Skip,
      {json_field<&DataRequest::item, ItemRefGiven>("item", core::kJsonDefaulted),
       json_field<&DataRequest::replace_item, ItemRefGiven>("replaceItem", core::kJsonDefaulted),
       json_field<&DataRequest::context_id, core::JsonGivenCodec<std::string>>("contextId", core::kJsonDefaulted),
       json_field<&DataRequest::run_id, IfReads<std::string>>("runId", core::kJsonDefaulted),
       json_field<&DataRequest::import_id>("importId", core::kJsonDefaulted),
       json_field<&DataRequest::base_document_id, core::JsonGivenCodec<std::string>>("baseDocumentId",
                                                                                   core::kJsonDefaulted),
       json_field<&DataRequest::base_draft_id, IfReads<std::string>>("baseDraftId", core::kJsonDefaulted),
       json_field<&DataRequest::from_draft, JsonGivenTrueCodec>("fromDraft", core::kJsonDefaulted),
       json_field<&DataRequest::mapping_confirmed, JsonGivenTrueCodec>("mappingConfirmed", core::kJsonDefaulted),
       json_field<&DataRequest::text, IfReads<std::string>>("text", core::kJsonDefaulted),
       json_field<&DataRequest::delimiter, IfReads<std::string>>("delimiter", core::kJsonDefaulted),
       json_field<&DataRequest::header, IfReads<bool>>("header", core::kJsonDefaulted),
       json_field<&DataRequest::source_role, IfReads<std::string>>("sourceRole", core::kJsonDefaulted),
       json_field<&DataRequest::specification, core::JsonGivenCodec<core::data::DataSpecification>>("specification", core::kJsonDefaulted),
       json_field<&DataRequest::column_mapping, ColumnMappingCodec>("columnMapping", core::kJsonDefaulted),
       json_field<&DataRequest::patch, core::JsonRecordOrEmptyCodec<DataRowPatch>>("patch", core::kJsonDefaulted),
       json_field<&DataRequest::operation, IfReads<std::string>>("operation", core::kJsonDefaulted),
       json_field<&DataRequest::column_id, IfReads<std::string>>("columnId", core::kJsonDefaulted),
       json_field<&DataRequest::group_column_id, IfReads<std::string>>("groupColumnId", core::kJsonDefaulted),
       json_field<&DataRequest::row_id, IfReads<std::string>>("rowId", core::kJsonDefaulted),
       json_field<&DataRequest::dataset_version_id, core::JsonGivenCodec<std::string>>("datasetVersionId",
                                                                                       core::kJsonDefaulted),
       json_field<&DataRequest::offset, NonnegativeIntegerCodec>("offset", core::kJsonDefaulted),
       json_field<&DataRequest::recipe, GivenValueCodec>("recipe", core::kJsonDefaulted),
       json_field<&DataRequest::model>("model", core::kJsonDefaulted),
       json_field<&DataRequest::membership>("membership", core::kJsonDefaulted),
       json_field<&DataRequest::claim>("claim", core::kJsonDefaulted)});
  return record;
}

// The patch size is set after the record is assigned, as that assignment would overwrite it.
// Counting stops one past the limit, so a patch of 200,000 bytes reports 131,073: enough to tell
// that it is too large, but not its true length.
DataRequest read_data_request(nlohmann::json arguments) {
  DataRequest request;
  // An array would be read by position as the record's fields; it names none.
  if (arguments.is_object()) {
    // The members' codecs never fail, so neither does the reading.
    if (auto read = core::read_json_value<DataRequest>(arguments)) request = std::move(*read);
    // The naming is the item lookup's own reading, of the two members it
    // looks at.
    nlohmann::json naming = nlohmann::json::object();
    // An absent key is left out and not copied as null, because the naming tells the two apart: a
    // contextVersionId of 4 reads as an empty text, a missing one as none.
    for (const char* key : {"item", "contextVersionId"}) {
      if (const nlohmann::json* given = core::json_member(arguments, key)) naming[key] = *given;
    }
    request.naming = read_item_naming(naming);
  }
  // The size limit of a patch is checked on its text before its entries
  // are looked at; the walk stops once the text passes it.
  request.patch.text_size =
      core::json_value_text_size_up_to(core::json_member_or_null(arguments, "patch"), kDataRowEditByteLimit);
  // Moving comes last, since the record, the naming and the patch size are all read from
  // `arguments` before this.
  request.operation_json = std::move(arguments);
  return request;
}

ItemRequest read_item_request_with_data(nlohmann::json arguments) {
  return read_item_request_with_data(std::make_shared<const nlohmann::json>(std::move(arguments)));
}

// The data record is read from the arguments that item_request_naming built, so both halves of the
// request name the same item version.
ItemRequest item_request_naming_with_data(const ItemRef& found) {
  ItemRequest request = item_request_naming(found);
  request.data = std::make_shared<const DataRequest>(read_data_request(request.as_received()));
  return request;
}

// The pointer must not be null, as it is dereferenced here. The item request is handed the shared
// JSON, while the data record takes its own copy, because read_data_request receives its argument
// by value.
ItemRequest read_item_request_with_data(std::shared_ptr<const nlohmann::json> arguments) {
  ItemRequest request = read_item_request(arguments);
  request.data = std::make_shared<const DataRequest>(read_data_request(*arguments));
  return request;
}

EmpiricalProbabilityRequest read_empirical_probability_request(const nlohmann::json& arguments) {
  nlohmann::json load = nlohmann::json::object();
  // Only these ids reach the load request. Arguments holding just an item and a columnId therefore
  // load with an empty object, while the model is still read from them in full.
  for (const char* key : {"notebookId", "versionId", "itemId"}) {
    if (const nlohmann::json* given = core::json_member(arguments, key)) load[key] = *given;
  }
  const nlohmann::json* payload = core::json_member(arguments, "payload");
  return EmpiricalProbabilityRequest{.load = read_review_load_request(std::move(load)),
                                     .model = read_data_request(payload != nullptr ? *payload : arguments)};
}

DataReviewRequest read_data_review_request(nlohmann::json arguments) {
  // Both are read into locals first because `computation` is the first member initialized and
  // moves `arguments` away.
  ReviewLoadRequest load = read_review_load_request(arguments);
  DataRequest proposal = read_data_request(arguments);
  return DataReviewRequest{.computation = read_domain_computation_request(std::move(arguments), DomainRecords::ids),
                           .load = std::move(load),
                           .proposal = std::move(proposal)};
}

TrialDataRequest read_trial_data_request(nlohmann::json arguments) {
  // `payload` points into `arguments`, so the proposal has to be read before the move below. The
  // load request then receives the arguments whole, payload included.
  const nlohmann::json* payload = core::json_member(arguments, "payload");
  DataRequest proposal = read_data_request(payload != nullptr ? *payload : arguments);
  return TrialDataRequest{.load = read_review_load_request(std::move(arguments)), .proposal = std::move(proposal)};
}

// Each text carries its own Result, so a missing notebookId does not hide the outcome for
// importId, and the caller chooses which refusal to report first.
DataImportReadArguments read_data_import_read_arguments(const nlohmann::json& arguments) {
  return {.notebook_id = require_text_field(arguments, "notebookId"),
          .import_id = require_text_field(arguments, "importId")};
}

// The ids can carry an error but the offset cannot: 0 may mean that it was absent, unusable (-1,
// say) or really given as 0.
DataOriginalReadArguments read_data_original_arguments(const nlohmann::json& arguments) {
  return {.notebook_id = require_text_field(arguments, "notebookId"),
          .asset_id = require_text_field(arguments, "assetId"),
          .offset = core::json_as_unsigned(core::json_member_or_null(arguments, "offset")).value_or(0)};
}

Result<core::data::DataSpecification> require_data_specification(const DataRequest& request) {
  // The outer optional is empty when the member was left out, the inner one when it was null or
  // unreadable, such as 7. All three give the same error, and the outer test must come first
  // because the second looks inside it.
  if (!request.specification || !request.specification->value) return std::unexpected(invalid_data_error());
  return *request.specification->value;
}

}  // namespace kelvra::app
