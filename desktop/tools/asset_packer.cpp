#include "desktop/tools/asset_packer.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "desktop/assets/script_keys.h"

namespace kelvra::desktop::tools {

namespace {

// Text, scripts and fonts are packed once per front-end build and read on
// every request, so they get the smallest stream brotli can make.
constexpr int kTextQuality = BROTLI_MAX_QUALITY;
// Pictures, audio and compressed fonts barely shrink; a fast setting keeps
// the build quick without making them noticeably larger.
constexpr int kMediaQuality = 4;
// The packing step runs beside the compiler jobs of the same build.
constexpr unsigned kMaxPackThreads = 2;

constexpr std::string_view kBlobFile = "embedded_assets.bin";
constexpr std::string_view kAssemblyFile = "embedded_assets.S";
constexpr std::string_view kSourceFile = "embedded_assets.cpp";

std::string_view extension_of(std::string_view key) {
  const std::size_t slash = key.rfind('/');
  const std::size_t dot = key.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return key.substr(dot + 1);
}

bool is_precompressed_media(std::string_view key) {
  static constexpr std::array<std::string_view, 12> kExtensions = {
      "jpg", "jpeg", "png", "webp", "gif", "avif", "mp3", "ogg", "opus", "mp4", "woff", "woff2"};
  return std::ranges::find(kExtensions, extension_of(key)) != kExtensions.end();
}

BrotliEncoderMode mode_for(std::string_view key) {
  const std::string_view extension = extension_of(key);
  if (extension == "ttf" || extension == "otf") return BROTLI_MODE_FONT;
  if (is_precompressed_media(key)) return BROTLI_MODE_GENERIC;
  return BROTLI_MODE_TEXT;
}

void ensure_sodium() {
  // Idempotent; SHA-256 and base64 need nothing it sets up, so its outcome
  // does not matter here.
  static const int ready = sodium_init();
  (void)ready;
}

std::string hex_text(const unsigned char* bytes, std::size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

// A C++ string literal holding exactly `text`. Anything outside printable
// ASCII is written as a three-digit octal escape, which cannot run into the
// character after it.
std::string cpp_literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::expected<void, std::string> write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return std::unexpected("could not write " + path.string());
  return {};
}

}  // namespace

std::expected<std::string, std::string> compress_asset(std::string_view key, std::string_view bytes) {
  const int quality = is_precompressed_media(key) ? kMediaQuality : kTextQuality;
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  // Zero means the bound overflowed; an empty input still needs a byte.
  if (size == 0) {
    if (!bytes.empty()) return std::unexpected("too large to compress: " + std::string(key));
    size = 16;
  }
  std::string out(size, '\0');
  if (BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, mode_for(key), bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_TRUE) {
    return std::unexpected("brotli could not compress " + std::string(key));
  }
  out.resize(size);
  return out;
}

std::string script_hash_source(std::string_view script) {
  ensure_sodium();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(script.data()), script.size());
  constexpr std::size_t kEncoded = sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL);
  std::array<char, kEncoded> base64{};
  sodium_bin2base64(base64.data(), base64.size(), digest.data(), digest.size(), sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(base64.data()) + "'";
}

std::expected<std::vector<AssetFile>, std::string> read_dist_folder(const std::filesystem::path& dist) {
  std::error_code error;
  if (!std::filesystem::is_directory(dist, error)) {
    return std::unexpected("the front-end folder " + dist.string() + " does not exist");
  }
  std::vector<AssetFile> files;
  std::filesystem::recursive_directory_iterator it(dist, error);
  for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const auto size = it->file_size(error);
    if (error) break;
    std::string bytes(size, '\0');
    std::ifstream in(it->path(), std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in) return std::unexpected("could not read " + it->path().string());
    const std::filesystem::path relative = it->path().lexically_relative(dist);
    files.push_back({"/" + relative.generic_string(), std::move(bytes)});
  }
  if (error) return std::unexpected("could not list " + dist.string() + ": " + error.message());
  return files;
}

std::expected<PackedAssets, std::string> pack_assets(std::vector<AssetFile> files) {
  std::ranges::sort(files, {}, &AssetFile::key);
  const auto duplicate = std::ranges::adjacent_find(files, {}, &AssetFile::key);
  if (duplicate != files.end()) return std::unexpected("duplicate asset key " + duplicate->key);

  std::vector<std::expected<std::string, std::string>> streams(files.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < files.size(); i = next++) {
      streams[i] = compress_asset(files[i].key, files[i].bytes);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxPackThreads);
  {
    std::vector<std::jthread> workers;
    try {
      for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
      // No thread to spare: the workers started so far and this one share
      // the files.
    }
    work();
  }

  PackedAssets packed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!streams[i]) return std::unexpected(streams[i].error());
    packed.entries.push_back({files[i].key, packed.blob.size(), streams[i]->size()});
    packed.blob += *streams[i];
    if (is_script_key(files[i].key)) packed.script_hashes.push_back(script_hash_source(files[i].bytes));
  }
  std::ranges::sort(packed.script_hashes);
  return packed;
}

std::string table_source(const PackedAssets& packed) {
  std::ostringstream out;
  out << "// Generated by kelvra_asset_pack from the built front end; do not edit.\n"
         "#include <array>\n"
         "#include <cstdint>\n"
         "#include <string_view>\n"
         "#include <utility>\n"
         "#include <vector>\n\n"
         "#include \"desktop/assets/asset_table.h\"\n\n"
         "extern \"C\" const char kelvra_asset_blob[];\n\n"
         "namespace kelvra::desktop {\n\n"
         "namespace {\n\n"
         "struct Record {\n"
         "  std::string_view key;\n"
         "  std::uint64_t offset;\n"
         "  std::uint64_t length;\n"
         "};\n\n";
  out << "constexpr std::array<Record, " << packed.entries.size() << "> kRecords{{\n";
  for (const PackedEntry& entry : packed.entries) {
    out << "    {" << cpp_literal(entry.key) << ", " << entry.offset << "u, " << entry.length << "u},\n";
  }
  out << "}};\n\n";
  out << "constexpr std::array<std::string_view, " << packed.script_hashes.size() << "> kScriptHashes{{\n";
  for (const std::string& hash : packed.script_hashes) out << "    " << cpp_literal(hash) << ",\n";
  out << "}};\n\n"
         "}  // namespace\n\n"
         "const AssetTable& embedded_asset_table() {\n"
         "  static const AssetTable table = [] {\n"
         "    std::vector<AssetEntry> entries;\n"
         "    entries.reserve(kRecords.size());\n"
         "    for (const Record& record : kRecords) {\n"
         "      entries.push_back({record.key, std::string_view(kelvra_asset_blob + record.offset, record.length)});\n"
         "    }\n"
         "    return AssetTable(std::move(entries), std::vector<std::string_view>(kScriptHashes.begin(), kScriptHashes.end()));\n"
         "  }();\n"
         "  return table;\n"
         "}\n\n"
         "}  // namespace kelvra::desktop\n";
  return out.str();
}

std::string blob_assembly(const PackedAssets& packed, const std::filesystem::path& blob_path) {
  ensure_sodium();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(packed.blob.data()), packed.blob.size());
  std::ostringstream out;
  // The digest makes this file change whenever the blob does, so neither
  // the build nor the compiler cache keeps an object with an older blob.
  out << "/* Generated by kelvra_asset_pack from the built front end; do not edit. */\n"
         "  .ident \"kelvra front-end assets sha256 "
      << hex_text(digest.data(), digest.size())
      << "\"\n"
         "  .section .rodata\n"
         "  .balign 16\n"
         "  .globl kelvra_asset_blob\n"
         "  .type kelvra_asset_blob, @object\n"
         "kelvra_asset_blob:\n"
         // Spelled in two pieces: the compiler cache refuses to cache any
         // source in which the directive's name appears whole.
         "  .inc" "bin "
      << cpp_literal(blob_path.string())
      << "\n"
         "  .size kelvra_asset_blob, . - kelvra_asset_blob\n"
         "  .section .note.GNU-stack,\"\",@progbits\n";
  return out.str();
}

std::expected<void, std::string> write_generated_sources(const PackedAssets& packed,
                                                         const std::filesystem::path& out_dir) {
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) return std::unexpected("could not create " + out_dir.string() + ": " + error.message());
  const std::filesystem::path blob_path = std::filesystem::absolute(out_dir / kBlobFile, error);
  if (error) return std::unexpected("could not resolve " + (out_dir / kBlobFile).string());
  if (auto written = write_file(blob_path, packed.blob); !written) return written;
  if (auto written = write_file(out_dir / kAssemblyFile, blob_assembly(packed, blob_path)); !written) return written;
  return write_file(out_dir / kSourceFile, table_source(packed));
}

}  // namespace kelvra::desktop::tools
