/*
 * Runs the proof kernel over tables of hand-built proofs and compares verdicts, faults, outcomes
 * and derivations with the expected ones. One table holds proofs that must complete, the other
 * holds unsound attempts with the exact refusal each must meet, and the second is replayed through
 * the JSON writer and reader. Smaller tests pin limits, the order of checks, budget faults and how
 * the outcome follows from the goal line. The sound proofs also feed a random mutator, and
 * whatever the kernel still calls complete goes to the truth table or the countermodel search,
 * which judge the argument without reading its derivation.
 */
#include "core/logic/proof_kernel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "core/logic/classical_rules.h"
#include "core/logic/countermodel_search.h"
#include "core/logic/formula_checks.h"
#include "core/logic/testing/kernel_fixture.h"
#include "core/logic/truth_table.h"
#include "core/wire/logic_json.h"
#include "core/wire/proof_json.h"

namespace kelvra::core::logic::proof_kernel_test {
namespace {

using namespace kelvra::core::logic::testing;
using nlohmann::json;

// One proof the kernel must accept in full, used both as a direct test and as the seed of the
// mutants.
struct ValidProof {
  // Serves as a trace label and nothing more: the two substitution rows append a direction to the
  // rule's id, so the text cannot be looked up as a rule.
  const char* rule;
  ProofInput input;
};

// Builds the rows afresh on each call, so a test may change its copy freely. Every proof ends in a
// root line with the id goal, and a row whose rule discharges a block also shows the lines that
// lead to the discharged conclusion.
std::vector<ValidProof> valid_proofs() {
  // The ids in these terms must equal the first argument of the matching local() call: a block
  // that declares local("pu", "u") has u as the printed name and pu as the identity its lines
  // refer to.
  const Term pu = param("pu");
  const Term pe = param("pe");
  // The position of the rows matters: two tests take the or_elim proof as index 8, so a new row
  // belongs after it. In the substitution rows a path walks down by argument position from 0: in
  // P(c) ∧ Q(c) the path [0, 0] enters the left conjunct and then its first argument, so that c
  // becomes d while the c under Q stays.
  return {
      {"premise", argument({{"p1", A()}}, A(), {line("goal", A(), "premise", {premise_ref("p1")})})},
      {"reiterate", argument({{"p1", A()}}, A(),
                             {line("s1", A(), "premise", {premise_ref("p1")}),
                              line("goal", A(), "reiterate", {step_ref("s1")})})},
      {"truth_intro", argument({}, truth(), {line("goal", truth(), "truth_intro")})},
      {"and_intro", argument({{"p1", A()}, {"p2", B()}}, conj(A(), B()),
                             {line("s1", B(), "premise", {premise_ref("p2")}),
                              line("goal", conj(A(), B()), "and_intro", {premise_ref("p1"), step_ref("s1")})})},
      {"and_elim_left", argument({{"p1", conj(A(), B())}}, A(),
                                 {line("goal", A(), "and_elim_left", {premise_ref("p1")})})},
      {"and_elim_right", argument({{"p1", conj(A(), B())}}, B(),
                                  {line("goal", B(), "and_elim_right", {premise_ref("p1")})})},
      {"or_intro_left", argument({{"p1", A()}}, disj(A(), B()),
                                 {line("goal", disj(A(), B()), "or_intro_left", {premise_ref("p1")})})},
      {"or_intro_right", argument({{"p1", B()}}, disj(A(), B()),
                                  {line("goal", disj(A(), B()), "or_intro_right", {premise_ref("p1")})})},
      {"or_elim", argument({{"p1", disj(A(), B())}}, disj(B(), A()),
                           {assumption_block("h1", A(),
                                             {line("s1", disj(B(), A()), "or_intro_right", {assumption_ref("h1")})}),
                            assumption_block("h2", B(),
                                             {line("s2", disj(B(), A()), "or_intro_left", {assumption_ref("h2")})}),
                            line("goal", disj(B(), A()), "or_elim", {premise_ref("p1")},
                                 {discharge("h1", "s1"), discharge("h2", "s2")})})},
      {"implies_intro", argument({}, implies(A(), A()),
                                 {assumption_block("h", A(), {line("s1", A(), "reiterate", {assumption_ref("h")})}),
                                  line("goal", implies(A(), A()), "implies_intro", {}, {discharge("h", "s1")})})},
      {"implies_elim", argument({{"p1", implies(A(), B())}, {"p2", A()}}, B(),
                                {line("goal", B(), "implies_elim", {premise_ref("p1"), premise_ref("p2")})})},
      {"not_intro",
       argument({{"p1", implies(A(), falsity())}}, neg(A()),
                {assumption_block("h", A(),
                                  {line("s1", falsity(), "implies_elim", {premise_ref("p1"), assumption_ref("h")})}),
                 line("goal", neg(A()), "not_intro", {}, {discharge("h", "s1")})})},
      {"not_elim", argument({{"p1", A()}, {"p2", neg(A())}}, falsity(),
                            {line("goal", falsity(), "not_elim", {premise_ref("p1"), premise_ref("p2")})})},
      {"falsity_elim", argument({{"p1", falsity()}}, forall("x", P(var("x"))),
                                {line("goal", forall("x", P(var("x"))), "falsity_elim", {premise_ref("p1")})})},
      {"double_negation_elim", argument({{"p1", neg(neg(A()))}}, A(),
                                        {line("goal", A(), "double_negation_elim", {premise_ref("p1")})})},
      {"iff_intro", argument({{"p1", implies(A(), B())}, {"p2", implies(B(), A())}}, iff(A(), B()),
                             {line("goal", iff(A(), B()), "iff_intro", {premise_ref("p1"), premise_ref("p2")})})},
      {"iff_elim_left", argument({{"p1", iff(A(), B())}}, implies(A(), B()),
                                 {line("goal", implies(A(), B()), "iff_elim_left", {premise_ref("p1")})})},
      {"iff_elim_right", argument({{"p1", iff(A(), B())}}, implies(B(), A()),
                                  {line("goal", implies(B(), A()), "iff_elim_right", {premise_ref("p1")})})},
      {"forall_elim", argument({{"p1", forall("x", P(f(var("x"))))}}, P(f(c())),
                               {line("goal", P(f(c())), "forall_elim", {premise_ref("p1")}, {}, term_argument(c()))})},
      // The premise binds x and the goal y: formulas compare up to renaming.
      {"forall_intro",
       argument({{"p1", forall("x", conj(P(var("x")), Q(var("x"))))}}, forall("y", P(var("y"))),
                {arbitrary_block("u", local("pu", "u"),
                                 {line("s1", conj(P(pu), Q(pu)), "forall_elim", {premise_ref("p1")}, {},
                                       term_argument(pu)),
                                  line("s2", P(pu), "and_elim_left", {step_ref("s1")})}),
                 line("goal", forall("y", P(var("y"))), "forall_intro", {}, {discharge("u", "s2")},
                      forall_intro_arguments("y", "pu"))})},
      {"exists_intro", argument({{"p1", R(c(), c())}}, exists("x", R(var("x"), c())),
                                {line("goal", exists("x", R(var("x"), c())), "exists_intro", {premise_ref("p1")}, {},
                                      exists_intro_arguments("x", c()))})},
      {"exists_elim",
       argument({{"p1", exists("x", conj(P(var("x")), Q(var("x"))))}}, exists("y", P(var("y"))),
                {existential_block("e", local("pe", "e"), conj(P(pe), Q(pe)),
                                   {line("s1", P(pe), "and_elim_left", {assumption_ref("e")}),
                                    line("s2", exists("y", P(var("y"))), "exists_intro", {step_ref("s1")}, {},
                                         exists_intro_arguments("y", pe))}),
                 line("goal", exists("y", P(var("y"))), "exists_elim", {premise_ref("p1")}, {discharge("e", "s2")},
                      exists_elim_arguments("pe"))})},
      {"equality_refl", argument({}, equal(f(c()), f(c())), {line("goal", equal(f(c()), f(c())), "equality_refl")})},
      {"equality_substitute forward",
       argument({{"p1", equal(c(), d())}, {"p2", conj(P(c()), Q(c()))}}, conj(P(d()), Q(c())),
                {line("goal", conj(P(d()), Q(c())), "equality_substitute", {premise_ref("p1"), premise_ref("p2")}, {},
                      substitute_arguments("forward", json::array({json::array({0, 0})})))})},
      {"equality_substitute reverse",
       argument({{"p1", equal(c(), d())}, {"p2", P(f(d()))}}, P(f(c())),
                {line("goal", P(f(c())), "equality_substitute", {premise_ref("p1"), premise_ref("p2")}, {},
                      substitute_arguments("reverse", json::array({json::array({0, 0})})))})},
  };
}

// Completeness on small examples: a rule that refused its own textbook use would fail here, which
// the tests of refusals could not notice.
TEST(LogicProofKernel, EveryRuleCompletesAProofItFits) {
  for (const ValidProof& row : valid_proofs()) {
    SCOPED_TRACE(row.rule);
    auto result = check(row.input);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // Each line is checked, not just the goal, because a rejected line that the goal does not rest
    // on still leaves the outcome complete.
    for (const StepCheck& verdict : result->lines) {
      EXPECT_EQ(verdict.outcome, "established") << verdict.step_id << ": "
                                                << (verdict.diagnostic ? verdict.diagnostic->message : "");
    }
    // Complete goes hand in hand with a derivation; an accepted goal with an empty derivation
    // would leave nothing to show for it.
    EXPECT_EQ(result->outcome, "complete");
    EXPECT_FALSE(result->derivation.empty());
  }
}

// Pins the bookkeeping of one proof with two discharged blocks, where open assumptions,
// dependencies and block ids all differ from line to line.
TEST(LogicProofKernel, RecordsOpenAssumptionsDependenciesAndTheDerivation) {
  // Index 8 counts from the premise row at 0, so the order of the table decides which proof is
  // examined here.
  auto result = check(valid_proofs()[8].input);  // or_elim
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->kind, "logicProof");
  EXPECT_EQ(result->checker_version, "logic-classical-v1.1");
  EXPECT_EQ(result->goal_step_id, "goal");
  // Three lines for three steps: s1 in block h1, s2 in block h2 and the goal in the root. Blocks
  // get no verdict of their own. The assertion stops the test before the indexing below could run
  // past the end.
  ASSERT_EQ(result->lines.size(), 3u);
  // The line stands under h1, so h1 is listed as open. Its dependencies hold the line itself but
  // not the assumption it cites, since assumptions are tracked in the other list.
  EXPECT_EQ(result->lines[0], (StepCheck{"s1", "established", std::nullopt, {"h1"}, {"s1"}, "h1"}));
  EXPECT_EQ(result->lines[2],
            (StepCheck{"goal", "established", std::nullopt, {}, {"goal", "premise:p1", "s1", "s2"}, "root"}));
  // The derivation equals the goal line's dependencies: the goal, the disjunction premise under
  // its premise: prefix, and the closing line of each case. The discharged assumptions h1 and h2
  // do not appear.
  EXPECT_EQ(result->derivation, (std::vector<std::string>{"goal", "premise:p1", "s1", "s2"}));
  EXPECT_FALSE(result->contradictory_premises);
}

// What the check should answer: the verdict of one line, or the fault of the
// whole call when `step` is empty.
struct Refusal {
  // Printed when the row fails; nothing is compared with it.
  const char* attempt;
  ProofInput input;
  // An id, when given, must be that of a line in the proof, because the test looks the verdict up
  // by it and stops on a null result.
  const char* step;
  // Compared together with the message as one MathError, so rewording a message in the kernel
  // means changing it here too.
  const char* code;
  const char* message;
};

// The shared answer when a rule is known and its citations can be reached, yet the formulas, the
// kind of block or the discharged scopes do not fit it.
constexpr const char* kNotApplicable = "The conclusion, citations or discharged scope do not satisfy this rule.";
// One text for several causes: a later line, a line of a closed block, a rejected line and an id
// that names no line. The user is told the same remedy for each.
constexpr const char* kCiteEarlier = "Cite an earlier checked line in this block or an enclosing block.";
// Covers clashes of name or identity with a symbol or with another local object, and also a
// malformed name or an empty identity.
constexpr const char* kNotFresh = "Give each local object a fresh name and identity.";
// Answers both a grandchild and a block that comes later, as a rule may close just the blocks that
// stand directly beside its line and before it.
constexpr const char* kDischargeChild = "Discharge an earlier direct child block.";
// Covers a quantifier that reuses the id of an enclosing binder and one that takes the id of a
// symbol. Either would make it unclear what a variable refers to.
constexpr const char* kBadBinder = "A binder needs a distinct identity.";

// Each row names an attempt together with the place and text of its refusal. Wrong conclusions are
// not the sole target: some rows argue for A implies A, or use modus tollens, where the conclusion
// does follow, and must still be refused because the steps given do not establish it by the rules
// on offer.
std::vector<Refusal> unsound_attempts() {
  const Term pu = param("pu");
  const Term pe = param("pe");
  // The usual starting point for the eigenvariable rows: something satisfies P, and nothing says
  // what. Concluding P of a named object, or P of everything, from it would be unsound.
  const Formula some_p = exists("x", P(var("x")));
  // Inside the existential block of ∃x P(x): P(a), and ∃y P(y) from it.
  const auto open_instance = [&](std::vector<Entry> more) {
    // Both lines are sound inside the block, so a row built on them fails at the step under test
    // and not earlier. The line s1 mentions the local object and must not leave the block; s2 no
    // longer mentions it and may leave through exists_elim, but not by a plain citation from the
    // root.
    std::vector<Entry> entries{line("s1", P(pe), "reiterate", {assumption_ref("e")}),
                               line("s2", exists("y", P(var("y"))), "exists_intro", {step_ref("s1")}, {},
                                    exists_intro_arguments("y", pe))};
    // Extra entries land after s1 and s2, which lets them cite both.
    for (Entry& entry : more) entries.push_back(std::move(entry));
    // The object is printed as a but identified as pe. A row that declares pe again under another
    // name therefore clashes by identity alone.
    return existential_block("e", local("pe", "a"), P(pe), std::move(entries));
  };
  // The classic trap for capture: putting y in place of x would turn this into ∃y R(y, y). With R
  // read as less-than on the integers the premise is true, as each number has a larger one, while
  // the captured result is false.
  const Formula r_all_some = forall("x", exists("y", R(var("x"), var("y"))));
  // A list of one path, and that path has the single step 0. On P(c) it selects c, the first
  // argument. One row using it then meets d = c where c = d is needed for a match, and the other
  // spells the direction with a capital.
  const json occurrence_00 = json::array({json::array({0})});
  // Where the fault lies in validation, the row mostly concludes truth by truth_intro, a line that
  // would pass by itself, so the refusal can come from nothing else. A row with two faults also
  // fixes which is reported: substitution from P(c), which is no equation, answers
  // rule_not_applicable although its direction and paths are malformed as well.
  return {
      // Escaping eigenvariables.
      {"P(a) concluded after the existential block of a",
       argument({{"p1", some_p}}, P(c()),
                {open_instance({}), line("goal", P(pe), "exists_elim", {premise_ref("p1")}, {discharge("e", "s1")},
                                         exists_elim_arguments("pe"))}),
       "goal", "scope_mismatch", "A term uses an undeclared symbol or an object outside its scope."},
      {"a root line cites a line inside the existential block",
       argument({{"p1", some_p}}, exists("y", P(var("y"))),
                {open_instance({}), line("goal", exists("y", P(var("y"))), "reiterate", {step_ref("s2")})}),
       "goal", "citation_unavailable", kCiteEarlier},
      // Non-fresh or wrong local objects.
      {"an arbitrary block reuses the existential parameter's id",
       argument({{"p1", some_p}}, truth(),
                {open_instance({}), arbitrary_block("u", local("pe", "u"), {line("goal", truth(), "truth_intro")})}),
       "", "parameter_not_fresh", kNotFresh},
      {"a local object named like a symbol",
       argument({}, truth(), {arbitrary_block("u", local("pu", "c"), {line("goal", truth(), "truth_intro")})}), "",
       "parameter_not_fresh", kNotFresh},
      {"a local object whose identity is a symbol's",
       argument({}, truth(), {arbitrary_block("u", local("sc", "u"), {line("goal", truth(), "truth_intro")})}), "",
       "parameter_not_fresh", kNotFresh},
      {"forall_intro from P(c)",
       argument({{"p1", P(c())}}, forall("x", P(var("x"))),
                {arbitrary_block("u", local("pu", "u"), {line("s1", P(c()), "premise", {premise_ref("p1")})}),
                 line("goal", forall("x", P(var("x"))), "forall_intro", {}, {discharge("u", "s1")},
                      forall_intro_arguments("x", "pu"))}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"forall_intro from P(a) of an enclosing existential block",
       argument({{"p1", some_p}}, forall("x", P(var("x"))),
                {existential_block(
                     "e", local("pe", "a"), P(pe),
                     {arbitrary_block("u", local("pu", "u"), {line("s1", P(pe), "reiterate", {assumption_ref("e")})}),
                      line("s2", forall("x", P(var("x"))), "forall_intro", {}, {discharge("u", "s1")},
                           forall_intro_arguments("x", "pu"))}),
                 line("goal", forall("x", P(var("x"))), "exists_elim", {premise_ref("p1")}, {discharge("e", "s2")},
                      exists_elim_arguments("pe"))}),
       "s2", "rule_not_applicable", kNotApplicable},
      {"forall_intro over an assumption block",
       argument({}, forall("x", P(var("x"))),
                {assumption_block("h", P(c()), {line("s1", P(c()), "reiterate", {assumption_ref("h")})}),
                 line("goal", forall("x", P(var("x"))), "forall_intro", {}, {discharge("h", "s1")},
                      forall_intro_arguments("x", "pu"))}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"forall_intro naming another block's parameter",
       argument({{"p1", forall("x", P(var("x")))}, {"p2", P(c())}}, forall("x", P(var("x"))),
                {arbitrary_block("u", local("pu", "u"),
                                 {line("s1", P(pu), "forall_elim", {premise_ref("p1")}, {}, term_argument(pu))}),
                 arbitrary_block("v", local("pv", "v"), {line("s2", P(c()), "premise", {premise_ref("p2")})}),
                 line("goal", forall("x", P(var("x"))), "forall_intro", {}, {discharge("v", "s2")},
                      forall_intro_arguments("x", "pu"))}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"forall_intro whose binderId is not the conclusion's",
       argument({{"p1", forall("x", P(var("x")))}}, forall("y", P(var("y"))),
                {arbitrary_block("u", local("pu", "u"),
                                 {line("s1", P(pu), "forall_elim", {premise_ref("p1")}, {}, term_argument(pu))}),
                 line("goal", forall("y", P(var("y"))), "forall_intro", {}, {discharge("u", "s1")},
                      forall_intro_arguments("x", "pu"))}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"exists_elim instantiating with a constant",
       argument({{"p1", some_p}}, P(c()),
                {existential_block("e", local("pe", "a"), P(c()),
                                   {line("s1", P(c()), "reiterate", {assumption_ref("e")})}),
                 line("goal", P(c()), "exists_elim", {premise_ref("p1")}, {discharge("e", "s1")},
                      exists_elim_arguments("pe"))}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"exists_elim discharging an arbitrary block",
       argument({{"p1", some_p}}, truth(),
                {arbitrary_block("u", local("pu", "u"), {line("s1", truth(), "truth_intro")}),
                 line("goal", truth(), "exists_elim", {premise_ref("p1")}, {discharge("u", "s1")},
                      exists_elim_arguments("pu"))}),
       "goal", "rule_not_applicable", kNotApplicable},
      // Discharged assumptions reused.
      {"citing assumption A after A closes",
       argument({}, A(),
                {assumption_block("h", A(), {line("s1", A(), "reiterate", {assumption_ref("h")})}),
                 line("goal", A(), "reiterate", {assumption_ref("h")})}),
       "goal", "scope_mismatch", "This assumption is outside the line's scope."},
      {"citing a line that rests on a closed assumption",
       argument({}, A(),
                {assumption_block("h", A(), {line("s1", A(), "reiterate", {assumption_ref("h")})}),
                 line("goal", A(), "reiterate", {step_ref("s1")})}),
       "goal", "citation_unavailable", kCiteEarlier},
      {"a subproof naming a grandchild",
       argument({}, implies(B(), B()),
                {assumption_block(
                     "h1", A(), {assumption_block("h2", B(), {line("s1", B(), "reiterate", {assumption_ref("h2")})})}),
                 line("goal", implies(B(), B()), "implies_intro", {}, {discharge("h2", "s1")})}),
       "goal", "scope_mismatch", kDischargeChild},
      {"a subproof naming a later block",
       argument({}, implies(A(), A()),
                {line("goal", implies(A(), A()), "implies_intro", {}, {discharge("h", "s1")}),
                 assumption_block("h", A(), {line("s1", A(), "reiterate", {assumption_ref("h")})})}),
       "goal", "scope_mismatch", kDischargeChild},
      {"a conclusion inside a grandchild",
       argument({}, implies(A(), A()),
                {assumption_block(
                     "h1", A(), {assumption_block("h2", B(), {line("s1", A(), "reiterate", {assumption_ref("h1")})})}),
                 line("goal", implies(A(), A()), "implies_intro", {}, {discharge("h1", "s1")})}),
       "goal", "citation_unavailable", "Select a checked conclusion at the end of the child scope."},
      {"or_elim of A ∨ A naming one block twice",
       argument({{"p1", disj(A(), A())}}, A(),
                {assumption_block("h", A(), {line("s1", A(), "reiterate", {assumption_ref("h")})}),
                 line("goal", A(), "or_elim", {premise_ref("p1")}, {discharge("h", "s1"), discharge("h", "s1")})}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"implies_intro over an arbitrary block",
       argument({}, implies(truth(), truth()),
                {arbitrary_block("u", local("pu", "u"), {line("s1", truth(), "truth_intro")}),
                 line("goal", implies(truth(), truth()), "implies_intro", {}, {discharge("u", "s1")})}),
       "goal", "rule_not_applicable", kNotApplicable},
      // Capture.
      {"forall_elim with the inner bound variable as term",
       argument({{"p1", r_all_some}}, exists("y", R(var("y"), var("y"))),
                {line("goal", exists("y", R(var("y"), var("y"))), "forall_elim", {premise_ref("p1")}, {},
                      term_argument(var("y")))}),
       "goal", "scope_mismatch", "The term is outside the current signature or object scope."},
      {"exists_intro with a bound variable as term",
       argument({{"p1", R(c(), c())}}, exists("x", R(var("x"), c())),
                {line("goal", exists("x", R(var("x"), c())), "exists_intro", {premise_ref("p1")}, {},
                      exists_intro_arguments("x", var("x")))}),
       "goal", "scope_mismatch", "The term is outside the current signature or object scope."},
      {"a premise reusing an enclosing binder id",
       argument({{"p1", forall("x", exists("x", R(var("x"), var("x"))))}}, truth(),
                {line("goal", truth(), "truth_intro")}),
       "", "invalid_binding", kBadBinder},
      {"a premise binding a symbol's id",
       argument({{"p1", forall("sc", P(var("sc")))}}, truth(), {line("goal", truth(), "truth_intro")}), "",
       "invalid_binding", kBadBinder},
      {"a line reusing an enclosing binder id",
       argument({{"p1", r_all_some}}, r_all_some,
                {line("goal", forall("x", exists("x", R(var("x"), var("x")))), "premise", {premise_ref("p1")})}),
       "goal", "invalid_binding", kBadBinder},
      {"a line binding a symbol's id",
       argument({{"p1", forall("x", P(var("x")))}}, forall("x", P(var("x"))),
                {line("goal", forall("sc", P(var("sc"))), "premise", {premise_ref("p1")})}),
       "goal", "invalid_binding", kBadBinder},
      {"a block assumption reusing an enclosing binder id",
       argument({}, truth(),
                {assumption_block("h", forall("x", forall("x", P(var("x")))), {}), line("goal", truth(), "truth_intro")}),
       "", "invalid_binding", kBadBinder},
      {"a goal binding a symbol's id",
       argument({}, forall("sc", P(var("sc"))), {line("goal", truth(), "truth_intro")}), "", "invalid_binding",
       kBadBinder},
      // Outside scope.
      {"a line of a closed sibling block",
       argument({}, implies(A(), A()),
                {assumption_block("h1", A(), {line("s1", A(), "reiterate", {assumption_ref("h1")})}),
                 assumption_block("h2", A(), {line("s2", A(), "reiterate", {step_ref("s1")})}),
                 line("goal", implies(A(), A()), "implies_intro", {}, {discharge("h2", "s2")})}),
       "s2", "citation_unavailable", kCiteEarlier},
      {"a line of the enclosing block after the nested block",
       argument({{"p1", A()}}, implies(A(), A()),
                {assumption_block("h", A(), {line("s1", A(), "reiterate", {step_ref("s2")})}),
                 line("s2", A(), "premise", {premise_ref("p1")}),
                 line("goal", implies(A(), A()), "implies_intro", {}, {discharge("h", "s1")})}),
       "s1", "citation_unavailable", kCiteEarlier},
      {"a rejected line",
       argument({{"p1", A()}}, B(),
                {line("s1", B(), "reiterate", {premise_ref("p1")}), line("goal", B(), "reiterate", {step_ref("s1")})}),
       "goal", "citation_unavailable", kCiteEarlier},
      {"an unknown premise key",
       argument({{"p1", A()}}, A(), {line("goal", A(), "premise", {premise_ref("p0")})}), "goal", "needs_rebase",
       "This premise version is no longer part of the argument."},
      // Careless rules.
      {"implies_elim with its citations swapped",
       argument({{"p1", implies(A(), B())}, {"p2", A()}}, B(),
                {line("goal", B(), "implies_elim", {premise_ref("p2"), premise_ref("p1")})}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"not_elim with its citations swapped",
       argument({{"p1", A()}, {"p2", neg(A())}}, falsity(),
                {line("goal", falsity(), "not_elim", {premise_ref("p2"), premise_ref("p1")})}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"iff_elim_left concluding A",
       argument({{"p1", iff(A(), B())}}, A(), {line("goal", A(), "iff_elim_left", {premise_ref("p1")})}), "goal",
       "rule_not_applicable", kNotApplicable},
      {"iff_elim_right concluding the left-to-right implication",
       argument({{"p1", iff(A(), B())}}, implies(A(), B()),
                {line("goal", implies(A(), B()), "iff_elim_right", {premise_ref("p1")})}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"premise citing a line",
       argument({{"p1", A()}}, A(),
                {line("s1", A(), "premise", {premise_ref("p1")}), line("goal", A(), "premise", {step_ref("s1")})}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"a rule of no classical profile",
       argument({{"p1", implies(A(), B())}, {"p2", neg(B())}}, neg(A()),
                {line("goal", neg(A()), "modus_tollens", {premise_ref("p1"), premise_ref("p2")})}),
       "goal", "rule_unavailable", "Choose a rule in the classical logic profile."},
      {"a rule name in another case",
       argument({{"p1", A()}}, A(), {line("goal", A(), "Premise", {premise_ref("p1")})}), "goal", "rule_unavailable",
       "Choose a rule in the classical logic profile."},
      {"a truth line with a citation",
       argument({{"p1", A()}}, truth(), {line("goal", truth(), "truth_intro", {premise_ref("p1")})}), "goal",
       "rule_not_applicable", "This rule needs 0 citations and 0 child subproofs."},
      {"and_intro with one citation",
       argument({{"p1", A()}}, conj(A(), A()), {line("goal", conj(A(), A()), "and_intro", {premise_ref("p1")})}),
       "goal", "rule_not_applicable", "This rule needs 2 citations and 0 child subproofs."},
      {"null arguments",
       argument({}, truth(), {line("goal", truth(), "truth_intro", {}, {}, json(nullptr))}), "goal",
       "invalid_rule_arguments", "Rule arguments must be an object."},
      {"an argument the rule does not declare",
       argument({}, truth(), {line("goal", truth(), "truth_intro", {}, {}, json{{"term", 1}})}), "goal",
       "invalid_rule_arguments", "Supply exactly the arguments declared by this rule."},
      {"a missing declared argument",
       argument({{"p1", forall("x", P(var("x")))}}, P(c()),
                {line("goal", P(c()), "forall_elim", {premise_ref("p1")}, {}, json::object())}),
       "goal", "invalid_rule_arguments", "Supply exactly the arguments declared by this rule."},
      {"a text term",
       argument({{"p1", forall("x", P(var("x")))}}, P(c()),
                {line("goal", P(c()), "forall_elim", {premise_ref("p1")}, {}, json{{"term", "c"}})}),
       "goal", "invalid_rule_arguments", "Supply a structured object term."},
      {"forall_elim with a local object out of scope",
       argument({{"p1", forall("x", P(var("x")))}}, P(c()),
                {arbitrary_block("u", local("pu", "u"), {}),
                 line("goal", P(c()), "forall_elim", {premise_ref("p1")}, {}, term_argument(pu))}),
       "goal", "scope_mismatch", "The term is outside the current signature or object scope."},
      {"overlapping paths",
       argument({{"p1", equal(f(c()), d())}, {"p2", P(f(c()))}}, P(d()),
                {line("goal", P(d()), "equality_substitute", {premise_ref("p1"), premise_ref("p2")}, {},
                      substitute_arguments("forward", json::array({json::array({0}), json::array({0, 0})})))}),
       "goal", "invalid_occurrences", "Term occurrences must be distinct and nonoverlapping."},
      {"equality_substitute rewriting the wrong side",
       argument({{"p1", equal(c(), d())}, {"p2", P(c())}}, P(d()),
                {line("goal", P(d()), "equality_substitute", {premise_ref("p1"), premise_ref("p2")}, {},
                      substitute_arguments("reverse", occurrence_00))}),
       "goal", "invalid_occurrences", "The selected term does not match the equality."},
      {"equality_substitute in a capitalised direction",
       argument({{"p1", equal(c(), d())}, {"p2", P(c())}}, P(d()),
                {line("goal", P(d()), "equality_substitute", {premise_ref("p1"), premise_ref("p2")}, {},
                      substitute_arguments("Forward", occurrence_00))}),
       "goal", "invalid_rule_arguments", "Choose forward or reverse equality substitution."},
      {"equality_substitute with negative paths",
       argument({{"p1", equal(c(), d())}, {"p2", P(c())}}, P(d()),
                {line("goal", P(d()), "equality_substitute", {premise_ref("p1"), premise_ref("p2")}, {},
                      substitute_arguments("forward", json::array({json::array({-1})})))}),
       "goal", "invalid_rule_arguments", "Select canonical term occurrence paths."},
      {"equality_substitute from no equation, arguments malformed too",
       argument({{"p1", P(c())}, {"p2", P(c())}}, P(d()),
                {line("goal", P(d()), "equality_substitute", {premise_ref("p1"), premise_ref("p2")}, {},
                      substitute_arguments("sideways", json("paths")))}),
       "goal", "rule_not_applicable", kNotApplicable},
      {"equality_refl on two different terms",
       argument({}, equal(c(), d()), {line("goal", equal(c(), d()), "equality_refl")}), "goal",
       "rule_not_applicable", kNotApplicable},
      {"a retained line without a formal reading",
       [] {
         // Starts from a proof that is accepted as it stands, so the missing formula is the one
         // difference that can cause the refusal.
         ProofInput input = argument({}, truth(), {line("goal", truth(), "truth_intro")});
         // The first root entry has to be a line here: std::get throws if the variant holds a
         // block.
         std::get<entry::Line>(input.root.entries[0]).line.formula.reset();
         return input;
       }(),
       "goal", "interpretation_needed", "This retained line needs a formal reading."},
  };
}

// Soundness by example: the kernel must refuse each row and also give the right reason at the
// right line, so that a refusal for some accidental reason does not pass.
TEST(LogicProofKernel, RefusesEveryAttemptedUnsoundProof) {
  for (const Refusal& row : unsound_attempts()) {
    SCOPED_TRACE(row.attempt);
    auto result = check(row.input);
    // An empty step means the call itself must fail with no verdicts at all. The loop then moves
    // on, since there is no result to look into.
    if (std::string_view(row.step).empty()) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), math_error_with_code(row.code, row.message));
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().message;
    // Just complete is ruled out here; which of the other outcomes applies is pinned by the test
    // that decides the outcome from the goal line.
    EXPECT_NE(result->outcome, "complete");
    const StepCheck* verdict = verdict_of(*result, row.step);
    // Asserted before the pointer is read: a misspelt step id in the table would otherwise
    // dereference null.
    ASSERT_NE(verdict, nullptr);
    // The same verdict is expected whether the citation, the arguments, the formula or the rule is
    // at fault. The diagnostic tells these apart.
    EXPECT_EQ(verdict->outcome, "prerequisiteMissing");
    EXPECT_EQ(verdict->diagnostic, math_error_with_code(row.code, row.message));
    // A refused line rests on nothing, so it must not list what it cited; otherwise those ids
    // could be taken for support it never had.
    EXPECT_TRUE(verdict->dependencies.empty());
  }
}


// The same attempts as stored JSON: what the reader accepts meets the same
// refusal.
TEST(LogicProofKernel, RefusesTheAttemptsReadFromJson) {
  // The whole table is replayed, including the rows whose structure is faulty.
  for (const Refusal& row : unsound_attempts()) {
    SCOPED_TRACE(row.attempt);
    // Writes the proof and reads it back. Details that look negligible have to survive: the row
    // with null arguments must stay null, because the same truth line without them is accepted.
    auto read = wire_read_proof_input_value(wire_write_proof_input_value(row.input));
    // Reading must succeed for unsound proofs too. Rejecting them is left to the kernel, which
    // gives the precise fault.
    ASSERT_TRUE(read.has_value()) << read.error().message;
    auto direct = check(row.input);
    auto from_json = check(*read);
    // Both branches below dereference both results, one for values and one for errors, so they
    // have to agree on which they hold.
    ASSERT_EQ(from_json.has_value(), direct.has_value());
    if (direct) {
      // Compares the complete check with its verdicts, diagnostics and derivation, not merely the
      // outcome.
      EXPECT_EQ(*from_json, *direct);
      EXPECT_NE(from_json->outcome, "complete");
    } else {
      EXPECT_EQ(from_json.error(), direct.error());
    }
  }
}

// Blocks nested `depth` levels below the root, the innermost holding one line.
std::vector<Entry> nested_blocks(std::size_t depth) {
  // The line is put in first and the blocks are wrapped around it, so a depth of 0 yields the bare
  // line with no block.
  std::vector<Entry> entries{line("deep", truth(), "truth_intro")};
  // Counts down so that the numbers grow inwards: a depth of 2 wraps the line in h2 and then that
  // in h1, giving h1 around h2 around deep.
  for (std::size_t level = depth; level > 0; --level) {
    // The right side is built completely before the assignment, so the old entries have already
    // moved into the new block when the vector takes its single new element.
    entries = {assumption_block("h" + std::to_string(level), A(), std::move(entries))};
  }
  return entries;
}

// Empty blocks with the ids h0, h1 and so on, all at depth 1. They reach the limit on the count
// without touching the nesting or line limits.
std::vector<Entry> sibling_blocks(std::size_t count) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < count; ++i) entries.push_back(assumption_block("h" + std::to_string(i), A(), {}));
  return entries;
}

// Lines that need no citation, with the ids s0, s1 and so on. Each is correct by itself, which
// leaves their number as the one thing under test.
std::vector<Entry> truth_lines(std::size_t count) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < count; ++i) entries.push_back(line("s" + std::to_string(i), truth(), "truth_intro"));
  return entries;
}

// The premises are the same formula under different keys, which shows that the limit counts keys
// and not distinct formulas.
std::map<std::string, Formula> many_premises(std::size_t count) {
  std::map<std::string, Formula> premises;
  for (std::size_t i = 0; i < count; ++i) premises.emplace("p" + std::to_string(i), A());
  return premises;
}

// Has its own id rather than root, so that it is refused for its kind and not for a repeated
// identity.
Entry root_block_nested() {
  return entry::Block{Block{"inner", BlockKind::Root, std::nullopt, std::nullopt, {}}};
}

// Faults of structure must end the call before any line is judged, and the validator alone must
// report the same fault as the full check. Limits are tested on both sides: 16 and 17 premises, 8
// and 9 levels, 16 and 17 blocks, 100 and 101 lines.
TEST(LogicProofKernel, ValidatesTheWholeInputFirst) {
  struct Case {
    const char* what;
    ProofInput input;
    // Empty for an input that must pass validation, which says nothing yet about whether the proof
    // is complete.
    std::optional<MathError> fault;
  };
  // One message serves both the count and the nesting. Nine nested blocks are well under 16, so
  // there the depth alone is exceeded; 17 siblings all lie at depth 1, so there it is the count.
  const MathError blocks = math_error_with_code("logic_limit", "Use at most 16 blocks and eight nesting levels.");
  const MathError lines = math_error_with_code("logic_limit", "The proof admits at most 100 lines.");
  // Which of these two faults appears depends on the entry that comes second: a block repeating a
  // line's id gives this one, and a line repeating a block's id gives the next. An empty id is
  // treated like a repeated one.
  const MathError entry_twice = math_error_with_code("invalid_proof", "Proof entries need unique identities.");
  const MathError line_twice = math_error_with_code("invalid_proof", "A line cannot occur twice in the proof.");
  // The kind fixes which parts must be present: an assumption block needs its formula, an
  // arbitrary block has an object and no formula, an existential block needs both, and the root
  // has neither and cannot be nested.
  const MathError kind = math_error_with_code("invalid_block", "The block's assumption and local object must match its kind.");
  const MathError not_fresh = math_error_with_code("parameter_not_fresh", kNotFresh);
  // Varies the printed name and keeps the identity pu, so a refusal is due to the form of the
  // name: at most 32 characters, and not starting with a digit or an underscore.
  const auto arbitrary_named = [](std::string name) {
    return argument({}, truth(), {arbitrary_block("u", local("pu", std::move(name)), {})});
  };
  ProofInput bad_signature = argument({}, truth(), {});
  // Repeats the identity of an existing constant under a new name, so the identity is what
  // clashes.
  bad_signature.signature.push_back(constant_symbol("sc", "c2"));
  ProofInput root_with_assumption = argument({}, truth(), {});
  // A root assumption would act as a premise that no rule ever discharges, so it has to be refused
  // as a fault of the block's kind.
  root_with_assumption.root.assumption = A();
  const Case cases[] = {
      {"a faulty signature", bad_signature,
       math_error_with_code("invalid_signature",
                            "Symbols need unique identities and distinct identifiers of at most 32 characters.")},
      {"16 premises", argument(many_premises(16), truth(), {}), std::nullopt},
      {"17 premises, before any block", argument(many_premises(17), truth(), nested_blocks(9)),
       math_error_with_code("logic_limit", "An argument admits at most 16 root premises.")},
      {"eight nesting levels", argument({}, truth(), nested_blocks(8)), std::nullopt},
      {"nine nesting levels", argument({}, truth(), nested_blocks(9)), blocks},
      {"16 blocks", argument({}, truth(), sibling_blocks(16)), std::nullopt},
      {"17 blocks", argument({}, truth(), sibling_blocks(17)), blocks},
      {"100 lines", argument({}, truth(), truth_lines(100)), std::nullopt},
      {"101 lines, counted across blocks",
       argument({}, truth(), {assumption_block("h", A(), truth_lines(60)), line("x0", truth(), "truth_intro"),
                              assumption_block("k", A(), [] {
                                // The ids start with t to avoid the s0 to s59 of the first block;
                                // a repeat would be refused as a double line before the total
                                // mattered. The sum is 60 + 1 + 40 = 101, while no single block
                                // holds more than 60.
                                std::vector<Entry> entries;
                                for (int i = 0; i < 40; ++i)
                                  entries.push_back(line("t" + std::to_string(i), truth(), "truth_intro"));
                                return entries;
                              }())}),
       lines},
      {"a block after a line of its id",
       argument({}, truth(), {line("h0", truth(), "truth_intro"), sibling_blocks(1)[0]}), entry_twice},
      {"a line after a block of its id", argument({}, truth(), {sibling_blocks(1)[0], line("h0", truth(), "truth_intro")}),
       line_twice},
      {"a block with the root's id",
       argument({}, truth(), {assumption_block("root", A(), {})}), entry_twice},
      {"a block with no id", argument({}, truth(), {assumption_block("", A(), {})}), entry_twice},
      {"a line with no id", argument({}, truth(), {line("", truth(), "truth_intro")}), line_twice},
      {"an assumption block without its assumption",
       argument({}, truth(), {entry::Block{Block{"h", BlockKind::Assumption, std::nullopt, std::nullopt, {}}}}), kind},
      {"an arbitrary block with an assumption",
       argument({}, truth(),
                {entry::Block{Block{"u", BlockKind::Arbitrary, A(), local("pu", "u"), {}}}}),
       kind},
      {"an existential block without its object",
       argument({}, truth(), {entry::Block{Block{"e", BlockKind::Existential, A(), std::nullopt, {}}}}), kind},
      {"a nested root block", argument({}, truth(), {root_block_nested()}), kind},
      {"a root with an assumption", root_with_assumption, kind},
      {"a local object named by 32 letters", arbitrary_named(std::string(32, 'u')), std::nullopt},
      {"a local object named by 33 letters", arbitrary_named(std::string(33, 'u')), not_fresh},
      {"a local object named from a digit", arbitrary_named("1u"), not_fresh},
      {"a local object named from an underscore", arbitrary_named("_u"), not_fresh},
      {"a local object with no identity",
       argument({}, truth(), {arbitrary_block("u", local("", "u"), {})}), not_fresh},
      {"two local objects of one name",
       argument({}, truth(), {arbitrary_block("u", local("pu", "u"), {}), arbitrary_block("v", local("pv", "u"), {})}),
       not_fresh},
      {"two local objects of one identity",
       argument({}, truth(), {arbitrary_block("u", local("pu", "u"), {}), arbitrary_block("v", local("pu", "v"), {})}),
       not_fresh},
  };
  // Runs the validator and the full check on the same input, so the two cannot drift apart in what
  // they accept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto valid = logic_validate_proof_input(c.input);
    auto checked = check(c.input);
    // The faulty rows hold several entries after or around the fault in some cases, yet one error
    // is the complete answer.
    if (c.fault) {
      ASSERT_FALSE(valid.has_value());
      EXPECT_EQ(valid.error(), *c.fault);
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error(), *c.fault);
    } else {
      // Accepted inputs must yield an answer, but the outcome is left open: most of them have no
      // line with the goal's id.
      EXPECT_TRUE(valid.has_value()) << valid.error().message;
      EXPECT_TRUE(checked.has_value());
    }
  }
}

// Pins how one word sums up a proof. It is complete if the goal line stands in the root, is
// established and states the goal. Failing that, a rejected line makes it ruleRejected, and with
// no rejected line it is incomplete.
TEST(LogicProofKernel, DecidesTheOutcomeFromTheGoalLine) {
  struct Case {
    const char* what;
    ProofInput input;
    const char* outcome;
  };
  // Takes the input by value, so the shared proof below stays as it is for the other rows.
  const auto with_goal_step = [](ProofInput input, std::optional<std::string> step) {
    input.goal_step_id = std::move(step);
    return input;
  };
  const auto without_goal = [](ProofInput input) {
    input.goal.reset();
    return input;
  };
  // The line s0 claims B from the premise A and is rejected, while the goal line stands by itself.
  // Whether the rejection shows in the outcome then depends entirely on the goal line named.
  const ProofInput rejected_elsewhere =
      argument({{"p1", A()}}, A(), {line("s0", B(), "premise", {premise_ref("p1")}),
                                    line("goal", A(), "premise", {premise_ref("p1")})});
  // The nested row proves A correctly but under the assumption B, so the root has not reached the
  // goal; as no line was rejected, it counts as incomplete and not as a rejected rule.
  const Case cases[] = {
      {"an empty root without a goal line", proof_input(signature(), {}, std::nullopt, {}, std::nullopt),
       "incomplete"},
      {"a goal line elsewhere rejected", rejected_elsewhere, "complete"},
      {"the same without a goal line", with_goal_step(rejected_elsewhere, std::nullopt), "ruleRejected"},
      {"a goal line that is not there", with_goal_step(rejected_elsewhere, "s9"), "ruleRejected"},
      {"a goal line inside a nested block",
       argument({{"p1", A()}}, A(), {assumption_block("h", B(), {line("goal", A(), "premise", {premise_ref("p1")})})}),
       "incomplete"},
      {"a goal line of another formula",
       argument({{"p1", A()}}, B(), {line("goal", A(), "premise", {premise_ref("p1")})}), "incomplete"},
      {"no goal", without_goal(argument({{"p1", A()}}, A(), {line("goal", A(), "premise", {premise_ref("p1")})})),
       "incomplete"},
      {"a rejected goal line",
       argument({{"p1", A()}}, B(), {line("goal", B(), "premise", {premise_ref("p1")})}), "ruleRejected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = check(c.input);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->outcome, c.outcome);
    // Checks both directions at once: a complete proof has a derivation, and the other outcomes
    // have none.
    EXPECT_EQ(result->derivation.empty(), std::string_view(c.outcome) != "complete");
    // The id is handed back as given, even s9, which names no line of the proof.
    EXPECT_EQ(result->goal_step_id, c.input.goal_step_id);
  }
  // Relies on the row with the empty root being first in the table.
  auto empty = check(cases[0].input);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->lines.empty());
  auto kept = check(rejected_elsewhere);
  ASSERT_TRUE(kept.has_value());
  // The rejected s0 is absent: the derivation holds what the goal rests on, not everything that
  // was written.
  EXPECT_EQ(kept->derivation, (std::vector<std::string>{"goal", "premise:p1"}));
  ASSERT_EQ(kept->lines.size(), 2u);
  // Being harmless to the goal does not hide the rejection; the line keeps its own verdict.
  EXPECT_EQ(kept->lines[0].outcome, "prerequisiteMissing");
  EXPECT_EQ(kept->lines[0].block_id, "root");
}

TEST(LogicProofKernel, ARejectedLineListsTheAssumptionsOpenWhereItStands) {
  // No premises are given, so the citation of p1 must fail. The line sits two blocks deep, in h2
  // within h1.
  auto result = check(argument({}, truth(),
                               {assumption_block("h1", A(), {assumption_block("h2", B(), {line("s1", B(), "premise", {premise_ref("p1")})})})}));
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->lines.size(), 1u);
  // Listed from the outermost block inwards. Unlike the dependencies, which a refusal leaves
  // empty, this list describes the line's place and is filled in either case.
  EXPECT_EQ(result->lines[0].open_assumptions, (std::vector<std::string>{"h1", "h2"}));
  EXPECT_EQ(result->lines[0].block_id, "h2");
}

// The flag warns that the premises clash, in which case anything follows from them. It must notice
// falsity itself and a formula beside its negation, also when the two differ only in the names of
// bound variables.
TEST(LogicProofKernel, FlagsContradictoryPremisesWhateverTheOutcome) {
  struct Case {
    const char* what;
    std::map<std::string, Formula> premises;
    bool contradictory;
  };
  const Case cases[] = {
      {"A and not A", {{"p1", A()}, {"p2", neg(A())}}, true},
      {"falsity", {{"p1", falsity()}}, true},
      {"renamed quantifiers", {{"p1", forall("x", P(var("x")))}, {"p2", neg(forall("y", P(var("y"))))}}, true},
      {"A and not B", {{"p1", A()}, {"p2", neg(B())}}, false},
      {"a double negation alone", {{"p1", neg(neg(A()))}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The proof has no lines at all, so the flag can come from nothing but the premises.
    auto result = check(argument(c.premises, B(), {}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->contradictory_premises, c.contradictory);
  }
}

// Most rows carry more than one fault, and the one reported reveals the order: the version, the
// citations and the argument names are each looked at before the question whether the rule exists,
// and an ill-formed formula is reported ahead of a bad citation and an unknown rule.
TEST(LogicProofKernel, OrdersTheLineChecks) {
  struct Case {
    const char* what;
    Entry goal_line;
    MathError fault;
  };
  // Edits a copy of the entry, which must hold a line and not a block.
  const auto with_version = [](Entry entry, std::uint8_t version) {
    std::get<entry::Line>(entry).line.rule_version = version;
    return entry;
  };
  const Case cases[] = {
      {"version 2 of a rule of no profile", with_version(line("goal", A(), "modus_ponens", {premise_ref("p1")}), 2),
       math_error_with_code("rule_unavailable", "This rule version is unavailable.")},
      {"version 0", with_version(line("goal", A(), "premise", {premise_ref("p1")}), 0),
       math_error_with_code("rule_unavailable", "This rule version is unavailable.")},
      {"a missing citation and a rule of no profile", line("goal", A(), "modus_ponens", {step_ref("nowhere")}),
       math_error_with_code("citation_unavailable", kCiteEarlier)},
      {"arguments given to a rule of no profile",
       line("goal", A(), "modus_ponens", {premise_ref("p1")}, {}, json{{"term", 1}}),
       math_error_with_code("invalid_rule_arguments", "Supply exactly the arguments declared by this rule.")},
      {"an ill-formed formula before the rule",
       line("goal", pred("sP", {}), "modus_ponens", {step_ref("nowhere")}),
       math_error_with_code("invalid_signature", "A predicate does not match its declaration.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The goal line is the single entry, so its diagnostic cannot be the consequence of an earlier
    // rejection.
    auto result = check(argument({{"p1", A()}}, A(), {c.goal_line}));
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->lines.size(), 1u);
    EXPECT_EQ(result->lines[0].diagnostic, c.fault);
  }
}

// A fault of the budget must not pass for a verdict on the proof: the caller gets an error and no
// partial list of lines.
TEST(LogicProofKernel, ABudgetFaultEndsTheWholeCheck) {
  const ProofInput input = valid_proofs()[8].input;
  VisitBudget canceled = start_visit_budget();
  // Set before the call, so the check has to notice the flag without another thread raising it
  // midway.
  canceled.cancel_flag->store(true);
  auto stopped = logic_check_proof(input, canceled);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().code, "canceled");

  // One visit per entry of each block and one per line: eight in all.
  VisitBudget small = start_visit_budget();
  // The root has three entries and each of its two blocks has one, which makes five, and the three
  // lines add three more. A limit of 7 is thus one visit short, and 8 is just enough.
  small.visit_limit = 7;
  auto exhausted = logic_check_proof(input, small);
  ASSERT_FALSE(exhausted.has_value());
  EXPECT_EQ(exhausted.error().code, "limit_exceeded");
  // A new budget, so that visits used up by the refused run cannot count against this one.
  VisitBudget enough = start_visit_budget();
  enough.visit_limit = 8;
  EXPECT_TRUE(logic_check_proof(input, enough).has_value());
}


// The signature without the symbols no premise and no goal uses, so that the
// countermodel search is not spent on symbols that cannot matter.
std::vector<Symbol> used_signature(const ProofInput& input) {
  // Starts from the full signature and drops one symbol at a time.
  std::vector<Symbol> kept = input.signature;
  // Goes from the last index down, so that erasing an element does not move those still to be
  // tried. With three symbols of which the middle one is used, index 2 is dropped, 1 is kept and 0
  // is dropped. The test happens before the decrement, so an empty signature skips the body.
  for (std::size_t i = kept.size(); i-- > 0;) {
    std::vector<Symbol> without = kept;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
    // A symbol is unused if the formula still checks without it. With no goal there is nothing to
    // object, and the premises decide alone.
    bool unused = !input.goal || logic_check_formula(*input.goal, without, {}).has_value();
    for (const auto& [key, premise] : input.premises) {
      // One premise that needs the symbol is enough to keep it; after that the short circuit
      // spares the remaining checks.
      unused = unused && logic_check_formula(premise, without, {}).has_value();
    }
    // Later rounds start from the reduced list, so the removals add up.
    if (unused) kept = std::move(without);
  }
  return kept;
}

// What the semantic engines say of the argument a proof is meant to prove:
// established by its truth table when it is propositional, else without a
// countermodel within the search bounds.
bool entailed(const ProofInput& input) {
  // Just the formulas go to the engines. The proof's lines are never consulted, which is what
  // makes this an independent opinion.
  std::vector<Formula> premises;
  for (const auto& [key, premise] : input.premises) premises.push_back(premise);
  const std::vector<Symbol> symbols = used_signature(input);
  VisitBudget table_budget = start_visit_budget();
  // A table that cannot be made, as for quantified formulas, is no failure here: control falls
  // through to the search.
  if (auto table = logic_truth_table(premises, input.goal, symbols, table_budget)) {
    return table->outcome == "established";
  }
  // Has its own budget, so that visits spent on the table attempt do not shorten the search.
  VisitBudget search_budget = start_visit_budget();
  auto search = logic_find_countermodel(premises, input.goal, symbols, search_budget);
  // A search that fails is reported as a test failure and answered with false, so it cannot count
  // as a confirmation.
  EXPECT_TRUE(search.has_value()) << search.error().message;
  // Stopping for another reason than a countermodel counts as entailed. For quantified arguments
  // true therefore means that no counterexample turned up, which is weaker than a proof, while
  // false rests on an actual model.
  return search.has_value() && search->stop_reason != "countermodel";
}

// Cross-checks the table of sound proofs against semantics, so a row written for an invalid
// argument would be caught even if the kernel accepted it.
TEST(LogicProofKernel, EveryCompleteProofIsConfirmedByTheModels) {
  for (const ValidProof& row : valid_proofs()) {
    SCOPED_TRACE(row.rule);
    EXPECT_TRUE(entailed(row.input));
  }
  // The confirmation can fail: arguments no proof may reach are refuted.
  EXPECT_FALSE(entailed(argument({{"p1", A()}}, B(), {})));
  // Refuted by two objects of which only the one not named c satisfies P. The next argument fails
  // the other way round, with c satisfying P and the other object not.
  EXPECT_FALSE(entailed(argument({{"p1", exists("x", P(var("x")))}}, P(c()), {})));
  EXPECT_FALSE(entailed(argument({{"p1", P(c())}}, forall("x", P(var("x"))), {})));
}

// Every line and block of a proof, for changing one of them in place.
void collect_entries(Block& block, std::vector<Line*>& lines, std::vector<Block*>& blocks) {
  // A block goes in ahead of its contents, so the root is always first. The pointers lead into the
  // proof itself and stay usable as long as no entries are added or removed.
  blocks.push_back(&block);
  for (Entry& entry : block.entries) {
    if (auto* nested = std::get_if<entry::Block>(&entry)) {
      collect_entries(nested->block, lines, blocks);
    } else {
      lines.push_back(&std::get<entry::Line>(entry).line);
    }
  }
}

// The vector must not be empty: size() - 1 would wrap around to the largest value and the index
// would lie outside it.
template <typename T>
const T& pick(std::mt19937& random, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

// One citation, rule, formula, subproof or local object of `input` changed,
// with replacements drawn from the proof itself and a few stock formulas.
ProofInput mutant_of(const ProofInput& original, std::mt19937& random) {
  // The copy comes before the pointers are collected, so that the edits land in the copy and the
  // original remains the reference.
  ProofInput input = original;
  std::vector<Line*> lines;
  std::vector<Block*> blocks;
  collect_entries(input.root, lines, blocks);
  std::vector<Citation> citations;
  std::vector<std::string> block_ids;
  std::vector<std::string> step_ids;
  // No valid proof declares pz, so drawing it can leave lines speaking of an object that is not in
  // scope.
  std::vector<std::string> parameter_ids{"pu", "pe", "pz"};
  // Includes formulas about the local objects pu and pe, which are the ones an unsound kernel
  // might let out of their block.
  std::vector<Formula> formulas{A(), B(), falsity(), truth(), P(c()), P(param("pu")), P(param("pe")),
                                forall("x", P(var("x"))), exists("x", P(var("x")))};
  for (const auto& [key, premise] : input.premises) {
    citations.push_back(premise_ref(key));
    formulas.push_back(premise);
  }
  if (input.goal) formulas.push_back(*input.goal);
  // The root is among these blocks, so the pools also offer its id for a discharge and its missing
  // assumption as a citation.
  for (const Block* block : blocks) {
    block_ids.push_back(block->id);
    citations.push_back(assumption_ref(block->id));
    if (block->assumption) formulas.push_back(*block->assumption);
  }
  // Every line goes into the pool, including later ones, those of closed blocks and the line to be
  // changed, which may thus end up citing itself.
  for (const Line* line : lines) {
    step_ids.push_back(line->id);
    citations.push_back(step_ref(line->id));
    if (line->formula) formulas.push_back(*line->formula);
  }
  // Draws from the real list of rules, so a swapped rule is refused for not fitting and not for
  // being unknown.
  std::vector<std::string> rules;
  for (const ClassicalRule& rule : logic_classical_rules()) rules.emplace_back(rule.id);

  // Each valid proof has at least its goal line, so there is something to pick.
  Line& line = *pick(random, lines);
  // Six equally likely kinds of change. Several may do nothing, for example when the line has no
  // citations, and the caller draws again in that case.
  switch (std::uniform_int_distribution<int>(0, 5)(random)) {
    case 0:
      if (!line.citations.empty()) {
        line.citations[std::uniform_int_distribution<std::size_t>(0, line.citations.size() - 1)(random)] =
            pick(random, citations);
      }
      break;
    case 1:
      line.rule = pick(random, rules);
      break;
    case 2:
      // Three times in four the line's own formula changes. The rest is split evenly between the
      // goal and a premise, or goes wholly to the goal when there are no premises. These two
      // change the argument itself and not just its derivation.
      if (random() % 4 != 0) {
        line.formula = pick(random, formulas);
      } else if (random() % 2 == 0 || input.premises.empty()) {
        input.goal = pick(random, formulas);
      } else {
        // A map has no access by index, so the iterator is advanced; the branch above has already
        // dealt with an empty map.
        std::next(input.premises.begin(), static_cast<std::ptrdiff_t>(random() % input.premises.size()))->second =
            pick(random, formulas);
      }
      break;
    case 3: {
      // Blocks without an assumption are left out, since giving them one would merely break the
      // rule on kinds.
      std::vector<Block*> assuming;
      for (Block* block : blocks) {
        if (block->assumption) assuming.push_back(block);
      }
      if (!assuming.empty()) pick(random, assuming)->assumption = pick(random, formulas);
      break;
    }
    case 4:
      if (!line.subproofs.empty()) {
        Subproof& subproof =
            line.subproofs[std::uniform_int_distribution<std::size_t>(0, line.subproofs.size() - 1)(random)];
        // Changes the block or its concluding line but not both, so the pair usually no longer
        // belongs together.
        if (random() % 2 == 0) {
          subproof.block_id = pick(random, block_ids);
        } else {
          subproof.conclusion_step_id = pick(random, step_ids);
        }
      }
      break;
    default:
      // Each block's object flips its own coin and keeps its name. The formulas are not renamed
      // along with it, so a block may declare pz while its lines still speak of pu.
      for (Block* block : blocks) {
        if (block->parameter && random() % 2 == 0) block->parameter->id = pick(random, parameter_ids);
      }
      // Drawn apart from the block's new id, so the rule may name an object that the discharged
      // block does not have.
      if (line.arguments->contains("parameterId")) (*line.arguments)["parameterId"] = pick(random, parameter_ids);
      if (line.arguments->contains("term")) {
        (*line.arguments)["term"] = wire_write_logic_term_value(param(pick(random, parameter_ids)));
      }
      break;
  }
  return input;
}

// Looks for unsoundness without knowing where it might be: whatever survives a random change and
// is still called complete must follow semantically. The 25 valid proofs with 40 rounds each give
// 1000 mutants.
TEST(LogicProofKernel, EveryMutantCalledCompleteIsConfirmedByTheModels) {
  // A fixed seed makes a failure repeatable with the same standard library. The engine's numbers
  // are standardised but the distributions are not, so another library may produce other mutants.
  std::mt19937 random(53);
  std::size_t complete = 0;
  std::size_t refused = 0;
  for (const ValidProof& row : valid_proofs()) {
    for (int round = 0; round < 40; ++round) {
      // Each mutant starts from the valid row and not from the previous mutant, which keeps it
      // close to a sound proof, where a subtle error is more likely to slip through. An unchanged
      // copy would test nothing and is drawn again.
      ProofInput mutant = mutant_of(row.input, random);
      while (mutant == row.input) mutant = mutant_of(row.input, random);
      auto result = check(mutant);
      // A fault of the whole call counts as a refusal just like an outcome short of complete.
      if (!result || result->outcome != "complete") {
        ++refused;
        continue;
      }
      ++complete;
      SCOPED_TRACE(std::string(row.rule) + " mutant " + std::to_string(round));
      // Judges the mutant's own premises and goal, since the change may have touched them; the
      // row's original argument would be the wrong one to ask about.
      EXPECT_TRUE(entailed(mutant));
    }
  }
  // Both sides are met: some mutants still prove their goal, many do not.
  EXPECT_GT(complete, 0u);
  // Guards against an idle test: if all mutants completed, the changes would not be reaching the
  // rules at all.
  EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace kelvra::core::logic::proof_kernel_test
