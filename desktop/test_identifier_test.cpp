#include "desktop/test_identifier.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::desktop::test_identifier_test {
namespace {

TEST(TestIdentifier, OnlyTheNotebookIdentifierInABuildThatAllowsItChangesTheRun) {
  struct Case {
    bool allowed;
    std::optional<std::string> value;
    std::optional<std::string_view> identifier;
    bool ignored;
  };
  const std::vector<Case> cases{
      {true, "com.kelvra.app.notebook", kNotebookIdentifier, false},
      {true, std::nullopt, std::nullopt, false},
      {true, "", std::nullopt, false},
      {true, "com.kelvra.app", std::nullopt, true},
      {true, "com.kelvra.app.notebook ", std::nullopt, true},
      {true, "COM.KELVRA.APP.NOTEBOOK", std::nullopt, true},
      {true, "com.kelvra.app.smoke", std::nullopt, true},
      {false, "com.kelvra.app.notebook", std::nullopt, false},
      {false, "com.kelvra.app.smoke", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "allowed " << c.allowed << ", value " << c.value.value_or("(unset)"));
    int lookups = 0;
    const app::EnvironmentLookup environment = [&](std::string_view name) -> std::optional<std::string> {
      ++lookups;
      return name == kTestAppIdentifierVariable ? c.value : std::nullopt;
    };
    const TestIdentifierChoice choice = choose_test_identifier(c.allowed, environment);
    EXPECT_EQ(choice.identifier, c.identifier);
    EXPECT_EQ(choice.ignored, c.ignored);
    // A build without the option never reads the variable.
    if (!c.allowed) {
      EXPECT_EQ(lookups, 0);
    }
  }
}

}  // namespace
}  // namespace kelvra::desktop::test_identifier_test
