/*
 * Reads the loosely shaped arguments of an integer review into a typed request without ever
 * reporting a failure. The record declarations give every field a default and skip unknown keys,
 * so a partial or odd request still yields a record. `read_integer_review_request` is the entry
 * point: it turns away anything but an object, then lets the declarations do the work, with the
 * copy source and the input rows read as nested records. Judging whether the request makes sense
 * is left to its caller.
 */
#include "app/json/integer_review_request.h"

#include <utility>

namespace kelvra::app {

namespace {

using core::json_field;
using core::JsonGivenCodec;
using core::JsonIfReadsCodec;
using core::JsonObjectRecordCodec;
using core::kJsonDefaulted;

}  // namespace

// The record is a function-local static: it is built at the first call, in a thread-safe way, and
// the returned reference stays valid afterwards. The argument carries no data and serves to pick
// the overload for the type.
const core::JsonRecord<IntegerCopySource>& json_record(core::JsonType<IntegerCopySource>) {
  static const core::JsonRecord<IntegerCopySource> record(
      "IntegerCopySource", core::JsonUnknownKeys::Skip,
      {json_field<&IntegerCopySource::item, JsonIfReadsCodec<ItemRef>>("item", kJsonDefaulted),
       json_field<&IntegerCopySource::operation_arguments>("operationArguments", kJsonDefaulted),
       json_field<&IntegerCopySource::result_value_path, JsonIfReadsCodec<std::string>>("resultValuePath",
                                                                                        kJsonDefaulted)});
  return record;
}

// `id` goes through a different codec from `name` and `scalarSymbolId`, so a new text field needs
// a deliberate choice between the two, not a copy of the nearest line.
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

// A codec that can fail must not be used for a field here, since the reader below counts on none
// failing and would fall back to an empty request, losing the good fields with the bad one.
// `inputs` wraps its rows in a codec of their own, so leniency applies row by row as well as to
// the whole list.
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

// Null, a string or an array gives the same default request as an empty object. An object with a
// usable `name` and a number for `fromDraft` still keeps the name, because a field of the wrong
// type does not stop the others.
IntegerReviewRequest read_integer_review_request(const nlohmann::json& arguments) {
  // An array would be read by position as the record's fields; it names none.
  if (!arguments.is_object()) return {};
  // Every member's codec never fails, so neither does the reading.
  auto read = core::read_json_value<IntegerReviewRequest>(arguments);
  // The failures left at record level cannot arise either: unknown keys are skipped, missing ones
  // have defaults, and a parsed object cannot hold a key twice. The fallback keeps the function
  // from dereferencing a failed result should a declaration change.
  return read ? std::move(*read) : IntegerReviewRequest{};
}

}  // namespace kelvra::app
