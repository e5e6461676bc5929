#pragma once

// The runner's arms of the five extraction commands
// (app/service/page_extraction.h): each reads its command's arguments once,
// into their record, and hands the record to the service.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

Task<CommandAnswer> extract_pages_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> page_extraction_activity_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> cancel_page_extraction_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> retry_page_result_save_arm(ServiceHandle service, std::string name, nlohmann::json args);
// list_page_extractions: read from the store in one read transaction.
Task<CommandAnswer> list_page_extractions_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
