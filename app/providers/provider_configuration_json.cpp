#include "app/providers/provider_configuration_json.h"

#include "core/json/codec.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;

const core::JsonRecord<ConfigurationDiagnostic>& json_record(core::JsonType<ConfigurationDiagnostic>) {
  static const core::JsonRecord<ConfigurationDiagnostic> record(
      "ConfigurationDiagnostic", JsonUnknownKeys::Refuse,
      {json_field<&ConfigurationDiagnostic::code>("code"), json_field<&ConfigurationDiagnostic::message>("message")});
  return record;
}

const core::JsonRecord<ProviderConfiguration>& json_record(core::JsonType<ProviderConfiguration>) {
  // No diagnostic is written as null, never left out: the front end reads the
  // key either way.
  static const core::JsonRecord<ProviderConfiguration> record(
      "ProviderConfiguration", JsonUnknownKeys::Refuse,
      {json_field<&ProviderConfiguration::path>("path"),
       json_field<&ProviderConfiguration::diagnostic>("diagnostic")});
  return record;
}

}  // namespace kelvra::app
