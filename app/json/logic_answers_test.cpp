/*
 * Checks the capability writer against three whole expected objects: ready with operations,
 * unavailable with a diagnostic, and ready inside a proof. One context serves the three cases, so
 * differences in the output come from the capability alone.
 */
#include "app/json/logic_answers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::app::logic_answers_test {
namespace {

using nlohmann::json;

TEST(LogicItemCapabilityJson, WritesEachShapeWithOnlyItsOwnKeys) {
  core::logic::Block root;
  root.id = "root";
  LogicContext context;
  // Set for the cases without operations too, which shows that a context's profile is not written
  // unless operations are listed.
  context.profile = json{{"id", "logic-classical-v1"}, {"version", 1}};
  const json operations = json::array({{{"id", "truth_table"}}});
  const struct {
    const char* name;
    LogicItemCapability capability;
    json written;
  } cases[] = {
      {"ready",
       {.status = "ready",
        .available_views = {"meaning", "working", "models"},
        .diagnostic = std::nullopt,
        .operations = core::JsonBox(operations),
        .proof_context = std::nullopt},
       {{"availableViews", {"meaning", "working", "models"}},
        {"diagnostic", nullptr},
        {"operations", operations},
        {"profile", {{"id", "logic-classical-v1"}, {"version", 1}}},
        {"result", nullptr},
        {"status", "ready"}}},
      {"unavailable",
       {.status = "unavailable",
        .available_views = {"meaning", "working"},
        .diagnostic = new_app_error("proof_context_required", "Needs proof context."),
        .operations = std::nullopt,
        .proof_context = std::nullopt},
       {{"availableViews", {"meaning", "working"}},
        {"diagnostic", {{"code", "proof_context_required"}, {"message", "Needs proof context."}}},
        {"result", nullptr},
        {"status", "unavailable"}}},
      {"ready inside a proof, without operations",
       {.status = "ready",
        .available_views = {"meaning", "working"},
        .diagnostic = std::nullopt,
        .operations = std::nullopt,
        .proof_context =
            LogicProofContext{.proof_ref = ProofRef{"p", "p@1"}, .scope = root}},
       {{"availableViews", {"meaning", "working"}},
        {"diagnostic", nullptr},
        {"proofContext",
         {{"proofRef", {{"proofId", "p"}, {"versionId", "p@1"}}},
          {"scope", nullptr}}},
        {"result", nullptr},
        {"status", "ready"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept as a mutable copy because the scope is replaced below before the comparison.
    json written = write_logic_item_capability_value(c.capability, context);
    // The scope is checked for its type and id, then set to null to match the expected object.
    // This keeps the table independent of the block's other keys, while `proofRef` is still
    // compared in full.
    if (c.capability.proof_context) {
      // The scope is the kernel block's own form; only its place is held here.
      ASSERT_TRUE(written["proofContext"]["scope"].is_object());
      EXPECT_EQ(written["proofContext"]["scope"]["id"], "root");
      written["proofContext"]["scope"] = nullptr;
    }
    // Compares whole objects, so an extra key fails as surely as a missing one; a leftover
    // `operations` key in the unavailable case would be caught here.
    EXPECT_EQ(written, c.written);
  }
}

}  // namespace
}  // namespace kelvra::app::logic_answers_test
