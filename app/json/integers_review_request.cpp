/*
 * Maps the loosely typed arguments of an integer review onto records without refusing badly formed
 * members. Every member is optional and unknown keys are skipped, so an empty object gives an
 * empty request. JsonIfReadsCodec turns an unreadable value into absence, while JsonGivenCodec
 * records that something was given, whether null, unreadable or read, so a caller can still refuse
 * it. The request's table nests those for rows and copy sources, and a separate writer turns a
 * copied value's origin into JSON.
 */
#include "app/json/integers_review_request.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/argument_codecs.h"
#include "core/json/codec.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using core::json_field;
using core::JsonGivenCodec;
using core::JsonIfReadsCodec;
using core::JsonObjectRecordCodec;
using core::kJsonDefaulted;

}  // namespace

// An item or resultValuePath of the wrong form ends up absent, the same as if left out.
// operationArguments needs no tolerant codec because a JsonBox takes any JSON. The table is a
// function-local static, built once on the first call, so the returned reference stays valid
// afterwards.
const core::JsonRecord<IntegerCopySource>& json_record(core::JsonType<IntegerCopySource>) {
  static const core::JsonRecord<IntegerCopySource> record(
      "IntegerCopySource", core::JsonUnknownKeys::Skip,
      {json_field<&IntegerCopySource::item, JsonIfReadsCodec<ItemRef>>("item", kJsonDefaulted),
       json_field<&IntegerCopySource::operation_arguments>("operationArguments", kJsonDefaulted),
       json_field<&IntegerCopySource::result_value_path, JsonIfReadsCodec<std::string>>("resultValuePath",
                                                                                        kJsonDefaulted)});
  return record;
}

// Only id keeps left out and ill-formed apart: no id gives an empty optional, null gives one
// flagged null, and 7 gives one with neither the flag nor a value. A name of 7 is simply absent.
const core::JsonRecord<IntegerInputRow>& json_record(core::JsonType<IntegerInputRow>) {
  static const core::JsonRecord<IntegerInputRow> record(
      "IntegerInputRow", core::JsonUnknownKeys::Skip,
      {json_field<&IntegerInputRow::name, JsonIfReadsCodec<std::string>>("name", kJsonDefaulted),
       json_field<&IntegerInputRow::id, JsonGivenCodec<std::string>>("id", kJsonDefaulted),
       json_field<&IntegerInputRow::scalar_symbol_id, JsonIfReadsCodec<std::string>>("scalarSymbolId",
                                                                                     kJsonDefaulted),
       json_field<&IntegerInputRow::value>("value", kJsonDefaulted)});
  return record;
}

// replaceItem and sourceValue read only from objects, so ["n","n@1"] counts as given but without a
// value, while scopeRef uses the plain codec and reads ["S","S@1"] by position. In inputs, a row
// that is not an object becomes an empty row instead of being dropped, so three elements still
// give three rows at their own indexes. A fromDraft of "true" is text, not a boolean, and is left
// absent.
const core::JsonRecord<IntegerReviewRequest>& json_record(core::JsonType<IntegerReviewRequest>) {
  using Rows = std::vector<IntegerInputRow>;
  static const core::JsonRecord<IntegerReviewRequest> record(
      "IntegerReviewRequest", core::JsonUnknownKeys::Skip,
      {json_field<&IntegerReviewRequest::text, JsonIfReadsCodec<std::string>>("text", kJsonDefaulted),
       json_field<&IntegerReviewRequest::name, JsonIfReadsCodec<std::string>>("name", kJsonDefaulted),
       json_field<&IntegerReviewRequest::replace_item, JsonGivenCodec<ItemRef, JsonObjectRecordCodec<ItemRef>>>(
           "replaceItem", kJsonDefaulted),
       json_field<&IntegerReviewRequest::scope_ref, JsonGivenCodec<ScopeRef>>("scopeRef", kJsonDefaulted),
       json_field<&IntegerReviewRequest::inputs,
                  JsonGivenCodec<Rows, core::JsonListCodec<core::JsonRecordOrEmptyCodec<IntegerInputRow>>>>(
           "inputs", kJsonDefaulted),
       json_field<&IntegerReviewRequest::source_value,
                  JsonGivenCodec<IntegerCopySource, JsonObjectRecordCodec<IntegerCopySource>>>("sourceValue",
                                                                                               kJsonDefaulted),
       json_field<&IntegerReviewRequest::base_document_id, JsonGivenCodec<std::string>>("baseDocumentId",
                                                                                        kJsonDefaulted),
       json_field<&IntegerReviewRequest::from_draft, JsonIfReadsCodec<bool>>("fromDraft", kJsonDefaulted),
       json_field<&IntegerReviewRequest::base_draft_id, JsonIfReadsCodec<std::string>>("baseDraftId",
                                                                                       kJsonDefaulted),
       json_field<&IntegerReviewRequest::source_role, JsonIfReadsCodec<std::string>>("sourceRole",
                                                                                     kJsonDefaulted),
       json_field<&IntegerReviewRequest::mapping_confirmed, JsonIfReadsCodec<bool>>("mappingConfirmed",
                                                                                    kJsonDefaulted)});
  return record;
}

nlohmann::json wire_write_copied_integer_origin_value(const CopiedIntegerOrigin& origin) {
  const IntegerCopySource& source = origin.source;
  // Arguments alternate key and value, already in sorted key order. An absent context version,
  // item or path is written as null, so all five keys are present.
  return core::json_object_of(
      "contextVersionId", core::json_text_or_null(origin.context_version_id), "item",
      source.item ? core::write_json_value(*source.item) : nlohmann::json(), "operationArguments",
      *source.operation_arguments, "resultValuePath",
      source.result_value_path ? nlohmann::json(*source.result_value_path) : nlohmann::json(), "value", origin.value);
}

// An array is not read by position here: ["a=1","x"] gives an empty request, not one whose text is
// a=1.
IntegerReviewRequest read_integer_review_request(const nlohmann::json& arguments) {
  return core::read_json_record_or_empty<IntegerReviewRequest>(arguments);
}

}  // namespace kelvra::app
