/*
 * Brings a typed contact to one normal form and derives from contacts the masked text, the digest
 * and the initial that stand for them elsewhere. An at sign decides the path: a text with one is
 * treated as an e-mail address, any other as a telephone number. The functions share no state and
 * report a refused text as none, false or an empty text. contact_digest hashes exactly what it is
 * given, so callers must normalize first or two spellings of one contact get different digests.
 * The readers at the end check lengths and alphabets only.
 */
#include "app/account/contact.h"

#include <cstdint>
#include <string>

#include "core/text/sha256.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kBullet = "\u2022";
constexpr std::string_view kNoBreakSpace = "\u00a0";
constexpr std::string_view kAngolaPrefix = "244";
constexpr std::size_t kAngolaLocalDigits = 9;
constexpr std::size_t kAngolaNumberDigits = 12;
constexpr std::size_t kNumberDigitsMinimum = 8;
constexpr std::size_t kNumberDigitsLimit = 15;
// Numbers with fewer digits than this are shown as they are: hiding their
// middle would leave nothing to recognise.
constexpr std::size_t kMaskedNumberDigits = 7;
constexpr std::size_t kMaskedNumberFewest = 3;
constexpr std::size_t kShownLocalScalars = 3;

// The ranges are written out because std::isalnum depends on the locale and is undefined for
// negative char values, which UTF-8 bytes can be.
bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// The text must hold an at sign, which normalize_contact has checked: without one, at + 1 would
// wrap round to 0 and the whole text would pass for the domain.
std::optional<std::string> normalize_email(std::string text) {
  // Only the bytes of A to Z change. The bytes of longer UTF-8 sequences are all 0x80 or above, so
  // an accented capital stays as typed.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::size_t at = text.find('@');
  if (at == 0) return std::nullopt;
  const std::string_view domain = std::string_view(text).substr(at + 1);
  if (domain.find('@') != std::string_view::npos || domain.find('.') == std::string_view::npos) return std::nullopt;
  // Only the local part is scanned; a blank in the domain still has a normal form and is left to
  // is_sendable_contact.
  for (const char32_t c : core::utf8_to_scalars(std::string_view(text).substr(0, at))) {
    if (core::is_unicode_white_space(c) || is_control(c)) return std::nullopt;
  }
  return text;
}

std::optional<std::string> normalize_number(std::string_view text) {
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '+' && i == 0) {
      // A plus counts only as the first byte; in "351+912345678" it reaches the refusal below.
      continue;
    } else if (c != ' ' && c != '(' && c != ')' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  // Dropped before the lengths are tested: "00 351 912 345 678" has 14 digits and goes on with 12.
  // A zero still in front after this is refused.
  if (digits.starts_with("00")) digits.erase(0, 2);
  // "912 345 678" becomes 244912345678, while "812 345 678", also nine digits, stays as it is.
  if (digits.size() == kAngolaLocalDigits && digits.front() == '9') digits.insert(0, kAngolaPrefix);
  // The minimum is tested first, so front() is not reached when there are no digits.
  if (digits.size() < kNumberDigitsMinimum || digits.size() > kNumberDigitsLimit || digits.front() == '0') {
    return std::nullopt;
  }
  return "+" + digits;
}

// Simple upper-case mappings of the scripts whose letters an account's
// contact is likely to begin with: Latin-1, Latin Extended-A, Greek and
// Cyrillic. Other letters are kept as they are (there is no full case table
// in this program); "ß" has no single upper-case letter and stays.
char32_t upper_case_letter(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c == 0xb5) return 0x39c;
  // 0xf7 is the division sign, which sits among the small letters.
  if (c >= 0xe0 && c <= 0xfe && c != 0xf7) return c - 0x20;
  if (c == 0xff) return 0x178;
  // Must come before the parity rule below, which would turn the dotless i into 0x130, the capital
  // with a dot.
  if (c == 0x131) return U'I';
  if (c == 0x17f) return U'S';
  // In these ranges capitals are even and their small letters the odd number after, so clearing
  // the lowest bit gives the capital and leaves capitals alone: 0x151 becomes 0x150.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14a && c <= 0x177)) return c & ~char32_t{1};
  // Here the parity is the other way round: 0x13a becomes 0x139.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e)) return (c % 2 == 0) ? c - 1 : c;
  // The final sigma shares its capital with the ordinary one; subtracting 0x20 would give 0x3a2,
  // which is no letter.
  if (c == 0x3c2) return 0x3a3;
  if (c >= 0x3b1 && c <= 0x3cb) return c - 0x20;
  if (c >= 0x430 && c <= 0x44f) return c - 0x20;
  if (c >= 0x450 && c <= 0x45f) return c - 0x50;
  return c;
}

bool is_initial(char32_t c) {
  if (c < 0x80) return core::is_ascii_letter(c) || core::is_ascii_digit(c);
  // The first letter beyond ASCII is 0xaa and the first numeric character 0xb2, so anything lower
  // needs no lookup.
  return (c > 0xa9 && core::is_unicode_alphabetic(c)) || (c > 0xb1 && core::is_unicode_numeric(c));
}

// True for an empty text, so the callers test the length as well.
bool all_of(std::string_view text, bool (*allowed)(char)) {
  for (const char c : text) {
    if (!allowed(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> normalize_contact(std::string_view text) {
  std::string trimmed = core::trimmed_utf8(text);
  // A text with an at sign that fails as an address is not tried as a number.
  if (trimmed.find('@') != std::string::npos) return normalize_email(std::move(trimmed));
  return normalize_number(trimmed);
}

std::string mask_contact(std::string_view contact) {
  std::string out;
  if (const std::size_t at = contact.find('@'); at != std::string_view::npos) {
    const std::string_view local = contact.substr(0, at);
    const std::size_t scalars = core::count_scalars(local);
    out = core::first_scalars(local, scalars < kShownLocalScalars ? 1 : kShownLocalScalars);
    for (int i = 0; i < 3; ++i) out += kBullet;
    out += contact.substr(at);
    return out;
  }
  std::string digits;
  for (const char c : contact) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.size() < kMaskedNumberFewest) return std::string(contact);
  if (digits.size() == kAngolaNumberDigits && digits.starts_with(kAngolaPrefix)) {
    out = "+";
    out += kAngolaPrefix;
    out += kNoBreakSpace;
    out += digits[3];
    out += kBullet;
    out += kBullet;
    out += kNoBreakSpace;
    for (int i = 0; i < 3; ++i) out += kBullet;
    out += kNoBreakSpace;
    out += digits.substr(digits.size() - 3);
    return out;
  }
  if (digits.size() < kMaskedNumberDigits) return std::string(contact);
  // "+351912345678" becomes "+3519•••", a no-break space and "678". Seven digits are the fewest at
  // which the first four and the last three do not overlap.
  out = "+" + digits.substr(0, 4);
  for (int i = 0; i < 3; ++i) out += kBullet;
  out += kNoBreakSpace;
  out += digits.substr(digits.size() - 3);
  return out;
}

std::optional<std::string> shown_contact(std::string_view contact) {
  const auto normal = normalize_contact(contact);
  if (!normal) return std::nullopt;
  return mask_contact(*normal);
}

std::string contact_digest(std::string_view normalized) {
  std::string labelled(kContactDigestLabel);
  labelled += normalized;
  return core::sha256_hex(labelled);
}

std::string contact_initial(std::string_view shown) {
  if (shown.empty() || shown.front() == '+') return {};
  for (const char32_t c : core::utf8_to_scalars(shown)) {
    if (!is_initial(c)) continue;
    std::string out;
    core::append_utf8(out, upper_case_letter(c));
    return out;
  }
  return {};
}

bool is_sendable_contact(std::string_view contact) {
  if (contact.size() > kContactTextLimit || !normalize_contact(contact)) return false;
  if (contact.find('@') == std::string_view::npos) return true;
  // Scans the contact as given, untrimmed: "a@b c.pt" has a normal form but is refused here.
  for (const char32_t c : core::utf8_to_scalars(contact)) {
    if (core::is_unicode_white_space(c) || is_control(c)) return false;
  }
  return true;
}

std::optional<std::string> read_email_text(std::string_view text) {
  std::string trimmed = core::trimmed_utf8(text);
  const std::size_t at = trimmed.find('@');
  // Looser than normalize_contact: the domain needs no dot, and the case of the letters is kept.
  if (at == std::string::npos || at == 0 || at + 1 == trimmed.size() ||
      trimmed.find('@', at + 1) != std::string::npos) {
    return std::nullopt;
  }
  return trimmed;
}

std::optional<std::string> read_token_text(std::string_view text) {
  std::string trimmed = core::trimmed_utf8(text);
  if (trimmed.empty() || trimmed.size() > kTokenTextLimit) return std::nullopt;
  if (!all_of(trimmed,
              [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_' || c == '/' || c == '+'; })) {
    return std::nullopt;
  }
  return trimmed;
}

// With neither dot nor slash allowed, "." and ".." cannot be ids.
bool is_account_id(std::string_view id) {
  return !id.empty() && id.size() <= kAccountIdLimit &&
         all_of(id, [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; });
}

bool is_session_token(std::string_view token) {
  // Nothing is trimmed, so a token with a line break at its end is refused.
  return token.size() >= kSessionTokenMinimum && token.size() <= kSessionTokenLimit && all_of(token, [](char c) {
           return is_ascii_alphanumeric(c) || std::string_view("._~+/=-").find(c) != std::string_view::npos;
         });
}

}  // namespace kelvra::app
