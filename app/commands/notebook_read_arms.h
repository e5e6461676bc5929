#pragma once

// The runner's arms that read notebooks, drafts and math revisions, check
// and preview typed expressions, report the providers and the tutor's
// activity. Each reads its
// command's arguments where it comes to them, so that a missing or bad one
// is refused at its own step.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// The number of notebook summaries a page holds when the caller names none.
inline constexpr std::uint64_t kDefaultSummaryPage = 100;

Task<CommandAnswer> list_notebooks_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> list_notebook_summaries_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> list_draft_versions_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> open_notebook_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> inspect_math_revision_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> preview_math_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> review_expression_arm(ServiceHandle service, std::string name, nlohmann::json args);
// validate_expression and evaluate_expression.
Task<CommandAnswer> expression_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> provider_status_arm(ServiceHandle service, std::string name, nlohmann::json args);
// global_tutor_activity: the store's oldest pending tutor request
// (app/service/tutor_activity.h).
Task<CommandAnswer> global_tutor_activity_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
