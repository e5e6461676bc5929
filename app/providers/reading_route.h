#pragma once

// Which reader reads a written row or a photographed page, and the
// product's own reading service as one of them. Mathpix reads whenever both
// of its values are set; without them a device signed in to the product's
// service has its readings made there, with the session token; otherwise the
// Mathpix route is taken and fails for the missing keys.
//
// A refusal of the service becomes the error the student sees
// (`reading_refusal_error`); a refusal that says the device is signed out
// signs it out here first. The service's number for a reading is recorded
// against the notebook it belongs to before its answer is checked.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/account/account_state.h"
#include "app/document/limits.h"
#include "app/errors.h"
#include "app/json/extraction_json.h"
#include "app/json/reading_json.h"
#include "app/providers/account_requests.h"
#include "app/providers/provider_settings.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A whole reading exchange with the service, from sending until its answer
// has been read.
inline constexpr std::chrono::seconds kServiceReadingTimeout{60};
// A row's reading is a line of LaTeX; a page's a page of text with its line
// data. Anything larger is no answer.
inline constexpr std::size_t kRowReadingReplyLimit = kRecordMaxBytes;
inline constexpr std::size_t kPageReadingReplyLimit = 1 << 20;

enum class ReadingRoute { Mathpix, Service };

// Signed in: a service address is configured and the open account keeps a
// session token.
bool is_signed_in_to_service(const AccountState& account);

ReadingRoute choose_reading_route(const ProviderSettings& settings, bool signed_in);

// The error of a refused reading request: `until` from the body's `resets`,
// else its `until`, when a whole number within signed 64 bits (never for 422
// and 502). `body` is null when the reply was not JSON.
AppError reading_refusal_error(std::uint16_t status, const nlohmann::json& body);

// What the service reading routes need of the account: its state (for the
// session, the sign-out and the reading numbers) and its client.
struct ReadingAccount {
  AccountState account;
  std::shared_ptr<const AccountClient> client;
};

// The service's reading of a row, with its number when it gave one.
struct ServiceRowReading {
  HandRecognition reading;
  std::optional<std::int64_t> request;
};

// POST /v1/readings/row with {"strokes": [{"x", "y"}…]}, the strokes as the
// command gave them. The number is recorded under `notebook_id` when there
// is one.
Task<Result<ServiceRowReading>> read_row_through_service(ReadingAccount reader, core::JsonBox strokes,
                                                         std::optional<std::string> notebook_id);

// POST /v1/readings/page with the prepared JPEG as it is, raced against the
// job's cancel flag until the answer's head has come.
Task<ExtractionOutcome> read_page_through_service(ReadingAccount reader, std::string notebook_id,
                                                  std::span<const std::uint8_t> image, std::stop_token cancel);

}  // namespace kelvra::app
