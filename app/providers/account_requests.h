#pragma once

// The account's requests to the product's service: one HTTPS client made
// once from the service settings, one way to send a request and read its
// reply, and the answers the account commands build from a reply. A failure
// of the service is never an error here: no reply, or a reply of any
// status, is an outcome the commands turn into a refusal.
//
// The session token goes into the Authorization header and nowhere else: it
// is not kept in a request record, an outcome, a failure or a log.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/providers/provider_http_client.h"
#include "app/providers/service_settings.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The session token goes after it in the Authorization header.
inline constexpr std::string_view kBearerPrefix = "Bearer ";
// How long one account request may take, connection and reply included.
inline constexpr std::chrono::seconds kServiceRequestTimeout{15};
// The service's replies are small objects; a larger body counts as no reply.
inline constexpr std::size_t kServiceReplyLimit = 1 << 20;

// What a reply whose body cannot be read (over the limit, cut off) is.
enum class UnreadBody { NoReply, NullBody };

// Bytes sent as they are, under their own media type, in place of a JSON
// body (a recording, a photographed page).
struct ServiceBytes {
  std::string content_type;
  std::string bytes;
};

// Whether the JSON object a success reply holds is the answer the call
// expects: each call with an answer record has its own reader.
using ReplyReader = bool (*)(const nlohmann::json& body);

struct ServiceRequest {
  HttpMethod method = HttpMethod::Post;
  std::string path;  // "/v1/…", appended to the service's origin
  std::optional<core::JsonBox> body;
  // The whole exchange, the reply's body included.
  std::chrono::milliseconds timeout = kServiceRequestTimeout;
  // The held session token goes with the request (when there is one).
  bool with_session = false;
  std::optional<ServiceBytes> bytes = std::nullopt;  // sent in place of `body` when set
  std::size_t reply_limit = kServiceReplyLimit;
  UnreadBody unread_body = UnreadBody::NoReply;
  // A success reply (200 to 299, but 204) must hold a JSON object, and one
  // this reader takes when set; another body is the service's failure. A
  // call with a reader exists to bring something back: a 204 is its
  // service's failure too.
  ReplyReader reply_reader = nullptr;
};

struct ServiceReply {
  std::uint16_t status = 0;
  core::JsonBox body;  // null when the body is empty or not JSON
  // A body was there and is not JSON (cut short, binary, not UTF-8, nested
  // too deep), or a success reply holds no answer of the call (no body, no
  // object, not the object its reader takes): no answer of the service can
  // be read from it.
  bool unreadable = false;
};

// Readers of the answers that name what they hold: the member is a text, or
// an array.
bool reply_names_text(const nlohmann::json& body, std::string_view key);
bool reply_names_array(const nlohmann::json& body, std::string_view key);

// None: no reply (no service, no connection, a transport failure, the
// deadline passed, a body over the limit).
using ServiceOutcome = std::optional<ServiceReply>;

struct AccountClient {
  ServiceSettings settings;
  std::shared_ptr<ProviderHttpClient> http;  // none when it could not be built
};

// The client of the configured service; none without settings. Plain http
// is spoken only to the loopback origin that the settings admitted.
std::shared_ptr<const AccountClient> build_account_client(const std::optional<ServiceSettings>& settings);

// A request whose answer has begun: its head is here and its body is still
// to be read from `exchange`, whose awaits end when the request's deadline
// passes (`race` holds it). The caller's cancel flag no longer ends it.
class ProviderRequestRace;
struct ServiceExchange {
  ProviderResponseHead head;
  std::shared_ptr<ProviderRequestRace> race;
  ProviderExchange exchange;
};

enum class ServiceFetchFailure {
  NoReply,   // no service, no connection, a transport failure, the deadline
  Canceled,  // the caller's flag was raised first
};

// Sends the request to the origin followed by its path, with the version
// header, the bearer token when the request asks for it and a token is
// given, and the body (JSON, or the bytes under their media type), and
// waits for the head of the answer. A null client, or a client without its
// HTTPS client, gives no reply. The cancel flag, raised before the head has
// come, drops the request at once.
Task<std::expected<ServiceExchange, ServiceFetchFailure>> fetch_response_body(
    std::shared_ptr<const AccountClient> client, ServiceRequest request, std::optional<std::string> session_token,
    std::stop_token cancel);

// The longest media type a request or a reply may name.
inline constexpr std::size_t kMaxMediaTypeBytes = 255;

// Whether the text is a media type and nothing else: a type and a subtype
// of token characters joined by "/", then only parameters (";" and visible
// ASCII or spaces), at most kMaxMediaTypeBytes bytes. A header value that
// could carry a line break or a second header is never one.
bool is_media_type(std::string_view text);

// A reply's body as JSON: null when it is empty or not JSON.
core::JsonBox service_reply_body(std::string_view text);

// Sends the request and reads the whole reply under the request's limit.
// Never fails: no reply is an outcome.
Task<ServiceOutcome> send_service_request(std::shared_ptr<const AccountClient> client, ServiceRequest request,
                                          std::optional<std::string> session_token);
// The same with `bytes` for the body in place of the request's, sent as
// they are with no content type.
Task<ServiceOutcome> send_service_bytes(std::shared_ptr<const AccountClient> client, ServiceRequest request,
                                        std::string bytes, std::optional<std::string> session_token);

// A status from 200 to 299.
bool is_success_status(std::uint16_t status);
// A reply of a status from 200 to 299 whose object says "ok" false: the
// service's refusal, though its status says success, whatever else its
// body holds.
bool is_refusal_in_success(const ServiceReply& reply);
// A reply of a status from 200 to 299 whose body the call can read
// (empty or JSON, and what its reader takes), whatever its "ok" says: what
// the commands that set "ok" themselves answer as done.
bool is_readable_success(const ServiceOutcome& outcome);
// A readable success that is no refusal: the one kind of reply every other
// command answers as done.
bool is_success_reply(const ServiceOutcome& outcome);

// {"ok": false, "refused": R}: R is "offline" without a reply, else the
// reply's "error" text (even empty), else "service" for a status of 500 and
// above or a success status whose body is unreadable, else "refused"; then
// every other member of the reply object (its own "ok" and "refused" are
// written over: a refusal is never a success). A refusal in a success is the reply's object as it
// came, every member of it.
nlohmann::json build_refusal_answer(const ServiceOutcome& outcome);

// Whether the reply says the device's session is over: 401 with "error"
// "session" or "device_let_go", 403 with "closed".
bool is_signed_out_reply(const ServiceOutcome& outcome);

// {"ok": true} with the members of the reply object copied in, but those
// of a refusal ("ok", "refused", "error"), which a success never carries; a
// body that is not an object adds nothing.
nlohmann::json service_success_answer(const ServiceReply& reply);

// A 200 reply's envelope {"ok", "value", "error": {"code", "message",
// "until"}}: `value` when "ok" is the boolean true and `value` is there
// (without it, the service's failure below); else
// the refusal, its code and message when they are texts (else "service"
// "Kelvra's service could not do this."), its "until" when it is an integer
// that fits 64 signed bits.
Result<nlohmann::json> read_service_envelope(const nlohmann::json& body);

// Signs the device out locally after a signed-out reply.
using SignedOutHandler = std::function<Result<void>()>;

// Sends the request. A success reply (is_success_reply) answers
// `service_success_answer`; no reply
// the "offline" refusal; any other status runs `on_signed_out` first when
// the reply is a signed-out one (its failure is the result), then answers
// `build_refusal_answer`.
Task<Result<nlohmann::json>> call_account_service(std::shared_ptr<const AccountClient> client, ServiceRequest request,
                                                  std::optional<std::string> session_token,
                                                  SignedOutHandler on_signed_out);

}  // namespace kelvra::app
