#pragma once

// The settings every outside provider request shares: the keys of the
// handwriting, page-reading and chat providers and the chat model id. They
// come from the private file "providers.env" in the application data folder
// and from environment variables of the same names (a variable wins), are read
// once while the notebook service is built, and never change afterwards. A
// broken file never stops the program: its values are dropped and the problem
// is kept as a diagnostic that `provider_status` reports.
//
// The keys are secrets: nothing here logs or answers them; the status answer
// only says whether each one is set.

#include <array>
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/environment.h"

namespace kelvra::app {

class ProviderHttpClient;

// The six names, the same in the file and in the environment.
inline constexpr std::string_view kTutorModelSetting = "KELVRA_TUTOR_MODEL";
inline constexpr std::string_view kMyScriptApiKeySetting = "MYSCRIPT_API_KEY_KELVRA";
inline constexpr std::string_view kMyScriptHmacKeySetting = "MYSCRIPT_HMAC_KEY_KELVRA";
inline constexpr std::string_view kDeepSeekApiKeySetting = "DEEPSEEK_API_KEY_KELVRA";
inline constexpr std::string_view kMathpixAppIdSetting = "MATHPIX_APP_ID_KELVRA";
inline constexpr std::string_view kMathpixAppKeySetting = "MATHPIX_APP_KEY_KELVRA";
inline constexpr std::array<std::string_view, 6> kProviderSettingNames{
    kTutorModelSetting,    kMyScriptApiKeySetting, kMyScriptHmacKeySetting,
    kDeepSeekApiKeySetting, kMathpixAppIdSetting,  kMathpixAppKeySetting};

// The settings file's name inside the application data folder.
inline constexpr std::string_view kProviderSettingsFileName = "providers.env";
// The file holds a handful of short keys; anything larger is not a settings
// file, and refusing it keeps start-up from reading an arbitrary file.
inline constexpr std::size_t kMaxProviderSettingsBytes = 16384;
// A value built by substitutions may not grow past this: entries that each
// repeat the previous one twice would otherwise double with every line.
inline constexpr std::size_t kMaxProviderSettingValueBytes = 65536;
// Model ids are short ASCII tokens; a longer or stranger value is a typo and
// must not be sent to the chat provider.
inline constexpr std::size_t kMaxTutorModelIdLength = 80;
// The chat model used when none (or an unusable one) is configured.
inline constexpr std::string_view kDefaultTutorModelId = "deepseek-flash";

// The provider addresses are fixed by the build, never read from the file or
// the environment, so a settings file cannot send keys elsewhere.
inline constexpr std::string_view kMathpixTextEndpoint = "https://api.mathpix.com/v3/text";
inline constexpr std::string_view kMyScriptBatchEndpoint = "https://cloud.myscript.com/api/v4.0/iink/batch";
inline constexpr std::string_view kDeepSeekChatEndpoint = "https://api.deepseek.com/chat/completions";

// How long one handwriting recognition request may take.
inline constexpr std::chrono::seconds kRecognitionDeadline{15};
// How long one tutor or guide chat request may take (answers stream in).
inline constexpr std::chrono::seconds kChatDeadline{60};
// How long one photographed page may take to be read.
inline constexpr std::chrono::seconds kPageReadingDeadline{45};
// How long one handwritten row may take to be read: the student waits for it
// with the pen lifted.
inline constexpr std::chrono::seconds kRowReadingDeadline{20};

// The problem met while reading the settings file: one of the four fixed
// code and message pairs.
struct ConfigurationDiagnostic {
  std::string code;
  std::string message;

  friend bool operator==(const ConfigurationDiagnostic&, const ConfigurationDiagnostic&) = default;
};

// Where the settings file is (always filled, whether it exists or not, in
// display form) and how reading it went.
struct ProviderConfiguration {
  std::string path;
  std::optional<ConfigurationDiagnostic> diagnostic;

  friend bool operator==(const ProviderConfiguration&, const ProviderConfiguration&) = default;
};

struct ProviderSettings {
  std::string page_reading_endpoint{kMathpixTextEndpoint};
  std::string recognition_endpoint{kMyScriptBatchEndpoint};
  std::string chat_endpoint{kDeepSeekChatEndpoint};
  std::string tutor_model_id{kDefaultTutorModelId};
  // Set values are trimmed and never empty.
  std::optional<std::string> myscript_application_key;
  std::optional<std::string> myscript_hmac_key;
  std::optional<std::string> deepseek_key;
  std::optional<std::string> mathpix_application_id;
  std::optional<std::string> mathpix_application_key;
  ProviderConfiguration configuration;
  // Milliseconds, so that tests can make them short.
  std::chrono::milliseconds recognition_deadline = kRecognitionDeadline;
  std::chrono::milliseconds chat_deadline = kChatDeadline;
  std::chrono::milliseconds page_reading_deadline = kPageReadingDeadline;
  std::chrono::milliseconds row_reading_deadline = kRowReadingDeadline;
  // The one client of all provider requests; none when it could not be built.
  std::shared_ptr<ProviderHttpClient> http_client;
};

// What counts as configured, for every provider that asks.
bool recognition_configured(const ProviderSettings& settings);  // both MyScript values
bool mathpix_configured(const ProviderSettings& settings);      // both Mathpix values
bool tutor_configured(const ProviderSettings& settings);        // the DeepSeek key

// Values by setting name.
using ProviderValues = std::map<std::string, std::string, std::less<>>;

// The settings as the notebook service keeps them for its whole life. Never
// fails: a broken or missing file leaves only the environment.
ProviderSettings load_provider_settings(const std::filesystem::path& data_folder,
                                        const EnvironmentLookup& environment);
ProviderSettings load_provider_settings(const std::filesystem::path& data_folder);

struct ProviderSettingsFile {
  std::string display_path;
  std::optional<ConfigurationDiagnostic> diagnostic;
  ProviderValues values;  // the known names found in the file; empty on any failure
};

// Reads the settings file without following a link. A missing file is normal
// (no values, no diagnostic). The environment serves `$NAME` substitutions.
ProviderSettingsFile read_provider_settings_file(const std::filesystem::path& path,
                                                 const EnvironmentLookup& environment);

// The known names of a settings text and their values, or the diagnostic
// `configuration_invalid` for any error anywhere in it.
std::expected<ProviderValues, ConfigurationDiagnostic> parse_provider_settings_text(
    std::string_view bytes, const EnvironmentLookup& environment);

// The known names that are set, each trimmed: the environment first, then the
// file; a blank value counts as not set.
ProviderValues merge_provider_values(const ProviderValues& file_values, const EnvironmentLookup& environment);

// The text without Unicode white space at either end; none when that leaves
// nothing.
std::optional<std::string> trimmed_setting_value(std::string_view text);

// The `provider_status` answer. It says only whether each key is set, never
// a key itself.
struct ProviderStatus {
  ProviderConfiguration configuration;
  bool image_recognition_available = false;
  bool recognition_available = false;
  bool tutor_available = false;
  std::string tutor_model;
};

// The status of the settings. `web_service_signed_in`: a service address is
// configured and the open account keeps a session token, so the product's web
// service reads pages when Mathpix is not configured.
ProviderStatus provider_status_of(const ProviderSettings& settings, bool web_service_signed_in);

}  // namespace kelvra::app
