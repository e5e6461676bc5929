/*
 * Checks the answers built from service replies, first as pure functions and then over real HTTP
 * exchanges. The pure tests feed hand-made replies to the answer builders and the media type check
 * through tables of cases. The fixture tests set a reply on a local fake server, send a request
 * through the client, then compare both the outcome and what the server recorded. The reply has to
 * be set before the request is sent, and the client is built from the server's own address. The
 * last test does the same over TLS with its own server.
 */
#include "app/providers/account_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/fake_http_server.h"

namespace kelvra::app {
namespace {

using testing::FakeHttpServer;
using testing::FakeResponse;
using Json = nlohmann::json;

// Tests compare the whole Authorization value against this text, so a shortened or altered token
// fails them.
constexpr std::string_view kDistinctSessionToken = "tok-DISTINCT-4417-session-zz";

// The defaults give a request with no body, the standard deadline and no session token, so a test
// names just what it varies.
ServiceRequest service_request(HttpMethod method, std::string path, std::optional<Json> body = std::nullopt,
                               std::chrono::milliseconds timeout = kServiceRequestTimeout, bool with_session = false) {
  // The values are positional and must follow the declaration order of ServiceRequest's first five
  // members. The members after them (bytes, reply limit, unread body, reader) keep their defaults,
  // and tests that need others set them afterwards.
  return ServiceRequest{method, std::move(path), std::move(body), timeout, with_session};
}

// Builds a reply without the network. `unreadable` stays false whatever the body, so a word chosen
// from these replies comes from the status and the body alone.
ServiceReply reply_of(std::uint16_t status, std::string_view body) {
  // Json::parse throws on empty text, so an empty body is turned into null before it can reach the
  // parser.
  return ServiceReply{status, body.empty() ? Json(nullptr) : Json::parse(body)};
}

TEST(ServiceRefusalAnswer, TheRefusalWordAndTheReplysOtherMembers) {
  struct Case {
    ServiceOutcome outcome;
    std::string_view answer;
  };
  // The word comes from "error" only when that is a text. In the 503 case "error" is an object, so
  // the status gives "service"; the object is dropped while "until" is copied. An empty text still
  // counts, so {"error":""} gives an empty word. The last two cases take another path: "ok" false
  // under a success status returns the object unchanged, "error" included.
  const std::vector<Case> cases{
      {std::nullopt, R"({"ok":false,"refused":"offline"})"},
      {reply_of(500, ""), R"({"ok":false,"refused":"service"})"},
      {reply_of(503, R"({"error":{"code":"busy"},"until":9})"), R"({"ok":false,"refused":"service","until":9})"},
      {reply_of(404, ""), R"({"ok":false,"refused":"refused"})"},
      {reply_of(200, R"([1,2])"), R"({"ok":false,"refused":"refused"})"},
      {reply_of(400, R"({"error":""})"), R"({"ok":false,"refused":""})"},
      {reply_of(429, R"({"error":"wait","seconds":42})"), R"({"ok":false,"refused":"wait","seconds":42})"},
      {reply_of(400, R"({"error":"code","left":2})"), R"({"ok":false,"refused":"code","left":2})"},
      // A body's own "ok" never makes a refusal a success.
      {reply_of(409, R"({"error":"x","ok":true,"refused":"y"})"), R"({"ok":false,"refused":"x"})"},
      {reply_of(201, R"({"ok":true})"), R"({"ok":false,"refused":"refused"})"},
      // A success status whose object says "ok" false is that refusal, whole.
      {reply_of(200, R"({"ok":false,"refused":"wait","seconds":30})"), R"({"ok":false,"refused":"wait","seconds":30})"},
      {reply_of(201, R"({"ok":false,"error":"e","left":2})"), R"({"ok":false,"error":"e","left":2})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Both sides are compared as parsed JSON, so member order and spacing in the expected text do
    // not matter.
    EXPECT_EQ(build_refusal_answer(c.outcome), Json::parse(c.answer));
  }
}

TEST(ServiceRefusalAnswer, OnlyTheThreeSignedOutRepliesSignTheDeviceOut) {
  struct Case {
    ServiceOutcome outcome;
    bool signed_out;
  };
  // Status and word count only as a pair: "closed" under 401 and "session" under 403 are both
  // swapped pairs and must not sign out. The match is exact in case and type, so "Session" and
  // ["session"] fail too, as does the right word under 200.
  const std::vector<Case> cases{
      {reply_of(401, R"({"error":"session"})"), true},    {reply_of(401, R"({"error":"device_let_go"})"), true},
      {reply_of(403, R"({"error":"closed"})"), true},     {reply_of(401, R"({"error":"closed"})"), false},
      {reply_of(403, R"({"error":"session"})"), false},   {reply_of(401, R"({"error":"Session"})"), false},
      {reply_of(401, R"({"error":["session"]})"), false}, {reply_of(401, ""), false},
      {reply_of(200, R"({"error":"session"})"), false},   {std::nullopt, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(is_signed_out_reply(cases[i].outcome), cases[i].signed_out);
  }
}

TEST(ServiceRefusalAnswer, ASuccessCopiesTheReplyObjectButARefusalsMembers) {
  EXPECT_EQ(service_success_answer(reply_of(200, "")), Json::parse(R"({"ok":true})"));
  EXPECT_EQ(service_success_answer(reply_of(200, R"(["a"])")), Json::parse(R"({"ok":true})"));
  // The reply's own "ok" is replaced, not kept: "yes" comes out as the boolean true.
  EXPECT_EQ(service_success_answer(reply_of(201, R"({"a":1,"ok":"yes"})")), Json::parse(R"({"a":1,"ok":true})"));
  EXPECT_EQ(service_success_answer(reply_of(200, R"({"a":1,"refused":"x","error":"e","ok":true})")),
            Json::parse(R"({"a":1,"ok":true})"));
  // Only an "ok" of false refuses; a success is the one kind of reply done.
  for (const auto& [body, done] : std::vector<std::pair<std::string_view, bool>>{
           {R"({"ok":false})", false}, {R"({"ok":0})", true}, {R"({"ok":"false"})", true}, {R"({"a":1})", true}}) {
    SCOPED_TRACE(body);
    // The number 0 and the text "false" are not the boolean false, so both replies still count as
    // done. The reply that does refuse stays readable, which is why the next check expects true
    // for every body here.
    EXPECT_EQ(is_success_reply(reply_of(200, body)), done);
    EXPECT_TRUE(is_readable_success(reply_of(200, body)));
    EXPECT_EQ(is_refusal_in_success(reply_of(200, body)), !done);
  }
  // The same body under 400 is an ordinary refusal, because the check also needs a status from 200
  // to 299.
  EXPECT_FALSE(is_refusal_in_success(reply_of(400, R"({"ok":false})")));
}

// The body goes out as one chunk and is not checked, so a test can also send text that is not JSON
// under the JSON content type.
FakeResponse json_reply(unsigned status, std::string body) {
  FakeResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json"}};
  response.chunks = {std::move(body)};
  return response;
}

// "audio/" is 6 bytes, so 249 more make 255, the longest accepted, and 250 make 256. A space is
// accepted inside the parameters but not before a ";" has come, and a tab is refused even there.
TEST(ServiceMediaType, OnlyATypeAndSubtypeWithParametersPass) {
  struct Case {
    std::string text;
    bool passes;
  };
  const std::vector<Case> cases{
      {"audio/webm", true},
      {"audio/ogg; codecs=opus", true},
      {"audio/webm;codecs=\"opus\"", true},
      {"application/vnd.kelvra+json", true},
      {"audio/" + std::string(249, 'x'), true},  // 255 bytes
      {"audio/" + std::string(250, 'x'), false},
      {"", false},
      {"audio", false},
      {"audio/", false},
      {"/webm", false},
      {"audio/webm extra", false},
      {"audio/webm ", false},
      {"audio webm/x", false},
      {"audio/webm\r\nX-Injected: 1", false},
      {"audio/webm;\tcodecs=opus", false},
      {"audio/w\xc3\xa9" "bm", false},
      {"audio/webm; c=\x7f", false},
  };
  for (const auto& [text, passes] : cases) EXPECT_EQ(is_media_type(text), passes) << text;
}

// GoogleTest makes a new fixture object for each test, so recorded requests and set replies do not
// carry over from one test to the next.
class AccountRequestsTest : public ::testing::Test {
 protected:
  // Runs the task on the fixture's run time and hands back its outcome, so the test can inspect
  // the server's record right after.
  ServiceOutcome send(ServiceRequest request, std::optional<std::string> token = std::nullopt) {
    return run_time.run(send_service_request(client, std::move(request), std::move(token)));
  }

  // Passes the token on every call; whether it is sent still depends on the request's
  // `with_session`.
  Result<Json> call(ServiceRequest request, SignedOutHandler on_signed_out) {
    return run_time.run(
        call_account_service(client, std::move(request), std::string(kDistinctSessionToken), std::move(on_signed_out)));
  }

  // ASSERT macros need a void function, so the count is checked with EXPECT. The empty record then
  // stands in when nothing arrived, since front() on an empty vector is undefined. A test that
  // sends several requests cannot use this.
  testing::RecordedRequest only_request() {
    const auto requests = fake.requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? testing::RecordedRequest{} : requests.front();
  }

  // Member order matters: `client` reads fake.url() in its initializer, so `fake` must be declared
  // before it. Destruction runs in reverse, so the server outlives the client and the run time.
  FakeHttpServer fake;
  ServiceRunTime run_time{2, 1};
  // The last setting admits plain http, which the fake server's address needs; with false the
  // request gets no reply.
  std::shared_ptr<const AccountClient> client =
      build_account_client(ServiceSettings{fake.url(), std::string(43, 'A'), true});
};

TEST_F(AccountRequestsTest, AGetCarriesTheVersionAndTheBearerTokenAndNoBody) {
  fake.respond(json_reply(200, R"({"id":"acc-1","devices":[]})"));
  const ServiceOutcome outcome =
      send(service_request(HttpMethod::Get, "/v1/account", std::nullopt, kServiceRequestTimeout, true),
           std::string(kDistinctSessionToken));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->status, 200);
  EXPECT_EQ(outcome->body, Json::parse(R"({"id":"acc-1","devices":[]})"));
  const auto request = only_request();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/v1/account");
  // The version is written out here and in the token test below, so a change of the version sent
  // must be made in both.
  EXPECT_EQ(request.header("kelvra-version"), "0.1.7");
  EXPECT_EQ(request.header("authorization"), "Bearer " + std::string(kDistinctSessionToken));
  EXPECT_EQ(request.body, "");
}

TEST_F(AccountRequestsTest, APutSendsItsBodyAsCompactJsonAndAnEmptyReplyIsNull) {
  FakeResponse empty;
  empty.status = 204;
  fake.respond(empty);
  const ServiceOutcome outcome =
      send(service_request(HttpMethod::Put, "/v1/account/locale", Json{{"locale", "pt-PT"}, {"a", 1}},
                           kServiceRequestTimeout, true),
           std::string(kDistinctSessionToken));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->status, 204);
  EXPECT_TRUE(outcome->body->is_null());
  const auto request = only_request();
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.header("content-type"), "application/json");
  // nlohmann::json keeps object members sorted by key, so "a" comes before "locale" although the
  // request was built the other way round.
  EXPECT_EQ(request.body, R"({"a":1,"locale":"pt-PT"})");
}

TEST_F(AccountRequestsTest, TheTokenGoesOnlyWhereItIsAskedForAndHeld) {
  struct Case {
    HttpMethod method;
    std::string_view line;
    bool with_session;
    std::optional<std::string> token;
    bool authorized;
  };
  // The header needs three things at once: the request asks for it, a token is given, and the
  // token is not empty. Each refused case lacks exactly one of them, and the second case has all
  // three.
  const std::vector<Case> cases{
      {HttpMethod::Delete, "DELETE", true, std::nullopt, false},
      {HttpMethod::Delete, "DELETE", true, std::string(kDistinctSessionToken), true},
      {HttpMethod::Post, "POST", false, std::string(kDistinctSessionToken), false},
      {HttpMethod::Post, "POST", true, std::string(), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    fake.respond(json_reply(401, R"({"error":"session"})"));
    const ServiceOutcome outcome = send(
        service_request(cases[i].method, "/v1/sessions", std::nullopt, kServiceRequestTimeout, cases[i].with_session),
        cases[i].token);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->status, 401);
    // The server keeps its record across the loop, so the newest request is the one to read.
    const auto request = fake.requests().back();
    EXPECT_EQ(request.method, cases[i].line);
    EXPECT_EQ(request.header("authorization").has_value(), cases[i].authorized);
    EXPECT_EQ(request.header("kelvra-version"), "0.1.7");
    EXPECT_EQ(request.body, "");
  }
}

TEST_F(AccountRequestsTest, ABodyThatIsNotJsonIsKeptAsNullWithItsStatus) {
  fake.respond(json_reply(502, "<html>bad gateway</html>"));
  const ServiceOutcome outcome = send(service_request(HttpMethod::Post, "/v1/codes", Json{{"to", "a@b.c"}}));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->status, 502);
  EXPECT_TRUE(outcome->body->is_null());
  // The word "service" follows from the status being 500 or above; an unreadable body chooses that
  // word only under a success status.
  EXPECT_EQ(build_refusal_answer(outcome), Json::parse(R"({"ok":false,"refused":"service"})"));
}

TEST_F(AccountRequestsTest, NoReplyWithoutAClientPastTheDeadlineOrTheLimitOrOnAClosedPort) {
  EXPECT_EQ(run_time.run(send_service_request(nullptr, service_request(HttpMethod::Get, "/v1/account"), std::nullopt)),
            std::nullopt);

  FakeResponse slow = json_reply(200, "{}");
  // The head would come after 3000 ms and the deadline is 150 ms. Finishing under 2500 ms shows
  // that the deadline ended the wait, with room for a slow machine.
  slow.delay_before_head = std::chrono::milliseconds(3000);
  fake.respond(slow);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(send(service_request(HttpMethod::Get, "/v1/account", std::nullopt, std::chrono::milliseconds(150))),
            std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));

  // The two quotes put the body at 1,048,578 bytes, two over the limit. It is valid JSON, so its
  // size alone makes it no reply.
  fake.respond(json_reply(200, "\"" + std::string(kServiceReplyLimit, 'x') + "\""));
  EXPECT_EQ(send(service_request(HttpMethod::Get, "/v1/account")), std::nullopt);

  const auto closed = build_account_client(ServiceSettings{
      "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port()), std::string(43, 'A'), true});
  EXPECT_EQ(run_time.run(send_service_request(closed, service_request(HttpMethod::Get, "/v1/account"), std::nullopt)),
            std::nullopt);
}

TEST_F(AccountRequestsTest, PlainHttpIsRefusedUnlessTheSettingsAdmittedIt) {
  const auto https_only = build_account_client(ServiceSettings{fake.url(), std::string(43, 'A'), false});
  EXPECT_EQ(run_time.run(send_service_request(https_only, service_request(HttpMethod::Get, "/v1/account"),
                                              std::string(kDistinctSessionToken))),
            std::nullopt);
  // An absent outcome alone could also mean a failed exchange. The empty record shows that no
  // request, and so no token, reached the server.
  EXPECT_TRUE(fake.requests().empty());
  EXPECT_EQ(build_account_client(std::nullopt), nullptr);
}

TEST_F(AccountRequestsTest, ASignedOutReplySignsOutFirstAndItsFailureIsTheResult) {
  int signed_out = 0;
  // Counts by reference, so the total runs on through the whole test and the later checks depend
  // on the order of the calls.
  const SignedOutHandler count = [&]() -> Result<void> {
    ++signed_out;
    return {};
  };
  // Each call takes a copy, so one constant request serves every exchange below.
  const ServiceRequest email{HttpMethod::Post, "/v1/account/email", Json{{"to", "a@b.c"}}, kServiceRequestTimeout,
                             true};

  fake.respond(json_reply(200, R"({"sent":true})"));
  // Comparing a Result with a plain JSON value is true only when it holds a value, so this also
  // checks that the call did not fail.
  EXPECT_EQ(call(email, count), Json::parse(R"({"ok":true,"sent":true})"));
  fake.respond(json_reply(400, R"({"error":"code","left":3})"));
  EXPECT_EQ(call(email, count), Json::parse(R"({"ok":false,"refused":"code","left":3})"));
  // Neither the success nor the ordinary 400 refusal may run the handler.
  EXPECT_EQ(signed_out, 0);

  fake.respond(json_reply(401, R"({"error":"device_let_go"})"));
  EXPECT_EQ(call(email, count), Json::parse(R"({"ok":false,"refused":"device_let_go"})"));
  EXPECT_EQ(signed_out, 1);

  fake.respond(json_reply(403, R"({"error":"closed"})"));
  // The handler's error replaces the refusal answer: the caller gets `account_unavailable`, not a
  // "closed" refusal.
  const Result<Json> failed = call(email, [] {
    return Result<void>(std::unexpected(new_app_error("account_unavailable", "The account is unavailable.")));
  });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code, "account_unavailable");

  const auto offline = build_account_client(ServiceSettings{
      "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port()), std::string(43, 'A'), true});
  EXPECT_EQ(run_time.run(call_account_service(offline, email, std::nullopt, count)),
            Json::parse(R"({"ok":false,"refused":"offline"})"));
  // Still 1 after the offline call: without a reply nothing says that the session is over.
  EXPECT_EQ(signed_out, 1);
}

TEST_F(AccountRequestsTest, BytesGoAsTheyAreUnderTheirMediaTypeAndTheReplyLimitIsTheRequests) {
  fake.respond(json_reply(200, R"({"said":"yes"})"));
  ServiceRequest heard = service_request(HttpMethod::Post, "/v1/heard");
  // The length is given because the bytes start with a zero; built from the pointer alone, the
  // string would stop there and be empty.
  heard.bytes = ServiceBytes{"audio/ogg", std::string("\0\x01\xff", 3)};
  ASSERT_EQ(send(heard)->body, Json::parse(R"({"said":"yes"})"));
  const auto request = only_request();
  EXPECT_EQ(request.header("content-type"), "audio/ogg");
  EXPECT_EQ(request.body, std::string("\0\x01\xff", 3));

  // A reply of exactly the limit is kept; one byte more is no reply.
  const std::string at_limit = "\"" + std::string(kServiceReplyLimit + 8, 'a') + "\"";
  ServiceRequest larger = service_request(HttpMethod::Get, "/v1/scenes/say");
  // The text is 1,048,586 bytes, ten over the default limit, so keeping it shows that the
  // request's own limit is applied in place of the default.
  larger.reply_limit = at_limit.size();
  fake.respond(json_reply(200, at_limit));
  EXPECT_TRUE(send(larger).has_value());
  larger.reply_limit = at_limit.size() - 1;
  fake.respond(json_reply(200, at_limit));
  EXPECT_FALSE(send(larger).has_value());
}

TEST(AccountRequestsOverTls, AnUntrustedCertificateIsNoReply) {
  FakeHttpServer untrusted(testing::FakeHttpServerOptions{.tls = true});
  untrusted.respond(json_reply(200, R"({"ok":true})"));
  ServiceRunTime run_time{2, 1};
  const auto client = build_account_client(ServiceSettings{untrusted.url(), std::string(43, 'A'), false});
  // Plain http is not admitted for this client, so an http address would also give no reply. This
  // check makes sure the certificate is what is being tested.
  ASSERT_TRUE(untrusted.url().starts_with("https://"));
  EXPECT_EQ(run_time.run(send_service_request(client, service_request(HttpMethod::Post, "/v1/help", Json::object()),
                                              std::nullopt)),
            std::nullopt);
  // The set reply would be a success if it were reached. The connection fails before the request
  // is sent, so the server records nothing.
  EXPECT_TRUE(untrusted.requests().empty());
}

}  // namespace
}  // namespace kelvra::app
