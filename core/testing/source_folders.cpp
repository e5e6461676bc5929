#include "core/testing/source_folders.h"

#include <cstdlib>
#include <system_error>

namespace kelvra::core::test_support {

namespace {

// The repository root: KELVRA_SOURCE_DIR when set, else the nearest folder
// above the test program that holds the repository's notation table (build
// trees live inside the checkout). Found at run time rather than compiled
// in, so that the tests' compiles are the same in every clone and the
// compiler cache can serve a clone in another folder.
std::filesystem::path find_source_root() {
  if (const char* root = std::getenv("KELVRA_SOURCE_DIR"); root != nullptr && *root != '\0') return root;
  std::error_code error;
  auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  for (; !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
    if (std::filesystem::exists(folder / "src" / "shared" / "notation.json", error)) return folder;
  }
  return std::filesystem::current_path(error);
}

}  // namespace

std::filesystem::path source_folder(std::string_view relative) {
  static const std::filesystem::path root = find_source_root();
  return root / relative;
}

}  // namespace kelvra::core::test_support
