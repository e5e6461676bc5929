/*
 * Drives the import commands (begin, write_chunk, finish, discard) against a notebook in a test
 * store, then reads the stored records back to see what each command left behind. A begun import
 * has an import record, an asset record and chunk rows whose ids join the import id and the byte
 * offset; finishing seals the asset with a SHA-256 digest. Later tests edit chunk rows with plain
 * SQL, because the commands themselves refuse such changes, and then check what assembly and
 * windowed reads report. Steps inside a test build on each other: a chunk needs a begun import,
 * and its offset must agree with the bytes received so far.
 */
#include "app/store/domains/data_imports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/record_readers.h"
#include "core/json/format.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::data_imports_test {
namespace {

using testing::TestNotebook;

// SHA-256 of no bytes and of the bytes {1, 2, 3}.
constexpr std::string_view kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr std::string_view kOneTwoThreeDigest = "039058c6f2c0cb492c533b0a4d14ef77cc0f78abccced5287d84a1a2011cfb81";

// Gives each test its own notebook and short forms of the import commands. The helpers return the
// store's result unasserted, so the same call serves steps that must pass and steps that must be
// refused.
struct ImportBook {
  // The payload goes through the request reader as JSON first, so a field that is missing or of
  // the wrong kind is tested along the same path as a good one. A refusal can come from the
  // reading or from the store; the caller sees one result for both.
  Result<void> run(DataImportStep command, nlohmann::json payload) {
    return store_apply_data_import_command(fixture.connection(), fixture.notebook_id, command,
                                           read_data_import_request(payload));
  }
  // The length is JSON rather than an integer so that a case can send -1, 1.5 or null. The chunk
  // helper takes its offset and bytes as JSON for the same reason.
  Result<void> begin(const std::string& id, nlohmann::json byte_length, nlohmann::json name = "table.csv") {
    return run(DataImportStep::begin, {{"importId", id}, {"byteLength", std::move(byte_length)}, {"name", name}});
  }
  Result<void> chunk(const std::string& id, nlohmann::json offset, nlohmann::json bytes) {
    return run(DataImportStep::write_chunk, {{"importId", id}, {"offset", std::move(offset)}, {"bytes", bytes}});
  }
  // Without a digest the sha256 key is left out of the payload altogether, rather than sent as
  // null. The finish then has no caller's digest to compare with.
  Result<void> finish(const std::string& id, std::optional<std::string> digest = std::nullopt) {
    nlohmann::json payload = {{"importId", id}};
    if (digest) payload["sha256"] = *digest;
    return run(DataImportStep::finish, payload);
  }
  // Takes the value without checking for an error, so call it only for a record the test has
  // already brought into being. For a read that may fail, pass the store's result to
  // expect_refused.
  nlohmann::json record(std::string_view table, std::string_view id) {
    return store_read_record_json(fixture.connection(), table, fixture.notebook_id, id).value();
  }

  TestNotebook fixture;
};

// Drops the value and keeps the error, so that reads returning bytes or JSON can go to
// expect_refused, which takes a result without a value.
template <typename T>
Result<void> outcome_of(const Result<T>& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

// The first check must be the asserting kind: reading error() of a result that succeeded is not
// allowed. A failed assertion returns from this helper only, so a loop over cases goes on with its
// next case, and the name tells which one failed.
void expect_refused(const Result<void>& result, std::string_view code, std::string_view message,
                    const std::string& name) {
  ASSERT_FALSE(result) << name;
  EXPECT_EQ(result.error().code, code) << name;
  EXPECT_EQ(result.error().message, message) << name;
}

TEST(DataImports, UploadsInChunksAndSealsTheAssembledFile) {
  ImportBook book;
  ASSERT_TRUE(book.begin("imp", 3));
  ASSERT_TRUE(book.chunk("imp", 0, {1, 2}));
  ASSERT_TRUE(book.chunk("imp", 0, {1, 2}));  // a retried chunk changes nothing
  ASSERT_TRUE(book.chunk("imp", 2, {3}));
  // The count covers distinct bytes, not bytes sent: two from the first chunk, none from its retry
  // and one from the last give 3, where adding up the requests would give 5.
  EXPECT_EQ(book.record("data_imports", "imp")["received"], 3);
  EXPECT_EQ(book.record("data_asset_chunks", "imp:2")["bytes"], nlohmann::json({3}));
  // A chunk is stored as the printed form of its record, whatever its bytes.
  ASSERT_TRUE(book.begin("digits", 6));
  // The values sit on both sides of each change in printed width: 9 and 10, 99 and 100, with 0 and
  // 255 as the ends of the byte range. A printer that goes wrong at one, two or three digits shows
  // up in the text comparison below.
  ASSERT_TRUE(book.chunk("digits", 0, {0, 9, 10, 99, 100, 255}));
  const auto stored_text = store_query_value<std::string>(
      book.fixture.connection(), "SELECT data FROM data_asset_chunks WHERE id='digits:0'");
  ASSERT_TRUE(stored_text);
  // This compares text, not parsed JSON, so key order and spacing count as well. The keys come out
  // sorted, as assetId, bytes, id, notebookId, offset, because the default nlohmann object keeps
  // its keys in order.
  EXPECT_EQ(*stored_text, core::print_json_value({{"assetId", "digits"},
                                                   {"bytes", {0, 9, 10, 99, 100, 255}},
                                                   {"id", "digits:0"},
                                                   {"notebookId", book.fixture.notebook_id},
                                                   {"offset", 0}}));

  // The digest comparison is by exact text, so the right digest in capitals is refused. The
  // refusal leaves the import open, as the finish with the lower-case digest that follows still
  // succeeds.
  std::string upper(kOneTwoThreeDigest);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  expect_refused(book.finish("imp", upper), "invalid_request",
                 "The uploaded original hash differs.", "upper-case digest");
  ASSERT_TRUE(book.finish("imp", std::string(kOneTwoThreeDigest)));
  ASSERT_TRUE(book.finish("imp"));  // a second finish verifies and keeps the seal
  const auto asset = book.record("data_assets", "imp");
  EXPECT_EQ(asset["status"], "sealed");
  EXPECT_EQ(asset["sha256"], kOneTwoThreeDigest);
  // The whole record is compared, so an added or lost field fails here. The status is kept on the
  // import and on the asset, while the digest is found on the asset alone.
  EXPECT_EQ(book.record("data_imports", "imp"),
            nlohmann::json({{"assetId", "imp"}, {"byteLength", 3}, {"id", "imp"}, {"name", "table.csv"},
                            {"notebookId", book.fixture.notebook_id}, {"received", 3}, {"status", "sealed"}}));
  EXPECT_EQ(store_assemble_data_asset(book.fixture.connection(), book.fixture.notebook_id, "imp").value(),
            (std::vector<std::uint8_t>{1, 2, 3}));
  expect_refused(book.chunk("imp", 3, {4}), "invalid_request", "This original is already sealed or discarded.",
                 "write after seal");

  // An empty file seals at once with the digest of no bytes.
  ASSERT_TRUE(book.begin("empty", 0));
  // The byte would end at 0 + 1 = 1, past a declared length of 0, so no chunk can be written to an
  // empty file and finish must work without one.
  expect_refused(book.chunk("empty", 0, {1}), "invalid_request",
                 "Use chunks of 1\u201365536 bytes within the declared original.", "chunk into empty file");
  ASSERT_TRUE(book.finish("empty"));
  EXPECT_EQ(book.record("data_assets", "empty")["sha256"], kEmptyDigest);
}

TEST(DataImports, BeginBoundsTheFileAndKeepsAUsableName) {
  ImportBook book;
  // One begin call and the name it should leave in the record. Length and name are JSON so that
  // wrong kinds can be sent.
  struct Case {
    std::string id;
    nlohmann::json byte_length;
    nlohmann::json name;
    std::optional<std::string> kept_name;  // none: refused
  };
  // The limit is inclusive: 8388608 is 8 x 1024 x 1024 and passes, one more is refused. A bad
  // length refuses the import, but a bad name does not: 513 characters or a number are replaced by
  // "Imported table", while 512 characters and the empty text are kept as given.
  const Case cases[] = {
      {"max", 8388608, "t", "t"},
      {"over", 8388609, "t", std::nullopt},
      {"negative", -1, "t", std::nullopt},
      {"fraction", 1.5, "t", std::nullopt},
      {"missing", nullptr, "t", std::nullopt},
      {"name512", 1, std::string(512, 'n'), std::string(512, 'n')},
      {"name513", 1, std::string(513, 'n'), "Imported table"},
      {"nametext", 1, 7, "Imported table"},
      {"nameempty", 1, "", ""},
  };
  for (const Case& c : cases) {
    auto begun = book.begin(c.id, c.byte_length, c.name);
    // A case without a kept name must stop here, since no record is expected to exist for the
    // checks further down.
    if (!c.kept_name) {
      expect_refused(begun, "invalid_request", "Choose a file within 8 MiB.", c.id);
      continue;
    }
    ASSERT_TRUE(begun) << c.id;
    EXPECT_EQ(book.record("data_imports", c.id)["name"], *c.kept_name) << c.id;
    EXPECT_EQ(book.record("data_assets", c.id)["status"], "staging") << c.id;
  }

  ASSERT_TRUE(book.begin("max", 8388608, "t"));  // the same begin again, before any chunk
  ASSERT_TRUE(book.chunk("name512", 0, {9}));
  // The arguments are the same ones that were accepted earlier, and only the one byte received
  // since then makes the difference. A client that repeats begin after sending data therefore gets
  // a refusal, not a restart from zero.
  expect_refused(book.begin("name512", 1, std::string(512, 'n')), "invalid_request",
                 "The immutable record identity already has different contents.", "begin after a chunk");
}

TEST(DataImports, ChunksMustFollowTheAcknowledgedBytes) {
  ImportBook book;
  // The length is chosen so that one chunk of the greatest size, 65536 bytes, leaves 4464 to come.
  // The cases below can then break the chunk limit, the declared end and the resume point
  // separately.
  ASSERT_TRUE(book.begin("imp", 70000));
  ASSERT_TRUE(book.chunk("imp", 0, nlohmann::json(std::vector<int>(65536, 7))));
  EXPECT_EQ(book.record("data_asset_chunks", "imp:0")["id"], "imp:0");
  // One chunk request and the exact refusal it must get. Code and message are both checked,
  // because several cases share a code and differ only in the message.
  struct Case {
    std::string name;
    nlohmann::json offset;
    nlohmann::json bytes;
    std::string code;
    std::string message;
  };
  const std::string kChunk = "Use chunks of 1\u201365536 bytes within the declared original.";
  // None of these requests may move the received count, so each starts from 65536. At that offset
  // 4465 bytes end at 70001, one past the declared length. The largest 64-bit offset plus one byte
  // would wrap to 0, so a plain sum would seem to fit. Offset 65537 fits the file but skips a
  // byte. Offset 10 sends the 7 already stored there, yet is refused because no chunk starts at
  // 10.
  const Case cases[] = {
      {"bytes absent", 65536, nullptr, "invalid_data", "The notebook command or stored record is invalid."},
      {"byte over 255", 65536, {256}, "invalid_data", "The notebook command or stored record is invalid."},
      {"byte a fraction", 65536, {1.5}, "invalid_data", "The notebook command or stored record is invalid."},
      {"bytes text", 65536, "abc", "invalid_data", "The notebook command or stored record is invalid."},
      {"offset negative", -1, {1}, "invalid_request", "Supply an upload offset."},
      {"offset absent", nullptr, {1}, "invalid_request", "Supply an upload offset."},
      {"empty chunk", 65536, nlohmann::json::array(), "invalid_request", kChunk},
      {"chunk too long", 65536, nlohmann::json(std::vector<int>(65537, 1)), "invalid_request", kChunk},
      {"past the declared end", 65536, nlohmann::json(std::vector<int>(4465, 1)), "invalid_request", kChunk},
      {"huge offset", std::numeric_limits<std::uint64_t>::max(), {1}, "invalid_request", kChunk},
      {"beyond received", 65537, {1}, "invalid_request", "Resume at the acknowledged byte offset."},
      {"inside a chunk", 10, {7}, "invalid_request", "Retry the original acknowledged chunk boundary."},
      {"retry with other bytes", 0, nlohmann::json(std::vector<int>(65536, 8)), "invalid_request",
       "The immutable record identity already has different contents."},
  };
  for (const Case& c : cases) expect_refused(book.chunk("imp", c.offset, c.bytes), c.code, c.message, c.name);

  // The last 4464 bytes end exactly at 70000 and are accepted, which also shows that the refused
  // requests above left the resume point alone.
  ASSERT_TRUE(book.chunk("imp", 65536, nlohmann::json(std::vector<int>(4464, 1))));
  EXPECT_EQ(book.record("data_imports", "imp")["received"], 70000);
  expect_refused(book.chunk("other", 0, {1}), "not_found", "This record does not belong to the notebook.",
                 "unknown import");
}

TEST(DataImports, DiscardIsRefusedWhileADatasetRetainsTheOriginal) {
  ImportBook book;
  ASSERT_TRUE(book.begin("imp", 2));
  ASSERT_TRUE(book.chunk("imp", 0, {1}));
  // The row is written directly, with no real dataset behind it: the retention check goes by the
  // ids named in the version's stored text. The import is still unfinished at this point, so
  // retention does not depend on a seal.
  ASSERT_TRUE(store_execute(book.fixture.connection(), "INSERT INTO data_versions VALUES('v1',?1,?2)",
                            {book.fixture.notebook_id, R"({"sources":["imp","a_c","ABCD"]})"}));
  expect_refused(book.run(DataImportStep::discard, {{"importId", "imp"}}), "invalid_request",
                 "The original is retained by a dataset.", "retained");
  // Only the whole quoted id retains: not another id that "_" or letter
  // case would match, nor one the id begins.
  for (const std::string id : {"a_c", "abc", "ABC"}) {
    // No chunk is uploaded, so the ids named in the version alone decide the outcome. "ABC" with
    // its closing quote does not occur in "ABCD", since the D comes first, and that discard goes
    // through.
    ASSERT_TRUE(book.begin(id, 1)) << id;
    const auto discarded = book.run(DataImportStep::discard, {{"importId", id}});
    if (id == "a_c") {
      expect_refused(discarded, "invalid_request", "The original is retained by a dataset.", id);
    } else {
      EXPECT_TRUE(discarded) << id;
    }
  }
  // With the version gone nothing names the import any more, and the discard refused above now
  // succeeds. The check looks at the versions stored at the time of the call.
  ASSERT_TRUE(store_execute(book.fixture.connection(), "DELETE FROM data_versions"));

  // Discard can be repeated: the second call finds the import already discarded and still
  // succeeds, so a client that lost the first answer may send it again.
  ASSERT_TRUE(book.run(DataImportStep::discard, {{"importId", "imp"}}));
  ASSERT_TRUE(book.run(DataImportStep::discard, {{"importId", "imp"}}));
  EXPECT_EQ(book.record("data_imports", "imp")["status"], "discarded");
  // Only the import record carries the discard. The asset still says "staging", so code that must
  // tell a discarded upload from an open one has to read the import's status. The chunk rows are
  // deleted, as the count below shows.
  EXPECT_EQ(book.record("data_assets", "imp")["status"], "staging");
  EXPECT_EQ(store_query_value<std::int64_t>(book.fixture.connection(), "SELECT count(*) FROM data_asset_chunks")
                .value(),
            0);
  // Offset 1 is exactly the resume point and the byte fits the declared length of 2, so only the
  // discarded status can refuse this chunk.
  expect_refused(book.chunk("imp", 1, {2}), "invalid_request", "This original is already sealed or discarded.",
                 "write after discard");
  expect_refused(book.finish("imp"), "invalid_request", "Finish uploading all original bytes.", "finish discarded");
}

TEST(DataImports, CommonChecksAndAssemblyRefuseDamagedRecords) {
  ImportBook book;
  // An absent id and a malformed one get different messages. A colon is not allowed in an import
  // id; chunk ids use it to join the import id and the offset, as in "imp:2".
  expect_refused(book.run(DataImportStep::begin, {{"byteLength", 1}}), "invalid_request", "Missing importId.", "no id");
  expect_refused(book.run(DataImportStep::begin, {{"importId", "a:b"}, {"byteLength", 1}}), "invalid_request",
                 "The record identifier is invalid.", "bad id");

  ASSERT_TRUE(book.begin("imp", 3));
  ASSERT_TRUE(book.chunk("imp", 0, {1, 2}));
  expect_refused(book.finish("imp"), "invalid_request", "Finish uploading all original bytes.", "incomplete");
  ASSERT_TRUE(book.chunk("imp", 2, {3}));
  ASSERT_TRUE(book.finish("imp"));

  auto& connection = book.fixture.connection();
  // Reads the connection and notebook by reference and repeats the same assembly after each edit,
  // so that the only thing changing between calls is the stored chunk row.
  const auto assemble = [&] {
    return outcome_of(store_assemble_data_asset(connection, book.fixture.notebook_id, "imp"));
  };
  // A sealed file whose stored bytes changed no longer matches its seal,
  // though its bytes were read (and kept) before.
  ASSERT_TRUE(assemble());
  // The wrapping json() makes SQLite store a list; without it the bytes would become a text value.
  // The chunk still holds one byte at offset 2, so the range 0 to 2 stays complete and only the
  // digest can notice the change.
  ASSERT_TRUE(store_execute(connection, "UPDATE data_asset_chunks SET data=json_set(data,'$.bytes',json('[9]')) "
                                        "WHERE id='imp:2'"));
  expect_refused(assemble(), "invalid_request", "Original import hash differs from its sealed record.", "tampered");
  // Moving the chunk from offset 2 to 3 leaves byte 2 uncovered. The byte still reads 9 from the
  // previous edit, so the hash would differ too; the range message shows that the gap is found
  // first.
  ASSERT_TRUE(store_execute(connection, "UPDATE data_asset_chunks SET data=json_set(data,'$.offset',3) "
                                        "WHERE id='imp:2'"));
  expect_refused(assemble(), "invalid_request", "Original import has an incomplete byte range.", "gap");
  expect_refused(outcome_of(store_assemble_data_asset(connection, book.fixture.notebook_id, "none")),
                 "not_found", "This record does not belong to the notebook.", "no asset");
}

// The chunk texts an assembly reads in one scan, or in another spelling
// through the JSON reader, and those that hold no list of bytes.
TEST(DataImports, AssemblyReadsEachSpellingOfAChunksBytes) {
  ImportBook book;
  // The import is left unfinished on purpose of the cases: a staging asset has no seal to compare,
  // so its bytes and their number can change, even to four in a file begun with three.
  ASSERT_TRUE(book.begin("staged", 3));
  ASSERT_TRUE(book.chunk("staged", 0, {1, 2, 3}));
  auto& connection = book.fixture.connection();
  struct Case {
    std::string bytes_text;
    std::optional<std::vector<std::uint8_t>> bytes;  // none: refused as invalid data
  };
  // Spaces make a valid list in another spelling, and an empty list gives an empty result rather
  // than an error. A leading zero, a doubled comma and a trailing comma are not JSON. 256, 1000
  // and -1 are JSON numbers that do not fit a byte.
  const Case cases[] = {
      {"[1,2,3]", std::vector<std::uint8_t>{1, 2, 3}},
      {"[255,0,10,99]", std::vector<std::uint8_t>{255, 0, 10, 99}},
      {"[ 1, 2,3 ]", std::vector<std::uint8_t>{1, 2, 3}},
      {"[]", std::vector<std::uint8_t>{}},
      {"[01,2]", std::nullopt},
      {"[1,,2]", std::nullopt},
      {"[1,2,]", std::nullopt},
      {"[1000]", std::nullopt},
      {"[256]", std::nullopt},
      {"[-1]", std::nullopt},
  };
  std::string current = "[1,2,3]";
  for (const Case& c : cases) {
    // Each case replaces the text left by the one before: "[1,2,3]" by itself, then by
    // "[255,0,10,99]", and so on. If the current text were not tracked, the replacement would find
    // nothing and the next case would silently test old bytes.
    ASSERT_TRUE(store_execute(connection, "UPDATE data_asset_chunks SET data=replace(data,?1,?2)",
                              {current, c.bytes_text}));
    current = c.bytes_text;
    auto assembled = store_assemble_data_asset(connection, book.fixture.notebook_id, "staged");
    if (c.bytes) {
      ASSERT_TRUE(assembled) << c.bytes_text << ": " << assembled.error().message;
      EXPECT_EQ(*assembled, *c.bytes) << c.bytes_text;
    } else {
      expect_refused(outcome_of(assembled), "invalid_data", "The notebook command or stored record is invalid.",
                     c.bytes_text);
    }
  }
  // A record holding bytes that are not UTF-8 is read as its lossy reading.
  ASSERT_TRUE(store_execute(connection, "UPDATE data_asset_chunks SET data=replace(data,?1,'[7]')", {current}));
  // SQLite's cast from a blob to TEXT keeps the bytes as they are, which lets a byte that is not
  // UTF-8 into the record. It goes in ahead of the offset key and outside the byte list, so the
  // list still reads as 7.
  ASSERT_TRUE(store_execute(connection,
                            "UPDATE data_asset_chunks SET data=replace(data,'\"offset\"',"
                            "CAST(X'226E6F7465223A22FF222C' AS TEXT)||'\"offset\"')"));
  auto lossy = store_assemble_data_asset(connection, book.fixture.notebook_id, "staged");
  ASSERT_TRUE(lossy) << lossy.error().message;
  EXPECT_EQ(*lossy, std::vector<std::uint8_t>{7});
}

// A sealed original of `size` bytes (byte i is i mod 251), uploaded in
// chunks of at most `chunk` bytes.
void upload_original(ImportBook& book, const std::string& id, std::size_t size, std::size_t chunk) {
  ASSERT_TRUE(book.begin(id, size));
  // The last chunk may be shorter: 10 bytes in chunks of 4 start at 0, 4 and 8, and the last holds
  // 2. Because 251 does not divide the chunk size, byte 65536 has the value 25, not 0, so a window
  // that starts at the wrong chunk shows wrong values.
  for (std::size_t offset = 0; offset < size; offset += chunk) {
    std::vector<int> bytes;
    for (std::size_t index = offset; index < std::min(size, offset + chunk); ++index) bytes.push_back(index % 251);
    ASSERT_TRUE(book.chunk(id, offset, nlohmann::json(bytes))) << offset;
  }
  ASSERT_TRUE(book.finish(id));
}

Result<nlohmann::json> read_original(ImportBook& book, nlohmann::json args) {
  // The fixture's notebook is filled in only when the arguments name none, so a test can ask for a
  // record through another notebook.
  if (!args.contains("notebookId")) args["notebookId"] = book.fixture.notebook_id;
  return store_read_data_original(book.fixture.connection(), read_data_original_arguments(args));
}

TEST(DataImports, OriginalsAreReadByWindow) {
  ImportBook book;
  upload_original(book, "big", 100000, 65536);
  upload_original(book, "small", 10, 4);  // chunks at 0, 4 and 8
  struct Case {
    std::string id;
    nlohmann::json offset;
    std::size_t first;  // the offset the window starts at
    std::size_t count;
  };
  // A window holds at most 65536 bytes and need not respect chunk boundaries: from 1000 it runs to
  // 66536, across the boundary at 65536, and from 3 in the small file it takes in all three
  // chunks. At or past the end the answer is empty, not a refusal. An offset that is text,
  // negative or null is read as 0.
  const Case cases[] = {
      {"big", 0, 0, 65536},          {"big", 65536, 65536, 34464}, {"big", 1000, 1000, 65536},
      {"big", 99999, 99999, 1},      {"big", 100000, 0, 0},        {"big", 200000, 0, 0},
      {"big", "65536", 0, 65536},    {"big", -5, 0, 65536},        {"big", nullptr, 0, 65536},
      {"small", 5, 5, 5},            {"small", 8, 8, 2},           {"small", 3, 3, 7},
  };
  for (const Case& c : cases) {
    const std::string name = c.id + " at " + c.offset.dump();
    auto window = read_original(book, {{"assetId", c.id}, {"offset", c.offset}});
    ASSERT_TRUE(window) << name << ": " << window.error().message;
    // The reported length is that of the whole original, not of the window, so a reader can tell
    // from it how much is left.
    EXPECT_EQ((*window)["byteLength"], c.id == "big" ? 100000 : 10) << name;
    const auto& bytes = (*window)["bytes"];
    ASSERT_EQ(bytes.size(), c.count) << name;
    for (std::size_t index = 0; index < c.count; ++index) {
      // Stops at the first wrong byte; a shifted window would otherwise report up to 65536
      // failures for one case.
      if (bytes[index] != (c.first + index) % 251) {
        ADD_FAILURE() << name << ": byte " << index;
        break;
      }
    }
  }

  // A staging original answers what has arrived.
  ASSERT_TRUE(book.begin("part", 5));
  ASSERT_TRUE(book.chunk("part", 0, {1, 2, 3}));
  auto part = read_original(book, {{"assetId", "part"}, {"offset", 1}});
  ASSERT_TRUE(part);
  // Before the seal, byteLength is the 3 bytes received, not the 5 declared at begin.
  EXPECT_EQ(*part, nlohmann::json({{"byteLength", 3}, {"bytes", {2, 3}}}));
}

TEST(DataImports, AWindowRefusesChunksThatNoLongerJoin) {
  ImportBook book;
  upload_original(book, "big", 100000, 65536);
  auto& connection = book.fixture.connection();
  const auto refused_at = [&](nlohmann::json offset, const std::string& name, std::string_view message) {
    expect_refused(outcome_of(read_original(book, {{"assetId", "big"}, {"offset", offset}})),
                   "invalid_request", message, name);
  };
  constexpr std::string_view kIncomplete = "Original import has an incomplete byte range.";
  constexpr std::string_view kSeal = "Original import hash differs from its sealed record.";
  // The last chunk one byte short of the sealed length.
  ASSERT_TRUE(store_execute(connection, "UPDATE data_asset_chunks SET data=json_remove(data,'$.bytes[#-1]') "
                                        "WHERE id='big:65536'"));
  // In SQLite's path syntax [#-1] is the last list element, so the file now ends at 99999 where
  // the seal says 100000. A window in the last chunk meets this as an incomplete range.
  refused_at(70000, "short last chunk", kIncomplete);
  // The window at 0 needs only the first chunk, which is untouched, yet the read is refused by the
  // seal. A read from the start thus notices damage that lies beyond its own bytes.
  refused_at(0, "short last chunk from the start", kSeal);
  // The first chunk gone: no chunk covers the start.
  ASSERT_TRUE(store_execute(connection, "DELETE FROM data_asset_chunks WHERE id='big:0'"));
  refused_at(10, "no first chunk", kIncomplete);
  // A chunk whose bytes stop short of the next chunk.
  upload_original(book, "gap", 10, 4);
  // The first chunk now ends at 3 while the next starts at 4, so a window from 1 would have to
  // jump over byte 3.
  ASSERT_TRUE(store_execute(connection, "UPDATE data_asset_chunks SET data=json_remove(data,'$.bytes[#-1]') "
                                        "WHERE id='gap:0'"));
  expect_refused(outcome_of(read_original(book, {{"assetId", "gap"}, {"offset", 1}})), "invalid_request",
                 kIncomplete, "gap");

  // A chunk text in another spelling is still read; one holding a value
  // that is no byte is refused.
  upload_original(book, "spelt", 10, 4);
  // The file is short enough that byte i is simply i, so the middle chunk's list can be found by
  // its text. The window from 5 must drop the 4 and go on into the last chunk.
  ASSERT_TRUE(store_execute(connection, "UPDATE data_asset_chunks SET data=replace(data,'[4,5,6,7]','[ 4, 5,6 ,7 ]') "
                                        "WHERE id='spelt:4'"));
  auto spelt = read_original(book, {{"assetId", "spelt"}, {"offset", 5}});
  ASSERT_TRUE(spelt) << spelt.error().message;
  EXPECT_EQ((*spelt)["bytes"], nlohmann::json({5, 6, 7, 8, 9}));
  ASSERT_TRUE(store_execute(connection, "UPDATE data_asset_chunks SET data=replace(data,'[8,9]','[8,256]') "
                                        "WHERE id='spelt:8'"));
  expect_refused(outcome_of(read_original(book, {{"assetId", "spelt"}, {"offset", 5}})), "invalid_data",
                 "The notebook command or stored record is invalid.", "no byte");
}

TEST(DataImports, ReadsNameTheNotebookAndTheRecord) {
  ImportBook book;
  ASSERT_TRUE(book.begin("imp", 3));
  // The second notebook lives in the same store, so the import exists there but belongs to someone
  // else, which is a different case from an id that was never stored.
  const std::string other = testing::add_test_notebook(book.fixture.store);
  auto& connection = book.fixture.connection();
  const auto read_import = [&](const nlohmann::json& args) {
    return store_read_data_import(connection, read_data_import_read_arguments(args));
  };
  auto stored = read_import({{"notebookId", book.fixture.notebook_id}, {"importId", "imp"}});
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, book.record("data_imports", "imp"));

  struct Case {
    std::string name;
    nlohmann::json args;
    std::string code;
    std::string message;
  };
  const std::string mine = book.fixture.notebook_id;
  // The second case lacks the import id as well, yet the answer is about the notebook, which shows
  // that the notebook is checked first. A record of another notebook gets the same answer as one
  // that does not exist.
  const Case cases[] = {
      {"no notebook id", {{"importId", "imp"}}, "invalid_request", "Missing notebookId."},
      {"unknown notebook first", {{"notebookId", "none"}}, "not_found", "This notebook is unavailable."},
      {"no import id", {{"notebookId", mine}}, "invalid_request", "Missing importId."},
      {"another notebook's", {{"notebookId", other}, {"importId", "imp"}}, "not_found",
       "This record does not belong to the notebook."},
  };
  for (const Case& c : cases) expect_refused(outcome_of(read_import(c.args)), c.code, c.message, c.name);
  expect_refused(outcome_of(read_original(book, {{"notebookId", mine}, {"offset", 0}})), "invalid_request",
                 "Missing assetId.", "no asset id");
  expect_refused(outcome_of(read_original(book, {{"notebookId", other}, {"assetId", "imp"}})), "not_found",
                 "This record does not belong to the notebook.", "another notebook's original");
}

}  // namespace
}  // namespace kelvra::app::data_imports_test
