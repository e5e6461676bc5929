#pragma once

// Guides about one scalar item of the math document. Starting one freezes
// the item version, its interpreted context and the exact solution for its
// target under the context's assumptions; applying one of its checked cases
// is the item's own context edit, recorded as the guided case, once the
// item is seen to be the version the guide was made for.

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/notebook_opening.h"

namespace kelvra::app {

// The capture row of start_guide for plain items: nothing unless the
// payload names a plain item ({itemId, versionId} under `item`) and no
// construction, group, system or proof, which are guided by families of
// their own; else the guide request context {guideAnchor,
// mathematicalRevisionId: null, questionContext: the item in its context}.
// context_required when the item has no interpreted context; the solution's
// own refusal when its target cannot be solved for.
Task<Result<std::optional<nlohmann::json>>> capture_scalar_item_guide(ServiceHandle service,
                                                                      const nlohmann::json& args,
                                                                      const OpenNotebookView& view);

// apply_guided_case of a scalar item's guide, whose stored attempt is
// `attempt`: the chosen case's domain, given values and evaluation argument
// set as the item's context. Refused with stale_guide once the item version
// is no longer in the current document.
Task<CommandAnswer> apply_scalar_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                             nlohmann::json attempt);

}  // namespace kelvra::app
