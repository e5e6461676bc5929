/*
 * Checks provider settings at each stage: parsing a text, reading a file, merging it with
 * variables and printing the status JSON. Files are written into temporary folders and variables
 * come from a map wrapped as a lookup, so the variables of the running process do not affect the
 * results. Expected messages and JSON are written out in full, so a changed default or wording
 * fails a test even when the code agrees with itself.
 */
#include "app/providers/provider_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/providers/provider_configuration_json.h"
#include "app/testing/temp_folder.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"

namespace kelvra::app::provider_settings_test {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// The lookup owns its map, so it can be passed on after the argument is gone. An absent name gives
// no value, while a name mapped to blanks gives those blanks; the merge treats both as not set.
EnvironmentLookup environment_of(Variables variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

const EnvironmentLookup kNoVariables = environment_of({});

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder and no
// settings file until the test puts something at `settings_path()`.
class ProviderSettingsFolder : public ::testing::Test {
 protected:
  std::filesystem::path settings_path() const { return folder.path() / "providers.env"; }
  void write_settings(std::string_view bytes) const { write_file(settings_path(), bytes); }
  ProviderSettings load(Variables variables = {}) const {
    return load_provider_settings(folder.path(), environment_of(std::move(variables)));
  }

  testing::TempFolder folder;
};

std::optional<std::string> diagnostic_code(const ProviderSettings& settings) {
  if (!settings.configuration.diagnostic) return std::nullopt;
  return settings.configuration.diagnostic->code;
}

TEST_F(ProviderSettingsFolder, NothingConfiguredAnswersTheDefaults) {
  const ProviderSettings settings = load();
  EXPECT_EQ(settings.configuration.path, settings_path().string());
  EXPECT_EQ(settings.configuration.diagnostic, std::nullopt);
  EXPECT_EQ(settings.tutor_model_id, "deepseek-flash");
  EXPECT_FALSE(settings.myscript_application_key || settings.myscript_hmac_key || settings.deepseek_key ||
               settings.mathpix_application_id || settings.mathpix_application_key);
  EXPECT_EQ(settings.page_reading_endpoint, "https://api.mathpix.com/v3/text");
  EXPECT_EQ(settings.recognition_deadline, std::chrono::seconds(15));
  EXPECT_EQ(settings.chat_deadline, std::chrono::seconds(60));

  // The folder's name is known only at run time, so its path is printed as a JSON string first,
  // with quotes and any escapes. Comparing the whole text also pins the field order and the
  // explicit null.
  const std::string path = core::print_json_value(settings.configuration.path);
  EXPECT_EQ(core::print_json_value(core::write_json_value(provider_status_of(settings, false))),
            R"({"configuration":{"diagnostic":null,"path":)" + path +
                R"(},"imageRecognitionAvailable":false,"recognitionAvailable":false,"tutorAvailable":false,)"
                R"("tutorModel":"deepseek-flash"})");
  // Signed in to the product's web service, pages are read there.
  EXPECT_EQ(core::write_json_value(provider_status_of(settings, true))["imageRecognitionAvailable"], true);
}

TEST_F(ProviderSettingsFolder, FileValuesAreReadAndVariablesWin) {
  // All six names are set, so each variable passed to `load` below competes with a file value. The
  // DeepSeek key and the Mathpix id have no variable and show what the file alone gives.
  write_settings(
      "# provider keys\n"
      "MYSCRIPT_API_KEY_KELVRA=file-app\n"
      "MYSCRIPT_HMAC_KEY_KELVRA=file-hmac\r\n"
      "export DEEPSEEK_API_KEY_KELVRA=file-deepseek\n"
      "MATHPIX_APP_ID_KELVRA='  file-id  '\n"
      "MATHPIX_APP_KEY_KELVRA=file-key\n"
      "KELVRA_TUTOR_MODEL=file-model\n");
  const ProviderSettings settings = load({{"MYSCRIPT_API_KEY_KELVRA", "  env-app\t"},
                                          {"MYSCRIPT_HMAC_KEY_KELVRA", "   "},
                                          {"MATHPIX_APP_KEY_KELVRA", "bad\xff"},
                                          {"KELVRA_TUTOR_MODEL", "env-model"}});
  EXPECT_EQ(settings.configuration.diagnostic, std::nullopt);
  EXPECT_EQ(settings.myscript_application_key, "env-app");         // the variable wins, trimmed
  EXPECT_EQ(settings.myscript_hmac_key, "file-hmac");              // a blank variable lets the file through
  EXPECT_EQ(settings.deepseek_key, "file-deepseek");               // after the word export
  EXPECT_EQ(settings.mathpix_application_id, "file-id");           // the quotes keep the spaces, the merge trims
  EXPECT_EQ(settings.mathpix_application_key, "file-key");         // a variable that is not UTF-8 is not set
  EXPECT_EQ(settings.tutor_model_id, "env-model");
}

TEST_F(ProviderSettingsFolder, BrokenFileIsADiagnosticAndVariablesStillApply) {
  // The first line is well formed; the second fails because an unquoted value may not hold a
  // second word. The MyScript values come from variables, so they keep recognition configured
  // after the file is dropped.
  write_settings(
      "DEEPSEEK_API_KEY_KELVRA=file-deepseek\n"
      "MATHPIX_APP_ID_KELVRA=two words\n");
  const ProviderSettings settings = load({{"MYSCRIPT_API_KEY_KELVRA", "a"}, {"MYSCRIPT_HMAC_KEY_KELVRA", "h"}});
  ASSERT_TRUE(settings.configuration.diagnostic);
  EXPECT_EQ(*settings.configuration.diagnostic,
            (ConfigurationDiagnostic{"configuration_invalid",
                                     "Provider settings contain an invalid entry. Correct providers.env, then "
                                     "restart Kelvra."}));
  // One bad line drops every value of the file.
  EXPECT_EQ(settings.deepseek_key, std::nullopt);
  EXPECT_TRUE(recognition_configured(settings));

  const nlohmann::json status = core::write_json_value(provider_status_of(settings, false));
  EXPECT_EQ(status["configuration"]["diagnostic"]["code"], "configuration_invalid");
  EXPECT_EQ(status["recognitionAvailable"], true);
  EXPECT_EQ(status["tutorAvailable"], false);
}

TEST_F(ProviderSettingsFolder, FileKindsAndSizes) {
  // This entry is 26 bytes long, so at the limit the padding is one `#` and 16384 - 26 - 1 = 16357
  // letters. The padding is a comment, so size alone decides whether the key is read.
  const std::string good = "DEEPSEEK_API_KEY_KELVRA=k\n";
  // Padded with a comment to exactly the given size.
  const auto sized = [&](std::size_t size) { return good + "#" + std::string(size - good.size() - 1, 'x'); };
  // Holds a valid key, so following the link to it would set `deepseek_key` and fail the
  // `key_read` check.
  const std::filesystem::path elsewhere = folder.path() / "elsewhere.env";
  write_file(elsewhere, good);

  // `code` and `key_read` are separate because no diagnostic does not imply a key: a missing file
  // and an empty pipe both report no problem and yield nothing.
  struct Case {
    std::string_view name;
    std::function<void()> arrange;
    std::optional<std::string> code;
    bool key_read;
  };
  const Case cases[] = {
      {"missing", [] {}, std::nullopt, false},
      {"exactly the limit", [&] { write_settings(sized(16384)); }, std::nullopt, true},
      {"one byte over", [&] { write_settings(sized(16385)); }, "configuration_too_large", false},
      {"directory", [&] { std::filesystem::create_directory(settings_path()); }, "configuration_file_type", false},
      {"link to a good file", [&] { std::filesystem::create_symlink(elsewhere, settings_path()); },
       "configuration_file_type", false},
      {"dangling link", [&] { std::filesystem::create_symlink(folder.path() / "none", settings_path()); },
       "configuration_file_type", false},
      // Opening a pipe must not wait for a writer; with none it reads as empty.
      {"named pipe", [&] { ASSERT_EQ(::mkfifo(settings_path().c_str(), 0600), 0); }, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    // The cases put different kinds of entry at one path, and a leftover would break the next,
    // such as creating a directory over the oversized file. `remove_all` deletes a link but not
    // its target, so `elsewhere.env` survives.
    std::filesystem::remove_all(settings_path());
    c.arrange();
    const ProviderSettings settings = load({{"MATHPIX_APP_ID_KELVRA", "id"}});
    EXPECT_EQ(diagnostic_code(settings), c.code);
    EXPECT_EQ(settings.deepseek_key.has_value(), c.key_read);
    EXPECT_EQ(settings.mathpix_application_id, "id");
    EXPECT_EQ(settings.configuration.path, settings_path().string());
  }
}

TEST(ProviderSettingsFile, PathThatCannotBeLookedAtIsUnreadable) {
  testing::TempFolder folder;
  // The data folder is a file, so the settings path cannot exist or be looked at.
  const std::filesystem::path not_a_folder = folder.path() / "plain";
  write_file(not_a_folder, "x");
  // On POSIX systems, looking below a plain file fails with a different error than a name missing
  // from a real folder. Only the second counts as having no settings file.
  const ProviderSettingsFile file = read_provider_settings_file(not_a_folder / "providers.env", kNoVariables);
  ASSERT_TRUE(file.diagnostic);
  EXPECT_EQ(*file.diagnostic, (ConfigurationDiagnostic{"configuration_unreadable",
                                                       "Provider settings could not be read. Check the private "
                                                       "file's location and access, then restart Kelvra."}));
  EXPECT_TRUE(file.values.empty());
}

TEST(ProviderSettingsFile, DiagnosticTextsOfSizeAndType) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "providers.env");
  EXPECT_EQ(read_provider_settings_file(folder.path() / "providers.env", kNoVariables).diagnostic,
            (ConfigurationDiagnostic{"configuration_file_type",
                                     "Provider settings must be a regular private file, not a link or directory. "
                                     "Correct providers.env, then restart Kelvra."}));
  // All 20000 bytes are comment signs, so no entry in the text is invalid; it is refused only for
  // exceeding 16384 bytes.
  write_file(folder.path() / "big.env", std::string(20000, '#'));
  EXPECT_EQ(read_provider_settings_file(folder.path() / "big.env", kNoVariables).diagnostic,
            (ConfigurationDiagnostic{"configuration_too_large",
                                     "Provider settings exceed 16 KiB. Keep only the provider settings in "
                                     "providers.env, then restart Kelvra."}));
}

TEST(ProviderSettingsText, EntrySyntax) {
  // Feeds the doubling row that ends the table. `A` has 1000 bytes and each later entry doubles
  // the one before, so `G` reaches 64000, still under the limit of 65536, and the last value would
  // need 128000. The text itself stays far below the file size limit.
  const std::string big(1000, 'x');
  struct Case {
    std::string text;
    std::optional<ProviderValues> values;  // none: invalid
  };
  // A later entry replaces an earlier one of the same name, and other names must be well formed
  // but are not returned. `#` starts a comment at the start of a value but not inside a word, so
  // `a#b` stays whole. Single quotes keep backslashes and dollar signs, while double quotes
  // resolve some escapes and refuse `\t`. Empty values are kept here, because dropping blanks is
  // left to the merge.
  const Case cases[] = {
      {"", ProviderValues{}},
      {"\n   \n\t# comment\n  KELVRA_TUTOR_MODEL = m  # note\n", ProviderValues{{"KELVRA_TUTOR_MODEL", "m"}}},
      {"KELVRA_TUTOR_MODEL=a\nKELVRA_TUTOR_MODEL=b\n", ProviderValues{{"KELVRA_TUTOR_MODEL", "b"}}},
      {"OTHER.name_1=x\nexport=y\n", ProviderValues{}},
      {"export   KELVRA_TUTOR_MODEL=m", ProviderValues{{"KELVRA_TUTOR_MODEL", "m"}}},
      {"KELVRA_TUTOR_MODEL=a#b", ProviderValues{{"KELVRA_TUTOR_MODEL", "a#b"}}},
      {"KELVRA_TUTOR_MODEL=#a b", ProviderValues{{"KELVRA_TUTOR_MODEL", ""}}},
      {"KELVRA_TUTOR_MODEL=", ProviderValues{{"KELVRA_TUTOR_MODEL", ""}}},
      {"KELVRA_TUTOR_MODEL=a\tb", std::nullopt},
      {"KELVRA_TUTOR_MODEL='a \"$X\\n'", ProviderValues{{"KELVRA_TUTOR_MODEL", "a \"$X\\n"}}},
      {R"(KELVRA_TUTOR_MODEL="a\\b\"c\$d\ e\nf\'")", ProviderValues{{"KELVRA_TUTOR_MODEL", "a\\b\"c$d e\nf'"}}},
      {R"(KELVRA_TUTOR_MODEL=a\ b)", ProviderValues{{"KELVRA_TUTOR_MODEL", "a b"}}},
      {R"(KELVRA_TUTOR_MODEL="a\tb")", std::nullopt},
      {"KELVRA_TUTOR_MODEL=\"one\r\ntwo\" # c\nMATHPIX_APP_ID_KELVRA=i",
       ProviderValues{{"KELVRA_TUTOR_MODEL", "one\ntwo"}, {"MATHPIX_APP_ID_KELVRA", "i"}}},
      {"KELVRA_TUTOR_MODEL='open\n", std::nullopt},
      {"KELVRA_TUTOR_MODEL=\"a\"b'c'", ProviderValues{{"KELVRA_TUTOR_MODEL", "abc"}}},
      {"1NAME=x", std::nullopt},
      {"KELVRA_TUTOR_MODEL x", std::nullopt},
      {"export KELVRA_TUTOR_MODEL\n", std::nullopt},
      {"\xEF\xBB\xBFKELVRA_TUTOR_MODEL=m", std::nullopt},
      {"KELVRA_TUTOR_MODEL=\xC3(", std::nullopt},
      {"KELVRA_TUTOR_MODEL=\"a\\", std::nullopt},
      // One broken line spoils the whole file.
      {"KELVRA_TUTOR_MODEL=m\nMATHPIX_APP_ID_KELVRA=a b\nDEEPSEEK_API_KEY_KELVRA=k", std::nullopt},
      // Substitutions: the environment, then an earlier entry of any name, then nothing.
      {"BASE=file\nKELVRA_TUTOR_MODEL=$BASE-${HOME}-$NONE-$HOME_X-$-${}", ProviderValues{{"KELVRA_TUTOR_MODEL",
                                                                                        "file-/home/k--/home/k_X-$-"}}},
      {"HOME=file\nKELVRA_TUTOR_MODEL=\"$HOME\"'$HOME'", ProviderValues{{"KELVRA_TUTOR_MODEL", "/home/k$HOME"}}},
      {"KELVRA_TUTOR_MODEL=${HOME", std::nullopt},
      // Entries that repeat the previous one twice would grow without bound.
      {"A=" + big + "\nB=$A$A\nC=$B$B\nD=$C$C\nE=$D$D\nF=$E$E\nG=$F$F\nKELVRA_TUTOR_MODEL=$G$G", std::nullopt},
  };
  // In the row with `$BASE-${HOME}-$NONE-$HOME_X-$-${}` the parts become `file`, `/home/k`,
  // nothing, `/home/k_X`, `$` and nothing: a bare name ends before an underscore and a lone dollar
  // sign stays. The row that sets `HOME=file` still gets `/home/k`, since the environment is asked
  // first.
  const EnvironmentLookup environment = environment_of({{"HOME", "/home/k"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_provider_settings_text(c.text, environment);
    if (c.values) {
      // The check must be fatal, since an `expected` holding an error may not be dereferenced. The
      // error code is evaluated only when the check fails, which is when there is one.
      ASSERT_TRUE(parsed) << parsed.error().code;
      EXPECT_EQ(*parsed, *c.values);
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().code, "configuration_invalid");
    }
  }
}

TEST(ProviderSettingsMerge, TrimmingAndTutorModel) {
  EXPECT_EQ(trimmed_setting_value("\u00A0 key\u3000\n"), "key");
  EXPECT_EQ(trimmed_setting_value("a b"), "a b");
  EXPECT_EQ(trimmed_setting_value(" \t\u2028"), std::nullopt);

  // Seven characters covering each allowed kind plus 73 letters make 80, the longest id accepted;
  // the next row adds one more and falls back.
  const std::string allowed = "Az09-._" + std::string(73, 'm');
  ASSERT_EQ(allowed.size(), 80U);
  struct Case {
    std::string value;
    std::string model;
  };
  const Case cases[] = {
      {allowed, allowed},
      {allowed + "m", "deepseek-flash"},
      {"  spaced-model ", "spaced-model"},
      {"a b", "deepseek-flash"},
      {"vendor/model", "deepseek-flash"},
      {"modèle", "deepseek-flash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // With no settings file in the folder, the model can come only from the variable. Trimming
    // precedes the check, so `  spaced-model ` passes, while an inner blank, a slash or an
    // accented letter brings back the default.
    testing::TempFolder folder;
    EXPECT_EQ(load_provider_settings(folder.path(), environment_of({{"KELVRA_TUTOR_MODEL", c.value}})).tutor_model_id,
              c.model);
  }
}

TEST(ProviderStatus, SaysWhetherKeysAreSetNeverWhatTheyAre) {
  ProviderSettings settings;
  // Each stored value starts with `secret`, so the single search below covers them all. The
  // Mathpix key is left unset at first, to show that the id alone is not enough.
  settings.myscript_application_key = "secret-app";
  settings.myscript_hmac_key = "secret-hmac";
  settings.deepseek_key = "secret-deepseek";
  settings.mathpix_application_id = "secret-id";
  settings.tutor_model_id = "m";
  settings.configuration = {"/data/providers.env", ConfigurationDiagnostic{"c", "text"}};

  const std::string printed = core::print_json_value(core::write_json_value(provider_status_of(settings, false)));
  EXPECT_EQ(printed,
            R"({"configuration":{"diagnostic":{"code":"c","message":"text"},"path":"/data/providers.env"},)"
            R"("imageRecognitionAvailable":false,"recognitionAvailable":true,"tutorAvailable":true,"tutorModel":"m"})");
  EXPECT_EQ(printed.find("secret"), std::string::npos);

  // Only one Mathpix value: still not configured; both: configured.
  settings.mathpix_application_key = "secret-key";
  EXPECT_EQ(core::write_json_value(provider_status_of(settings, false))["imageRecognitionAvailable"], true);
  EXPECT_EQ(core::write_json_value(settings.configuration),
            core::write_json_value(provider_status_of(settings, false))["configuration"]);
}

}  // namespace
}  // namespace kelvra::app::provider_settings_test
