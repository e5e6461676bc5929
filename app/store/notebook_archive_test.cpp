/*
 * Builds a notebook with two photographed pages on a real store, writes it as an archive and reads
 * the result back through ZipReader to compare it with the store's rows. ArchiveNotebook holds the
 * service, a temporary folder and the notebook id. Tests change rows through execute and then call
 * archive, which opens a snapshot, writes it and rereads the file. The failure tests check both
 * the error code and the message. The cancel test goes around archive and puts its own sink
 * between the writer and the file.
 */
#include "app/store/notebook_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/zip/zip_reader.h"
#include "app/zip/zip_writer.h"
#include "app/file_descriptor.h"
#include "app/document/ids.h"
#include "app/testing/must.h"
#include "app/testing/no_free_descriptors.h"
#include "app/testing/photographed_pages.h"
#include "app/testing/service_fixture.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::notebook_archive_test {
namespace {

using nlohmann::json;
using testing::must;

// The default equality compares name and bytes, so two archives can be compared whole as vectors,
// order included.
struct Member {
  std::string name;
  std::string bytes;
  friend bool operator==(const Member&, const Member&) = default;
};

// A notebook with two photographed pages on a real store.
class ArchiveNotebook {
 public:
  ArchiveNotebook() : notebook(test.create_notebook("Archive")) {
    testing::add_photographed_page(test, notebook, "page-one", testing::seeded_photograph(3));
    testing::add_photographed_page(test, notebook, "page-two", testing::seeded_photograph(5));
  }

  // Binds the notebook id as ?1 and nothing else, so any other value has to be part of the SQL
  // text. A failed statement ends only this method: the fatal assertion marks the test as failed,
  // but the caller goes on.
  void execute(const std::string& sql) {
    auto guard = must(lock_notebook_store(*test.service));
    ASSERT_TRUE(store_execute(guard.connection(), sql, {notebook}).has_value());
  }

  // The image rows as the store holds them, in id order.
  std::vector<std::vector<SqlValue>> images() {
    auto guard = must(lock_notebook_store(*test.service));
    return must(store_query_rows(guard.connection(),
                                 "SELECT id,sha256,bytes FROM image_assets WHERE notebook_id=?1 ORDER BY id",
                                 {notebook}))
        .rows;
  }

  // Holds the store's lock only while the snapshot opens; the guard is gone by the time the caller
  // writes the archive from it.
  ExportSnapshot snapshot(std::shared_ptr<const std::atomic<bool>> cancel) {
    auto guard = must(lock_notebook_store(*test.service));
    return must(store_open_export_snapshot(guard.store(), notebook, std::move(cancel), nullptr));
  }

  // Writes the archive into a fresh file and answers its members in order.
  Result<std::vector<Member>> archive() {
    // The counter gives each call its own name (archive-1.zip, then archive-2.zip), which O_EXCL
    // needs: it refuses a path that already exists.
    const std::string path = folder.file("archive-" + std::to_string(++archives_) + ".zip");
    // Opened for reading as well as writing, because the same descriptor is handed to ZipReader
    // below.
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) return std::unexpected(new_app_error("test", "open"));
    auto written = store_write_notebook_archive(snapshot(std::make_shared<std::atomic<bool>>(false)), fd.get());
    // A refused export goes back as its error for the test to examine, while an archive that was
    // written but cannot be read fails through must.
    if (!written) return std::unexpected(std::move(written.error()));
    auto reader = must(ZipReader::open(fd.get()));
    std::vector<Member> members;
    for (std::size_t i = 0; i < reader.members().size(); ++i) {
      members.push_back({reader.members()[i].name, must(reader.read_member_text(i, 1u << 30))});
    }
    return members;
  }

  // Declared before `notebook`, whose initializer calls into it: members are built in declaration
  // order, so moving this below would use a service that does not exist yet.
  testing::TestService test;
  testing::TempFolder folder;
  std::string notebook;

 private:
  int archives_ = 0;
};

std::string text_of(const SqlValue& value) { return must(sql_value_to_string(value)); }
std::string bytes_of(const SqlValue& value) {
  const auto bytes = must(sql_value_to_bytes(value));
  return {bytes.begin(), bytes.end()};
}

TEST(NotebookArchiveTest, HoldsTheNotebookThenEachImageInIdOrderAndIsTheSameTwice) {
  ArchiveNotebook notebook;
  const auto first = must(notebook.archive());
  ASSERT_FALSE(first.empty());
  // Compares the member names, bytes and order of two separate exports; the container's own
  // headers are not part of Member and so are not compared.
  EXPECT_EQ(first, must(notebook.archive()));

  EXPECT_EQ(first[0].name, "notebook.json");
  const json document = json::parse(first[0].bytes);
  // The head in key order, then the arrays in their own order, each element
  // compact with its keys sorted.
  const std::string& text = first[0].bytes;
  EXPECT_TRUE(text.starts_with(R"({"actionHead":)"));
  EXPECT_NE(text.find(R"("schemaVersion":16,"strokes":[)"), std::string::npos);
  EXPECT_TRUE(text.ends_with(R"(,"pageMarkingHeads":[]})"));
  // Parsing and dumping again sorts the keys and drops the white space, so finding the dump in the
  // raw text shows that the array was already written that way.
  EXPECT_NE(text.find(R"("imageAssets":)" + document["imageAssets"].dump()), std::string::npos);
  EXPECT_EQ(document["exportKind"], "kelvra-archive");
  EXPECT_EQ(document["archiveVersion"], 1);
  EXPECT_EQ(document["notebook"]["id"], notebook.notebook);
  EXPECT_EQ(document["draftExpression"], document["currentDraft"]["text"]);
  EXPECT_EQ(document.size(), 13u + 64u);
  EXPECT_EQ(document["pageVersions"].size(), 2u);

  const auto images = notebook.images();
  ASSERT_EQ(first.size(), 1 + images.size());
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Member 0 is notebook.json, so image row i is member 1 + i; the match relies on images() and
    // the archive both going in id order.
    const Member& member = first[1 + i];
    EXPECT_EQ(member.name, "assets/" + text_of(images[i][1]) + ".jpg");
    EXPECT_EQ(member.bytes, bytes_of(images[i][2]));
    paths.push_back(member.name);
  }
  ASSERT_EQ(document["imageAssets"].size(), images.size());
  for (const json& asset : document["imageAssets"]) {
    EXPECT_EQ(asset["archivePath"], "assets/" + asset["sha256"].get<std::string>() + ".jpg");
    EXPECT_NE(std::ranges::find(paths, asset["archivePath"].get<std::string>()), paths.end());
  }
}

// The archive writes every source revision whole, as the export does,
// though the store keeps most of them as changes.
// Out of descriptors, an export cannot open its read of the store: it says
// so in the export's words, not as a store that cannot be written, while the
// store's own connection goes on writing; with descriptors back, it is made.
TEST(NotebookArchiveTest, AnExportWhoseFileCannotBeOpenedSaysSoWhileTheStoreGoesOnWriting) {
  ArchiveNotebook notebook;
  // Both results leave the block in optionals, so they are examined only after the descriptors and
  // the store's lock are given back; archive() below takes that lock itself.
  std::optional<Result<ExportSnapshot>> opened;
  std::optional<StoreResult<std::uint64_t>> written;
  {
    auto guard = must(lock_notebook_store(*notebook.test.service));
    const testing::NoFreeDescriptors none;
    // Were the limit not lowered, the opening below would prove nothing about a shortage.
    ASSERT_TRUE(none.lowered());
    opened.emplace(store_open_export_snapshot(guard.store(), notebook.notebook,
                                              std::make_shared<std::atomic<bool>>(false), nullptr));
    written.emplace(store_execute(guard.connection(), "UPDATE notebooks SET title='Written' WHERE id=?1",
                                  {notebook.notebook}));
  }
  ASSERT_FALSE(opened->has_value());
  EXPECT_EQ(opened->error().code, "export_error");
  EXPECT_EQ(opened->error().message,
            "The export could not be created in Downloads. Check available space and folder access.");
  EXPECT_TRUE(written->has_value());
  const auto members = must(notebook.archive());
  ASSERT_FALSE(members.empty());
  EXPECT_NE(members.front().bytes.find("\"title\":\"Written\""), std::string::npos);
}

TEST(NotebookArchiveTest, EverySourceRevisionCarriesItsWholeActiveList) {
  ArchiveNotebook notebook;
  for (const char* id : {"s1", "s2", "s3"}) {
    const json stroke = {{"id", id},
                         {"surface", {{"width", 100.0}, {"height", 50.0}}},
                         {"pointerType", "pen"},
                         {"samples", {{{"x", 1.0}, {"y", 2.0}, {"elapsedMs", 0.0}, {"pressure", 0.5}}}}};
    must(notebook.test.run("apply_ink_edit", notebook.test.edit(notebook.notebook, {{"addStroke", stroke}})));
  }
  must(notebook.test.run("apply_ink_edit", notebook.test.edit(notebook.notebook, {{"removeStrokeIds", {"s1"}}})));
  {
    auto guard = must(lock_notebook_store(*notebook.test.service));
    // Rows without $.activeStrokeIds are the ones kept as changes; with none of them, the lists
    // below would be whole already and the test would show nothing.
    const auto changes = must(store_query_value<std::int64_t>(
        guard.connection(), "SELECT COUNT(*) FROM sources WHERE notebook_id=?1 AND json_extract(data,'$.activeStrokeIds') IS NULL",
        {notebook.notebook}));
    ASSERT_GT(changes, 0) << "the store keeps changes";
  }
  const json document = json::parse(must(notebook.archive())[0].bytes);
  const json& revisions = document["sourceRevisions"];
  // One revision for each of the three added strokes, one for the removal and the notebook's empty
  // first source: 3 + 1 + 1 = 5.
  ASSERT_GE(revisions.size(), 5u);
  std::vector<json> lists;
  for (const json& revision : revisions) {
    // Id, parent and active list: the added and removed lists of a stored change must not show in
    // the export.
    EXPECT_EQ(revision.size(), 3u) << revision.dump();
    lists.push_back(revision["activeStrokeIds"]);
  }
  // The last two revisions are the third added stroke and the removal of s1, so they are counted
  // from the end, whatever sources came before.
  const std::size_t last = lists.size() - 1;
  EXPECT_EQ(lists[last - 1], json({"s1", "s2", "s3"}));
  EXPECT_EQ(lists[last], json({"s2", "s3"}));
}

TEST(NotebookArchiveTest, ALeftOutImageHasNoMemberAndANullPath) {
  ArchiveNotebook notebook;
  const auto images = notebook.images();
  const std::string left_out = text_of(images.back()[0]);
  // json('true') stores a JSON boolean; the bare text 'true' would be stored as a string.
  notebook.execute("UPDATE image_assets SET bytes=x'',data=json_set(data,'$.leftOut',json('true')) WHERE id='" +
                   left_out + "' AND notebook_id=?1");

  const auto members = must(notebook.archive());
  // With N image rows there are notebook.json and N - 1 image members, which is N again.
  EXPECT_EQ(members.size(), images.size());
  for (const Member& member : members) EXPECT_EQ(member.name.find(text_of(images.back()[1])), std::string::npos);
  const json document = json::parse(members[0].bytes);
  for (const json& asset : document["imageAssets"]) {
    // Comparing the two truths checks both sides: null for the left-out image, a path for every
    // other.
    EXPECT_EQ(asset["archivePath"].is_null(), asset["id"] == left_out) << asset.dump();
  }
}

TEST(NotebookArchiveTest, AnImageThatDoesNotMatchItsStoredRecordEndsTheExport) {
  struct Case {
    const char* change;
    const char* code;
    const char* message;
  };
  // Upper case changes the digest's spelling, not its value, and is still a mismatch: the
  // comparison is exact. Replacing the first byte with 00 keeps the length, so the size cannot
  // give the change away. The last two break the record instead: a missing mime is storage_error,
  // and text that is not JSON is invalid_data.
  const Case cases[] = {
      {"UPDATE image_assets SET sha256=upper(sha256) WHERE notebook_id=?1", "export_error",
       "An image checksum did not match. The archive was not published."},
      {"UPDATE image_assets SET bytes=x'00'||substr(bytes,2) WHERE notebook_id=?1", "export_error",
       "An image checksum did not match. The archive was not published."},
      {"UPDATE image_assets SET data=json_remove(data,'$.mime') WHERE notebook_id=?1", "storage_error",
       "The notebook storage operation could not be completed."},
      {"UPDATE image_assets SET data='{' WHERE notebook_id=?1", "invalid_data",
       "The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Each change stays in the store, so every case starts from its own notebook.
    ArchiveNotebook notebook;
    notebook.execute(c.change);
    auto archive = notebook.archive();
    ASSERT_FALSE(archive.has_value());
    EXPECT_EQ(archive.error().code, c.code);
    EXPECT_EQ(archive.error().message, c.message);
  }
}

// Passes everything on to a file, and calls the export off as soon as the
// bytes of the last image have been written.
class CancelAtSink final : public ZipSink {
 public:
  CancelAtSink(ZipSink& inner, std::string last_bytes, std::shared_ptr<std::atomic<bool>> cancel)
      : inner_(inner), last_bytes_(std::move(last_bytes)), cancel_(std::move(cancel)) {}
  std::uint64_t position() const override { return inner_.position(); }
  Result<void> append(std::span<const std::uint8_t> bytes) override {
    // Recognizes the image only when it arrives in one append, so it must fit in one slice. The
    // flag is set before the bytes are passed on, so they are still written and the cancel falls
    // between them and the end of the archive.
    if (std::string(bytes.begin(), bytes.end()) == last_bytes_) cancel_->store(true);
    return inner_.append(bytes);
  }
  Result<void> overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    return inner_.overwrite(offset, bytes);
  }
  Result<void> flush() override { return inner_.flush(); }

 private:
  ZipSink& inner_;
  std::string last_bytes_;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

TEST(NotebookArchiveTest, ACancelDuringTheLastImageIsSeenBeforeTheArchiveEnds) {
  ArchiveNotebook notebook;
  const auto images = notebook.images();
  const std::string path = notebook.folder.file("canceled.zip");
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  auto file_sink = must(open_zip_descriptor_sink(fd.get()));
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  // Images are written in id order, so the last row's bytes are the last member's.
  CancelAtSink sink(*file_sink, bytes_of(images.back()[2]), cancel);

  auto written = store_write_notebook_archive_to(notebook.snapshot(cancel), sink);
  // Shows that the sink recognized the image; otherwise nothing would have been canceled.
  ASSERT_TRUE(cancel->load());
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().code, "export_canceled");
  EXPECT_EQ(written.error().message, "Export canceled. No final archive was published.");
  // Nothing after the last member: no central directory, so nothing reads
  // it as an archive.
  EXPECT_FALSE(ZipReader::open(fd.get()).has_value());
}

TEST(NotebookArchiveTest, UnfinishedImportsCarryTheirStatusAndReceivedBytes) {
  ArchiveNotebook notebook;
  const auto staged = testing::seeded_photograph(9);
  testing::stage_photograph(notebook.test, notebook.notebook, "staged", staged);
  testing::stage_photograph(notebook.test, notebook.notebook, "dropped", testing::seeded_photograph(11));
  // A discarded import is left out of the export, so of the two staged here only `staged` is
  // expected.
  notebook.execute("UPDATE page_imports SET status='discarded' WHERE id='dropped' AND notebook_id=?1");
  // The stored record's own keys lose to the columns.
  notebook.execute(
      "UPDATE page_imports SET data=json_set(data,'$.status','stale','$.receivedBytes',-1) WHERE notebook_id=?1");

  const json imports = json::parse(must(notebook.archive())[0].bytes)["unfinishedImports"];
  ASSERT_EQ(imports.size(), 1u) << imports.dump();
  EXPECT_EQ(imports[0]["status"], "receiving");
  EXPECT_EQ(imports[0]["receivedBytes"], staged.size());
}

TEST(NotebookArchiveTest, MemberNamesTakeTheExtensionOfTheExactMimeType) {
  // Both heic and heif give .heic; a known type in other letter case, an empty one or image/gif
  // falls to .bin.
  const std::pair<const char*, const char*> cases[] = {
      {"image/jpeg", "assets/ab.jpg"},  {"image/webp", "assets/ab.webp"}, {"image/heic", "assets/ab.heic"},
      {"image/heif", "assets/ab.heic"}, {"image/png", "assets/ab.png"},   {"IMAGE/JPEG", "assets/ab.bin"},
      {"", "assets/ab.bin"},            {"image/gif", "assets/ab.bin"},
  };
  for (const auto& [mime, name] : cases) EXPECT_EQ(archive_asset_member_name("ab", mime), name) << mime;
}

}  // namespace
}  // namespace kelvra::app::notebook_archive_test
