#pragma once

// JSON form of the `provider_status` answer: ProviderStatus {configuration,
// imageRecognitionAvailable, recognitionAvailable, tutorAvailable, tutorModel},
// the settings-file status ProviderConfiguration {path, diagnostic} with the
// diagnostic written as null when there is none, and ConfigurationDiagnostic
// {code, message}. The answer is written as a generic value, so the printed
// keys come out sorted.

#include "app/providers/provider_settings.h"
#include "core/json/codec.h"

namespace kelvra::app {

const core::JsonRecord<ConfigurationDiagnostic>& json_record(core::JsonType<ConfigurationDiagnostic>);
const core::JsonRecord<ProviderConfiguration>& json_record(core::JsonType<ProviderConfiguration>);
const core::JsonRecord<ProviderStatus>& json_record(core::JsonType<ProviderStatus>);

}  // namespace kelvra::app
