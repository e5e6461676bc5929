/*
 * Turns the choices given for a scalar item into a checked Context. The JSON records keep a
 * context member that was left out apart from one given as null or in a form that does not read,
 * and the later steps depend on that difference. For a new text, the line is read first,
 * merge_context_inputs prunes the previous context against its symbols and lays the explicit
 * members over, and read_context_inputs checks the result and builds the Context.
 * context_inputs_of goes the other way, from a stored context back to inputs. The last functions
 * wrap an item as a meaning of the scalar family.
 */
#include "app/scalar_items/context_inputs.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "app/document/ids.h"
#include "app/json/command_arguments.h"
#include "app/store/receipts.h"
#include "core/algebra/periodic_description.h"
#include "core/algebra/scalar_family.h"
#include "core/expr.h"
#include "core/json/codec.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/value_json/meaning_json.h"
#include "core/value_json/rational_json.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// Null for any other kind of item. The pointer reaches into `item`, so it must not outlive the
// item or a change to it.
const core::item::FunctionDefinition* function_definition(const core::ScalarItem& item) {
  return std::get_if<core::item::FunctionDefinition>(&item);
}

// A given value or evaluation argument rebuilt from its input: the exact
// value in normal form and the sources as given, an empty list without them.
// invalid_data when the value is absent or not an exact rational in bounds.
Result<nlohmann::json> rebuilt_value(const std::optional<core::BoundedRational>& exact,
                                     const std::optional<core::JsonBox>& sources) {
  if (!exact) return std::unexpected(invalid_data_error());
  nlohmann::json rebuilt = nlohmann::json::object();
  // Written anew from the rational that was read, so the form the value was given in is not what
  // the context stores.
  rebuilt["value"] = core::wire_write_rational_value(*exact);
  rebuilt["sources"] = sources ? **sources : nlohmann::json::array();
  return rebuilt;
}

// The target a context gets unless the inputs choose one: a function's
// argument; else the first scalar symbol that is not a periodic counter,
// falling back to the first scalar symbol when every one is.
std::optional<std::string> default_target(const core::ScalarReading& reading) {
  if (const auto* function = function_definition(reading.item)) return function->argument;
  const std::vector<std::string> set_aside = periodic_set_aside_symbols(reading.item);
  const core::ScalarSymbol* first_scalar = nullptr;
  for (const core::ScalarSymbol& symbol : reading.symbols) {
    if (symbol.role != "scalar") continue;
    // With symbols k then x and k set aside, k is only remembered below and x is returned; k would
    // be the answer only if no other scalar symbol followed.
    if (std::ranges::find(set_aside, symbol.id) == set_aside.end()) return symbol.id;
    if (first_scalar == nullptr) first_scalar = &symbol;
  }
  if (first_scalar != nullptr) return first_scalar->id;
  return std::nullopt;
}

// Runs on the default target as well as on a chosen one, so both meet the same rules.
Result<void> check_target(const core::ScalarReading& reading, const std::optional<std::string>& target) {
  // Compared before the empty target is let through below: for a function, having no target is
  // refused as well.
  if (const auto* function = function_definition(reading.item); function && target != function->argument) {
    return std::unexpected(invalid_request_error("The target of this function is its declared argument."));
  }
  // An item without scalar symbols has no default target, and a context without one is valid.
  if (!target) return {};
  // Any role but a function's will do here, which is wider than the "scalar" role a given value
  // needs: the argument of a function definition must pass as its target.
  const bool belongs = std::ranges::any_of(reading.symbols, [&](const core::ScalarSymbol& symbol) {
    return symbol.id == *target && symbol.role != "function";
  });
  if (!belongs) return std::unexpected(invalid_request_error("Choose a symbol belonging to this item."));
  return {};
}

// A symbol is named by its id, or else by its written name.
const core::ScalarSymbol* named_symbol(const std::vector<core::ScalarSymbol>& symbols, const std::string& name) {
  // The ids are searched to the end before any name is tried, so an id wins over an earlier
  // symbol's equal name. With symbols (id "s1", name "x") and (id "x", name "y"), "x" finds the
  // second. The pointer reaches into `symbols`.
  for (const core::ScalarSymbol& symbol : symbols) {
    if (symbol.id == name) return &symbol;
  }
  for (const core::ScalarSymbol& symbol : symbols) {
    if (symbol.name == name) return &symbol;
  }
  return nullptr;
}

// Resolves each entry to a symbol of the item and stores it under that symbol's id, whichever way
// it was named. `target` must be the final, checked target, since a value given for it is refused.
// The first entry that fails ends the reading, and no partial list is returned.
Result<std::vector<nlohmann::json>> read_given_value_inputs(const core::ScalarReading& reading,
                                                            const std::optional<std::string>& target,
                                                            const ContextInputs& inputs) {
  std::vector<nlohmann::json> accepted;
  // Not given and given without a value both come out as an empty list.
  if (!inputs.given_values || !inputs.given_values->value) return accepted;
  for (const GivenValueInput& entry : *inputs.given_values->value) {
    auto named = require_text_member(entry.symbol_id, "symbolId");
    if (!named) return std::unexpected(std::move(named.error()));
    const core::ScalarSymbol* symbol = named_symbol(reading.symbols, *named);
    if (symbol == nullptr) return std::unexpected(invalid_request_error("The given symbol is absent from this item."));
    // An empty `target` equals no id, so without a target only the role is checked.
    if (symbol->role != "scalar" || symbol->id == target) {
      return std::unexpected(
          invalid_request_error("A given value cannot overwrite a function, its bound argument, or the selected target."));
    }
    auto rebuilt = rebuilt_value(entry.value, entry.sources);
    if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
    // Compared by resolved id, not by the text given: for a symbol with id "s1" and name "x",
    // entries naming "s1" and "x" count as a repeat. The value is rebuilt before this, so a
    // repeated entry with a bad value answers invalid_data instead.
    const bool repeated = std::ranges::any_of(
        accepted, [&](const nlohmann::json& earlier) { return earlier.at("symbolId") == symbol->id; });
    if (repeated) return std::unexpected(invalid_request_error("Choose one given value per symbol."));
    nlohmann::json value = nlohmann::json::object();
    value["symbolId"] = symbol->id;
    value["value"] = std::move((*rebuilt)["value"]);
    value["sources"] = std::move((*rebuilt)["sources"]);
    accepted.push_back(std::move(value));
  }
  return accepted;
}

// The text a member holds when it was given as one.
const std::string* given_text(const std::optional<core::JsonGiven<std::string>>& member) {
  // Null when the member was left out, given as null or not a text, so callers can fall back with
  // one test. The pointer reaches into `member` and is lost once that is assigned again.
  return member && member->value ? &*member->value : nullptr;
}

// A list of references, none for anything but a list; a list that does not
// read fails.
struct AssumptionListCodec {
  static bool read(const core::JsonNode& node, core::JsonReadContext& context,
                   std::optional<std::vector<ItemRef>>& out) {
    if (node.is_broken()) return context.fail_broken();
    out.reset();
    if (node.kind() != core::JsonNode::Kind::Array) return true;
    // Read to the side, so that `out` stays empty when an entry of the list fails.
    std::vector<ItemRef> refs;
    if (!core::JsonCodec<std::vector<ItemRef>>::read(node, context, refs)) return false;
    out = std::move(refs);
    return true;
  }
  static void write_text(const std::optional<std::vector<ItemRef>>& value, core::JsonTextWriter& writer) {
    core::JsonCodec<std::optional<std::vector<ItemRef>>>::write_text(value, writer);
  }
  static void write_value_into(const std::optional<std::vector<ItemRef>>& value, nlohmann::json& out) {
    core::json_write_value_into<core::JsonCodec<std::optional<std::vector<ItemRef>>>>(value, out);
  }
};

// The member `key` of an object node, or null.
const core::JsonNode* node_member(const core::JsonNode& node, std::string_view key) {
  // Anything but an object has no members and answers null too. When a name occurs more than once,
  // its first member is taken.
  const auto* object = std::get_if<core::JsonObject>(&node.storage);
  if (object == nullptr) return nullptr;
  for (const auto& [name, member] : object->members) {
    if (name == key) return &member;
  }
  return nullptr;
}

// An evaluation argument from any form: its value read from its `value`
// member when it has one, else from the argument itself; its sources from its
// `sources` member. Never fails.
struct EvaluationArgumentCodec {
  static bool read(const core::JsonNode& node, core::JsonReadContext& context, EvaluationArgumentInput& out) {
    if (node.is_broken()) return context.fail_broken();
    // Cleared first, since a member missing from the node would otherwise leave what `out` held
    // before.
    out = EvaluationArgumentInput{};
    // A `value` member decides alone once it is present: if it does not read, the argument itself
    // is not tried in its place.
    const core::JsonNode* value = node_member(node, "value");
    if (!core::JsonIfReadsCodec<core::BoundedRational>::read(value != nullptr ? *value : node, context, out.value)) {
      return false;
    }
    if (const core::JsonNode* sources = node_member(node, "sources")) {
      return core::JsonIfReadsCodec<core::JsonBox>::read(*sources, context, out.sources);
    }
    return true;
  }
  static void write_text(const EvaluationArgumentInput& value, core::JsonTextWriter& writer) {
    // Goes through the value form, so the text and the value written for an argument cannot differ
    // in shape.
    nlohmann::json written;
    write_value_into(value, written);
    core::JsonCodec<nlohmann::json>::write_text(written, writer);
  }
  static void write_value_into(const EvaluationArgumentInput& value, nlohmann::json& out) {
    out = nlohmann::json::object();
    // `value` is written even when there is none, as null, so reading it back finds the member and
    // does not try the whole object as a number. Absent sources are left out, which keeps them
    // apart from sources given as null.
    out["value"] = value.value ? core::wire_write_rational_value(*value.value) : nlohmann::json(nullptr);
    if (value.sources) out["sources"] = **value.sources;
  }
};

// Given values read only from a list, each entry from an object.
using GivenValueList = core::JsonListCodec<core::JsonRecordOrEmptyCodec<GivenValueInput>>;

// Used by every field of the three records below: a member may be missing, and its field is then
// empty. lay_context_inputs_over relies on this to tell which members were given.
constexpr core::JsonFieldOptions kGivenAtAll{core::JsonPresence::Defaulted, core::JsonOmit::WhenAbsent};

// For members where null, or a form that does not read, must stay distinct from a member left out.
template <typename T, typename Inner = core::JsonCodec<T>>
using Given = core::JsonGivenCodec<T, Inner>;

// For members where a form that does not read may count as no value: the field is a plain
// optional, which cannot tell the two apart.
template <typename T>
using IfReads = core::JsonIfReadsCodec<T>;

}  // namespace

// default_target asks this for each item that is not a function definition; the rule itself is
// decided in core.
std::vector<std::string> periodic_set_aside_symbols(const core::ScalarItem& item) {
  return core::periodic_parameter_names(item);
}

const core::JsonRecord<GivenValueInput>& json_record(core::JsonType<GivenValueInput>) {
  using core::json_field;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The JsonType parameter carries no data and only selects the overload.
  static const core::JsonRecord<GivenValueInput> record(
      "GivenValueInput", core::JsonUnknownKeys::Skip,
      {json_field<&GivenValueInput::symbol_id, IfReads<std::string>>("symbolId", kGivenAtAll),
       json_field<&GivenValueInput::value, IfReads<core::BoundedRational>>("value", kGivenAtAll),
       json_field<&GivenValueInput::sources, IfReads<core::JsonBox>>("sources", kGivenAtAll)});
  return record;
}

const core::JsonRecord<ContextInputs>& json_record(core::JsonType<ContextInputs>) {
  using core::json_field;
  static const core::JsonRecord<ContextInputs> record(
      "ContextInputs", core::JsonUnknownKeys::Skip,
      {json_field<&ContextInputs::domain, Given<core::Domain>>("domain", kGivenAtAll),
       json_field<&ContextInputs::target_symbol_id, Given<std::string>>("targetSymbolId", kGivenAtAll),
       json_field<&ContextInputs::given_values, Given<std::vector<GivenValueInput>, GivenValueList>>("givenValues",
                                                                                                     kGivenAtAll),
       json_field<&ContextInputs::evaluation_argument, Given<EvaluationArgumentInput, EvaluationArgumentCodec>>(
           "evaluationArgument", kGivenAtAll),
       json_field<&ContextInputs::assumptions, Given<std::optional<std::vector<ItemRef>>, AssumptionListCodec>>(
           "assumptions", kGivenAtAll),
       json_field<&ContextInputs::text, Given<std::string>>("text", kGivenAtAll),
       json_field<&ContextInputs::mode, Given<std::string>>("mode", kGivenAtAll)});
  return record;
}

const core::JsonRecord<ProposedScalarItem>& json_record(core::JsonType<ProposedScalarItem>) {
  using core::json_field;
  // `previousContext` is read with Given, unlike its neighbours, because merge_context_inputs
  // starts afresh on null but refuses any other form that is not an object.
  static const core::JsonRecord<ProposedScalarItem> record(
      "ProposedScalarItem", core::JsonUnknownKeys::Skip,
      {json_field<&ProposedScalarItem::text, IfReads<std::string>>("text", kGivenAtAll),
       json_field<&ProposedScalarItem::scope_id, IfReads<std::string>>("scopeId", kGivenAtAll),
       json_field<&ProposedScalarItem::sources, IfReads<core::JsonBox>>("sources", kGivenAtAll),
       json_field<&ProposedScalarItem::replace_item, IfReads<core::JsonBox>>("replaceItem", kGivenAtAll),
       json_field<&ProposedScalarItem::previous_context,
                  Given<ContextInputs, core::JsonObjectRecordCodec<ContextInputs>>>("previousContext", kGivenAtAll)});
  return record;
}

// Each member is replaced whole, never combined: a new `givenValues` list drops all of the old
// one's entries. A member given as null also replaces, so a null target over "x" clears it, and
// read_context_inputs then takes the default target.
void lay_context_inputs_over(ContextInputs& base, const ContextInputs& over) {
  if (over.domain) base.domain = over.domain;
  if (over.target_symbol_id) base.target_symbol_id = over.target_symbol_id;
  if (over.given_values) base.given_values = over.given_values;
  if (over.evaluation_argument) base.evaluation_argument = over.evaluation_argument;
  if (over.assumptions) base.assumptions = over.assumptions;
  if (over.text) base.text = over.text;
  if (over.mode) base.mode = over.mode;
}

ContextInputs context_inputs_of(const Context& context) {
  ContextInputs inputs;
  // The first member of a JsonGiven tells whether null was given, the second holds the value if
  // there is one.
  inputs.domain = core::JsonGiven<core::Domain>{false, context.domain};
  inputs.target_symbol_id = core::JsonGiven<std::string>{!context.target_symbol_id, context.target_symbol_id};
  std::vector<GivenValueInput> given;
  given.reserve(context.given_values.size());
  for (const nlohmann::json& value : context.given_values) {
    given.push_back(core::read_json_record_or_empty<GivenValueInput>(value));
  }
  inputs.given_values = core::JsonGiven<std::vector<GivenValueInput>>{false, std::move(given)};
  // Null stands for both a context without an argument and one whose argument is a JSON null. As a
  // given member, it also clears an earlier argument when these inputs are laid over others.
  inputs.evaluation_argument = core::JsonGiven<EvaluationArgumentInput>{true, std::nullopt};
  if (context.evaluation_argument && !(*context.evaluation_argument)->is_null()) {
    auto argument = core::read_json_value<EvaluationArgumentInput, EvaluationArgumentCodec>(**context.evaluation_argument);
    // An argument that does not read becomes one with no value, not a missing one, so
    // read_context_inputs answers invalid_data for it and does not drop it silently.
    inputs.evaluation_argument =
        core::JsonGiven<EvaluationArgumentInput>{false, argument ? std::move(*argument) : EvaluationArgumentInput{}};
  }
  inputs.assumptions = core::JsonGiven<std::optional<std::vector<ItemRef>>>{false, context.assumptions};
  return inputs;
}

ScalarLine read_scalar_line(std::string text, std::string scope_id) {
  // Must come before the return, which moves both strings away. A text that does not read still
  // makes a line; the failure is kept in `reading` for callers to test.
  auto reading = core::read_scalar_item(text, scope_id);
  return ScalarLine{std::move(text), std::move(scope_id), std::move(reading)};
}

// The result refers to `line` or to what `again` holds, so both must outlive it. Passing the same
// `again` to a second call may replace the line an earlier result refers to.
const ScalarLine& scalar_line_as(const ScalarLine& line, std::string_view text, std::string_view scope_id,
                                 std::optional<ScalarLine>& again) {
  if (line.text == text && line.scope_id == scope_id) return line;
  return again.emplace(read_scalar_line(std::string(text), std::string(scope_id)));
}

ScalarLine read_proposed_line(const ProposedScalarItem& request_item, const ContextInputs& explicit_inputs) {
  // An explicit `text` that is null or not a text falls back to the request item's.
  // merge_context_inputs makes the same choice, and the two must agree, or the line read here will
  // not match and is read a second time.
  const std::string* text = given_text(explicit_inputs.text);
  if (text == nullptr && request_item.text) text = &*request_item.text;
  return read_scalar_line(text != nullptr ? *text : std::string(), request_item.scope_id.value_or(std::string()));
}

Result<ContextInputs> merge_context_inputs(const ProposedScalarItem& request_item, const ScalarLine& line,
                                           const ContextInputs& explicit_inputs) {
  ContextInputs merged;
  if (const auto& previous = request_item.previous_context; previous && !previous->null) {
    // Anything but an object could carry no context members, so the request
    // is not one the front end makes.
    if (!previous->value) return std::unexpected(invalid_data_error());
    merged = *previous->value;
  }

  const std::string* text = given_text(explicit_inputs.text);
  if (text == nullptr && request_item.text) text = &*request_item.text;
  std::optional<ScalarLine> read_again;
  const ScalarLine& read = scalar_line_as(line, text != nullptr ? std::string_view(*text) : std::string_view(),
                                          request_item.scope_id.value_or(std::string()), read_again);
  if (read.reading) {
    const core::ScalarReading& reading = *read.reading;
    // Carried choices are matched by id alone, the form in which read_context_inputs stores them;
    // written names are accepted only later, by named_symbol.
    const auto is_new_symbol = [&](const std::string& id, bool scalar_only) {
      return std::ranges::any_of(reading.symbols, [&](const core::ScalarSymbol& symbol) {
        return symbol.id == id && (!scalar_only || symbol.role == "scalar");
      });
    };
    // A previous target given in a form that does not read is neither null nor a text, so it
    // counts below as changed.
    const bool previous_null = !merged.target_symbol_id || merged.target_symbol_id->null;
    const std::string* previous_target = given_text(merged.target_symbol_id);
    std::optional<std::string> kept_target;
    if (const auto* function = function_definition(reading.item)) {
      kept_target = function->argument;
    } else if (previous_target != nullptr && is_new_symbol(*previous_target, false)) {
      kept_target = *previous_target;
    }
    // If the previous target was "x" and the new text has no "x", nothing is kept, and that
    // differs from before. If there was no target and none is kept, nothing changed and the
    // evaluation argument stays.
    const bool unchanged = kept_target ? previous_target != nullptr && *previous_target == *kept_target
                                       : previous_null;
    if (!unchanged) merged.evaluation_argument = core::JsonGiven<EvaluationArgumentInput>{true, std::nullopt};
    // Must follow the comparison above: `previous_target` points into the member replaced here.
    // `kept_target` is a copy and remains usable below.
    merged.target_symbol_id = core::JsonGiven<std::string>{!kept_target, kept_target};

    if (merged.given_values && merged.given_values->value) {
      // read_given_value_inputs would refuse the whole context over one value for an absent symbol
      // or the target, so such entries go now. With values for a and b, target x, and a new text
      // holding only a and x, the value for a stays.
      std::erase_if(*merged.given_values->value, [&](const GivenValueInput& entry) {
        return !entry.symbol_id || !is_new_symbol(*entry.symbol_id, true) || entry.symbol_id == kept_target;
      });
    }
  }

  // Laid over last and not pruned, so that an explicit choice that does not fit the item is
  // answered with an error by read_context_inputs and does not vanish here.
  lay_context_inputs_over(merged, explicit_inputs);
  return merged;
}

Result<Context> read_context_inputs(std::string_view notebook_id, std::string_view scope_id,
                                    const core::ScalarReading& reading, const ContextInputs& inputs) {
  core::Domain domain = core::Domain::Real;
  if (inputs.domain) {
    // A domain given as null is refused too, while a null target falls back to the default.
    if (!inputs.domain->value) return std::unexpected(invalid_data_error());
    domain = *inputs.domain->value;
  }
  // Only equality and inequality make sense between complex numbers; joined
  // relations and definitions are left to the engines.
  if (const auto* relation = std::get_if<core::item::Relation>(&reading.item);
      domain == core::Domain::Complex && relation != nullptr && relation->op != "eq" && relation->op != "ne") {
    return std::unexpected(invalid_request_error("Order relations require the real domain."));
  }

  Context context;
  context.id = new_uuid_text();
  context.notebook_id = std::string(notebook_id);
  context.scope_id = std::string(scope_id);
  context.domain = domain;
  // Copied with their roles, so scalar_reading_in_context can later rebuild a reading from the
  // context and the meaning without the item's text.
  for (const core::ScalarSymbol& symbol : reading.symbols) {
    context.symbols.push_back(ContextSymbol{symbol.id, symbol.name, symbol.role});
  }

  context.target_symbol_id = default_target(reading);
  // A target given as null or in another form than a text leaves the default in place.
  if (const std::string* chosen = given_text(inputs.target_symbol_id)) context.target_symbol_id = *chosen;
  if (auto checked = check_target(reading, context.target_symbol_id); !checked) {
    return std::unexpected(std::move(checked.error()));
  }

  // Comes after the target check, because which symbols may take a value depends on the target.
  auto given = read_given_value_inputs(reading, context.target_symbol_id, inputs);
  if (!given) return std::unexpected(std::move(given.error()));
  context.given_values = std::move(*given);

  // Without a value the context simply has no argument, but an argument that is present must hold
  // a rational: an empty object is invalid_data.
  if (inputs.evaluation_argument && inputs.evaluation_argument->value) {
    const EvaluationArgumentInput& argument = *inputs.evaluation_argument->value;
    auto rebuilt = rebuilt_value(argument.value, argument.sources);
    if (!rebuilt) return std::unexpected(std::move(rebuilt.error()));
    context.evaluation_argument = std::move(*rebuilt);
  }

  if (inputs.assumptions && !inputs.assumptions->null) {
    // A list that does not read has no value; anything but a list is none.
    if (!inputs.assumptions->value) return std::unexpected(invalid_data_error());
    if (*inputs.assumptions->value) context.assumptions = **inputs.assumptions->value;
  }
  return context;
}

// The symbols and their roles come from the context and are not worked out again from `meaning`,
// so the ids stored in the context still match. The result can be passed to read_context_inputs
// with the changed inputs.
core::ScalarReading scalar_reading_in_context(const core::ScalarItem& meaning, const Context& context) {
  core::ScalarReading reading;
  for (const ContextSymbol& symbol : context.symbols) reading.symbols.push_back({symbol.id, symbol.name, symbol.role});
  reading.item = meaning;
  return reading;
}

const nlohmann::json& scalar_meaning_family() {
  // One shared value for the whole program; each meaning that carries it needs its own copy.
  static const nlohmann::json family = {{"id", core::kScalarFamilyId}, {"version", 1}};
  return family;
}

// Taken by value so that a caller done with its tree can move it in.
nlohmann::json scalar_meaning_of_payload(nlohmann::json item_value) {
  // The payload, a whole tree, is moved in: a braced list would copy it.
  return core::json_object_of("family", scalar_meaning_family(), "payload", std::move(item_value));
}

nlohmann::json scalar_context_meaning_value(const core::ScalarItem& item) {
  return scalar_meaning_of_payload(core::wire_write_scalar_item_value(item));
}

ItemMeaning scalar_item_meaning(core::ScalarItem item) {
  // Kept with its sums and products written out joined, so that an item the
  // reader reads nests in its record no deeper than the record reader reads.
  core::join_written_chains(item);
  // The item is shared as const from here on, so the joining above has to come first. The writer
  // is passed as a function and not called, so no JSON is written at this point.
  return ItemMeaning(std::make_shared<const core::ScalarItem>(std::move(item)), scalar_meaning_family(),
                     scalar_context_meaning_value);
}

}  // namespace kelvra::app
