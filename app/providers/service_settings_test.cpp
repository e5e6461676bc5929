/*
 * Checks the service settings from the single parts up to the whole read: the origin of an
 * address, the text of a public key, then both together from environment variables.
 * `service_variables` stands in for the environment and `read_with` collects the lines said, so
 * most tests touch neither the process environment nor standard error. The last test leaves out
 * the optional arguments and captures standard error instead.
 */
#include "app/providers/service_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::app {
namespace {

// 32 zero bytes; the last character carries two bits that must be zero.
const std::string kZeroServiceKey(43, 'A');
// A real key's text, with both "-" and "_" in it.
constexpr std::string_view kMixedServiceKey = "_-8nN2b1Pq0xYzQwErTyUiOpAsDfGhJkLzXcVbNm12A";

EnvironmentLookup service_variables(std::map<std::string, std::string> values) {
  // The map is moved into the lambda, so the lookup stays valid after the call that made it. A
  // missing name gives nullopt and an empty value gives "", which lets the tests tell the two
  // situations apart.
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// The settings and the lines said are kept together because the rule joins them: a refusal says
// one line, while success and unset variables say none.
struct SettingsRead {
  std::optional<ServiceSettings> settings;
  std::vector<std::string> said;
};

SettingsRead read_with(std::map<std::string, std::string> values, bool admit_loopback) {
  SettingsRead read;
  // The callback holds `read` by reference and is called while that object is still alive. The
  // line is copied into a string, so it does not depend on the view it came from.
  read.settings = read_service_settings(service_variables(std::move(values)), admit_loopback,
                                        [&](std::string_view line) { read.said.emplace_back(line); });
  return read;
}

TEST(ServiceOrigin, OnlyAnHttpsHostAndPortMakeAnOrigin) {
  struct Case {
    std::string_view url;
    std::optional<std::string_view> origin;
  };
  // Each refusal sits close to an accepted form. Ports 1 and 65535 pass while 0 and 65536 fail;
  // one final slash is dropped while two are refused; "[::1]" passes while the same literal with
  // an "x" behind it does not. Spaces are not trimmed.
  const std::vector<Case> cases{
      {"https://api.kelvra.example", "https://api.kelvra.example"},
      {"https://api.kelvra.example/", "https://api.kelvra.example"},
      {"https://api.kelvra.example:8443", "https://api.kelvra.example:8443"},
      {"https://api.kelvra.example:8443/", "https://api.kelvra.example:8443"},
      {"https://10.0.0.7:1", "https://10.0.0.7:1"},
      {"https://[2001:db8::1]:65535", "https://[2001:db8::1]:65535"},
      {"https://[::1]", "https://[::1]"},
      {"https://api.kelvra.example//", std::nullopt},
      {"https://api.kelvra.example/v1", std::nullopt},
      {"https://api.kelvra.example?x=1", std::nullopt},
      {"https://api.kelvra.example#top", std::nullopt},
      {"https://user@api.kelvra.example", std::nullopt},
      {"https://user:pw@api.kelvra.example", std::nullopt},
      {"https://api.kelvra.example:0", std::nullopt},
      {"https://api.kelvra.example:65536", std::nullopt},
      {"https://api.kelvra.example:0443", std::nullopt},
      {"https://api.kelvra.example:+443", std::nullopt},
      {"https://api.kelvra.example:", std::nullopt},
      {"https://api_kelvra.example", std::nullopt},
      {"https://", std::nullopt},
      {"https://[]", std::nullopt},
      {"https://[2001:db8::1", std::nullopt},
      {"https://[zz::1]", std::nullopt},
      {"https://[::1]x", std::nullopt},
      {"HTTPS://api.kelvra.example", std::nullopt},
      {"http://api.kelvra.example", std::nullopt},
      {" https://api.kelvra.example", std::nullopt},
      {"https://api.kelvra.example ", std::nullopt},
      {"http://127.0.0.1:8080", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the address in a failure, since all cases share the one expectation below.
    SCOPED_TRACE(c.url);
    const std::optional<std::string> origin = read_service_origin(c.url, false);
    EXPECT_EQ(origin, c.origin ? std::optional<std::string>(*c.origin) : std::nullopt);
  }
}

TEST(ServiceOrigin, APlainLoopbackOriginIsTakenOnlyWhenAdmitted) {
  // The final slash is optional for a loopback origin too, as it is removed before either form is
  // tried.
  EXPECT_EQ(read_service_origin("http://127.0.0.1:8080", true), "http://127.0.0.1:8080");
  EXPECT_EQ(read_service_origin("http://127.0.0.1:8080/", true), "http://127.0.0.1:8080");
  EXPECT_EQ(read_service_origin("http://[::1]:9", true), "http://[::1]:9");
  EXPECT_EQ(read_service_origin("http://127.0.0.1:8080", false), std::nullopt);
  // Admitting loopback admits nothing else over plain http.
  EXPECT_EQ(read_service_origin("http://localhost:8080", true), std::nullopt);
  EXPECT_EQ(read_service_origin("http://10.0.0.7:8080", true), std::nullopt);
  // The flag adds a form and takes none away: an https origin still passes with it set.
  EXPECT_EQ(read_service_origin("https://api.kelvra.example", true), "https://api.kelvra.example");
}

// A key has one accepted spelling, so two different texts never stand for the same 32 bytes.
TEST(ServicePublicKey, OnlyTheOneTextOfThirtyTwoBytesIsAKey) {
  EXPECT_TRUE(is_service_public_key(kZeroServiceKey));
  // "-" and "_" belong to the URL-safe alphabet; the "+" and "/" of ordinary base64 are refused
  // below.
  EXPECT_TRUE(is_service_public_key(kMixedServiceKey));
  // One character short and one too many, both stopped by the length check before anything is
  // decoded.
  EXPECT_FALSE(is_service_public_key(std::string(42, 'A')));
  EXPECT_FALSE(is_service_public_key(std::string(44, 'A')));
  // The last character is replaced, not added, so the text is still 43 long and it is the decoding
  // that must refuse it. The same holds for "/" and "=".
  EXPECT_FALSE(is_service_public_key(kZeroServiceKey.substr(0, 42) + "+"));
  EXPECT_FALSE(is_service_public_key(kZeroServiceKey.substr(0, 42) + "/"));
  EXPECT_FALSE(is_service_public_key(kZeroServiceKey.substr(0, 42) + "="));
  // Trailing bits that are not zero: another text of the same 32 bytes.
  EXPECT_FALSE(is_service_public_key(kZeroServiceKey.substr(0, 42) + "B"));
  EXPECT_FALSE(is_service_public_key(""));
}

TEST(ServiceSettingsRead, BothVariablesUsableMakeTheSettings) {
  const SettingsRead read = read_with({{std::string(kServiceUrlVariable), "https://api.kelvra.example/"},
                                       {std::string(kServicePublicKeyVariable), kZeroServiceKey}},
                                      false);
  // The address was given with a final slash; the stored origin has none, as request paths are
  // appended to it.
  EXPECT_EQ(read.settings, (ServiceSettings{"https://api.kelvra.example", kZeroServiceKey, false}));
  EXPECT_TRUE(read.said.empty());
}

TEST(ServiceSettingsRead, NeitherVariableIsADeviceOnlyProgramSaidNothing) {
  // Covers variables that are missing and variables set to nothing, which must behave alike.
  for (const auto& values : std::vector<std::map<std::string, std::string>>{
           {}, {{std::string(kServiceUrlVariable), ""}, {std::string(kServicePublicKeyVariable), ""}}}) {
    const SettingsRead read = read_with(values, true);
    EXPECT_EQ(read.settings, std::nullopt);
    EXPECT_TRUE(read.said.empty());
  }
}

// Half set means that somebody wanted the service, so unlike the case with neither variable this
// one is not silent.
TEST(ServiceSettingsRead, AHalfSetOrUnusableSettingIsNoServiceAndOneLine) {
  const std::string url(kServiceUrlVariable);
  const std::string key(kServicePublicKeyVariable);
  const std::vector<std::map<std::string, std::string>> cases{
      {{url, "https://api.kelvra.example"}},
      {{key, kZeroServiceKey}},
      {{url, "https://api.kelvra.example"}, {key, ""}},
      {{url, "https://api.kelvra.example/v1"}, {key, kZeroServiceKey}},
      {{url, "https://api.kelvra.example"}, {key, std::string(42, 'A')}},
      {{url, "https://api.kelvra.example"}, {key, std::string(44, 'A')}},
      {{url, "https://api.kelvra.example"}, {key, kZeroServiceKey.substr(0, 42) + "+"}},
      {{url, "http://api.kelvra.example"}, {key, kZeroServiceKey}},
  };
  for (const auto& values : cases) {
    // Loopback is admitted on purpose: the last case, plain http to an ordinary host, must be
    // refused even then.
    const SettingsRead read = read_with(values, true);
    EXPECT_EQ(read.settings, std::nullopt);
    // Comparing the whole list checks the wording and also that two bad values would not be
    // reported twice.
    EXPECT_EQ(read.said, std::vector<std::string>{std::string(kUnusableServiceSettingsLine)});
  }
}

TEST(ServiceSettingsRead, ALoopbackFakeIsPlainHttpInTheTestFlavourAlone) {
  // The same values are read twice below, so the flag alone makes the difference between refusal
  // and settings.
  const std::map<std::string, std::string> values{{std::string(kServiceUrlVariable), "http://127.0.0.1:4100"},
                                                  {std::string(kServicePublicKeyVariable), kZeroServiceKey}};
  const SettingsRead shipped = read_with(values, false);
  EXPECT_EQ(shipped.settings, std::nullopt);
  EXPECT_EQ(shipped.said.size(), 1u);

  const SettingsRead tested = read_with(values, true);
  EXPECT_EQ(tested.settings, (ServiceSettings{"http://127.0.0.1:4100", kZeroServiceKey, true}));
  EXPECT_TRUE(tested.said.empty());
}

TEST(ServiceSettingsRead, TheDefaultFlavourIsTheBuildsOwn) {
  const std::map<std::string, std::string> values{{std::string(kServiceUrlVariable), "http://127.0.0.1:4100"},
                                                  {std::string(kServicePublicKeyVariable), kZeroServiceKey}};
  ::testing::internal::CaptureStderr();
  // Neither the flag nor a callback is passed, so the build decides on loopback and a refusal goes
  // to standard error.
  const std::optional<ServiceSettings> settings = read_service_settings(service_variables(values));
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The expectation follows the build's own answer, so the test holds in a build that admits
  // loopback and in one that does not.
  EXPECT_EQ(settings.has_value(), test_provider_origin_allowed());
  // The newline is added by the writer to standard error and is not part of the constant.
  EXPECT_EQ(said, test_provider_origin_allowed() ? "" : std::string(kUnusableServiceSettingsLine) + "\n");
}

}  // namespace
}  // namespace kelvra::app
