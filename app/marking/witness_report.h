#pragma once

// The counter-example a wrong line goes out with: the value at which the
// judged line and the line it was checked against part ways, and how the
// two sides of each line evaluate there. The premise side is the earlier
// line ("above"), the conclusion side the judged line ("here").

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_ref.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// One element of a witness's "values": the symbol's name and a copy of its
// value.
WitnessValue read_witness_value_entry(const nlohmann::json& entry);

// witness_with_listed_values, which lists a witness's values as the report
// reads them, is with the marking records (app/json/marking_json.h).

// The report of a witness object, with the premise and conclusion items'
// check_value results (null when none was asked). Members missing or of
// another type leave their fields empty or absent.
WitnessReport read_witness_report(const nlohmann::json& witness, const nlohmann::json& premise_check,
                                  const nlohmann::json& conclusion_check);

// The report of the witness of a refuted relation check. A witness that
// brings no premise sides of its own but a value has both items evaluated at
// that value by the working's document; the notebook is only read. Never fails:
// a failed evaluation leaves that side to the witness alone.
Task<WitnessReport> build_witness_report(MarkerContext& context, const ItemRef& premise_item,
                                         const ItemRef& conclusion_item, const nlohmann::json& witness);

}  // namespace kelvra::app
