/*
 * Sends a row of strokes or a page image to the account's service and turns the reply into a
 * reading or an error that can be shown. Both reads build a request and hand it to one shared send
 * step, which checks the session and reads the body under a limit. A shared accept step then
 * records the reading's number or maps a refusal, and the read decodes the body into its own type.
 * The first error ends a read. A separate choice tells callers which route to take.
 */
#include "app/providers/reading_route.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/providers/provider_failure.h"
#include "app/providers/provider_transport.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kRowPath = "/v1/readings/row";
constexpr std::string_view kPagePath = "/v1/readings/page";
constexpr std::string_view kPageMediaType = "image/jpeg";
constexpr std::uint16_t kReadingStatus = 200;

AppError not_signed_in_error() {
  return new_app_error("reading_signed_out", "This device is not signed in to Kelvra's service.");
}

AppError unreachable_error() {
  return new_app_error("network_error", "Kelvra's service could not be reached. Check the connection and try again.");
}

AppError not_a_reading_error() {
  return new_app_error("invalid_provider_response", "Kelvra's service answered with something that is not a reading.");
}

// The first of the two fields that gives a number wins: with resets 50 and until 90 the result is
// 50. Without either, the error carries no time.
std::optional<std::int64_t> reading_until(const nlohmann::json& body) {
  if (auto resets = core::json_as_signed(core::json_member_or_null(body, "resets"))) return resets;
  return core::json_as_signed(core::json_member_or_null(body, "until"));
}

// The reply of one reading request, its body read as JSON within the same
// deadline (null when it could not be read or is not JSON); or the error of
// a device without a session, of no reply, or of the raised flag.
Task<Result<ServiceReply>> send_reading_request(const ReadingAccount& reader, ServiceRequest request,
                                                std::stop_token cancel) {
  // The address, the session and the flag are checked in this order before anything is sent, so a
  // signed-out device gets the sign-in error even when the flag is already set.
  if (!account_service_origin(reader.account)) co_return std::unexpected(not_signed_in_error());
  std::optional<std::string> session = account_snapshot_state(reader.account).session_token;
  if (!session) co_return std::unexpected(not_signed_in_error());
  if (cancel.stop_requested()) co_return std::unexpected(provider_failure_to_app_error(request_canceled_failure()));
  // Copied now because the request is moved into the fetch below, while the limit is needed again
  // for the body.
  const std::size_t limit = request.reply_limit;
  std::shared_ptr<const AccountClient> client = reader.client;
  auto fetched = co_await fetch_response_body(std::move(client), std::move(request), std::move(session), cancel);
  if (!fetched) {
    // A cancel keeps its own error; every other failure of the fetch is told as a service that
    // could not be reached.
    if (fetched.error() == ServiceFetchFailure::Canceled) {
      co_return std::unexpected(provider_failure_to_app_error(request_canceled_failure()));
    }
    co_return std::unexpected(unreachable_error());
  }
  // A body that cannot be read becomes null instead of an error, so that the status still counts:
  // a 426 with a cut body is still reported as outdated, while a 200 with one fails later as not a
  // reading.
  auto body = co_await read_provider_body(fetched->exchange, limit);
  co_return ServiceReply{static_cast<std::uint16_t>(fetched->head.status),
                         body ? service_reply_body(*body) : core::JsonBox()};
}

// The body of an accepted reading, its number recorded first; a refusal
// signs a signed-out device out and is its error.
Result<core::JsonBox> accepted_reading(ReadingAccount& reader, ServiceReply reply,
                                        const std::optional<std::string>& notebook_id) {
  // Only 200 is a reading; another success status such as 204 is treated as a refusal too.
  if (reply.status != kReadingStatus) {
    const ServiceOutcome outcome = reply;
    // The session is forgotten before the error is returned, so later reads stop at the missing
    // session. The result is ignored because the refusal is the error to report either way.
    if (is_signed_out_reply(outcome)) (void)account_forget_session(reader.account);
    return std::unexpected(reading_refusal_error(reply.status, reply.body));
  }
  // Recording needs both a number and a notebook. Lacking either, the reading is still accepted,
  // just not recorded.
  if (auto number = core::json_as_signed(core::json_member_or_null(reply.body, "request")); number && notebook_id) {
    const std::array<std::int64_t, 1> numbers{*number};
    (void)record_readings(reader.account, numbers, *notebook_id);
  }
  return std::move(reply.body);
}

}  // namespace

// The same two conditions that the send step checks before it sends anything.
bool is_signed_in_to_service(const AccountState& account) {
  return account_service_origin(account).has_value() && account_snapshot_state(account).session_token.has_value();
}

// Configured provider settings win even on a signed-in device. With neither settings nor a session
// the route is still Mathpix.
ReadingRoute choose_reading_route(const ProviderSettings& settings, bool signed_in) {
  if (mathpix_configured(settings)) return ReadingRoute::Mathpix;
  return signed_in ? ReadingRoute::Service : ReadingRoute::Mathpix;
}

AppError reading_refusal_error(std::uint16_t status, const nlohmann::json& body) {
  // Here the service answered but its reader failed. The code named in the reply becomes the
  // error's code, with a general one as fallback, and this path returns without a time.
  if (status == 422 || status == 502) {
    const std::string* reader = core::json_text_member(body, "reader");
    return new_app_error(reader != nullptr ? std::string_view(*reader) : std::string_view("provider_error"),
                         "The reader could not read this, or did not answer.");
  }
  AppError error;
  if (status == 401 || status == 403) {
    error = new_app_error("reading_signed_out", "Sign in to Kelvra's account again.");
  } else if (status == 426) {
    error = new_app_error("reading_outdated", "This version no longer reads through the service.");
  } else if (status == 429 || status == 503) {
    const std::string* why = core::json_text_member(body, "why");
    // These two reasons mean a pause until tomorrow under either status. With any other reason, or
    // none, 503 is a general pause and 429 falls back to the general provider error.
    if (why != nullptr && (*why == "ceiling" || *why == "address")) {
      error = new_app_error("reading_paused_today", "Reading has stopped until tomorrow.");
    } else if (status == 503) {
      error = new_app_error("reading_paused", "Reading has stopped for now.");
    } else {
      error = new_app_error("provider_error", "Kelvra's service could not read this.");
    }
  } else {
    error = new_app_error("provider_error", "Kelvra's service could not read this.");
  }
  error.until = reading_until(body);
  return error;
}

// The parameters are taken by value so that the coroutine's frame keeps them alive across its
// awaits.
Task<Result<ServiceRowReading>> read_row_through_service(ReadingAccount reader, core::JsonBox strokes,
                                                         std::optional<std::string> notebook_id) {
  ServiceRequest request{.method = HttpMethod::Post,
                         .path = std::string(kRowPath),
                         .body = wire_write_row_strokes_body(*strokes),
                         .timeout = kServiceReadingTimeout,
                         .with_session = true,
                         .bytes = std::nullopt,
                         .reply_limit = kRowReadingReplyLimit};
  // A row reading has a flag of its own that nothing raises: it runs until
  // it is answered or its time is up.
  const std::stop_source never_raised;
  auto reply = co_await send_reading_request(reader, std::move(request), never_raised.get_token());
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  auto body = accepted_reading(reader, std::move(*reply), notebook_id);
  if (!body) co_return std::unexpected(std::move(body.error()));
  auto reading = wire_read_hand_recognition_value(**body);
  if (!reading || !core::json_object_size(**body)) co_return std::unexpected(not_a_reading_error());
  // The number is optional: a reading whose reply has none is still returned, with that field
  // empty.
  co_return ServiceRowReading{std::move(*reading), core::json_as_signed(core::json_member_or_null(**body, "request"))};
}

// The image is copied into the request before the first await, so the bytes behind the span must
// stay valid until the coroutine has run that far. Unlike a row, a page can be ended early through
// the caller's flag.
Task<ExtractionOutcome> read_page_through_service(ReadingAccount reader, std::string notebook_id,
                                                  std::span<const std::uint8_t> image, std::stop_token cancel) {
  ServiceRequest request{.method = HttpMethod::Post,
                         .path = std::string(kPagePath),
                         .body = std::nullopt,
                         .timeout = kServiceReadingTimeout,
                         .with_session = true,
                         .bytes = ServiceBytes{std::string(kPageMediaType), std::string(image.begin(), image.end())},
                         .reply_limit = kPageReadingReplyLimit};
  auto reply = co_await send_reading_request(reader, std::move(request), cancel);
  // The outcome takes an error or a reading directly, so errors are returned here without the
  // unexpected wrapper that the row read uses.
  if (!reply) co_return std::move(reply.error());
  auto body = accepted_reading(reader, std::move(*reply), notebook_id);
  if (!body) co_return std::move(body.error());
  auto reading = wire_read_page_recognition_value(**body);
  if (!reading || !core::json_object_size(**body)) co_return not_a_reading_error();
  co_return std::move(*reading);
}

}  // namespace kelvra::app
