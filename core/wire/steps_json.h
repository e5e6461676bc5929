#pragma once

// JSON form of a step chain (the small-steps result): way, rule, links and,
// when set, failed. A link writes does, values (an object with its slots in
// byte order), parts, tried (left out when empty, each attempt a
// three-element array) and line (null when absent); a part writes from, to,
// then kept and wrote when set. Sent as generic values, so keys arrive sorted.

#include "core/json/codec.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// An attempt is the array [first, second, worked].
template <>
struct JsonCodec<StepAttempt> {
  static bool read(const JsonNode& node, JsonReadContext& context, StepAttempt& out);
  static void write_text(const StepAttempt& value, JsonTextWriter& writer);
  static nlohmann::json write_value(const StepAttempt& value);
};

const JsonRecord<StepPart>& json_record(JsonType<StepPart>);
const JsonRecord<StepLink>& json_record(JsonType<StepLink>);
const JsonRecord<StepChain>& json_record(JsonType<StepChain>);

// The result of the small-steps operation.
nlohmann::json wire_write_small_steps_value(const SmallSteps& steps);

}  // namespace kelvra::core
