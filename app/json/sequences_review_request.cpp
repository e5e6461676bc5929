/*
 * Reads the arguments of a sequence review into a record, through one table for the request and
 * one for its parameter entries. Both tables skip unknown keys and mark each field as defaulted,
 * so a request may leave out any key. How a value is read is chosen field by field, by the codec
 * named in the template arguments. The one reading function returns a plain record and has no
 * failure result to hand back.
 */
#include "app/json/sequences_review_request.h"

#include <utility>

#include "core/json/argument_codecs.h"
#include "core/json/codec.h"
#include "core/wire/sequences_json.h"

namespace kelvra::app {

namespace {

using core::json_field;
using core::JsonGivenCodec;
using core::JsonIfReadsCodec;
using core::JsonObjectRecordCodec;
using core::kJsonDefaulted;

}  // namespace

const core::JsonRecord<SequenceParameterEntry>& json_record(core::JsonType<SequenceParameterEntry>) {
  // `value` names no codec, so it is read by the one its own type has, unlike the two strings
  // beside it.
  static const core::JsonRecord<SequenceParameterEntry> record(
      "SequenceParameterEntry", core::JsonUnknownKeys::Skip,
      {json_field<&SequenceParameterEntry::name, JsonIfReadsCodec<std::string>>("name", kJsonDefaulted),
       json_field<&SequenceParameterEntry::scalar_symbol_id, JsonIfReadsCodec<std::string>>("scalarSymbolId",
                                                                                            kJsonDefaulted),
       json_field<&SequenceParameterEntry::value>("value", kJsonDefaulted)});
  return record;
}

const core::JsonRecord<SequenceReviewRequest>& json_record(core::JsonType<SequenceReviewRequest>) {
  using Reference = JsonGivenCodec<ItemRef, JsonObjectRecordCodec<ItemRef>>;
  using Entries =
      JsonGivenCodec<std::vector<SequenceParameterEntry>,
                     core::JsonListCodec<core::JsonRecordOrEmptyCodec<SequenceParameterEntry>>>;
  // The codec is part of what each field accepts: `first` and `last` are both read as
  // std::int64_t, and `text` and `base_document_id` as strings, yet each pair goes through two
  // different wrappers, so they are not interchangeable. `parameters` nests its codecs: a wrapper
  // for the list as a whole, the list codec, then one that reads each element by the table of
  // SequenceParameterEntry.
  static const core::JsonRecord<SequenceReviewRequest> record(
      "SequenceReviewRequest", core::JsonUnknownKeys::Skip,
      {json_field<&SequenceReviewRequest::first, JsonIfReadsCodec<std::int64_t>>("first", kJsonDefaulted),
       json_field<&SequenceReviewRequest::last, JsonGivenCodec<std::int64_t>>("last", kJsonDefaulted),
       json_field<&SequenceReviewRequest::name, JsonIfReadsCodec<std::string>>("name", kJsonDefaulted),
       json_field<&SequenceReviewRequest::index, JsonIfReadsCodec<std::string>>("index", kJsonDefaulted),
       json_field<&SequenceReviewRequest::text, JsonIfReadsCodec<std::string>>("text", kJsonDefaulted),
       json_field<&SequenceReviewRequest::mode, JsonIfReadsCodec<std::string>>("mode", kJsonDefaulted),
       json_field<&SequenceReviewRequest::replace_item, Reference>("replaceItem", kJsonDefaulted),
       json_field<&SequenceReviewRequest::source_function, Reference>("sourceFunction", kJsonDefaulted),
       json_field<&SequenceReviewRequest::scope_ref, JsonGivenCodec<ScopeRef>>("scopeRef", kJsonDefaulted),
       json_field<&SequenceReviewRequest::specification, JsonGivenCodec<core::SequenceSpecification>>(
           "specification", kJsonDefaulted),
       json_field<&SequenceReviewRequest::parameters, Entries>("parameters", kJsonDefaulted),
       json_field<&SequenceReviewRequest::base_document_id, JsonGivenCodec<std::string>>("baseDocumentId",
                                                                                         kJsonDefaulted),
       json_field<&SequenceReviewRequest::mapping_confirmed, JsonIfReadsCodec<bool>>("mappingConfirmed",
                                                                                     kJsonDefaulted),
       json_field<&SequenceReviewRequest::from_draft, JsonIfReadsCodec<bool>>("fromDraft", kJsonDefaulted),
       json_field<&SequenceReviewRequest::base_draft_id, JsonIfReadsCodec<std::string>>("baseDraftId",
                                                                                        kJsonDefaulted)});
  return record;
}

// Unlike wire_read_view_patch_value this gives no JsonResult. The caller gets a record in either
// case and has to check for itself that the members it needs were given.
SequenceReviewRequest read_sequence_review_request(const nlohmann::json& arguments) {
  return core::read_json_record_or_empty<SequenceReviewRequest>(arguments);
}

}  // namespace kelvra::app
