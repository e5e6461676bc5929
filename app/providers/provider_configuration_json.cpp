/*
 * Defines how the provider configuration and status types map to JSON. The overloads of
 * json_record are told apart by their unnamed tag argument, and each lists its keys beside the
 * members they fill. All three refuse unknown keys.
 */
#include "app/providers/provider_configuration_json.h"

#include "core/json/codec.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;

// The record is built on the first call and kept as a static, so the returned reference stays
// valid for later callers.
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

// The key texts are separate from the member names, so renaming a member leaves the JSON
// unchanged, while editing a text changes what readers must send and expect.
const core::JsonRecord<ProviderStatus>& json_record(core::JsonType<ProviderStatus>) {
  static const core::JsonRecord<ProviderStatus> record(
      "ProviderStatus", JsonUnknownKeys::Refuse,
      {json_field<&ProviderStatus::configuration>("configuration"),
       json_field<&ProviderStatus::image_recognition_available>("imageRecognitionAvailable"),
       json_field<&ProviderStatus::recognition_available>("recognitionAvailable"),
       json_field<&ProviderStatus::tutor_available>("tutorAvailable"),
       json_field<&ProviderStatus::tutor_model>("tutorModel")});
  return record;
}

}  // namespace kelvra::app
