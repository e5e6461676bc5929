/*
 * Checks the sequence guide family through its public interface: the published catalogue, the
 * screening of plans, the binding of cases and the cards that steps produce. The later tests share
 * a fixture that stores one small sequence, captures it as an anchor and spends work from one
 * computation. Cases are bound from that anchor first and then passed to steps, so what a test
 * expects follows from the terms 0, 2, 4 and 6. Refusals are compared as whole errors, code and
 * message together.
 */
#include "app/guides/sequences_family.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/sequences/sequence_items.h"
#include "app/testing/guide_steps.h"
#include "app/testing/must.h"
#include "app/testing/number_items.h"
#include "core/json/format.h"

namespace kelvra::app::sequences_family_test {
namespace {

using nlohmann::json;
using testing::must;
using testing::guide_plan_of;
using testing::guide_step_of;

// Looks the family up by profile instead of calling sequence_guide_family, so the tests also
// depend on its being registered under this id and version.
const GuideFamily& family() { return *must(guide_family_for_profile({"rational-sequences-v1", 1})); }

// The catalogue is compared as printed text, with object keys in alphabetical order, so any change
// to a rule, an argument description or the order of operations must be made here too. The
// application and case passed to apply_case are nearly empty because the refusal does not depend
// on them.
TEST(SequenceGuideFamily, TellsTheModelFourOperationsAndNoCaseFieldsAndNeverAppliesACase) {
  EXPECT_EQ(family().profile_id(), (ProfileId{"rational-sequences-v1", 1}));
  EXPECT_EQ(core::print_json_value(family().guide_format()),
            R"({"caseFields":{},"caseRule":"Use the current frozen sequence and parameter values. Propose any )"
            R"(definition or parameter changes in the explanation for user review.","checkerVersion":1,)"
            R"("operations":[{"arguments":{"index":"integer"},"id":"sequence_term","version":1},)"
            R"({"arguments":{"count":"0..256","fromIndex":"integer"},"id":"sequence_terms","version":1},)"
            R"({"arguments":{"count":"0..4096","from":"integer"},"id":"sequence_sum","version":1},)"
            R"({"arguments":{"candidate":"authored formula; n is term index, m is prefix count",)"
            R"("claim":"term or prefixSum","range":"fromIndex/fromCount and count for finiteRange",)"
            R"("scope":"declaredDomain or finiteRange"},"id":"check_sequence_formula","version":1}]})");

  auto applied = family().apply_case(GuidedCaseApplication{}, GuideCase{"current", "Captured sequence", {}, {}});
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error(), new_app_error("review_required", "Review sequence changes before accepting them."));
}

TEST(SequenceGuideFamily, AcceptsOnlyTheFourOperationsAtVersionOne) {
  std::vector<StepProposal> every;
  for (const char* id : {"sequence_term", "sequence_terms", "sequence_sum", "check_sequence_formula"}) {
    every.push_back(guide_step_of(id, {"current"}));
  }
  EXPECT_TRUE(family().check_operations(guide_plan_of(every)));
  // A plan without steps has nothing to refuse.
  EXPECT_TRUE(family().check_operations(guide_plan_of({})));

  StepProposal second_version = guide_step_of("sequence_sum", {"current"});
  second_version.operation.rule_version = 2;
  // Each entry breaks one thing: the version, the exact spelling of the id (a trailing space), or
  // membership in the catalogue.
  for (const StepProposal& refused :
       {second_version, guide_step_of("sequence_term ", {"current"}), guide_step_of("integer_euclid", {"current"})}) {
    SCOPED_TRACE(refused.operation.rule_id);
    // The bad step is appended after four good ones, so the check must go through the whole plan
    // to find it.
    std::vector<StepProposal> steps = every;
    steps.push_back(refused);
    auto checked = family().check_operations(guide_plan_of(steps));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), new_app_error("invalid_guide_format", "Choose a registered sequence operation."));
  }
}

// a_n = k·n for n = 0 to 3 with k = 2, captured as a guide's anchor.
class SequenceGuideCases : public ::testing::Test {
 protected:
  // The item must be stored before its context is loaded, because the anchor's snapshot is read
  // from the workspace. The body is the tree for k times n, and k is given as the text "2", so the
  // terms at 0, 1, 2 and 3 are 0, 2, 4 and 6.
  SequenceGuideCases() {
    const json times_index = {{"kind", "multiply"},
                              {"left", {{"kind", "parameter"}, {"id", "k"}}},
                              {"right", {{"kind", "index"}, {"id", "n"}}}};
    numbers.sequence("s",
                     {{"kind", "sequence"},
                      {"name", "a"},
                      {"index", "n"},
                      {"first", 0},
                      {"last", 3},
                      {"definition", {{"kind", "explicit"}, {"body", times_index}}}},
                     {{"k", "2"}});
    anchor.profile = ProfileId{"rational-sequences-v1", 1};
    anchor.snapshot =
        must(load_sequence_item_context(numbers.workspace(), read_item_request(numbers.request("s", ""))));
  }

  // Each call counts work against the fixture's computation, the same one that run uses.
  GuideCase bind(std::string id) {
    return must(family().bind_case(anchor, {std::move(id), json::object()}, computation));
  }
  GuideStep run(const StepProposal& step, const std::vector<GuideCase>& cases) {
    return family().evaluate_case(step, cases, computation, [] { return false; });
  }

  // GoogleTest builds a new fixture for each test, so work counted in one test does not carry over
  // to the next.
  testing::NumberItemsBuilder numbers;
  GuideAnchor anchor;
  GuideComputation computation{[] { return false; }};
};

// Two cases with different ids must hold equal snapshots, which shows that the id is all a
// proposal contributes. The refused values cover an object with content, an empty array and null.
TEST_F(SequenceGuideCases, EveryCaseIsTheCapturedSequence) {
  const GuideCase current = bind("current");
  const GuideCase other = bind("case2");
  for (const GuideCase& bound : {current, other}) {
    EXPECT_EQ(bound.label, "Captured sequence");
    EXPECT_EQ(bound.snapshot, anchor.snapshot);
    EXPECT_FALSE(bound.diagnostic);
  }
  EXPECT_EQ(other.id, "case2");

  const AppError captured =
      new_app_error("invalid_guide_format",
                    "Sequence guide cases use the captured parameters. Review proposed changes in the notebook.");
  for (const json& values : {json{{"parameters", {{"k", "3"}}}}, json::array(), json(nullptr)}) {
    SCOPED_TRACE(values.dump());
    auto refused = family().bind_case(anchor, {"case2", values}, computation);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), captured);
  }
  // With 32 units already counted, the next one is refused. The proposal itself is valid, so the
  // limit is the only possible cause of the error.
  computation.work_count = 32;
  auto over = family().bind_case(anchor, {"current", json::object()}, computation);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(),
            new_app_error("guide_computation_limit", "This guide exceeds the bounded computation allowance."));
}

TEST_F(SequenceGuideCases, EachOperationsAnswerIsJudgedByItsOwnMarks) {
  // Two cases are bound, but the table's steps name only the first, so the single card expected
  // below also shows that an unnamed case gets none.
  const std::vector<GuideCase> cases{bind("current"), bind("case2")};
  const auto formula = [](const char* candidate) {
    return json{{"claim", "term"}, {"scope", "declaredDomain"}, {"candidate", candidate}};
  };
  // The expected results follow from 2n on 0 to 3. Index 2 gives 4, while index 4 lies past the
  // end. The window from 1 with count 3 covers 1, 2 and 3, but from 2 it reaches 4 and is
  // unavailable. The sum is 0 + 2 + 4 + 6 = 12. The candidate 3n agrees at n = 0 and fails at n =
  // 1, where it gives 3 instead of 2. Only the single term and the sum carry latex.
  const struct {
    const char* name;
    StepProposal step;
    const char* card;
    std::optional<std::string> latex;
  } table[] = {
      {"an exact term", guide_step_of("sequence_term", {"current"}, {{"index", 2}}), "passed", "4"},
      {"a term outside the domain", guide_step_of("sequence_term", {"current"}, {{"index", 4}}), "unavailable",
       std::nullopt},
      {"a window of exact terms", guide_step_of("sequence_terms", {"current"}, {{"fromIndex", 1}, {"count", 3}}),
       "passed", std::nullopt},
      {"a window past the last term", guide_step_of("sequence_terms", {"current"}, {{"fromIndex", 2}, {"count", 3}}),
       "unavailable", std::nullopt},
      {"an empty window", guide_step_of("sequence_terms", {"current"}, {{"fromIndex", 0}, {"count", 0}}), "passed",
       std::nullopt},
      {"a sum, shown by its value", guide_step_of("sequence_sum", {"current"}, {{"from", 0}, {"count", 4}}), "passed",
       "12"},
      {"an established formula", guide_step_of("check_sequence_formula", {"current"}, formula("2n")),
       "passed", std::nullopt},
      {"a refuted formula", guide_step_of("check_sequence_formula", {"current"}, formula("3n")),
       "refuted", std::nullopt},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const GuideStep step = run(row.step, cases);
    EXPECT_EQ(step.lens, "sequence");
    // An assertion, not an expectation, because the lines below index the first card; the
    // diagnostic's message is printed if the count is wrong.
    ASSERT_EQ(step.cards.size(), 1u) << (step.diagnostic ? step.diagnostic->message : "");
    EXPECT_EQ(step.cards[0].status, row.card);
    EXPECT_EQ(step.status, row.card);
    EXPECT_EQ(step.cards[0].latex, row.latex);
    EXPECT_EQ(step.cards[0].label, "Captured sequence");
    // The steps in the table never name the item, so its id and version in the evidence come from
    // the captured snapshot.
    EXPECT_EQ((*step.cards[0].evidence)["arguments"]["item"], (json{{"itemId", "s"}, {"versionId", "s@1"}}));
    EXPECT_EQ((*step.cards[0].evidence)["arguments"]["operation"], row.step.operation.rule_id);
    EXPECT_TRUE(step.cards[0].prerequisites.empty());
    EXPECT_FALSE(step.cards[0].text);
  }

  // Every case the step names gets its card.
  const GuideStep refuted = run(guide_step_of("check_sequence_formula", {"current", "case2"}, formula("3n")), cases);
  ASSERT_EQ(refuted.cards.size(), 2u);
  EXPECT_EQ(refuted.status, "refuted");
  EXPECT_EQ(refuted.cards[1].label, "Captured sequence");
}

// Each row gives a step, the bound cases, the number of cards kept and the expected error. Naming
// "current" and then "case9" keeps one card, because the first case is answered before the second
// is found missing. An "item" argument is refused even when its value is null, so the presence of
// the key is what counts.
TEST_F(SequenceGuideCases, AProblemMetInAStepBecomesItsDiagnosticAndKeepsTheCardsBefore) {
  const std::vector<GuideCase> cases{bind("current")};
  const json term = {{"index", 1}};
  // Both broken snapshots are copies, so the anchor stays intact for the other rows. Without a
  // meaning the item reads as an absent sequence, whereas a context that is plain text makes the
  // read itself fail, and the two give different errors.
  json no_sequence = anchor.snapshot;
  no_sequence["item"]["meaning"] = nullptr;
  json unreadable = anchor.snapshot;
  unreadable["context"] = "s-context";
  const char* const kTarget = "Arguments cannot replace the captured target.";
  testing::expect_guide_step_refusals(family(), computation, {
      {"an argument naming the item", guide_step_of("sequence_term", {"current"}, {{"index", 1}, {"item", nullptr}}),
       cases, 0, new_app_error("invalid_guide_format", kTarget)},
      {"an argument naming the profile", guide_step_of("sequence_term", {"current"}, {{"profile", "x"}}), cases, 0,
       new_app_error("invalid_guide_format", kTarget)},
      {"a case not bound", guide_step_of("sequence_term", {"current", "case9"}, term), cases, 1,
       new_app_error("invalid_guide_format", "Choose a captured case.")},
      {"no bound case", guide_step_of("sequence_term", {"current"}, term), {}, 0,
       new_app_error("invalid_guide_format", "Choose a captured case.")},
      {"no sequence item", guide_step_of("sequence_term", {"current"}, term),
       {{"current", "Captured sequence", no_sequence, {}}}, 0,
       new_app_error("invalid_guide_format", "The sequence is absent.")},
      {"a snapshot that does not read", guide_step_of("sequence_term", {"current"}, term),
       {{"current", "Captured sequence", unreadable, {}}}, 0, invalid_data_error()},
      {"the foundation's refusal", guide_step_of("sequence_term", {"current"}), cases, 0,
       new_app_error("invalid_index", "Choose an integer index.")},
  });
  // The 32nd unit is the last: the 33rd case of the check is not run.
  testing::expect_guide_step_limits(family(), computation, guide_step_of("sequence_term", {"current"}, term), cases);
}

}  // namespace
}  // namespace kelvra::app::sequences_family_test
