/*
 * Checks the device key from two sides: the exact texts a fixed seed must give, and what becomes
 * of the key file on disk. The golden strings hold the encoding, the message layout and the
 * purpose line in place, so a change to any of them fails here even where signing and verifying
 * would still agree with each other. The file tests work in a temporary folder and compare public
 * key texts, since equal texts mean that the same key came back.
 */
#include "app/account/device_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <fstream>
#include <iterator>
#include <latch>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/temp_folder.h"

namespace kelvra::app::device_key_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr std::string_view kGoldenKey = "A6EHv_POEL4dcN0Y50vAmWfk1jCbpQ1fHdyGZBJVMbg";
constexpr std::string_view kGoldenProof =
    "cqm3byWQCdPlMWz4fcWJJQNCyjZqVRLMjMn5DBfS0vYtE1_Wr1Me8p8AIRY8cCczHEpVkVA_"
    "v57Lw76llK4XAg";

// The empty braces are the end-of-stream iterator. A file that cannot be opened reads as an empty
// string, so comparisons with expected bytes fail rather than throw.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The seed is the bytes 0, 1, 2 up to 31. The golden texts belong to this seed alone.
DeviceKey counting_key() {
  std::array<std::uint8_t, kDeviceSeedBytes> seed{};
  std::iota(seed.begin(), seed.end(), std::uint8_t{0});
  return DeviceKey::from_seed(seed).value();
}

TEST(DeviceKey, AFixedSeedGivesItsKeyTextAndProof) {
  const DeviceKey key = counting_key();
  EXPECT_EQ(key.public_text(), kGoldenKey);
  EXPECT_EQ(device_gone_message("acc-1", key.public_text(), 1700000000),
            "kelvra-device-gone-v1\nacc-1\n" + std::string(kGoldenKey) + "\n1700000000\n");
  // Ed25519 signatures use no randomness, so the same key and message give the same proof and it
  // can be compared whole.
  const DeviceProof proof = make_device_proof(key, "acc-1", 1700000000);
  EXPECT_EQ(proof, (DeviceProof{"acc-1", std::string(kGoldenKey), 1700000000, std::string(kGoldenProof)}));
  EXPECT_TRUE(verify_device_proof(proof));

  // Each part the signature covers, changed, and a proof that is no base64.
  DeviceProof other_account = proof;
  other_account.account = "acc-2";
  DeviceProof other_time = proof;
  other_time.at += 1;
  DeviceProof other_key = proof;
  std::array<std::uint8_t, kDeviceSeedBytes> seed{};
  // A real key from another seed, so the refusal must come from the signature and not from a key
  // text that fails to decode.
  seed.fill(7);
  other_key.device_key = DeviceKey::from_seed(seed).value().public_text();
  DeviceProof padded = proof;
  // A 64-byte signature takes 86 characters without padding, so "==" would complete it as ordinary
  // padded base64; the proof must be refused all the same.
  padded.proof += "==";
  for (const DeviceProof& refused : {other_account, other_time, other_key, padded}) {
    EXPECT_FALSE(verify_device_proof(refused)) << refused.account << " " << refused.at;
  }
}

TEST(DeviceKey, AMissingKeyIsMadeOnceAndKept) {
  const TempFolder folder;
  const fs::path path = folder.path() / "device.key";
  // A temporary file an earlier crash left is no key.
  std::ofstream(folder.path() / "device.key.tmp") << "half";
  const std::string made = load_device_key(path).value().public_text();
  // 32 bytes are ten groups of three, giving 40 characters, and two bytes over, giving 3 more.
  EXPECT_EQ(made.size(), 43u);
  EXPECT_EQ(fs::file_size(path), kDeviceSeedBytes);
  struct stat file {};
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  // The two are the key and the leftover "device.key.tmp" planted above. Had the writer used that
  // name and renamed it into place, only one would remain.
  EXPECT_EQ(entries, 2u) << "the writer's own temporary file is gone";
  const std::string bytes = read_bytes(path);
  EXPECT_EQ(load_device_key(path).value().public_text(), made);
  EXPECT_EQ(read_bytes(path), bytes);
}

TEST(DeviceKey, FirstSignInsAtOnceAllGetTheOneKeyPlaced) {
  constexpr std::size_t kCallers = 8;
  const TempFolder folder;
  const fs::path path = folder.path() / "device.key";
  std::vector<Result<DeviceKey>> keys;
  // DeviceKey has no default constructor, so every slot starts as an error. The vector has its
  // full size before any thread starts and each thread writes only its own slot, so no lock is
  // needed.
  for (std::size_t i = 0; i < kCallers; ++i) keys.emplace_back(std::unexpected(AppError{}));
  std::latch start(kCallers);
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < kCallers; ++i) {
    callers.emplace_back([&, i] {
      // Holds each thread until all eight have arrived, so that the calls compete to make the
      // missing file.
      start.arrive_and_wait();
      keys[i] = load_device_key(path);
    });
  }
  for (std::thread& caller : callers) caller.join();
  // Read after all the callers are done: this is the key that stayed on disk, and a caller holding
  // one that lost the race would differ from it.
  const DeviceKey placed = load_device_key(path).value();
  for (const Result<DeviceKey>& key : keys) {
    ASSERT_TRUE(key.has_value()) << key.error().message;
    EXPECT_EQ(key->public_text(), placed.public_text());
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file stays behind";
}

TEST(DeviceKey, AKeyThatCannotBeReadIsNeverReplaced) {
  const AppError unreadable = new_app_error("account_unavailable", "The device key cannot be read.");
  const TempFolder folder;

  const fs::path short_key = folder.path() / "short.key";
  // One byte under the seed's 32, and below one byte over, to test both edges of the size check.
  const std::string thirty_one(31, '\x05');
  std::ofstream(short_key, std::ios::binary) << thirty_one;
  const fs::path long_key = folder.path() / "long.key";
  std::ofstream(long_key, std::ios::binary) << std::string(33, '\x05');
  for (const fs::path& path : {short_key, long_key}) {
    EXPECT_EQ(load_device_key(path).error(), unreadable) << path;
  }
  EXPECT_EQ(read_bytes(short_key), thirty_one);
  EXPECT_EQ(fs::file_size(long_key), 33u);

  // A folder in its place, and a link (never followed, even to a good key).
  fs::create_directory(folder.path() / "folder.key");
  EXPECT_EQ(load_device_key(folder.path() / "folder.key").error(), unreadable);
  const fs::path good = folder.path() / "good.key";
  // The target is a key that loads, so the refusal below can only be due to the link.
  ASSERT_TRUE(load_device_key(good).has_value());
  fs::create_symlink(good, folder.path() / "link.key");
  EXPECT_EQ(load_device_key(folder.path() / "link.key").error(), unreadable);
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link.key"));
}

}  // namespace
}  // namespace kelvra::app::device_key_test
