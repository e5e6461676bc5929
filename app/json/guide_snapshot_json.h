#pragma once

// The current mathematics captured with a polynomial guide case, and the
// values a case binds. A snapshot is written as a generic value
// {revision, result, evaluation}, evaluation null when there is none.

#include <optional>

#include "app/json/math_json.h"
#include "core/json/codec.h"
#include "core/polynomial_lines/math_result.h"
#include "core/rational.h"

namespace kelvra::app {

struct Snapshot {
  MathRevision revision;
  core::MathResult result;
  std::optional<Evaluation> evaluation;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The values of a polynomial guide case; each may be left unset.
struct CaseValues {
  std::optional<core::BoundedRational> parameter;
  std::optional<core::Domain> domain;
  std::optional<core::BoundedRational> evaluation_argument;
  friend bool operator==(const CaseValues&, const CaseValues&) = default;
};

const core::JsonRecord<Snapshot>& json_record(core::JsonType<Snapshot>);
const core::JsonRecord<CaseValues>& json_record(core::JsonType<CaseValues>);

nlohmann::json wire_write_snapshot_value(const Snapshot& snapshot);

}  // namespace kelvra::app
