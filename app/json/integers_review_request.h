#pragma once

// The arguments of the review of a proposed integer item, and of accepting
// it, read once at the command's edge. Reading never fails: a member given
// in a form the review refuses is kept as given, so the review refuses it
// at its own step and the refusals keep their order (integers_review_item).

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_ref.h"
#include "app/json/question_context_json.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// Where a value copied into an input comes from.
struct IntegerCopySource {
  // "item" when it reads as a reference.
  std::optional<ItemRef> item;
  // "operationArguments" as given (null when left out): the arguments of the
  // calculation run again on the item, handed on to its road and kept in the
  // copy's record.
  core::JsonBox operation_arguments;
  // "resultValuePath" when it is text.
  std::optional<std::string> result_value_path;
};

// A value copied out of a calculation, with where it came from, which the
// input keeps as its `copiedFrom`: {contextVersionId (null when the item
// records none), item (the version it was copied from), operationArguments
// (the calculation's, naming that version as its `item`), resultValuePath,
// value}.
struct CopiedIntegerOrigin {
  std::optional<std::string> context_version_id;
  IntegerCopySource source;  // its item and path always given
  std::string value;         // canonical decimal text
};

nlohmann::json wire_write_copied_integer_origin_value(const CopiedIntegerOrigin& origin);

// One row of `inputs`; a row that is not an object holds nothing.
struct IntegerInputRow {
  // "name" when it is text.
  std::optional<std::string> name;
  // "id" as given; left out, the row keeps the replaced input of its name.
  std::optional<core::JsonGiven<std::string>> id;
  // "scalarSymbolId" when it is text.
  std::optional<std::string> scalar_symbol_id;
  // "value" as given (null when left out), read as a typed integer by
  // read_integer_input_value as the other value commands read theirs.
  core::JsonBox value;
};

struct IntegerReviewRequest {
  // "text" and "name" when they are text.
  std::optional<std::string> text;
  std::optional<std::string> name;
  // "replaceItem" as given, a reference only from an object; "scopeRef" as
  // given, read as the group reader reads it.
  std::optional<core::JsonGiven<ItemRef>> replace_item;
  std::optional<core::JsonGiven<ScopeRef>> scope_ref;
  // "inputs", its value a list of rows when it is an array.
  std::optional<core::JsonGiven<std::vector<IntegerInputRow>>> inputs;
  // "sourceValue" as given; a value that is not an object names no source.
  std::optional<core::JsonGiven<IntegerCopySource>> source_value;
  std::optional<core::JsonGiven<std::string>> base_document_id;
  // "fromDraft" and "baseDraftId" of an accepted proposal, when a boolean
  // and a text.
  std::optional<bool> from_draft;
  std::optional<std::string> base_draft_id;
  // "mappingConfirmed" of an accepted proposal when a boolean: the
  // confirmation counts only as true.
  std::optional<bool> mapping_confirmed;
  // "sourceRole" when it is text: "values" when the reading vouches for the
  // typed values rather than the item.
  std::optional<std::string> source_role;
};

const core::JsonRecord<IntegerCopySource>& json_record(core::JsonType<IntegerCopySource>);
const core::JsonRecord<IntegerInputRow>& json_record(core::JsonType<IntegerInputRow>);
const core::JsonRecord<IntegerReviewRequest>& json_record(core::JsonType<IntegerReviewRequest>);

// The record of `arguments`; arguments that are not an object name nothing.
IntegerReviewRequest read_integer_review_request(const nlohmann::json& arguments);

}  // namespace kelvra::app
