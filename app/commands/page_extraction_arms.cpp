/*
 * Joins the extraction commands to the service that runs the jobs and to the store that keeps
 * them. Each arm gives its answer in one go, without suspending: starting, cancelling and retrying
 * hand over the record read from the arguments, the activity ignores its arguments, and the list
 * reads the store.
 */
#include "app/commands/page_extraction_arms.h"

#include <nlohmann/json.hpp>

#include "app/json/extraction_command_json.h"
#include "app/json/page_extraction_request.h"
#include "app/service/computation.h"
#include "app/service/page_extraction.h"
#include "app/store/extraction_jobs.h"

namespace kelvra::app {

Task<CommandAnswer> extract_pages_arm(ServiceHandle service, std::string, nlohmann::json args) {
  const ExtractPagesArguments command = read_extract_pages_arguments(args);
  co_return start_page_extraction(service, command);
}

Task<CommandAnswer> page_extraction_activity_arm(ServiceHandle service, std::string, nlohmann::json) {
  co_return read_page_extraction_activity(*service);
}

Task<CommandAnswer> cancel_page_extraction_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return cancel_page_extraction_job(*service, read_extraction_job_arguments(args));
}

Task<CommandAnswer> retry_page_result_save_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return retry_held_page_result(*service, read_extraction_job_arguments(args));
}

Task<CommandAnswer> list_page_extractions_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // The arguments are read inside the store call, so a bad one is refused only once the store has
  // been entered.
  co_return with_store_reading(
      *service, [&](NotebookStore& store) { return store_list_page_extractions(store.connection, read_page_extraction_list_request(args)); });
}

}  // namespace kelvra::app
