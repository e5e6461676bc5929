#pragma once

// The answers built from the stored records of connected algebra that the
// store hands out, one floor above it and outside the store lock.

#include <cstddef>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/store/domains/connected.h"

namespace kelvra::app {

// Most items the tutor is told about for one question: the requested ones,
// the group's assumptions and the definitions they use.
inline constexpr std::size_t kAlgebraQuestionItemsMax = 100;

// The facts of a question about a group's member or a system (`payload`,
// echoed as `requested`): {closure, context, inputs, requested, scope}. The
// closure holds the requested items, the context's assumptions and, through
// the group's bindings, the members defining the symbols they use, taken
// last in, first out. missing_dependency when an item it needs is no member
// ("A requested equation or definition is absent.") or a binding's provider
// left the group ("A selected definition was removed."); invalid_request
// past kAlgebraQuestionItemsMax items.
Result<nlohmann::json> algebra_question_facts(const AlgebraQuestionRecords& records, const nlohmann::json& payload);

}  // namespace kelvra::app
