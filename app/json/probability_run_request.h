#pragma once

// The arguments of the commands on probability trial runs, read once at the
// command's edge: the start of a run, whose members its record keeps as
// sent, and the reads of one run or a page of runs. Reading never fails:
// the store refuses each member at its own step and in its own words. Also
// the stored run marked as interrupted when the program starts again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_request.h"
#include "app/json/received_command.h"
#include "app/json/review_load_request.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The payload of start_probability_trials; each member as given (null when
// left out), as the run's record keeps it.
struct ProbabilityRunStart {
  core::JsonBox request_id;           // "requestId"
  std::optional<core::JsonBox> item;  // "item" when given at all
  core::JsonBox context_id;           // "contextId"
  core::JsonBox recipe;               // "recipe"
  core::JsonBox continue_run_id;      // "continueRunId"
  // The item version the payload names, as a lookup reads it.
  ItemNaming naming;
};

// The record of `payload`; a payload that is not an object gives nothing.
ProbabilityRunStart read_probability_run_start(const nlohmann::json& payload);

// start_probability_trials as its arm reads it: what the start reads of the
// arguments, and the command as its receipt and record keep it (an object
// whose payload, an object too, has the command's id for its requestId).
struct ProbabilityTrialsStart {
  ReviewLoadRequest review;
  // "notebookId" and "commandId" when they are text.
  std::optional<std::string> notebook_id;
  std::optional<std::string> command_id;
  ProbabilityRunStart start;
  ReceivedMutation received;
};

// The arguments of read_probability_run and list_probability_runs.
struct ProbabilityRunRead {
  // "notebookId" and "runId" when they are text.
  std::optional<std::string> notebook_id;
  std::optional<std::string> run_id;
  // "offset" when it is a whole number 0 or more: the page start.
  std::optional<std::uint64_t> offset;
};

ProbabilityRunRead read_probability_run_read(const nlohmann::json& arguments);

// The stored text of a run left pending when the program stopped, marked as
// stopped with it: status "interrupted" and terminalReason "appStopped",
// every other member as stored. None when the text is no JSON object.
std::optional<std::string> wire_interrupted_probability_run_json(std::string_view stored);

}  // namespace kelvra::app
