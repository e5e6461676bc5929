/*
 * Pins the exact text of the written records and what the readers accept, with one sample manifest
 * as the base that the manifest tests alter one key at a time. Table-driven cases cover the
 * lenient read of the last copy's record and the strict keys of the readings map, where the kind
 * of error is checked as well as the refusal. The cases share only constants, so the tests can run
 * in any order.
 */
#include "app/json/copy_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/json/testing/record_sweep.h"

namespace kelvra::app::copy_json_test {
namespace {

// The numbers all differ, so two fields swapped in the table would show up as a mismatch. The
// negative time shows that the field is signed.
const First kManifest{.format = 1,
                      .made = -5,
                      .app = "0.1.7",
                      .account = {"acc", "Ana"},
                      .pages = 2,
                      .photographs = 3,
                      .with_photographs = true,
                      .store = 16,
                      .entries = {{"paginas.sqlite3", 4096, "ab"}, {"aprender.json", 2, "cd"}}};

// Must say the same as the struct above, in the table's key order and without spaces, because the
// written text is compared with it character by character.
constexpr std::string_view kManifestText =
    R"({"format":1,"made":-5,"app":"0.1.7","account":{"id":"acc","shown":"Ana"},"pages":2,"photographs":3,)"
    R"("with_photographs":true,"store":16,"entries":[{"name":"paginas.sqlite3","bytes":4096,"sha256":"ab"},)"
    R"({"name":"aprender.json","bytes":2,"sha256":"cd"}]})";

TEST(CopyJson, ManifestIsWrittenCompactInKeyOrderAndReadOnBothRoads) {
  // A failed write becomes "" here and shows as a plain mismatch with the expected text.
  EXPECT_EQ(wire_write_copy_manifest_json(kManifest).value_or(""), kManifestText);
  EXPECT_EQ(wire_read_copy_manifest_json(kManifestText).value(), kManifest);
  // A parsed nlohmann object keeps its keys sorted, with "account" first, so this road also shows
  // that reading does not depend on the declared order.
  EXPECT_EQ(wire_read_copy_manifest_value(nlohmann::json::parse(kManifestText)).value(), kManifest);

  // Unknown keys are passed over, anywhere; every known key is required.
  nlohmann::json extra = nlohmann::json::parse(kManifestText);
  // One unknown key goes in at each level, since the manifest, its account and its entries each
  // have a table with its own rule for unknown keys.
  extra["later"] = {1, 2};
  extra["account"]["photo"] = "x";
  extra["entries"][0]["mode"] = 6;
  EXPECT_EQ(wire_read_copy_manifest_value(extra).value(), kManifest);
  EXPECT_EQ(wire_read_copy_manifest_json(extra.dump()).value(), kManifest);
  // This list is kept by hand; a key added to the manifest's table is tested as required only once
  // it is named here too.
  for (const char* key : {"format", "made", "app", "account", "pages", "photographs", "with_photographs", "store",
                          "entries"}) {
    SCOPED_TRACE(key);
    nlohmann::json missing = nlohmann::json::parse(kManifestText);
    missing.erase(key);
    EXPECT_FALSE(wire_read_copy_manifest_value(missing));
    EXPECT_FALSE(wire_read_copy_manifest_json(missing.dump()));
  }
}

TEST(CopyJson, ManifestRefusesValuesOutsideTheirWidths) {
  struct Case {
    const char* key;
    nlohmann::json value;
  };
  // 4294967296 is one past the largest 32-bit unsigned value. The rest are a negative for an
  // unsigned field, a fraction for an integer, a text for a number, 1 for a boolean and an object
  // for an array.
  const Case cases[] = {
      {"format", -1}, {"format", 1.5}, {"store", 4294967296}, {"store", -1},
      {"made", "1"},  {"pages", 1.5},  {"with_photographs", 1}, {"entries", nlohmann::json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
    nlohmann::json manifest = nlohmann::json::parse(kManifestText);
    manifest[c.key] = c.value;
    EXPECT_FALSE(wire_read_copy_manifest_value(manifest));
  }
  // A bad value inside the second entry must fail the whole manifest, not just drop that entry.
  nlohmann::json entry = nlohmann::json::parse(kManifestText);
  entry["entries"][1]["bytes"] = -2;
  EXPECT_FALSE(wire_read_copy_manifest_value(entry));
}

TEST(CopyJson, CopiesReadsWhatItCanAndWritesBothKeys) {
  struct Case {
    std::string_view text;
    Copies copies;
  };
  // Absent, null and unreadable all end as an empty optional. The last four cases fail in
  // different ways, by a wrong type, a bare number, an empty text and a cut-off object, yet give
  // the same result.
  const Case cases[] = {
      {R"({"last_made":1700000000,"pages_at_last":4})", {1700000000, 4}},
      {R"({"pages_at_last":4})", {std::nullopt, 4}},
      {R"({"last_made":null,"pages_at_last":null})", {}},
      {R"({"last_made":-3,"other":true})", {-3, std::nullopt}},
      {R"({"last_made":"soon"})", {}},
      {"7", {}},
      {"", {}},
      {R"({"last_made":1)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wire_read_copies_json(c.text), c.copies);
  }
  EXPECT_EQ(wire_write_copies_json(Copies{}).value_or(""), R"({"last_made":null,"pages_at_last":null})");
  EXPECT_EQ(wire_write_copies_json(Copies{7, 2}).value_or(""), R"({"last_made":7,"pages_at_last":2})");
}

TEST(CopyJson, SweepOfTheDeclarations) {
  core::test_support::sweep_json_record<Made>(nlohmann::json{{"id", "i"}, {"shown", "s"}});
  core::test_support::sweep_json_record<CopyEntry>(nlohmann::json{{"name", "n"}, {"bytes", 3}, {"sha256", "h"}});
}

TEST(CopyJson, ReadingsMapKeysAreSignedNumbersInNumericOrder) {
  struct Case {
    std::string_view text;
    ReadingsMap expected;
  };
  // "10" stands before "2" in the text but after it in the map, and "007" loses its zeros. The
  // last case holds both ends of the signed range, which must be accepted.
  const Case reads[] = {
      {"{}", {}},
      {R"({"10":"b","2":"a"})", {{2, "a"}, {10, "b"}}},
      {R"({"5":"x","5":"y"})", {{5, "y"}}},
      {R"({"-1":"n","007":"z"})", {{-1, "n"}, {7, "z"}}},
      {R"({"9223372036854775807":"max","-9223372036854775808":"min"})",
       {{INT64_MAX, "max"}, {INT64_MIN, "min"}}},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wire_read_readings_map_json(c.text).value(), c.expected);
  }

  using Kind = core::JsonErrorKind;
  struct Refusal {
    std::string_view text;
    Kind kind;
  };
  // Syntax stands for a key that is no number or a text that is no JSON; Data for a well-formed
  // one of the wrong type or range. 9223372036854775808 and 18446744073709551616 are refused by
  // different checks but share a kind.
  const Refusal refusals[] = {
      {R"({" 1":"a"})", Kind::Syntax},
      {R"({"a1":"a"})", Kind::Syntax},
      {R"({"+1":"a"})", Kind::Syntax},
      {R"({"-":"a"})", Kind::Syntax},
      {R"({"1x":"a"})", Kind::Syntax},
      {R"({"1.5":"a"})", Kind::Data},
      {R"({"1e3":"a"})", Kind::Data},
      {R"({"9223372036854775808":"a"})", Kind::Data},
      {R"({"18446744073709551616":"a"})", Kind::Data},
      {R"({"-9223372036854775809":"a"})", Kind::Data},
      {R"({"1":2})", Kind::Data},
      {R"(["1","a"])", Kind::Data},
      {R"({"1":"a",})", Kind::Syntax},
      {R"({"1":"a")", Kind::Syntax},
      {R"({"1":"a"} x)", Kind::Syntax},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.text);
    const auto read = wire_read_readings_map_json(r.text);
    // Has to be an ASSERT: error() may be read only when there is no value.
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, r.kind);
  }
  const auto array = wire_read_readings_map_json("[]");
  ASSERT_FALSE(array.has_value());
  EXPECT_NE(array.error().message.find("a map"), std::string::npos);
}

TEST(CopyJson, ReadingsBecomeAnObjectOfDecimalKeys) {
  // "-" sorts before the digits as a byte, so "-1" comes first here for a textual reason, not a
  // numeric one.
  EXPECT_EQ(readings_to_json_object({{3, "a"}, {-1, "b"}})->dump(), R"({"-1":"b","3":"a"})");
  EXPECT_EQ(readings_to_json_object({})->dump(), "{}");
}

}  // namespace
}  // namespace kelvra::app::copy_json_test
