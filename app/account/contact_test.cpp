/*
 * Pins down the contact functions with tables of inputs and exact results, chosen mostly at the
 * edges of each rule: one digit too few or too many, one byte over a limit, one character outside
 * an alphabet. The normal forms come first because shown_contact and the digest build on them.
 */
#include "app/account/contact.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvra::app::contact_test {
namespace {

constexpr const char* kNbsp = "\u00a0";

// Lets the expected texts show each no-break space as "_". The search goes on from the place just
// replaced, and the replacement holds no "_", so it ends; a text with an underscore of its own
// cannot go through here.
std::string nbsp(std::string text) {
  for (std::size_t at = text.find('_'); at != std::string::npos; at = text.find('_', at)) text.replace(at, 1, kNbsp);
  return text;
}

TEST(Contact, NormalFormsOfAddressesAndNumbers) {
  struct Case {
    const char* text;
    std::optional<std::string> normal;
  };
  const Case cases[] = {
      {"  Ana.Silva@Example.PT \t", "ana.silva@example.pt"},
      {"a@b@c.pt", std::nullopt},
      {"ana@example", std::nullopt},
      {"@example.pt", std::nullopt},
      {"an a@example.pt", std::nullopt},
      {"an\x01@example.pt", std::nullopt},
      {"00 351 912 345 678", "+351912345678"},
      {"912 345 678", "+244912345678"},
      {"812 345 678", "+812345678"},
      {"+351 (21) 123-45.67", "+351211234567"},
      {"123456789012345", "+123456789012345"},
      {"1234567890123456", std::nullopt},
      {"1234567", std::nullopt},
      {"0123456789", std::nullopt},
      {"351+912345678", std::nullopt},
      {"12a45678", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_contact(c.text), c.normal) << c.text;
}

TEST(Contact, MaskedFormsHideTheMiddle) {
  struct Case {
    const char* contact;
    std::string masked;
  };
  // "+1234567" has the fewest digits that are masked; "+123456", one digit shorter, comes back
  // unchanged.
  const Case cases[] = {
      {"ana.silva@example.pt", "ana•••@example.pt"},
      {"al@x.pt", "a•••@x.pt"},
      {"éva@x.pt", "éva•••@x.pt"},
      {"@x.pt", "•••@x.pt"},
      {"+244912345678", nbsp("+244_9••_•••_678")},
      {"+351912345678", nbsp("+3519•••_678")},
      {"+1234567", nbsp("+1234•••_567")},
      {"+123456", "+123456"},
      {"12", "12"},
  };
  for (const Case& c : cases) EXPECT_EQ(mask_contact(c.contact), c.masked) << c.contact;
  // The number gains its country prefix before it is masked, so the prefix shows although it was
  // not typed.
  EXPECT_EQ(shown_contact(" 912 345 678 "), nbsp("+244_9••_•••_678"));
  EXPECT_EQ(shown_contact("Ana@X.pt"), "ana•••@x.pt");
  EXPECT_EQ(shown_contact("not a contact"), std::nullopt);
}

TEST(Contact, InitialsAndTheDigest) {
  struct Case {
    const char* shown;
    const char* initial;
  };
  // "ő" and "ĺ" come from ranges of opposite parity, and "ÿ" has its capital outside Latin-1. In
  // "©¼" the sign is passed over and the fraction, being numeric, is taken.
  const Case cases[] = {
      {"ana•••@x.pt", "A"},
      {"•••9@x.pt", "9"},
      {"éva•••@x.pt", "É"},
      {"ő•••@x.pt", "Ő"},
      {"ĺ•••@x.pt", "Ĺ"},
      {"жанна@x.ru", "Ж"},
      {"ÿ@x.pt", "Ÿ"},
      {"©¼•••@x.pt", "¼"},
      {"ß@x.pt", "ß"},
      {"+244 9•• ••• 678", ""},
      {"", ""},
      {"•••@", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(contact_initial(c.shown), c.initial) << c.shown;

  // The label and the normal form, digested together: the same value
  // wherever a digest is made or compared.
  EXPECT_EQ(kContactDigestLabel.size(), 18u);
  // A fixed value, so a change to the label, its newline or the hash shows up here; digests
  // already stored would no longer match.
  EXPECT_EQ(contact_digest("ana@example.pt"), "788e859061e954884f9be07b2ed97ec58f325fa7a496a85acebbb5ee76271e99");
}

TEST(Contact, ArgumentReaders) {
  EXPECT_EQ(read_email_text(" a@b \r\n"), "a@b");
  for (const char* refused : {"@b", "a@", "a@@b", "a@b@c", "ab", ""}) EXPECT_EQ(read_email_text(refused), std::nullopt);

  const std::string longest(kTokenTextLimit, 'a');
  // Each accepted text is wrapped in a blank and a line break, which the reader must trim before
  // it counts: the longest one fits only then.
  for (const std::string& kept :
       {std::string("pt-PT"), std::string("Europe/Lisbon"), std::string("Etc/GMT+1"), longest}) {
    EXPECT_EQ(read_token_text(" " + kept + "\r\n"), kept);
  }
  for (const std::string& refused : {longest + "a", std::string("pt PT"), std::string("pt.PT"), std::string(" ")}) {
    EXPECT_EQ(read_token_text(refused), std::nullopt) << refused;
  }

  EXPECT_TRUE(is_account_id("acc-1_A"));
  EXPECT_TRUE(is_account_id(std::string(kAccountIdLimit, 'x')));
  for (const std::string& refused :
       {std::string(), std::string(kAccountIdLimit + 1, 'x'), std::string("."), std::string(".."), std::string("/"),
        std::string("a/b"), std::string("../x"), std::string("a.b"), std::string("a b")}) {
    EXPECT_FALSE(is_account_id(refused)) << refused;
  }

  // Seventeen characters, just over the minimum, with each permitted sign once.
  EXPECT_TRUE(is_session_token("abc._~+/=-XYZ0123"));
  EXPECT_TRUE(is_session_token(std::string(kSessionTokenLimit, 't')));
  // The last three hold sixteen permitted characters besides the refused ones, so they fail on the
  // alphabet and not on the length.
  for (const std::string& refused :
       {std::string(kSessionTokenMinimum - 1, 't'), std::string(kSessionTokenLimit + 1, 't'),
        std::string("0123456789abcdef\r\n"), std::string("0123456789 abcdef"), std::string("0123456789abcdef\"")}) {
    EXPECT_FALSE(is_session_token(refused)) << refused;
  }
}

}  // namespace
}  // namespace kelvra::app::contact_test
