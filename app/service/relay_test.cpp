#include "app/service/relay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/carried_account.h"
#include "app/testing/photographed_pages.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::relay_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::answer_or_failure;
using testing::CarriedAccountTest;
using testing::expect_command_error;
using testing::fake_reply;
using testing::TempFolder;
using testing::TestService;

constexpr std::string_view kServiceMessage = "Kelvra's service could not do this.";
constexpr std::string_view kOffline = "The service cannot be reached.";
constexpr std::string_view kSignedOut = "Enter your account to open your pages.";

// Names and keys.

TEST(RelayNames, WhichAnswersAreKeptAndWhichNamesMayGoOut) {
  struct Case {
    std::string name;
    bool kept;
    bool relayable;
  };
  const std::vector<Case> cases = {
      {"list_notebooks", true, true},
      {"read_page_asset", true, true},
      {"open_notebook", true, true},
      {"inspect_item", true, true},
      {"read_hand", false, true},
      {"list_", true, true},
      {"inspect_", true, true},
      {"inspect", false, true},
      {"page_extraction_activity", true, true},
      {"global_tutor_activity", true, true},
      {"provider_status", true, true},
      {"rename_notebook", false, true},
      {"readings", false, true},
      {"List_notebooks", false, false},
      {"list-notebooks", false, false},
      {"read_page/../x", true, false},
      {"list_notebooks2", true, false},
      {"", false, false},
      {std::string(64, 'a'), false, true},
      {std::string(65, 'a'), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_kept_answer_command(c.name), c.kept) << c.name;
    EXPECT_EQ(is_relayable_name(c.name), c.relayable) << c.name;
  }
}

TEST(RelayNames, AKeptAnswersKeyIsTheNameAndTheArgumentsWithoutTheirCommandId) {
  struct Case {
    json args;
    std::string key;
  };
  const std::vector<Case> cases = {
      {json::object(), "list_x {}"},
      {{{"commandId", "c1"}, {"notebookId", "n"}}, R"(list_x {"notebookId":"n"})"},
      {{{"b", 1}, {"a", {{"commandId", "kept"}, {"z", "é"}}}}, R"(list_x {"a":{"commandId":"kept","z":"é"},"b":1})"},
      {json::array({1, "commandId"}), R"(list_x [1,"commandId"])"},
      {nullptr, "list_x null"},
  };
  for (const Case& c : cases) EXPECT_EQ(kept_answer_key("list_x", c.args), c.key) << c.args.dump();
  EXPECT_EQ(kept_answer_key("list_x", {{"commandId", "a"}, {"n", 1}}),
            kept_answer_key("list_x", {{"n", 1}, {"commandId", "b"}}));
}

// The service's replies.

TEST(RelayReplies, EveryReplyIsAValueOrOneRefusal) {
  struct Case {
    std::string what;
    ServiceOutcome outcome;
    Result<json> answer;
    std::string name = "read_hand";  // a command whose answer has no record of its own
  };
  const auto refused = [](std::string_view code, std::string_view message, std::optional<std::int64_t> until = {}) {
    AppError error = new_app_error(code, message);
    error.until = until;
    return Result<json>(std::unexpected(std::move(error)));
  };
  const auto ok = [](unsigned status, std::string_view body) {
    return ServiceOutcome(ServiceReply{static_cast<std::uint16_t>(status), json::parse(body)});
  };
  const auto refusal_until = [&](std::string_view until) {
    return ok(200, R"({"ok":false,"error":{"code":"busy","message":"Later.","until":)" + std::string(until) + "}}");
  };
  // A notebook as a mutation answers it, and a mutation with or without
  // its changes.
  const json notebook =
      json::parse(R"({"id":"n1","title":"T","schemaVersion":16,"revision":2,)"
                  R"("currentMathRevisionId":null,"updatedAt":"2027-01-01T00:00:00Z","notation":"pt"})");
  const json whole = {{"kind", "notebookMutation"}, {"notebook", notebook}, {"changes", json::object()}};
  const auto mutation_reply = [&](json value) { return ok(200, json{{"ok", true}, {"value", value}}.dump()); };
  json without_changes = whole;
  without_changes.erase("changes");
  json changes_listed = whole;
  changes_listed["changes"] = json::array();
  const std::vector<Case> cases = {
      {"no reply", std::nullopt, refused("offline", kOffline)},
      {"a whole mutation", mutation_reply(whole), whole, "rename_notebook"},
      {"a mutation without its changes", mutation_reply(without_changes), refused("service", kServiceMessage),
       "rename_notebook"},
      {"a mutation whose changes are a list", mutation_reply(changes_listed), refused("service", kServiceMessage),
       "undo_edit"},
      {"201", ok(201, R"({"ok":true,"value":1})"), refused("service", kServiceMessage)},
      {"204", ServiceReply{204, nullptr}, refused("service", kServiceMessage)},
      {"503", ok(503, R"({"error":"session"})"), refused("service", kServiceMessage)},
      {"not JSON", ServiceReply{200, nullptr}, refused("service", kServiceMessage)},
      {"ok, no value", ok(200, R"({"ok":true})"), refused("service", kServiceMessage)},
      {"ok, a null value", ok(200, R"({"ok":true,"value":null})"), json(nullptr)},
      {"a bare number", ok(200, R"({"ok":true,"value":42})"), refused("service", kServiceMessage)},
      {"a bare text", ok(200, R"({"ok":true,"value":"x"})"), refused("service", kServiceMessage)},
      {"a bare truth", ok(200, R"({"ok":true,"value":true})"), refused("service", kServiceMessage)},
      {"no list of notebooks", ok(200, R"({"ok":true,"value":{}})"), refused("service", kServiceMessage),
       "list_notebooks"},
      {"a list of what are no notebooks", ok(200, R"({"ok":true,"value":[{"id":1}]})"),
       refused("service", kServiceMessage), "list_notebooks"},
      {"an empty list of notebooks", ok(200, R"({"ok":true,"value":[]})"), json::array(), "list_notebooks"},
      {"no opened notebook", ok(200, R"({"ok":true,"value":null})"), refused("service", kServiceMessage),
       "create_notebook"},
      {"no marking", ok(200, R"({"ok":true,"value":{"lines":[]}})"), refused("service", kServiceMessage), "write_page"},
      {"no mutation", ok(200, R"({"ok":true,"value":{}})"), refused("service", kServiceMessage), "rename_notebook"},
      {"a mutation without its notebook", ok(200, R"({"ok":true,"value":{"kind":"notebookMutation","changes":{}}})"),
       refused("service", kServiceMessage), "rename_notebook"},
      {"ok with a value", ok(200, R"({"ok":true,"value":[1,{"a":2}]})"), json::parse(R"([1,{"a":2}])")},
      {"ok as text", ok(200, R"({"ok":"true","value":1})"), refused("service", kServiceMessage)},
      {"ok as 1", ok(200, R"({"ok":1,"value":1,"error":{"code":"x","message":"m"}})"), refused("x", "m")},
      {"no ok", ok(200, R"({"value":1})"), refused("service", kServiceMessage)},
      {"error not an object", ok(200, R"({"ok":false,"error":"nope"})"), refused("service", kServiceMessage)},
      {"an empty code", ok(200, R"({"ok":false,"error":{"code":"","message":"m"}})"), refused("", "m")},
      {"a code not text", ok(200, R"({"ok":false,"error":{"code":5}})"), refused("service", kServiceMessage)},
      {"the service's offline", ok(200, R"({"ok":false,"error":{"code":"offline","message":"Down."}})"),
       refused("offline", "Down.")},
      {"until", refusal_until("5"), refused("busy", "Later.", 5)},
      {"until negative", refusal_until("-7"), refused("busy", "Later.", -7)},
      {"until largest", refusal_until("9223372036854775807"), refused("busy", "Later.", INT64_MAX)},
      {"until too large", refusal_until("9223372036854775808"), refused("busy", "Later.")},
      {"until a fraction", refusal_until("1.5"), refused("busy", "Later.")},
      {"until a text", refusal_until(R"("5")"), refused("busy", "Later.")},
  };
  for (const Case& c : cases) EXPECT_EQ(relay_reply_answer(c.outcome, c.name), c.answer) << c.what;
}

// The window store.

unsigned mode_of(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 0777;
}

std::int64_t kept_rows(const fs::path& folder) {
  auto store = open_window_store(folder);
  if (!store) return -1;
  return store_query_value<std::int64_t>(*store, "SELECT count(*) FROM answers").value_or(-1);
}

TEST(WindowStore, KeepsTheLastAnswerOfEachKeyPrivately) {
  TempFolder folder;
  EXPECT_EQ(read_kept_answer(folder.path(), "list_x {}"), std::nullopt);
  keep_answer(folder.path(), "list_x {}", json::array({1}));
  keep_answer(folder.path(), "list_x {}", {{"b", 2}, {"a", "é"}});
  keep_answer(folder.path(), "list_y {}", 3);
  EXPECT_EQ(read_kept_answer(folder.path(), "list_x {}"), json({{"a", "é"}, {"b", 2}}));
  EXPECT_EQ(read_kept_answer(folder.path(), "list_y {}"), json(3));
  EXPECT_EQ(kept_rows(folder.path()), 2);
  EXPECT_EQ(mode_of(folder.path() / "window.sqlite3"), 0600u);

  forget_window_store(folder.path());
  EXPECT_FALSE(fs::exists(folder.path() / "window.sqlite3"));
  EXPECT_EQ(read_kept_answer(folder.path(), "list_x {}"), std::nullopt);
  // A folder that is not there keeps nothing and fails nothing.
  keep_answer(folder.path() / "gone", "list_x {}", 1);
  EXPECT_EQ(read_kept_answer(folder.path() / "gone", "list_x {}"), std::nullopt);
}

TEST(WindowStore, TooLargeAnAnswerOrKeyIsNotKeptAndABrokenRowIsNone) {
  TempFolder folder;
  const std::string at_limit(kMaxKeptValueBytes - 2, 'v');  // with its quotes, exactly the limit
  keep_answer(folder.path(), "list_big {}", at_limit);
  keep_answer(folder.path(), "list_bigger {}", at_limit + "v");
  const std::string long_key = "list_x " + std::string(kMaxKeptKeyBytes, 'k');
  keep_answer(folder.path(), long_key, 1);
  EXPECT_EQ(read_kept_answer(folder.path(), "list_big {}"), json(at_limit));
  EXPECT_EQ(read_kept_answer(folder.path(), "list_bigger {}"), std::nullopt);
  EXPECT_EQ(kept_rows(folder.path()), 1);

  auto store = open_window_store(folder.path());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store_execute(*store, "INSERT INTO answers VALUES('list_torn {}', '{\"a\":', 1)"));
  EXPECT_EQ(read_kept_answer(folder.path(), "list_torn {}"), std::nullopt);
}

TEST(WindowStore, PastTheLimitTheOldestAnswersGo) {
  TempFolder folder;
  {
    auto store = open_window_store(folder.path());
    ASSERT_TRUE(store);
    auto writing = store_begin_immediate(*store);
    ASSERT_TRUE(writing);
    for (std::int64_t row = 0; row < kMaxKeptAnswers; ++row) {
      ASSERT_TRUE(store_execute(*store, "INSERT INTO answers VALUES(?1, '1', ?2)",
                                {"list_x " + std::to_string(row), row < 2 ? 1 : 2 + row}));
    }
    ASSERT_TRUE(store_commit(std::move(*writing)));
  }
  keep_answer(folder.path(), "list_x 0", 5);  // a kept key: nothing to prune
  EXPECT_EQ(kept_rows(folder.path()), kMaxKeptAnswers);
  keep_answer(folder.path(), "list_new", 6);
  EXPECT_EQ(kept_rows(folder.path()), kMaxKeptAnswers);
  // "list_x 0" was kept again just now; of the two oldest the other goes.
  EXPECT_EQ(read_kept_answer(folder.path(), "list_x 1"), std::nullopt);
  EXPECT_EQ(read_kept_answer(folder.path(), "list_x 0"), json(5));
  EXPECT_EQ(read_kept_answer(folder.path(), "list_new"), json(6));
}

// Relayed commands, over the fake.

class RelayTest : public CarriedAccountTest {
 protected:
  RelayTest() { test.service->events_following.reconnect = std::chrono::milliseconds(50); }

  // A first relayed command starts the events follower; once its stream is
  // open, every later request is a command's, and scripted replies answer
  // the commands they are meant for.
  void settle() {
    ASSERT_TRUE(run("list_notebooks"));
    ASSERT_TRUE(fake.relay().wait_for_event_streams(1, std::chrono::milliseconds(5000)));
  }

  std::size_t sent(std::string_view name) { return requests_to("POST", "/v1/notebook/" + std::string(name)).size(); }
  std::vector<json> network_events() { return events_of_kind("network"); }
};

TEST_F(RelayTest, ACarriedAccountsCommandsRunAtTheServiceWithItsSessionAndVersion) {
  // The account's store at the service holds a notebook of its own.
  TempFolder elsewhere;
  {
    TestService device;
    device.create_notebook("Up there");
    device.service.reset();
    fs::copy_file(device.folder.path() / "notebooks.sqlite3", elsewhere.path() / "notebooks.sqlite3");
  }
  fake.next_session_token("tok-ada-0123456789abcdef");
  sign_in_carried();
  fake.set_account_store(account(), elsewhere.path() / "notebooks.sqlite3");

  const json listed = answer_or_failure(run("list_notebooks", {{"commandId", "c1"}}));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["title"], "Up there");
  const auto requests = requests_to("POST", "/v1/notebook/list_notebooks");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("kelvra-version"), "0.1.7");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer tok-ada-0123456789abcdef");
  EXPECT_EQ(json::parse(requests[0].body), json({{"commandId", "c1"}}));

  // Writes go there too; the device's own store is left as it was.
  ASSERT_TRUE(run("create_notebook", {{"commandId", "make-1"}, {"title", "Second"}}));
  EXPECT_EQ(answer_or_failure(run("list_notebooks")).size(), 2u);
  {
    auto device_store = lock_notebook_store(*test.service);
    ASSERT_TRUE(device_store);
    EXPECT_EQ(store_query_value<std::int64_t>(device_store->connection(), "SELECT count(*) FROM notebooks"), 0);
  }
  // The device's own commands are answered here.
  EXPECT_EQ(answer_or_failure(run("account_status"))["signedIn"], true);
  EXPECT_EQ(sent("account_status"), 0u);
  EXPECT_TRUE(wait_for_requests_to("GET", "/v1/notebook/events", 1));
  EXPECT_EQ(requests_to("GET", "/v1/notebook/events")[0].header("authorization"), "Bearer tok-ada-0123456789abcdef");
}

TEST_F(RelayTest, AKeptAnswerAnswersWhileTheServiceIsOutOfReachAndEachChangeIsOneEvent) {
  sign_in_carried();
  settle();
  ASSERT_TRUE(run("create_notebook", {{"commandId", "make-1"}, {"title", "Kept"}}));
  const json listed = answer_or_failure(run("list_notebooks", {{"commandId", "first"}}));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(network_events().empty());

  fake.set_offline(true);
  // Another command id, the same read: the kept answer.
  EXPECT_EQ(answer_or_failure(run("list_notebooks", {{"commandId", "second"}})), listed);
  EXPECT_EQ(network_events(), std::vector<json>({{{"kind", "network"}, {"online", false}}}));
  EXPECT_EQ(answer_or_failure(run("list_notebooks")), listed);
  expect_command_error(run("list_notebooks", {{"other", 1}}), "offline", kOffline);
  expect_command_error(run("rename_notebook", {{"commandId", "r"}}), "offline", kOffline);
  EXPECT_EQ(network_events().size(), 1u);

  fake.set_offline(false);
  EXPECT_TRUE(run("list_notebooks"));
  EXPECT_TRUE(run("list_notebooks"));
  EXPECT_EQ(network_events(),
            std::vector<json>({{{"kind", "network"}, {"online", false}}, {{"kind", "network"}, {"online", true}}}));
}

TEST_F(RelayTest, AnAnswerOfAnotherShapeIsTheServicesFailureAndIsNeverKept) {
  sign_in_carried();
  settle();
  const json created = answer_or_failure(run("create_notebook", {{"commandId", "shape-1"}, {"title", "Kept"}}));
  const std::string notebook = created["notebook"]["id"].get<std::string>();
  // The service's own answers are read as the commands' own.
  const json written = answer_or_failure(run("write_page", {{"commandId", "shape-2"},
                                                            {"notebookId", notebook},
                                                            {"expectedRevision", created["notebook"]["revision"]},
                                                            {"payload", {{"lines", {"x = 1"}}}}}));
  EXPECT_TRUE(written.contains("exercises")) << written.dump();
  const json listed = answer_or_failure(run("list_notebooks"));
  ASSERT_EQ(listed.size(), 1u);

  struct Case {
    std::string name;
    json args;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"list_notebooks", json::object(), R"({"ok":true,"value":42})"},
      {"list_notebooks", json::object(), R"({"ok":true})"},
      {"create_notebook", {{"commandId", "shape-3"}, {"title", "No"}}, R"({"ok":true})"},
      {"write_page", {{"commandId", "shape-4"}, {"notebookId", notebook}}, R"({"ok":true})"},
      {"write_page", {{"commandId", "shape-5"}, {"notebookId", notebook}}, R"({"ok":true,"value":null})"},
      // A notebook change that says what it changed to, but not what changed.
      {"rename_notebook",
       {{"commandId", "shape-6"}, {"notebookId", notebook}, {"payload", {{"title", "No"}}}},
       json{{"ok", true}, {"value", {{"kind", "notebookMutation"}, {"notebook", created["notebook"]}}}}.dump()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.reply);
    fake.script(fake_reply(200, c.reply));
    expect_command_error(run(c.name, c.args), "service", kServiceMessage);
  }
  // Offline, the list kept is the last one that was read as a list.
  fake.set_offline(true);
  EXPECT_EQ(answer_or_failure(run("list_notebooks")), listed);
}

TEST_F(RelayTest, AHandReadingIsNeverKept) {
  sign_in_carried();
  settle();
  fake.script(fake_reply(200, R"({"ok":true,"value":{"text":"x=1"}})"));
  EXPECT_EQ(answer_or_failure(run("read_hand", {{"strokes", json::array()}})), json({{"text", "x=1"}}));
  fake.set_offline(true);
  expect_command_error(run("read_hand", {{"strokes", json::array()}}), "offline", kOffline);
  auto store = open_window_store(folder());
  ASSERT_TRUE(store);
  EXPECT_EQ(store_query_value<std::int64_t>(*store, "SELECT count(*) FROM answers WHERE key LIKE 'read_hand%'"), 0);
}

TEST_F(RelayTest, ARefusedSessionSignsTheDeviceOutAndOtherRefusalsDoNot) {
  struct Case {
    std::string what;
    std::function<void(testing::ProductServiceFake&, const std::string&)> refuse;
    std::string code;
    bool signed_out;
  };
  const std::vector<Case> cases = {
      {"sessions ended", [](auto& fake, const auto& id) { fake.end_sessions(id); }, "signed_out", true},
      {"device let go", [](auto& fake, const auto& id) { fake.let_go_device(id); }, "signed_out", true},
      {"account closed", [](auto& fake, const auto& id) { fake.close_account(id); }, "signed_out", true},
      {"another 401", [](auto& fake, const auto&) { fake.script(fake_reply(401, R"({"error":"other"})")); }, "service",
       false},
      {"a 403 of another kind", [](auto& fake, const auto&) { fake.script(fake_reply(403, R"({"error":"x"})")); },
       "service", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new account each time: the one before may be signed out.
    const std::string to = "case" + std::to_string(&c - cases.data()) + "@example.org";
    sign_in(to);
    mark_carried(to);
    settle();
    c.refuse(fake, account(to));
    const CommandAnswer answer = run("rename_notebook", {{"commandId", "r"}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().code, c.code);
    EXPECT_EQ(answer.error().message, c.signed_out ? kSignedOut : kServiceMessage);
    EXPECT_EQ(answer_or_failure(run("account_status"))["signedIn"], !c.signed_out);
  }
}

TEST_F(RelayTest, SigningOutForgetsTheKeptAnswers) {
  sign_in_carried();
  ASSERT_TRUE(run("list_notebooks"));
  ASSERT_TRUE(fs::exists(folder() / "window.sqlite3"));
  EXPECT_TRUE(run("account_sign_out"));
  EXPECT_FALSE(fs::exists(folder() / "window.sqlite3"));
  EXPECT_EQ(answer_or_failure(run("account_status"))["signedIn"], false);
  expect_command_error(run("list_notebooks"), "signed_out", kSignedOut);
  EXPECT_EQ(sent("list_notebooks"), 1u);
}

TEST_F(RelayTest, ANameThatCannotGoIntoAPathSendsNothing) {
  sign_in_carried();
  settle();
  const std::size_t before = fake.requests().size();
  for (const std::string& name :
       std::vector<std::string>{"List_notebooks", "read_page/../x", "list notebooks", std::string(65, 'a')}) {
    expect_command_error(run(name), "unknown_command", "This notebook command is unavailable.");
  }
  EXPECT_EQ(fake.requests().size(), before);
}

TEST_F(RelayTest, AReadRefusedAsSignedOutDuringACarryUpRunsOnceMore) {
  const std::string signed_out = R"({"ok":false,"error":{"code":"signed_out","message":"Not yet."}})";
  const std::string busy = R"({"ok":false,"error":{"code":"storage_unavailable","message":"Busy."}})";
  struct Case {
    std::string what;
    std::string name;
    bool carrying;
    std::vector<std::string> replies;  // scripted, in order; the fake's own answer after them
    std::size_t runs;
    std::string code;  // empty: a value
  };
  const std::vector<Case> cases = {
      {"a read", "list_notebooks", true, {signed_out}, 2, ""},
      {"a read refused twice", "list_notebooks", true, {signed_out, signed_out}, 2, "signed_out"},
      {"another refusal", "list_notebooks", true, {busy}, 1, "storage_unavailable"},
      {"not a read", "rename_notebook", true, {signed_out}, 1, "signed_out"},
      {"no carry-up", "list_notebooks", false, {signed_out}, 1, "signed_out"},
  };
  sign_in_carried();
  settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = sent(c.name);
    for (const std::string& reply : c.replies) fake.script(fake_reply(200, reply));
    test.service->carry_running.store(c.carrying);
    const json args = {{"commandId", "same"}, {"limit", 3}};
    const CommandAnswer answer = run(c.name, args);
    test.service->carry_running.store(false);
    EXPECT_EQ(answer ? std::string() : answer.error().code, c.code);
    const auto requests = requests_to("POST", "/v1/notebook/" + c.name);
    ASSERT_EQ(requests.size() - before, c.runs);
    for (std::size_t sent_at = before; sent_at < requests.size(); ++sent_at) {
      EXPECT_EQ(json::parse(requests[sent_at].body), args);
    }
  }
}

TEST_F(RelayTest, ARelayedListOfMarkingsRecordsTheAccountsPageCount) {
  sign_in_carried();
  settle();
  const auto pages = [&] {
    const json listed = answer_or_failure(run("account_list"));
    return listed["accounts"].empty() ? json() : listed["accounts"][0]["pages"];
  };
  const std::vector<std::pair<std::string, json>> cases = {
      {R"({"ok":true,"value":[{},{},{}]})", 3},
      {R"({"ok":false,"error":{"code":"x","message":"m"}})", 3},
      {R"({"ok":true,"value":{"markings":[1]}})", 0},
  };
  for (const auto& [reply, count] : cases) {
    fake.script(fake_reply(200, reply));
    (void)run("list_page_markings", {{"notebookId", "n"}});
    EXPECT_EQ(pages(), count) << reply;
  }
}

json pen_stroke(const std::string& id) {
  return {{"id", id},
          {"surface", {{"width", 100}, {"height", 80}}},
          {"pointerType", "pen"},
          {"samples", {{{"x", 1}, {"y", 2}, {"elapsedMs", 0}, {"pressure", 0.5}}}}};
}

TEST_F(RelayTest, AnInkEditThatNamesOnlyItsChangeGoesWithItsWholeActiveList) {
  sign_in_carried();
  settle();
  const json created = answer_or_failure(run("create_notebook", {{"commandId", "ink-book"}, {"title", "Ink"}}));
  const std::string notebook = created["notebook"]["id"].get<std::string>();
  std::int64_t revision = created["notebook"]["revision"].get<std::int64_t>();
  int commands = 0;
  const auto edit = [&](json payload) {
    const CommandAnswer answer = run("apply_ink_edit", {{"commandId", "ink-" + std::to_string(++commands)},
                                                        {"notebookId", notebook},
                                                        {"expectedRevision", revision},
                                                        {"payload", std::move(payload)}});
    if (answer) revision = (*answer)["notebook"]["revision"].get<std::int64_t>();
    return answer;
  };
  struct Case {
    std::string what;
    json payload;
    json sent;  // the payload as the service received it
  };
  const std::vector<Case> cases = {
      {"a first stroke", {{"addStroke", pen_stroke("s1")}}, {{"addStroke", pen_stroke("s1")}, {"activeStrokeIds", {"s1"}}}},
      {"a second", {{"addStroke", pen_stroke("s2")}}, {{"addStroke", pen_stroke("s2")}, {"activeStrokeIds", {"s1", "s2"}}}},
      {"an erasure, with an id that is not active", {{"removeStrokeIds", {"s1", "gone"}}}, {{"activeStrokeIds", {"s2"}}}},
      {"an erased stroke put back", {{"addStroke", pen_stroke("s1")}},
       {{"addStroke", pen_stroke("s1")}, {"activeStrokeIds", {"s2", "s1"}}}},
      {"a whole list", {{"activeStrokeIds", {"s1"}}}, {{"activeStrokeIds", {"s1"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandAnswer answer = edit(c.payload);
    ASSERT_TRUE(answer) << answer.error().code << ": " << answer.error().message;
    const auto sent_edits = requests_to("POST", "/v1/notebook/apply_ink_edit");
    ASSERT_FALSE(sent_edits.empty());
    EXPECT_EQ(json::parse(sent_edits.back().body)["payload"], c.sent);
  }
  const json opened = answer_or_failure(run("open_notebook", {{"notebookId", notebook}}));
  EXPECT_EQ(opened["sourceRevision"]["activeStrokeIds"], json({"s1"}));

  // A change that does not read is refused here in the store's words, and
  // nothing goes.
  const std::size_t sent_before = sent("apply_ink_edit");
  const CommandAnswer twice = edit({{"removeStrokeIds", {"s1", "s1"}}});
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "A stroke can only appear once.");
  expect_command_error(edit({{"addStroke", {{"id", 7}}}}), "invalid_data",
                       "The notebook command or stored record is invalid.");
  EXPECT_EQ(sent("apply_ink_edit"), sent_before);

  // Out of reach, the edit is refused as the service's absence.
  fake.set_offline(true);
  expect_command_error(edit({{"addStroke", pen_stroke("s3")}}), "offline", kOffline);
  fake.set_offline(false);

  // A device whose pages are its own stores the same edit as a change only.
  TestService local;
  const std::string own = local.create_notebook();
  ASSERT_TRUE(local.run("apply_ink_edit", local.edit(own, {{"addStroke", pen_stroke("s1")}})));
  ASSERT_TRUE(local.run("apply_ink_edit", local.edit(own, {{"addStroke", pen_stroke("s2")}})));
  const json stored = json::parse(
      local.query_text(own, "SELECT data FROM sources WHERE notebook_id=?1 ORDER BY ordinal DESC LIMIT 1"));
  EXPECT_EQ(stored.value("addedStrokeIds", json()), json({"s2"}));
  EXPECT_FALSE(stored.contains("activeStrokeIds"));
}

// How long a relayed page reading may take before the test gives up on it.
constexpr auto kReadingWait = std::chrono::seconds(20);

TEST_F(RelayTest, ACarriedAccountsPhotographIsReadByTheServicesReaderWithTheServicesKeys) {
  testing::FakeHttpServer reader;
  reader.respond(testing::fake_reply(200, json({{"text", "x = 1"},
                                                {"line_data", json::array({{{"type", "text"}, {"text", "x = 1"}}})},
                                                {"confidence", 0.9}})
                                              .dump()));
  // This device has page-reading keys of its own: a carried account's pages
  // are read at its service all the same.
  ProviderSettings device = testing::loopback_provider_settings(reader);
  device.mathpix_application_id = "device-id";
  device.mathpix_application_key = "device-key";
  test.service->providers = std::move(device);

  struct Case {
    std::string what;
    bool service_reads;
  };
  // A service's reader cannot be taken away again: the case without one
  // comes first.
  const std::vector<Case> cases = {{"a service without a page reader", false}, {"a service that reads pages", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.service_reads) fake.relay().set_page_reader(reader.url());
    const std::string tag = std::to_string(&c - cases.data());
    const std::string to = "reads" + tag + "@example.org";
    sign_in(to);
    mark_carried(to);
    settle();
    const std::size_t asked_before = reader.requests().size();

    const json created =
        answer_or_failure(run("create_notebook", {{"commandId", "page-" + tag}, {"title", "Photographed"}}));
    const std::string notebook = created["notebook"]["id"].get<std::string>();
    const std::string token = testing::stage_photograph(test, notebook, "photo", testing::seeded_photograph(3));
    const json finished = answer_or_failure(run(
        "finish_page_import", {{"commandId", "finish-" + tag},
                               {"notebookId", notebook},
                               {"expectedRevision", created["notebook"]["revision"]},
                               {"payload", {{"importId", "photo"}, {"publicationToken", token}}}}));
    const std::string version = finished["changes"]["pages"]["entries"].back()["pageVersionId"].get<std::string>();
    const CommandAnswer admitted = run("extract_pages", {{"commandId", "read-" + tag},
                                                         {"notebookId", notebook},
                                                         {"expectedRevision", finished["notebook"]["revision"]},
                                                         {"payload", {{"pageVersionIds", {version}}}}});
    if (!c.service_reads) {
      ASSERT_FALSE(admitted);
      EXPECT_EQ(admitted.error().code, "image_recognition_unavailable");
      EXPECT_EQ(reader.requests().size(), asked_before);
      continue;
    }
    ASSERT_TRUE(admitted) << admitted.error().code;
    std::string status;
    for (auto waited = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - waited < kReadingWait;) {
      const json listed =
          answer_or_failure(run("list_page_extractions", {{"notebookId", notebook}, {"pageVersionId", version}}));
      status = listed["attempts"].empty() ? "" : listed["attempts"][0].value("status", "");
      if (status != "queued" && status != "pending") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(status, "complete");
    const auto asked = reader.requests();
    ASSERT_EQ(asked.size(), asked_before + 1);
    EXPECT_EQ(asked.back().header("app_id"), testing::kFakeServiceMathpixId);
    EXPECT_EQ(asked.back().header("app_key"), testing::kFakeServiceMathpixKey);
    // The device read nothing of its own.
    auto device_store = lock_notebook_store(*test.service);
    ASSERT_TRUE(device_store);
    EXPECT_EQ(store_query_value<std::int64_t>(device_store->connection(), "SELECT count(*) FROM page_extraction_jobs"),
              0);
  }
}

}  // namespace
}  // namespace kelvra::app::relay_test
