#pragma once

// The per-notebook view states of the geometry, connected algebra and logic
// workspaces: what each shows and what is selected, one JSON object per
// notebook and workspace. The front end sends patches; a save merges one into
// the stored state in memory, checks that a new selection still names
// something of the current math document, and writes the state back with one
// upsert, so a refused patch leaves the stored state as it was. A patch whose
// generation is not newer than the stored one is dropped without error: the
// front end may deliver updates late or twice.
//
// Every operation runs on the caller's connection inside the caller's
// transaction and opens none of its own.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/store/sql.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// Drafts and view settings of the geometry and algebra workspaces are small
// panel inputs; a larger value is a fault of the sender, not something to keep.
inline constexpr std::size_t kWorkspaceViewValueMaxBytes = 32768;
// An unfinished proof line and its per-proof settings stay small as well.
inline constexpr std::size_t kLogicViewValueMaxBytes = 16384;

// Geometry. Default state {"generation": 0, "selection": null}.
Result<nlohmann::json> store_read_geometry_view(StoreConnection& connection, std::string_view notebook_id);
Result<void> store_save_geometry_view(StoreConnection& connection, std::string_view notebook_id,
                                      const nlohmann::json& patch);
// The state's "selection"; none when it holds none or a null one.
Result<std::optional<core::JsonBox>> store_read_geometry_view_selection(StoreConnection& connection,
                                                                        std::string_view notebook_id);
// {"constructions": summaries, "viewState": state}; a selection that no
// longer fits the document is repaired in the answer only.
Result<nlohmann::json> store_read_geometry_math_view(StoreConnection& connection, std::string_view notebook_id,
                                                     const std::vector<ConstructionRef>& constructions);

// Connected algebra. Default state {"generation": 0, "selection": null}.
Result<nlohmann::json> store_read_connected_view(StoreConnection& connection, std::string_view notebook_id);
Result<void> store_save_connected_view(StoreConnection& connection, std::string_view notebook_id,
                                     const nlohmann::json& patch);
// The state's "selection"; none when it holds none or a null one.
Result<std::optional<core::JsonBox>> store_read_connected_view_selection(StoreConnection& connection,
                                                                       std::string_view notebook_id);
// {"groups": summaries, "systems": system versions, "viewState": state}.
Result<nlohmann::json> store_read_connected_math_view(StoreConnection& connection, std::string_view notebook_id,
                                                    const Document& document);

// Logic. Default state {"generation": 0}.
Result<nlohmann::json> store_read_logic_view(StoreConnection& connection, std::string_view notebook_id);
Result<void> store_save_logic_view(StoreConnection& connection, std::string_view notebook_id,
                                   const nlohmann::json& patch);
// {"proofs": summaries, "viewState": state}.
Result<nlohmann::json> store_read_logic_math_view(StoreConnection& connection, std::string_view notebook_id,
                                                  const std::vector<ProofRef>& proofs);


// Summaries of a document's constructions and algebra groups, in reference
// order; the first version that does not read ends the list with its error.
Result<std::vector<nlohmann::json>> summarise_document_constructions(StoreConnection& connection,
                                                                     std::string_view notebook_id,
                                                                     const std::vector<ConstructionRef>& refs);
Result<std::vector<nlohmann::json>> summarise_document_groups(StoreConnection& connection,
                                                              std::string_view notebook_id,
                                                              const std::vector<ScopeRef>& refs);

}  // namespace kelvra::app
