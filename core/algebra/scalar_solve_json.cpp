/*
 * Describes the solution records to the JSON codec: each function builds its description once, on
 * the first call, and hands out the same object afterwards.
 */
#include "core/algebra/scalar_solve_json.h"

namespace kelvra::core {

const JsonRecord<ScalarSolutionValue>& json_record(JsonType<ScalarSolutionValue>) {
  using V = ScalarSolutionValue;
  static const JsonRecord<V> record("ScalarSolutionValue", JsonUnknownKeys::Skip,
                                    {json_field<&V::exact>("exact"), json_field<&V::multiplicity>("multiplicity")});
  return record;
}

const JsonRecord<ScalarSolutionSet>& json_record(JsonType<ScalarSolutionSet>) {
  using S = ScalarSolutionSet;
  // An absent list of values drops the member, while an empty list is still written, as an empty
  // array.
  static const JsonRecord<S> record(
      "ScalarSolutionSet", JsonUnknownKeys::Skip,
      {json_field<&S::kind>("kind"), json_field<&S::domain>("domain"),
       json_field<&S::target_symbol_id>("targetSymbolId"), json_field<&S::set>("set"),
       json_field<&S::values>("values", kJsonLeftOutWhenAbsent)});
  return record;
}

}  // namespace kelvra::core
