/*
 * Hands copies in two ways: directly, through a host that records the save question and answers it
 * at once with a fixed SavePlaceAnswer, and as a command posted to a shell over the loopback host.
 * The tests start from a real file laid out as the program's own copies are, then check the reply
 * together with what the folders hold afterwards, so a right answer with a wrong side effect still
 * fails. The base folder for copies is shared between tests, which is why it is looked at afresh
 * whenever a copy is made. The last test also posts copy_kept and voice_clip, since the rule on
 * NULs covers them too.
 */
#include "desktop/copy_hand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/copy/copies_on_disk.h"
#include "app/testing/temp_folder.h"
#include "desktop/testing/shell_on_loopback.h"

namespace kelvra::desktop::copy_hand_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A host whose user gives a set answer to every save question.
class AnsweringHost : public WebHost {
 public:
  explicit AnsweringHost(SavePlaceAnswer answer) : answer_(std::move(answer)) {}
  int run(ShellHandlers) override { return 0; }
  void emit(std::string_view, const json&) override {}
  void request_exit(int) override {}
  bool has_listener() const override { return true; }
  bool open_with_default_handler(const std::string&) override { return false; }
  // Answers on the calling thread, before returning, so the command under test must cope with an
  // answer that arrives while it is still asking. The responder runs outside the lock, because the
  // mutex is not recursive and the responder may resume code that reaches this host again.
  void ask_save_place(SaveFileQuestion question, SavePlaceResponder answer) override {
    {
      std::lock_guard lock(mutex);
      questions.push_back(std::move(question));
    }
    answer(answer_);
  }

  // Guards `questions` while a question is being recorded; the tests read the vector without it,
  // once hand() has returned.
  std::mutex mutex;
  std::vector<SaveFileQuestion> questions;

 private:
  // Passed on by copy, never moved out, so one host can answer several questions alike.
  SavePlaceAnswer answer_;
};

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the bytes can be read back by the next one.
void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file that is missing or cannot be opened reads as "", so comparing with text that is not empty
// also proves that the file exists.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Hidden names count too, so a leftover temporary file would show up. Subfolders are not entered,
// and a missing folder throws.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A copy as the program makes them: a file in a folder of its own in the
// copies folder.
fs::path made_copy(std::string_view name, const std::string& bytes) {
  // Another test's shell may have set the base folder to a folder gone by now.
  EXPECT_TRUE(app::copy_check_base_folder(app::copy_base_folder().value()).has_value());
  const fs::path folder = app::copy_new_copy_folder().value();
  const fs::path path = folder / std::string(name);
  write_file(path, bytes);
  return path;
}

// hand() blocks until the command's task has finished, so the reply, the questions and the files
// can be checked right after it. The context holds a raw pointer to `run_time`, which is good for
// the whole call because the run time is a member here.
struct Handing {
  explicit Handing(SavePlaceAnswer answer) : run_time(1, 2), host(std::make_shared<AnsweringHost>(std::move(answer))) {}

  IpcReply hand(json payload, std::optional<fs::path> download_folder = std::nullopt) {
    CopyHandContext context{.host = host, .run_time = &run_time, .download_folder = std::move(download_folder)};
    return run_time.run(copy_hand(std::move(context), std::move(payload)));
  }

  app::ServiceRunTime run_time;
  std::shared_ptr<AnsweringHost> host;
};

// A reply that unexpectedly succeeded is recorded as a failure and comes back as null; reading
// "code" from that null with at() then throws, which ends the test.
json error_of(const IpcReply& reply) {
  EXPECT_FALSE(reply.has_value());
  return reply.has_value() ? json() : reply.error();
}

const json kRefusal = {{"code", "invalid_request"}, {"message", "Only a copy Kelvra made can be handed."}};

TEST(CopyHand, OnlyACopyTheProgramMadeIsHandedAndNothingIsAskedOtherwise) {
  const fs::path made = made_copy("Kelvra-copy-2026-12-20.kelvra", "copy");
  const fs::path copies = made.parent_path().parent_path();
  // Each entry breaks one condition: one folder too deep, straight in the copies folder, another
  // ending, a folder that bears the right ending. The list below adds a name that does not exist.
  fs::create_directories(made.parent_path() / "deeper");
  write_file(made.parent_path() / "deeper" / "inner.kelvra", "x");
  write_file(copies / "loose.kelvra", "x");
  write_file(made.parent_path() / "notes.txt", "x");
  fs::create_directory(made.parent_path() / "folder.kelvra");

  // The empty SavePlace is the answer of a closed dialog. A payload that slipped through would
  // therefore get {"kept":false} and fail in error_of. One host serves the whole list, so its
  // questions add up until the final check.
  Handing handing(SavePlace{});
  const std::vector<json> payloads = {
      {{"args", {{"path", (made.parent_path() / "notes.txt").string()}}}},
      {{"args", {{"path", (made.parent_path() / "deeper" / "inner.kelvra").string()}}}},
      {{"args", {{"path", (copies / "loose.kelvra").string()}}}},
      {{"args", {{"path", (made.parent_path() / "folder.kelvra").string()}}}},
      {{"args", {{"path", (made.parent_path() / "missing.kelvra").string()}}}},
      // The path read as absent: no member, not a text, no object at all.
      {{"args", {{"name", made.filename().string()}}}},
      {{"args", {{"path", 7}}}},
      {{"args", nullptr}},
      {{"args", json::array({made.string()})}},
  };
  for (const json& payload : payloads) {
    SCOPED_TRACE(payload.dump());
    const json error = error_of(handing.hand(payload));
    EXPECT_EQ(error.at("code"), kRefusal.at("code"));
    EXPECT_EQ(error.at("message"), kRefusal.at("message"));
  }
  // Without `args` the call is refused before the command reads anything.
  for (const json& payload : {json::object(), json(made.string())}) {
    // The error is compared whole here, so a further member would fail the test, unlike the member
    // by member comparison above.
    EXPECT_EQ(error_of(handing.hand(payload)),
              json({{"code", "invalid_request"}, {"message", "command copy_hand missing required key args"}}))
        << payload;
  }
  EXPECT_TRUE(handing.host->questions.empty());
}

TEST(CopyHand, TheDialogOffersTheCopysOwnNameAndWhatTheUserChoseGetsTheCopy) {
  const fs::path made = made_copy("Kelvra-copy-2026-12-20.kelvra", std::string(300'000, 'k'));
  const app::testing::TempFolder place;
  const fs::path chosen = place.path() / "kept.kelvra";
  write_file(chosen, "an older file of the user");

  struct Case {
    std::string_view what;
    SavePlaceAnswer answer;
    IpcReply reply;
    // What `chosen` holds afterwards, even in the case whose answer names another path.
    std::string kept_bytes;
  };
  // The order matters: the cases share one chosen file, and the last one replaces its older bytes,
  // so a case after it could no longer show that they were left alone.
  const Case cases[] = {
      {"closed", SavePlace{}, R"({"kept":false})", "an older file of the user"},
      {"not a path", std::unexpected(std::string("The chosen place is not a file on this computer.")),
       std::unexpected(json{{"code", "copy_error"}, {"message", "The chosen place is not a file on this computer."}}),
       "an older file of the user"},
      {"a missing folder", SavePlace{SavePlaceKind::ChosenPath, place.path() / "gone" / "kept.kelvra"},
       std::unexpected(json{{"code", "copy_error"}, {"message", "No such file or directory"}}),
       "an older file of the user"},
      {"an existing file", SavePlace{SavePlaceKind::ChosenPath, chosen}, R"({"kept":true})",
       std::string(300'000, 'k')},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(std::string(one.what));
    Handing handing(one.answer);
    const IpcReply reply =
        handing.hand({{"args", {{"path", made.string()}, {"name", "Something-else.kelvra"}}}}, place.path());
    if (one.reply.has_value()) {
      EXPECT_EQ(reply, one.reply);
    } else {
      const json error = error_of(reply);
      EXPECT_EQ(error.at("code"), one.reply.error().at("code"));
      EXPECT_EQ(error.at("message"), one.reply.error().at("message"));
    }
    // Exactly one question per hand, also when the answer was unusable: the user is not asked
    // again. It is an ASSERT because the next lines index the vector.
    ASSERT_EQ(handing.host->questions.size(), 1u);
    // The payload's `name` said "Something-else.kelvra"; the suggestion comes from the path of the
    // copy instead.
    EXPECT_EQ(handing.host->questions[0].suggested_name, "Kelvra-copy-2026-12-20.kelvra");
    EXPECT_EQ(handing.host->questions[0].filter_name, "Kelvra copy");
    EXPECT_EQ(handing.host->questions[0].filter_extension, "kelvra");
    // Only the chosen name is ever there: no temporary file stays behind.
    EXPECT_EQ(names_in(place.path()), std::set<std::string>{"kept.kelvra"});
    EXPECT_EQ(read_file(chosen), one.kept_bytes);
    EXPECT_EQ(read_file(made), std::string(300'000, 'k'));
  }
}

TEST(CopyHand, ANumberGoesBeforeTheLastExtension) {
  // With several dots only the last part counts as the extension. A name whose only dot comes
  // first has none, so ".kelvra" takes the number at its end.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Kelvra-copy-2026-12-20.kelvra", "Kelvra-copy-2026-12-20 (3).kelvra"},
      {"a.b.kelvra", "a.b (3).kelvra"},
      {"plain", "plain (3)"},
      {".kelvra", ".kelvra (3)"},
  };
  for (const auto& [name, numbered] : cases) EXPECT_EQ(numbered_file_name(name, 3), numbered) << name;
}

TEST(CopyHand, UnderTheLoopbackHostACopyIsDownloadedUnderAFreeNameReplacingNothing) {
  const fs::path made = made_copy("Kelvra-copy-2026-12-20.kelvra", "the copy");
  testing::ShellOnLoopback program;
  const json payload = {{"args", {{"path", made.string()}, {"name", made.filename().string()}}}};

  // No download folder anywhere: nothing to save into.
  program.shell->options.download_folder.reset();
  const testing::LoopbackReply unavailable = program.post_command("copy_hand", payload.dump());
  EXPECT_EQ(json::parse(unavailable.body).at("message"), "Your Downloads folder is unavailable.");

  const fs::path downloads = program.folder.path() / "downloads";
  // The option is changed on a shell already running, and the next post must follow it, so the
  // folder has to be read at the time of the call.
  program.shell->options.download_folder = downloads;
  // The folder is made when missing; a name taken stays as it was.
  EXPECT_EQ(program.post_command("copy_hand", payload.dump()).body, R"({"kept":true})");
  write_file(downloads / "Kelvra-copy-2026-12-20 (1).kelvra", "the user's own");
  // The first save took the plain name and the user's file holds "(1)", so this one goes on to
  // "(2)".
  EXPECT_EQ(program.post_command("copy_hand", payload.dump()).body, R"({"kept":true})");

  EXPECT_EQ(names_in(downloads), (std::set<std::string>{"Kelvra-copy-2026-12-20.kelvra",
                                                        "Kelvra-copy-2026-12-20 (1).kelvra",
                                                        "Kelvra-copy-2026-12-20 (2).kelvra"}));
  EXPECT_EQ(read_file(downloads / "Kelvra-copy-2026-12-20.kelvra"), "the copy");
  EXPECT_EQ(read_file(downloads / "Kelvra-copy-2026-12-20 (1).kelvra"), "the user's own");
  EXPECT_EQ(read_file(downloads / "Kelvra-copy-2026-12-20 (2).kelvra"), "the copy");
}

// The system reads a path only up to a NUL, so that a path member holding
// one would name another file than the one given: every command that takes
// a path refuses it, whatever it would have named, and the copy it names up
// to the NUL stays. A voice clip's path, never a file's own, is refused in
// the clip's words.
TEST(CopyHand, APathHoldingANulIsRefusedByEveryCommandThatTakesAPath) {
  const fs::path made = made_copy("Kelvra-copy-2027-01-04.kelvra", "the copy");
  testing::ShellOnLoopback program;
  const fs::path downloads = program.folder.path() / "downloads";
  program.shell->options.download_folder = downloads;
  using namespace std::string_literals;
  // The `s` suffix keeps the bytes after the NUL; as a plain literal the text would end there and
  // nothing would be appended. Read up to the NUL, `cut` is exactly the path of the made copy.
  const std::string cut = made.string() + "\0.txt"s;
  const json clip_refusal = {{"code", "voice_unavailable"}, {"message", "The clip's name is not one."}};
  struct Case {
    const char* command;
    json args;
    json refusal;
  };
  const Case cases[] = {
      {"copy_hand", {{"path", cut}, {"name", made.filename().string()}}, kRefusal},
      {"copy_hand", {{"path", "\0"s + made.string()}}, kRefusal},
      {"copy_kept", {{"made", 1}, {"pages", 1}, {"path", cut}}, kRefusal},
      {"copy_kept", {{"path", "\0"s}}, kRefusal},
      {"voice_clip", {{"file", "eve/entries/euclides.mp3\0.txt"s}}, clip_refusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    // dump() writes the NUL as an escape, so it crosses the request as ordinary JSON text and
    // becomes a real NUL again when parsed.
    const testing::LoopbackReply reply = program.post_command(c.command, json{{"args", c.args}}.dump());
    ASSERT_TRUE(json::accept(reply.body)) << reply.body;
    const json error = json::parse(reply.body);
    // A reply without a code, such as {"kept":true}, reads as "" here and fails the comparison
    // instead of throwing.
    EXPECT_EQ(error.value("code", ""), c.refusal.at("code")) << reply.body;
    EXPECT_EQ(error.value("message", ""), c.refusal.at("message")) << reply.body;
    EXPECT_EQ(read_file(made), "the copy");
  }
  // The refusals come before the download folder is made, not merely before a file is put into it.
  EXPECT_FALSE(fs::exists(downloads));
}

}  // namespace
}  // namespace kelvra::desktop::copy_hand_test
