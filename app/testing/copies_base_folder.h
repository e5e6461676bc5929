#pragma once

// The copies base folder of a test process. The program's own fallback is a
// private folder in the system's temporary folder that outlives the
// process; a test process sets a folder of its own first, which goes, with
// every copy in it, when the process ends (a failed test included).

#include <cstdlib>
#include <filesystem>

#include "app/copy/copies_on_disk.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::testing {

// Set once per process, under parents that do not exist yet, so that making
// them is exercised too.
inline const std::filesystem::path& test_copies_base_folder() {
  static const TempFolder root;
  static const std::filesystem::path folder = [] {
    if (!copy_set_base_folder(root.path() / "cache" / "com.kelvra.app")) std::abort();
    auto set = copy_base_folder();
    if (!set) std::abort();
    return *set;
  }();
  return folder;
}

}  // namespace kelvra::app::testing
