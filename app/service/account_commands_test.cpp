/*
 * Runs the account commands through a service built over a temporary folder, with a fake product
 * service at the other end, and checks the JSON answers, the requests the fake recorded and the
 * files left behind. A test usually signs in through the fixture, which asks for a code, reads it
 * from the fake and enters it, then sends further commands. The fake keeps its accounts and
 * requests while the program's service is restarted, so a test can make pages without a service
 * first and sign in afterwards. A scripted reply answers the next request to reach the fake, so it
 * is queued right before the command it is meant for.
 */
#include "app/service/account_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <source_location>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/carry_marks.h"
#include "app/account/contact.h"
#include "app/account/known_accounts.h"
#include "app/testing/fake_json_reply.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/service_fixture.h"
#include "core/json/member.h"

namespace kelvra::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::expect_command_error;
using testing::FakeResponse;
using testing::ProductServiceFake;
using testing::TestService;

constexpr std::string_view kAda = "ada@example.org";
constexpr std::string_view kBea = "bea@example.org";

// Reads the whole file byte for byte. One that cannot be opened reads as an empty text, just like
// an empty file, and parsing that as JSON throws, which fails the test.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mode of the path itself: lstat does not follow a link, so a link to a private file would not
// pass for one. A path that is not there gives 0, which matches none of the expected modes.
unsigned mode_of(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 0777;
}

// An empty body adds no chunk, so the response goes out with the chunks it was made with rather
// than one empty one.
FakeResponse reply(unsigned status, std::string body) {
  FakeResponse response;
  response.status = status;
  if (!body.empty()) response.chunks = {std::move(body)};
  return response;
}

// A failure names the line that asked for the answer. Answers are read as
// mutable values: a key an answer lacks, read through a const one, aborts
// the whole binary, where a mutable one reads null and the test fails.
json answer_of(const CommandAnswer& answer, std::source_location asked = std::source_location::current()) {
  // An expectation rather than an assertion, since this function returns a value. A failed answer
  // becomes null, whose size is 0, so a test that expects an empty list still fails here and not
  // at its own comparison.
  EXPECT_TRUE(answer) << (answer ? "" : answer.error().code + ": " + answer.error().message) << " (line "
                      << asked.line() << ")";
  return answer ? *answer : json();
}

// The product's fake service and a service of the program over it. The
// fake's clock runs ahead of the real one by `ahead`, moved on before each
// code so that the same address may ask again at once.
class AccountCommandsTest : public ::testing::Test {
 protected:
  // The clock callback reads `ahead` anew at each call, so moving it on takes effect at once, also
  // for a service that is already running.
  AccountCommandsTest() {
    fake.set_clock([this] { return unix_time_now() + ahead.load(); });
  }

  fs::path data() const { return test.folder.path(); }
  fs::path accounts() const { return data() / kAccountsFolder; }
  // An address the fake has no account for gives the path "none" under the accounts folder, so a
  // check that a file exists there fails instead of throwing.
  fs::path folder_of(std::string_view to) const { return accounts() / fake.account_of(to).value_or("none"); }

  CommandAnswer run(std::string name, json args = json::object()) { return test.run(std::move(name), std::move(args)); }

  // Returns the raw answer. A refusal is also a value, with "ok" false, so ASSERT_TRUE on the
  // result tells only that no command error came back; a test that needs the sign-in to have
  // worked looks at "ok" or at what follows from it.
  CommandAnswer sign_in(std::string_view to) {
    // One second past the wait the fake keeps between two codes, so a second sign-in to the same
    // address within one test is not turned away.
    ahead += testing::kFakeCodeWaitSeconds + 1;
    const json sent = answer_of(run("account_send_code", {{"to", to}}));
    EXPECT_EQ(sent, json({{"ok", true}}));
    return run("account_sign_in", {{"to", to}, {"code", fake.code_for(to).value_or("")}, {"deviceName", "Linux"}});
  }

  json status() { return answer_of(run("account_status")); }
  // A status without the member, as a service without settings answers, counts as signed out.
  bool signed_in() { return status().value("signedIn", false); }

  // The matches in the order the fake recorded them, so back() is the latest. They are counted
  // from the start of the test, over restarts and over every account.
  std::vector<testing::RecordedRequest> requests_to(std::string_view method, std::string_view target) const {
    std::vector<testing::RecordedRequest> found;
    for (auto& request : fake.requests()) {
      if (request.method == method && request.target == target) found.push_back(request);
    }
    return found;
  }

  // The key sent with the sign-in of that number, counted from 0 over the whole test and over all
  // addresses. A number past the last one gives an empty text.
  std::string sent_device_key(std::size_t sign_in) const {
    const auto sent = requests_to("POST", "/v1/sessions");
    return sign_in < sent.size() ? json::parse(sent[sign_in].body).value("device_key", "") : "";
  }

  // The order of these members matters: the service is built from the fake's settings, so the fake
  // has to exist first, and being declared last the service is destroyed before the fake it talks
  // to.
  ProductServiceFake fake;
  // Atomic, so the clock callback can read it from another thread while a test moves it on.
  std::atomic<std::int64_t> ahead{0};
  TestService test{fake.settings()};
};

TEST_F(AccountCommandsTest, TheFirstSignInTakesTheDevicesPagesAndLaterAccountsStartEmpty) {
  // Without settings the service opens the store that lies in the data folder itself, so these two
  // notebooks belong to no account. The restart with settings then finds them there with nobody
  // signed in, and the list stays shut until a sign-in.
  test.restart(std::nullopt);
  test.create_notebook("One");
  test.create_notebook("Two");
  test.restart(fake.settings());
  EXPECT_EQ(status(), json({{"service", true}, {"signedIn", false}}));
  expect_command_error(run("list_notebooks"), "signed_out", "Enter your account to open your pages.");

  json entered = answer_of(sign_in(kAda));
  const std::string ada = fake.account_of(kAda).value();
  EXPECT_EQ(entered["ok"], true);
  EXPECT_EQ(entered["account"], ada);
  // The locale is compared with itself because the test does not fix its value. The comparison
  // still proves the other members and that there are no more than these.
  EXPECT_EQ(entered["status"], json({{"service", true},
                                     {"signedIn", true},
                                     {"account", ada},
                                     {"contact", kAda},
                                     {"shown", "ada\u2022\u2022\u2022@example.org"},
                                     {"locale", entered["status"]["locale"]}}));
  EXPECT_EQ(answer_of(run("list_notebooks")).size(), 2u);
  // The store was moved and not copied: the data folder has none left for the next account to
  // take, which is why Bea starts empty below.
  EXPECT_FALSE(fs::exists(data() / kNotebookDatabaseFileName));
  // "moved" and "carry-ask" are there because this account took the device's store; Bea's folder,
  // made without one, has neither.
  for (const char* name : {"notebooks.sqlite3", "moved", "carry-ask", "device.key", "account.json"}) {
    EXPECT_TRUE(fs::exists(folder_of(kAda) / name)) << name;
  }
  // The owner alone may enter the folders or read the key, the account's record and the list of
  // accounts.
  EXPECT_EQ(mode_of(accounts()), 0700u);
  EXPECT_EQ(mode_of(folder_of(kAda)), 0700u);
  for (const fs::path& file :
       {folder_of(kAda) / "device.key", folder_of(kAda) / "account.json", accounts() / kKnownAccountsFile}) {
    EXPECT_EQ(mode_of(file), 0600u) << file;
  }

  EXPECT_EQ(answer_of(run("account_sign_out"))["status"]["signedIn"], false);
  ASSERT_EQ(answer_of(sign_in(kBea))["ok"], true);
  EXPECT_EQ(answer_of(run("list_notebooks")).size(), 0u);
  EXPECT_FALSE(fs::exists(folder_of(kBea) / "moved"));
  EXPECT_FALSE(fs::exists(folder_of(kBea) / "carry-ask"));

  // Ada's address finds Ada's key again, not the one Bea's sign-in made.
  ASSERT_EQ(answer_of(sign_in(kAda))["ok"], true);
  EXPECT_EQ(answer_of(run("list_notebooks")).size(), 2u);
  // The sign-ins count from 0: Ada, Bea, Ada again. So 2 and 0 are the same address and share a
  // key, while 1 is Bea's and differs.
  EXPECT_EQ(sent_device_key(2), sent_device_key(0));
  EXPECT_NE(sent_device_key(1), sent_device_key(0));
}

TEST_F(AccountCommandsTest, ASignInTheServiceAnswersBadlyKeepsNothing) {
  struct Case {
    std::string name;
    std::function<void()> prepare;  // after the code was sent
    std::optional<json> answer;     // else the error below
    std::string error;
  };
  // The token would go into a request header, where CR LF ends the line, so it is turned down
  // before it is kept. The name "../x" would lead out of the accounts folder to "x" in the data
  // folder. A 201 is not the success a sign-in waits for, even with a session in it, and the
  // members of its body are passed on with the refusal.
  const std::vector<Case> cases{
      {"no session", [&] { fake.script(reply(200, R"({"account":"abc"})")); },
       json{{"ok", false}, {"refused", "service"}}, ""},
      {"a token with CR LF", [&] { fake.next_session_token("abcdefghijklmnopqrst\r\n"); },
       json{{"ok", false}, {"refused", "service"}}, ""},
      {"an account that is no folder name", [&] { fake.next_account_id("../x"); }, std::nullopt,
       "The account's name is not one."},
      {"answered 201", [&] { fake.script(reply(201, R"({"session":"x"})")); },
       json{{"ok", false}, {"refused", "refused"}, {"session", "x"}}, ""},
  };
  int tried = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new address each time: the fake names only a new account.
    const std::string to = "case" + std::to_string(++tried) + "@example.org";
    ASSERT_TRUE(run("account_send_code", {{"to", to}}));
    // Set up only now, because a reply scripted before the code was asked for would have answered
    // that request instead of the sign-in.
    c.prepare();
    const CommandAnswer answer =
        run("account_sign_in", {{"to", to}, {"code", fake.code_for(to).value_or("")}, {"deviceName", "Linux"}});
    if (c.answer) {
      EXPECT_EQ(answer_of(answer), *c.answer);
    } else {
      expect_command_error(answer, "account_unavailable", c.error);
    }
    EXPECT_FALSE(signed_in());
    // A current account left here would make the next start treat the device as signed in.
    EXPECT_FALSE(load_known_accounts(data()).current);
    EXPECT_FALSE(fs::exists(data() / "x"));
  }
  // A wrong code is the service's refusal, with the tries left.
  ahead += testing::kFakeCodeWaitSeconds + 1;
  ASSERT_TRUE(run("account_send_code", {{"to", kAda}}));
  // Picks a code that differs from the real one, whichever the fake drew: 000000, or 111111 if the
  // real one happens to be 000000.
  const std::string wrong = fake.code_for(kAda) == "000000" ? "111111" : "000000";
  EXPECT_EQ(answer_of(run("account_sign_in", {{"to", kAda}, {"code", wrong}})),
            json({{"ok", false}, {"refused", "code"}, {"left", 4}}));
}

TEST_F(AccountCommandsTest, AKeyThatCannotBeReadStaysAsItWas) {
  const fs::path key = data() / "device.key";
  // Five bytes cannot be a key; the one the token and seed test puts in the same place has 32. The
  // sign-in must neither use this file nor replace it with a new key.
  ASSERT_TRUE(write_file_atomically(key, "short"));
  ahead += testing::kFakeCodeWaitSeconds + 1;
  ASSERT_TRUE(run("account_send_code", {{"to", kAda}}));
  const CommandAnswer answer = run("account_sign_in", {{"to", kAda}, {"code", fake.code_for(kAda).value_or("")}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().code, "account_unavailable");
  EXPECT_EQ(file_text(key), "short");
  // The key is read before anything is posted, so the code is not spent on a sign-in that could
  // not be finished.
  EXPECT_TRUE(requests_to("POST", "/v1/sessions").empty());
}

TEST_F(AccountCommandsTest, SigningOutWithoutTheServiceSignsOutHere) {
  ASSERT_TRUE(sign_in(kAda));
  // Port 1 on the loopback address plays a service that cannot be reached. The data folder is the
  // same, so the session kept on disk is found again and the status needs no request.
  test.restart(ServiceSettings{
      .origin = "http://127.0.0.1:1", .public_key = fake.settings().public_key, .plain_loopback = true});
  EXPECT_TRUE(signed_in());
  // The answer is a plain success although the service was never told: the session is dropped on
  // this device whatever becomes of the request.
  EXPECT_EQ(answer_of(run("account_sign_out")),
            json({{"ok", true}, {"status", {{"service", true}, {"signedIn", false}}}}));
  EXPECT_FALSE(load_known_accounts(data()).current);
  expect_command_error(run("list_notebooks"), "signed_out", "Enter your account to open your pages.");
}

TEST_F(AccountCommandsTest, TheAccountAsTheServiceHoldsItAndTheRepliesThatSignOut) {
  ASSERT_TRUE(sign_in(kAda));
  json viewed = answer_of(run("account_view"));
  EXPECT_EQ(viewed["ok"], true);
  EXPECT_EQ(viewed["account"]["id"], fake.account_of(kAda).value());

  struct Case {
    std::string refused;
    std::function<void(std::string_view)> end;
  };
  // Each name is both the refusal expected and the start of the address used, so each case has an
  // account of its own and the one ended before it cannot get in the way.
  const std::vector<Case> cases{
      {"session", [&](std::string_view account) { fake.end_sessions(account); }},
      {"device_let_go", [&](std::string_view account) { fake.let_go_device(account); }},
      {"closed", [&](std::string_view account) { fake.close_account(account); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    const std::string to = c.refused + "@example.org";
    ASSERT_TRUE(sign_in(to));
    c.end(fake.account_of(to).value());
    EXPECT_EQ(answer_of(run("account_view")), json({{"ok", false}, {"refused", c.refused}}));
    // Each of the three replies ends the session on the device too, and the store is closed with
    // it.
    EXPECT_FALSE(signed_in());
    expect_command_error(run("list_notebooks"), "signed_out", "Enter your account to open your pages.");
  }
}

TEST_F(AccountCommandsTest, ACodeIsAskedForTheContactAsRead) {
  ASSERT_TRUE(sign_in(kAda));
  const std::string ada = fake.account_of(kAda).value();
  ASSERT_TRUE(run("account_sign_out"));
  struct Case {
    json args;
    json body;  // what the service was sent
  };
  // An account's id stands for the address kept in its row, here after a sign-out. Spaces around a
  // contact or locale are cut off. A locale of 65 letters, with a dot or with a space inside is
  // left out, and the code is asked for without it.
  const std::vector<Case> cases{
      {{{"account", ada}, {"locale", " pt-PT "}}, {{"to", kAda}, {"locale", "pt-PT"}}},
      {{{"to", " +244 923 456 789 "}}, {{"to", "+244 923 456 789"}}},
      {{{"to", kBea}, {"locale", std::string(65, 'a')}}, {{"to", kBea}}},
      {{{"to", kBea}, {"locale", "en.GB"}}, {{"to", kBea}}},
      {{{"to", kBea}, {"locale", "en GB"}}, {{"to", kBea}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // What the fake answers does not matter in these cases, only the body it was sent, so the
    // answer is dropped and the latest recorded request is read.
    ahead += testing::kFakeCodeWaitSeconds + 1;
    (void)run("account_send_code", c.args);
    const auto sent = requests_to("POST", "/v1/codes");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(json::parse(sent.back().body), c.body);
  }
  // A success with no body where none was asked for is still not the 204
  // the service answers: the service's failure.
  fake.script(reply(200, ""));
  EXPECT_EQ(answer_of(run("account_send_code", {{"to", kBea}})), json({{"ok", false}, {"refused", "service"}}));
}

TEST_F(AccountCommandsTest, ACodeIsAskedOnlyForAnAddressOrANumber) {
  // The longest address taken: 254 bytes.
  const std::string longest = std::string(64, 'a') + "@" + std::string(185, 'b') + ".org";
  // 64 + 1 + 185 + 4 = 254, so the same address with one more "b" in front has 255 bytes and is
  // among the refused ones below.
  ASSERT_EQ(longest.size(), kContactTextLimit);
  // The length 16 is given for the address with a zero byte, since the text would otherwise end at
  // "ada". The line break would let an address add a header of its own to a mail.
  const std::string refused_contacts[] = {
      "",
      "   ",
      std::string(1 << 20, 'a') + "@example.org",
      "b" + longest,
      "ada@example.org\r\nBcc: eve@example.org",
      std::string("ada\0@example.org", 16),
      "ada@exa mple.org",
      "../../etc/passwd@x",
      "ada@@example.org",
      "12",
  };
  for (const std::string& contact : refused_contacts) {
    // Cut to 40 characters, so that a failure does not print the address of a megabyte.
    SCOPED_TRACE(contact.substr(0, 40));
    EXPECT_EQ(answer_of(run("account_send_code", {{"to", contact}})), json({{"ok", false}, {"refused", "contact"}}));
  }
  // None of them reached the service: the contact is checked on the device. The longest address
  // then makes the count exactly 1.
  EXPECT_TRUE(requests_to("POST", "/v1/codes").empty());
  (void)run("account_send_code", {{"to", longest}});
  EXPECT_EQ(requests_to("POST", "/v1/codes").size(), 1u);
}

TEST(AccountCommandsWithoutService, StatusSaysSoAndSignInIsOffline) {
  TestService test;
  // Without settings the status is this one member, with no "signedIn" at all, and the list of
  // accounts lacks the "deviceNotebooks" it has with a service.
  EXPECT_EQ(answer_of(test.run("account_status", json::object())), json({{"service", false}}));
  EXPECT_EQ(answer_of(test.run("account_send_code", {{"to", kAda}})), json({{"ok", false}, {"refused", "offline"}}));
  EXPECT_EQ(answer_of(test.run("account_list", json::object())), json({{"ok", true}, {"accounts", json::array()}}));
  // The device's own store stays open.
  EXPECT_TRUE(test.run("list_notebooks", json::object()));
}

TEST_F(AccountCommandsTest, AnAccountNameThatIsNotAServedOneIsUnknown) {
  expect_command_error(run("account_nothing"), "unknown_command", "This notebook command is unavailable.");
}

// Accounts on this device.

TEST_F(AccountCommandsTest, TheListPutsTheCurrentAccountFirstThenTheLastEntered) {
  EXPECT_EQ(answer_of(run("account_list")), json({{"ok", true}, {"accounts", json::array()}, {"deviceNotebooks", 0}}));
  // Three sign-ins over two addresses must leave two rows: entering Ada again moves her row to the
  // front and adds none. No sign-out is needed between them.
  ASSERT_TRUE(sign_in(kAda));
  ASSERT_TRUE(sign_in(kBea));
  ASSERT_TRUE(sign_in(kAda));
  json listed = answer_of(run("account_list"));
  ASSERT_EQ(listed["accounts"].size(), 2u);
  EXPECT_EQ(listed["accounts"][0]["id"], fake.account_of(kAda).value());
  EXPECT_EQ(listed["accounts"][0]["current"], true);
  EXPECT_EQ(listed["accounts"][0]["initial"], "A");
  EXPECT_EQ(listed["accounts"][1]["id"], fake.account_of(kBea).value());
  EXPECT_EQ(listed["accounts"][1]["current"], false);
  EXPECT_EQ(listed["accounts"][1]["carried"], false);
}

TEST_F(AccountCommandsTest, TheListCountsThePagesMadeOnThisDeviceUntilAnAccountTakesThem) {
  test.restart(std::nullopt);
  test.create_notebook("One");
  test.create_notebook("Two");
  test.restart(fake.settings());
  // Signed out, the device's own pages are in no account: the list says how
  // many wait, and reading them leaves them where they are.
  EXPECT_EQ(answer_of(run("account_list"))["deviceNotebooks"], 2);
  EXPECT_EQ(answer_of(run("account_list"))["deviceNotebooks"], 2);
  ASSERT_TRUE(sign_in(kAda));
  EXPECT_EQ(answer_of(run("account_list"))["deviceNotebooks"], 0);
  ASSERT_TRUE(run("account_sign_out"));
  // Signing out does not give the pages back to the device; they stay in Ada's folder.
  EXPECT_EQ(answer_of(run("account_list"))["deviceNotebooks"], 0);
}

TEST_F(AccountCommandsTest, ForgettingANameThatIsNoFolderSendsAndRemovesNothing) {
  ASSERT_TRUE(sign_in(kAda));
  ASSERT_TRUE(sign_in(kBea));
  // Taken after both sign-ins, so an equal count below means that the refused names caused no
  // request.
  const std::size_t requests = fake.requests().size();
  // Joined to the accounts folder, "." and the empty name mean that folder itself, ".." the data
  // folder, and "/" replaces the whole path with the root. Removing any of these would take far
  // more than one account.
  for (const char* id : {".", "/", "..", "a/b", ""}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(answer_of(run("account_forget", {{"id", id}})), json({{"ok", false}, {"refused", "account"}}));
  }
  EXPECT_EQ(fake.requests().size(), requests);
  EXPECT_TRUE(fs::exists(folder_of(kAda) / "notebooks.sqlite3"));
  EXPECT_TRUE(fs::exists(folder_of(kBea) / "notebooks.sqlite3"));
  EXPECT_EQ(answer_of(run("account_list"))["accounts"].size(), 2u);
  EXPECT_TRUE(signed_in());
}

TEST_F(AccountCommandsTest, ForgettingAnotherAccountTellsTheServiceWithAProofItAccepts) {
  ASSERT_TRUE(sign_in(kAda));
  const std::string ada = fake.account_of(kAda).value();
  ASSERT_TRUE(sign_in(kBea));
  json forgotten = answer_of(run("account_forget", {{"id", ada}}));
  // Bea's sign-in is the open one, so Ada is not forgotten by ending a session; the service gets a
  // notice with a proof instead, and the fake records whether it accepted it.
  EXPECT_EQ(forgotten["ok"], true);
  EXPECT_EQ(forgotten["status"]["account"], fake.account_of(kBea).value());
  ASSERT_EQ(forgotten["accounts"].size(), 1u);
  const auto notices = fake.gone_notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].account, ada);
  EXPECT_TRUE(notices[0].accepted);
  EXPECT_FALSE(fs::exists(accounts() / ada));
  // Bea's store is still the open one.
  answer_of(run("list_notebooks"));
  // An account this device never knew is forgotten at once, the list as it
  // was. (The command above may have started carrying Bea's store up, so
  // her row's "carried" may have changed since.)
  json unknown = answer_of(run("account_forget", {{"id", "never-here"}}));
  EXPECT_EQ(unknown["ok"], true);
  // Only the ids are compared, in order, since other members of a row may change between the two
  // answers.
  const auto ids = [](const json& rows) {
    std::vector<std::string> found;
    for (const json& row : rows) found.push_back(row.value("id", ""));
    return found;
  };
  EXPECT_EQ(ids(unknown["accounts"]), ids(forgotten["accounts"]));
  // Still the one notice for Ada: nothing was sent for an account without a row here.
  EXPECT_EQ(fake.gone_notices().size(), 1u);
}

TEST_F(AccountCommandsTest, ListingThePageMarkingsCountsTheAccountsPages) {
  ASSERT_TRUE(sign_in(kAda));
  // Null, not 0: the count is unknown until the markings have been listed once. The full listing
  // that follows makes it a known 0.
  EXPECT_EQ(answer_of(run("account_list"))["accounts"][0]["pages"], nullptr);
  ASSERT_TRUE(run("list_page_markings"));
  EXPECT_EQ(answer_of(run("account_list"))["accounts"][0]["pages"], 0);

  // Three written pages. A part of the list counts them only when it
  // reaches the end; a part in the middle leaves the count as it was.
  for (int k = 0; k < 3; ++k) {
    json created = answer_of(
        run("create_notebook", {{"commandId", "book-" + std::to_string(k)}, {"title", "Book " + std::to_string(k)}}));
    const json& notebook = created["notebook"];
    // The write names the revision it builds on, taken from the answer that created the notebook.
    ASSERT_TRUE(run("write_page", {{"commandId", "page-" + std::to_string(k)},
                                   {"notebookId", notebook["id"]},
                                   {"expectedRevision", notebook["revision"]},
                                   {"payload", {{"lines", {"2x = 4", "x = 2"}}}}}));
  }
  // The cases run in order over one stored count, over three pages. Offset 2 with limit 1 fills
  // its limit with the last page and leaves the 0. Offset 1 with limit 5 brings two pages, fewer
  // than asked, so the count is 1 + 2 = 3. Offset 7 lies past the end and must not be taken for a
  // count of 7.
  const struct {
    json range;
    int pages;
  } cases[] = {
      {{{"offset", 2}, {"limit", 1}}, 0},
      {{{"offset", 1}, {"limit", 5}}, 3},
      {{{"offset", 0}, {"limit", 1}}, 3},
      {{{"offset", 7}, {"limit", 5}}, 3},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(run("list_page_markings", c.range));
    EXPECT_EQ(answer_of(run("account_list"))["accounts"][0]["pages"], c.pages) << c.range.dump();
  }
}

TEST_F(AccountCommandsTest, ForgettingTheCurrentAccountSignsOutAndClosesItsStore) {
  ASSERT_TRUE(sign_in(kAda));
  const std::string ada = fake.account_of(kAda).value();
  json forgotten = answer_of(run("account_forget", {{"id", ada}}));
  EXPECT_EQ(forgotten["ok"], true);
  EXPECT_EQ(forgotten["status"], json({{"service", true}, {"signedIn", false}}));
  // The current account still has its session, so forgetting it ends that session at the service,
  // and no notice with a proof is sent.
  EXPECT_EQ(requests_to("DELETE", "/v1/sessions").size(), 1u);
  EXPECT_TRUE(fake.gone_notices().empty());
  EXPECT_FALSE(fs::exists(accounts() / ada));
  expect_command_error(run("list_notebooks"), "signed_out", "Enter your account to open your pages.");
}

TEST_F(AccountCommandsTest, SigningBackInToAForgottenAccountListsItsPagesAtOnce) {
  test.restart(std::nullopt);
  test.create_notebook("One");
  test.create_notebook("Two");
  test.restart(fake.settings());
  ASSERT_TRUE(sign_in(kAda));
  // Answering the question starts the carry-up of the two notebooks. The third is created at the
  // service afterwards, which makes the three expected here and again after the account was
  // forgotten.
  EXPECT_EQ(answer_of(run("account_carry_answer", {{"keep", true}})), json({{"ok", true}}));
  // A write waits for the carry-up to end; the pages are then the service's.
  const CommandAnswer made = run("create_notebook", {{"commandId", "three"}, {"title", "Three"}});
  ASSERT_TRUE(made) << made.error().code << " " << made.error().message;
  ASSERT_TRUE(fs::exists(folder_of(kAda) / "carried.json"));
  ASSERT_EQ(answer_of(run("list_notebooks")).size(), 3u);
  ASSERT_TRUE(run("account_sign_out"));
  ASSERT_EQ(answer_of(run("account_forget", {{"id", fake.account_of(kAda).value()}}))["ok"], true);

  // The device starts the account anew, with an empty store of its own: the
  // first read waits for it to be settled, rather than answer it empty.
  ASSERT_TRUE(sign_in(kAda));
  EXPECT_EQ(answer_of(run("list_notebooks")).size(), 3u);
}

TEST_F(AccountCommandsTest, ForgettingALinkedFolderRemovesOnlyTheLink) {
  const fs::path outside = data() / "outside";
  fs::create_directories(outside);
  ASSERT_TRUE(write_file_atomically(outside / "keep.txt", "kept"));
  // Makes the accounts folder on the way; the empty folder is then replaced by a link of the same
  // name to a folder outside.
  ASSERT_TRUE(make_account_folder(accounts() / "linked"));
  fs::remove(accounts() / "linked");
  fs::create_directory_symlink(outside, accounts() / "linked");
  json forgotten = answer_of(run("account_forget", {{"id", "linked"}}));
  EXPECT_EQ(forgotten["ok"], true);
  // Looks at the link itself. A plain exists() follows it, and would also say no for a link left
  // behind whose target is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(accounts() / "linked")));
  EXPECT_EQ(file_text(outside / "keep.txt"), "kept");
}

TEST_F(AccountCommandsTest, TheAccountsOwnValuesFollowIt) {
  // Signed out, there is no account to name: "none" says so and the values are empty.
  EXPECT_EQ(answer_of(run("account_local")),
            json({{"fresh", false}, {"moved", false}, {"none", true}, {"values", json::object()}}));
  EXPECT_EQ(answer_of(run("account_local_set", {{"account", "x"}, {"values", {{"kelvra-a", "1"}}}})),
            json({{"ok", false}, {"refused", "signed_out"}}));

  test.restart(std::nullopt);
  test.create_notebook();
  test.restart(fake.settings());
  ASSERT_TRUE(sign_in(kAda));
  const std::string ada = fake.account_of(kAda).value();
  EXPECT_EQ(answer_of(run("account_local")),
            json({{"account", ada}, {"fresh", true}, {"moved", true}, {"values", json::object()}}));
  // The caller names the account its values are meant for, so values gathered under one account
  // cannot land in another that was entered meanwhile.
  EXPECT_EQ(answer_of(run("account_local_set", {{"account", "other"}, {"values", {{"kelvra-a", "1"}}}})),
            json({{"ok", false}, {"refused", "account"}}));
  // The name "kelvra" is turned down where "kelvra-a" is taken, and here that is a command error
  // rather than a refusal.
  expect_command_error(run("account_local_set", {{"account", ada}, {"values", {{"kelvra", "1"}}}}), "invalid_local",
                       "This value has no place in an account.");
  // Only the value true counts as seen.
  EXPECT_EQ(
      answer_of(run("account_local_set", {{"account", ada}, {"values", {{"kelvra-a", "1"}}}, {"movedSeen", "true"}})),
      json({{"ok", true}}));
  EXPECT_TRUE(fs::exists(folder_of(kAda) / "moved"));
  // Values that are no object are passed over without an error and the ones kept before stay,
  // while "movedSeen" in the same call still takes effect and removes the "moved" file.
  EXPECT_EQ(answer_of(run("account_local_set", {{"account", ada}, {"values", "none"}, {"movedSeen", true}})),
            json({{"ok", true}}));
  EXPECT_EQ(answer_of(run("account_local")),
            json({{"account", ada}, {"fresh", false}, {"moved", false}, {"values", {{"kelvra-a", "1"}}}}));
}

// The account at the service: its address, language and deletion.

TEST_F(AccountCommandsTest, AChangedAddressIsKeptOnlyOnceConfirmed) {
  ASSERT_TRUE(sign_in(kAda));
  const std::size_t requests = fake.requests().size();
  for (const char* to : {"a@@b.org", "@b.org", "a@", "no-at"}) {
    SCOPED_TRACE(to);
    EXPECT_EQ(answer_of(run("account_email", {{"to", to}})), json({{"ok", false}, {"refused", "contact"}}));
    EXPECT_EQ(answer_of(run("account_email_confirm", {{"to", to}, {"code", "1"}})),
              json({{"ok", false}, {"refused", "contact"}}));
  }
  // Both commands check the address on the device, so neither a change nor a confirmation was sent
  // for these.
  EXPECT_EQ(fake.requests().size(), requests);

  constexpr std::string_view kNew = "Ada.New@Example.org";
  ahead += testing::kFakeCodeWaitSeconds + 1;
  EXPECT_EQ(answer_of(run("account_email", {{"to", " Ada.New@Example.org "}})), json({{"ok", true}}));
  // The spaces are gone but the capitals stay: the address goes out, and is kept, as it was typed.
  EXPECT_EQ(json::parse(requests_to("POST", "/v1/account/email").back().body), json({{"to", kNew}}));
  const std::string code = fake.code_for(kNew).value_or("");
  const std::string wrong = code == "000000" ? "111111" : "000000";
  EXPECT_EQ(answer_of(run("account_email_confirm", {{"to", kNew}, {"code", wrong}}))["ok"], false);
  // Asking for the change and failing its code leave the old address in place; only the right
  // code, with spaces around it allowed, replaces it.
  EXPECT_EQ(status()["contact"], kAda);
  EXPECT_EQ(answer_of(run("account_email_confirm", {{"to", kNew}, {"code", " " + code + " "}}))["ok"], true);
  EXPECT_EQ(status()["contact"], kNew);
  EXPECT_EQ(status()["shown"], "ada\u2022\u2022\u2022@example.org");
  // The row follows, so the next sign-in with the new address finds the
  // account and its key.
  const Known known = load_known_accounts(data());
  ASSERT_EQ(known.accounts.size(), 1u);
  EXPECT_EQ(known.accounts[0].digest, known_contact_digest(kNew));
  ASSERT_TRUE(run("account_sign_out"));
  ASSERT_EQ(answer_of(sign_in(kNew))["account"], known.accounts[0].id);
  // The same account and the same key, where an address without a row would have been given a new
  // key.
  EXPECT_EQ(sent_device_key(1), sent_device_key(0));
}

TEST_F(AccountCommandsTest, TheLocaleIsKeptOnlyWhenTheServiceTookIt) {
  ASSERT_TRUE(sign_in(kAda));
  // Refused on the device. Had it been sent, the scripted 201 below would not be needed to test a
  // failure at the service.
  EXPECT_EQ(answer_of(run("account_locale", {{"locale", "en GB"}})), json({{"ok", false}, {"refused", "locale"}}));
  fake.script(reply(201, ""));
  EXPECT_EQ(answer_of(run("account_locale", {{"locale", "fr"}})), json({{"ok", false}, {"refused", "service"}}));
  EXPECT_NE(status()["locale"], "fr");
  EXPECT_EQ(answer_of(run("account_locale", {{"locale", " pt-PT "}})), json({{"ok", true}}));
  EXPECT_EQ(status()["locale"], "pt-PT");
  // The locale survives a restart, so it was written to disk and not only held in memory.
  test.restart(fake.settings());
  EXPECT_EQ(status()["locale"], "pt-PT");
  // A signed-out reply signs the device out.
  fake.end_sessions(fake.account_of(kAda).value());
  EXPECT_EQ(answer_of(run("account_locale", {{"locale", "en"}})), json({{"ok", false}, {"refused", "session"}}));
  EXPECT_FALSE(signed_in());
}

TEST_F(AccountCommandsTest, ADeletedAccountLeavesTheDeviceOnlyOnceTheServiceDeletedIt) {
  ASSERT_TRUE(sign_in(kAda));
  const std::string ada = fake.account_of(kAda).value();
  // A 200 with an empty object is not the success a deletion waits for, so the account, its
  // session and its open store all stay.
  fake.script(reply(200, "{}"));
  EXPECT_EQ(answer_of(run("account_delete")), json({{"ok", false}, {"refused", "refused"}}));
  EXPECT_TRUE(signed_in());
  EXPECT_TRUE(run("list_notebooks"));

  EXPECT_EQ(answer_of(run("account_delete")),
            json({{"ok", true}, {"status", {{"service", true}, {"signedIn", false}}}}));
  EXPECT_FALSE(fs::exists(accounts() / ada));
  EXPECT_EQ(answer_of(run("account_list"))["accounts"], json::array());
  expect_command_error(run("list_notebooks"), "signed_out", "Enter your account to open your pages.");
  // Not signed in, the service's refusal is the answer.
  EXPECT_EQ(answer_of(run("account_delete")), json({{"ok", false}, {"refused", "session"}}));
}

// The carry question and the readings.

TEST_F(AccountCommandsTest, TheCarryQuestionIsAnsweredOnlyWhileItIsOpen) {
  expect_command_error(run("account_carry_answer", {{"keep", false}}), "signed_out",
                       "Enter your account to open your pages.");
  test.restart(std::nullopt);
  test.create_notebook();
  test.restart(fake.settings());
  ASSERT_TRUE(sign_in(kAda));
  const fs::path ada = folder_of(kAda);
  ASSERT_TRUE(fs::exists(ada / "carry-ask"));

  // While a carry-up runs the question is not open.
  test.service->carry_running.store(true);
  EXPECT_EQ(answer_of(run("account_carry_answer", {{"keep", false}})), json({{"ok", false}, {"refused", "unasked"}}));
  test.service->carry_running.store(false);
  EXPECT_TRUE(fs::exists(ada / "carry-ask"));

  // Anything but the value true declines: the device's store is set aside
  // under today's name, kept for sixty days, and none of it went up.
  EXPECT_EQ(answer_of(run("account_carry_answer", {{"keep", "true"}})), json({{"ok", true}}));
  EXPECT_FALSE(fs::exists(ada / "carry-ask"));
  json mark = json::parse(file_text(ada / "carried.json"));
  const std::int64_t at = mark["at"].get<std::int64_t>();
  const std::string kept = "notebooks.carried-" + utc_day_digits(at) + ".sqlite3";
  // The time is read back from the mark, as the test did not set the clock. Kept for 60 days of
  // 86,400 seconds, that is 5,184,000 seconds after it.
  EXPECT_EQ(mark, json({{"at", at},
                        {"declined", true},
                        {"notebooks", 0},
                        {"photographs", 0},
                        {"keptAs", kept},
                        {"keptUntil", at + 5'184'000}}));
  EXPECT_FALSE(fs::exists(ada / "notebooks.sqlite3"));
  // SQLite may hold recent writes in the -wal file, so it must not stay behind next to a store of
  // the old name.
  EXPECT_FALSE(fs::exists(ada / "notebooks.sqlite3-wal"));
  ASSERT_TRUE(fs::exists(ada / kept));
  // The account's pages are its service's from now on.
  EXPECT_EQ(answer_of(run("list_notebooks")).size(), 0u);
  // The empty list came from the service and not from a new empty store on the device.
  EXPECT_EQ(requests_to("POST", "/v1/notebook/list_notebooks").size(), 1u);
  {
    // The test shares the list of events with the service's event sink, so it is read under the
    // lock.
    std::lock_guard lock(test.events_mutex);
    ASSERT_FALSE(test.events.empty());
    EXPECT_EQ(test.events.back(), json({{"kind", "carried"}, {"notebooks", 0}}));
  }
  EXPECT_EQ(answer_of(run("account_carry_answer", {{"keep", false}})), json({{"ok", false}, {"refused", "unasked"}}));

  // A later start keeps the set-aside store while its time runs, and
  // purges it once the time is up.
  test.restart(fake.settings());
  // Replaced right after the restart and before the first command, which opens the store and with
  // it decides on the purge. One second before the time is up the file stays; at the very second
  // it goes.
  test.service->wall_clock = [at] { return at + 5'184'000 - 1; };
  EXPECT_TRUE(run("list_notebooks"));
  EXPECT_TRUE(fs::exists(ada / kept));
  // The purge belongs to a start, so the second moment needs another restart, and the new service
  // needs its clock set again.
  test.restart(fake.settings());
  test.service->wall_clock = [at] { return at + 5'184'000; };
  EXPECT_TRUE(run("list_notebooks"));
  for (const std::string_view suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(ada / (kept + std::string(suffix))));
  // The mark outlives the purge: it is what tells that this account's carry question is settled.
  EXPECT_TRUE(fs::exists(ada / "carried.json"));

  // A second account was never asked.
  ASSERT_TRUE(sign_in(kBea));
  EXPECT_EQ(answer_of(run("account_carry_answer", {{"keep", true}})), json({{"ok", false}, {"refused", "unasked"}}));
  EXPECT_FALSE(fs::exists(folder_of(kBea) / "carried.json"));
}

TEST_F(AccountCommandsTest, KeepingThePagesStartsTheCarryUp) {
  test.restart(std::nullopt);
  test.create_notebook();
  test.restart(fake.settings());
  ASSERT_TRUE(sign_in(kAda));
  EXPECT_EQ(answer_of(run("account_carry_answer", {{"keep", true}})), json({{"ok", true}}));
  EXPECT_FALSE(fs::exists(folder_of(kAda) / "carry-ask"));
  // The pages go up in the background; the mark follows.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits for the flag to fall instead of for a fixed time. If 20 seconds pass first, the loop
  // ends and the checks below fail rather than the test hanging.
  while (test.service->carry_running.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(fs::exists(folder_of(kAda) / "carried.json"));
  std::lock_guard lock(test.events_mutex);
  ASSERT_FALSE(test.events.empty());
  EXPECT_EQ(test.events.back(), json({{"kind", "carried"}, {"notebooks", 1}}));
}

TEST_F(AccountCommandsTest, ReadingsAreLinkedToTheirNotebook) {
  ASSERT_TRUE(sign_in(kAda));
  // Only 5 and -7 are whole numbers that fit: 9223372036854775808 is one more than a signed 64-bit
  // number holds. The others are skipped one by one, without refusing the list.
  const json requests = json::parse(R"([5, 5.5, "6", -7, 9223372036854775808, true])");
  EXPECT_EQ(answer_of(run("account_link_readings", {{"notebookId", "n1"}, {"requests", requests}})),
            json({{"ok", true}}));
  EXPECT_EQ(json::parse(file_text(folder_of(kAda) / "readings.json")), json({{"-7", "n1"}, {"5", "n1"}}));
  // Without a notebook, or with a single number in place of a list, there is nothing to link: the
  // answer is still "ok" and the file stays as it was.
  EXPECT_EQ(answer_of(run("account_link_readings", {{"requests", {8}}})), json({{"ok", true}}));
  EXPECT_EQ(answer_of(run("account_link_readings", {{"notebookId", "n2"}, {"requests", 8}})), json({{"ok", true}}));
  EXPECT_EQ(json::parse(file_text(folder_of(kAda) / "readings.json")), json({{"-7", "n1"}, {"5", "n1"}}));
}

// The readings file keeps a place of at most 512 bytes as it writes them:
// the longest place links its readings, one byte more is refused before
// anything is written.
TEST_F(AccountCommandsTest, AReadingsPlaceIsLinkedUpToItsBound) {
  ASSERT_TRUE(sign_in(kAda));
  // "page:" has five bytes, so five fewer are added: 5 + 507 = 512. The refused place is this one
  // with one more "p".
  const std::string longest = "page:" + std::string(kReadingPlaceLimit - 5, 'p');
  ASSERT_EQ(longest.size(), 512u);
  EXPECT_EQ(answer_of(run("account_link_readings", {{"notebookId", longest + "p"}, {"requests", {4}}})),
            json({{"ok", false}, {"refused", "place"}}));
  EXPECT_FALSE(fs::exists(folder_of(kAda) / "readings.json"));
  EXPECT_EQ(answer_of(run("account_link_readings", {{"notebookId", longest}, {"requests", {4}}})),
            json({{"ok", true}}));
  // Parsed without exceptions: an unreadable file gives a discarded value, which fails the
  // comparison instead of throwing.
  EXPECT_EQ(json::parse(file_text(folder_of(kAda) / "readings.json"), nullptr, false), json({{"4", longest}}));
}

TEST(AccountReadingsWithoutService, NothingIsWritten) {
  TestService test;
  // Without a service there is no account folder to write to. The answer is "ok" all the same, so
  // the caller need not tell the two apart.
  EXPECT_EQ(answer_of(test.run("account_link_readings", {{"notebookId", "n1"}, {"requests", {5}}})),
            json({{"ok", true}}));
  EXPECT_FALSE(fs::exists(test.folder.path() / "readings.json"));
}

// The session token and the device's seed go nowhere but the header and
// their own files.
TEST_F(AccountCommandsTest, TheTokenAndTheSeedAreInNoAnswerEventOrRecord) {
  const std::string token = "SECRET-token-7f3a9c-DISTINCT";
  const std::string seed = "SEED-0123456789-abcdef-DISTINCT";
  ASSERT_EQ(seed.size(), 31u);
  // 31 bytes and the "!" make the 32 of a key. Put in place before the first sign-in, it becomes
  // Ada's key, so the test knows the bytes to look for.
  ASSERT_TRUE(write_file_atomically(data() / "device.key", seed + "!"));
  test.restart(std::nullopt);
  test.create_notebook();
  test.restart(fake.settings());
  fake.next_session_token(token);
  std::string seen = answer_of(sign_in(kAda)).dump();
  for (const char* name : {"account_status", "account_view", "account_list", "account_local", "list_notebooks"}) {
    seen += answer_of(run(name)).dump();
  }
  seen += answer_of(run("account_locale", {{"locale", "en"}})).dump();
  // Ends the session so that the answer to a refused request is searched too, not only those of
  // successes.
  fake.end_sessions(fake.account_of(kAda).value());
  seen += answer_of(run("account_view")).dump();
  {
    std::lock_guard lock(test.events_mutex);
    for (const json& event : test.events) seen += event.dump();
  }
  // The -wal file is read as well, because a value written to the store may still be only there.
  for (const fs::path& file : {accounts() / kKnownAccountsFile, folder_of(kAda) / "notebooks.sqlite3",
                               folder_of(kAda) / "notebooks.sqlite3-wal"}) {
    seen += file_text(file);
  }
  EXPECT_EQ(seen.find(token), std::string::npos);
  // The start of the seed is enough to look for, so a part of it copied somewhere would be found
  // as well.
  EXPECT_EQ(seen.find("SEED-0123456789"), std::string::npos);
  // The token went to the service as the bearer of the signed-in requests.
  bool carried = false;
  // Shows that the chosen token was really in use; without it, the searches above would also pass
  // for a token that was never taken.
  for (const auto& request : fake.requests()) carried = carried || request.header("Authorization") == "Bearer " + token;
  EXPECT_TRUE(carried);
}

TEST_F(AccountCommandsTest, ASuccessReplyWhoseBodyIsNotJsonIsTheServicesFailureInEveryCall) {
  ASSERT_TRUE(sign_in(kAda));
  // A real live session, begun before any reply is scripted, so the live calls below have an id to
  // name.
  const json begun = answer_of(run("account_live_begin"));
  ASSERT_TRUE(begun.contains("id")) << begun.dump();
  const std::string live = begun["id"];
  struct Call {
    const char* name;
    json args;
  };
  // The arguments are good enough for each call to reach the service. One refused on the device
  // would leave its scripted reply waiting for the next call.
  const Call calls[] = {
      {"account_view", json::object()},
      {"account_email", {{"to", "bea@example.org"}}},
      {"account_email_confirm", {{"to", "bea@example.org"}, {"code", "123456"}}},
      {"account_locale", {{"locale", "pt"}}},
      {"account_help_message", {{"text", "It stops"}}},
      {"account_help_count", {{"event", "opened"}}},
      {"account_lesson_ask", {{"contexto", {{"pergunta", "Why?"}}}, {"lugar", "page:n1"}}},
      {"account_scene_ask", {{"scene", "seno"}, {"language", "pt"}}},
      {"account_scene_say", {{"lines", {"one"}}}},
      {"account_heard", {{"audio", "QQ=="}}},
      {"account_live_begin", json::object()},
      {"account_live_list", json::object()},
      {"account_live_desk", json::object()},
      {"account_live_desk_keep", {{"desk", {{"a", 1}}}}},
      {"account_live_turn", {{"session", live}, {"turn", {{"said", "x"}}}}},
      {"account_live_read", {{"session", live}}},
      {"account_live_heard", {{"session", live}, {"audio", "QQ=="}}},
      {"account_live_end", {{"session", live}}},
      {"account_live_forget", {{"session", live}}},
  };
  struct Body {
    const char* name;
    std::string text;
  };
  // The binary text gets its length, 8, because it begins with a zero byte. In the one that is not
  // UTF-8, C3 opens a character of two bytes and 28 cannot be its second. The nested one is
  // well-formed JSON, but code that calls itself once per level could run out of stack on it.
  const Body bodies[] = {
      {"cut short", R"({"ok":true,"resposta":"x = 2)"},
      {"binary", std::string("\x00\x01\xfe\xff\x89PNG", 8)},
      {"not UTF-8", "{\"resposta\":\"\xc3\x28\"}"},
      {"nested 100,000 deep", std::string(100'000, '[') + std::string(100'000, ']')},
      // JSON, but no answer at all.
      {"empty", ""},
      {"null", "null"},
      {"an array", "[]"},
      {"a text", R"("x")"},
      {"a number", "42"},
      {"a boolean", "true"},
  };
  for (const Call& call : calls) {
    // A count is told apart only by its "ok".
    const json failed = std::string_view(call.name) == "account_help_count"
                            ? json{{"ok", false}}
                            : json{{"ok", false}, {"refused", "service"}};
    for (const Body& body : bodies) {
      SCOPED_TRACE(std::string(call.name) + ", " + body.name);
      fake.script(testing::fake_reply(200, body.text));
      EXPECT_EQ(answer_of(run(call.name, call.args)), failed);
    }
  }
  // A broken reply says nothing about the session, so none of these runs may sign the device out.
  EXPECT_TRUE(signed_in());

  // An object that lacks what the call answers is no answer either.
  const std::set<std::string_view> named = {"account_view",      "account_lesson_ask", "account_scene_ask",
                                            "account_scene_say", "account_heard",      "account_live_begin",
                                            "account_live_list", "account_live_desk"};
  for (const Call& call : calls) {
    if (!named.contains(call.name)) continue;
    // A 204 brings back nothing, and these calls exist to bring something.
    for (const auto& [status, body] : std::vector<std::pair<unsigned, std::string>>{
             {200, R"({})"}, {200, R"({"ok":true,"other":1})"}, {200, R"({"refused":"x"})"}, {204, ""}}) {
      SCOPED_TRACE(std::string(call.name) + ", " + std::to_string(status) + " " + body);
      fake.script(testing::fake_reply(status, body));
      // Read without the const operator[], which aborts on a missing key:
      // an answer without one fails here as a test.
      const json answer = answer_of(run(call.name, call.args));
      EXPECT_EQ(core::json_member_or_null(answer, "ok"), false) << answer.dump();
      EXPECT_EQ(core::json_member_or_null(answer, "refused"), "service") << answer.dump();
    }
  }
  EXPECT_TRUE(signed_in());

  // A success carries the members of its answer, never a refusal's.
  for (const char* name : {"account_email", "account_email_confirm", "account_help_message"}) {
    for (const Call& call : calls) {
      if (std::string_view(call.name) != name) continue;
      SCOPED_TRACE(name);
      fake.script(testing::fake_reply(200, R"({"refused":"x","error":"e"})"));
      EXPECT_EQ(answer_of(run(call.name, call.args)), json({{"ok", true}}));
    }
  }

  // A success status whose object says "ok" false is the service's refusal,
  // every member of it, and nothing of it is kept: not the address, the
  // language, nor the account's end. A count reads only the status, and a
  // hearing answers what was heard, whatever the reply's "ok".
  const json contact = status()["contact"];
  const json language = status()["locale"];
  // Adds the two commands missing from the table above. The deletion matters most: taking this
  // status for a success would remove the account's folder.
  const std::vector<Call> refusing = [&] {
    std::vector<Call> all(std::begin(calls), std::end(calls));
    all.push_back({"account_send_code", {{"to", "bea@example.org"}}});
    all.push_back({"account_delete", json::object()});
    return all;
  }();
  // Its "locale" is one that Ada's account does not have, so a command that kept members of a
  // refusal would show in the status.
  const json refused = json::parse(R"({"ok":false,"refused":"wait","seconds":30,"request":7,"locale":"fr"})");
  for (const unsigned status : {200u, 201u}) {
    for (const Call& call : refusing) {
      SCOPED_TRACE(std::string(call.name) + ", " + std::to_string(status));
      fake.script(testing::fake_reply(status, refused.dump()));
      // The whole reply is expected back unchanged. For a count it shrinks to {"ok":true}; for a
      // live hearing only "ok" turns true, and "refused", "seconds" and the rest stay.
      json expected = refused;
      if (std::string_view(call.name) == "account_help_count") expected = json{{"ok", true}};
      if (std::string_view(call.name) == "account_live_heard") expected["ok"] = true;
      EXPECT_EQ(answer_of(run(call.name, call.args)), expected);
    }
  }
  EXPECT_TRUE(signed_in());
  EXPECT_EQ(status()["contact"], contact);
  EXPECT_EQ(status()["locale"], language);
  EXPECT_TRUE(fs::exists(folder_of(kAda)));
  // Nor a session: the sign-in it refused leaves the device signed out.
  fake.script(testing::fake_reply(200, refused.dump()));
  // No code was asked for, since the scripted reply answers whatever is sent. Ada was still signed
  // in a moment ago, so a refused sign-in also ends the session that was open before it.
  EXPECT_EQ(answer_of(run("account_sign_in", {{"to", kAda}, {"code", "123456"}, {"deviceName", "Linux"}})), refused);
  EXPECT_FALSE(signed_in());
}

}  // namespace
}  // namespace kelvra::app
