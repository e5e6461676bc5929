/*
 * Pins the JSON form of the provider status records by writing them, comparing the exact text and
 * reading them back. The first test covers key order and the null diagnostic, and the second
 * passes sample objects to the shared record sweep.
 */
#include "app/providers/provider_configuration_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::provider_configuration_json_test {
namespace {

TEST(ProviderConfigurationJson, WritersKeepTheirKeyOrderAndWriteNoDiagnosticAsNull) {
  const ProviderConfiguration clean{"/data/providers.env", std::nullopt};
  // Written straight to text, the keys keep their declared order, path before diagnostic. Through
  // a generic value they come out sorted, diagnostic before path, so the same record has two
  // expected strings.
  EXPECT_EQ(core::write_json_text(clean).value(), R"({"path":"/data/providers.env","diagnostic":null})");
  EXPECT_EQ(core::print_json_value(core::write_json_value(clean)),
            R"({"diagnostic":null,"path":"/data/providers.env"})");

  const ProviderConfiguration broken{"/data/providers.env",
                                     ConfigurationDiagnostic{"configuration_too_large", "Too large."}};
  EXPECT_EQ(core::write_json_text(broken).value(),
            R"({"path":"/data/providers.env","diagnostic":{"code":"configuration_too_large","message":"Too large."}})");
  EXPECT_EQ(core::print_json_value(core::write_json_value(broken)),
            R"({"diagnostic":{"code":"configuration_too_large","message":"Too large."},"path":"/data/providers.env"})");

  // Both forms must read back to an equal record, with the diagnostic absent as well as present.
  for (const auto& record : {clean, broken}) {
    EXPECT_EQ(core::read_json_text<ProviderConfiguration>(core::write_json_text(record).value()).value(), record);
    EXPECT_EQ(core::read_json_value<ProviderConfiguration>(core::write_json_value(record)).value(), record);
  }
}

TEST(ProviderConfigurationJson, SweepOfTheDeclarations) {
  const nlohmann::json diagnostic{{"code", "c"}, {"message", "m"}};
  core::test_support::sweep_json_record<ConfigurationDiagnostic>(diagnostic);
  // The samples nest: the diagnostic sits inside the configuration, which sits inside the status.
  const nlohmann::json configuration{{"path", "/p"}, {"diagnostic", diagnostic}};
  core::test_support::sweep_json_record<ProviderConfiguration>(configuration);
  core::test_support::sweep_json_record<ProviderStatus>(
      nlohmann::json{{"configuration", configuration}, {"imageRecognitionAvailable", true},
                     {"recognitionAvailable", false}, {"tutorAvailable", true}, {"tutorModel", "m"}});
}

}  // namespace
}  // namespace kelvra::app::provider_configuration_json_test
