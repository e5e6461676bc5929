#pragma once

// The front end embedded in the program: every file of the built front end
// as one brotli stream under its path key, the SHA-256 hashes of the
// scripts for the content security policy, and the one way a request of the
// application's own origin becomes a response, shared by both hosts.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/assets/script_keys.h"
#include "desktop/platform/web_host.h"

namespace kelvra::desktop {

// One embedded file: its key ("/index.html", "/assets/index-DPaR9SRQ.js")
// and its compressed bytes.
struct AssetEntry {
  std::string_view key;
  std::string_view data;
};

// The hashes of one page's own inline scripts and styles.
struct PageHashes {
  std::string_view page;
  std::vector<std::string_view> hashes;
};

// A read-only table over storage that outlives it (the program's embedded
// blob, or a test's own buffers).
class AssetTable {
 public:
  AssetTable(std::vector<AssetEntry> entries, std::vector<std::string_view> script_hashes,
             std::vector<PageHashes> page_hashes = {});

  // The entry under exactly `key`, or null.
  const AssetEntry* find(std::string_view key) const;

  // The uncompressed bytes of the asset under `key`; nothing when the key
  // is absent or its stream does not decompress. Nothing is cached.
  std::optional<std::string> asset_bytes(std::string_view key) const;

  // The uncompressed bytes of one of this table's entries, decompressed at
  // its first request and kept with the table after: a page asks for the
  // same few scripts again and again, the largest of which takes the
  // host's thread longer to decompress than a call's whole answer, while
  // the whole front end uncompressed is a few megabytes. Null when the
  // stream does not decompress. Safe to call from several threads.
  std::shared_ptr<const std::string> served_bytes(const AssetEntry& entry) const;

  // Every script hash, followed by the page's own hashes.
  std::vector<std::string_view> page_script_hashes(std::string_view page_key) const;

  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::vector<AssetEntry> entries_;  // sorted by key
  std::vector<std::string_view> script_hashes_;
  std::vector<PageHashes> page_hashes_;
  struct ServedBytes;
  std::shared_ptr<ServedBytes> served_;  // one slot per entry, in entries_'s order
};

// The table compiled into the program from the built front end.
const AssetTable& embedded_asset_table();

// Decompresses one brotli stream; nothing when it is not one complete
// stream.
std::optional<std::string> decompress_asset_stream(std::string_view stream);

// The media type of an asset: from its first bytes for pictures, audio and
// fonts, else from the key's extension, else HTML.
std::string_view asset_media_type(std::string_view key, std::string_view bytes);

// `policy` with `sources` added to its script-src directive ('self' first
// when the directive lacks it; the directive is created when absent).
std::string policy_with_script_sources(std::string_view policy, std::span<const std::string_view> sources);

// The table key that a request path names before any fallback: the query
// and fragment cut off, one trailing "/" dropped, percent escapes decoded,
// "/index.html" for an empty path.
std::string asset_key_for_request(std::string_view request_path);

// Answers a request of the application's own origin. A path that names no
// asset yields the entry page; HTML responses carry `policy` with every
// script hash. 404 when not even the entry page can be served.
PageResponse respond_to_asset_request(const AssetTable& table, std::string_view policy,
                                      std::string_view request_path);

// The same over the embedded table and the production policy.
PageResponse respond_to_asset_request(std::string_view request_path);

}  // namespace kelvra::desktop
