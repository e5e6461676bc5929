#pragma once

// The reads and reviews of the connected algebra workspace. A read answers
// one group version (or one system version and its group) under the store
// lock; a review checks a proposed group or system version against the
// current document on a blocking worker under a computation permit taken
// without waiting, and stores nothing. The five commands that change a
// group take the item edit path, like every other edit of the document.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/service/command_runner.h"

namespace kelvra::app {

enum class AlgebraReviewKind { group, system };

// The arguments of a review, read once where the command arrives. Its keys
// are not decoded here: the review loader reads `notebookId` and the group
// or system it names, and the group's review reads the proposal, each with
// its own refusals in its own order, from the request as received, which
// the answer also carries back as the proposal to accept.
struct AlgebraReviewArguments {
  AlgebraReviewKind kind;
  nlohmann::json request;
};

// review_algebra_scope is the review of a group; every other name reviews a
// system.
AlgebraReviewArguments read_algebra_review_arguments(std::string_view name, nlohmann::json args);

// read_algebra_scope and read_algebra_system, and read_math_item of a
// connected item: the group's records, read under the store lock, and the
// answer built from them outside it.
Task<CommandAnswer> read_algebra_group_arm(ServiceHandle service, std::string name, nlohmann::json args);

// review_algebra_scope and review_algebra_system.
Task<CommandAnswer> review_algebra_group_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
