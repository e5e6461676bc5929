#pragma once

// Stored texts kept in testdata/: one stored record text per line, so that a
// later change to a declaration that could no longer read what users' notebooks
// hold fails a test. Blank lines and lines starting with "#" are notes.

#include <string>
#include <vector>

#include "core/testing/test_support_namespaces.h"

namespace kelvra::core::test_support {

std::vector<std::string> fixture_lines(const std::string& name);

}  // namespace kelvra::core::test_support
