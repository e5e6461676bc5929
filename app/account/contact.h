#pragma once

// The contact an account is entered with (an e-mail address or a telephone
// number): its one normal form, the masked form shown in lists, its digest
// (how known.json finds an account again without keeping the address), and
// the small readers of the texts that account commands take.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::app {

// Put before the normal form of a contact when it is digested, so that the
// digest is of no use for anything else.
inline constexpr std::string_view kContactDigestLabel = "kelvra-contact-v1\n";
// Account ids and token arguments are at most this many bytes.
inline constexpr std::size_t kAccountIdLimit = 64;
inline constexpr std::size_t kTokenTextLimit = 64;
// A session token goes into a request header: only this many bytes of a
// plain alphabet are ever kept.
inline constexpr std::size_t kSessionTokenMinimum = 16;
inline constexpr std::size_t kSessionTokenLimit = 512;

// The normal form: trimmed; an e-mail address in ASCII lower case with one
// at sign, a local part without white space or control characters and a
// domain holding a dot; else a telephone number as "+" and its 8 to 15
// digits (separators dropped, a leading "00" dropped, a 9-digit number
// beginning with 9 taken as Angolan). None when the text is neither.
std::optional<std::string> normalize_contact(std::string_view text);
// The contact with its middle hidden by bullets (U+2022), no-break spaces
// (U+00A0) between the groups of a number. Never fails.
std::string mask_contact(std::string_view contact);
// mask_contact of the normal form, none when there is none.
std::optional<std::string> shown_contact(std::string_view contact);
// The lower-case hexadecimal SHA-256 of kContactDigestLabel and the contact.
std::string contact_digest(std::string_view normalized);
// The first letter or digit of a shown contact, upper-cased; the empty text
// for a number (shown with a leading "+") or a text with neither.
std::string contact_initial(std::string_view shown);

// The longest contact a code is asked for, in bytes: the longest address a
// mail server takes (RFC 5321), well above any telephone number.
inline constexpr std::size_t kContactTextLimit = 254;
// Whether a code may be asked for the (trimmed) contact: at most
// kContactTextLimit bytes with a normal form (normalize_contact), and for an
// e-mail address no white space or control character anywhere, its domain
// included.
bool is_sendable_contact(std::string_view contact);

// An e-mail argument: trimmed, with exactly one at sign, neither first nor
// last.
std::optional<std::string> read_email_text(std::string_view text);
// A locale or zone argument: trimmed, 1 to kTokenTextLimit bytes of ASCII
// letters, digits, "-", "_", "/" and "+".
std::optional<std::string> read_token_text(std::string_view text);
// 1 to kAccountIdLimit bytes of ASCII letters, digits, "-" and "_": the only
// ids that ever name a folder.
bool is_account_id(std::string_view id);
// kSessionTokenMinimum to kSessionTokenLimit bytes of ASCII letters, digits
// and ".", "_", "~", "+", "/", "=", "-".
bool is_session_token(std::string_view token);

}  // namespace kelvra::app
