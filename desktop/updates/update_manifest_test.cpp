/*
 * Checks how manifest text becomes an offered release, how versions are ordered and how the
 * platform's names are filled in. Cases build their text with manifest_with or a raw literal and
 * pass it to read_update_manifest, with "0.1.7" as the version to beat. A reading has three
 * outcomes told apart here: a release, a failure, or neither, which means a readable manifest that
 * offers nothing newer.
 */
#include "desktop/updates/update_manifest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::desktop {
namespace {

using nlohmann::json;

// Adds `member` as the last member of an otherwise usable manifest; an empty one adds no comma
// either, so the text stays valid JSON. The `\n` in the raw literal is a JSON escape and becomes a
// line break only when parsed.
std::string manifest_with(std::string_view member) {
  std::string text = R"({"version":"0.1.8","url":"https://updates.example/k.zip","signature":"sig","notes":"  New.\n")";
  if (!member.empty()) text += "," + std::string(member);
  return text + "}";
}

TEST(UpdateManifest, SizeIsTakenOnlyFromAPlainUnsignedIntegerToken) {
  const struct {
    std::string_view member;
    std::optional<std::uint64_t> size;
  } cases[] = {
      {R"("size":12)", 12},     {R"("size":0)", 0},   {R"("size":-1)", std::nullopt},
      {R"("size":1.5)", std::nullopt}, {R"("size":1e3)", std::nullopt}, {R"("size":"12")", std::nullopt},
      {R"("size":null)", std::nullopt}, {"", std::nullopt},
      {R"("size":18446744073709551615)", 18446744073709551615ull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member));
    const ManifestReading reading = read_update_manifest(manifest_with(c.member), "0.1.7", false);
    // An unusable size costs only the size: the release must still be offered.
    ASSERT_TRUE(reading.release);
    EXPECT_EQ(reading.release->size, c.size);
  }
}

TEST(UpdateManifest, NotesAreTrimmedAndOtherMembersPassedOver) {
  auto reading = read_update_manifest(manifest_with(R"("extra":{"x":[1]})"), "0.1.7", false);
  ASSERT_TRUE(reading.release);
  EXPECT_EQ(reading.release->notes, "New.");
  EXPECT_EQ(reading.release->version, "0.1.8");
  EXPECT_EQ(reading.release->url, "https://updates.example/k.zip");
  reading = read_update_manifest(R"({"version":"0.1.8","url":"https://u.example/k","signature":"s"})", "0.1.7", false);
  ASSERT_TRUE(reading.release);
  EXPECT_EQ(reading.release->notes, "");
}

TEST(UpdateManifest, AManifestItCannotUseOffersNothingNewer) {
  // Order matters: the checks after the loop pick entries 4 and 5, plain http to a named host and
  // to loopback, by index.
  const std::string_view refused[] = {
      R"({"version":"v0.1.8","url":"https://u.example/k","signature":"s"})",
      R"({"version":"0.1.8-beta","url":"https://u.example/k","signature":"s"})",
      R"({"version":"0.1.7","url":"https://u.example/k","signature":"s"})",
      R"({"version":"0.1.6","url":"https://u.example/k","signature":"s"})",
      R"({"version":"0.1.8","url":"http://u.example/k","signature":"s"})",
      R"({"version":"0.1.8","url":"http://127.0.0.1:8080/k","signature":"s"})",
      R"({"version":"0.1.8","url":"https://u.example/k"})",
      R"({"version":"0.1.8","signature":"s"})",
  };
  for (const auto text : refused) {
    const ManifestReading reading = read_update_manifest(text, "0.1.7", false);
    EXPECT_FALSE(reading.release) << text;
    EXPECT_FALSE(reading.failure) << text;
  }
  // The tests' build reaches a loopback fake over plain http.
  EXPECT_TRUE(read_update_manifest(refused[5], "0.1.7", true).release);
  EXPECT_FALSE(read_update_manifest(refused[4], "0.1.7", true).release);
}

TEST(UpdateManifest, ALargeOrBrokenManifestIsAFailedCheck) {
  std::string large = manifest_with(R"("pad":")");
  // With n bytes so far, max - n fillers go in before the closing brace, which makes exactly max;
  // the quote that ends the string is the one byte too many.
  large.insert(large.size() - 1, std::string(kMaxUpdateManifestBytes - large.size(), 'x'));
  large.insert(large.size() - 1, "\"");
  ASSERT_EQ(large.size(), kMaxUpdateManifestBytes + 1);
  EXPECT_EQ(read_update_manifest(large, "0.1.7", false).failure, ManifestFailure::TooLarge);
  // The last three bytes are a filler, the quote and the brace, so this takes out one filler and
  // the JSON stays well formed.
  large.erase(large.size() - 3, 1);
  EXPECT_TRUE(read_update_manifest(large, "0.1.7", false).release) << "exactly the limit is read";
  EXPECT_EQ(read_update_manifest("{", "0.1.7", false).failure, ManifestFailure::NotJson);
  EXPECT_EQ(read_update_manifest("[]", "0.1.7", false).failure, ManifestFailure::NotJson);
}

TEST(UpdateManifest, VersionsCompareAsNumbersPartByPart) {
  EXPECT_TRUE(update_version_newer("0.1.10", "0.1.9"));
  EXPECT_TRUE(update_version_newer("1.0.0", "0.99.99"));
  EXPECT_FALSE(update_version_newer("0.1.7", "0.1.7"));
  // Read as a number, 01 would make this 0.1.8 and so newer; false shows that a leading zero
  // disqualifies the version.
  EXPECT_FALSE(update_version_newer("0.01.8", "0.1.7"));
  EXPECT_FALSE(update_version_newer("0.1", "0.0.1"));
  EXPECT_FALSE(update_version_newer("0.1.8.1", "0.1.7"));
  // Twenty nines do not fit in 64 bits; the version must be refused, not wrapped or capped.
  EXPECT_FALSE(update_version_newer("99999999999999999999.0.0", "0.1.7"));
}

TEST(UpdateManifest, TheEndpointNamesThisPlatform) {
  EXPECT_EQ(update_manifest_url("https://kelvra.app/v1/updates/{{target}}/{{arch}}"),
            "https://kelvra.app/v1/updates/linux/" + std::string(kUpdateArch));
  EXPECT_EQ(update_trusted_comment("0.1.8"), "kelvra 0.1.8 linux " + std::string(kUpdateArch));
}

}  // namespace
}  // namespace kelvra::desktop
