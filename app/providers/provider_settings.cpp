/*
 * Turns the settings file in the data folder and the process environment into the provider
 * settings the program starts with. The file is read under type and size checks, parsed character
 * by character into name and value pairs, then merged with the environment, which wins for each
 * known name that is not blank there. A file that cannot be read or parsed yields a diagnostic and
 * no values, never an exception of its own, so the environment can still configure providers. The
 * merge has to come before the choice of the model and keys, and the endpoint decision before the
 * HTTP client is built.
 */
#include "app/providers/provider_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "app/file_descriptor.h"
#include "app/providers/provider_http_client.h"
#include "app/providers/test_provider_origin.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

// Given when the path itself is a link or directory. A link that appears only between that check
// and the open is reported as unreadable instead.
ConfigurationDiagnostic file_type_diagnostic() {
  return {"configuration_file_type",
          "Provider settings must be a regular private file, not a link or directory. Correct providers.env, then "
          "restart Kelvra."};
}

ConfigurationDiagnostic unreadable_diagnostic() {
  return {"configuration_unreadable",
          "Provider settings could not be read. Check the private file's location and access, then restart Kelvra."};
}

ConfigurationDiagnostic too_large_diagnostic() {
  return {"configuration_too_large",
          "Provider settings exceed 16 KiB. Keep only the provider settings in providers.env, then restart Kelvra."};
}

// One bad entry refuses the whole file. The text quotes no name or value from it, so a key cannot
// reach a reader through this diagnostic.
ConfigurationDiagnostic invalid_diagnostic() {
  return {"configuration_invalid",
          "Provider settings contain an invalid entry. Correct providers.env, then restart Kelvra."};
}

bool is_known_setting(std::string_view name) {
  return std::find(kProviderSettingNames.begin(), kProviderSettingNames.end(), name) != kProviderSettingNames.end();
}

// An environment value that is not valid UTF-8 counts as not set: it could
// not be sent to a provider as text.
std::optional<std::string> environment_text(const EnvironmentLookup& environment, std::string_view name) {
  std::optional<std::string> value = environment(name);
  if (value && !core::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

// Reads the entries of a settings text (already checked to be UTF-8, line
// breaks normalised to line feeds) one character at a time, so a quoted value
// may run across lines.
class SettingsParser {
 public:
  // Keeps a view and a reference, so the text and the lookup must both outlive the parser.
  SettingsParser(std::u32string_view text, const EnvironmentLookup& environment)
      : text_(text), environment_(environment) {}

  // Each turn of the loop starts at the beginning of a line or at the end of the text, because
  // read_value and skip_past_line_end both consume the line feed. On false, `known` may already
  // hold the entries before the bad one, so the caller must discard it.
  bool run(ProviderValues& known) {
    while (!at_end()) {
      skip_line_space();
      if (at_end()) break;
      if (peek() == U'\n') {
        ++pos_;
        continue;
      }
      if (peek() == U'#') {
        skip_past_line_end();
        continue;
      }
      std::string name;
      if (!read_name(name)) return false;
      skip_line_space();
      // "export" is a prefix only when no equals sign follows: `export A=1` sets A, while
      // `export=1` sets an entry named export. A line with "export" alone fails, as no second name
      // can be read.
      if (name == "export" && (at_end() || peek() != U'=')) {
        if (!read_name(name)) return false;
        skip_line_space();
      }
      if (at_end() || peek() != U'=') return false;
      ++pos_;
      skip_line_space();
      std::string value;
      if (!read_value(value)) return false;
      // A repeated name keeps its last value. The value is copied here because the next statement
      // moves it away.
      if (is_known_setting(name)) known.insert_or_assign(name, value);
      // Every entry, listed or not, serves later substitutions.
      earlier_.insert_or_assign(std::move(name), std::move(value));
    }
    return true;
  }

 private:
  enum class Quote { None, Single, Double };

  bool at_end() const { return pos_ >= text_.size(); }
  char32_t peek() const { return text_[pos_]; }

  // The line feed counts as white space too, so it is excluded by hand; otherwise `A=` with
  // nothing after it would take the next line as its value.
  void skip_line_space() {
    while (!at_end() && peek() != U'\n' && core::is_unicode_white_space(peek())) ++pos_;
  }

  void skip_past_line_end() {
    while (!at_end() && peek() != U'\n') ++pos_;
    if (!at_end()) ++pos_;
  }

  static bool is_space_or_tab(char32_t c) { return c == U' ' || c == U'\t'; }

  bool read_name(std::string& name) {
    name.clear();
    if (at_end() || !(core::is_ascii_letter(peek()) || peek() == U'_')) return false;
    while (!at_end()) {
      const char32_t c = peek();
      if (!(core::is_ascii_letter(c) || core::is_ascii_digit(c) || c == U'_' || c == U'.')) break;
      // The cast loses nothing: only ASCII letters, digits, underscores and dots get this far.
      name.push_back(static_cast<char>(c));
      ++pos_;
    }
    return true;
  }

  // Everything added to a value goes through here, so the limit also covers substituted text.
  // Without it, entries that each repeat the one before twice, such as `B=$A$A` then `C=$B$B`,
  // would double in size line by line.
  static bool append(std::string& value, std::string_view piece) {
    if (value.size() + piece.size() > kMaxProviderSettingValueBytes) return false;
    value += piece;
    return true;
  }

  // The limit counts encoded bytes, not characters: an é takes two.
  static bool append_scalar(std::string& value, char32_t c) {
    std::string encoded;
    core::append_utf8(encoded, c);
    return append(value, encoded);
  }

  // The value starts here and runs to the end of its (last) line.
  bool read_value(std::string& value) {
    // Nothing after the equals sign, whether the text or the line ends there or a comment begins,
    // is a valid empty value.
    if (at_end()) return true;
    if (peek() == U'\n') {
      ++pos_;
      return true;
    }
    if (peek() == U'#') {
      skip_past_line_end();
      return true;
    }
    // Quotes only switch how the following characters are read; they do not end the value. So
    // `A="x y"z'$w'` gives `x yz$w`, joined without separators.
    Quote quote = Quote::None;
    bool ended = false;  // an unquoted space or tab closed the value
    while (!at_end()) {
      const char32_t c = peek();
      switch (quote) {
        // Inside single quotes a backslash and a dollar sign stand for themselves, and a line feed
        // becomes part of the value.
        case Quote::Single:
          ++pos_;
          if (c == U'\'') {
            quote = Quote::None;
          } else if (!append_scalar(value, c)) {
            return false;
          }
          break;
        case Quote::Double:
          if (c == U'"') {
            ++pos_;
            quote = Quote::None;
          } else if (c == U'\\') {
            // read_escape and substitute move past the backslash or dollar sign themselves, so
            // these branches must not advance first.
            if (!read_escape(value)) return false;
          } else if (c == U'$') {
            if (!substitute(value)) return false;
          } else {
            ++pos_;
            if (!append_scalar(value, c)) return false;
          }
          break;
        case Quote::None:
          if (c == U'\n') {
            ++pos_;
            return true;
          }
          // After the closing space only more spaces, tabs, a comment or the line end may follow:
          // `A=b  # note` gives `b`, `A=b c` fails, and `A=b#c` keeps `b#c` because no space came
          // before the number sign.
          if (ended) {
            if (is_space_or_tab(c)) {
              ++pos_;
            } else if (c == U'#') {
              skip_past_line_end();
              return true;
            } else {
              return false;  // a second word after an unquoted value
            }
          } else if (is_space_or_tab(c)) {
            ended = true;
            ++pos_;
          } else if (c == U'\'') {
            quote = Quote::Single;
            ++pos_;
          } else if (c == U'"') {
            quote = Quote::Double;
            ++pos_;
          } else if (c == U'\\') {
            if (!read_escape(value)) return false;
          } else if (c == U'$') {
            if (!substitute(value)) return false;
          } else {
            // A number sign with no white space before it is part of the value.
            ++pos_;
            if (!append_scalar(value, c)) return false;
          }
          break;
      }
    }
    return quote == Quote::None;  // the file may not end inside a quote
  }

  bool read_escape(std::string& value) {
    ++pos_;  // the backslash
    if (at_end()) return false;
    const char32_t c = peek();
    ++pos_;
    switch (c) {
      case U'\\':
      case U'\'':
      case U'"':
      case U'$':
      case U' ':
        return append_scalar(value, c);
      case U'n':
        return append(value, "\n");
      default:
        return false;
    }
  }

  // `$NAME` or `${NAME}`: the environment variable, else an earlier entry of
  // this file, else nothing. A dollar sign before anything else stands for
  // itself.
  bool substitute(std::string& value) {
    ++pos_;  // the dollar sign
    std::u32string name;
    if (!at_end() && peek() == U'{') {
      ++pos_;
      while (true) {
        // A brace must close on its own line.
        if (at_end() || peek() == U'\n') return false;
        if (peek() == U'}') break;
        name.push_back(peek());
        ++pos_;
      }
      ++pos_;
    } else {
      while (!at_end() && (core::is_unicode_alphabetic(peek()) || core::is_unicode_numeric(peek()))) {
        name.push_back(peek());
        ++pos_;
      }
      if (name.empty()) return append(value, "$");
    }
    const std::string key = core::scalars_to_utf8(name);
    // The found text is appended as it is and not scanned again, so a dollar sign or quote within
    // it has no effect. Text that would push the value over its limit fails the file.
    if (const auto from_environment = environment_text(environment_, key)) return append(value, *from_environment);
    if (const auto earlier = earlier_.find(key); earlier != earlier_.end()) return append(value, earlier->second);
    return true;
  }

  std::u32string_view text_;
  std::size_t pos_ = 0;
  const EnvironmentLookup& environment_;
  // Includes names that are not provider settings, which never reach `known`. Only entries above
  // the current one are present, so a reference to a later entry gives nothing.
  ProviderValues earlier_;
};

// Closes the descriptor on every path out.
// Opens and reads the file that was seen as neither a link nor a directory.
// O_NOFOLLOW refuses a link put in its place since; O_NONBLOCK keeps a named
// pipe from holding up the start of the program.
std::expected<std::string, ConfigurationDiagnostic> read_settings_bytes(const std::filesystem::path& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(unreadable_diagnostic());
  struct stat opened {};
  // Checks the opened descriptor rather than the path, so the answer holds for the very file that
  // is read below.
  if (::fstat(file.get(), &opened) != 0 || S_ISDIR(opened.st_mode) || S_ISLNK(opened.st_mode)) {
    return std::unexpected(unreadable_diagnostic());
  }
  if (opened.st_size > static_cast<off_t>(kMaxProviderSettingsBytes)) return std::unexpected(too_large_diagnostic());
  // One byte more than allowed shows a file that grew since its size was read.
  std::string bytes(kMaxProviderSettingsBytes + 1, '\0');
  std::size_t total = 0;
  // A read may return fewer bytes than asked for, so reading goes on until the end of the file or
  // a full buffer. A read interrupted by a signal is repeated.
  while (total < bytes.size()) {
    const ssize_t count = ::read(file.get(), bytes.data() + total, bytes.size() - total);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(unreadable_diagnostic());
    }
    if (count == 0) break;
    total += static_cast<std::size_t>(count);
  }
  if (total > kMaxProviderSettingsBytes) return std::unexpected(too_large_diagnostic());
  bytes.resize(total);
  return bytes;
}

std::string display_path(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::path full = std::filesystem::absolute(path, ignored);
  // `absolute` gives an empty path when it fails; the path as passed in is then shown.
  if (full.empty()) full = path;
  return core::utf8_lossy(full.native());
}

// An id that is too long or holds other characters, such as `a/b`, silently gives the default
// model, with no diagnostic. An empty id would pass the check, but merge_provider_values leaves no
// empty values.
std::string choose_tutor_model(const ProviderValues& merged) {
  const auto found = merged.find(kTutorModelSetting);
  if (found == merged.end()) return std::string(kDefaultTutorModelId);
  const std::string& id = found->second;
  const bool usable = id.size() <= kMaxTutorModelIdLength && std::all_of(id.begin(), id.end(), [](char c) {
                        return core::is_ascii_letter(static_cast<unsigned char>(c)) ||
                               core::is_ascii_digit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
                      });
  return usable ? id : std::string(kDefaultTutorModelId);
}

std::optional<std::string> merged_value(const ProviderValues& merged, std::string_view name) {
  const auto found = merged.find(name);
  if (found == merged.end()) return std::nullopt;
  return found->second;
}

}  // namespace

bool recognition_configured(const ProviderSettings& settings) {
  return settings.myscript_application_key.has_value() && settings.myscript_hmac_key.has_value();
}

bool mathpix_configured(const ProviderSettings& settings) {
  return settings.mathpix_application_id.has_value() && settings.mathpix_application_key.has_value();
}

bool tutor_configured(const ProviderSettings& settings) { return settings.deepseek_key.has_value(); }

// None for text that is empty or all white space, which lets the callers treat a blank setting as
// not set.
std::optional<std::string> trimmed_setting_value(std::string_view text) {
  const std::u32string scalars = core::utf8_to_scalars(text);
  const std::u32string_view trimmed = core::trim_unicode_white_space(scalars);
  if (trimmed.empty()) return std::nullopt;
  return core::scalars_to_utf8(trimmed);
}

std::expected<ProviderValues, ConfigurationDiagnostic> parse_provider_settings_text(
    std::string_view bytes, const EnvironmentLookup& environment) {
  if (!core::is_valid_utf8(bytes)) return std::unexpected(invalid_diagnostic());
  const std::u32string scalars = core::utf8_to_scalars(bytes);
  // A carriage return before a line feed is dropped, inside quotes too.
  std::u32string text;
  text.reserve(scalars.size());
  for (std::size_t at = 0; at < scalars.size(); ++at) {
    // Only the pair is normalised: a carriage return on its own stays, and CR CR LF becomes CR LF.
    if (scalars[at] == U'\r' && at + 1 < scalars.size() && scalars[at + 1] == U'\n') continue;
    text.push_back(scalars[at]);
  }
  ProviderValues known;
  SettingsParser parser(text, environment);
  if (!parser.run(known)) return std::unexpected(invalid_diagnostic());
  return known;
}

// The display path is filled in before the first return, so a diagnostic always comes with the
// location to correct. Values are set only when every step succeeded.
ProviderSettingsFile read_provider_settings_file(const std::filesystem::path& path,
                                                 const EnvironmentLookup& environment) {
  ProviderSettingsFile out;
  out.display_path = display_path(path);
  struct stat own {};
  // `lstat` looks at the link itself; `stat` would follow it and the link test below would never
  // match.
  if (::lstat(path.c_str(), &own) != 0) {
    // A missing file is the normal case of a fresh installation.
    if (errno != ENOENT) out.diagnostic = unreadable_diagnostic();
    return out;
  }
  if (S_ISDIR(own.st_mode) || S_ISLNK(own.st_mode)) {
    out.diagnostic = file_type_diagnostic();
    return out;
  }
  auto bytes = read_settings_bytes(path);
  if (!bytes) {
    out.diagnostic = std::move(bytes.error());
    return out;
  }
  auto values = parse_provider_settings_text(*bytes, environment);
  if (!values) {
    out.diagnostic = std::move(values.error());
    return out;
  }
  out.values = std::move(*values);
  return out;
}

// A blank environment value does not hide the file's: with spaces in the environment and `abc ` in
// the file, the result is `abc`. A name blank in both gets no entry, so a value found in the
// result is never empty.
ProviderValues merge_provider_values(const ProviderValues& file_values, const EnvironmentLookup& environment) {
  ProviderValues merged;
  for (const std::string_view name : kProviderSettingNames) {
    std::optional<std::string> value;
    if (const auto from_environment = environment_text(environment, name)) {
      value = trimmed_setting_value(*from_environment);
    }
    if (!value) {
      if (const auto from_file = file_values.find(name); from_file != file_values.end()) {
        value = trimmed_setting_value(from_file->second);
      }
    }
    if (value) merged.insert_or_assign(std::string(name), std::move(*value));
  }
  return merged;
}

// The values are merged even when the file gave a diagnostic, which is then carried along in
// `configuration`.
ProviderSettings load_provider_settings(const std::filesystem::path& data_folder,
                                        const EnvironmentLookup& environment) {
  ProviderSettingsFile file =
      read_provider_settings_file(data_folder / std::string(kProviderSettingsFileName), environment);
  const ProviderValues merged = merge_provider_values(file.values, environment);
  ProviderSettings settings;
  settings.tutor_model_id = choose_tutor_model(merged);
  settings.myscript_application_key = merged_value(merged, kMyScriptApiKeySetting);
  settings.myscript_hmac_key = merged_value(merged, kMyScriptHmacKeySetting);
  settings.deepseek_key = merged_value(merged, kDeepSeekApiKeySetting);
  settings.mathpix_application_id = merged_value(merged, kMathpixAppIdSetting);
  settings.mathpix_application_key = merged_value(merged, kMathpixAppKeySetting);
  settings.configuration = ProviderConfiguration{std::move(file.display_path), std::move(file.diagnostic)};
  ProviderHttpClientOptions client_options;
  // A test origin changes both the endpoints and the client's rule on plain http; the two must go
  // together, since the client speaks only https without that option.
  if (const auto origin = test_provider_origin(environment)) {
    aim_provider_endpoints_at(settings, *origin);
    client_options.allow_plain_loopback = true;
  }
  settings.http_client = build_provider_http_client(client_options);
  return settings;
}

ProviderSettings load_provider_settings(const std::filesystem::path& data_folder) {
  return load_provider_settings(data_folder, process_environment());
}

// Signing in to the web service makes up for missing image recognition keys only; the other two
// abilities depend on their own keys. The model is reported even when the tutor has no key.
ProviderStatus provider_status_of(const ProviderSettings& settings, bool web_service_signed_in) {
  return ProviderStatus{.configuration = settings.configuration,
                        .image_recognition_available = mathpix_configured(settings) || web_service_signed_in,
                        .recognition_available = recognition_configured(settings),
                        .tutor_available = tutor_configured(settings),
                        .tutor_model = settings.tutor_model_id};
}

}  // namespace kelvra::app
