#include "app/json/guide_snapshot_json.h"

#include "core/json/codec_value.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;

const core::JsonRecord<Snapshot>& json_record(core::JsonType<Snapshot>) {
  static const core::JsonRecord<Snapshot> record(
      "Snapshot", JsonUnknownKeys::Skip,
      {json_field<&Snapshot::revision>("revision"), json_field<&Snapshot::result>("result"),
       json_field<&Snapshot::evaluation>("evaluation")});
  return record;
}

// A case names only these three values, so anything else is a mistake in
// the guide and is refused.
const core::JsonRecord<CaseValues>& json_record(core::JsonType<CaseValues>) {
  static const core::JsonRecord<CaseValues> record(
      "Values", JsonUnknownKeys::Refuse,
      {json_field<&CaseValues::parameter>("parameter"), json_field<&CaseValues::domain>("domain"),
       json_field<&CaseValues::evaluation_argument>("evaluationArgument")});
  return record;
}

nlohmann::json wire_write_snapshot_value(const Snapshot& snapshot) { return core::write_json_value(snapshot); }

}  // namespace kelvra::app
