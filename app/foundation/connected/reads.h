#pragma once

// The answers built from the stored records of connected algebra that the
// store hands out, one floor above it and outside the store lock: what the
// algebra workspace shows of one group version, one system version or one
// connected item (the group with its context and members, how its members
// depend on one another, and whether the current document still lists that
// version), and the facts of a question about a group.

#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_group_request.h"
#include "app/json/connected_json.h"
#include "app/store/domains/connected.h"

namespace kelvra::app {

// The answer to `name`, "read_algebra_scope", "read_algebra_system" or
// "read_math_item", about the group the request names in `state`: its
// context, whether it is the document's current version
// (dependenciesCurrent) and the group itself; with, for a system read, the
// system and its equations (null for an equation that is no longer a
// member), and otherwise the dependency graph and the members, to which an
// item read adds the item and the profile's capability. The refusals are
// the group lookups' and the graph's, in that order.
Result<ConnectedGroupRead> answer_connected_read(std::string_view name, const MathDocumentState& state,
                                                 const ConnectedOperationRequest& request);

// Most items the tutor is told about for one question: the requested ones,
// the group's assumptions and the definitions they use.
inline constexpr std::size_t kConnectedQuestionItemsMax = 100;

// The facts of a question about a group's member or a system. The closure
// holds the requested items, the context's assumptions and, through
// the group's bindings, the members defining the symbols they use, taken
// last in, first out. missing_dependency when an item it needs is no member
// ("A requested equation or definition is absent.") or a binding's provider
// left the group ("A selected definition was removed."); invalid_request
// past kConnectedQuestionItemsMax items.
Result<ConnectedQuestionFacts> connected_question_facts(const ConnectedQuestionRecords& records,
                                                        const ConnectedGroupRequest& request);

}  // namespace kelvra::app
