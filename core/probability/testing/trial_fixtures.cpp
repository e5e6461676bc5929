/*
 * Reads fixtures as filtered lines through the shared reader, or as the raw first line of a file
 * under testdata.
 */
#include "core/probability/testing/trial_fixtures.h"

#include <fstream>

#include "core/json/testing/fixture.h"
#include "core/testing/source_folders.h"

namespace kelvra::test_support {

std::vector<std::string> probability_fixture_lines(const std::string& name) {
  return core::test_support::fixture_lines(name);
}

std::string probability_fixture_first_line(const std::string& name) {
  std::ifstream in(core::test_support::source_folder("testdata") / name);
  std::string line;
  // A stream that failed to open makes getline store nothing.
  std::getline(in, line);
  return line;
}

}  // namespace kelvra::test_support
