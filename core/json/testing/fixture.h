#pragma once

// Stored texts kept in testdata/: one stored record text per line, so that a
// later change to a declaration that could no longer read what users' notebooks
// hold fails a test. Blank lines and lines starting with "#" are notes.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kelvra::core::test_support {

inline std::vector<std::string> fixture_lines(const std::string& name) {
  std::ifstream in(std::string(KELVRA_TESTDATA_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    lines.push_back(line);
  }
  EXPECT_FALSE(lines.empty()) << "empty fixture " << name;
  return lines;
}

}  // namespace kelvra::core::test_support
