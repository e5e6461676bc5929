/*
 * Checks the rules for clip names and recording hashes, and the reading of clips from a media
 * folder. The folder tests build real files, links and a pipe in temporary folders, because what
 * they check depends on how the system opens each kind. Fetching from the service is not exercised
 * here.
 */
#include "app/providers/voice_clips.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/testing/temp_folder.h"

namespace kelvra::app::voice_clips_test {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the bytes are written
  // before a test reads them.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(VoiceClipPath, ThreeSegmentsOfDottedNamePartsEndingInMp3) {
  struct Case {
    std::string file;
    bool is_clip;
  };
  // Most refusals break a single rule. "eve/viii/mp3" has three good segments but no ending, and
  // "/eve/viii/x.mp3" and "eve/viii/x.mp3/" count four segments, one of them empty.
  const std::vector<Case> cases{
      {"eve/viii/viii.1.mp3", true},
      {"rex/entries/a-b_C9.mp3", true},
      {"eve/ix.2/x.mp3", true},
      {"eve/viii/a..b.mp3", false},
      {"eve/viii/.mp3", false},
      {"eve/viii/mp3", false},
      {"eve/viii/x.mp3.", false},
      {"eve/viii/x.MP3", false},
      {"eve/viii/x.wav", false},
      {"eve/../x.mp3", false},
      {"eve/./x.mp3", false},
      {"../viii/x.mp3", false},
      {"..", false},
      {".", false},
      {"", false},
      {"viii/x.mp3", false},
      {"a/eve/viii/x.mp3", false},
      {"/eve/viii/x.mp3", false},
      {"eve//x.mp3", false},
      {"eve/viii/x y.mp3", false},
      {"eve/vi\\ii/x.mp3", false},
      {"eve/viii/x.mp3/", false},
  };
  for (const auto& [file, is_clip] : cases) EXPECT_EQ(is_voice_clip_path(file), is_clip) << file;
}

TEST(VoiceClipPath, AHashIsSixteenHexadecimalDigits) {
  EXPECT_TRUE(is_recording_hash("0123456789abcdef"));
  EXPECT_TRUE(is_recording_hash("0123456789ABCDEF"));
  EXPECT_FALSE(is_recording_hash("0123456789abcde"));
  EXPECT_FALSE(is_recording_hash("0123456789abcdef0"));
  EXPECT_FALSE(is_recording_hash("0123456789abcdeg"));
  // Sixteen characters long, so only the "&" can be the reason for the refusal; in a query it
  // would begin another parameter.
  EXPECT_FALSE(is_recording_hash("0123456789abcd&x"));
}

TEST(MediaClip, ARegularFileReachedWithoutALinkAndWithinTheLimit) {
  const testing::TempFolder media;
  const testing::TempFolder outside;
  write_file(media.path() / "eve" / "viii" / "viii.1.mp3", "ID3 dotted");
  write_file(outside.path() / "book" / "x.mp3", "outside");
  fs::create_directories(media.path() / "rex");
  // A link in the middle of the path, to a folder that does hold "x.mp3": following it would find
  // a clip.
  fs::create_directory_symlink(outside.path() / "book", media.path() / "rex" / "linked");
  // This link leads to a good clip inside the media folder, so it is refused for being a link and
  // not for where it points.
  fs::create_symlink(media.path() / "eve" / "viii" / "viii.1.mp3", media.path() / "eve" / "viii" / "link.mp3");
  fs::create_directories(media.path() / "eve" / "viii" / "folder.mp3");
  // Nobody writes to this pipe, so a blocking open would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((media.path() / "eve" / "viii" / "pipe.mp3").c_str(), 0600), 0);
  // The limit itself is still allowed; one byte more is not.
  write_file(media.path() / "eve" / "big" / "at.mp3", std::string(kMaxVoiceClipBytes, 'a'));
  write_file(media.path() / "eve" / "big" / "over.mp3", std::string(kMaxVoiceClipBytes + 1, 'a'));

  EXPECT_EQ(read_media_clip(media.path(), "eve/viii/viii.1.mp3"), "ID3 dotted");
  EXPECT_EQ(read_media_clip(media.path(), "eve/big/at.mp3")->size(), kMaxVoiceClipBytes);
  // The last path would lead to an existing clip if it were resolved, so the name check has to
  // refuse it.
  for (const char* missing : {"rex/linked/x.mp3", "eve/viii/link.mp3", "eve/viii/folder.mp3", "eve/viii/pipe.mp3",
                              "eve/big/over.mp3", "eve/viii/none.mp3", "eve/../eve/viii/viii.1.mp3"}) {
    EXPECT_EQ(read_media_clip(media.path(), missing), std::nullopt) << missing;
  }
  EXPECT_EQ(read_media_clip(media.path() / "none", "eve/viii/viii.1.mp3"), std::nullopt);
}

// The sample book's clips are named by block ids, which carry dots.
TEST(VoiceClipPath, TheSampleBooksDottedClipNamesAreReadAndDotSegmentsRefused) {
  const testing::TempFolder media;
  write_file(media.path() / "eve" / "b28" / "viii.1.mp3", "sample eve");
  write_file(media.path() / "rex" / "b28" / "viii.12.3.mp3", "sample rex");
  // This file really exists, so its refusal below comes from the name and not from a missing file.
  write_file(media.path() / "eve" / "b28" / ".mp3", "bare");

  EXPECT_EQ(read_media_clip(media.path(), "eve/b28/viii.1.mp3"), "sample eve");
  EXPECT_EQ(read_media_clip(media.path(), "rex/b28/viii.12.3.mp3"), "sample rex");
  for (const char* refused : {"eve/b28/.mp3", "eve/../b28/viii.1.mp3", "eve/./viii.1.mp3", "eve/b28/..",
                              "eve/b28/.", "./b28/viii.1.mp3", "eve/b28/viii..1.mp3"}) {
    EXPECT_FALSE(is_voice_clip_path(refused)) << refused;
    // The reader has to refuse these names by itself, without relying on its caller to check them
    // first.
    EXPECT_EQ(read_media_clip(media.path(), refused), std::nullopt) << refused;
  }
}

}  // namespace
}  // namespace kelvra::app::voice_clips_test
