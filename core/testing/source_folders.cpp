#include "core/testing/source_folders.h"

namespace kelvra::core::test_support {

// The repository root reaches this one small file alone as a definition, so
// that every other compile of the tests is the same in every clone and the
// compiler cache can serve it.
std::filesystem::path source_folder(std::string_view relative) {
  return std::filesystem::path(KELVRA_SOURCE_DIR) / relative;
}

}  // namespace kelvra::core::test_support
