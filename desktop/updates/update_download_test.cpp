/*
 * Runs the downloader against a fake update service and checks the outcome, the files left in the
 * cache folder and the progress reports. The Download fixture builds a signed package, serves it
 * and runs each fetch to its end. Interruption tests fetch twice on one fixture, so the second
 * call finds what the first left on disk. Faults and scripted responses are set on the fake before
 * the fetch they should affect.
 */
#include "desktop/updates/update_download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "app/providers/provider_http_client.h"
#include "app/run_time/run_time.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/temp_folder.h"
#include "desktop/testing/update_packages.h"

namespace kelvra::desktop {
namespace {

namespace fs = std::filesystem;
using app::testing::FakeUpdateFault;

// A package of several pieces, so faults can cut it in the middle.
std::string program_bytes() {
  // The values repeat every 251 bytes, starting 0, 138, 25. That period does not line up with
  // power-of-two block sizes, so a block that is lost, repeated or shifted shows up in the
  // comparison.
  std::string bytes(300 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
  return bytes;
}

// Members are initialised in the order they are declared, and the order matters: the key needs the
// folder, and the package needs both. The folder comes first, so it is also destroyed last.
struct Download {
  app::testing::TempFolder folder;
  testing::MinisignTestKey key{folder.path(), "release"};
  testing::SignedTestPackage package =
      testing::make_signed_package(key, folder.path() / "0.1.8.zip", "0.1.8", {{"kelvra", program_bytes()}});
  app::testing::ProductServiceFake fake;
  app::ServiceRunTime run_time{1, 2};
  std::shared_ptr<app::ProviderHttpClient> client =
      app::build_provider_http_client(app::ProviderHttpClientOptions{.allow_plain_loopback = true});
  fs::path cache = update_cache_folder(folder.path() / "cache").value();
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> progress;

  Download() {
    fake.put_update(app::testing::FakeUpdatePackage{
        .version = "0.1.8", .notes = "New.", .bytes = package.bytes, .signature = package.signature, .with_size = true});
  }

  // The size is the package's exact length, so a test that lowers it makes the served package too
  // large.
  UpdateRelease release() const {
    return UpdateRelease{.version = "0.1.8",
                         .notes = "New.",
                         .size = package.bytes.size(),
                         .url = fake.origin() + "/v1/updates/package/0.1.8.zip",
                         .signature = package.signature};
  }

  // Blocks until the coroutine has finished. Progress entries add up over calls, so a test that
  // looks at the first entry of a second fetch clears them before it.
  UpdateDownloadOutcome fetch(UpdateRelease wanted) {
    UpdateDownloadRequest request;
    request.client = client;
    request.release = std::move(wanted);
    request.folder = cache;
    request.key = *read_minisign_public_key(key.public_text());
    // Short, so that a stall ends quickly, yet well above the gaps of a
    // healthy download on a machine busy with every other test.
    request.stall_timeout = std::chrono::milliseconds(1500);
    request.progress = [this](std::uint64_t received, std::optional<std::uint64_t> total) {
      progress.emplace_back(received, total);
    };
    return run_time.run(fetch_update_package(std::move(request)));
  }
  UpdateDownloadOutcome fetch() { return fetch(release()); }

  // Both files are required, because a part without its sidecar can't be resumed.
  bool part_kept() const {
    return fs::exists(update_part_path(cache, "0.1.8")) && fs::exists(update_sidecar_path(cache, "0.1.8"));
  }
  bool nothing_left() const {
    return !fs::exists(update_part_path(cache, "0.1.8")) && !fs::exists(update_sidecar_path(cache, "0.1.8")) &&
           !fs::exists(update_package_path(cache, "0.1.8"));
  }
};

TEST(UpdateDownload, APackageGoesToDiskIsVerifiedAndNamedAfterItsVersion) {
  Download test;
  const UpdateDownloadOutcome outcome = test.fetch();
  ASSERT_TRUE(outcome.package) << outcome.why;
  EXPECT_EQ(*outcome.package, update_package_path(test.cache, "0.1.8"));
  EXPECT_EQ(testing::read_test_file(*outcome.package), test.package.bytes);
  EXPECT_FALSE(fs::exists(update_part_path(test.cache, "0.1.8")));
  ASSERT_FALSE(test.progress.empty());
  // The last report comes after the final piece, so received and total both equal the package's
  // size.
  EXPECT_EQ(test.progress.back(), std::make_pair(std::uint64_t{test.package.bytes.size()},
                                                 std::optional<std::uint64_t>(test.package.bytes.size())));
  struct stat info {};
  ASSERT_EQ(::stat(test.cache.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(UpdateDownload, AResponseWithoutALengthAnnouncesNoTotal) {
  Download test;
  app::testing::FakeResponse streamed;
  streamed.headers = {{"ETag", "\"s\""}};
  // The body is streamed with no Content-Length among the headers, so there is no size to compare
  // with and the signature decides that the package is whole.
  streamed.stream = std::make_shared<app::testing::FakeBodyStream>();
  streamed.stream->write(test.package.bytes);
  streamed.stream->end();
  test.fake.script(streamed);
  const UpdateDownloadOutcome outcome = test.fetch();
  ASSERT_TRUE(outcome.package) << outcome.why;
  EXPECT_EQ(test.progress.back().second, std::nullopt);
}

TEST(UpdateDownload, AStallOrAnEarlyCloseKeepsThePartAndOneRangeGoesOn) {
  for (const FakeUpdateFault fault : {FakeUpdateFault::Stall, FakeUpdateFault::Close}) {
    SCOPED_TRACE(fault == FakeUpdateFault::Stall ? "stall" : "close");
    // A new fixture for each fault, so the count of range requests starts at zero.
    Download test;
    test.fake.set_update_fault(fault);
    const UpdateDownloadOutcome broken = test.fetch();
    EXPECT_FALSE(broken.package);
    EXPECT_EQ(broken.why, "network");
    ASSERT_TRUE(test.part_kept());
    // The program is far smaller than the 1 MiB write buffer, so these bytes reach the file when
    // the interrupted download saves its pending data.
    const auto kept = fs::file_size(update_part_path(test.cache, "0.1.8"));
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, test.package.bytes.size());

    test.progress.clear();
    const UpdateDownloadOutcome resumed = test.fetch();
    ASSERT_TRUE(resumed.package) << resumed.why;
    EXPECT_EQ(testing::read_test_file(*resumed.package), test.package.bytes);
    // The broken fetch began without a part and sent no range; the single one belongs to the
    // resume.
    EXPECT_EQ(test.fake.update_range_requests(), 1u);
    // The first report is made before any piece is read, so it shows the offset at which the
    // download starts.
    EXPECT_EQ(test.progress.front().first, kept) << "the resumed download starts at the kept bytes";
  }
}

TEST(UpdateDownload, AChangedValidatorOrAnUnexpectedRangeStartsOver) {
  Download test;
  test.fake.set_update_fault(FakeUpdateFault::Stall);
  ASSERT_EQ(test.fetch().why, "network");
  // The first fetch left a part with the old validator. The second asks for a range, gets the
  // whole package and has to drop the kept bytes.
  test.fake.set_update_fault(FakeUpdateFault::ChangeEtag);
  test.progress.clear();
  UpdateDownloadOutcome again = test.fetch();
  ASSERT_TRUE(again.package) << again.why;
  EXPECT_EQ(test.progress.front().first, 0u) << "the whole package came again";
  EXPECT_EQ(testing::read_test_file(*again.package), test.package.bytes);

  // A 206 that does not continue the part: the part goes and a second
  // request asks for the whole package.
  Download other;
  other.fake.set_update_fault(FakeUpdateFault::Stall);
  ASSERT_EQ(other.fetch().why, "network");
  app::testing::FakeResponse wrong;
  wrong.status = 206;
  // The range reads without error, and its seven positions match the seven bytes of the chunk. It
  // is refused because it starts at 3 and not at the kept offset.
  wrong.headers = {{"Content-Range", "bytes 3-9/10"}, {"ETag", "\"x\""}};
  wrong.chunks = {"1234567"};
  other.fake.script(wrong);
  again = other.fetch();
  // Success shows that the retry happened within the same call, since the scripted answer could
  // not have produced this package.
  ASSERT_TRUE(again.package) << again.why;
  EXPECT_EQ(testing::read_test_file(*again.package), other.package.bytes);
}

TEST(UpdateDownload, BytesPastTheSizeAreDiscarded) {
  Download test;
  UpdateRelease smaller = test.release();
  *smaller.size -= 10;
  // The limit is now ten bytes below what is served. Whether the announced total or the arriving
  // bytes reveal it, part and sidecar are both discarded, because a resume could not fit either.
  const UpdateDownloadOutcome outcome = test.fetch(smaller);
  EXPECT_EQ(outcome.why, "network");
  EXPECT_TRUE(test.nothing_left());
}

TEST(UpdateDownload, ATamperedPackageFailsTheCheckAndIsRemoved) {
  Download test;
  test.fake.set_update_fault(FakeUpdateFault::Tamper);
  const UpdateDownloadOutcome outcome = test.fetch();
  // The transfer itself completes, so the reason is the signature and not the network. The sidecar
  // is removed before the check and the part after it.
  EXPECT_EQ(outcome.why, "signature");
  EXPECT_TRUE(test.nothing_left());
}

TEST(UpdateDownload, OtherVersionsFilesGo) {
  Download test;
  ASSERT_TRUE(test.fetch().package);
  // Cleaning goes by file name, so the content of the old part does not matter.
  testing::write_test_file(update_part_path(test.cache, "0.1.6"), "old");
  remove_other_update_files(test.cache, std::string_view("0.1.8"));
  EXPECT_FALSE(fs::exists(update_part_path(test.cache, "0.1.6")));
  EXPECT_TRUE(fs::exists(update_package_path(test.cache, "0.1.8")));
  // With no version to keep, the finished 0.1.8 package goes too.
  remove_other_update_files(test.cache, std::nullopt);
  EXPECT_TRUE(fs::is_empty(test.cache));
}

TEST(UpdateDownload, ACacheFolderThatIsALinkIsRefused) {
  app::testing::TempFolder folder;
  fs::create_directories(folder.path() / "elsewhere");
  fs::create_directories(folder.path() / "cache");
  // The link points to an existing folder made by the same user, so being a link is what gets it
  // refused.
  fs::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "cache" / "updates");
  EXPECT_FALSE(update_cache_folder(folder.path() / "cache"));
}

}  // namespace
}  // namespace kelvra::desktop
