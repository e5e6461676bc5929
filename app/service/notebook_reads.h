#pragma once

// The runner's arms that read notebooks, drafts and math revisions, check
// and preview typed expressions and report the providers, with the two
// operations that compute a math revision's analysis once and keep it.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/json/math_json.h"
#include "app/service/command_runner.h"
#include "app/store/notebook_opening.h"
#include "app/store/notebook_state.h"

namespace kelvra::app {

// The stored analysis of a revision, or the one computed now under a
// permit taken without waiting and then saved (the first saved result of a
// revision wins). The store guard is never held while computing.
Task<Result<StoredMathResult>> evaluate_and_save_math_result(ServiceHandle service, MathRevision revision);

// The open view with the analysis of its current revision filled in when
// none is stored. A failed analysis becomes the view's computation
// diagnostic; only a failure to save it fails the call.
Task<Result<OpenNotebookView>> complete_view_math_result(ServiceHandle service, OpenNotebookView view);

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

}  // namespace kelvra::app
