#pragma once

// Saved systems of equations of an algebra group, and the checks every group
// command makes before it changes anything: that the group version it names
// is still the one the document lists, and likewise for a system version.
// Nothing here writes; a new system version is answered for the caller to
// store.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_group_request.h"
#include "app/json/connected_json.h"

namespace kelvra::app {

// A system holds one to this many equations, and as many unknowns.
inline constexpr std::size_t kConnectedSystemSizeLimit = 8;

// The group version the request names, when the current document lists
// exactly that version. stale_scope "The group changed. Review its current
// version." otherwise, also when there is no current document.
Result<const Scope*> require_current_connected_group(const MathDocumentState& workspace,
                                                   const ConnectedGroupNaming& naming);

// The system version the reference names, when the current document lists
// it. invalid_data for a value that is no system reference; invalid_request
// "Choose the current system version." otherwise.
Result<const System*> find_current_connected_system(const MathDocumentState& workspace,
                                                  const nlohmann::json& reference);

// A new system version from {scope or system, equations, unknowns, system}:
// the equations are distinct equation members of the current group version,
// the unknowns distinct free scalar symbols of its context (given by id or
// name, kept by id). With a current `system` the new version continues it;
// without, it starts a new system. `createdAt` is left empty for the store.
Result<System> build_connected_system_version(const MathDocumentState& workspace, const ConnectedGroupRequest& request);

}  // namespace kelvra::app
