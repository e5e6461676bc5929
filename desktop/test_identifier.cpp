#include "desktop/test_identifier.h"

#include <cstdio>
#include <string>

// The build option arrives as a compile definition of this file alone
// (CMakeLists.txt), so turning it on recompiles nothing else.

namespace kelvra::desktop {

bool test_identifier_allowed() {
#ifdef KELVRA_ALLOW_TEST_IDENTIFIER
  return true;
#else
  return false;
#endif
}

TestIdentifierChoice choose_test_identifier(bool allowed, const app::EnvironmentLookup& environment) {
  if (!allowed) return {};
  const std::optional<std::string> value = environment(kTestAppIdentifierVariable);
  if (!value || value->empty()) return {};
  if (*value == kNotebookIdentifier) return {.identifier = kNotebookIdentifier};
  return {.identifier = std::nullopt, .ignored = true};
}

std::string_view run_identifier(std::string_view built, const app::EnvironmentLookup& environment) {
  const TestIdentifierChoice choice = choose_test_identifier(test_identifier_allowed(), environment);
  if (choice.ignored) {
    std::fprintf(stderr, "kelvra: KELVRA_TEST_APP_IDENTIFIER is ignored: only %.*s is taken; the run keeps %.*s\n",
                 static_cast<int>(kNotebookIdentifier.size()), kNotebookIdentifier.data(),
                 static_cast<int>(built.size()), built.data());
  }
  return choice.identifier.value_or(built);
}

}  // namespace kelvra::desktop
