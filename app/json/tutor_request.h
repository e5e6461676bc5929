#pragma once

// The payload of a request the store admits (ask_tutor, continue_tutor,
// start_guide, retry_guide, recognize_source), read once where the store's
// branch starts. Reading never fails: each member a request refuses is kept
// as given in none, so the admission refuses it at its own step and in its
// own words.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/json/json_box.h"

namespace kelvra::app {

struct TutorRequestPayload {
  // "mathRevisionId" when it is given at all, as given (null included): a
  // question sent from its draft names the revision it was asked against.
  std::optional<core::JsonBox> math_revision_id;
  // "questionDraftVersionId" as given, null when absent: the guide attempt
  // keeps it as given.
  core::JsonBox question_draft_version_id;
  // "question", "messageId" and "guideId" when they are text.
  std::optional<std::string> question;
  std::optional<std::string> message_id;
  std::optional<std::string> guide_id;
};

// The record of a request's `payload`; a payload that is not an object
// names nothing.
TutorRequestPayload read_tutor_request_payload(const nlohmann::json& payload);

}  // namespace kelvra::app
