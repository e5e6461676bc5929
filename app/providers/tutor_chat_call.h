#pragma once

// One tutor question sent to the chat-completions service and its answer
// read as it streams in. The request races its cancel flag and the chat
// deadline from connecting to the end marker; every piece of answer text
// reaches the caller's callback as it arrives, so the caller keeps what came
// whatever the ending.

#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/providers/chat_stream.h"
#include "app/providers/provider_failure.h"
#include "app/providers/provider_settings.h"
#include "app/providers/tutor_chat_body.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"

namespace kelvra::app {

struct ChatRequestInput {
  core::JsonBox question_context;
  std::vector<TutorHistoryEntry> history;  // oldest first
  std::string question;
  std::stop_token cancel;
  ChatDeltaCallback on_delta;
  // A guide request: the context's "guideAnchor" names the profile whose
  // plan format the model is told to answer in, with a larger allowance.
  bool guide = false;
};

// The whole request: a flag already set, a guide profile without a family
// and a missing key end it before any body is built; the body's refusals end it before anything is sent. A
// cancel is `canceled`, the deadline `timeout`, both with the fixed wording
// of `request_canceled_failure` and `request_timeout_failure`. `settings`
// must outlive the call.
Task<ProviderResult<ChatStreamResult>> send_tutor_chat(const ProviderSettings& settings, ChatRequestInput input);

}  // namespace kelvra::app
