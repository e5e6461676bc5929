#pragma once

// The arguments of the extraction commands, read once where a command
// arrives. Each is held as its value or as the refusal it earned, answered
// when the handler comes to it.
//
// `extract_pages` names its notebook here; the page store checks the rest
// of its envelope (command id, expected revision, the pages and `force`)
// inside its transaction, and hashes the arguments as sent.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/page_extraction_request.h"
#include "app/json/received_command.h"

namespace kelvra::app {

struct ExtractPagesArguments {
  Result<std::string> notebook_id;
  // The command as received, which its receipt keeps, and its envelope's
  // record, which the page store checks.
  ReceivedCommand received;
  ExtractPagesRequest request;
};

ExtractPagesArguments read_extract_pages_arguments(const nlohmann::json& args);

// The job that cancel_page_extraction stops or retry_page_result_save saves.
struct ExtractionJobArguments {
  Result<std::string> notebook_id;
  Result<std::string> job_id;
};

ExtractionJobArguments read_extraction_job_arguments(const nlohmann::json& args);

}  // namespace kelvra::app
