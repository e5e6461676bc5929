#pragma once

// The verdict of a line that continues a thread of working, once the line
// has been asked against the thread's latest item: the step recorded and
// proved, then "ok" or "wrong" with its witness, slip and right form, rule,
// small steps and what a wrong line is still worth, and the thread moved on
// (after a wrong line the anchor stays at the last sound line).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/errors.h"
#include "app/json/item_ref.h"
#include "app/marking/marker_records.h"
#include "app/marking/document_items.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

struct WorkingStepRequest {
  const std::vector<WrittenLine>& lines;
  std::vector<LineVerdict>& marks;
  // "established" or "refuted"; any other word is taken as "established".
  std::string outcome;
  std::string expression;
  std::size_t index = 0;
  MarkerContext& context;
  WorkingThread& thread;
  // The record of the check that gave the outcome; none when it failed.
  std::shared_ptr<const OperationRecord> record;
};

// The request is borrowed for the whole call: keep it in a named object.
Task<Result<void>> judge_working_step(const WorkingStepRequest& request);

// The step item → conclusion appended with the relation "equivalent" and
// read back.
Task<Result<StepRecording>> append_equivalent_step(MarkerContext& context, const ItemRef& item,
                                                   std::string conclusion);

// The name_step result (the kind of step from the item to the conclusion),
// or none.
Task<std::optional<std::string>> name_working_step(MarkerContext& context, const ItemRef& item,
                                                   std::string conclusion);

}  // namespace kelvra::app
