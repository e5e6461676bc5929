#pragma once

// The arguments of a command that changes the polynomial notebook's
// mathematics (accept_expression, set_parameter, set_domain,
// set_evaluation_argument, restore_revision), read once where the command
// arrives: the notebook, and of its payload the revision and draft it names,
// the typed expression and the one value a set command changes. Reading
// never fails: each member a command refuses is kept as given in none, so
// the preparation refuses it at its own step and in its own words.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/json/argument_codecs.h"
#include "core/polynomial_lines/math_result.h"
#include "core/rational.h"

namespace kelvra::app {

struct MathChangeRequest {
  // "notebookId" of the arguments when it is text.
  std::optional<std::string> notebook_id;
  // Of the payload, when they are text: "mathRevisionId", "draftVersionId",
  // "expression" and "candidateId".
  std::optional<std::string> math_revision_id;
  std::optional<std::string> draft_version_id;
  std::optional<std::string> expression;
  std::optional<std::string> candidate_id;
  // "value" when it is given at all: null clears the evaluation argument,
  // else the rational it reads as.
  std::optional<core::JsonGiven<core::BoundedRational>> value;
  // "parameter" and "domain" when they are given at all, with the value they
  // read as (a domain only from a text or an object).
  std::optional<std::optional<core::BoundedRational>> parameter;
  std::optional<std::optional<core::Domain>> domain;
};

// The record of a command's arguments; arguments that are not an object, or
// a payload that is none, name nothing.
MathChangeRequest read_math_change_request(const nlohmann::json& arguments);

}  // namespace kelvra::app
