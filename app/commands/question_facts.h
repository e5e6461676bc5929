#pragma once

// The facts about one accepted math revision that a tutor question carries,
// so that the chat model can use Kelvra's exact results instead of guessing
// them: the revision's expression, parameter, domain and evaluation input,
// and its exact analysis computed (and saved) now when none is stored.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// {"revisionId": null, "state": "absent"} without a revision id. Otherwise
// the revision's members with "state" "available" and its "facts" and
// "evaluation", or "state" "unavailable" and the analysis failure as
// "diagnostic": a failed analysis does not fail the question. Fails only
// when the store cannot be read or the notebook has no such revision.
Task<Result<nlohmann::json>> read_question_facts(ServiceHandle service, std::string notebook_id,
                                                 std::optional<std::string> revision_id);

}  // namespace kelvra::app
