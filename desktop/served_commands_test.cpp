// Every command name of the program, sent as the pages send it to the real
// shell behind the loopback host: a served name reaches its command, every
// other name is refused as not found; and every served command that no walk
// of its own drives through the host answers a valid call with success.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/providers/provider_settings.h"
#include "app/service/notebook_service.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/image_fixtures.h"
#include "app/testing/provider_test_settings.h"
#include "core/testing/source_folders.h"
#include "core/text/sha256.h"
#include "desktop/notebook_runtime.h"
#include "desktop/shell.h"
#include "desktop/testing/shell_on_loopback.h"

namespace kelvra::desktop::served_commands_test {
namespace {

// Names no command has, each near a served one: a misspelling, a prefix of
// a served name, a served name's family word alone. Each must be answered
// as not found, never reach a command.
constexpr std::string_view kNamesNeverServed[] = {
    "account_live_start", "copy_open", "copy_", "account_", "list", "read_nothing_served", "geometry_",
    "accept_integers", "set_integer_value", "open_notebooks", "mark_line",
};

// The one command that ends the host when it is served: it is sent last.
constexpr std::string_view kServedWalkClosingCommand = "finish_close";

TEST(ServedCommandsTest, EveryServedNameAndNoOtherIsAnsweredOverTheLoopbackHost) {
  const auto served_names = dispatched_command_names();
  const std::set<std::string_view> served(served_names.begin(), served_names.end());
  EXPECT_EQ(served.size(), served_names.size()) << "a name is dispatched twice";
  // The shell's own commands are always there.
  for (const std::string_view name : {"startup_status", "finish_close", "retry_open_store", "list_notebooks"}) {
    EXPECT_TRUE(served.contains(name)) << name;
  }
  std::vector<std::string_view> walk(served_names.begin(), served_names.end());
  for (const std::string_view name : kNamesNeverServed) {
    EXPECT_FALSE(served.contains(name)) << name;
    walk.push_back(name);
  }

  testing::ShellOnLoopback program;
  for (const auto name : walk) {
    if (name == kServedWalkClosingCommand) continue;
    SCOPED_TRACE(std::string(name));
    const testing::LoopbackReply reply = program.post_command(name);
    ASSERT_TRUE(reply.answered);
    const std::string not_found = nlohmann::json(unknown_command_text(name)).dump();
    if (served.contains(name)) {
      EXPECT_NE(reply.body, not_found);
      // An answer or the command's own refusal, as JSON.
      EXPECT_TRUE(nlohmann::json::accept(reply.body)) << reply.body;
    } else {
      EXPECT_EQ(reply.status, 400u);
      EXPECT_EQ(reply.body, not_found);
    }
  }

  // Releasing the close ends the program: the command reached the shell.
  ASSERT_TRUE(served.contains(kServedWalkClosingCommand));
  const testing::LoopbackReply closing = program.post_command(kServedWalkClosingCommand);
  if (closing.answered) {
    EXPECT_EQ(closing.body, "null");
  }
  EXPECT_EQ(program.wait_for_exit(), 0);
}

TEST(ServedCommandsTest, ABodyTheReaderRefusesIsAnInvalidRequestWithItsSentenceOnEveryCommandThatReadsOne) {
  using nlohmann::json;
  const std::string deep = std::string(127, '[') + std::string(127, ']');
  const std::vector<std::string> bodies = {
      R"({"args":{"limit":1e400}})",
      R"({"args":{"limit":)" + std::string(400, '7') + "}}",
      R"({"args":{"limit":NaN}})",
      R"({"args":{"limit":Infinity}})",
      R"({"args":{"limit":+1}})",
      R"({"args":{"limit":007}})",
      "{\"args\":{\"title\":\"\xc3\x28\"}}",
      R"({"args":{"title":"\ud800"}})",
      R"({"args":)" + deep + "}",
      "not JSON",
  };
  // The synchronous commands that read no arguments answer as they would.
  const std::set<std::string_view> reading_nothing = {"finish_close", "startup_status", "copy_opened",
                                                      "update_apply", "update_status",  "update_fetch"};
  testing::ShellOnLoopback program;
  const auto names = dispatched_command_names();
  for (const std::string_view name : names) {
    if (reading_nothing.contains(name)) continue;
    for (const std::string& body : bodies) {
      SCOPED_TRACE(std::string(name) + " " + body.substr(0, 40));
      const testing::LoopbackReply reply = program.post_command(name, body);
      ASSERT_TRUE(reply.answered);
      EXPECT_EQ(reply.status, 400u);
      ASSERT_TRUE(json::accept(reply.body)) << reply.body;
      const json answer = json::parse(reply.body);
      EXPECT_EQ(answer.value("code", ""), "invalid_request") << reply.body;
      const std::string sentence =
          "command " + std::string(name) + " expected a value for key args but the IPC call used a bytes payload";
      EXPECT_EQ(answer.value("message", ""), sentence);
    }
  }
}

// Served commands whose success through the loopback host is shown by a test
// of its own: the closing command of the walk above, and the end-to-end
// walks, which alone have the chat fake that the tutor's answers and a
// checked guide's steps and cases need. A link opened over the host would
// start the desktop's opener, so that command is shown succeeding through
// the shell with a recording host instead. Each is listed with a test
// source of the tree (a file of GoogleTest cases or an end-to-end walk) that
// calls it, which a test below holds it to, so that no name is listed here
// without a test behind it.
struct ShownElsewhere {
  std::string_view name;
  std::string_view test;
};

constexpr ShownElsewhere kServedCommandsShownElsewhere[] = {
    {"finish_close", "desktop/shell_test.cpp"},
    {"open_external_link", "desktop/shell_test.cpp"},
    {"list_notebooks", "app/service/account_commands_test.cpp"},
    {"open_notebook", "app/service/notebook_reads_test.cpp"},
    {"accept_expression", "app/store/math_revisions_test.cpp"},
    {"list_working_steps", "e2e/working.e2e.mjs"},
    {"read_working_step", "app/commands/math_item_arms_test.cpp"},
    {"append_working_step", "app/foundation/counting/commands_test.cpp"},
    {"mark_lines", "app/marking/mark_lines_test.cpp"},
    {"book_work", "app/commands/book_work_test.cpp"},
    {"global_tutor_activity", "app/service/tutor_activity_test.cpp"},
    {"ask_tutor", "app/commands/tutor_requests_test.cpp"},
    {"continue_tutor", "app/store/requests_test.cpp"},
    {"apply_guided_case", "app/commands/data_guides_test.cpp"},
    {"set_guide_view", "app/store/requests_test.cpp"},
    {"adopt_page_extraction", "app/store/page_reading_commands_test.cpp"},
    // Marked from a finished reading, which only an extraction job makes.
    {"mark_page", "app/marking/page_marking_commands_test.cpp"},
    // Exports, shown with their files in Downloads by the export tests.
    {"save_export_notebook", "desktop/export_test.cpp"},
    {"cancel_export_notebook", "desktop/export_test.cpp"},
    // Copies of the whole store, made, received and restored through the
    // service by their own tests.
    {"copy_sizes", "app/service/copy_commands_test.cpp"},
    {"copy_make", "app/service/copy_fetch_test.cpp"},
    {"copy_cancel", "app/service/copy_commands_test.cpp"},
    {"copy_kept", "app/service/copy_commands_test.cpp"},
    {"copy_receive", "app/service/copy_commands_test.cpp"},
    {"copy_read", "app/service/copy_commands_test.cpp"},
    {"copy_restore", "app/service/copy_commands_test.cpp"},
    // Handing a made copy, shown landing in the download folder over the
    // host by the tests of its own.
    {"copy_hand", "desktop/copy_hand_test.cpp"},
    // A voice clip comes from the media folder or the product's service,
    // which this host has neither of; shown by the tests of its own.
    {"voice_clip", "app/service/teaching_commands_test.cpp"},
    // The connected algebra workspace: a group connected, read, reviewed,
    // given values, systems, branched and undone through the service by the
    // tests of its own.
    {"read_algebra_scope", "app/service/connected_commands_test.cpp"},
    {"read_algebra_system", "app/service/connected_commands_test.cpp"},
    {"review_algebra_scope", "app/service/connected_commands_test.cpp"},
    {"review_algebra_system", "app/service/connected_commands_test.cpp"},
    {"accept_algebra_scope", "app/service/connected_commands_test.cpp"},
    {"set_algebra_context", "app/foundation/connected/commands_test.cpp"},
    {"accept_algebra_system", "app/foundation/connected/commands_test.cpp"},
    {"remove_algebra_system", "app/foundation/connected/commands_test.cpp"},
    {"branch_algebra_scope", "app/service/connected_commands_test.cpp"},
    // Functions and constructions, reviewed, accepted, moved, trimmed, read,
    // previewed and branched through the service and over the host by the
    // tests of their own.
    {"review_function_specification", "app/service/geometry_commands_test.cpp"},
    {"accept_function_specification", "app/foundation/geometry/commands_test.cpp"},
    {"review_geometry_construction", "app/service/geometry_commands_test.cpp"},
    {"accept_geometry_construction", "app/service/geometry_commands_test.cpp"},
    {"set_geometry_inputs", "app/service/geometry_computation_test.cpp"},
    {"remove_geometry_object", "app/service/geometry_commands_test.cpp"},
    {"read_geometry_construction", "app/service/geometry_computation_test.cpp"},
    {"preview_geometry_inputs", "app/service/geometry_computation_test.cpp"},
    {"branch_geometry_construction", "app/service/geometry_computation_test.cpp"},
    // Arguments made, proved line by line, checked, read and given models
    // through the service by the tests of their own.
    {"create_logic_proof", "desktop/guide_commands_test.cpp"},
    {"edit_logic_proof", "app/foundation/logic/commands_test.cpp"},
    {"remove_logic_proof", "app/foundation/logic/commands_test.cpp"},
    {"read_logic_proof", "desktop/guide_commands_test.cpp"},
    {"check_logic_proof", "app/service/logic_computation_test.cpp"},
    {"save_logic_model", "app/service/logic_computation_test.cpp"},
    {"read_logic_model", "app/service/logic_computation_test.cpp"},
    {"list_logic_models", "app/service/logic_computation_test.cpp"},
    // Numbers items and sequences, reviewed, accepted, computed, given
    // values, kept in Working and branched through the service by the tests
    // of their own, and walked in the window end to end.
    {"review_integer", "app/service/integers_commands_test.cpp"},
    {"accept_integer", "app/foundation/integers/commands_test.cpp"},
    {"set_integer_values", "app/foundation/integers/commands_test.cpp"},
    {"branch_integer", "app/foundation/integers/commands_test.cpp"},
    {"read_integer_view", "e2e/integers_sequences.e2e.mjs"},
    {"review_sequence", "app/service/sequences_commands_test.cpp"},
    {"accept_sequence", "app/foundation/sequences/commands_test.cpp"},
    {"set_sequence_parameters", "app/foundation/sequences/commands_test.cpp"},
    {"branch_sequence", "app/foundation/sequences/commands_test.cpp"},
    {"read_sequence_view", "app/service/integers_commands_test.cpp"},
    // Counting items, reviewed, accepted, given values, branched and read
    // through the service by the tests of their own, and walked in the
    // window end to end.
    {"review_counting", "app/service/counting_commands_test.cpp"},
    {"accept_counting", "app/foundation/counting/commands_test.cpp"},
    {"set_counting_parameters", "app/foundation/counting/commands_test.cpp"},
    {"branch_counting", "app/foundation/counting/commands_test.cpp"},
    {"read_counting_view", "app/service/counting_commands_test.cpp"},
    // Trial runs started, stopped, stored, listed and read through the
    // service by the tests of their own.
    {"start_probability_trials", "app/service/probability_trials_test.cpp"},
    {"list_probability_runs", "e2e/probability.e2e.mjs"},
    {"read_probability_run", "app/service/probability_trials_test.cpp"},
    // Probability items, reviewed, accepted, copied, given values, kept in
    // Working, branched and read through the service by the tests of their
    // own.
    {"review_probability", "app/service/probability_commands_test.cpp"},
    {"accept_probability", "app/foundation/probability/commands_test.cpp"},
    {"set_probability_inputs", "app/foundation/probability/commands_test.cpp"},
    {"branch_probability", "app/foundation/probability/commands_test.cpp"},
    {"read_probability_view", "app/service/probability_commands_test.cpp"},
    {"prepare_probability_copy", "app/service/probability_commands_test.cpp"},
    // Data items' rows and cells read, a trial run proposed as data and a
    // column proposed as a probability model, through the service by the
    // tests of their own.
    {"read_data_rows", "app/service/data_commands_test.cpp"},
    {"read_data_cell_origin", "app/foundation/data/reads_test.cpp"},
    {"prepare_trial_data", "app/service/data_commands_test.cpp"},
    {"prepare_empirical_probability", "app/service/data_commands_test.cpp"},
    // A table reviewed and captured, and the dataset commands on the item
    // edit path, by the data service's tests and the data walk.
    {"review_data", "app/service/data_commands_test.cpp"},
    {"accept_data", "app/foundation/data/commands_test.cpp"},
    {"branch_data", "app/service/data_commands_test.cpp"},
    {"edit_data_rows", "app/service/data_commands_test.cpp"},
    {"append_data_import", "app/foundation/data/append_test.cpp"},
    // A download and an install need an offer, which only the release
    // build's check records: shown by the updater's tests with the fake.
    {"update_fetch", "desktop/updates/update_commands_test.cpp"},
    {"update_apply", "desktop/updates/update_commands_test.cpp"},
};

using nlohmann::json;

// Whether the call that opens at `open` ('(') is one that runs a command:
// its function's name has a word of running or sending a command in it
// (`test.run`, `apply_counting`, `run_data_command`, `shell.call`,
// `post_command`, `ipc`, `invoke`, a family's `edit_logic_document`),
// split at "_" and at a capital, but a check of the test's own
// (`EXPECT_EQ`, `expect_command_error`), which runs nothing.
bool opens_a_command_call(const std::string& code, std::size_t open) {
  std::size_t end = open;
  while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])) != 0) --end;
  std::size_t begin = end;
  while (begin > 0 && (std::isalnum(static_cast<unsigned char>(code[begin - 1])) != 0 || code[begin - 1] == '_')) {
    --begin;
  }
  std::vector<std::string> words(1);
  for (std::size_t at = begin; at < end; ++at) {
    const char c = code[at];
    if (c == '_' || (std::isupper(static_cast<unsigned char>(c)) != 0 && at > begin &&
                     std::islower(static_cast<unsigned char>(code[at - 1])) != 0)) {
      words.emplace_back();
    }
    if (c != '_') words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::erase(words, std::string());
  if (words.empty() || words.front() == "expect" || words.front() == "assert") return false;
  static constexpr std::string_view kRunning[] = {"run", "apply", "call", "command", "dispatch",
                                                  "ipc", "invoke", "post", "edit"};
  return std::ranges::any_of(words, [](const std::string& word) {
    return std::ranges::find(kRunning, word) != std::end(kRunning);
  });
}

// Where the innermost bracket open at `at` opens, and which it is; none
// when nothing is open.
std::optional<std::size_t> innermost_open(const std::string& code, std::size_t at) {
  int depth = 0;
  for (std::size_t index = at; index > 0; --index) {
    const char c = code[index - 1];
    if (c == ')' || c == ']' || c == '}') {
      ++depth;
    } else if (c == '(' || c == '[' || c == '{') {
      if (depth == 0) return index - 1;
      --depth;
    }
  }
  return std::nullopt;
}

// Whether `source` calls the command `name` outside its comments: the name
// given as a string to a call that runs a command (`run("name", ...)`,
// `apply(notebook, 'name')`, `shell.call(\n "name")`), posted to the host
// (`/ipc/name`), or the command's own function called by its name. A name
// that is only compared, kept, listed in a braced list or a table row, or
// given to a check calls nothing.
bool source_calls(const std::string& source, std::string_view name) {
  std::istringstream lines(source);
  std::string code;
  for (std::string line; std::getline(lines, line);) code += line.substr(0, line.find("//")) + "\n";
  if (code.find("/ipc/" + std::string(name)) != std::string::npos) return true;
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  const std::string function = std::string(name) + "(";
  for (std::size_t at = code.find(function); at != std::string::npos; at = code.find(function, at + 1)) {
    if (at == 0 || !word(code[at - 1])) return true;
  }
  for (const char quote : {'"', '\''}) {
    const std::string quoted = quote + std::string(name) + quote;
    for (std::size_t at = code.find(quoted); at != std::string::npos; at = code.find(quoted, at + 1)) {
      const std::optional<std::size_t> open = innermost_open(code, at);
      if (open && code[*open] == '(' && opens_a_command_call(code, *open)) return true;
    }
  }
  return false;
}

TEST(ServedCommandsTest, EachCommandShownElsewhereIsCalledByTheTestItNames) {
  const std::pair<std::string_view, std::string_view> calls[] = {
      {"  auto made = test.run(\"copy_make\", args);", "copy_make"},
      {"  auto made = account.run(\n      \"copy_make\", {{\"id\", id}});", "copy_make"},
      {"  auto change = apply_counting(notebook, \"accept_counting\", payload);", "accept_counting"},
      {"  expect_command_error(test.run(\"mark_lines\", args), code);", "mark_lines"},
      {"  const json saved = shell.call(\"save_export_notebook\", {{\"exportId\", id}});", "save_export_notebook"},
      {"  const listed = await ipc(page, token, 'list_probability_runs', {});", "list_probability_runs"},
      {"  await page.evaluate(() => fetch('/ipc/copy_read'));", "copy_read"},
      {"  EXPECT_EQ(update_apply(*service, {}).error().code, x);", "update_apply"},
  };
  for (const auto& [source, name] : calls) EXPECT_TRUE(source_calls(std::string(source), name)) << source;
  const std::pair<std::string_view, std::string_view> no_calls[] = {
      {"  // test.run(\"copy_make\", args);", "copy_make"},
      {"  const std::string_view listed = \"copy_make\";", "copy_make"},
      {"  EXPECT_NE(std::string(\"x\"), \"copy_kept\");", "copy_kept"},
      {"  EXPECT_TRUE(names.contains(\"copy_kept\"));", "copy_kept"},
      {"  expect_command_error(answer, \"copy_kept\");", "copy_kept"},
      {"  for (const char* name : {\"read_a\", \"read_b\"}) {", "read_b"},
      {"  const Case cases[] = {{\"copy_kept\", json::object()}};", "copy_kept"},
      {"  const json names = json::array({\"copy_kept\"});", "copy_kept"},
      {"  begin_update_apply(state);", "update_apply"},
  };
  for (const auto& [source, name] : no_calls) EXPECT_FALSE(source_calls(std::string(source), name)) << source;

  for (const ShownElsewhere& shown : kServedCommandsShownElsewhere) {
    SCOPED_TRACE(std::string(shown.name) + " in " + std::string(shown.test));
    std::ifstream file(core::test_support::source_folder(shown.test));
    ASSERT_TRUE(file) << "no such test source";
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_TRUE(source_calls(text.str(), shown.name)) << "the test named does not call the command";
  }
}

// One notebook driven over the loopback host as a page drives it: each call
// must succeed, and each edit is made at the revision the last one left.
class ServedNotebook {
 public:
  explicit ServedNotebook(testing::ShellOnLoopback& program) : program_(program) {}

  // The answer of a call that succeeded; a discarded value, with a failure,
  // otherwise. Answers are read with `at`, so a missing member fails the
  // test rather than the program.
  json call(std::string_view name, const json& args) {
    const testing::LoopbackReply reply = program_.post_command(name, json{{"args", args}}.dump());
    EXPECT_TRUE(reply.answered) << name;
    EXPECT_EQ(reply.status, 200u) << name << " " << args.dump() << ": " << reply.body;
    if (reply.status != 200u || !json::accept(reply.body)) return json(json::value_t::discarded);
    json answer = json::parse(reply.body);
    const json* mutation = answer.is_object() && answer.contains("admission") ? &answer["admission"] : &answer;
    if (mutation->is_object() && mutation->contains("notebook")) {
      revision = mutation->at("notebook").at("revision").get<std::int64_t>();
    }
    return answer;
  }

  // The envelope of an edit of this notebook.
  json edit(json payload) {
    return {{"commandId", "served-" + std::to_string(++commands_)},
            {"notebookId", id},
            {"expectedRevision", revision},
            {"payload", std::move(payload)}};
  }

  // Waits for the tutor request running in the background to end (without
  // a configured provider it soon fails) and takes up the revision its end
  // left.
  void wait_until_idle() {
    for (int i = 0; i < 500; ++i) {
      if (call("global_tutor_activity", json::object()).is_null()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(call("global_tutor_activity", json::object()).is_null()) << "a tutor request still runs";
    call("open_notebook", with_id(json::object()));
  }

  json with_id(json args) const {
    args["notebookId"] = id;
    return args;
  }

  std::string id;
  std::int64_t revision = 0;

 private:
  testing::ShellOnLoopback& program_;
  int commands_ = 0;
};

json rational(std::string_view numerator) { return {{"numerator", numerator}, {"denominator", "1"}}; }

// A small photograph the intake accepts, with what a begin and its one
// chunk declare of it.
struct ServedPhotograph {
  app::testing::ImageBytes bytes = app::testing::jpeg_of(
      app::RgbImage{32, 24, std::vector<std::uint8_t>(32 * 24 * 3, 120)});
  std::string sha256 = core::sha256_hex(std::span<const std::uint8_t>(bytes));

  json begin(std::string_view import_id) const {
    return {{"importId", import_id}, {"name", "Page 1"},          {"mime", "image/jpeg"},
            {"origin", "camera"},    {"byteLength", bytes.size()}, {"sha256", sha256}};
  }
  json chunk(std::string_view import_id) const {
    return {{"importId", import_id},
            {"offset", 0},
            {"bytes", app::base64_text(std::span<const std::uint8_t>(bytes))},
            {"sha256", sha256}};
  }
};

TEST(ServedCommandsTest, EachServedCommandWithoutATestOfItsOwnSucceedsOnOneNotebook) {
  testing::ShellOnLoopback program;
  {
    // No provider is configured, whatever this machine's environment holds:
    // the guides and the ink reading started below end without a request
    // leaving the machine.
    app::ServiceHandle service = slot_service_handle(*program.shell->runtime).value();
    app::ProviderSettings& providers = service->providers;
    providers.myscript_application_key.reset();
    providers.myscript_hmac_key.reset();
    providers.deepseek_key.reset();
    providers.mathpix_application_id.reset();
    providers.mathpix_application_key.reset();
  }
  ServedNotebook book(program);
  // What earlier calls made, for the later ones to name.
  json first_revision, question_draft, guide_id, draft_version, document_id, batch_id, request_id, items;
  json import_token, page, pages_state, written_marking;
  const ServedPhotograph photograph;
  // The page reader of the extraction below: a loopback fake, reached only
  // once the page is asked for.
  app::testing::FakeHttpServer page_reader;
  json extraction_job;
  const auto read_pages_at_fake = [&] {
    app::ServiceHandle service = slot_service_handle(*program.shell->runtime).value();
    const app::ProviderSettings loopback = app::testing::loopback_provider_settings(page_reader);
    service->providers.page_reading_endpoint = loopback.page_reading_endpoint;
    service->providers.http_client = loopback.http_client;
    service->providers.mathpix_application_id = "served-mathpix-id";
    service->providers.mathpix_application_key = "served-mathpix-key";
    app::testing::FakeResponse answer;
    answer.chunks = {R"({"text":"x = 1","line_data":[]})"};
    page_reader.respond(std::move(answer));
  };
  // A reading saved as if its first save had failed, for the retry below.
  const auto hold_reading = [&] {
    app::ServiceHandle service = slot_service_handle(*program.shell->runtime).value();
    const json listed =
        book.call("list_page_extractions", book.with_id({{"pageVersionId", page.at("pageVersionId")}}));
    app::PageRecognition reading;
    reading.text = "x = 1";
    (*service->held_extraction_results.lock())
        ->insert_or_assign(extraction_job.get<std::string>(),
                           app::HeldExtractionResult{book.id, listed.at("attempts").at(0).at("id").get<std::string>(),
                                                     std::move(reading)});
  };

  const json stroke = {{"id", "s1"},
                       {"surface", {{"width", 100.0}, {"height", 50.0}}},
                       {"pointerType", "pen"},
                       {"samples",
                        {{{"x", 1.0}, {"y", 2.0}, {"elapsedMs", 0.0}, {"pressure", 0.5}},
                         {{"x", 3.0}, {"y", 4.0}, {"elapsedMs", 8.0}, {"pressure", 0.5}}}}};
  const json choices = json::array({{{"mode", "acceptMeaning"}}, {{"mode", "acceptMeaning"}}});
  // The current document and its items, read afresh.
  const auto list_items = [&] {
    const json opened = book.call("open_notebook", book.with_id(json::object()));
    document_id = opened.at("mathDocument").at("document").at("id");
    items = book.call("list_math_items", book.with_id({{"documentId", document_id}})).at("items");
  };
  // The reference of the item written as `text` in the last listing.
  const auto item_ref = [&](std::string_view text) {
    for (const json& item : items) {
      if (item.at("authoredText") != text) continue;
      return json{{"itemId", item.at("itemId")}, {"versionId", item.at("versionId")}};
    }
    ADD_FAILURE() << "no item " << text;
    return json();
  };

  struct Row {
    std::string_view name;
    std::function<json()> args;
    std::function<void(const json&)> keep = nullptr;
  };
  // Calls whose arguments are known before the walk starts.
  const auto edit_of = [&](json payload) { return [&book, payload] { return book.edit(payload); }; };
  const auto read_of = [&](json args) { return [&book, args] { return book.with_id(args); }; };
  const auto plain = [](json args) { return [args] { return args; }; };
  json reading;
  reading["lines"] = json::array({json{{"type", "math"}, {"text", "x = 2"}}});
  const std::vector<Row> rows = {
      // The notebook, its drafts and its single polynomial.
      {"create_notebook", plain({{"commandId", "served-create"}, {"title", "Served"}}),
       [&](const json& answer) { book.id = answer.at("notebook").at("id").get<std::string>(); }},
      {"rename_notebook", edit_of({{"title", "Served again"}})},
      {"save_question_draft", edit_of({{"text", "What are the roots of p?"}}),
       [&](const json& answer) { question_draft = answer.at("changes").at("questionDraft").at("id"); }},
      {"save_expression_draft", edit_of({{"expression", "p(x) = x^2 - c"}})},
      {"list_draft_versions", read_of(json::object()),
       [&](const json& answer) { draft_version = answer.at("versions").at(1).at("id"); }},
      {"recover_draft", [&] { return book.edit({{"draftVersionId", draft_version}}); }},
      {"apply_ink_edit", edit_of({{"addStroke", stroke}, {"activeStrokeIds", {"s1"}}})},
      {"clear_thought", edit_of(json::object())},
      {"set_parameter",
       [&] {
         // The polynomial is kept first, by a command the walks show.
         const json kept = book.call("accept_expression", book.edit({{"expression", "p(x) = x^2 - c"}}));
         first_revision = kept.at("changes").at("mathematics").at("revision").at("id");
         return book.edit({{"parameter", rational("4")}});
       }},
      {"set_domain", edit_of({{"domain", "complex"}})},
      {"set_evaluation_argument", edit_of({{"value", rational("2")}})},
      {"undo_edit", edit_of(json::object())},
      {"redo_edit", edit_of(json::object())},
      {"restore_revision", [&] { return book.edit({{"mathRevisionId", first_revision}}); }},
      {"inspect_math_revision", [&] { return book.with_id({{"mathRevisionId", first_revision}}); }},
      {"preview_math",
       [&] {
         const json opened = book.call("open_notebook", book.with_id(json::object()));
         return book.with_id({{"mathRevisionId", opened.at("mathRevision").at("id")},
                              {"parameter", rational("2")},
                              {"domain", "complex"}});
       }},
      {"review_expression", read_of({{"input", "p(x) = x^2 - 9"}})},
      {"validate_expression", plain({{"expression", "p(x) = x^2 - 1"}})},
      {"evaluate_expression",
       plain({{"expression", "p(x) = x^2 - 1"}, {"parameter", rational("1")}, {"domain", "real"}})},
      // A guide about the polynomial; without a provider it ends as failed.
      {"start_guide",
       [&] { return book.edit({{"questionDraftVersionId", question_draft}, {"mathRevisionId", first_revision}}); },
       [&](const json& answer) {
         guide_id = answer.at("guideId");
         book.wait_until_idle();
       }},
      {"open_guide", [&] { return book.with_id({{"guideId", guide_id}}); }},
      {"retry_guide_result_save", [&] { return book.with_id({{"guideId", guide_id}, {"requestId", guide_id}}); }},
      {"retry_guide", [&] { return book.edit({{"guideId", guide_id}}); }, [&](const json&) { book.wait_until_idle(); }},
      // Reads of the whole notebook, the providers and the store.
      {"list_notebook_summaries", plain(json::object())},
      {"provider_status", plain(json::object())},
      {"export_notebook", read_of(json::object())},
      {"startup_status", plain(json::object())},
      {"copy_opened", plain(json::object())},
      {"retry_open_store", plain(json::object())},
      // Math items and lines of working.
      {"prepare_math_items",
       [&] {
         book.call("save_expression_draft", book.edit({{"expression", "x^2 - 9 = 0\n2x + 1 = 5"}}));
         return book.edit(json::object());
       },
       [&](const json& answer) { batch_id = answer.at("changes").at("mathReviewBatchId"); }},
      {"review_math_items", [&] { return book.with_id({{"batchId", batch_id}, {"choices", choices}}); }},
      {"accept_math_items", [&] { return book.edit({{"batchId", batch_id}, {"choices", choices}}); },
       [&](const json&) { list_items(); }},
      {"list_math_items", [&] { return book.with_id({{"documentId", document_id}}); }},
      {"read_math_item",
       [&] {
         const json& item = item_ref("x^2 - 9 = 0");
         return book.with_id({{"versionId", item.at("versionId")}, {"itemId", item.at("itemId")}});
       }},
      {"run_math_operation",
       [&] {
         return book.with_id({{"item", item_ref("x^2 - 9 = 0")},
                              {"operation", {{"id", "solve"}, {"version", 1}}},
                              {"arguments", nullptr}});
       }},
      {"cancel_math_operation", read_of({{"requestId", "served-none"}})},
      {"algebra_definitions", plain(json::object())},
      {"logic_definitions", plain(json::object()),
       [&](const json& answer) {
         EXPECT_EQ(answer.at("id"), "logic-classical-v1");
         EXPECT_EQ(answer.at("rules").size(), 24u);
         EXPECT_EQ(answer.at("rules").back().at("id"), "equality_substitute");
       }},
      {"set_math_context", [&] { return book.edit({{"item", item_ref("2x + 1 = 5")}, {"domain", "complex"}}); },
       [&](const json&) { list_items(); }},
      {"set_math_view", [&] { return book.edit({{"selectedItemId", item_ref("x^2 - 9 = 0").at("itemId")}}); }},
      {"remove_working_step",
       [&] {
         book.call("append_working_step", book.edit({{"item", item_ref("x^2 - 9 = 0")},
                                                     {"conclusion", "x^2 = 9"},
                                                     {"relation", "equivalent"},
                                                     {"rule", nullptr}}));
         list_items();
         const json steps = book.call("list_working_steps", book.with_id({{"documentId", document_id}}));
         return book.edit({{"stepId", steps.at("items").at(0).at("id")}});
       }},
      {"reorder_math_items",
       [&] {
         list_items();
         json reversed = json::array();
         for (auto item = items.rbegin(); item != items.rend(); ++item) reversed.push_back(item->at("itemId"));
         return book.edit({{"itemIds", std::move(reversed)}});
       },
       [&](const json&) { list_items(); }},
      {"remove_math_item", [&] { return book.edit({{"item", item_ref("2x + 1 = 5")}}); }},
      // The views of the domain workspaces (those saved while the student
      // types carry a generation), and a table's upload.
      {"set_data_view", edit_of({{"generation", 1}})},
      {"set_geometry_view", edit_of(json::object())},
      {"set_algebra_view", edit_of(json::object())},
      {"set_probability_view", edit_of({{"generation", 1}})},
      {"set_counting_view", edit_of({{"generation", 1}})},
      {"set_integer_view", edit_of({{"generation", 1}})},
      {"set_sequence_view", edit_of({{"generation", 1}})},
      {"set_logic_view", edit_of(json::object())},
      {"begin_data_import", edit_of({{"importId", "served-table"}, {"byteLength", 3}, {"name", "t.csv"}})},
      {"write_data_import_chunk", edit_of({{"importId", "served-table"}, {"offset", 0}, {"bytes", {97, 10, 49}}})},
      {"finish_data_import", edit_of({{"importId", "served-table"}})},
      {"read_data_view", read_of(json::object())},
      {"read_data_import", read_of({{"importId", "served-table"}})},
      {"read_data_original", read_of({{"assetId", "served-table"}})},
      {"discard_data_import", edit_of({{"importId", "served-table"}})},
      // A reading of new ink, and stopping it.
      {"recognize_source",
       [&] {
         book.call("apply_ink_edit", book.edit({{"addStroke", stroke}, {"activeStrokeIds", {"s1"}}}));
         return book.edit(json::object());
       },
       [&](const json& answer) { request_id = answer.at("requestId"); }},
      {"cancel_request", [&] { return book.with_id({{"requestId", request_id}}); }},
      // The stored page markings, before any page is marked.
      {"read_page_marking", read_of(json::object())},
      {"list_page_markings", plain(json::object())},
      // A page written on the screen, marked and amended (each saved
      // marking raises the revision), and the lines of a reading chosen.
      {"write_page", edit_of({{"lines", {"2x = 4", "x = 2"}}}),
       [&](const json& answer) {
         written_marking = answer.at("id");
         ++book.revision;
       }},
      {"amend_page_marking",
       [&] {
         return book.edit({{"markingId", written_marking},
                           {"exercise", 0},
                           {"change", {{"kind", "replace"}, {"at", 1}, {"text", "x = 3"}}}});
       },
       [&](const json&) { ++book.revision; }},
      {"choose_lines", plain(json{{"reading", reading}})},
      // A photographed page: staged, paused, resumed and finished, then read
      // and edited; a second import is dropped.
      {"begin_page_import", read_of(photograph.begin("served-photo"))},
      {"write_page_import_chunk", read_of(photograph.chunk("served-photo"))},
      {"stop_page_import", read_of({{"importId", "served-photo"}})},
      {"resume_page_import", read_of({{"importId", "served-photo"}}),
       [&](const json& answer) { import_token = answer.at("publicationToken"); }},
      {"list_page_imports", read_of(json::object())},
      {"finish_page_import",
       [&] {
         // The reading stopped above may still be ending and raise the revision.
         book.wait_until_idle();
         return book.edit({{"importId", "served-photo"}, {"publicationToken", import_token}});
       },
       [&](const json& answer) { page = answer.at("changes").at("pages").at("entries").at(0); }},
      {"list_page_versions", [&] { return book.with_id({{"pageId", page.at("pageId")}}); }},
      {"read_page_asset", [&] { return book.with_id({{"assetId", page.at("original").at("id")}}); }},
      {"read_page_reading", [&] { return book.with_id({{"pageVersionId", page.at("pageVersionId")}}); }},
      {"save_page_reading", [&] { return book.edit({{"pageVersionId", page.at("pageVersionId")}, {"text", "$x$"}}); },
       [&](const json& answer) { pages_state = answer.at("changes").at("pages"); }},
      {"save_page_review_state",
       [&] {
         json view = pages_state.at("review");
         view["passages"] = {{{"pageVersionId", page.at("pageVersionId")},
                              {"readingVersionId", pages_state.at("entries").at(0).at("readingId")},
                              {"start", 0},
                              {"end", 3}}};
         return book.edit({{"baseStateId", pages_state.at("review").at("id")}, {"state", std::move(view)}});
       },
       [&](const json& answer) { pages_state = answer.at("changes").at("pages"); }},
      {"prepare_page_draft",
       [&] {
         const json opened = book.call("open_notebook", book.with_id(json::object()));
         return book.edit({{"baseDraftId", opened.at("draft").at("id")},
                           {"collectionRevisionId", pages_state.at("collectionId")},
                           {"passages", pages_state.at("review").at("passages")}});
       }},
      // The page read through the fake, the job followed, stopped once it
      // ended, and a held reading saved again.
      {"extract_pages",
       [&] {
         read_pages_at_fake();
         return book.edit({{"pageVersionIds", {page.at("pageVersionId")}}});
       },
       [&](const json& answer) {
         extraction_job = answer.at("jobId");
         for (int i = 0; i < 500 && !book.call("page_extraction_activity", json::object()).is_null(); ++i) {
           std::this_thread::sleep_for(std::chrono::milliseconds(20));
         }
         book.call("open_notebook", book.with_id(json::object()));
       }},
      {"page_extraction_activity", plain(json::object())},
      {"list_page_extractions", [&] { return book.with_id({{"pageVersionId", page.at("pageVersionId")}}); }},
      {"cancel_page_extraction", [&] { return book.with_id({{"jobId", extraction_job}}); }},
      {"retry_page_result_save",
       [&] {
         hold_reading();
         return book.with_id({{"jobId", extraction_job}});
       },
       [&](const json&) { book.call("open_notebook", book.with_id(json::object())); }},
      // A row of ink read by the same fake, through its strokes address.
      {"read_hand",
       [&] {
         app::testing::FakeResponse answer;
         answer.chunks = {R"({"latex_styled":"x = 1"})"};
         page_reader.respond(std::move(answer));
         return json{{"strokes", {{{"x", {1, 2}}, {"y", {3, 4}}}}}};
       }},
      // A tool of the panel beside a book, computed without the notebook.
      {"run_tool", plain({{"tipo", "dados"}, {"x", {1, 2, 3}}})},
      {"rotate_page",
       [&] {
         return book.edit(
             {{"pageId", page.at("pageId")}, {"basePageVersionId", page.at("pageVersionId")}, {"quarterTurns", 1}});
       }},
      {"reorder_pages", [&] { return book.edit({{"pageIds", {page.at("pageId")}}}); }},
      {"remove_page",
       [&] { return book.edit({{"pageId", page.at("pageId")}, {"basePageVersionId", page.at("pageVersionId")}}); }},
      {"discard_page_import",
       [&] {
         book.call("begin_page_import", book.with_id(photograph.begin("served-spare")));
         return book.with_id({{"importId", "served-spare"}});
       }},
      // The account, on a device without a product service: each answers
      // (most as "offline"); the sign-in and its accounts over a service are
      // shown by the service's tests with its fake.
      // Outside the release build there is nothing to check for, and the
      // status is that of no offer.
      {"update_check", plain(json::object())},
      {"update_status", plain(json::object())},
      {"account_status", plain(json::object())},
      {"account_send_code", plain({{"to", "ada@example.org"}})},
      {"account_sign_in", plain({{"to", "ada@example.org"}, {"code", "123456"}, {"deviceName", "Linux"}})},
      {"account_view", plain(json::object())},
      {"account_email", plain({{"to", "ada@example.org"}})},
      {"account_email_confirm", plain({{"to", "ada@example.org"}, {"code", "123456"}})},
      {"account_locale", plain({{"locale", "en"}})},
      {"account_list", plain(json::object())},
      {"account_local", plain(json::object())},
      {"account_local_set", plain({{"account", "a"}, {"values", json::object()}})},
      {"account_link_readings", read_of({{"requests", {1}}})},
      {"account_carry_answer", plain({{"keep", false}})},
      {"account_forget", plain({{"id", "a"}})},
      {"account_delete", plain(json::object())},
      {"account_sign_out", plain(json::object())},
      {"account_help_message", plain({{"text", "Hello"}, {"from", "help"}, {"device", "linux"}})},
      {"account_help_count", plain({{"event", "opened"}, {"article", "fractions"}})},
      {"account_lesson_ask", plain({{"contexto", {{"pergunta", "Why?"}}}, {"lugar", "lesson"}})},
      {"account_scene_ask", plain({{"scene", "seno"}, {"language", "pt"}, {"now", "start"}})},
      {"account_scene_say", plain({{"lines", {"Hello"}}, {"voice", "eve"}, {"token", "t"}})},
      {"account_heard", plain({{"audio", "AAAA"}, {"kind", "audio/webm"}})},
      {"account_live_begin", plain(json::object())},
      {"account_live_turn", plain({{"session", std::string(32, 'a')}, {"turn", {{"said", "Hello"}}}})},
      {"account_live_end", plain({{"session", std::string(32, 'a')}})},
      {"account_live_forget", plain({{"session", std::string(32, 'a')}})},
      {"account_live_read", plain({{"session", std::string(32, 'a')}})},
      {"account_live_list", plain({{"before", 5}})},
      {"account_live_desk", plain(json::object())},
      {"account_live_desk_keep", plain({{"desk", {{"tabs", json::array()}}}})},
      {"account_live_heard", plain({{"session", std::string(32, 'a')}, {"audio", "AAAA"}})},
      {"account_live_voice", plain({{"session", std::string(32, 'a')}, {"part", 0}, {"voice", "eve"}})},
      {"account_live_listen_open", plain({{"session", std::string(32, 'a')}})},
      {"account_live_listen_send", plain({{"stream", "none"}, {"take", true}})},
      {"account_live_listen_close", plain({{"stream", "none"}})},
      // Last: the notebook itself is forgotten.
      {"delete_page", read_of(json::object())},
  };

  const auto served_names = dispatched_command_names();
  const std::set<std::string_view> served(served_names.begin(), served_names.end());
  std::set<std::string_view> elsewhere;
  for (const ShownElsewhere& shown : kServedCommandsShownElsewhere) elsewhere.insert(shown.name);
  std::set<std::string_view> called;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(called.insert(row.name).second) << "called twice";
    EXPECT_FALSE(elsewhere.contains(row.name));
    const json answer = book.call(row.name, row.args());
    ASSERT_FALSE(answer.is_discarded());
    if (row.keep) row.keep(answer);
  }
  // Every served command is called here or shown by a test of its own.
  for (const auto name : served) {
    EXPECT_TRUE(called.contains(name) != elsewhere.contains(name)) << name;
  }
  for (const auto name : elsewhere) EXPECT_TRUE(served.contains(name)) << name << " is not served";
}

}  // namespace
}  // namespace kelvra::desktop::served_commands_test
