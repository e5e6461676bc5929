#pragma once

// Sending one signed recognition body to MyScript and reading its LaTeX
// answer, racing the request's cancel flag and the worker's deadline.

#include <chrono>
#include <stop_token>
#include <string>

#include "app/providers/provider_failure.h"
#include "app/providers/provider_settings.h"
#include "app/providers/recognition_request.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// The answer, a failure, or canceled when the flag was set first. A deadline
// that passes first drops the request and answers `request_timeout_failure`.
// `start` is the instant taken just after signing. `settings` must outlive
// the call.
Task<ProviderOutcome<RecognitionAnswer>> recognize_with_myscript(const ProviderSettings& settings,
                                                                 std::string application_key, std::string signature,
                                                                 std::string body, std::stop_token cancel,
                                                                 std::chrono::steady_clock::time_point start,
                                                                 std::chrono::steady_clock::time_point deadline);

}  // namespace kelvra::app
