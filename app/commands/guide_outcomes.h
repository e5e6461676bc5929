#pragma once

// How a guide ends: its outcome saved with the attempt in one transaction,
// or, when the store does not take it, held in memory, so that saving it
// again never buys the answer twice.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/guide_json.h"
#include "app/service/notebook_service.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// What a guide ends with: its status, the text received, the checked plan
// of a complete answer and the metadata kept beside them.
struct GuideOutcome {
  std::string status;
  std::string raw_response;
  std::optional<ResolvedGuide> result;
  core::JsonBox metadata;
};

// The event that ends a guide: its kind and what it carries beside the names;
// `already_ended` when the store found the request no longer pending.
struct GuideEnding {
  std::string_view kind;
  core::JsonBox extra;
  bool already_ended = false;
};

// Saves the outcome, unless saving already failed with `save_error`; an
// outcome the store did not take is held for a later save.
GuideEnding save_guide_outcome(NotebookService& service, const std::string& notebook_id, const std::string& request_id,
                               const GuideOutcome& outcome, const std::optional<AppError>& save_error);

}  // namespace kelvra::app
