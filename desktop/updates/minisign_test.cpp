#include "desktop/updates/minisign.h"

#include <gtest/gtest.h>

#include "app/testing/temp_folder.h"
#include "desktop/testing/update_packages.h"
#include "desktop/updates/update_download.h"

namespace kelvra::desktop {
namespace {

using testing::MinisignTestKey;

struct Signed {
  app::testing::TempFolder folder;
  MinisignTestKey key{folder.path(), "release"};
  std::filesystem::path file = folder.path() / "package.zip";
  std::string signature;

  explicit Signed(std::string_view trusted = "kelvra 0.1.8 linux x86_64", bool legacy = false) {
    testing::write_test_file(file, "the package's bytes");
    signature = key.sign(file, trusted, legacy);
  }

  bool holds(std::string_view text, const MinisignTestKey& with) const {
    const auto parsed = read_minisign_signature(text);
    const auto public_key = read_minisign_public_key(with.public_text());
    const auto digest = minisign_file_digest(file);
    return parsed && public_key && digest && minisign_signature_holds(*public_key, *parsed, *digest);
  }
  bool holds(std::string_view text) const { return holds(text, key); }
};

// The line of the signature file at `index` (0 to 3).
std::string& line_of(std::vector<std::string>& lines, std::size_t index) { return lines.at(index); }
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}
std::string join_lines(const std::vector<std::string>& lines, std::string_view end = "\n") {
  std::string out;
  for (const auto& line : lines) out += line + std::string(end);
  return out;
}

TEST(Minisign, ASignatureMadeByTheToolHoldsAndItsTrustedCommentIsRead) {
  Signed made;
  EXPECT_TRUE(made.holds(made.signature));
  EXPECT_EQ(read_minisign_signature(made.signature)->trusted_comment, "kelvra 0.1.8 linux x86_64");
  // The build setting is the whole key file in base64.
  const auto from_setting = read_minisign_public_key_setting(made.key.setting());
  const auto from_file = read_minisign_public_key(made.key.public_text());
  ASSERT_TRUE(from_setting && from_file);
  EXPECT_EQ(from_setting->key, from_file->key);
  // A file saved with Windows line ends reads the same.
  EXPECT_TRUE(made.holds(join_lines(split_lines(made.signature), "\r\n")));
}

TEST(Minisign, EveryAlterationIsRefused) {
  Signed made;
  const auto lines = split_lines(made.signature);
  ASSERT_EQ(lines.size(), 4u);

  app::testing::TempFolder other_folder;
  const MinisignTestKey other(other_folder.path(), "other");
  EXPECT_FALSE(made.holds(made.signature, other)) << "another key (its key id differs)";

  auto comment = lines;
  line_of(comment, 2) = "trusted comment: kelvra 9.9.9 linux x86_64";
  EXPECT_FALSE(made.holds(join_lines(comment))) << "the trusted comment changed";

  auto global = lines;
  std::string& global_line = line_of(global, 3);
  global_line[10] = global_line[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(made.holds(join_lines(global))) << "the global signature changed";

  auto bad_base64 = lines;
  line_of(bad_base64, 1)[5] = '*';
  EXPECT_FALSE(read_minisign_signature(join_lines(bad_base64)));
  EXPECT_FALSE(read_minisign_signature(join_lines({lines[0], lines[1], lines[2]}))) << "a line missing";
  EXPECT_FALSE(read_minisign_public_key("untrusted comment: x\nnot a key\n"));

  std::string bytes = testing::read_test_file(made.file);
  bytes[3] ^= 0x20;
  testing::write_test_file(made.file, bytes);
  EXPECT_FALSE(made.holds(made.signature)) << "one byte of the file changed";
}

TEST(Minisign, TheLegacyFormIsRefused) {
  Signed legacy("kelvra 0.1.8 linux x86_64", true);
  EXPECT_FALSE(read_minisign_signature(legacy.signature));
}

TEST(Minisign, APackageIsVerifiedOnlyForTheVersionItsCommentNames) {
  Signed made(update_trusted_comment("0.1.8"));
  const auto key = read_minisign_public_key(made.key.public_text());
  ASSERT_TRUE(key);
  UpdateRelease release{.version = "0.1.8", .notes = "", .size = std::nullopt, .url = "", .signature = made.signature};
  EXPECT_TRUE(update_package_verified(made.file, *key, release));
  // An old signed package offered as a newer version.
  release.version = "0.1.9";
  EXPECT_FALSE(update_package_verified(made.file, *key, release));
}

}  // namespace
}  // namespace kelvra::desktop
