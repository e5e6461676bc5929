/*
 * Turns a request path into a response from the embedded, brotli-compressed front end. The path
 * becomes a table key, a few fallback keys are tried, and the entry found is decompressed once and
 * kept for later requests. Its first bytes or its extension then decide the media type, and an
 * HTML page also gets the security policy extended with the script hashes. The kept bytes lie in
 * slots that match the sorted entries by position, so the entries must not be reordered or resized
 * after construction.
 */
#include "desktop/assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/text/hex.h"
#include "desktop/app_config.h"

namespace kelvra::desktop {

namespace {

// The decoder writes into a buffer of this size and the bytes are appended
// to the answer, so a large asset never needs one big temporary buffer.
constexpr std::size_t kDecodeChunk = 4096;

// Serves both as the key for an empty path and as the last fallback.
constexpr std::string_view kEntryPageKey = "/index.html";
constexpr std::string_view kHtmlType = "text/html";

struct Magic {
  std::size_t offset;
  // A counted view rather than a C string: the icon and TrueType marks begin with a zero byte, at
  // which a C string would end.
  std::string_view bytes;
};

struct Signature {
  Magic first;
  // RIFF is a shared container, so WebP and WAV are told apart only by the four bytes at offset 8.
  Magic second;  // empty when one run of bytes is enough
  std::string_view media_type;
};

using namespace std::string_view_literals;

// Pictures, audio and fonts recognised by their first bytes; the first
// match wins.
constexpr std::array<Signature, 15> kSignatures = {{
    {{0, "\x89PNG\r\n\x1a\n"sv}, {}, "image/png"},
    {{0, "\xFF\xD8\xFF"sv}, {}, "image/jpeg"},
    {{0, "GIF87a"sv}, {}, "image/gif"},
    {{0, "GIF89a"sv}, {}, "image/gif"},
    {{0, "RIFF"sv}, {8, "WEBP"sv}, "image/webp"},
    {{4, "ftypavif"sv}, {}, "image/avif"},
    {{0, "\x00\x00\x01\x00"sv}, {}, "image/x-icon"},
    {{0, "ID3"sv}, {}, "audio/mpeg"},
    {{0, "OggS"sv}, {}, "audio/ogg"},
    {{0, "fLaC"sv}, {}, "audio/flac"},
    {{0, "RIFF"sv}, {8, "WAVE"sv}, "audio/wav"},
    {{0, "\x00\x01\x00\x00"sv}, {}, "font/ttf"},
    {{0, "OTTO"sv}, {}, "font/otf"},
    {{0, "wOFF"sv}, {}, "font/woff"},
    {{0, "wOF2"sv}, {}, "font/woff2"},
}};

bool has_magic(std::string_view bytes, const Magic& magic) {
  // The size test comes first, so short input simply fails to match. A default Magic has offset 0
  // and no bytes and matches everything, which is how a signature without a second run passes.
  return bytes.size() >= magic.offset + magic.bytes.size() &&
         bytes.substr(magic.offset, magic.bytes.size()) == magic.bytes;
}

// An MPEG audio layer III frame header without an ID3 tag in front: eleven
// set sync bits, then the layer bits 01.
bool is_mpeg_layer3_frame(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  // char may be signed, and 0xFF would then compare as -1; the casts make both bytes 0 to 255.
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  // For FF FB the top three bits of FB are set and its bits 2 and 1 are 01, so it matches. The
  // JPEG start FF D8 fails the sync test.
  return b0 == 0xFF && (b1 & 0xE0) == 0xE0 && ((b1 >> 1) & 0x03) == 0x01;
}

std::string_view sniffed_media_type(std::string_view bytes) {
  for (const Signature& signature : kSignatures) {
    if (has_magic(bytes, signature.first) && has_magic(bytes, signature.second)) return signature.media_type;
  }
  // Tried after the table because two bytes are a much weaker sign than the signatures.
  if (is_mpeg_layer3_frame(bytes)) return "audio/mpeg";
  return {};
}

std::string_view media_type_by_extension(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  const std::size_t dot = key.rfind('.');
  // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  const std::string_view extension = key.substr(dot + 1);
  if (extension == "css") return "text/css";
  if (extension == "html" || extension == "htm") return kHtmlType;
  if (extension == "svg") return "image/svg+xml";
  if (extension == "js" || extension == "mjs") return "text/javascript";
  return {};
}

// A "%" not followed by two hexadecimal digits stays as it is.
std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end is copied unchanged, while "%41"
    // becomes "A". Decoding is done in one pass: "%2541" gives "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = core::hex_digit_value(text[i + 1]);
      const int low = core::hex_digit_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

PageResponse missing_asset() {
  PageResponse response;
  response.status = 404;
  response.media_type = "text/plain";
  response.body = "Not found";
  return response;
}

}  // namespace

// The mutex guards the slots only: a stream is decompressed outside it, so
// two first requests for one asset may both decompress it, and the first
// kept answers every later one.
struct AssetTable::ServedBytes {
  std::mutex mutex;
  // A null slot means that the entry has not yet been decompressed successfully.
  std::vector<std::shared_ptr<const std::string>> bytes;
};

AssetTable::AssetTable(std::vector<AssetEntry> entries, std::vector<std::string_view> script_hashes,
                       std::vector<PageHashes> page_hashes)
    : entries_(std::move(entries)), script_hashes_(std::move(script_hashes)), page_hashes_(std::move(page_hashes)) {
  // find() searches by halves and needs this order. It must also be settled before the slots are
  // made, since a slot is known by its entry's position.
  std::ranges::sort(entries_, {}, &AssetEntry::key);
  served_ = std::make_shared<ServedBytes>();
  served_->bytes.resize(entries_.size());
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  const auto it = std::ranges::lower_bound(entries_, key, {}, &AssetEntry::key);
  // lower_bound gives the first key not less than the one sought, so the key itself still has to
  // be compared.
  return it != entries_.end() && it->key == key ? &*it : nullptr;
}

std::optional<std::string> AssetTable::asset_bytes(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  return decompress_asset_stream(entry->data);
}

std::shared_ptr<const std::string> AssetTable::served_bytes(const AssetEntry& entry) const {
  // std::less orders unrelated pointers too, where a plain < would give an unspecified result. An
  // entry that is not an element of this table's own vector, such as a copy, gets null instead of
  // a wrong slot.
  const std::less<const AssetEntry*> before;
  if (before(&entry, entries_.data()) || !before(&entry, entries_.data() + entries_.size())) return nullptr;
  const auto slot = static_cast<std::size_t>(&entry - entries_.data());
  {
    const std::scoped_lock lock(served_->mutex);
    if (served_->bytes[slot] != nullptr) return served_->bytes[slot];
  }
  std::optional<std::string> bytes = decompress_asset_stream(entry.data);
  // A failure is not remembered, so a later request tries the stream again.
  if (!bytes) return nullptr;
  auto kept = std::make_shared<const std::string>(std::move(*bytes));
  const std::scoped_lock lock(served_->mutex);
  // The slot is looked at again because another thread may have filled it during the
  // decompression. Its string is then kept and this one dropped, so all callers share one copy.
  if (served_->bytes[slot] == nullptr) served_->bytes[slot] = std::move(kept);
  return served_->bytes[slot];
}

std::vector<std::string_view> AssetTable::page_script_hashes(std::string_view page_key) const {
  // Works on a copy, so the page's own hashes never enter the shared list. A page without an entry
  // gets the shared hashes alone.
  std::vector<std::string_view> hashes = script_hashes_;
  const auto page = std::ranges::find(page_hashes_, page_key, &PageHashes::page);
  if (page != page_hashes_.end()) hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  return hashes;
}

std::optional<std::string> decompress_asset_stream(std::string_view stream) {
  // The unique_ptr destroys the decoder on every way out, the early returns included.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::string out;
  out.reserve(stream.size());
  std::array<std::uint8_t, kDecodeChunk> chunk{};
  std::size_t available_in = stream.size();
  // The decoder moves this pointer and lowers `available_in` as it reads, so both must keep their
  // values from one round to the next.
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  while (true) {
    // The output space is reset each round, because the chunk has been emptied into `out`. An
    // asset of 10000 bytes comes out as 4096, 4096 and 1808.
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                                     &available_out, &next_out, nullptr);
    // Appended before the result is examined, since the round that ends the stream can also
    // deliver bytes.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean it is not one stream.
        if (available_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // Goes on with the enclosing while loop, not just the switch.
        continue;
      // The whole stream was handed over at the start, so a wish for more input means it is cut
      // short. An empty stream ends here as well.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
    return std::nullopt;
  }
}

std::string_view asset_media_type(std::string_view key, std::string_view bytes) {
  // Content outranks the name: a key ending in ".css" whose bytes start with "GIF89a" is an image.
  // The text formats have no signature and rely on the extension.
  if (const std::string_view sniffed = sniffed_media_type(bytes); !sniffed.empty()) return sniffed;
  if (const std::string_view by_extension = media_type_by_extension(key); !by_extension.empty()) {
    return by_extension;
  }
  return kHtmlType;
}

std::string policy_with_script_sources(std::string_view policy, std::span<const std::string_view> sources) {
  // With nothing to add, the policy is returned exactly as given; otherwise its spacing and empty
  // directives are tidied on the way.
  if (sources.empty()) return std::string(policy);
  auto added = [&](std::string directive) {
    // Compares whole words, so 'self' is found wherever it stands in the directive and is not
    // written twice.
    bool has_self = false;
    for (std::size_t start = 0; start < directive.size();) {
      std::size_t end = directive.find(' ', start);
      if (end == std::string::npos) end = directive.size();
      if (std::string_view(directive).substr(start, end - start) == "'self'") has_self = true;
      start = end + 1;
    }
    if (!has_self) directive += " 'self'";
    for (std::string_view source : sources) {
      directive += ' ';
      directive += source;
    }
    return directive;
  };

  std::string out;
  bool found = false;
  // Takes one directive per round. From "default-src 'self';script-src 'self'" and the source
  // 'sha256-x' comes "default-src 'self'; script-src 'self' 'sha256-x'".
  for (std::size_t start = 0; start <= policy.size();) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view directive = trimmed(policy.substr(start, end - start));
    start = end + 1;
    if (directive.empty()) continue;
    if (!out.empty()) out += "; ";
    const std::string_view name = directive.substr(0, directive.find_first_of(" \t"));
    // Only the first script-src is extended, as browsers ignore a repeated directive.
    if (!found && name == "script-src") {
      found = true;
      out += added(std::string(directive));
    } else {
      out += directive;
    }
  }
  if (!found) {
    if (!out.empty()) out += "; ";
    // Starting from the bare name, this gives "script-src 'self'" and then the sources. Scripts
    // are from then on governed by this directive instead of default-src.
    out += added("script-src");
  }
  return out;
}

std::string asset_key_for_request(std::string_view request_path) {
  // Cut before decoding, so an escaped "%3F" stays part of the name and does not start a query.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  // One slash is dropped: "/docs/" becomes "/docs", and "/" becomes empty and so the entry page.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decoded(request_path);
  if (path.empty()) return std::string(kEntryPageKey);
  if (path.front() == '/') return path;
  return "/" + path;
}

PageResponse respond_to_asset_request(const AssetTable& table, std::string_view policy,
                                      std::string_view request_path) {
  const std::string key = asset_key_for_request(request_path);
  // The order decides: "/docs" tries "/docs", "/docs.html" and "/docs/index.html" before the entry
  // page, so an exact key wins over a page of the same name.
  const std::array<std::string, 4> candidates = {key, key + ".html", key + "/index.html",
                                                 std::string(kEntryPageKey)};
  const AssetEntry* entry = nullptr;
  for (const std::string& candidate : candidates) {
    entry = table.find(candidate);
    if (entry != nullptr) break;
  }
  if (entry == nullptr) return missing_asset();
  const std::shared_ptr<const std::string> bytes = table.served_bytes(*entry);
  // An entry whose stream does not decompress ends in 404; the remaining candidates are not tried.
  if (bytes == nullptr) return missing_asset();

  PageResponse response;
  response.media_type = std::string(asset_media_type(entry->key, *bytes));
  if (response.media_type == kHtmlType) {
    // Uses the key of the entry found, not the requested one, so a path that fell back to the
    // entry page gets that page's hashes.
    response.content_security_policy = policy_with_script_sources(policy, table.page_script_hashes(entry->key));
  }
  // Copied, because the kept string is shared with other requests.
  response.body = *bytes;
  return response;
}

PageResponse respond_to_asset_request(std::string_view request_path) {
  return respond_to_asset_request(embedded_asset_table(), app_config().production_policy, request_path);
}

}  // namespace kelvra::desktop
