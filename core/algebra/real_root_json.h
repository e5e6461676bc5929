#pragma once

// The wire forms of exact real roots ("rational" or "quadraticRoot", tagged
// by `kind`) and of the intervals of an inequality's solution set, whose
// unbounded ends are written as null.

#include "core/algebra/real_root.h"
#include "core/json/codec.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

const JsonTaggedFamily<RealRoot>& json_tagged(JsonType<RealRoot>);
const JsonRecord<RootInterval>& json_record(JsonType<RootInterval>);

// The generic values, each in a box; neither fails.
JsonBox wire_write_real_root_value(const RealRoot& root);
JsonBox wire_write_root_interval_value(const RootInterval& interval);

}  // namespace kelvra::core
