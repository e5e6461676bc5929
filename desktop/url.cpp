/*
 * Turns absolute URL text into a Url and a Url back into normalized text. parse_url trims the text
 * and runs a state machine over its characters and one end marker; host text goes through
 * parse_host, and other parts are escaped by append_encoded as they are stored. Hosts are IPv6 in
 * brackets, opaque names for schemes outside the special table, or domains, which are decoded,
 * mapped to ASCII and read as IPv4 when they end in a number. The serialize methods add no
 * escaping, so they rely on what parsing stored. A part that cannot be read fails the whole parse.
 */
#include "desktop/url.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

#include "core/text/hex.h"
#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::desktop {

namespace {

// Stands for the end of the input; no scalar value has it.
constexpr char32_t kEnd = 0xFFFFFFFF;

// An IPv4 part keeps growing digit by digit; it is held at this ceiling,
// far above 2^32, so that any part too large for an address stays too large
// without wrapping around.
constexpr std::uint64_t kIpv4PartCeiling = std::uint64_t{1} << 40;

// ICU takes text lengths as 32-bit signed numbers, and the output of a name
// can be several times its input.
constexpr std::size_t kLargestIdnaInputBytes = std::numeric_limits<std::int32_t>::max() / 8;

// UTS #46 reports these, but URLs do not check hyphen positions or DNS
// lengths (CheckHyphens and VerifyDnsLength are off for them).
constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                             UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// A scheme whose URLs need the special rules: backslashes count as slashes, and the host is a
// domain instead of opaque text. `default_port` is empty where the scheme has none.
struct SpecialScheme {
  std::string_view scheme;
  std::optional<std::uint16_t> default_port;
};

constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

// Compares exactly, so the scheme must already be in lower case, as the Scheme state leaves it.
// The answer points into the static table, or is null for other schemes.
const SpecialScheme* find_special_scheme(std::string_view scheme) {
  for (const SpecialScheme& special : kSpecialSchemes) {
    if (special.scheme == scheme) return &special;
  }
  return nullptr;
}

bool is_ascii_alpha(char32_t c) { return core::is_ascii_letter(c); }
bool is_ascii_digit(char32_t c) { return core::is_ascii_digit(c); }
bool is_ascii_hex_digit(char32_t c) { return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }

char32_t ascii_lower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c; }

// Narrows each character to one byte without a check; the callers pass only a scheme or a drive
// letter, both already known to be ASCII.
std::string ascii_text(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (const char32_t c : scalars) out.push_back(static_cast<char>(c));
  return out;
}

// The casts through unsigned char keep bytes from 0x80 up from becoming negative and widening into
// huge values.
bool iequals_ascii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(static_cast<unsigned char>(x)) == ascii_lower(static_cast<unsigned char>(y));
         });
}

// ---- percent-encoding ----

enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// The sets build on each other: SpecialQuery and Path extend Query, and Userinfo extends Path,
// while Fragment stands apart. '%' is in none of them, so an escape already in the text is kept:
// "%41" stays "%41" and does not become "%2541".
bool in_encode_set(char32_t c, EncodeSet set) {
  // Controls, DEL and everything beyond ASCII are escaped in every set, which is why C0Control has
  // nothing to add.
  if (c <= 0x1F || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0Control:
      return false;
    case EncodeSet::Fragment:
      return c == U' ' || c == U'"' || c == U'<' || c == U'>' || c == U'`';
    case EncodeSet::Query:
      return c == U' ' || c == U'"' || c == U'#' || c == U'<' || c == U'>';
    case EncodeSet::SpecialQuery:
      return in_encode_set(c, EncodeSet::Query) || c == U'\'';
    case EncodeSet::Path:
      return in_encode_set(c, EncodeSet::Query) || c == U'?' || c == U'^' || c == U'`' || c == U'{' || c == U'}';
    case EncodeSet::Userinfo:
      return in_encode_set(c, EncodeSet::Path) || c == U'/' || c == U':' || c == U';' || c == U'=' || c == U'@' ||
             (c >= U'[' && c <= U']') || c == U'|';
  }
  return true;
}

// Escapes by UTF-8 byte, not by character: U+00E9 is the bytes C3 A9 and gives "%C3%A9". A
// character outside the set lies between 0x20 and 0x7E, so it fits in one char.
void append_encoded(std::string& out, char32_t c, EncodeSet set) {
  if (!in_encode_set(c, set)) {
    out.push_back(static_cast<char>(c));
    return;
  }
  static constexpr char kUpperHex[] = "0123456789ABCDEF";
  std::string bytes;
  core::append_utf8(bytes, c);
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    out.push_back('%');
    out.push_back(kUpperHex[value >> 4]);
    out.push_back(kUpperHex[value & 0x0F]);
  }
}

// Decodes in a single pass and does not look at its own output again: "%2541" gives "%41", not
// "A". A '%' without two hex digits after it, as in "%4" at the end or "%zz", is copied as it
// stands.
std::string percent_decode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '%' && i + 2 < bytes.size() && is_ascii_hex_digit(static_cast<unsigned char>(bytes[i + 1])) &&
        is_ascii_hex_digit(static_cast<unsigned char>(bytes[i + 2]))) {
      out.push_back(static_cast<char>(core::hex_digit_value(static_cast<unsigned char>(bytes[i + 1])) * 16 +
                                      core::hex_digit_value(static_cast<unsigned char>(bytes[i + 2]))));
      // Skips the two digits; the loop's own step skips the '%'.
      i += 2;
    } else {
      out.push_back(bytes[i]);
    }
  }
  return out;
}

// ---- hosts ----

bool is_forbidden_host_code_point(char32_t c) {
  // '%' is not in this list, so an opaque host may carry escapes; is_forbidden_domain_code_point
  // adds it for domains.
  switch (c) {
    case U'\0':
    case U'\t':
    case U'\n':
    case U'\r':
    case U' ':
    case U'#':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'@':
    case U'[':
    case U'\\':
    case U']':
    case U'^':
    case U'|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char32_t c) {
  // Domains are checked after decoding, so a '%' found here is one that decoding left or produced.
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == U'%' || c == 0x7F;
}

// Gives at least one part, even for empty text, so callers may use back() without a check. Empty
// parts are kept: "1.2." gives "1", "2" and "". The views point into `text`, which must outlive
// them.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// One part of an IPv4 address in decimal, octal ("0" first) or hexadecimal
// ("0x" first); "0x" alone is zero.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t radix = 10;
  // The size test lets "0x" through with no digits left, so the loop below does not run and the
  // value is 0. A lone "0" fails both size tests and is read as decimal.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    // A digit outside the radix refuses the whole part: "08" is octal by its leading zero, and 8
    // is no octal digit.
    const bool digit = radix == 16 ? is_ascii_hex_digit(c) : (c >= '0' && c < '0' + radix);
    if (!digit) return std::nullopt;
    // Capping after each digit bounds the next product by 2^40 * 16 plus a digit, far within 64
    // bits.
    value = std::min(value * radix + static_cast<std::uint64_t>(core::hex_digit_value(c)), kIpv4PartCeiling);
  }
  return value;
}

// A domain whose last label is a number is read as an IPv4 address, so
// "0x7f.1" and "2130706433" both name 127.0.0.1 (and "example.255" fails).
bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  // One trailing dot is allowed, so "1.2." is judged by "2"; empty text has no last label to
  // judge.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // All-digit labels count even when they are no valid number. "a.09" is bad octal, but it still
  // ends in a number, so parse_ipv4 then refuses it and it does not pass as a name.
  if (!last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  // Only one trailing empty part is dropped; any other empty part, as in "1..2", fails in
  // parse_ipv4_number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const std::optional<std::uint64_t> number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  // Each part before the last fills exactly one byte.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part fills every byte the earlier parts left.
  const std::uint64_t last_limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  // With n parts the last one has 5 - n bytes: "0x7f.1" has two parts, so the limit is 2^24, while
  // four parts leave 2^8 and a single part 2^32.
  if (numbers.back() >= last_limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  // Part i goes to byte 3 - i from the bottom: for "0x7f.1" this adds 127 << 24 to 1, which gives
  // 2130706433.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

// Reads the text between the brackets into eight 16-bit pieces. Pieces are stored from the left as
// they come; `compress` remembers the index just after "::", and the pieces behind it are moved to
// the right end once their number is known.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::u32string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  // Reading past the end gives kEnd, which matches no digit, dot or colon, so the look-ahead needs
  // no bounds checks.
  const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : kEnd; };

  if (at(pointer) == U':') {
    // A leading colon is valid only as half of "::".
    if (at(pointer + 1) != U':') return std::nullopt;
    pointer += 2;
    // The "::" takes up a piece itself, so it stands for at least one zero piece and cannot appear
    // beside eight written ones.
    compress = ++piece_index;
  }
  while (at(pointer) != kEnd) {
    // Also guards the array: past this point piece_index is at most 7.
    if (piece_index == 8) return std::nullopt;
    // The colon after a piece is consumed further down, so one seen here is the second of a "::";
    // a second "::" would leave the lengths of the gaps undecided.
    if (at(pointer) == U':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    // A fifth hex digit is left unread and then refused, as it is neither a colon nor the end.
    while (length < 4 && is_ascii_hex_digit(at(pointer))) {
      value = value * 0x10 + static_cast<std::uint32_t>(core::hex_digit_value(at(pointer)));
      ++pointer;
      ++length;
    }
    if (at(pointer) == U'.') {
      // An IPv4 address in dotted decimal fills the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits before the dot were read as hexadecimal, so they are read again as decimal.
      pointer -= length;
      // Two pieces must still be free, so the address can start at index 6 at the latest.
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(pointer) != kEnd) {
        std::optional<std::uint32_t> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == U'.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (!is_ascii_digit(at(pointer))) return std::nullopt;
        while (is_ascii_digit(at(pointer))) {
          const auto number = static_cast<std::uint32_t>(at(pointer) - U'0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          // Tested after every digit, so a long run of digits stops before the value can overflow.
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100U + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      // The inner loop ran to the end of the input, so nothing can follow the dotted part.
      break;
    }
    if (at(pointer) == U':') {
      ++pointer;
      // A single colon at the end is refused; in "1::" the second colon follows here, so that
      // passes.
      if (at(pointer) == kEnd) return std::nullopt;
    } else if (at(pointer) != kEnd) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Moves the pieces after "::" to the end, last one first. For "1::2:3", compress is 2 and the
    // pieces 2 and 3 sit at 2 and 3; they are swapped to 6 and 7, and the zeros that were there
    // take their places.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // Without "::" all eight pieces must be written out.
    return std::nullopt;
  }
  return address;
}

// The first of the longest runs of two or more zero pieces, written as "::".
std::optional<std::size_t> compressed_piece_index(const std::array<std::uint16_t, 8>& address) {
  std::optional<std::size_t> longest_index;
  // Starting at 1 keeps a single zero from being compressed, and the strict comparisons below keep
  // the first of two equally long runs.
  std::size_t longest_size = 1;
  std::optional<std::size_t> found_index;
  std::size_t found_size = 0;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (address[i] != 0) {
      if (found_size > longest_size) {
        longest_index = found_index;
        longest_size = found_size;
      }
      found_index.reset();
      found_size = 0;
    } else {
      if (!found_index) found_index = i;
      ++found_size;
    }
  }
  // A run that reaches the last piece meets no nonzero piece to close it, so it is compared here.
  if (found_size > longest_size) return found_index;
  return longest_index;
}

// Opened once, on first use, and closed at exit. If opening fails, the null is kept for the rest
// of the process, and uts46_to_ascii then refuses the names it is given.
const UIDNA* uts46_processor() {
  static const std::unique_ptr<UIDNA, decltype(&uidna_close)> processor = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    if (U_FAILURE(status)) opened = nullptr;
    return std::unique_ptr<UIDNA, decltype(&uidna_close)>(opened, &uidna_close);
  }();
  return processor.get();
}

// UTS #46 ToASCII, non-transitional, with the bidi and joiner checks and
// without the STD3 rules; none when it records an error.
std::optional<std::string> uts46_to_ascii(const std::string& domain) {
  const UIDNA* processor = uts46_processor();
  if (processor == nullptr || domain.size() > kLargestIdnaInputBytes) return std::nullopt;
  // The input limit keeps this size, four times the input plus 64, within ICU's 32-bit lengths.
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length =
        uidna_nameToASCII_UTF8(processor, domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
                               static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      // On overflow ICU answers the length it needs, so the second attempt has room; a second
      // overflow is treated as a failure.
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    // Conversion problems are reported in `info.errors` while `status` still says success, so both
    // have to be tested.
    if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

// Plain ASCII names without a Punycode label only need lower-casing: that
// is all UTS #46 would do to them.
bool needs_idna_processing(std::string_view domain) {
  // The bytes are UTF-8, so any byte from 0x80 up means a character beyond ASCII.
  if (std::any_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return true;
  }
  // A label in Punycode is ASCII already, but it may be malformed or decode to something not
  // allowed, and only ICU checks that.
  for (const std::string_view label : split_on_dots(domain)) {
    if (label.size() >= 4 && iequals_ascii(label.substr(0, 4), "xn--")) return true;
  }
  return false;
}

// Gives the lower-case ASCII form of a decoded domain, or nothing. Both ways, ICU or plain
// lower-casing, end in the same final checks.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  std::string result;
  if (needs_idna_processing(domain)) {
    std::optional<std::string> converted = uts46_to_ascii(domain);
    if (!converted) return std::nullopt;
    result = std::move(*converted);
  } else {
    result = domain;
    for (char& c : result) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
  }
  // The mapping can remove characters: a name of nothing but soft hyphens comes out empty, and the
  // empty-label error is among the ignored ones.
  if (result.empty()) return std::nullopt;
  // This has to run on the result, not on the text as typed: "a%2Fb" holds no slash until it is
  // decoded, and the mapping runs without the STD3 rules that would limit ASCII characters.
  for (const char byte : result) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80 || is_forbidden_domain_code_point(c)) return std::nullopt;
  }
  return result;
}

std::optional<UrlHost> parse_opaque_host(std::u32string_view input) {
  UrlHost host;
  for (const char32_t c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
    append_encoded(host.name, c, EncodeSet::C0Control);
  }
  return host;
}

// Brackets are looked at first and mean IPv6 under any scheme. Only then does `is_opaque` split
// schemes outside the special table from domains.
std::optional<UrlHost> parse_host(std::u32string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == U'[') {
    // The length test refuses a lone "[", for which the substring length below would wrap around.
    if (input.size() < 2 || input.back() != U']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    UrlHost host;
    host.kind = UrlHostKind::Ipv6;
    host.ipv6 = *address;
    return host;
  }
  if (is_opaque) return parse_opaque_host(input);
  // Ill-formed UTF-8 would decode to U+FFFD, which no domain may contain.
  const std::string domain = percent_decode(core::scalars_to_utf8(input));
  if (!core::is_valid_utf8(domain)) return std::nullopt;
  std::optional<std::string> ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  UrlHost host;
  // Tested on the mapped form, so digits that ICU turned into ASCII count too. Once a name ends in
  // a number there is no way back to a plain name: it is a valid IPv4 address or the host fails.
  if (ends_in_a_number(*ascii)) {
    const std::optional<std::uint32_t> address = parse_ipv4(*ascii);
    if (!address) return std::nullopt;
    host.kind = UrlHostKind::Ipv4;
    host.ipv4 = *address;
    return host;
  }
  host.name = std::move(*ascii);
  return host;
}

// ---- paths ----

bool is_single_dot_segment(std::string_view segment) { return segment == "." || iequals_ascii(segment, "%2e"); }

// Path segments keep their escapes, so the escaped dots must be recognised as well: "/a/%2E%2e/b"
// leads to "/b", just as "/a/../b" does.
bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || iequals_ascii(segment, ".%2e") || iequals_ascii(segment, "%2e.") ||
         iequals_ascii(segment, "%2e%2e");
}

// A template because parse_url asks about both its UTF-32 buffer and a finished byte segment. The
// old form with '|' counts too; the Path state turns it into ':'.
template <typename Text>
bool is_windows_drive_letter(const Text& text) {
  return text.size() == 2 && is_ascii_alpha(static_cast<char32_t>(text[0])) && (text[1] == ':' || text[1] == '|');
}

void shorten_path(Url& url) {
  std::vector<std::string>& path = url.path_segments;
  // A file URL never loses its drive letter ("file:///C:/.." stays at C:).
  if (url.scheme == "file" && path.size() == 1 && is_windows_drive_letter(path[0]) && path[0][1] == ':') return;
  // At the root there is nothing to remove, so extra ".." segments have no effect.
  if (!path.empty()) path.pop_back();
}

bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }

// The states of parse_url. A state either uses up the current character or moves the pointer one
// back, so that the next state sees the same character again.
enum class State {
  SchemeStart,
  Scheme,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  PathOrAuthority,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

}  // namespace

std::string UrlHost::serialize() const {
  switch (kind) {
    case UrlHostKind::Name:
      return name;
    case UrlHostKind::Ipv4: {
      std::string out;
      // Writes the bytes from the top down: 2130706433 gives 127, 0, 0 and 1.
      for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty()) out.push_back('.');
        out += std::to_string((ipv4 >> shift) & 0xFFU);
      }
      return out;
    }
    case UrlHostKind::Ipv6: {
      static constexpr char kLowerHex[] = "0123456789abcdef";
      const std::optional<std::size_t> compress = compressed_piece_index(ipv6);
      std::string out = "[";
      bool ignore_zero = false;
      for (std::size_t i = 0; i < ipv6.size(); ++i) {
        // Skips the rest of the compressed run; the first nonzero piece ends the skipping, so
        // later zeros are written out.
        if (ignore_zero && ipv6[i] == 0) continue;
        ignore_zero = false;
        if (compress == i) {
          // A piece before the run has already written its own colon, so one more completes "::".
          // For 1,0,0,0,0,0,2,3 this gives "1:" then ":" then "2:3".
          out += i == 0 ? "::" : ":";
          ignore_zero = true;
          continue;
        }
        std::string piece;
        std::uint16_t value = ipv6[i];
        // The body runs at least once, so a zero piece is written as "0", and no piece gets
        // leading zeros.
        do {
          piece.insert(piece.begin(), kLowerHex[value & 0x0F]);
          value = static_cast<std::uint16_t>(value >> 4);
        } while (value != 0);
        out += piece;
        if (i != 7) out.push_back(':');
      }
      out.push_back(']');
      return out;
    }
  }
  return name;
}

bool Url::is_special() const { return find_special_scheme(scheme) != nullptr; }

std::string Url::serialize_path() const {
  // An opaque path has no segments and is written as stored. Otherwise each segment brings its own
  // slash: an empty list gives "", and a single empty segment gives "/".
  if (opaque_path) return *opaque_path;
  std::string out;
  for (const std::string& segment : path_segments) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

std::string Url::serialize() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (includes_credentials()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out.push_back('@');
    }
    out += host->serialize();
    if (port) out += ":" + std::to_string(*port);
  }
  // Without it, a path starting with an empty segment would read back as a
  // host ("web+demo:/.//not-a-host/").
  if (!host && !opaque_path && path_segments.size() > 1 && path_segments[0].empty()) out += "/.";
  out += serialize_path();
  // A query that is present but empty keeps its "?", so it stays distinct from no query at all;
  // the fragment works the same way.
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<Url> parse_url(std::string_view text) {
  std::u32string input = core::utf8_to_scalars(text);
  const auto first = std::find_if_not(input.begin(), input.end(), is_c0_control_or_space);
  const auto last = std::find_if_not(input.rbegin(), input.rend(), is_c0_control_or_space).base();
  // For text of nothing but blanks, `first` is the end and `last` the beginning, so the comparison
  // avoids a reversed range; the empty input then fails in SchemeStart.
  input = first < last ? std::u32string(first, last) : std::u32string();
  // Tabs and line breaks vanish from inside the text as well, so a URL broken over two lines is
  // joined before any state sees it.
  std::erase_if(input, [](char32_t c) { return c == U'\t' || c == U'\n' || c == U'\r'; });

  Url url;
  bool special = false;
  State state = State::SchemeStart;
  std::u32string buffer;
  std::string segment;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  const auto size = static_cast<std::ptrdiff_t>(input.size());
  std::ptrdiff_t pointer = 0;
  const auto at = [&](std::ptrdiff_t i) { return i >= 0 && i < size ? input[static_cast<std::size_t>(i)] : kEnd; };
  // Reads `special` by reference, so a backslash ends a part only once a special scheme has been
  // recognised.
  const auto ends_part = [&](char32_t c) {
    return c == kEnd || c == U'/' || c == U'?' || c == U'#' || (special && c == U'\\');
  };

  for (;;) {
    const char32_t c = at(pointer);
    switch (state) {
      case State::SchemeStart:
        // Without a base URL, text that does not start with a scheme cannot
        // be resolved.
        if (!is_ascii_alpha(c)) return std::nullopt;
        buffer.push_back(ascii_lower(c));
        state = State::Scheme;
        break;

      case State::Scheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == U'+' || c == U'-' || c == U'.') {
          buffer.push_back(ascii_lower(c));
        } else if (c == U':') {
          url.scheme = ascii_text(buffer);
          buffer.clear();
          // Must be set before the first use of ends_part and before a host is parsed, as both
          // depend on it.
          special = url.is_special();
          // "file" is in the special table too, so it has to be tested first.
          if (url.scheme == "file") {
            state = State::File;
          } else if (special) {
            state = State::SpecialAuthoritySlashes;
          } else if (at(pointer + 1) == U'/') {
            state = State::PathOrAuthority;
            // Passes over the slash just seen; PathOrAuthority then looks at the character after
            // it.
            ++pointer;
          } else {
            url.opaque_path.emplace();
            state = State::OpaquePath;
          }
        } else {
          return std::nullopt;
        }
        break;

      case State::SpecialAuthoritySlashes:
        state = State::SpecialAuthorityIgnoreSlashes;
        if (c == U'/' && at(pointer + 1) == U'/') {
          ++pointer;
        } else {
          // Missing slashes are tolerated: "http:h" goes on with the same character, and the next
          // state drops however many slashes and backslashes there are.
          --pointer;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != U'/' && c != U'\\') {
          state = State::Authority;
          --pointer;
        }
        break;

      case State::PathOrAuthority:
        if (c == U'/') {
          state = State::Authority;
        } else {
          state = State::Path;
          // The slash before this character is already used up, so the path starts with this
          // character's segment.
          --pointer;
        }
        break;

      case State::Authority:
        if (c == U'@') {
          // The last '@' is the one that splits: in "a@b@h" the first gives the user name "a", and
          // the second adds "%40b" to it. The inserted '%' is not escaped again, as it is in no
          // encode set.
          if (at_sign_seen) buffer.insert(0, U"%40");
          at_sign_seen = true;
          for (const char32_t code_point : buffer) {
            // The first colon splits name from password and is dropped; later ones belong to the
            // password and are escaped.
            if (code_point == U':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password : url.username, code_point, EncodeSet::Userinfo);
          }
          buffer.clear();
        } else if (ends_part(c)) {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer.push_back(c);
        }
        break;

      case State::Host:
        if (c == U':' && !inside_brackets) {
          if (buffer.empty()) return std::nullopt;
          std::optional<UrlHost> host = parse_host(buffer, !special);
          if (!host) return std::nullopt;
          url.host = std::move(*host);
          buffer.clear();
          state = State::Port;
        } else if (ends_part(c)) {
          --pointer;
          // Only special schemes need a host here; for others the empty buffer becomes an empty
          // opaque host.
          if (special && buffer.empty()) return std::nullopt;
          std::optional<UrlHost> host = parse_host(buffer, !special);
          if (!host) return std::nullopt;
          url.host = std::move(*host);
          buffer.clear();
          state = State::PathStart;
        } else {
          // Inside brackets a colon belongs to the IPv6 address and does not start a port.
          if (c == U'[') inside_brackets = true;
          if (c == U']') inside_brackets = false;
          buffer.push_back(c);
        }
        break;

      case State::Port:
        if (is_ascii_digit(c)) {
          buffer.push_back(c);
        } else if (ends_part(c)) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (const char32_t digit : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(digit - U'0');
              // Tested after each digit, so the value is at most 65535 before it is multiplied and
              // cannot overflow.
              if (port > 0xFFFF) return std::nullopt;
            }
            const SpecialScheme* scheme = find_special_scheme(url.scheme);
            // A scheme's own port is dropped, so https with ":443" and without it give the same
            // Url.
            if (scheme != nullptr && scheme->default_port == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::PathStart;
          --pointer;
        } else {
          return std::nullopt;
        }
        break;

      case State::File:
        url.host = UrlHost{};
        if (c == U'/' || c == U'\\') {
          state = State::FileSlash;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileSlash:
        if (c == U'/' || c == U'\\') {
          state = State::FileHost;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileHost:
        // A colon does not end the host here, so "localhost:80" reaches parse_host whole and is
        // refused: file URLs take no port.
        if (c == kEnd || c == U'/' || c == U'\\' || c == U'?' || c == U'#') {
          --pointer;
          if (is_windows_drive_letter(buffer)) {
            // "file://C:/x" names a drive, not a host: the letter starts
            // the path.
            segment = ascii_text(buffer);
            buffer.clear();
            state = State::Path;
          } else if (buffer.empty()) {
            url.host = UrlHost{};
            state = State::PathStart;
          } else {
            std::optional<UrlHost> host = parse_host(buffer, false);
            if (!host) return std::nullopt;
            // "localhost" is stored as the empty host, so it equals the form with three slashes.
            if (host->kind == UrlHostKind::Name && host->name == "localhost") host->name.clear();
            url.host = std::move(*host);
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          buffer.push_back(c);
        }
        break;

      case State::PathStart:
        if (special) {
          state = State::Path;
          if (c != U'/' && c != U'\\') --pointer;
        } else if (c == U'?') {
          url.query.emplace();
          state = State::Query;
        } else if (c == U'#') {
          url.fragment.emplace();
          state = State::Fragment;
        } else if (c != kEnd) {
          state = State::Path;
          if (c != U'/') --pointer;
        }
        break;

      case State::Path:
        if (ends_part(c)) {
          const bool slash = c == U'/' || (special && c == U'\\');
          if (is_double_dot_segment(segment)) {
            shorten_path(url);
            // At the end of the path the dots leave a trailing slash: "/a/b/.." becomes "/a/".
            // When a slash follows, the next segment takes this place, so nothing is added.
            if (!slash) url.path_segments.emplace_back();
          } else if (is_single_dot_segment(segment)) {
            if (!slash) url.path_segments.emplace_back();
          } else {
            // Only the first segment of a file path can be a drive; "C|" becomes "C:" here, the
            // form that shorten_path protects.
            if (url.scheme == "file" && url.path_segments.empty() && is_windows_drive_letter(segment)) segment[1] = ':';
            url.path_segments.push_back(std::move(segment));
          }
          // Needed on all three ways: the dot segments were never moved out, and a moved-from
          // string has no promised content.
          segment.clear();
          if (c == U'?') {
            url.query.emplace();
            state = State::Query;
          } else if (c == U'#') {
            url.fragment.emplace();
            state = State::Fragment;
          }
        } else {
          append_encoded(segment, c, EncodeSet::Path);
        }
        break;

      case State::OpaquePath:
        if (c == U'?') {
          url.query.emplace();
          state = State::Query;
        } else if (c == U'#') {
          url.fragment.emplace();
          state = State::Fragment;
        } else if (c == U' ') {
          // A space just before the query or fragment is escaped, so that
          // removing them later never leaves the path ending in a space.
          const char32_t next = at(pointer + 1);
          *url.opaque_path += (next == U'?' || next == U'#') ? "%20" : " ";
        } else if (c != kEnd) {
          append_encoded(*url.opaque_path, c, EncodeSet::C0Control);
        }
        break;

      case State::Query:
        if (c == U'#' || c == kEnd) {
          // The apostrophe is escaped only under special schemes: "?a='b'" becomes "?a=%27b%27"
          // for http and stays as it is for others.
          const EncodeSet set = special ? EncodeSet::SpecialQuery : EncodeSet::Query;
          for (const char32_t code_point : buffer) append_encoded(*url.query, code_point, set);
          buffer.clear();
          if (c == U'#') {
            url.fragment.emplace();
            state = State::Fragment;
          }
        } else {
          buffer.push_back(c);
        }
        break;

      case State::Fragment:
        // A further '#' is ordinary text here and is kept unescaped.
        if (c != kEnd) append_encoded(*url.fragment, c, EncodeSet::Fragment);
        break;
    }
    // The end marker gets a turn of its own, in which states store what they have collected. A
    // state that stepped back from it leaves the pointer below `size`, so the state it chose sees
    // the marker too.
    if (pointer >= size) break;
    ++pointer;
  }
  return url;
}

}  // namespace kelvra::desktop
