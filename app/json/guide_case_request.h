#pragma once

// What the guide commands name of a notebook's guide, read once where the
// command arrives: the guide, the mathematics it was anchored to, a case of
// it and a step of it. Reading never fails: the guide store refuses a
// missing member at its own step and in its own words.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app {

struct GuideCaseRequest {
  // "guideId", "expectedMathRevisionId", "caseId" and "stepId" when they are
  // text.
  std::optional<std::string> guide_id;
  std::optional<std::string> expected_math_revision_id;
  std::optional<std::string> case_id;
  std::optional<std::string> step_id;
  // "open" when it is a boolean: whether the guide is shown open.
  std::optional<bool> open;
};

// The record of a command's `payload`; a payload that is not an object names
// nothing.
GuideCaseRequest read_guide_case_request(const nlohmann::json& payload);

// The arguments of apply_guided_case: "notebookId" when it is text, and the
// record of its "payload".
struct GuidedCaseArguments {
  std::optional<std::string> notebook_id;
  GuideCaseRequest payload;
};

GuidedCaseArguments read_guided_case_arguments(const nlohmann::json& arguments);

}  // namespace kelvra::app
