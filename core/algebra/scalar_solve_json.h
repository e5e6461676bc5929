#pragma once

// The wire form of a scalar item's solution set: {"kind":"solutions",
// "domain","targetSymbolId","set","values":[{"exact","multiplicity"}]}, each
// exact value a real root's form. Written where an answer or its evidence
// carries the set; the solver itself keeps the record.

#include "core/algebra/real_root_json.h"
#include "core/algebra/scalar_solve.h"
#include "core/json/codec.h"

namespace kelvra::core {

const JsonRecord<ScalarSolutionValue>& json_record(JsonType<ScalarSolutionValue>);
const JsonRecord<ScalarSolutionSet>& json_record(JsonType<ScalarSolutionSet>);

}  // namespace kelvra::core
