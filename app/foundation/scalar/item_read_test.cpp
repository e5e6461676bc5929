/*
 * Runs one equation, x^2 = z with z given as 4, through each outcome of the read answer. The base
 * JSON describes a current item without assumptions, and later cases copy it and change only the
 * members that steer the choice of branch. The final loop covers input that must fail as a whole
 * instead of producing a capability.
 */
#include "app/foundation/scalar/item_read.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/foundation/item_refs.h"
#include "app/foundation/seeding.h"
#include "app/scalar_items/workspace.h"
#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"
#include "core/rational.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app::item_read_test {
namespace {

using nlohmann::json;

// A new version from a request item and explicit inputs given as JSON, the
// new text read once as every caller reads it.
Result<ScalarItemVersion> new_version(const json& request_item, const json& explicit_inputs) {
  const auto item = core::read_json_record_or_empty<ProposedScalarItem>(request_item);
  const auto inputs = core::read_json_record_or_empty<ContextInputs>(explicit_inputs);
  return new_scalar_item_version("nb", item, inputs, read_proposed_line(item, inputs));
}

// Uses EXPECT because ASSERT macros return without a value and so cannot be used in a function
// that returns one. On failure the message is recorded and an empty version comes back.
ScalarItemVersion item_read_version(const char* text, json inputs = json::object()) {
  auto version =
      new_version(json{{"text", text}, {"scopeId", "s"}, {"sources", json::array()}}, inputs);
  EXPECT_TRUE(version) << text << ": " << (version ? "" : version.error().message);
  if (!version) return {};
  return *version;
}

TEST(ScalarItemReadAnswer, AddsWhatTheItemCanDoNow) {
  // Assumptions are decided under the given values.
  const json z_is_4 = {{"symbolId", "s:z"}, {"value", core::wire_write_rational_value(core::rational_from_integer(4))}};
  ScalarItemVersion square = item_read_version("x^2 = z", json{{"givenValues", json::array({z_is_4})}});
  const ScalarItemVersion positive = item_read_version("z > 0");
  const json plain = {{"item", wire_write_item_value(square.item)},
                      {"context", wire_write_context_value(*square.context)},
                      {"dependenciesCurrent", true},
                      {"assumptions", json::array()}};

  auto workspace = scalar_item_read_answer(plain);
  ASSERT_TRUE(workspace) << workspace.error().message;
  // The expected value comes from the same workspace function, so this checks that the answer
  // passes the workspace through unchanged, not what the workspace contains.
  EXPECT_EQ((*workspace)["capability"], core::write_json_value(scalar_item_workspace(square.item, &*square.context)));
  EXPECT_EQ((*workspace)["item"], plain["item"]);

  json historical = plain;
  historical["dependenciesCurrent"] = false;
  auto refused = scalar_item_read_answer(historical);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["capability"]["diagnostic"]["code"], "historical_premise");

  // Changing the context here leaves the base JSON alone, since that was written earlier. The
  // assumption z > 0 agrees with the given z = 4, so the evaluation is expected to be ready.
  square.context->assumptions = {item_ref_of_version(positive.item)};
  json constrained = plain;
  constrained["context"] = wire_write_context_value(*square.context);
  constrained["assumptions"] = json::array({wire_write_item_value(positive.item)});
  auto solved = scalar_item_read_answer(constrained);
  ASSERT_TRUE(solved) << solved.error().message;
  EXPECT_EQ((*solved)["capability"]["status"], "ready") << (*solved)["capability"].dump();
  EXPECT_TRUE((*solved)["capability"]["result"].is_object());

  // The context still refers to the assumption but the list is now empty. An empty list decodes,
  // so the failure arises in evaluation and is reported inside a successful answer.
  constrained["assumptions"] = json::array();
  auto missing = scalar_item_read_answer(constrained);
  ASSERT_TRUE(missing);
  EXPECT_EQ((*missing)["capability"]["status"], "unavailable");

  // Each case breaks one member: a number as item, a string as context, a number as assumptions.
  // The last needs the context with an assumption, as otherwise the list would never be read. None
  // sets "dependenciesCurrent", which counts as current.
  for (json bad : {json{{"item", 3}}, json{{"item", plain["item"]}, {"context", "none"}},
                   json{{"item", plain["item"]}, {"context", constrained["context"]}, {"assumptions", 1}}}) {
    auto answer = scalar_item_read_answer(bad);
    ASSERT_FALSE(answer) << bad.dump();
    EXPECT_EQ(answer.error().code, "invalid_data");
  }
}

}  // namespace
}  // namespace kelvra::app::item_read_test
