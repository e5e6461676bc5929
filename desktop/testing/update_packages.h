#pragma once

// Test support: signing keys and signed update packages made by the
// minisign tool itself, so the program's check is held against the real
// format and not against its own idea of it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/ids.h"
#include "app/testing/zip_archives.h"
#include "desktop/updates/update_manifest.h"

namespace kelvra::desktop::testing {

inline std::string read_test_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_test_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A key pair in `folder` (no password), made by `minisign -G`.
class MinisignTestKey {
 public:
  MinisignTestKey(const std::filesystem::path& folder, std::string_view name)
      : public_file_(folder / (std::string(name) + ".pub")), secret_file_(folder / (std::string(name) + ".key")) {
    const std::string command = "minisign -G -f -W -p '" + public_file_.string() + "' -s '" + secret_file_.string() +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "minisign -G failed";
  }

  // The public-key file's text, and the build setting: that text in base64.
  std::string public_text() const { return read_test_file(public_file_); }
  std::string setting() const {
    const std::string text = public_text();
    return app::base64_text(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  // The signature file's text for `file`, with this trusted comment;
  // `legacy` signs the file itself instead of its digest.
  std::string sign(const std::filesystem::path& file, std::string_view trusted, bool legacy = false) const {
    const std::filesystem::path signature = file.string() + ".minisig";
    const std::string command = "minisign -S" + std::string(legacy ? " -l" : "") + " -s '" + secret_file_.string() +
                                "' -m '" + file.string() + "' -x '" + signature.string() + "' -t '" +
                                std::string(trusted) + "' >/dev/null 2>&1 </dev/null";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "minisign -S failed";
    return read_test_file(signature);
  }

 private:
  std::filesystem::path public_file_;
  std::filesystem::path secret_file_;
};

// A stored ZIP package at `path` with these members, signed for `version`.
struct SignedTestPackage {
  std::filesystem::path path;
  std::string bytes;
  std::string signature;
};

inline SignedTestPackage make_signed_package(const MinisignTestKey& key, const std::filesystem::path& path,
                                             std::string_view version,
                                             const std::vector<app::testing::ZipTestMember>& members) {
  app::testing::write_zip_archive(path, members);
  SignedTestPackage package{.path = path, .bytes = read_test_file(path), .signature = {}};
  package.signature = key.sign(path, update_trusted_comment(version));
  return package;
}

}  // namespace kelvra::desktop::testing
