#pragma once

// The trial fixtures kept in testdata/probability/, read for the engine's
// tests. Declared here, outside core's own test namespace, and defined in
// the test support library, so the tests that read them share a unity batch
// with any other test.

#include <string>
#include <vector>

namespace kelvra::test_support {

// The fixture's lines, notes and blank lines left out.
std::vector<std::string> probability_fixture_lines(const std::string& name);
// The first line of the file, empty when it is missing.
std::string probability_fixture_first_line(const std::string& name);

}  // namespace kelvra::test_support
