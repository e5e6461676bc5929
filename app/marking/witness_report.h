#pragma once

// The counter-example a wrong line goes out with: the value at which the
// judged line and the line it was checked against part ways, and how the
// two sides of each line evaluate there. The premise side is the earlier
// line ("above"), the conclusion side the judged line ("here").

#include <nlohmann/json_fwd.hpp>

#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// One element of a witness's "values": the symbol's name and a copy of its
// value.
WitnessValue read_witness_value_entry(const nlohmann::json& entry);

// A witness of the notebook's line and equation checks with its point's
// values listed as the report reads them: those checks write "values" as an
// object from symbol id to value (every letter of the point), the report
// reads a list of {"symbolId", "value"} entries. The entries keep the
// object's order, the order of the ids. Any other witness comes back as it
// was.
nlohmann::json witness_with_listed_values(nlohmann::json witness);

// The report of a witness object, with the premise and conclusion items'
// check_value results (null when none was asked). Members missing or of
// another type leave their fields empty or absent.
WitnessReport read_witness_report(const nlohmann::json& witness, const nlohmann::json& premise_check,
                                  const nlohmann::json& conclusion_check);

// The report of the witness of a refuted relation check. A witness that
// brings no premise sides of its own but a value has both items evaluated at
// that value by the working's document; the notebook is only read. Never fails:
// a failed evaluation leaves that side to the witness alone.
Task<WitnessReport> build_witness_report(MarkerContext& context, const nlohmann::json& premise_item,
                                         const nlohmann::json& conclusion_item, const nlohmann::json& witness);

}  // namespace kelvra::app
