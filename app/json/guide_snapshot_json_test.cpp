/*
 * Checks that a snapshot survives writing and reading, and that case values accept their three
 * members and no others. One filled sample serves the round trip and the sweep, and the test
 * clears its evaluation to cover the null form. Case values are read from text, with the exact
 * error message expected on failure.
 */
#include "app/json/guide_snapshot_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/testing/record_sweep.h"

namespace kelvra::app::guide_snapshot_json_test {
namespace {

using nlohmann::json;

// The numbers agree with each other: c = 4 turns x^2-c into x^2-4, which at 3 gives 9 - 4 = 5, the
// argument and value of the evaluation.
Snapshot sample_snapshot() {
  Snapshot snapshot;
  snapshot.revision.id = "r1";
  snapshot.revision.expression = "x^2-c";
  snapshot.revision.parameter = core::rational_from_integer(4);
  snapshot.revision.reason = "accepted";
  snapshot.result.expression = "x^2-4";
  snapshot.result.parameter = core::rational_from_integer(4);
  snapshot.result.root_set = "finite";
  snapshot.evaluation = Evaluation{core::rational_from_integer(3), core::rational_from_integer(5)};
  return snapshot;
}

TEST(GuideSnapshotJson, WrittenAsValueWithNestedRecordsAndNullEvaluation) {
  Snapshot snapshot = sample_snapshot();
  const json value = wire_write_snapshot_value(snapshot);
  EXPECT_EQ(value["revision"], wire_write_math_revision_value(snapshot.revision));
  EXPECT_EQ(value["result"], core::wire_write_math_result_value(snapshot.result));
  EXPECT_EQ(core::print_json_value(value["evaluation"]),
            R"({"argument":{"denominator":"1","numerator":"3"},"value":{"denominator":"1","numerator":"5"}})");
  EXPECT_EQ(core::read_json_value<Snapshot>(value).value(), snapshot);
  EXPECT_EQ(core::read_json_text<Snapshot>(core::write_json_text(snapshot).value()).value(), snapshot);

  snapshot.evaluation.reset();
  const json without = wire_write_snapshot_value(snapshot);
  // The key must be known to exist first: operator[] on a const nlohmann::json object has
  // undefined behavior for a missing key.
  ASSERT_TRUE(without.contains("evaluation"));
  EXPECT_TRUE(without["evaluation"].is_null());
  EXPECT_EQ(core::read_json_value<Snapshot>(without).value(), snapshot);

  EXPECT_EQ(core::read_json_value<Snapshot>(json("x")).error().message,
            R"(invalid type: string "x", expected struct Snapshot)");
}

// The object form may leave out any member, so an empty object reads, but the array form needs all
// three places, with null for an unset one.
TEST(GuideSnapshotJson, CaseValuesTakeOnlyTheirThreeMembers) {
  struct Case {
    const char* text;
    const char* failure;  // empty: reads
  };
  const Case cases[] = {
      {R"({})", ""},
      {R"({"parameter":{"numerator":"1","denominator":"2"},"domain":"complex","evaluationArgument":null})", ""},
      {R"([null,"real",null])", ""},
      {R"({"note":1})", "unknown field `note`, expected one of `parameter`, `domain`, `evaluationArgument`"},
      {R"({"domain":"real","domain":"real"})", "duplicate field `domain`"},
      {R"(7)", "invalid type: integer `7`, expected struct Values"},
      {R"([null])", "invalid length 1, expected struct Values with 3 elements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = core::read_json_text<CaseValues>(c.text);
    if (*c.failure == '\0') {
      EXPECT_TRUE(read) << read.error().message;
    } else {
      // Ends the whole test, later rows included, before error() is called on a result that holds
      // a value.
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.failure);
    }
  }
}

TEST(GuideSnapshotJson, SweepOfTheDeclarations) {
  core::test_support::sweep_json_record<Snapshot>(wire_write_snapshot_value(sample_snapshot()));
  // Lists of pairs that begin with a string become JSON objects, so both rationals are in object
  // form, 1/2 and 3/1.
  core::test_support::sweep_json_record<CaseValues>(json{{"parameter", {{"numerator", "1"}, {"denominator", "2"}}},
                                                         {"domain", "real"},
                                                         {"evaluationArgument", {{"numerator", "3"}, {"denominator", "1"}}}});
}

}  // namespace
}  // namespace kelvra::app::guide_snapshot_json_test
