/*
 * Runs claims written as JSON text through argument reading and the checker, then compares the
 * flattened result with an expected string. Expected count evidence is taken from the count answer
 * itself, so these tests pin the verdict and the passing on of evidence, not the wording of an
 * exact count. Budgets start fresh for each claim, and the tests of limits spend most or all of
 * one beforehand to stop the work at a known point.
 */
#include "core/counting/claims.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/counting/count_answer.h"
#include "core/counting/counting_arguments.h"
#include "core/counting/model.h"
#include "core/counting/testing/resolved_builders.h"
#include "core/json/format.h"

namespace kelvra::core::counting_claims_test {
namespace {

using nlohmann::json;

// A product of three parts, all drawn from the pool "p" of members m0, m1, ...:
// - "pick": 2 of m0..m4, unordered: 10 outcomes;
// - "pair": 2 of m0..m2, unordered: 3 outcomes;
// - "start": the ordered pairs of m0..m4 whose first member is not m4: 16
//   of 20.
ResolvedChoice claim_model() {
  // The root has 10 * 3 * 16 = 480 outcomes. The 16 come from 5 * 4 = 20 ordered pairs less the 4
  // that start with m4. Part ids such as "pick-part" differ from node ids such as "pick", which
  // lets a test show that a part id does not name a node.
  return test_support::counting_product(
      "root",
      {{"pick-part", test_support::counting_named_draw("pick", 5, 2, false, false)},
       {"pair-part", test_support::counting_named_draw("pair", 3, 2, false, false)},
       {"start-part", test_support::counting_constrained(
                          "start", test_support::counting_named_draw("start-base", 5, 2, true, false),
                          resolved_predicate::Not{resolved_predicate::PositionIs{.position = 0, .member = 4}})}});
}

// The keys are written in sorted order, the order in which the evidence is printed, so the same
// text can serve in a claim and in the expected result.
std::string member_text(int index) { return R"({"memberId":"m)" + std::to_string(index) + R"(","poolId":"p"})"; }

// "verdict evidence" of a claim, or "error: message".
std::string judge(const std::string& claim, ComputationBudget& budget) {
  const json parsed = json::parse(claim);
  // The budget belongs to the caller, so a test can spend part of it before the claim is judged.
  auto answer = check_counting_claim(claim_model(), read_counting_arguments(json{{"claim", parsed}}), budget);
  if (!answer) return "error: " + answer.error().message;
  // These are EXPECT checks because the ASSERT macros return without a value and cannot be used in
  // a function that returns a string.
  EXPECT_EQ((*answer)["kind"], "claim");
  EXPECT_EQ((*answer)["checkerVersion"], 1);
  EXPECT_EQ(print_json_value((*answer)["claim"]), print_json_value(parsed));
  return (*answer)["outcome"].get<std::string>() + " " + print_json_value((*answer)["evidence"]);
}

// Gives the claim a budget of its own, so the cases in a table cannot affect each other through
// what they spend.
std::string judge(const std::string& claim) {
  ComputationBudget budget = start_computation_budget();
  return judge(claim, budget);
}

// Counts the node directly, outside the claim checker, with a separate budget. The node id must
// exist in the model, since the lookup result is dereferenced unchecked.
std::string count_answer_text(const std::string& node_id) {
  ComputationBudget budget = start_computation_budget();
  const ResolvedChoice model = claim_model();
  return print_json_value(*counting_count_answer(*counting_find_node(model, node_id), budget));
}

TEST(CheckCountingClaim, MembershipAndCountClaims) {
  // The pool of "pick" ends at m4, so m7 is a reference outside it. That gives an error, unlike
  // the repeated member in [m0, m0], which is a plain non-member and can be judged.
  const std::string a = member_text(0), b = member_text(1), outside = member_text(7);
  const std::string pick_count = count_answer_text("pick");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"kind":"membership","nodeId":"pick","holds":true,"outcome":[)" + a + "," + b + "]}",
       R"(established {"holds":true,"outcome":[)" + a + "," + b + "]}"},
      // Out of captured pool order is no outcome; claimed so, it stands.
      {R"({"kind":"membership","nodeId":"pick","holds":false,"outcome":[)" + a + "," + a + "]}",
       R"(established {"holds":false,"outcome":[)" + a + "," + a + "]}"},
      {R"({"kind":"membership","nodeId":"pick","holds":true,"outcome":[)" + a + "," + a + "]}",
       R"(refuted {"holds":false,"outcome":[)" + a + "," + a + "]}"},
      {R"({"kind":"membership","nodeId":"pick","holds":"true","outcome":[]})",
       "error: State whether membership is claimed."},
      {R"({"kind":"membership","nodeId":"pick","holds":true,"outcome":[)" + outside + "]}",
       "error: A referenced member is outside this pool."},
      // A nodeId that is no text names the root, whose outcomes are keyed tuples.
      {R"({"kind":"membership","nodeId":7,"holds":true,"outcome":[]})", "error: Use a keyed tuple for a product."},
      {R"({"kind":"membership","nodeId":"pick-part","holds":true,"outcome":[]})",
       "error: Choose a captured constructor."},
      {R"({"kind":"count","nodeId":"pick","value":"10"})", "established " + pick_count},
      {R"({"kind":"count","nodeId":"pick","value":"010"})", "established " + pick_count},
      {R"({"kind":"count","nodeId":"pick","value":"9"})", "refuted " + pick_count},
      {R"({"kind":"count","nodeId":"pick","value":10})", "error: Supply the proposed count."},
      {R"({"kind":"count","nodeId":"pick","value":"-1"})", "error: Use an exact nonnegative decimal integer."},
      {R"({"kind":"count","value":"480"})", "established " + count_answer_text("root")},
      {R"({"kind":"count","nodeId":"start","value":"16"})", "established " + count_answer_text("start")},
      {R"({"nodeId":"pick","value":"10"})", "error: Choose a count, membership or outcome-list claim."},
      {R"({"kind":"Count","nodeId":"pick","value":"10"})", "error: Choose a count, membership or outcome-list claim."},
  };
  for (const auto& [claim, expected] : cases) EXPECT_EQ(judge(claim), expected) << claim;
}

// A scan cut short after 12 candidates, all of them matches, leaves the count
// open unless the claim is already exceeded.
TEST(CheckCountingClaim, CountsCutShortDecideOnlyWhatTheyExceed) {
  // A full scan of "start" has 20 base candidates to go through, so room for 12 stops it early.
  // Even 16, the true count, stays open then.
  for (const auto& [claimed, verdict] : std::vector<std::pair<std::string, std::string>>{
           {"11", "refuted"}, {"12", "unavailable"}, {"16", "unavailable"}}) {
    ComputationBudget budget = start_computation_budget();
    // The budget field counts what was used, so starting 12 below the limit leaves room for
    // exactly 12 candidates.
    budget.candidates = kBudgetCandidateLimit - 12;
    const std::string judged = judge(R"({"kind":"count","nodeId":"start","value":")" + claimed + R"("})", budget);
    EXPECT_EQ(judged.substr(0, judged.find(' ')), verdict) << claimed;
    // Confirms that the scan really stopped after 12 matches, so that the verdict above rests on
    // the intended partial answer.
    EXPECT_NE(judged.find(R"("matchedSoFar":"12")"), std::string::npos) << judged;
  }
  // A count that ends at a limit decides nothing, whatever is claimed; its
  // status answer is the evidence.
  for (const std::string claim : {R"({"kind":"count","nodeId":"pick","value":"10"})",
                                  R"({"kind":"outcomeList","nodeId":"pick","meaning":"complete","outcomes":[]})"}) {
    ComputationBudget budget = start_computation_budget();
    // Nothing is left for integer operations, so computing the size of "pick" fails and becomes a
    // status answer. The empty complete list has no rows to examine and goes straight on to the
    // same count.
    budget.integer_operations = kBudgetIntegerOperationLimit;
    EXPECT_EQ(judge(claim, budget),
              R"(unavailable {"diagnostic":{"code":"computation_limit","message":"Integer calculation reached one )"
              R"(million operations."},"kind":"count","status":"limitExceeded"})")
        << claim;
  }
}

// Each outcome must already be JSON text, and the meaning and node id are pasted in unescaped. The
// default node "pair" has just 3 outcomes, few enough to list completely.
std::string outcome_list_claim(const std::vector<std::string>& outcomes, const std::string& meaning,
                               const std::string& node_id = "pair") {
  std::string text =
      R"({"kind":"outcomeList","nodeId":")" + node_id + R"(","meaning":")" + meaning + R"(","outcomes":[)";
  for (std::size_t i = 0; i < outcomes.size(); ++i) text += (i == 0 ? "" : ",") + outcomes[i];
  return text + "]}";
}

TEST(CheckCountingClaim, OutcomeLists) {
  const std::string x = member_text(0), y = member_text(1), z = member_text(2);
  const std::string xy = "[" + x + "," + y + "]", xz = "[" + x + "," + z + "]", yz = "[" + y + "," + z + "]";
  // The members of xy in the wrong order. For an unordered draw this is an error that ends the
  // whole claim, not a row marked as a non-member.
  const std::string yx = "[" + y + "," + x + "]";
  // The same outcome as xy with the keys swapped, which must be recognised as a duplicate although
  // the claim's text differs.
  const std::string xy_reordered = R"([{"poolId":"p","memberId":"m0"},{"poolId":"p","memberId":"m1"}])";
  // Repetition is forbidden in "pair", so a member taken twice is well formed but is no outcome.
  const std::string xx = "[" + x + "," + x + "]", zz = "[" + z + "," + z + "]";
  // Later failures overwrite earlier ones: in the list xy, xx, xx, row 1 is first noted as a
  // non-member, then row 2 replaces it as a duplicate. Rows count from 0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {outcome_list_claim({xy, xz}, "sample"), R"(established {"distinctMembers":2,"extent":"sample"})"},
      {outcome_list_claim({xy, xz, yz}, "complete"), "established " + count_answer_text("pair")},
      {outcome_list_claim({xy, xz}, "complete"), "refuted " + count_answer_text("pair")},
      {outcome_list_claim({}, "complete", "start"), "refuted " + count_answer_text("start")},
      {outcome_list_claim({xy, xz, xy_reordered}, "sample"), R"(refuted {"reason":"duplicate","row":2})"},
      {outcome_list_claim({xy, xx, xz, zz}, "sample"), R"(refuted {"reason":"notMember","row":3})"},
      // A repeated outcome is a duplicate before it is a non-member.
      {outcome_list_claim({xy, xx, xx}, "sample"), R"(refuted {"reason":"duplicate","row":2})"},
      // The last failure names the evidence, whatever its kind.
      {outcome_list_claim({xy, xy, xx}, "complete"), R"(refuted {"reason":"notMember","row":2})"},
      {outcome_list_claim({xy, yx}, "sample"), "error: Put an unordered outcome in captured pool order."},
      {outcome_list_claim({xy}, "all"), "error: Choose sample or complete list."},
      {outcome_list_claim({xy}, "Sample"), "error: Choose sample or complete list."},
      {outcome_list_claim({xy}, "complete "), "error: Choose sample or complete list."},
      {R"({"kind":"outcomeList","nodeId":"pair","meaning":"sample","outcomes":{}})",
       "error: Supply at most 256 proposed outcomes."},
  };
  for (const auto& [claim, expected] : cases) EXPECT_EQ(judge(claim), expected) << claim;
}

TEST(CheckCountingClaim, ListAndTextLimits) {
  const std::string xy = "[" + member_text(0) + "," + member_text(1) + "]";
  // The length is refused before a row is looked at, so the copies in this list are not reported
  // as duplicates.
  EXPECT_EQ(judge(outcome_list_claim(std::vector<std::string>(257, xy), "sample")),
            "error: Supply at most 256 proposed outcomes.");
  // 256 are examined: every copy after the first is a duplicate.
  EXPECT_EQ(judge(outcome_list_claim(std::vector<std::string>(256, xy), "sample")),
            R"(refuted {"reason":"duplicate","row":255})");

  // The whole claim, written compactly, may take 32,768 bytes.
  const std::string head = R"({"kind":"count","nodeId":"pick","note":")";
  const std::string tail = R"(","value":"10"})";
  const std::string fits = head + std::string(32'768 - head.size() - tail.size(), 'n') + tail;
  // Makes sure the hand-built text is already in compact form, so that its length is the size the
  // limit applies to.
  ASSERT_EQ(print_json_value(json::parse(fits)).size(), 32'768U);
  // The first 11 characters are the whole word "established"; the evidence after it does not
  // matter here.
  EXPECT_EQ(judge(fits).substr(0, 11), "established");
  // One byte more than the text above, which shows that the limit itself is still allowed.
  const std::string over = head + std::string(32'769 - head.size() - tail.size(), 'n') + tail;
  EXPECT_EQ(judge(over), "error: Keep the claim within 32 KiB.");
}

}  // namespace
}  // namespace kelvra::core::counting_claims_test
