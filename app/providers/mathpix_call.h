#pragma once

// Sending a page or a row to Mathpix and reading its answer, racing the
// request's cancel flag and the caller's timer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "app/providers/mathpix_reading.h"
#include "app/providers/provider_failure.h"
#include "app/providers/provider_settings.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// The reading, a failure, or canceled when the flag was set first. A
// deadline that passes first drops the request and answers
// `request_timeout_failure`; without one only the flag ends it early.
// `settings` and the bytes of `jpeg` must outlive the call. `start` is the
// instant the caller took before the request was built.
Task<ProviderOutcome<PageRecognition>> read_page_with_mathpix(
    const ProviderSettings& settings, std::string application_id, std::string application_key,
    std::span<const std::uint8_t> jpeg, std::stop_token cancel, std::chrono::steady_clock::time_point start,
    std::optional<std::chrono::steady_clock::time_point> deadline);

// The same for one row's strokes body sent to `strokes_address`; no request
// id is taken and no duration measured.
Task<ProviderOutcome<HandRecognition>> read_line_with_mathpix(
    const ProviderSettings& settings, std::string strokes_address, std::string application_id,
    std::string application_key, std::string strokes_body, std::stop_token cancel,
    std::optional<std::chrono::steady_clock::time_point> deadline);

}  // namespace kelvra::app
