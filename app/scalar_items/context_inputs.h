#pragma once

// The context of a scalar item as commands describe it: the members a
// command gives (`domain`, `givenValues`, `evaluationArgument`,
// `assumptions`, `targetSymbolId`; any other member is ignored), read once
// into their record and turned into a new, checked `Context` version. When
// an item's text changes, the previous context is carried over to the new
// text first, keeping only the choices that still name a symbol of it; the
// new text is read once, into the line every step takes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/rational.h"
#include "core/parser/item_reader.h"

namespace kelvra::app {

// The symbol ids set aside as the counter of a periodic solution (the
// integer k, n or m of x = π/4 + kπ), which is never the letter a student
// solves for: at most one, the first symbol named k, n or m when the item
// has exactly one other symbol and is read, under a fresh computation
// budget, as the solutions of an equation in it (a trigonometric equation at
// a special value, a product set to zero, or a written solution line).
// Otherwise the empty list, and every scalar symbol stays a candidate
// target. Never fails.
std::vector<std::string> periodic_set_aside_symbols(const core::ScalarItem& item);

// One given value as a context names it: its symbol, by id or by written
// name (none unless given as a text), its value (none unless an exact
// rational in bounds) and its sources as given, null included (none: an
// empty list).
struct GivenValueInput {
  std::optional<std::string> symbol_id;
  std::optional<core::BoundedRational> value;
  std::optional<core::JsonBox> sources;
};

const core::JsonRecord<GivenValueInput>& json_record(core::JsonType<GivenValueInput>);

// The evaluation argument as a context names it: its value, bare or under
// `value` (none unless an exact rational in bounds), and the `sources` beside
// it as given, null included (none: an empty list).
struct EvaluationArgumentInput {
  std::optional<core::BoundedRational> value;
  std::optional<core::JsonBox> sources;
};

// The context members a command, a review's choice or a previous context
// gives for a scalar item, each as given: left out, given as null, or given
// in a form that reads (a member in any other form is given with no value,
// and each step judges it in its own words). `given_values` reads only from
// a list, each entry from an object (any other entry has no members);
// `assumptions` holds a list's references, none for anything but a list,
// and no value for a list that does not read.
// `text` replaces the request item's text and `mode` "keepText" keeps the
// item as text; a context reads neither.
struct ContextInputs {
  std::optional<core::JsonGiven<core::Domain>> domain;
  std::optional<core::JsonGiven<std::string>> target_symbol_id;
  std::optional<core::JsonGiven<std::vector<GivenValueInput>>> given_values;
  std::optional<core::JsonGiven<EvaluationArgumentInput>> evaluation_argument;
  std::optional<core::JsonGiven<std::optional<std::vector<ItemRef>>>> assumptions;
  std::optional<core::JsonGiven<std::string>> text;
  std::optional<core::JsonGiven<std::string>> mode;
};

const core::JsonRecord<ContextInputs>& json_record(core::JsonType<ContextInputs>);

// The members of `over` that were given at all, laid over `base`.
void lay_context_inputs_over(ContextInputs& base, const ContextInputs& over);

// A stored context as the inputs that make it again: its domain, target,
// given values, evaluation argument and assumptions.
ContextInputs context_inputs_of(const Context& context);

// A scalar item proposed as a line of a review, or named by a command that
// makes a new item: its text and scope (none unless texts), its sources and
// the item it replaces as given, and the context of the item it continues
// (null, a context's members from an object, or given with no value in any
// other form).
struct ProposedScalarItem {
  std::optional<std::string> text;
  std::optional<std::string> scope_id;
  std::optional<core::JsonBox> sources;
  std::optional<core::JsonBox> replace_item;
  std::optional<core::JsonGiven<ContextInputs>> previous_context;
};

const core::JsonRecord<ProposedScalarItem>& json_record(core::JsonType<ProposedScalarItem>);

// A line of a scalar item read once, with the text and scope it was read
// under: every step of a review and of its acceptance takes this reading of
// the line instead of reading its text again.
struct ScalarLine {
  std::string text;
  std::string scope_id;
  core::MathOutcome<core::ScalarReading> reading;
};

ScalarLine read_scalar_line(std::string text, std::string scope_id);

// `line` when it was read from `text` under `scope_id`, else that text read
// into `again`: a step that may read another text than its caller did.
const ScalarLine& scalar_line_as(const ScalarLine& line, std::string_view text, std::string_view scope_id,
                                 std::optional<ScalarLine>& again);

// The line a request item's new text is: the explicit inputs' `text` when a
// text, else the request item's (else the empty text), read under the
// request item's `scopeId` (else the empty scope).
ScalarLine read_proposed_line(const ProposedScalarItem& request_item, const ContextInputs& explicit_inputs);

// The context inputs for the request item's new text (`line`, its
// read_proposed_line; another line is read again): its `previousContext`
// (none or null: no member) with the target kept only when a symbol of the
// new text still has it (a function definition always targets its
// argument), the evaluation argument dropped (given as null) when the target
// changed, and given values kept only for scalar symbols of the new text
// other than the target; then every member given in `explicit_inputs` laid
// over. When the text does not read, the previous context is kept as it
// was. A `previousContext` that is neither an object nor null is
// invalid_data.
Result<ContextInputs> merge_context_inputs(const ProposedScalarItem& request_item, const ScalarLine& line,
                                           const ContextInputs& explicit_inputs);

// A new context version (fresh id, no parent) for the read item in the given
// notebook and scope, from the context inputs. Choices that contradict the
// item (an order relation over the complex numbers, a target outside the
// item or other than a function's argument, a given value for a symbol that
// is absent, not a scalar, the target, or given twice) are invalid_request;
// members given in a form that does not read are invalid_data. The first failure in
// the order domain, target, given values, evaluation argument, assumptions
// is answered. Assumptions are not looked up here.
Result<Context> read_context_inputs(std::string_view notebook_id, std::string_view scope_id,
                                    const core::ScalarReading& reading, const ContextInputs& inputs);

// The reading of an item already in a context: the item's meaning with the
// context's symbols, for checking a changed context of that item.
core::ScalarReading scalar_reading_in_context(const core::ScalarItem& meaning, const Context& context);

// {"id": "scalar-v1", "version": 1}: the family of every scalar meaning.
const nlohmann::json& scalar_meaning_family();

// {"family": <the scalar family>, "payload": <item_value>}: a meaning whose
// payload is a scalar item written as a value.
nlohmann::json scalar_meaning_of_payload(nlohmann::json item_value);

// The item's interpretation record: its scalar meaning with the item's JSON
// as the payload.
nlohmann::json scalar_context_meaning_value(const core::ScalarItem& item);

// The same record as an item's meaning, which keeps `item` beside it.
ItemMeaning scalar_item_meaning(core::ScalarItem item);

}  // namespace kelvra::app
