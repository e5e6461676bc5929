/*
 * Checks the exact text the account records are written as, which texts are read or refused, and
 * the positions of the kept-state keys. Expected texts are compared whole, so a changed field
 * order, or a null written where a key should be left out, fails here. The last test hands sample
 * values to a shared sweep of the declarations.
 */
#include "app/json/account_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::account_json_test {
namespace {

TEST(AccountJson, DeviceProofSortsAndKnownAccountKeepsItsOrder) {
  // `at` is signed, and the negative value shows that the sign survives writing and reading. The
  // proof is written by the codec and by the wire function, and both must give the same sorted
  // keys.
  const DeviceProof proof{"acc-1", "ed25519:AAAA", -1700000000, "sig"};
  EXPECT_EQ(core::print_json_value(core::write_json_value(proof)),
            R"({"account":"acc-1","at":-1700000000,"device_key":"ed25519:AAAA","proof":"sig"})");
  EXPECT_EQ(core::print_json_value(wire_write_device_proof_value(proof)),
            R"({"account":"acc-1","at":-1700000000,"device_key":"ed25519:AAAA","proof":"sig"})");
  EXPECT_EQ(core::read_json_value<DeviceProof>(core::write_json_value(proof)).value(), proof);

  // Entries are appended to what the file's writer has so far.
  std::string out = R"({"current":"a","accounts":[)";
  // The string already holds the start of a list, and the entry must follow it with nothing added
  // behind. Quotes in the name are escaped, the uncounted `pages` disappears, and `used` is
  // written although it is 0.
  wire_write_known_account_json(KnownAccount{"a", "Ana \"A\"", "d1", std::nullopt, 0}, out);
  EXPECT_EQ(out, R"({"current":"a","accounts":[{"id":"a","shown":"Ana \"A\"","digest":"d1","used":0})");
  // Keys may come in another order than the declared one, and the missing `used` reads as 0.
  EXPECT_EQ(core::read_json_text<KnownAccount>(R"({"digest":"d1","id":"a","shown":"Ana \"A\""})").value(),
            (KnownAccount{"a", "Ana \"A\"", "d1", std::nullopt, 0}));

  std::string counted;
  // Once counted, `pages` takes its declared place between `digest` and `used`.
  wire_write_known_account_json(KnownAccount{"a", "b", "c", 12, -5}, counted);
  EXPECT_EQ(counted, R"({"id":"a","shown":"b","digest":"c","pages":12,"used":-5})");
}

TEST(AccountJson, KnownFilesAndKeptStatesAreWrittenAsTheyAreRead) {
  // One account has no page count and the other has 3, so both forms of `pages` stand in the same
  // list and must survive the round trip.
  const Known known{"b", {{"a", "x", "d", std::nullopt, 5}, {"b", "y", "e", 3, 9}}};
  std::string text;
  wire_write_known_json(known, text);
  EXPECT_EQ(text, R"({"current":"b","accounts":[{"id":"a","shown":"x","digest":"d","used":5},)"
                  R"({"id":"b","shown":"y","digest":"e","pages":3,"used":9}]})");
  EXPECT_EQ(wire_read_known_json(text).value(), known);
  std::string none;
  // An empty Known still writes both keys, with null and an empty list; an empty Kept below writes
  // none.
  wire_write_known_json(Known{}, none);
  EXPECT_EQ(none, R"({"current":null,"accounts":[]})");

  EXPECT_EQ(wire_write_kept_json(Kept{}), "{}");
  const Kept kept{"tok", "a@b.pt", "pt-PT"};
  EXPECT_EQ(wire_write_kept_json(kept), R"({"session":"tok","contact":"a@b.pt","locale":"pt-PT"})");
  EXPECT_EQ(wire_read_kept_json(wire_write_kept_json(kept)).value(), kept);
  // Only the middle member is set, so neither neighbour may leave a null or a stray comma.
  EXPECT_EQ(wire_write_kept_json(Kept{std::nullopt, "a@b.pt", std::nullopt}), R"({"contact":"a@b.pt"})");
}

TEST(AccountJson, ReadingRulesOfTheAccountRecords) {
  struct Case {
    const char* name;
    const char* text;
    bool read;
  };
  // Kept
  EXPECT_EQ(wire_read_kept_json("{}").value(), Kept{});
  // For the kept state, null and a missing key mean the same on reading.
  EXPECT_EQ(wire_read_kept_json(R"({"session":null,"contact":null,"locale":null})").value(), Kept{});
  // The value of an unknown key is passed over whole, nested lists and objects included, and
  // reading goes on with `locale` after it.
  EXPECT_EQ(wire_read_kept_json(R"({"x":[{"a":[1]},{}],"locale":"pt"})").value(),
            (Kept{std::nullopt, std::nullopt, "pt"}));
  // A list is read by position, and the missing third place leaves `locale` unset.
  EXPECT_EQ(wire_read_kept_json(R"(["s","c"])").value(), (Kept{"s", "c", std::nullopt}));
  // A repeated key is an error instead of the last value winning, and the message must name the
  // key.
  const auto twice = wire_read_kept_json(R"({"contact":"a","contact":"b"})");
  ASSERT_FALSE(twice.has_value());
  EXPECT_NE(twice.error().message.find("contact"), std::string::npos) << twice.error().message;
  // A list of one has no place for `contact`, and the message must contain the 1.
  const auto one = wire_read_kept_json(R"(["s"])");
  ASSERT_FALSE(one.has_value());
  EXPECT_NE(one.error().message.find("1"), std::string::npos) << one.error().message;

  // Known and KnownAccount
  EXPECT_EQ(wire_read_known_json(R"({"accounts":[{"id":"a"}]})").value(),
            (Known{std::nullopt, {{"a", "", "", std::nullopt, 0}}}));
  EXPECT_EQ(wire_read_known_json(R"({"current":"a"})").value(), (Known{"a", {}}));
  // `accounts` may be left out, as just above, but null does not stand for an empty list.
  const auto null_list = wire_read_known_json(R"({"accounts":null})");
  ASSERT_FALSE(null_list.has_value());
  EXPECT_NE(null_list.error().message.find("a sequence"), std::string::npos) << null_list.error().message;
  EXPECT_EQ(wire_read_known_account_json(R"({"id":"a","used":-5})").value().used, -5);
  EXPECT_EQ(wire_read_known_account_json(R"({"id":"a","pages":null})").value().pages, std::nullopt);
  // Each text breaks one rule. `pages` takes only unsigned integers, so 2.0 is refused although it
  // is whole; `id` has no default; and `shown` and `used` fall back to their defaults only when
  // missing, not when null.
  const Case refused[] = {
      {"negative pages", R"({"id":"a","pages":-1})", false},
      {"fractional pages", R"({"id":"a","pages":2.0})", false},
      {"no id", R"({"shown":"s"})", false},
      {"null shown", R"({"id":"a","shown":null})", false},
      {"null used", R"({"id":"a","used":null})", false},
  };
  for (const Case& c : refused) EXPECT_EQ(wire_read_known_account_json(c.text).has_value(), c.read) << c.name;
  EXPECT_NE(wire_read_known_account_json(R"({"shown":"s"})").error().message.find("id"), std::string::npos);

  const auto trailing = wire_read_known_json(R"({"accounts":[]} x)");
  ASSERT_FALSE(trailing.has_value());
  EXPECT_NE(trailing.error().message.find("trailing characters"), std::string::npos) << trailing.error().message;
  // A line break and a space after the record are accepted, unlike the x in the text before.
  EXPECT_TRUE(wire_read_known_json("{\"accounts\":[]}\n ").has_value());

  EXPECT_EQ(wire_read_account_state_field("session"), 0u);
  EXPECT_EQ(wire_read_account_state_field("contact"), 1u);
  EXPECT_EQ(wire_read_account_state_field("locale"), 2u);
  // A different case, an unknown name and the empty key all fall to the position past the declared
  // fields.
  for (const char* other : {"Session", "note", ""})
    EXPECT_EQ(wire_read_account_state_field(other), kAccountStateOtherField);
}

// Each sample gives every key a value other than null, so optional members are present too; an
// empty list is enough for `accounts`.
TEST(AccountJson, SweepOfTheDeclarations) {
  core::test_support::sweep_json_record<DeviceProof>(
      nlohmann::json{{"account", "a"}, {"device_key", "k"}, {"at", 5}, {"proof", "p"}});
  core::test_support::sweep_json_record<KnownAccount>(
      nlohmann::json{{"id", "i"}, {"shown", "s"}, {"digest", "d"}, {"pages", 3}, {"used", 4}});
  core::test_support::sweep_json_record<Kept>(nlohmann::json{{"session", "s"}, {"contact", "c"}, {"locale", "l"}});
  core::test_support::sweep_json_record<Known>(nlohmann::json{{"current", "c"}, {"accounts", nlohmann::json::array()}});
}

}  // namespace
}  // namespace kelvra::app::account_json_test
