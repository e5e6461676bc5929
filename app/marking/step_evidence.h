#pragma once

// A decided relation recorded as a working step of the working's document and
// proved to be recorded with the outcome the marker was told; and the
// factors of a product set to zero saved as items, so later lines can be
// judged as its cases.

#include <cstdint>
#include <optional>
#include <string>

#include "app/errors.h"
#include "app/json/item_ref.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

struct StepEvidenceRequest {
  MarkerContext& context;
  const ItemRef& premise;
  std::string conclusion;
  std::string relation;
  // "established" or "refuted", as the relation check answered.
  std::string asked;
  std::uint64_t line_index = 0;
  const WrittenLine& line;
};

// The recorded step's conclusion item; a step recorded
// with another outcome, or refused, is marking_inconsistent, except a step
// refused because the working's document is full: that refusal comes back as
// it is (code document_limit), and its line is "too_long".
// The request is borrowed for the whole call: keep it in a named object.
Task<Result<ItemRef>> record_step_evidence(const StepEvidenceRequest& request);

// Every factor of a product line set to zero ("<factor>=0") accepted as an
// item; none when the line is no such product, when the factors would pass
// the document's item limit, or when no factor was accepted.
Task<Result<std::optional<FactorItems>>> save_factor_items(MarkerContext& context, std::string expression,
                                                           std::uint64_t line_index, std::uint64_t thread_index,
                                                           const ItemRef& source);

}  // namespace kelvra::app
