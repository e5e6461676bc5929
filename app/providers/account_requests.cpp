/*
 * Sends a request to the account service and turns what comes back into a JSON answer.
 * fetch_response_body builds the HTTP request and waits for the reply's head; send_service_request
 * then reads and parses the body and marks a reply it can't use as unreadable.
 * call_account_service sorts that outcome into a success, a sign-out or another refusal and builds
 * the answer to match. An outcome without a value means that no usable reply came, while a status
 * outside the 2xx range is still a reply. read_service_envelope stands apart from this path and
 * unpacks bodies that carry "ok" with a "value" or an "error" object.
 */
#include "app/providers/account_requests.h"

#include <limits>
#include <stop_token>
#include <utility>
#include <vector>

#include "app/providers/provider_transport.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/json/parse.h"

namespace kelvra::app {

namespace {

constexpr std::uint16_t kFirstSuccessStatus = 200;
constexpr std::uint16_t kFirstNonSuccessStatus = 300;
constexpr std::uint16_t kFirstServerFailureStatus = 500;
constexpr std::uint16_t kUnauthorizedStatus = 401;
constexpr std::uint16_t kForbiddenStatus = 403;
constexpr std::uint16_t kNoContentStatus = 204;
constexpr std::string_view kServiceFailureCode = "service";
constexpr std::string_view kServiceFailureMessage = "Kelvra's service could not do this.";

// Copies the members of an object reply into `answer`, all but `skipped`.
void copy_reply_members(const nlohmann::json& body, nlohmann::json& answer,
                        std::optional<std::string_view> skipped = std::nullopt) {
  if (!body.is_object()) return;
  for (const auto& [key, value] : body.items()) {
    // An empty `skipped` compares unequal to every key, so without one the whole object is copied.
    if (key != skipped) answer[key] = value;
  }
}

// The pointer leads into the reply's own body, so it must not outlive the reply. It is null unless
// "error" is there and is a string.
const nlohmann::json* reply_error_text(const ServiceReply& reply) {
  if (!reply.body->is_object()) return nullptr;
  const auto found = reply.body->find("error");
  if (found == reply.body->end() || !found->is_string()) return nullptr;
  return &*found;
}

}  // namespace

// Empty text, text that does not parse and a literal null all come out as JSON null. A caller that
// must tell them apart has to look at the text too, as send_service_request does.
core::JsonBox service_reply_body(std::string_view text) {
  if (text.empty()) return nullptr;
  core::JsonResult<nlohmann::json> parsed = core::parse_json_value(text);
  if (!parsed) return nullptr;
  return std::move(*parsed);
}

namespace {

// Raises a flag of the request's own when the caller's is raised.
struct RaiseFlag {
  // Shared, so that the source lives as long as the callback that may raise it.
  std::shared_ptr<std::stop_source> flag;
  void operator()() const { flag->request_stop(); }
};

// The token characters of HTTP (RFC 9110).
bool is_token_character(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The length of the token at the start of `text`.
std::size_t token_length(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && is_token_character(text[length])) ++length;
  return length;
}

}  // namespace

// Takes type/subtype, then nothing or parameters that start with a semicolon. In "image/png; q=1"
// the type has 5 characters and the subtype 3, and the rest "; q=1" starts with ';', so it passes.
// "image/png x" fails.
bool is_media_type(std::string_view text) {
  if (text.empty() || text.size() > kMaxMediaTypeBytes) return false;
  const std::size_t type = token_length(text);
  if (type == 0 || type >= text.size() || text[type] != '/') return false;
  std::string_view rest = text.substr(type + 1);
  const std::size_t subtype = token_length(rest);
  if (subtype == 0) return false;
  rest.remove_prefix(subtype);
  for (const char c : rest) {
    // Keeps line breaks and other control characters out of the text. Bytes above 0x7F fail one of
    // the two comparisons whether char is signed or not.
    if (c < ' ' || c > '~') return false;
  }
  const std::size_t parameters = rest.find_first_not_of(' ');
  // Finding no character but spaces is fine only when nothing is left at all: "image/png" passes,
  // "image/png" with a trailing space does not.
  return parameters == std::string_view::npos ? rest.empty() : rest[parameters] == ';';
}

bool is_success_status(std::uint16_t status) {
  return status >= kFirstSuccessStatus && status < kFirstNonSuccessStatus;
}

// Without settings the client is null, which fetch_response_body answers with NoReply instead of
// sending anything.
std::shared_ptr<const AccountClient> build_account_client(const std::optional<ServiceSettings>& settings) {
  if (!settings) return nullptr;
  return std::make_shared<const AccountClient>(AccountClient{
      *settings,
      build_provider_http_client(ProviderHttpClientOptions{.allow_plain_loopback = settings->plain_loopback})});
}

// Returns once the head is in, with the body still unread. The race goes out with the exchange, so
// its owner must keep both together while reading the body.
Task<std::expected<ServiceExchange, ServiceFetchFailure>> fetch_response_body(
    std::shared_ptr<const AccountClient> client, ServiceRequest request, std::optional<std::string> session_token,
    std::stop_token cancel) {
  if (client == nullptr || client->http == nullptr) co_return std::unexpected(ServiceFetchFailure::NoReply);
  ProviderHttpRequest http_request;
  http_request.url = client->settings.origin + request.path;
  http_request.method = request.method;
  http_request.headers.push_back(HttpHeader{std::string(kServiceVersionHeader), std::string(kServiceClientVersion)});
  if (request.with_session && session_token && !session_token->empty()) {
    http_request.headers.push_back(HttpHeader{"Authorization", std::string(kBearerPrefix) + *session_token});
  }
  // Raw bytes win over a JSON body when a request has both.
  if (request.bytes) {
    http_request.headers.push_back(HttpHeader{"Content-Type", std::move(request.bytes->content_type)});
    http_request.body = std::move(request.bytes->bytes);
  } else if (request.body) {
    http_request.headers.push_back(HttpHeader{"Content-Type", "application/json"});
    http_request.body = core::print_json_value(*request.body);
  }
  // The caller's flag ends the request until the head has come; the body
  // is then read to its end or to the deadline.
  auto until_head = std::make_shared<std::stop_source>();
  std::optional<std::stop_callback<RaiseFlag>> watch;
  // If the caller's flag is already raised, the callback runs right here, so the race starts with
  // a stopped token.
  watch.emplace(cancel, RaiseFlag{until_head});
  auto race = std::make_shared<ProviderRequestRace>(co_await boost::asio::this_coro::executor, until_head->get_token(),
                                                    std::chrono::steady_clock::now() + request.timeout);
  const std::stop_token joined = race->token();
  auto exchange = co_await client->http->start(std::move(http_request), joined);
  // Looks at the flag at the moment of failure: once the caller has canceled, any failure counts
  // as Canceled, even one with another cause.
  const auto failure = [&] {
    return cancel.stop_requested() ? ServiceFetchFailure::Canceled : ServiceFetchFailure::NoReply;
  };
  if (!exchange) co_return std::unexpected(failure());
  auto head = co_await exchange->head();
  // Cuts the link between the caller's flag and the race, so a later cancel no longer disturbs the
  // reading of the body.
  watch.reset();
  if (!head) co_return std::unexpected(failure());
  co_return ServiceExchange{std::move(*head), std::move(race), std::move(*exchange)};
}

Task<ServiceOutcome> send_service_request(std::shared_ptr<const AccountClient> client, ServiceRequest request,
                                          std::optional<std::string> session_token) {
  // These three are copied out first because the request is moved away below.
  const std::size_t limit = request.reply_limit;
  const UnreadBody unread_body = request.unread_body;
  const ReplyReader reader = request.reply_reader;
  // No cancel flag reaches an account request: only its deadline ends it.
  auto fetched =
      co_await fetch_response_body(std::move(client), std::move(request), std::move(session_token), std::stop_token());
  if (!fetched) co_return std::nullopt;
  auto body = co_await read_provider_body(fetched->exchange, limit);
  const auto status = static_cast<std::uint16_t>(fetched->head.status);
  // A call that asked for NullBody still learns the status when the body can't be read. For the
  // others the whole reply is lost and counts as none.
  if (!body && unread_body == UnreadBody::NullBody) co_return ServiceReply{status, nullptr};
  if (!body) co_return std::nullopt;
  core::JsonBox parsed = service_reply_body(*body);
  // Catches text that came but did not parse, such as an HTML error page. An empty body is not
  // caught here; the status decides about it below.
  bool unreadable = parsed->is_null() && !body->empty() && *body != "null";
  // A success that answers nothing the call can read is no success: only
  // 204 comes without a body, and only to a call that brings nothing back.
  if (is_success_status(status) && status == kNoContentStatus) {
    unreadable = unreadable || reader != nullptr;
  } else if (is_success_status(status)) {
    // A 200 with an empty body or with [1] is unreadable, and {} is readable unless the reader
    // turns it down. The reader is only given objects.
    unreadable = unreadable || !parsed->is_object() || (reader != nullptr && !reader(*parsed));
  }
  co_return ServiceReply{status, std::move(parsed), unreadable};
}

// Any JSON body set on the request stays unsent, since the bytes take precedence.
Task<ServiceOutcome> send_service_bytes(std::shared_ptr<const AccountClient> client, ServiceRequest request,
                                        std::string bytes, std::optional<std::string> session_token) {
  // An empty type keeps the client from naming a form type of its own.
  request.bytes = ServiceBytes{std::string(), std::move(bytes)};
  co_return co_await send_service_request(std::move(client), std::move(request), std::move(session_token));
}

bool reply_names_text(const nlohmann::json& body, std::string_view key) {
  return core::json_text_member(body, key) != nullptr;
}

bool reply_names_array(const nlohmann::json& body, std::string_view key) {
  return core::json_member_or_null(body, key).is_array();
}

// Only a boolean false counts. A missing "ok", or one of another type, does not make a success a
// refusal.
bool is_refusal_in_success(const ServiceReply& reply) {
  if (!is_success_status(reply.status) || !reply.body->is_object()) return false;
  const auto ok = reply.body->find("ok");
  return ok != reply.body->end() && ok->is_boolean() && !ok->get<bool>();
}

// Still lets through a 200 that says "ok": false; is_success_reply turns that away as well.
bool is_readable_success(const ServiceOutcome& outcome) {
  return outcome && is_success_status(outcome->status) && !outcome->unreadable;
}

bool is_success_reply(const ServiceOutcome& outcome) {
  return is_readable_success(outcome) && !is_refusal_in_success(*outcome);
}

nlohmann::json build_refusal_answer(const ServiceOutcome& outcome) {
  nlohmann::json answer = nlohmann::json::object();
  if (!outcome) return nlohmann::json{{"ok", false}, {"refused", "offline"}};
  // The service said no in a success: its own words are the refusal.
  if (is_refusal_in_success(*outcome)) {
    // Tested before `unreadable` matters, so these words survive even when the call's reader
    // turned the body down. Here "error" is copied too.
    copy_reply_members(outcome->body, answer);
    return answer;
  }
  // The reply's other members go with the refusal, but its own "ok" and
  // "refused" are written over: a refusal is never a success, whatever the
  // body says.
  copy_reply_members(outcome->body, answer, "error");
  // A 403 with {"error": "closed", "until": 5} becomes {"until": 5, "ok": false, "refused":
  // "closed"}.
  answer["ok"] = false;
  if (const nlohmann::json* error = reply_error_text(*outcome)) {
    answer["refused"] = *error;
  } else {
    // Without an error text, a 502 or an unreadable 200 gives "service", and a 404 gives
    // "refused".
    const bool broken = outcome->status >= kFirstServerFailureStatus ||
                        (outcome->unreadable && is_success_status(outcome->status));
    answer["refused"] = broken ? "service" : "refused";
  }
  return answer;
}

// Both the status and the text must match, so a 401 with another text stays an ordinary refusal.
// No reply at all never counts as signed out.
bool is_signed_out_reply(const ServiceOutcome& outcome) {
  if (!outcome) return false;
  const nlohmann::json* error = reply_error_text(*outcome);
  if (error == nullptr) return false;
  const auto& text = error->get_ref<const std::string&>();
  if (outcome->status == kUnauthorizedStatus) return text == "session" || text == "device_let_go";
  return outcome->status == kForbiddenStatus && text == "closed";
}

// Meant for a reply that has passed is_success_reply: "ok" is set to true here whatever the body
// said.
nlohmann::json service_success_answer(const ServiceReply& reply) {
  nlohmann::json answer = nlohmann::json::object();
  // A success carries the reply's answer, never the members of a refusal.
  copy_reply_members(reply.body, answer);
  answer.erase("refused");
  answer.erase("error");
  answer["ok"] = true;
  return answer;
}

// {"ok": true, "value": null} yields JSON null as a success. Anything without a boolean true in
// "ok" is read as a failure.
Result<nlohmann::json> read_service_envelope(const nlohmann::json& body) {
  if (!body.is_object()) return std::unexpected(new_app_error(kServiceFailureCode, kServiceFailureMessage));
  if (const auto ok = body.find("ok"); ok != body.end() && ok->is_boolean() && ok->get<bool>()) {
    // Every command answers something, even null: a success without it
    // answers nothing the command would.
    const auto value = body.find("value");
    if (value == body.end()) return std::unexpected(new_app_error(kServiceFailureCode, kServiceFailureMessage));
    return *value;
  }
  const auto error = body.find("error");
  if (error == body.end() || !error->is_object()) {
    return std::unexpected(new_app_error(kServiceFailureCode, kServiceFailureMessage));
  }
  // Code and message fall back separately, so an error with only a code keeps it and gets the
  // general message.
  const auto text_or = [&error](std::string_view key, std::string_view otherwise) {
    const auto found = error->find(key);
    return found != error->end() && found->is_string() ? found->get<std::string>() : std::string(otherwise);
  };
  AppError refusal = new_app_error_with_message(text_or("code", kServiceFailureCode),
                                                text_or("message", kServiceFailureMessage));
  if (const auto until = error->find("until"); until != error->end()) {
    // The JSON library counts unsigned numbers as integers too, hence the second test. Parsed
    // negatives arrive as signed and others as unsigned, which must fit into 64 signed bits; a
    // larger number or a fraction leaves `until` unset.
    if (until->is_number_integer() && !until->is_number_unsigned()) {
      refusal.until = until->get<std::int64_t>();
    } else if (until->is_number_unsigned() &&
               until->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      refusal.until = static_cast<std::int64_t>(until->get<std::uint64_t>());
    }
  }
  return std::unexpected(std::move(refusal));
}

// A refusal, even for want of a reply, comes back as a value with "ok": false. The Result holds an
// error only when the sign-out handler fails.
Task<Result<nlohmann::json>> call_account_service(std::shared_ptr<const AccountClient> client, ServiceRequest request,
                                                  std::optional<std::string> session_token,
                                                  SignedOutHandler on_signed_out) {
  const ServiceOutcome outcome =
      co_await send_service_request(std::move(client), std::move(request), std::move(session_token));
  if (is_success_reply(outcome)) co_return service_success_answer(*outcome);
  // The handler runs before the refusal is returned, and its failure replaces that refusal.
  if (is_signed_out_reply(outcome) && on_signed_out) {
    if (Result<void> signed_out = on_signed_out(); !signed_out)
      co_return std::unexpected(std::move(signed_out.error()));
  }
  co_return build_refusal_answer(outcome);
}

}  // namespace kelvra::app
