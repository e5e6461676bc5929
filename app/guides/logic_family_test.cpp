/*
 * Exercises the classical logic guide family through its public calls, on one small captured proof
 * built in memory. The helpers form a chain: a signature feeds a proof input, that input is
 * written into an anchor's snapshot, and cases bound against the anchor are handed to the step
 * evaluator. Tests then read the resulting cards, evidence and diagnostics as JSON. The family
 * object is constant and shared, while the work count lives in a computation object that the
 * helpers create anew per call, so a test that wants to reach the limit builds its own. Expected
 * engine errors are obtained by calling the reader or the truth table directly, so their wording
 * is not repeated here.
 */
#include "app/guides/logic_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/member.h"
#include "core/logic/formula_reader.h"
#include "core/logic/testing/formula_builders.h"
#include "core/logic/testing/proof_builders.h"
#include "core/logic/truth_table.h"
#include "core/wire/logic_json.h"
#include "core/wire/proof_json.h"

namespace kelvra::app::logic_family_test {
namespace {

using nlohmann::json;
using namespace core::logic;
using namespace core::logic::testing;

const LogicGuideFamily kFamily;
const json kProofRef = {{"proofId", "proof"}, {"versionId", "proof@1"}};

// A, B: propositions; P: a unary predicate; c: a constant.
std::vector<Symbol> signature() {
  // One symbol of each kind the tests need: nullary predicates for propositional cases, a unary
  // one that takes a case out of the truth table's reach, and a constant that an interpretation
  // has to map.
  return {predicate_symbol("s:A", "A", 0), predicate_symbol("s:B", "B", 0), predicate_symbol("s:P", "P", 1),
          constant_symbol("s:c", "c")};
}

// A, A → B, ∀x P(x) ⊢ B, with line l1 (A, from its premise) and an
// arbitrary object a whose block derives P(a) in line l2.
ProofInput captured_input() {
  // The same parameter serves as the argument of P in line l2 and as the "term" of its
  // forall_elim. Its id par-a must match the one the block declares, because later proposals refer
  // to the object by that id and by its written name "a".
  const Term a = param("par-a");
  // Line l1 gives A and pAB gives A → B, but no line derives B. That gap is what the modus ponens
  // proposal fills, and block b1 ending in P(a) is what the generalisation proposal cites.
  return proof_input(
      signature(),
      {{"pA", atom("s:A")}, {"pAB", implies(atom("s:A"), atom("s:B"))}, {"pAll", forall("cap:b0", pred("s:P", {var("cap:b0")}), "x")}},
      atom("s:B"),
      {line("l1", atom("s:A"), "premise", {premise_ref("pA")}),
       arbitrary_block("b1", ProofParameter{"par-a", "a"},
                       {line("l2", pred("s:P", {a}), "forall_elim", {premise_ref("pAll")}, {},
                             json{{"term", core::wire_write_logic_term_value(a)}})})},
      std::nullopt);
}

GuideAnchor captured_anchor() {
  GuideAnchor anchor;
  anchor.profile = kFamily.profile_id();
  anchor.math_revision_id = "proof@1";
  // The "proof" entry is carried by the anchor but does not reappear in a bound case, whose
  // snapshot is compared whole and holds context, kernel, proofRef and values.
  anchor.snapshot = {{"context", {{"id", "ctx"}}},
                     {"kernel", core::wire_write_proof_input_value(captured_input())},
                     {"proof", {{"id", "proof@1"}}},
                     {"proofRef", kProofRef}};
  return anchor;
}

// A new computation for each call keeps the work counted for one binding from adding to the next.
// The case id matters: it becomes the label and the prefix of binder ids.
Result<GuideCase> bind_values(const std::string& id, const json& values) {
  GuideComputation computation([] { return false; });
  return kFamily.bind_case(captured_anchor(), CaseProposal{id, values}, computation);
}

// Uses EXPECT and falls back to an empty input because a fatal ASSERT can't be used in a function
// that returns a value.
ProofInput kernel_of(const GuideCase& guide_case) {
  auto input = core::wire_read_proof_input_value((*guide_case.snapshot)["kernel"]);
  EXPECT_TRUE(input.has_value());
  return input ? *input : ProofInput{};
}

// Interpretations over the signature: `with_p` decides whether P is given.
json interpretation(bool with_p, bool a_holds = true) {
  // A predicate's extension is the list of argument tuples it holds for. A nullary predicate has
  // just the empty tuple to offer, so A true is [[]] and A false is [], which is also how B is
  // made false.
  json predicates = {{"s:A", a_holds ? json::array({json::array()}) : json::array()}, {"s:B", json::array()}};
  // P holds of domain element 0. Leaving the key out is different from giving an empty list: the
  // first is a missing interpretation, the second says P holds of nothing.
  if (with_p) predicates["s:P"] = json::array({json::array({0})});
  // Constants map to positions in the domain, and with the single element "o" the position for c
  // is 0.
  return {{"domain", {"o"}}, {"constants", {{"s:c", 0}}}, {"variables", json::object()},
          {"predicates", predicates}, {"functions", json::object()}};
}

// The cases the step tests share: the captured argument; "prop" A, A → B ⊢ B;
// "refuted" B ⊢ A; "noGoal" A without a goal; "open" ⊢ B;
// "model" with an interpretation of its own.
std::vector<GuideCase> shared_cases() {
  // Cases that name no goal keep the captured goal B, so "prop" and "open" are still arguments for
  // B. "noGoal" has to write null to be rid of it.
  const std::vector<std::pair<std::string, json>> proposals{
      {"current", json::object()},
      {"prop", {{"premises", {"A", "A → B"}}}},
      {"refuted", {{"premises", {"B"}}, {"goal", "A"}}},
      {"noGoal", {{"premises", {"A"}}, {"goal", nullptr}}},
      {"open", {{"premises", json::array()}}},
      {"model", {{"premises", {"A"}}, {"interpretation", interpretation(true, false)}}},
  };
  std::vector<GuideCase> cases;
  for (const auto& [id, values] : proposals) {
    auto bound = bind_values(id, values);
    // The message is streamed with a guard because error() may be read just when binding failed. A
    // case that fails is left out of the list, so a later step naming it would report it as
    // unknown.
    EXPECT_TRUE(bound) << id << ": " << (bound ? "" : bound.error().message);
    if (bound) cases.push_back(std::move(*bound));
  }
  return cases;
}

// The cases are bound with computations of their own, so the step starts with its whole work
// allowance. The step id "step1" shows up again in the id of a proposed line's check.
GuideStep evaluate(const std::string& rule, std::vector<std::string> case_ids, json arguments = json::object()) {
  GuideComputation computation([] { return false; });
  const StepProposal step{"step1", "A step", "Why.", Operation{rule, 1, std::move(case_ids), std::move(arguments)}};
  return kFamily.evaluate_case(step, shared_cases(), computation, [] { return false; });
}

TEST(LogicFamily, TheProfileItsDefinitionsAndItsOperations) {
  EXPECT_EQ(kFamily.profile_id(), (ProfileId{"logic-classical-v1", 1}));
  // The registry lookup must lead to this family, or a plan for the profile would not reach the
  // operations tested below.
  auto registered = guide_family_for_profile(ProfileId{"logic-classical-v1", 1});
  ASSERT_TRUE(registered);
  EXPECT_EQ((*registered)->profile_id(), kFamily.profile_id());
  const json format = kFamily.guide_format();
  EXPECT_EQ(format["checkerVersion"], 1);
  EXPECT_EQ(format["guideCaseFields"], (json{"premises", "goal", "interpretation"}));

  struct Case {
    std::string rule;
    std::uint32_t version;
    bool accepted;
  };
  const std::vector<Case> cases{{"describe", 1, true},       {"truth_table", 1, true},  {"propose_step", 1, true},
                                {"evaluate_model", 1, true}, {"find_countermodel", 1, true},
                                {"truth_table", 2, false},   {"solve", 1, false},       {"Describe", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule + " v" + std::to_string(c.version));
    GuidePlan plan;
    // The first step is valid in every row, so a refusal has to come from the second one. A check
    // that looked at the first step alone would fail here.
    plan.steps = {StepProposal{"s0", "t", "", Operation{"describe", 1, {"current"}, json::object()}},
                  StepProposal{"s1", "t", "", Operation{c.rule, c.version, {"current"}, json::object()}}};
    auto checked = kFamily.check_operations(plan);
    EXPECT_EQ(checked.has_value(), c.accepted);
    if (!checked) {
      EXPECT_EQ(checked.error().code, "invalid_guide_format");
      EXPECT_EQ(checked.error().message, "Use a registered logic guide operation.");
    }
  }
  // A plan without steps breaks no rule and is accepted.
  EXPECT_TRUE(kFamily.check_operations(GuidePlan{}));

  // Default arguments are enough, since the refusal does not depend on the case or the
  // application.
  auto applied = kFamily.apply_case(GuidedCaseApplication{}, GuideCase{});
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().code, "invalid_guide_format");
  EXPECT_EQ(applied.error().message, "Apply a logical case through the versioned argument review.");
}

TEST(LogicFamily, ACaseReplacesPremisesAndGoalOnACopyOfTheCapturedInput) {
  auto current = bind_values("current", json::object());
  ASSERT_TRUE(current) << current.error().message;
  EXPECT_EQ(current->label, "Captured argument");
  EXPECT_EQ(current->snapshot, (json{{"context", {{"id", "ctx"}}},
                                     {"kernel", core::wire_write_proof_input_value(captured_input())},
                                     {"proofRef", kProofRef},
                                     {"values", json::object()}}));

  const ProofInput captured = captured_input();
  // A premises value that is text and not a list replaces nothing, so the kernel stays equal to
  // the captured one. The interpretation likewise leaves the kernel alone and is kept under
  // values.
  auto kept = bind_values("X", {{"premises", "p"}, {"interpretation", interpretation(true)}});
  ASSERT_TRUE(kept) << kept.error().message;
  EXPECT_EQ(kept->label, "X");
  EXPECT_EQ(kernel_of(*kept), captured);
  EXPECT_EQ((*kept->snapshot)["values"]["interpretation"], interpretation(true));

  // An empty list is a real replacement: it removes the premises, where an absent key would keep
  // them. The goal, not named here, stays.
  auto emptied = bind_values("X", {{"premises", json::array()}});
  ASSERT_TRUE(emptied);
  EXPECT_TRUE(kernel_of(*emptied).premises.empty());
  EXPECT_EQ(kernel_of(*emptied).goal, captured.goal);

  // Each formula gets binder ids of its own case and position.
  auto replaced = bind_values("X", {{"premises", {"∀x P(x)", "B"}}, {"goal", "∃y P(y)"}});
  ASSERT_TRUE(replaced) << replaced.error().message;
  const ProofInput input = kernel_of(*replaced);
  // New premises are keyed by position and the captured keys are gone. For case X, the first
  // binder of premise 0 is X:0:b0 and that of the goal is X:goal:b0, so bound variables of
  // different formulas can't collide.
  EXPECT_EQ(input.premises, (std::map<std::string, Formula>{{"case:0", forall("X:0:b0", pred("s:P", {var("X:0:b0")}), "x")},
                                                           {"case:1", atom("s:B")}}));
  EXPECT_EQ(input.goal, exists("X:goal:b0", pred("s:P", {var("X:goal:b0")}), "y"));
  // The proof tree is kept as captured even though its lines cite pA and pAll, which the new
  // premises no longer contain.
  EXPECT_EQ(input.root, captured.root);

  // Null removes the goal, whereas leaving the key out keeps the captured one.
  auto no_goal = bind_values("X", {{"goal", nullptr}});
  ASSERT_TRUE(no_goal);
  EXPECT_EQ(kernel_of(*no_goal).goal, std::nullopt);
  EXPECT_EQ(kernel_of(*no_goal).premises, captured.premises);
}

TEST(LogicFamily, ACaseThatDoesNotFitTheArgumentIsRefused) {
  // Reading the same text directly yields the reader's own error, which the case must pass on
  // unchanged. The table below takes its code and message from here.
  auto unread = logic_read_formula("P(", signature(), {}, "X:goal");
  ASSERT_FALSE(unread);
  json many = json::array();
  // One more than the limit of 16. Each entry is a readable formula, so the count is the sole
  // reason for refusal.
  for (int index = 0; index < 17; ++index) many.push_back("A");
  json missing_p = interpretation(false);

  struct Case {
    const char* name;
    json values;
    std::string code;
    std::string message;
  };
  const std::vector<Case> cases{
      {"values not an object", json::array(), "invalid_guide_format", "Case values must be an object."},
      {"another key", {{"signature", json::array()}}, "invalid_guide_format",
       "Logic cases change explicit premises, a goal or an interpretation."},
      {"17 premises", {{"premises", many}}, "invalid_guide_format", "Use at most 16 premises."},
      {"a premise not text", {{"premises", {"A", 1}}}, "invalid_guide_format", "Write a formula for each premise."},
      {"a goal not text", {{"goal", 3}}, "invalid_guide_format", "Write the goal formula."},
      {"a goal that does not read", {{"goal", "P("}}, unread.error().code, unread.error().message},
      {"an interpretation missing P", {{"interpretation", missing_p}}, "needs_interpretation",
       "Supply an interpretation for every declared symbol. An empty predicate extension must be explicit."},
      {"an interpretation that does not read", {{"interpretation", 5}}, "invalid_data",
       "The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bound = bind_values("X", c.values);
    ASSERT_FALSE(bound);
    EXPECT_EQ(bound.error().code, c.code);
    EXPECT_EQ(bound.error().message, c.message);
  }

  // Even a case that changes nothing needs a captured input that can be read, since the copy
  // starts from it.
  GuideComputation computation([] { return false; });
  GuideAnchor unreadable = captured_anchor();
  (*unreadable.snapshot)["kernel"] = {{"premises", 1}};
  auto broken = kFamily.bind_case(unreadable, CaseProposal{"current", json::object()}, computation);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, "invalid_data");

  // The 32nd unit of work of a check is done, the 33rd is not.
  computation.work_count = 31;
  // Setting the count to 31 overrides whatever the failed binding above used. Both calls below
  // share this computation with identical input, so the second can fail just because the first
  // took the last unit.
  EXPECT_TRUE(kFamily.bind_case(captured_anchor(), CaseProposal{"current", json::object()}, computation));
  auto over = kFamily.bind_case(captured_anchor(), CaseProposal{"current", json::object()}, computation);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "guide_computation_limit");
}

TEST(LogicFamily, EachOperationRunsItsEngineOnEveryCaseItNames) {
  // The unknown id comes first on purpose: "current" still gets its card, which shows that a
  // failure does not end the loop, yet the step as a whole becomes unavailable.
  const GuideStep described = evaluate("describe", {"ghost", "current"});
  EXPECT_EQ(described.lens, "working");
  EXPECT_EQ(described.status, "unavailable");
  ASSERT_TRUE(described.diagnostic);
  EXPECT_EQ(described.diagnostic->message, "Unknown logical case.");
  ASSERT_EQ(described.cards.size(), 1u);
  const MathCard& meaning = described.cards[0];
  EXPECT_EQ(meaning.label, "Captured argument");
  // Describing proves nothing, so the card, and a step whose cases all succeed, carry
  // "explanation" and not "passed".
  EXPECT_EQ(meaning.status, "explanation");
  EXPECT_EQ(meaning.text, "Interpret the symbols and dependencies.");
  EXPECT_EQ(meaning.latex, std::nullopt);
  EXPECT_TRUE(meaning.prerequisites.empty());
  EXPECT_EQ((*meaning.evidence)["kind"], "logicMeaning");
  EXPECT_EQ((*meaning.evidence)["goal"], core::wire_write_formula_value(atom("s:B")));
  EXPECT_EQ((*meaning.evidence)["premises"]["pAB"], core::wire_write_formula_value(implies(atom("s:A"), atom("s:B"))));
  EXPECT_EQ((*meaning.evidence)["signature"].size(), 4u);
  EXPECT_EQ(evaluate("describe", {"current", "open"}).status, "explanation");

  // The captured argument is not propositional: the table fails for it
  // alone, in the engine's words, and a refuted table is still a table.
  core::VisitBudget budget = core::start_visit_budget();
  // Runs the engine on the captured argument itself to learn which error code the step should hand
  // on. The premises are a std::map, so they are passed in key order.
  const ProofInput captured = captured_input();
  std::vector<Formula> premises;
  for (const auto& [key, formula] : captured.premises) premises.push_back(formula);
  auto direct = logic_truth_table(premises, captured.goal, captured.signature, budget);
  ASSERT_FALSE(direct);
  // The failing case sits in the middle, so the cards on both sides of it must survive and close
  // up: index 1 is "refuted", not "current".
  const GuideStep table = evaluate("truth_table", {"prop", "current", "refuted"});
  EXPECT_EQ(table.lens, "truth");
  EXPECT_EQ(table.status, "unavailable");
  ASSERT_TRUE(table.diagnostic);
  EXPECT_EQ(table.diagnostic->code, direct.error().code);
  ASSERT_EQ(table.cards.size(), 2u);
  // A, A → B ⊢ B holds in every assignment. B ⊢ A fails with B true and A false. Both cards are
  // "passed" below, because the status says the table was completed and the outcome says what it
  // showed.
  EXPECT_EQ((*table.cards[0].evidence)["outcome"], "established");
  EXPECT_EQ((*table.cards[1].evidence)["outcome"], "refuted");
  for (const MathCard& card : table.cards) {
    EXPECT_EQ(card.status, "passed");
    EXPECT_EQ(card.text, "Exhaustive propositional assignments.");
  }
  EXPECT_EQ(evaluate("truth_table", {"prop", "refuted"}).status, "passed");

  const GuideStep search = evaluate("find_countermodel", {"open", "noGoal", "prop"});
  EXPECT_EQ(search.lens, "models");
  EXPECT_EQ(search.status, "unavailable");
  ASSERT_TRUE(search.diagnostic);
  EXPECT_EQ(search.diagnostic->message, "This case needs a goal.");
  ASSERT_EQ(search.cards.size(), 2u);
  // Rebuilds the count from the evidence, so the text is checked for agreement with it without
  // fixing how many interpretations the search tries.
  const auto examined = [](const MathCard& card) {
    return std::to_string((*card.evidence)["attemptedInterpretations"].get<std::uint64_t>()) +
           " interpretations examined.";
  };
  // ⊢ B has a countermodel as soon as B is false, so the search succeeds. The argument in "prop"
  // is valid, so none can be found; a bounded search that finds nothing settles nothing, hence
  // "unavailable" although there is a card.
  EXPECT_EQ(search.cards[0].status, "passed");
  EXPECT_EQ(search.cards[0].text, "countermodel; " + examined(search.cards[0]));
  EXPECT_EQ(search.cards[1].status, "unavailable");
  EXPECT_EQ(search.cards[1].text, "no_countermodel_within_bounds; " + examined(search.cards[1]));
  // Without a goal a truth table still has premises to evaluate, unlike the countermodel search
  // above, which refuses the case.
  EXPECT_EQ((*evaluate("truth_table", {"noGoal"}).cards.at(0).evidence)["outcome"], "evaluated");

  // A case's own interpretation comes before the step's.
  const GuideStep models = evaluate("evaluate_model", {"prop", "model"}, {{"interpretation", interpretation(true)}});
  EXPECT_EQ(models.status, "passed");
  ASSERT_EQ(models.cards.size(), 2u);
  EXPECT_EQ(models.cards[0].text, "Truth in this finite interpretation.");
  // "prop" has no interpretation and takes the step's, with A true and B false: A gives true and A
  // → B gives false. "model" brings its own with A false, so its premise A gives false; with the
  // step's it would have given true.
  EXPECT_EQ((*models.cards[0].evidence)["premises"], (json{true, false}));
  EXPECT_EQ((*models.cards[1].evidence)["premises"], (json{false}));
  const GuideStep unmodelled = evaluate("evaluate_model", {"prop"});
  ASSERT_TRUE(unmodelled.diagnostic);
  EXPECT_EQ(unmodelled.diagnostic->message, "Supply a complete interpretation.");

  // With no cases nothing can fail, so the step passes without cards.
  const GuideStep nothing = evaluate("find_countermodel", {});
  EXPECT_EQ(nothing.status, "passed");
  EXPECT_TRUE(nothing.cards.empty());
  // Evaluation refuses an unknown operation by itself and does not rely on the plan having been
  // checked first.
  const GuideStep unknown = evaluate("guess", {"current"});
  ASSERT_TRUE(unknown.diagnostic);
  EXPECT_EQ(unknown.diagnostic->message, "Unknown logic guide operation.");

  GuideComputation computation([] { return false; });
  // Leaves one unit of work for two cases. The first uses it and keeps its card; the second meets
  // the limit, which becomes the step's diagnostic.
  computation.work_count = 31;
  const StepProposal step{"step1", "Both", "", Operation{"describe", 1, {"current", "prop"}, json::object()}};
  const GuideStep limited = kFamily.evaluate_case(step, shared_cases(), computation, [] { return false; });
  EXPECT_EQ(limited.cards.size(), 1u);
  ASSERT_TRUE(limited.diagnostic);
  EXPECT_EQ(limited.diagnostic->code, "guide_computation_limit");
}

// The premise's key in the captured argument, such as pAB, goes into versionId.
json premise_cited(const char* key) {
  return {{"kind", "premise"}, {"itemRef", {{"itemId", "item"}, {"versionId", key}}}};
}
json step_cited(const char* id) { return {{"kind", "step"}, {"stepId", id}}; }

// Builds a proposed line in the JSON form a step's arguments take. "root" names the outermost
// scope and "b1" the block of the arbitrary object.
json proposal(const char* block, const char* conclusion, const char* rule, json citations,
              json arguments = json::object(), json subproofs = json::array()) {
  return {{"blockId", block},
          {"conclusion", conclusion},
          {"rule", {{"profile", "logic-classical-v1"}, {"id", rule}, {"version", 1}}},
          {"citations", std::move(citations)},
          {"arguments", std::move(arguments)},
          {"subproofs", std::move(subproofs)}};
}

TEST(LogicFamily, AProposedLineIsCheckedInItsScopeOfTheCapturedProof) {
  // Cites block b1 through its last line l2, which is P(a). Generalising over par-a then gives ∀y
  // P(y).
  const json subproof = json::array({{{"blockId", "b1"}, {"conclusionStepId", "l2"}}});
  struct Case {
    const char* name;
    json arguments;
    bool established;
  };
  // implies_elim takes the implication first and its antecedent second: pAB is A → B and l1 is A,
  // which gives B. Swapping the two is a well-formed proposal that the checker turns down.
  const std::vector<Case> cases{
      {"modus ponens", proposal("root", "B", "implies_elim", {premise_cited("pAB"), step_cited("l1")}), true},
      {"its citations swapped", proposal("root", "B", "implies_elim", {step_cited("l1"), premise_cited("pAB")}),
       false},
      // The object a is in scope inside its block, and the term is text.
      {"an instance inside the block", proposal("b1", "P(a)", "forall_elim", {premise_cited("pAll")}, {{"term", "a"}}),
       true},
      // The binder id is the conclusion's, whatever the proposal says.
      {"a generalisation",
       proposal("root", "∀y P(y)", "forall_intro", json::array(), {{"parameterId", "par-a"}, {"binderId", "wrong"}},
                subproof),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GuideStep step = evaluate("propose_step", {"current"}, c.arguments);
    EXPECT_EQ(step.lens, "working");
    // The diagnostic is dereferenced only if the assertion fails, which is exactly when there is
    // one.
    ASSERT_FALSE(step.diagnostic) << step.diagnostic->message;
    ASSERT_EQ(step.cards.size(), 1u);
    const MathCard& card = step.cards[0];
    EXPECT_EQ((*card.evidence)["kind"], "logicProposal");
    // The evidence keeps the proposal as it was given, including the binder id "wrong" that the
    // check itself does not use.
    EXPECT_EQ((*card.evidence)["action"], c.arguments);
    EXPECT_EQ((*card.evidence)["proofRef"], kProofRef);
    EXPECT_EQ((*card.evidence)["check"]["stepId"], "proposal:step1");
    if (c.established) {
      EXPECT_EQ(card.status, "passed");
      EXPECT_EQ(step.status, "passed");
      EXPECT_EQ((*card.evidence)["check"]["outcome"], "established");
      EXPECT_EQ(card.text, "Proposed rule application checks against the captured proof.");
    } else {
      // A line the checker rejects still makes a card, with the reason as its text and no step
      // diagnostic. Proposals that can't be read as a line, tested below, make no card.
      EXPECT_EQ(card.status, "unavailable");
      EXPECT_EQ(step.status, "unavailable");
      EXPECT_EQ(card.text, (*card.evidence)["check"]["diagnostic"]["message"]);
    }
  }
}

TEST(LogicFamily, AProposedLineMustNameItsScopeFormulaCitationsAndProfile) {
  // This is the modus ponens line accepted in the previous test, so each row below is refused for
  // the part it changes.
  const json good = proposal("root", "B", "implies_elim", {premise_cited("pAB"), step_cited("l1")});
  // Changes one key on a copy, so rows do not affect each other. It can set a key but not drop
  // one, which is why the row without a conclusion is built separately.
  const auto with = [&](const char* key, json value) {
    json changed = good;
    changed[key] = std::move(value);
    return changed;
  };
  json without_conclusion = good;
  without_conclusion.erase("conclusion");
  struct Case {
    const char* name;
    json arguments;
    const char* code;
    const char* message;
  };
  const std::vector<Case> cases{
      {"a scope that is no text", with("blockId", 3), "invalid_guide_format", "Choose an existing proof scope."},
      {"an unknown scope", with("blockId", "nowhere"), "invalid_guide_format",
       "This scope is absent from the captured proof."},
      {"no conclusion", without_conclusion, "invalid_guide_format", "Write a proposed conclusion."},
      {"citations not a list", with("citations", "l1"), "invalid_guide_format", "Supply reviewed citations."},
      {"a premise without its version", with("citations", {{{"kind", "premise"}, {"itemRef", {{"itemId", "i"}}}}}),
       "invalid_guide_format", "Cite an exact premise version."},
      {"another profile", with("rule", {{"profile", "logic-intuitionistic-v1"}, {"id", "implies_elim"}}),
       "invalid_guide_format", "Use the captured classical logic profile."},
      {"arguments not an object", with("arguments", "term"), "invalid_data",
       "The notebook command or stored record is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GuideStep step = evaluate("propose_step", {"current"}, c.arguments);
    // Checked ahead of the diagnostic's presence, and not fatal, so a row that wrongly produced a
    // card still reports its status too.
    EXPECT_TRUE(step.cards.empty());
    EXPECT_EQ(step.status, "unavailable");
    ASSERT_TRUE(step.diagnostic);
    EXPECT_EQ(step.diagnostic->code, c.code);
    EXPECT_EQ(step.diagnostic->message, c.message);
  }
}

}  // namespace
}  // namespace kelvra::app::logic_family_test
