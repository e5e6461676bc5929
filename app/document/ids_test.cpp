/*
 * Checks the id and base64 helpers through their results alone. The id tests look at the shape of
 * the text, at repeats within one process and at repeats across a fork. The base64 tests run one
 * table of pairs in each direction, then a list of texts that the reader must refuse.
 */
#include "app/document/ids.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra::app::ids_test {
namespace {

TEST(NewUuidText, IsLowerCaseVersionFourInHyphenatedGroups) {
  for (int round = 0; round < 64; ++round) {
    const std::string id = new_uuid_text();
    ASSERT_EQ(id.size(), 36u) << id;
    for (std::size_t i = 0; i < id.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) {
        EXPECT_EQ(id[i], '-') << id;
      } else {
        EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f')) << id;
      }
    }
    EXPECT_EQ(id[14], '4') << id;
    // The two top bits of this digit are fixed at 10, which leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
  }
}

TEST(NewUuidText, GivesADifferentIdEachTime) {
  std::set<std::string> seen;
  for (int round = 0; round < 1000; ++round) seen.insert(new_uuid_text());
  EXPECT_EQ(seen.size(), 1000u);
}

// A child forked while its parent holds random bytes not yet handed out
// makes ids of its own, never the parent's next ones.
TEST(NewUuidText, AForkedChildMakesIdsOfItsOwn) {
  // Drawn before the fork, so that the child inherits whatever the generator already holds.
  const std::string first = new_uuid_text();
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string id = new_uuid_text();
    const bool written = write(pipe_ends[1], id.data(), id.size()) == static_cast<ssize_t>(id.size());
    // _exit ends the child here, without running the remaining tests or the exit handlers copied
    // from the parent.
    _exit(written ? 0 : 1);
  }
  // With the parent's write end closed, a child that dies early gives end of file instead of a
  // read that blocks forever.
  close(pipe_ends[1]);
  std::string from_child(36, '\0');
  ASSERT_EQ(read(pipe_ends[0], from_child.data(), from_child.size()), 36);
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string next = new_uuid_text();
  EXPECT_NE(from_child, next);
  EXPECT_NE(from_child, first);
}

// The test vectors of RFC 4648: every length of a last group, and padding.
TEST(Base64Text, WritesStandardBase64WithPadding) {
  // FB FF splits into the values 62, 63 and 60, so the last pair reaches both + and /.
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="}};
  for (const auto& [bytes, text] : cases) {
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    EXPECT_EQ(base64_text(data), text) << bytes;
  }
}

// Every byte string has one text: anything but the canonical text of some
// bytes is refused.
TEST(Base64Bytes, ReadsOnlyCanonicalStandardBase64) {
  const std::vector<std::pair<std::string_view, std::string_view>> texts = {
      {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"}, {"+/8=", "\xfb\xff"}};
  for (const auto& [text, bytes] : texts) {
    EXPECT_EQ(base64_bytes(text), std::vector<std::uint8_t>(bytes.begin(), bytes.end())) << text;
  }
  // Zh== has the right length and padding, but h is 33 (100001) and its four low bits belong to no
  // byte; only g, 32, leaves them zero.
  for (const std::string_view refused : {"Zg", "Zg=", "Zg===", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n", "Zm-v", "Zm_v",
                                         "====", "Z===", "Zg==Zm9v", "Zm=v"}) {
    EXPECT_FALSE(base64_bytes(refused)) << refused;
  }
}

}  // namespace
}  // namespace kelvra::app::ids_test
