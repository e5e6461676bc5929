#pragma once

// Test support: folders of the source tree that tests read fixtures from.

#include <filesystem>
#include <string_view>

#include "core/testing/test_support_namespaces.h"

namespace kelvra::core::test_support {

// `relative` under the repository root, e.g. "testdata".
std::filesystem::path source_folder(std::string_view relative);

}  // namespace kelvra::core::test_support
