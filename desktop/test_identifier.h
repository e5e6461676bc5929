#pragma once

// The released program shows the corrector; the notebook interface is
// reached by a build of another identifier. So that one test build can walk
// both, a build made for the tests (the CMake option
// KELVRA_ALLOW_TEST_IDENTIFIER, which only the test tree turns on) reads the
// variable KELVRA_TEST_APP_IDENTIFIER at start: the notebook build's
// identifier makes the run that build, with its interface, its closing rules
// and its data folder. Every other build never reads it, so what ships is
// always the identifier it was built with.

#include <optional>
#include <string_view>

#include "app/environment.h"

namespace kelvra::desktop {

inline constexpr std::string_view kTestAppIdentifierVariable = "KELVRA_TEST_APP_IDENTIFIER";
// The one identifier a test run may take in place of the build's.
inline constexpr std::string_view kNotebookIdentifier = "com.kelvra.app.notebook";

// Whether this build reads the variable at all.
bool test_identifier_allowed();

struct TestIdentifierChoice {
  // The identifier the run takes in place of the build's; none keeps it.
  std::optional<std::string_view> identifier;
  // The variable held a value the run cannot take.
  bool ignored = false;
};

// What the variable asks of a build that allows it or not. Unset or empty
// asks nothing; a build that does not allow it never looks it up.
TestIdentifierChoice choose_test_identifier(bool allowed, const app::EnvironmentLookup& environment);

// The identifier of this run: the build's, or the notebook build's when
// this build allows the variable and it asks for it. An ignored value is
// said in one line on standard error. The answer lives as long as the
// program.
std::string_view run_identifier(std::string_view built, const app::EnvironmentLookup& environment);

}  // namespace kelvra::desktop
