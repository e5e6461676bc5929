/*
 * Gathers each extraction command's arguments in one pass; a refused notebookId stays in its own
 * member and does not stop the others from being read.
 */
#include "app/json/extraction_command_json.h"

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"

namespace kelvra::app {

ExtractPagesArguments read_extract_pages_arguments(const nlohmann::json& args) {
  return {require_text_field(args, "notebookId"), read_received_command(args), read_extract_pages_request(args)};
}

ExtractionJobArguments read_extraction_job_arguments(const nlohmann::json& args) {
  return {require_text_field(args, "notebookId"), require_text_field(args, "jobId")};
}

}  // namespace kelvra::app
