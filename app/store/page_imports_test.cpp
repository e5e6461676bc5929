/*
 * Drives the page import commands, the finish loader, the list and its summary against a notebook
 * store and checks both the answers and the rows left behind. Requests are built as JSON by small
 * helpers, varied field by field, and sent through the same argument readers that turn JSON into
 * command arguments. Commands answer with a token that the loader then needs, so most tests begin
 * an import, send chunks, change its status and load it in that order. Where a state is awkward or
 * impossible to reach by command, a test writes the rows itself with SQL. Tables of steps share
 * one store, so an earlier step sets the ground for a later one.
 */
#include "app/store/page_imports.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/store/page_store.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "core/text/sha256.h"

namespace kelvra::app::page_imports_test {
namespace {

using nlohmann::json;
using testing::add_test_notebook;
using testing::add_test_page;
using testing::TestNotebook;

// ImportStore fills this id in when a test names no other, so tests with a single import never
// mention it.
constexpr std::string_view kImportId = "photo-1";
constexpr std::string_view kExceeds = "The chunk exceeds the declared image.";
constexpr std::string_view kResumeFromSaved = "Resume this image from its last saved byte.";
constexpr std::string_view kStopped = "Resume this saved import explicitly before adding its page.";
constexpr std::string_view kIncomplete = "The original is incomplete. Resume its upload or discard it.";
constexpr std::string_view kNotBelonging = "This import does not belong to the notebook.";

// Bytes of a made-up original; `seed` gives other bytes of the same length.
SqlBytes original_bytes(std::size_t length, std::uint8_t seed = 1) {
  SqlBytes bytes(length);
  // The i / 251 term keeps the pattern from repeating every 256 bytes, so a block put at the wrong
  // place changes the content: with seed 1, byte 0 is 1 but byte 256 is 2. Two seeds less than 256
  // apart differ at every position.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed + i / 251);
  return bytes;
}

// A declaration that begin accepts for one to kPageImportMaxBytes bytes. Length and digest come
// from the real bytes, so an upload of the whole original can later be loaded. The notebook and
// import ids are left out for ImportStore::run to add.
json begin_args(const SqlBytes& original) {
  return {{"byteLength", original.size()},
          {"name", "Page 1"},
          {"mime", "image/jpeg"},
          {"origin", "camera"},
          {"sha256", core::sha256_hex(std::span<const std::uint8_t>(original))}};
}

// The chunk of `original` from `offset`, `length` bytes long.
json chunk_args(const SqlBytes& original, std::size_t offset, std::size_t length) {
  // Nothing is clamped here: offset plus length must stay within the original. The digest below
  // covers this slice alone, while the one in begin_args covers the whole image.
  const std::span<const std::uint8_t> bytes(original.data() + offset, length);
  return {{"bytes", base64_text(bytes)}, {"offset", offset}, {"sha256", core::sha256_hex(bytes)}};
}

// Works on a copy, so one good set of arguments can serve many cases. A value of nullptr leaves
// the key in place holding JSON null; it does not remove it.
json with(json args, const json& changes) {
  for (const auto& [key, value] : changes.items()) args[key] = value;
  return args;
}

struct ImportStore : TestNotebook {
  // The command with this notebook and kImportId unless the args name others.
  Result<json> run(std::string_view command, json args = json::object()) {
    // Tests for presence rather than for a usable value, so a case that passes 7 or null as an id
    // reaches the command unchanged and can be refused for it.
    if (!args.contains("notebookId")) args["notebookId"] = notebook_id;
    if (!args.contains("importId")) args["importId"] = kImportId;
    return store_run_page_import_command(connection(), read_page_import_arguments(command, args));
  }

  // Builds the shape of the finish command, where the import id and token sit inside a payload
  // beside the notebook id. The token is JSON rather than a string so that a test can also send
  // null.
  Result<std::vector<std::uint8_t>> load(const json& token, std::string_view import_id = kImportId) {
    return store_load_finished_import(
        connection(),
        read_finish_page_import_arguments(
            {{"notebookId", notebook_id}, {"payload", {{"importId", import_id}, {"publicationToken", token}}}}));
  }

  std::string status(std::string_view import_id = kImportId) {
    return store_query_value<std::string>(connection(), "SELECT status FROM page_imports WHERE id=?1", {import_id})
        .value();
  }
  // The optional carries SQL NULL as an empty value, which is how a stopped or discarded import is
  // told from one that has a token.
  std::optional<std::string> token(std::string_view import_id = kImportId) {
    return store_query_value<std::optional<std::string>>(
               connection(), "SELECT publication_token FROM page_imports WHERE id=?1", {import_id})
        .value();
  }
  std::int64_t count(std::string_view sql, const SqlParams& params = {}) {
    return store_query_value<std::int64_t>(connection(), sql, params).value();
  }
  std::int64_t chunk_count() { return count("SELECT count(*) FROM page_import_chunks"); }

  // Begins kImportId for `original` and saves its first `sent` bytes as one
  // chunk; answers the publication token.
  json begin_sending(const SqlBytes& original, std::size_t sent) {
    // These checks are EXPECT because ASSERT returns without a value and cannot be used in a
    // function that answers something. If begin fails, the caller gets JSON null as its token. The
    // count sent must be between 1 and the chunk limit, as it travels as one chunk.
    const auto begun = run("begin_page_import", begin_args(original));
    EXPECT_TRUE(begun.has_value());
    EXPECT_TRUE(run("write_page_import_chunk", chunk_args(original, 0, sent)).has_value());
    return begun ? (*begun)["publicationToken"] : json();
  }
};

// A template because commands answer JSON while the loader answers bytes. The ASSERT guards the
// reading of error() below, but it returns from this helper only: the calling test goes on after a
// failure here.
template <typename T>
void expect_failure(const Result<T>& answer, std::string_view code, std::string_view message) {
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, code);
  EXPECT_EQ(answer.error().message, message);
}

// One command of a sequence and what it must answer: an empty code means it
// succeeds.
struct Step {
  std::string command;
  json args;
  std::string code;
  // Not read when the code is empty, so successful steps leave it empty too.
  std::string message;
};

// All steps run against the store passed in and in the order given, so what one step saves is what
// the next one meets. Reordering a table can change its answers.
void run_steps(ImportStore& store, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The arguments are cut to 120 characters because a full chunk carries 349528 characters of
    // Base64, which would bury the failure message.
    SCOPED_TRACE("step " + std::to_string(i) + " " + steps[i].command + " " + steps[i].args.dump().substr(0, 120));
    const auto answer = store.run(steps[i].command, steps[i].args);
    if (steps[i].code.empty()) {
      // The streamed part is evaluated only when the check fails, so error() is not touched on an
      // answer that holds a value.
      EXPECT_TRUE(answer.has_value()) << answer.error().code << ": " << answer.error().message;
    } else {
      expect_failure(answer, steps[i].code, steps[i].message);
    }
  }
}

// ---------------------------------------------------------------------------
// Begin

TEST(PageImportTest, BeginRefusesEachBadDeclarationAndWritesNothing) {
  ImportStore store;
  const json good = begin_args(original_bytes(10));
  // The same digest in capitals: right length and same value, so the refusal it gets below shows
  // that only lower case hex is taken.
  const std::string upper_digest = [&] {
    std::string digest = good["sha256"].get<std::string>();
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
  }();
  // Each row departs from the good declaration in what it tests and leaves the rest valid, so the
  // message can come from one cause. Neighbouring rows mark where one refusal gives way to
  // another: -1 and 5.0 are not lengths at all, while 0 and 20971521 are lengths outside the
  // limit. The digest with its first character cut off has 63 digits.
  const std::vector<Step> cases = {
      {"begin_page_import", with(good, {{"notebookId", 7}}), "invalid_request", "Missing notebookId."},
      {"begin_page_import", with(good, {{"importId", nullptr}}), "invalid_request", "Missing importId."},
      {"begin_page_import", with(good, {{"importId", "a b"}}), "invalid_request", "The record identifier is invalid."},
      {"begin_page_import", with(good, {{"importId", std::string(129, 'a')}}), "invalid_request",
       "The record identifier is invalid."},
      {"begin_page_import", with(good, {{"notebookId", "elsewhere"}}), "not_found", "This notebook is unavailable."},
      {"begin_page_import", with(good, {{"byteLength", 5.0}}), "invalid_request", "Supply the image length."},
      {"begin_page_import", with(good, {{"byteLength", -1}}), "invalid_request", "Supply the image length."},
      {"begin_page_import", with(good, {{"byteLength", "10"}}), "invalid_request", "Supply the image length."},
      {"begin_page_import", with(good, {{"byteLength", 0}}), "image_limit", "Use an image of at most 20 MiB."},
      {"begin_page_import", with(good, {{"byteLength", kPageImportMaxBytes + 1}}), "image_limit",
       "Use an image of at most 20 MiB."},
      {"begin_page_import", with(good, {{"name", nullptr}}), "invalid_request", "Missing name."},
      {"begin_page_import", with(good, {{"name", " \t "}}), "invalid_request",
       "Use an image name between 1 and 200 characters."},
      {"begin_page_import", with(good, {{"name", std::string(201, 'x')}}), "invalid_request",
       "Use an image name between 1 and 200 characters."},
      {"begin_page_import", with(good, {{"mime", "image/gif"}}), "invalid_request",
       "Choose a JPEG, PNG, WebP or HEIC file."},
      {"begin_page_import", with(good, {{"origin", "scanner"}}), "invalid_request",
       "Choose a camera or uploaded original."},
      {"begin_page_import", with(good, {{"sha256", 1}}), "invalid_request", "Missing sha256."},
      {"begin_page_import", with(good, {{"sha256", upper_digest}}), "invalid_request", "Supply the image SHA-256."},
      {"begin_page_import", with(good, {{"sha256", good["sha256"].get<std::string>().substr(1)}}), "invalid_request",
       "Supply the image SHA-256."},
      {"begin_page_import", with(good, {{"retakePageId", "page"}}), "invalid_request", "Missing basePageVersionId."},
      {"begin_page_import", with(good, {{"retakePageId", "page"}, {"basePageVersionId", "v"}}), "page_conflict",
       "The page being replaced has changed. Select its current version."},
  };
  run_steps(store, cases);
  // Counted once at the end, since a row left by any of the refusals above would still be there.
  EXPECT_EQ(store.count("SELECT count(*) FROM page_imports"), 0);
}

TEST(PageImportTest, BeginTwiceAnswersTheSameAndOtherContentUnderTheIdIsRefused) {
  ImportStore store;
  const json args = begin_args(original_bytes(10));
  // A null retakePageId counts as no retake: the second begin leaves the key out and still has to
  // match this one.
  const auto first = store.run("begin_page_import", with(args, {{"name", "  Page 1 "}, {"retakePageId", nullptr}}));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ((*first)["status"], "receiving");
  EXPECT_EQ((*first)["importId"], kImportId);
  EXPECT_EQ((*first)["publicationToken"], store.token().value());

  // The name is kept trimmed, so the same declaration untrimmed is the same.
  EXPECT_EQ(store.run("begin_page_import", args), first);
  const std::string other_notebook = add_test_notebook(store.store, "Other");
  // Each changed value would be valid in a new import, so it is the comparison with the stored
  // declaration that refuses it. The row with the other notebook shows that an import id is taken
  // for the whole store, not for one notebook.
  const std::vector<json> conflicts = {
      with(args, {{"name", "Page 2"}}),
      with(args, {{"byteLength", 11}}),
      with(args, {{"mime", "image/png"}}),
      with(args, {{"origin", "upload"}}),
      with(args, {{"notebookId", other_notebook}}),
      with(args, {{"sha256", core::sha256_hex(std::string_view("other"))}}),
  };
  for (const auto& changed : conflicts) {
    SCOPED_TRACE(changed.dump());
    expect_failure(store.run("begin_page_import", changed), "command_conflict",
                   "This import identity belongs to different content.");
  }

  // A stopped import begun again answers as it now stands.
  ASSERT_TRUE(store.run("stop_page_import").has_value());
  // Begin does not stand in for a resume: the import stays interrupted and no token is handed out,
  // so only resume_page_import can make it ready to finish.
  EXPECT_EQ(store.run("begin_page_import", args),
            (json{{"importId", kImportId}, {"publicationToken", nullptr}, {"status", "interrupted"}}));
  EXPECT_EQ(store.count("SELECT count(*) FROM page_imports"), 1);
}

TEST(PageImportTest, BeginKeepsTheDeclarationAsSortedData) {
  ImportStore store;
  // A retake has to name the current version of a page, otherwise begin answers page_conflict as
  // in the refusal test. That is why the page is created and put into the notebook's collection
  // first.
  const auto page = add_test_page(store.connection(), store.notebook_id);
  ASSERT_TRUE(store_save_page_collection(store.connection(), store.notebook_id,
                                         {PageEntry{.page_id = page.page_id, .page_version_id = page.version.id}}, 1)
                  .has_value());
  // The unknown key "extra" is accepted but must not be stored; the expected text below has no
  // place for it.
  const json args = with(begin_args(original_bytes(3)),
                         {{"retakePageId", page.page_id}, {"basePageVersionId", page.version.id}, {"extra", 1}});
  ASSERT_TRUE(store.run("begin_page_import", args).has_value());
  // Compared as text, so key order and spacing count: keys run alphabetically with no blanks
  // between them. The optional retake keys appear because this declaration has them.
  const std::string expected = R"({"basePageVersionId":")" + page.version.id + R"(","byteLength":3,"importId":")" +
                               std::string(kImportId) + R"(","mime":"image/jpeg","name":"Page 1","notebookId":")" +
                               store.notebook_id + R"(","origin":"camera","retakePageId":")" + page.page_id +
                               R"(","sha256":")" + args["sha256"].get<std::string>() + R"("})";
  EXPECT_EQ(store_query_value<std::string>(store.connection(), "SELECT data FROM page_imports").value(), expected);
}

TEST(PageImportTest, StagingLimitCountsUnfinishedImportsOfEveryNotebook) {
  ImportStore store;
  const std::string other_notebook = add_test_notebook(store.store, "Other");
  // Finished rows hold nothing staged, whatever they declared.
  for (const auto& [id, length, status] : {std::tuple{"old", 536870912, "complete"},
                                           std::tuple{"gone", 536870912, "discarded"},
                                           std::tuple{"big", 536870911, "interrupted"}}) {
    // Written directly because begin refuses a declaration this large. The rows have no chunks, so
    // the limit must be counting declared lengths from the stored data rather than bytes received.
    // They belong to the other notebook, yet they restrict this one.
    ASSERT_TRUE(store_execute(store.connection(), "INSERT INTO page_imports VALUES(?1,?2,?3,NULL,?4,NULL)",
                              {id, other_notebook, json{{"byteLength", length}}.dump(), status})
                    .has_value());
  }
  // The interrupted row leaves exactly one byte of the 536870912 allowed. Two bytes are refused,
  // one byte fills the limit exactly and is accepted, and the next single byte would make
  // 536870913. Discarding "fits" gives its byte back, so "over" then succeeds.
  const json one_byte = begin_args(original_bytes(1));
  run_steps(store, {
                       {"begin_page_import", with(begin_args(original_bytes(2)), {{"importId", "two"}}),
                        "staging_limit", "Finish or discard interrupted imports before adding more images."},
                       {"begin_page_import", with(one_byte, {{"importId", "fits"}}), "", ""},
                       {"begin_page_import", with(one_byte, {{"importId", "over"}}), "staging_limit",
                        "Finish or discard interrupted imports before adding more images."},
                       // A begin already made is answered again at the limit.
                       {"begin_page_import", with(one_byte, {{"importId", "fits"}}), "", ""},
                       {"discard_page_import", {{"importId", "fits"}}, "", ""},
                       {"begin_page_import", with(one_byte, {{"importId", "over"}}), "", ""},
                   });
}

// ---------------------------------------------------------------------------
// Chunks

TEST(PageImportTest, ChunksArriveContiguouslyWithinTheDeclaredImage) {
  ImportStore store;
  const std::size_t tail = 10;
  // One full chunk and a tail of 10 bytes, 262154 in all, so the last chunk can be made to end
  // exactly at the declared length or one byte past it.
  const SqlBytes original = original_bytes(kPageImportChunkMaxBytes + tail);
  // One byte over the chunk limit but still inside the declared 262154, so only the chunk limit
  // can refuse it. Its Base64 text is 349528 characters, the longest text allowed, and so the
  // refusal comes from the byte count.
  const SqlBytes big = original_bytes(kPageImportChunkMaxBytes + 1);
  const SqlBytes other = original_bytes(original.size(), 2);
  const json full_chunk = chunk_args(original, 0, kPageImportChunkMaxBytes);
  // A reference into full_chunk, which must therefore stay alive and unchanged while the steps are
  // built.
  const auto& chunk_text = full_chunk["bytes"].get_ref<const std::string&>();
  const std::size_t end = kPageImportChunkMaxBytes;
  ASSERT_TRUE(store.run("begin_page_import", begin_args(original)).has_value());

  // Up to the first accepted chunk nothing is saved, so offset 1 is already a gap. The largest
  // 64-bit offset plus 262144 would wrap round to 262143, which looks as if it fits, so the bound
  // cannot rest on a plain sum. After the full chunk, offset 262143 overlaps it, 262145 leaves a
  // gap, and 11 bytes at 262144 pass the end by one.
  run_steps(store, {
      {"write_page_import_chunk", chunk_args(original, 0, 0), "invalid_request", std::string(kExceeds)},
      {"write_page_import_chunk", chunk_args(big, 0, big.size()), "invalid_request", std::string(kExceeds)},
      {"write_page_import_chunk", with(full_chunk, {{"bytes", chunk_text + "AAAA"}}), "invalid_request",
       "The image chunk is too large."},
      {"write_page_import_chunk", with(full_chunk, {{"offset", 1.0}}), "invalid_request", "Supply the chunk offset."},
      {"write_page_import_chunk", with(full_chunk, {{"offset", std::numeric_limits<std::uint64_t>::max()}}),
       "invalid_request", std::string(kExceeds)},
      {"write_page_import_chunk", with(full_chunk, {{"sha256", nullptr}}), "invalid_request", "Missing sha256."},
      {"write_page_import_chunk", with(full_chunk, {{"sha256", chunk_args(other, 0, end)["sha256"]}}),
       "invalid_request", "Image chunk checksum mismatch."},
      {"write_page_import_chunk", chunk_args(original, 1, 5), "invalid_request", std::string(kResumeFromSaved)},
      {"write_page_import_chunk", full_chunk, "", ""},
      // The same bytes again are saved once; other bytes at the offset are not.
      {"write_page_import_chunk", full_chunk, "", ""},
      {"write_page_import_chunk", chunk_args(other, 0, end), "command_conflict",
       "Different bytes already occupy this image offset."},
      {"write_page_import_chunk", chunk_args(original, end - 1, 1), "invalid_request", std::string(kResumeFromSaved)},
      {"write_page_import_chunk", chunk_args(original, end + 1, 2), "invalid_request", std::string(kResumeFromSaved)},
      {"write_page_import_chunk", with(chunk_args(original, 0, tail + 1), {{"offset", end}}), "invalid_request",
       std::string(kExceeds)},
      {"write_page_import_chunk", chunk_args(original, end, tail), "", ""},
  });
  EXPECT_EQ(store.chunk_count(), 2);
  // The full chunk was accepted twice above, and its digest must still be found in one row.
  EXPECT_EQ(store.count("SELECT count(*) FROM page_import_chunks WHERE sha256=?1", {full_chunk["sha256"].get<std::string>()}), 1);
  EXPECT_EQ(store.load(*store.token()), original);
}

TEST(PageImportTest, ChunkTextMustBeCanonicalBase64) {
  ImportStore store;
  ASSERT_TRUE(store.run("begin_page_import", begin_args(original_bytes(8))).has_value());
  // "QQ==" is the byte "A"; each text below is refused as a whole.
  for (const std::string text : {"QQ", "QQ=", "QQ===", "QR==", "Q Q==", "QQ==\n", "-_8=", "QQ==QQ==", "Q"}) {
    SCOPED_TRACE(text);
    // The digest is that of "A" for every text, so a lenient decoder would get some of them past
    // the checksum. "QR==" also yields "A" if its spare low bits are dropped; it must be refused
    // because those bits are not zero.
    const json args = {{"bytes", text}, {"offset", 0}, {"sha256", core::sha256_hex(std::string_view("A"))}};
    expect_failure(store.run("write_page_import_chunk", args), "invalid_request", "Invalid image chunk.");
  }
  const json args = {{"bytes", "QQ=="}, {"offset", 0}, {"sha256", core::sha256_hex(std::string_view("A"))}};
  // Succeeds at offset 0 after all the refusals there, so none of them saved anything at that
  // offset.
  EXPECT_TRUE(store.run("write_page_import_chunk", args).has_value());
  EXPECT_EQ(store.chunk_count(), 1);
}

// ---------------------------------------------------------------------------
// Status changes

TEST(PageImportTest, StoppedImportTakesBytesButFinishesOnlyAfterAResume) {
  ImportStore store;
  const SqlBytes original = original_bytes(100);
  const json first_token = store.begin_sending(original, 60);
  // The token is the current one and the import is receiving, so the 40 missing bytes are what
  // holds it back.
  expect_failure(store.load(first_token), "import_incomplete", kIncomplete);

  EXPECT_EQ(store.run("stop_page_import"), (json{{"importId", kImportId}, {"saved", true}}));
  EXPECT_EQ(store.status(), "interrupted");
  EXPECT_EQ(store.token(), std::nullopt);
  ASSERT_TRUE(store.run("write_page_import_chunk", chunk_args(original, 60, 40)).has_value());
  // All 100 bytes are now stored, so this refusal is about the stop, not about completeness. Bytes
  // may arrive while an import is interrupted, but that does not revive its token.
  expect_failure(store.load(first_token), "import_stopped", kStopped);

  const auto resumed = store.run("resume_page_import");
  ASSERT_TRUE(resumed.has_value());
  const json second_token = (*resumed)["publicationToken"];
  EXPECT_EQ(resumed->size(), 1U);
  EXPECT_NE(second_token, first_token);
  EXPECT_EQ(store.status(), "receiving");
  // The status is receiving again, yet the token from before the stop stays refused: status alone
  // is not enough, the token has to be the latest.
  expect_failure(store.load(first_token), "import_stopped", kStopped);
  // Resuming a receiving import hands out a token of its own too.
  const auto again = store.run("resume_page_import");
  ASSERT_TRUE(again.has_value());
  // The second resume replaced this token although the import was never stopped in between.
  // Whoever resumes last holds the one token that can finish.
  expect_failure(store.load(second_token), "import_stopped", kStopped);
  EXPECT_EQ(store.load((*again)["publicationToken"]), original);
  // Loading reads only: the same finish can be sent again.
  EXPECT_EQ(store.load((*again)["publicationToken"]), original);
  EXPECT_EQ(store.chunk_count(), 2);
}

TEST(PageImportTest, FinishLoadRefusesWhatCannotBePublished) {
  ImportStore store;
  const SqlBytes original = original_bytes(20);
  // All 20 bytes are sent, so the refusals below that concern ids and tokens cannot come from a
  // missing part.
  const json token = store.begin_sending(original, 20);
  auto& connection = store.connection();

  expect_failure(store_load_finished_import(
                     connection, read_finish_page_import_arguments({{"payload", {{"importId", kImportId}}}})),
                 "invalid_request", "Missing notebookId.");
  expect_failure(
      store_load_finished_import(connection, read_finish_page_import_arguments({{"notebookId", store.notebook_id}})),
      "invalid_request", "Missing importId.");
  // An unknown import and one that belongs to another notebook get the same message, as the next
  // case shows.
  expect_failure(store.load(token, "another"), "invalid_request", kNotBelonging);
  const std::string other_notebook = add_test_notebook(store.store, "Other");
  expect_failure(store_load_finished_import(connection,
                                            read_finish_page_import_arguments(
                                                {{"notebookId", other_notebook},
                                                 {"payload", {{"importId", kImportId}, {"publicationToken", token}}}})),
                 "invalid_request", kNotBelonging);
  // A null token is reported as a missing argument, while a string that does not match is reported
  // as a stopped import.
  expect_failure(store.load(nullptr), "invalid_request", "Missing publicationToken.");
  expect_failure(store.load("not-the-token"), "import_stopped", kStopped);

  // Bytes that do not give the declared digest never finish.
  ASSERT_TRUE(store_execute(connection, "UPDATE page_import_chunks SET bytes=?1", {original_bytes(20, 9)}).has_value());
  expect_failure(store.load(token), "import_incomplete", kIncomplete);
  ASSERT_TRUE(store_execute(connection, "UPDATE page_import_chunks SET bytes=?1", {original}).has_value());
  EXPECT_EQ(store.load(token), original);
}

// What each later command does from each status, and the status it leaves.
TEST(PageImportTest, EachCommandFromEachStatus) {
  struct Case {
    std::string from;
    std::string command;
    std::string code;  // empty: answered
    std::string message;
    std::string to;
    bool token_after;
    // One chunk is saved before the command runs, so 2 means a chunk was added, 1 that the chunks
    // were left alone and 0 that they were deleted.
    std::int64_t chunks_after;
  };
  const std::string no_bytes = "This import is no longer receiving bytes.";
  const std::string no_resume = "This import cannot be resumed.";
  const std::string page_action = "Remove the saved page using its page action.";
  // Four commands from four statuses, then one unknown command. Stop succeeds from every status
  // but changes only a receiving import. Discard from discarded ends at 0 chunks because the
  // forced status leaves the first chunk in place, so a repeated discard clears what is still
  // there.
  const std::vector<Case> cases = {
      {"receiving", "write_page_import_chunk", "", "", "receiving", true, 2},
      {"interrupted", "write_page_import_chunk", "", "", "interrupted", false, 2},
      {"discarded", "write_page_import_chunk", "invalid_request", no_bytes, "discarded", false, 1},
      {"complete", "write_page_import_chunk", "invalid_request", no_bytes, "complete", true, 1},
      {"receiving", "stop_page_import", "", "", "interrupted", false, 1},
      {"interrupted", "stop_page_import", "", "", "interrupted", false, 1},
      {"discarded", "stop_page_import", "", "", "discarded", false, 1},
      {"complete", "stop_page_import", "", "", "complete", true, 1},
      {"receiving", "resume_page_import", "", "", "receiving", true, 1},
      {"interrupted", "resume_page_import", "", "", "receiving", true, 1},
      {"discarded", "resume_page_import", "invalid_request", no_resume, "discarded", false, 1},
      {"complete", "resume_page_import", "invalid_request", no_resume, "complete", true, 1},
      {"receiving", "discard_page_import", "", "", "discarded", false, 0},
      {"interrupted", "discard_page_import", "", "", "discarded", false, 0},
      {"discarded", "discard_page_import", "", "", "discarded", false, 0},
      {"complete", "discard_page_import", "invalid_request", page_action, "complete", true, 1},
      {"receiving", "rename_page_import", "invalid_request", "Unknown import action.", "receiving", true, 1},
  };
  const SqlBytes original = original_bytes(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " " + c.command);
    // A new store for each case, because the command under test changes the import that the next
    // case would start from.
    ImportStore store;
    // Sends bytes 0 to 3 of 10; the write case below continues at offset 4 with the remaining 6.
    store.begin_sending(original, 4);
    // Stored the way each status is reached: a receiving import has its
    // token, completion leaves it as it was, the others have none.
    ASSERT_TRUE(store_execute(store.connection(),
                              "UPDATE page_imports SET status=?1,publication_token=CASE WHEN ?1 IN "
                              "('receiving','complete') THEN publication_token END",
                              {c.from})
                    .has_value());
    const auto answer = store.run(c.command, c.command == "write_page_import_chunk" ? chunk_args(original, 4, 6)
                                                                                    : json::object());
    if (c.code.empty()) {
      ASSERT_TRUE(answer.has_value()) << answer.error().message;
    } else {
      expect_failure(answer, c.code, c.message);
    }
    EXPECT_EQ(store.status(), c.to);
    EXPECT_EQ(store.token().has_value(), c.token_after);
    EXPECT_EQ(store.chunk_count(), c.chunks_after);
  }
}

TEST(PageImportTest, LaterCommandsReachOnlyImportsOfTheirNotebook) {
  ImportStore store;
  ASSERT_TRUE(store.run("begin_page_import", begin_args(original_bytes(4))).has_value());
  const std::string other_notebook = add_test_notebook(store.store, "Other");
  for (const std::string command : {"write_page_import_chunk", "stop_page_import", "resume_page_import",
                                    "discard_page_import", "rename_page_import"}) {
    SCOPED_TRACE(command);
    // The other notebook exists, so it is the import that is refused. The write has no chunk
    // arguments and the last command is unknown, yet both get this message: the import is looked
    // up before either is examined.
    expect_failure(store.run(command, {{"notebookId", other_notebook}}), "invalid_request", kNotBelonging);
    expect_failure(store.run(command, {{"importId", "unknown"}}), "invalid_request", kNotBelonging);
  }
  // A stored declaration that does not read stops every command.
  ASSERT_TRUE(store_execute(store.connection(), "UPDATE page_imports SET data='{'").has_value());
  expect_failure(store.run("stop_page_import"), "invalid_data", "The notebook command or stored record is invalid.");
  // The refused stop left the status as it was.
  EXPECT_EQ(store.status(), "receiving");
}

// ---------------------------------------------------------------------------
// The list

TEST(PageImportTest, ListShowsTheOldestHundredUnfinishedImportsOfTheNotebook) {
  ImportStore store;
  const SqlBytes original = original_bytes(8);
  const std::string other_notebook = add_test_notebook(store.store, "Other");
  ASSERT_TRUE(
      store.run("begin_page_import", with(begin_args(original), {{"importId", "done"}})).has_value());
  ASSERT_TRUE(store.run("discard_page_import", {{"importId", "done"}}).has_value());
  ASSERT_TRUE(store.run("begin_page_import",
                        with(begin_args(original), {{"importId", "elsewhere"}, {"notebookId", other_notebook}}))
                  .has_value());
  // Runs from 0 to 100 inclusive, making 101 imports, one more than the list may answer. The
  // discarded import and the one in the other notebook must not take up places either.
  for (int i = 0; i <= static_cast<int>(kPageImportListLimit); ++i) {
    ASSERT_TRUE(
        store.run("begin_page_import", with(begin_args(original), {{"importId", "i" + std::to_string(i)}})).has_value());
  }
  // Two chunks of 3 and 2 bytes, so that receivedBytes below has to be their sum, 5, and neither
  // the declared 8 nor the size of one chunk.
  ASSERT_TRUE(store.run("write_page_import_chunk", with(chunk_args(original, 0, 3), {{"importId", "i0"}})).has_value());
  ASSERT_TRUE(store.run("write_page_import_chunk", with(chunk_args(original, 3, 2), {{"importId", "i0"}})).has_value());
  ASSERT_TRUE(store.run("stop_page_import", {{"importId", "i1"}}).has_value());

  const auto list = store_list_page_imports(store.connection(), store.notebook_id);
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), kPageImportListLimit);
  // Expects i0 to i99 in the order they were begun, so i100 is the one left out. Sorting by id as
  // text would put i10 before i2 and fail here.
  for (std::size_t i = 0; i < list->size(); ++i) EXPECT_EQ((*list)[i]["importId"], "i" + std::to_string(i));
  EXPECT_EQ((*list)[0]["receivedBytes"], 5);
  EXPECT_EQ((*list)[0]["status"], "receiving");
  EXPECT_EQ((*list)[0]["publicationToken"], store.token("i0").value());
  EXPECT_EQ((*list)[0]["byteLength"], 8);
  EXPECT_EQ((*list)[1]["status"], "interrupted");
  EXPECT_EQ((*list)[1]["publicationToken"], nullptr);
  EXPECT_EQ((*list)[1]["receivedBytes"], 0);

  expect_failure(store_list_page_imports(store.connection(), "nowhere"), "not_found", "This notebook is unavailable.");
}

TEST(PageImportTest, SummarySetsItsThreeKeysOnWhateverTheDataHolds) {
  struct Case {
    std::string data;
    json expected;
  };
  // The first case shows that keys already in the data are overwritten while others, such as the
  // name, are kept. Text that does not parse and an array that does are treated alike: both give
  // an object with just the three keys.
  const std::vector<Case> cases = {
      {R"({"name":"Page","status":"old","receivedBytes":-1})",
       {{"name", "Page"}, {"publicationToken", "t"}, {"receivedBytes", 7}, {"status", "receiving"}}},
      {"not json", {{"publicationToken", "t"}, {"receivedBytes", 7}, {"status", "receiving"}}},
      {"[1,2]", {{"publicationToken", "t"}, {"receivedBytes", 7}, {"status", "receiving"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(build_page_import_summary(c.data, "t", "receiving", 7), c.expected);
  }
  // A missing token reads as JSON null in the summary, as it does for an interrupted import in the
  // list.
  EXPECT_EQ(build_page_import_summary("{}", std::nullopt, "interrupted", 0)["publicationToken"], nullptr);
}

}  // namespace
}  // namespace kelvra::app::page_imports_test
