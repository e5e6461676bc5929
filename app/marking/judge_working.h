#pragma once

// Judging one group of written lines: a scratch notebook of its own in the
// marker's scratch store, the preparation (statements, premises, the
// answer's forms and items, the system pair, the derivative pass), the walk
// over the lines with its stages in a fixed order and its limits, and the
// end pass. Every mathematical question goes to the scratch notebook.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"
#include "core/notation.h"

namespace kelvra::app {

struct JudgedWorking {
  GroupMarking marking;
  // The scratch notebook's id, as its state holds it.
  nlohmann::json notebook_id;
};

Task<Result<JudgedWorking>> judge_working(ServiceHandle service, const core::Notation& notation,
                                          const std::vector<WrittenLine>& lines,
                                          std::optional<std::string> answer = std::nullopt,
                                          std::vector<std::string> facts = {},
                                          std::vector<PageSentence> sentences = {});

}  // namespace kelvra::app
