/*
 * Loads the record lines of a testdata file for a test, leaving out blank lines and notes.
 */
#include "core/json/testing/fixture.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/testing/source_folders.h"

namespace kelvra::core::test_support {

std::vector<std::string> fixture_lines(const std::string& name) {
  std::ifstream in(source_folder("testdata") / name);
  // EXPECT records the failure and goes on, so a missing file also yields an empty list.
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
