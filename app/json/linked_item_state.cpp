/*
 * Writes the states of integer, counting and probability items as JSON through one record per
 * family, all built from linked_item_state_record. The state writers at the end pass a state to
 * the generic value writer, and the json_record overload for its type supplies the record. Integer
 * values are a keyed container, so they go through a codec of their own; the other two families
 * hold theirs boxed and use the default codec. Captured inputs go through
 * InvestigationInputsCodec, which carries their value but not their text.
 */
#include "app/json/linked_item_state.h"

#include <iterator>
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/counting/specification_json.h"
#include "core/json/codec_value.h"
#include "core/probability/specification_json.h"

namespace kelvra::app {

namespace {

// The integer engine's inputs: input id -> its value record, an object in
// key order.
struct IntegerInputsCodec {
  // Reads into a local map first and fills `out` after that succeeds, so a failed read leaves
  // `out` as it was.
  static bool read(const core::JsonNode& node, core::JsonReadContext& context, core::IntegerInputs& out) {
    std::map<std::string, nlohmann::json> values;
    if (!core::JsonCodec<std::map<std::string, nlohmann::json>>::read(node, context, values)) return false;
    // The map's keys are const, so the move iterators move the JSON values but still copy the
    // keys.
    out = core::IntegerInputs(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    return true;
  }
  static void write_text(const core::IntegerInputs& values, core::JsonTextWriter& writer) {
    writer.open('{');
    for (const auto& [key, value] : values) {
      writer.key(key);
      core::JsonCodec<nlohmann::json>::write_text(value, writer);
    }
    writer.close('}');
  }
  static nlohmann::json write_value(const core::IntegerInputs& values) {
    nlohmann::json out;
    write_value_into(values, out);
    return out;
  }
  static void write_value_into(const core::IntegerInputs& values, nlohmann::json& out) {
    // Comes before the loop so that it also runs when there are no inputs to add.
    core::json_put_object(out);
    for (const auto& [key, value] : values) core::json_put_member(out, key) = value;
  }
};

}  // namespace

bool InvestigationInputsCodec::read(const core::JsonNode& node, core::JsonReadContext& context,
                                    InvestigationInputs& out) {
  // The JSON carries no text, so one left in a reused `out` would sit beside a value it does not
  // belong to. It is cleared even if the read below fails.
  out.text.clear();
  return core::JsonCodec<core::JsonBox>::read(node, context, out.value);
}

void InvestigationInputsCodec::write_text(const InvestigationInputs& inputs, core::JsonTextWriter& writer) {
  core::JsonCodec<core::JsonBox>::write_text(inputs.value, writer);
}

nlohmann::json InvestigationInputsCodec::write_value(const InvestigationInputs& inputs) { return *inputs.value; }

void InvestigationInputsCodec::write_value_into(const InvestigationInputs& inputs, nlohmann::json& out) {
  core::JsonCodec<core::JsonBox>::write_value_into(inputs.value, out);
}

const core::JsonRecord<IntegerItemState>& json_record(core::JsonType<IntegerItemState>) {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. IntegerInputsCodec is named here to replace the default the template would derive from
  // the type of `values`.
  static const core::JsonRecord<IntegerItemState> record =
      linked_item_state_record<IntegerItemState, IntegerInputsCodec>("IntegerItemState");
  return record;
}

const core::JsonRecord<CountingItemState>& json_record(core::JsonType<CountingItemState>) {
  static const core::JsonRecord<CountingItemState> record =
      linked_item_state_record<CountingItemState>("CountingItemState");
  return record;
}

const core::JsonRecord<ProbabilityItemState>& json_record(core::JsonType<ProbabilityItemState>) {
  static const core::JsonRecord<ProbabilityItemState> record =
      linked_item_state_record<ProbabilityItemState>("ProbabilityItemState");
  return record;
}

// Shares the codec with the record's `values` field, so values written alone match those inside a
// state.
nlohmann::json wire_write_linked_item_values(const core::IntegerInputs& values) {
  return IntegerInputsCodec::write_value(values);
}

nlohmann::json wire_write_linked_item_values(const core::JsonBox& values) { return *values; }

nlohmann::json wire_write_integer_item_state_value(const IntegerItemState& state) {
  return core::write_json_value(state);
}

nlohmann::json wire_write_counting_item_state_value(const CountingItemState& state) {
  return core::write_json_value(state);
}

nlohmann::json wire_write_probability_item_state_value(const ProbabilityItemState& state) {
  return core::write_json_value(state);
}

}  // namespace kelvra::app
