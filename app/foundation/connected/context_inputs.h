#pragma once

// The shared context of an algebra group changes in three places: a group
// review, an edit of the context, and a branch. All three take the student's
// explicit inputs through `apply_group_context_inputs` and, once the new
// group version exists in a copy of the workspace, check the result with
// `check_group_context_relations`. A refusal ends the caller's command; the
// caller keeps nothing of the context it was building.

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_group_request.h"
#include "app/json/connected_json.h"
#include "app/json/math_document_json.h"
#include "core/meaning.h"
#include "core/rational.h"

namespace kelvra::app {

// Applies the inputs `domain`, `givenValues` and `assumptions` to the new
// context version, each only when it was given, in that order.
Result<void> apply_group_context_inputs(Context& context, const GroupContextInputs& inputs);

// Whether two stored given values (their `value` members) hold the same
// exact value: a rational compares by value, whether bare or wrapped as
// {kind: "rational", value}; anything else compares as written.
bool same_given_value(const nlohmann::json& left, const nlohmann::json& right);

// Checks the context's assumptions (relations among the group's members) and,
// in the complex domain, that every member relation is = or ≠. `workspace`
// is the copy that holds `group` and `context`.
Result<void> check_group_context_relations(const MathDocumentState& workspace, const Scope& group,
                                           const Context& context);

// An item rewritten for a branch must still read back as a scalar item and,
// when it is a relation, use one of the six scalar comparisons.
Result<void> check_scalar_item_roundtrip(const core::Meaning& item);

}  // namespace kelvra::app
