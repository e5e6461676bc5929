#pragma once

// The arguments of the extraction commands, read once where a command
// arrives. Each is held as its value or as the refusal it earned, answered
// when the handler comes to it.
//
// `extract_pages` names only its notebook here: the rest of its envelope
// (command id, expected revision, the pages and `force`) is the page store's,
// which hashes the arguments as sent and checks them inside its transaction.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"

namespace kelvra::app {

struct ExtractPagesArguments {
  Result<std::string> notebook_id;
  // The arguments as received: the command's receipt keeps them, and the
  // page store reads the rest of the envelope from them.
  std::shared_ptr<const nlohmann::json> received;
};

ExtractPagesArguments read_extract_pages_arguments(const nlohmann::json& args);

// The job that cancel_page_extraction stops or retry_page_result_save saves.
struct ExtractionJobArguments {
  Result<std::string> notebook_id;
  Result<std::string> job_id;
};

ExtractionJobArguments read_extraction_job_arguments(const nlohmann::json& args);

}  // namespace kelvra::app
