#include "app/json/data_request.h"

#include <memory>
#include <utility>

#include "app/json/question_context_json.h"
#include "core/data/data_json.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using core::json_field;
using core::JsonNode;
using core::JsonReadContext;
using core::JsonTextWriter;

// An item reference given at all: null, or the reference when it reads as
// one, as the item lookup reads it.
struct GivenItemRefCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<GivenItemRef>& out) {
    if (node.is_broken()) return context.fail_broken();
    out.emplace();
    out->null = node.kind() == JsonNode::Kind::Null;
    return core::JsonIfReadsCodec<ItemRef>::read(node, context, out->ref);
  }
  static void write_text(const std::optional<GivenItemRef>& value, JsonTextWriter& writer) {
    core::JsonIfReadsCodec<ItemRef>::write_text(value ? value->ref : std::nullopt, writer);
  }
  static nlohmann::json write_value(const std::optional<GivenItemRef>& value) {
    return core::JsonIfReadsCodec<ItemRef>::write_value(value ? value->ref : std::nullopt);
  }
};

// A specification given and not null, read in either form of the record;
// one that does not read is kept as such, for its road to refuse.
struct GivenDataSpecificationCodec {
  using Specification = core::data::DataSpecification;
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<GivenDataSpecification>& out) {
    if (node.is_broken()) return context.fail_broken();
    out.reset();
    if (node.kind() == JsonNode::Kind::Null) return true;
    out.emplace();
    JsonReadContext attempt{context.road, context.syntax_error, {}};
    Specification value{};
    if (core::JsonCodec<Specification>::read(node, attempt, value)) out->read = std::move(value);
    return true;
  }
  static void write_text(const std::optional<GivenDataSpecification>& value, JsonTextWriter& writer) {
    core::JsonOptionalCodec<core::JsonCodec<Specification>>::write_text(value ? value->read : std::nullopt, writer);
  }
  static nlohmann::json write_value(const std::optional<GivenDataSpecification>& value) {
    return core::JsonOptionalCodec<core::JsonCodec<Specification>>::write_value(value ? value->read : std::nullopt);
  }
};

// A member given at all, with its text when it is one.
struct GivenTextCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<std::optional<std::string>>& out) {
    if (node.is_broken()) return context.fail_broken();
    out.emplace();
    return core::JsonIfReadsCodec<std::string>::read(node, context, *out);
  }
  static void write_text(const std::optional<std::optional<std::string>>& value, JsonTextWriter& writer) {
    core::JsonIfReadsCodec<std::string>::write_text(value ? *value : std::nullopt, writer);
  }
  static nlohmann::json write_value(const std::optional<std::optional<std::string>>& value) {
    return core::JsonIfReadsCodec<std::string>::write_value(value ? *value : std::nullopt);
  }
};

// True only for the boolean true.
struct JsonGivenTrueCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, bool& out) {
    if (node.is_broken()) return context.fail_broken();
    const auto* flag = std::get_if<bool>(&node.storage);
    out = flag != nullptr && *flag;
    return true;
  }
  static void write_text(bool value, JsonTextWriter& writer) { core::JsonBoolCodec::write_text(value, writer); }
  static nlohmann::json write_value(bool value) { return value; }
};

using ColumnMapping = std::map<std::string, std::optional<std::uint64_t>>;

// An object's members as positions: a nonnegative integer each, or none.
struct ColumnMappingCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, std::optional<ColumnMapping>& out) {
    if (node.is_broken()) return context.fail_broken();
    out.reset();
    const auto* object = std::get_if<core::JsonObject>(&node.storage);
    if (object == nullptr) return true;
    out.emplace();
    for (const auto& [key, member] : object->members) {
      // A nonnegative integer is read as unsigned on every road.
      const auto* position = std::get_if<std::uint64_t>(&member.storage);
      out->insert_or_assign(key, position != nullptr ? std::optional<std::uint64_t>(*position) : std::nullopt);
    }
    return true;
  }
  static void write_text(const std::optional<ColumnMapping>& value, JsonTextWriter& writer) {
    core::JsonCodec<std::optional<ColumnMapping>>::write_text(value, writer);
  }
  static nlohmann::json write_value(const std::optional<ColumnMapping>& value) {
    return core::JsonCodec<std::optional<ColumnMapping>>::write_value(value);
  }
};

// A record read from an object; anything else leaves it as it starts.
template <typename T>
struct ObjectOrEmptyCodec {
  static bool read(const JsonNode& node, JsonReadContext& context, T& out) {
    if (node.is_broken()) return context.fail_broken();
    out = T{};
    if (node.kind() != JsonNode::Kind::Object) return true;
    JsonReadContext attempt{context.road, context.syntax_error, {}};
    T value{};
    if (core::JsonCodec<T>::read(node, attempt, value)) out = std::move(value);
    return true;
  }
  static void write_text(const T& value, JsonTextWriter& writer) { core::JsonCodec<T>::write_text(value, writer); }
  static nlohmann::json write_value(const T& value) { return core::JsonCodec<T>::write_value(value); }
};

// A list whose entries `Inner` reads without failing; anything but an
// array is an empty list.
template <typename Inner>
struct ListOrEmptyCodec {
  template <typename T>
  static bool read(const JsonNode& node, JsonReadContext& context, std::vector<T>& out) {
    if (node.is_broken()) return context.fail_broken();
    out.clear();
    if (node.kind() != JsonNode::Kind::Array) return true;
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

template <typename T>
using IfReads = core::JsonIfReadsCodec<T>;

}  // namespace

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

const core::JsonRecord<DataRowPatch>& json_record(core::JsonType<DataRowPatch>) {
  static const core::JsonRecord<DataRowPatch> record(
      "DataRowPatch", core::JsonUnknownKeys::Skip,
      {json_field<&DataRowPatch::cells, ListOrEmptyCodec<ObjectOrEmptyCodec<DataCellCorrection>>>(
           "cells", core::kJsonDefaulted),
       json_field<&DataRowPatch::remove_row_ids, ListOrEmptyCodec<IfReads<std::string>>>("removeRowIds",
                                                                                          core::kJsonDefaulted),
       json_field<&DataRowPatch::insert_rows, ListOrEmptyCodec<core::JsonCodec<nlohmann::json>>>(
           "insertRows", core::kJsonDefaulted)});
  return record;
}

const core::JsonRecord<DataRequest>& json_record(core::JsonType<DataRequest>) {
  static const core::JsonRecord<DataRequest> record(
      "DataRequest", core::JsonUnknownKeys::Skip,
      {json_field<&DataRequest::item, GivenItemRefCodec>("item", core::kJsonDefaulted),
       json_field<&DataRequest::replace_item, GivenItemRefCodec>("replaceItem", core::kJsonDefaulted),
       json_field<&DataRequest::context_id, GivenTextCodec>("contextId", core::kJsonDefaulted),
       json_field<&DataRequest::run_id, IfReads<std::string>>("runId", core::kJsonDefaulted),
       json_field<&DataRequest::import_id>("importId", core::kJsonDefaulted),
       json_field<&DataRequest::base_document_id>("baseDocumentId", core::kJsonDefaulted),
       json_field<&DataRequest::base_draft_id, IfReads<std::string>>("baseDraftId", core::kJsonDefaulted),
       json_field<&DataRequest::from_draft, JsonGivenTrueCodec>("fromDraft", core::kJsonDefaulted),
       json_field<&DataRequest::mapping_confirmed, JsonGivenTrueCodec>("mappingConfirmed", core::kJsonDefaulted),
       json_field<&DataRequest::text, IfReads<std::string>>("text", core::kJsonDefaulted),
       json_field<&DataRequest::delimiter, IfReads<std::string>>("delimiter", core::kJsonDefaulted),
       json_field<&DataRequest::header, IfReads<bool>>("header", core::kJsonDefaulted),
       json_field<&DataRequest::source_role, IfReads<std::string>>("sourceRole", core::kJsonDefaulted),
       json_field<&DataRequest::specification, GivenDataSpecificationCodec>("specification", core::kJsonDefaulted),
       json_field<&DataRequest::column_mapping, ColumnMappingCodec>("columnMapping", core::kJsonDefaulted),
       json_field<&DataRequest::patch, ObjectOrEmptyCodec<DataRowPatch>>("patch", core::kJsonDefaulted)});
  return record;
}

DataRequest read_data_request(nlohmann::json arguments) {
  const auto kept = std::make_shared<const nlohmann::json>(std::move(arguments));
  DataRequest request;
  // An array would be read by position as the record's fields; it names none.
  if (kept->is_object()) {
    // The members' codecs never fail, so neither does the reading.
    if (auto read = core::read_json_value<DataRequest>(*kept)) request = std::move(*read);
  }
  // The size limit of a patch is checked on its text before its entries
  // are looked at; the walk stops once the text passes it.
  request.patch.text_size =
      core::json_value_text_size_up_to(core::json_member_or_null(*kept, "patch"), kDataRowEditByteLimit);
  request.arguments_ = kept;
  return request;
}

DataRequest read_data_command_payload(const nlohmann::json& envelope) {
  return read_data_request(core::json_member_or_null(envelope, "payload"));
}

Result<core::data::DataSpecification> require_data_specification(const DataRequest& request) {
  if (!request.specification || !request.specification->read) return std::unexpected(invalid_data_error());
  return *request.specification->read;
}

}  // namespace kelvra::app
