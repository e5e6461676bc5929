#include "desktop/assets/asset_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/app_config.h"
#include "core/testing/source_folders.h"
#include "desktop/tools/asset_packer.h"

namespace kelvra::desktop::asset_table_test {
namespace {

namespace tools = kelvra::desktop::tools;

const std::filesystem::path kFixtureDist = core::test_support::source_folder("desktop/assets/testdata") / "dist";

// The SHA-256 of the fixture script, computed outside the program
// (openssl dgst -sha256 -binary | base64).
constexpr std::string_view kFixtureScriptHash = "'sha256-Du7eQGUYy1mzmq+AyswUj7cD3301g8l+VqaaROW3hd0='";

// A table over packed assets, which must outlive it.
AssetTable table_over(const tools::PackedAssets& packed) {
  std::vector<AssetEntry> entries;
  for (const auto& entry : packed.entries) {
    entries.push_back({entry.key, std::string_view(packed.blob).substr(entry.offset, entry.length)});
  }
  return AssetTable(std::move(entries), {packed.script_hashes.begin(), packed.script_hashes.end()});
}

tools::PackedAssets pack_or_die(std::vector<tools::AssetFile> files) {
  auto packed = tools::pack_assets(std::move(files));
  EXPECT_TRUE(packed.has_value()) << packed.error();
  return packed ? std::move(*packed) : tools::PackedAssets{};
}

class PackedFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto read = tools::read_dist_folder(kFixtureDist);
    ASSERT_TRUE(read.has_value()) << read.error();
    files = *read;
    packed = pack_or_die(files);
  }

  std::vector<tools::AssetFile> files;
  tools::PackedAssets packed;
};

TEST_F(PackedFixture, EveryStreamDecompressesToItsFileAndOnlyScriptsAreHashed) {
  const AssetTable table = table_over(packed);
  ASSERT_EQ(table.entries().size(), 4u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.key);
    const auto bytes = table.asset_bytes(file.key);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, file.bytes);
  }
  EXPECT_FALSE(table.asset_bytes("/assets/absent.js").has_value());
  EXPECT_EQ(packed.script_hashes, std::vector<std::string>{std::string(kFixtureScriptHash)});
}

// A page asks for the same scripts again and again: each is decompressed
// once and the kept bytes answer every later request, and an entry of
// another table is none of this one's.
TEST_F(PackedFixture, ServedBytesAreDecompressedOnceAndKeptWithTheirTable) {
  const AssetTable table = table_over(packed);
  for (const auto& file : files) {
    SCOPED_TRACE(file.key);
    const AssetEntry* entry = table.find(file.key);
    ASSERT_NE(entry, nullptr);
    const auto first = table.served_bytes(*entry);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, file.bytes);
    EXPECT_EQ(table.served_bytes(*entry).get(), first.get());
  }
  const AssetTable other = table_over(packed);
  EXPECT_EQ(table.served_bytes(other.entries().front()), nullptr);
  const AssetEntry broken{"/broken.js", "not a brotli stream"};
  const AssetTable damaged({broken}, {});
  EXPECT_EQ(damaged.served_bytes(damaged.entries().front()), nullptr);
}

TEST_F(PackedFixture, RequestsBecomeAssetsWithTheirMediaTypes) {
  const AssetTable table = table_over(packed);
  const std::string policy(app_config().production_policy);
  struct Case {
    std::string_view path;
    std::string_view served_key;
    std::string_view media_type;
  };
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      // A screen path typed into the address is the single-page app's.
      {"/notebooks/42/working", "/index.html", "text/html"},
      {"/assets/app-Ab3_x-9Z.js", "/assets/app-Ab3_x-9Z.js", "text/javascript"},
      {"/assets/app-Ab3_x-9Z.js?v=2", "/assets/app-Ab3_x-9Z.js", "text/javascript"},
      {"/assets/app%2DAb3_x-9Z.js", "/assets/app-Ab3_x-9Z.js", "text/javascript"},
      {"/assets/app-Qw8-Lm2_.css", "/assets/app-Qw8-Lm2_.css", "text/css"},
      {"/assets/figure-Zz1yY2xX.png", "/assets/figure-Zz1yY2xX.png", "image/png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PageResponse response = respond_to_asset_request(table, policy, c.path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.media_type, c.media_type);
    EXPECT_EQ(response.body, table.asset_bytes(c.served_key).value_or("<absent>"));
    EXPECT_EQ(response.content_security_policy.has_value(), c.media_type == "text/html");
  }
}

TEST_F(PackedFixture, TheEntryPagePolicyAllowsEveryScriptByHash) {
  const AssetTable table = table_over(packed);
  const PageResponse response = respond_to_asset_request(table, app_config().production_policy, "/");
  EXPECT_EQ(response.content_security_policy,
            "default-src 'self'; script-src 'self' " + std::string(kFixtureScriptHash) +
                "; style-src 'self' 'unsafe-inline'; font-src 'self' data:; img-src 'self' data: blob:; "
                "connect-src 'self' ipc: http://ipc.localhost; media-src 'self' blob:");
}

TEST(AssetRequests, FallBackThroughHtmlAndFolderIndexToTheEntryPage) {
  const tools::PackedAssets packed = pack_or_die({
      {"/index.html", "<p>entry</p>"},
      {"/guide.html", "<p>guide</p>"},
      {"/docs/index.html", "<p>docs</p>"},
      {"/docs.css", "p{}"},
  });
  const AssetTable table = table_over(packed);
  const struct {
    std::string_view path;
    std::string_view body;
  } cases[] = {
      {"/guide", "<p>guide</p>"},
      {"/guide/", "<p>guide</p>"},
      {"/docs", "<p>docs</p>"},
      {"/docs/", "<p>docs</p>"},
      {"/docs.css", "p{}"},
      {"/nowhere/", "<p>entry</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(respond_to_asset_request(table, "default-src 'self'", c.path).body, c.body);
  }
}

TEST(AssetRequests, AnUnservableAssetIsMissingInsteadOfFallingBack) {
  const tools::PackedAssets packed = pack_or_die({{"/index.html", "<p>entry</p>"}});
  const std::string stream = packed.blob;
  // A stream cut short, and one followed by stray bytes: neither is one
  // complete brotli stream.
  const std::string truncated = stream.substr(0, stream.size() - 1);
  const std::string trailing = stream + "x";
  EXPECT_FALSE(decompress_asset_stream(truncated).has_value());
  EXPECT_FALSE(decompress_asset_stream(trailing).has_value());

  const AssetTable broken({{"/index.html", stream}, {"/app.js", truncated}}, {});
  EXPECT_EQ(respond_to_asset_request(broken, "", "/app.js").status, 404);
  EXPECT_EQ(respond_to_asset_request(broken, "", "/elsewhere").status, 200);

  const AssetTable without_entry_page({{"/app.js", stream}}, {});
  EXPECT_EQ(respond_to_asset_request(without_entry_page, "", "/elsewhere").status, 404);
}

TEST(AssetPolicy, ScriptSourcesJoinScriptSrcWithSelf) {
  const std::vector<std::string_view> hashes = {"'sha256-a'", "'sha256-b'"};
  EXPECT_EQ(policy_with_script_sources("default-src 'self'; script-src 'self'; img-src data:", hashes),
            "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'; img-src data:");
  EXPECT_EQ(policy_with_script_sources("script-src https://cdn.example; img-src data:", hashes),
            "script-src https://cdn.example 'self' 'sha256-a' 'sha256-b'; img-src data:");
  EXPECT_EQ(policy_with_script_sources("default-src 'self'", hashes),
            "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'");
  EXPECT_EQ(policy_with_script_sources("default-src 'self'", {}), "default-src 'self'");
}

TEST(AssetPolicy, APageOwnHashesFollowTheScriptHashes) {
  const AssetTable table({}, {"'sha256-s'"}, {{"/index.html", {"'sha256-inline'"}}});
  EXPECT_EQ(table.page_script_hashes("/index.html"), (std::vector<std::string_view>{"'sha256-s'", "'sha256-inline'"}));
  EXPECT_EQ(table.page_script_hashes("/other.html"), (std::vector<std::string_view>{"'sha256-s'"}));
}

TEST(AssetMediaTypes, ContentDecidesBeforeTheExtension) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view key;
    std::string_view bytes;
    std::string_view media_type;
  } cases[] = {
      {"/a.bin", "\x89PNG\r\n\x1a\n...."sv, "image/png"},
      {"/a.js", "\x89PNG\r\n\x1a\n...."sv, "image/png"},
      {"/a.jpg", "\xFF\xD8\xFF\xE0...."sv, "image/jpeg"},
      {"/a.webp", "RIFF\x10\x00\x00\x00WEBPVP8 "sv, "image/webp"},
      {"/a.wav", "RIFF\x10\x00\x00\x00WAVEfmt "sv, "audio/wav"},
      {"/a.mp3", "ID3\x04\x00...."sv, "audio/mpeg"},
      {"/a.mp3", "\xFF\xFB\x90\x64...."sv, "audio/mpeg"},
      {"/a.ttf", "\x00\x01\x00\x00\x00\x10"sv, "font/ttf"},
      {"/a.woff", "wOFF\x00\x01"sv, "font/woff"},
      {"/a.woff2", "wOF2\x00\x01"sv, "font/woff2"},
      {"/a.css", "body{}", "text/css"},
      {"/a.js", "export {};", "text/javascript"},
      {"/kelvra.svg", "<svg/>", "image/svg+xml"},
      {"/index.html", "<!doctype html>", "text/html"},
      {"/data.json", "{}", "text/html"},
      {"/folder.v2/readme", "text", "text/html"},
      {"/empty.png", "", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(asset_media_type(c.key, c.bytes), c.media_type);
  }
}

TEST(EmbeddedAssets, TheBuiltFrontEndIsEmbeddedWholeWithItsScriptHashes) {
  const AssetTable& table = embedded_asset_table();
  ASSERT_NE(table.find("/index.html"), nullptr);
  std::vector<std::string> hashes;
  for (const AssetEntry& entry : table.entries()) {
    SCOPED_TRACE(entry.key);
    const auto bytes = table.asset_bytes(entry.key);
    ASSERT_TRUE(bytes.has_value());
    if (is_script_key(entry.key)) hashes.push_back(tools::script_hash_source(*bytes));
  }
  std::ranges::sort(hashes);
  const auto listed = table.page_script_hashes("/index.html");
  EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end()), hashes);
  EXPECT_EQ(respond_to_asset_request("/").status, 200);
}

}  // namespace
}  // namespace kelvra::desktop::asset_table_test
