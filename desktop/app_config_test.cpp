/*
 * Checks the built configuration as its readers see it: the two security policies are split into
 * directives and compared in pairs, and the updater's JSON is parsed and inspected key by key. The
 * expectations depend on the build settings, so a build with another update origin or key has to
 * satisfy them as well.
 */
#include "desktop/app_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::desktop::app_config_test {
namespace {

std::vector<std::string> directives(std::string_view policy) {
  std::vector<std::string> out;
  // The last piece sets `start` to two past the end, which stops the loop. "a; b" gives "a" and
  // "b"; an empty policy gives one empty piece.
  for (std::size_t start = 0; start <= policy.size();) {
    std::size_t end = policy.find("; ", start);
    if (end == std::string_view::npos) end = policy.size();
    out.emplace_back(policy.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

TEST(AppConfig, TheTwoPoliciesDifferOnlyInScriptSrcAndConnectSrc) {
  const AppConfig& config = app_config();
  EXPECT_EQ(config.policy_in_effect(false), config.production_policy);
  EXPECT_EQ(config.policy_in_effect(true), config.development_policy);
  EXPECT_EQ(config.production_policy.find("4317"), std::string_view::npos);

  const auto production = directives(config.production_policy);
  const auto development = directives(config.development_policy);
  // Both counts are asserted first because the loop below indexes the two lists together.
  ASSERT_EQ(production.size(), 7u);
  ASSERT_EQ(development.size(), 7u);
  for (std::size_t i = 0; i < production.size(); ++i) {
    SCOPED_TRACE(production[i]);
    if (production[i].starts_with("script-src")) {
      EXPECT_EQ(development[i], production[i] + " 'unsafe-inline'");
    } else if (production[i].starts_with("connect-src")) {
      // The added sources must stand at the end and in this order, since whole directive texts are
      // compared.
      EXPECT_EQ(development[i], production[i] + " http://127.0.0.1:4317 ws://127.0.0.1:4317");
    } else {
      EXPECT_EQ(development[i], production[i]);
    }
  }
}

TEST(AppConfig, TheUpdaterSettingsNameOneEndpointAndTheKey) {
  const nlohmann::json settings = app_config().updater_json();
  // Exactly two keys, so a setting added to the JSON has to be added here too.
  ASSERT_EQ(settings.size(), 2u);
  ASSERT_EQ(settings["endpoints"].size(), 1u);
  const std::string endpoint = settings["endpoints"][0];
  EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
  EXPECT_TRUE(endpoint.ends_with("/v1/updates/{{target}}/{{arch}}")) << endpoint;
  // Only the key's length is checked, so another key of the same length passes.
  EXPECT_EQ(settings["pubkey"].get<std::string>().size(), 152u);
}

}  // namespace
}  // namespace kelvra::desktop::app_config_test
