/*
 * Reads the update manifest and decides whether it offers a release worth fetching, then builds
 * the address and signature text that go with it. Versions are parsed into three numbers and
 * compared as numbers, and the manifest reader uses that comparison before it looks at the other
 * members. An unusable offer gives an empty reading; a failure is kept for text that is too large
 * or is not a JSON object.
 */
#include "desktop/updates/update_manifest.h"

#include <nlohmann/json.hpp>

#include "app/providers/test_provider_origin.h"
#include "core/json/parse.h"

namespace kelvra::desktop {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";
constexpr std::string_view kHttps = "https://";

// Returns a view into the caller's text, which has to outlive it. In " a b \n" the first kept
// character is at 1 and the last at 3, giving the three characters "a b".
std::string_view without_outer_space(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

// An https address with a host, or, when allowed, http to a loopback origin.
bool acceptable_url(std::string_view url, bool allow_plain_loopback) {
  for (const char c : url) {
    // Refuses spaces, control characters and bytes outside ASCII, wherever they stand in the
    // address.
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
  }
  if (url.starts_with(kHttps)) {
    const std::string_view rest = url.substr(kHttps.size());
    return !rest.empty() && rest.front() != '/';
  }
  if (!allow_plain_loopback) return false;
  const std::size_t path = url.find('/', url.find("://") + 3);
  return app::loopback_origin(url.substr(0, path)).has_value();
}

// The search goes on after the inserted text, so a replacement that contains the placeholder is
// not replaced again. The placeholder must not be empty, or it would match without end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::optional<UpdateVersion> read_update_version(std::string_view text) {
  UpdateVersion version{};
  std::size_t part = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('.', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view digits = text.substr(start, end - start);
    // Twenty digits would overflow; no version needs more than a few.
    if (part >= version.size() || digits.empty() || digits.size() > 19 || (digits.size() > 1 && digits[0] == '0')) {
      return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    version[part++] = value;
    if (end == text.size()) break;
    start = end + 1;
  }
  if (part != version.size()) return std::nullopt;
  return version;
}

bool update_version_newer(std::string_view offered, std::string_view running) {
  const auto a = read_update_version(offered);
  const auto b = read_update_version(running);
  // Arrays compare from the first number on, so 0.1.10 is newer than 0.1.9. If either text is no
  // plain version the answer is false.
  return a && b && *a > *b;
}

ManifestReading read_update_manifest(std::string_view text, std::string_view running_version,
                                     bool allow_plain_loopback) {
  ManifestReading refused;
  if (text.size() > kMaxUpdateManifestBytes) {
    refused.failure = ManifestFailure::TooLarge;
    return refused;
  }
  // Set before parsing, so both returns below report it.
  refused.failure = ManifestFailure::NotJson;
  auto parsed = core::parse_json_value(text);
  if (!parsed) return refused;
  const nlohmann::json& manifest = *parsed;
  if (!manifest.is_object()) return refused;
  // A missing member and one that is not a string look the same to the code below.
  const auto text_member = [&manifest](const char* key) -> std::optional<std::string> {
    const auto found = manifest.find(key);
    if (found == manifest.end() || !found->is_string()) return std::nullopt;
    return found->get_ref<const std::string&>();
  };
  UpdateRelease release;
  const auto version = text_member("version");
  // From here on an unusable member returns an empty reading, with neither release nor failure,
  // which callers see as nothing newer.
  if (!version || !update_version_newer(*version, running_version)) return {};
  release.version = *version;
  const auto url = text_member("url");
  if (!url || !acceptable_url(*url, allow_plain_loopback)) return {};
  release.url = *url;
  const auto signature = text_member("signature");
  if (!signature) return {};
  release.signature = *signature;
  // Notes are optional: without them the release is still offered.
  if (const auto notes = text_member("notes")) release.notes = std::string(without_outer_space(*notes));
  // The reader keeps a JSON number's kind: a fraction or an exponent makes
  // a floating number, so an integer that is not negative was written as a
  // plain integer token.
  if (const auto size = manifest.find("size"); size != manifest.end()) {
    if (size->is_number_unsigned()) {
      release.size = size->get<std::uint64_t>();
    } else if (size->is_number_integer() && size->get<std::int64_t>() >= 0) {
      release.size = static_cast<std::uint64_t>(size->get<std::int64_t>());
    }
  }
  ManifestReading reading;
  reading.release = std::move(release);
  return reading;
}

std::string update_manifest_url(std::string_view endpoint) {
  std::string url(endpoint);
  replace_all(url, "{{target}}", kUpdateTarget);
  replace_all(url, "{{arch}}", kUpdateArch);
  return url;
}

// For version 0.1.8 on x86_64 this gives "kelvra 0.1.8 linux x86_64".
std::string update_trusted_comment(std::string_view version) {
  return "kelvra " + std::string(version) + " " + std::string(kUpdateTarget) + " " + std::string(kUpdateArch);
}

}  // namespace kelvra::desktop
