/*
 * Checks model copies and sampling lists on small models whose masses can be worked out by hand.
 * The copy tests run a whole derivation through copy_of and compare the JSON answer or the error's
 * text, so ids, order and wording are all pinned. The sampling tests prepare a model themselves
 * and pass a step to probability_scan_outcomes. Limits are tried on both sides: the largest size
 * that is answered and the first that is refused.
 */
#include "core/probability/copies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/format.h"
#include "core/probability/limits.h"
#include "core/probability/model.h"
#include "core/probability/specification_json.h"
#include "core/probability/testing/event_models.h"
#include "core/probability/walk.h"

namespace kelvra::core::probability_copies_test {
namespace {

using nlohmann::json;
using test_support::probability_answer_text;
using test_support::probability_event_die_statuses;
using test_support::probability_event_die_text;
using test_support::probability_draw_text;
using test_support::probability_exact_statuses;
using test_support::probability_indexed_text;
using test_support::probability_specification_of;

MathOutcome<json> copy_of(const ProbabilitySpecification& specification, const json& statuses, std::string_view mode,
                          const json& given, std::string_view prefix = "c") {
  // Each call gets a fresh budget, so the work of one derivation can't use up that of the next.
  ComputationBudget budget = start_computation_budget();
  return derive_probability_copy(specification, statuses, mode, given, prefix, budget);
}

// Written in the form print_json_value gives, with no spaces and memberId before poolId, because
// the tests compare text.
std::string member_text(char id) { return R"({"memberId":")" + std::string(1, id) + R"(","poolId":"urn"})"; }

std::string group_text(std::string_view members) {
  std::string text = "[";
  // A text longer than the opening bracket already holds a member, so a comma comes first from the
  // second member on.
  for (char id : members) text += (text.size() > 1 ? "," : "") + member_text(id);
  return text + "]";
}

TEST(ProbabilityCopy, ConditionedKeepsEachRetainedOutcomeAsAnAtom) {
  const ProbabilitySpecification die = probability_specification_of(probability_event_die_text());
  json statuses = probability_event_die_statuses();
  // An input the model doesn't declare; the comparison of all the values below shows that it is
  // dropped from the answer.
  statuses["unused"] = {{"status", "exact"}, {"value", "9"}};
  // The condition is given by event id. It retains 2, 4 and 6, which become atoms 0, 1 and 2.
  auto answer = copy_of(die, statuses, "conditioned", "even");
  ASSERT_TRUE(answer) << probability_answer_text(answer);
  const json& specification = (*answer)["specification"];
  EXPECT_EQ(specification["name"], "Fair die \u00B7 conditioned");
  // The new space is plain atoms, so no parameters of the old model come along.
  EXPECT_EQ(specification["parameters"], json::array());
  EXPECT_EQ(print_json_value(specification["space"]),
            R"({"kind":"atoms","outcomes":[{"id":"c-atom-0","label":"Retained outcome 1"},)"
            R"({"id":"c-atom-1","label":"Retained outcome 2"},{"id":"c-atom-2","label":"Retained outcome 3"}]})");
  EXPECT_EQ(print_json_value(specification["law"]["entries"][2]),
            R"({"inputId":"c-weight-2","outcome":{"id":"c-atom-2","kind":"atom"}})");
  // Every event and variable is carried, as outcome sets and value tables.
  EXPECT_EQ(print_json_value(specification["events"][1]),
            R"({"expression":{"keys":[{"id":"c-atom-0","kind":"atom"}],"kind":"outcomes"},"id":"low","name":"Low"})");
  EXPECT_EQ(print_json_value(specification["events"][3]["expression"]["keys"]),
            R"([{"id":"c-atom-2","kind":"atom"}])");
  // The id names variable 0 and entry 1, whose value, 4, is found among the values below.
  EXPECT_EQ(specification["variables"][0]["definition"]["entries"][1]["inputId"], "c-value-0-1");
  // Only the new identities remain among the values.
  EXPECT_EQ(print_json_value((*answer)["values"]),
            R"({"c-value-0-0":{"status":"exact","value":"2"},"c-value-0-1":{"status":"exact","value":"4"},)"
            R"("c-value-0-2":{"status":"exact","value":"6"},"c-weight-0":{"status":"exact","value":"1/3"},)"
            R"("c-weight-1":{"status":"exact","value":"1/3"},"c-weight-2":{"status":"exact","value":"1/3"}})");
  EXPECT_EQ(print_json_value((*answer)["mapping"]["atoms"][0]),
            R"({"original":{"id":"2","kind":"atom"},"outcome":{"id":"c-atom-0","kind":"atom"}})");
  EXPECT_EQ((*answer)["mapping"]["rule"], "conditioned");
  // The event id given comes back as the event's own expression, so the mapping can be read
  // without the old model's list of events.
  EXPECT_EQ((*answer)["mapping"]["given"]["kind"], "outcomes");
  EXPECT_EQ((*answer)["omittedEvents"], json::array());
  EXPECT_EQ((*answer)["omittedVariables"], json::array());
}

TEST(ProbabilityCopy, ConditionedWholeSpaceKeepsZeroMassOutcomesUpTo256) {
  const ProbabilitySpecification weighted = probability_specification_of(
      R"({"kind":"probabilityInvestigation","name":"Weighted","experiment":"","parameters":[],
        "space":{"kind":"atoms","outcomes":[{"id":"a","label":"A"},{"id":"b","label":"B"}]},
        "law":{"kind":"relativeWeights","entries":[{"outcome":{"id":"a","kind":"atom"},"inputId":"wa"},
          {"outcome":{"id":"b","kind":"atom"},"inputId":"wb"}]},"events":[],"variables":[]})");
  // Null conditions on the whole space. The weights 0 and 3 add up to 3, so the masses are 0 and
  // 1, and "a" stays as an atom of weight 0 instead of being dropped.
  auto answer = copy_of(weighted, probability_exact_statuses({{"wa", "0"}, {"wb", "3"}}), "conditioned", nullptr);
  ASSERT_TRUE(answer) << probability_answer_text(answer);
  EXPECT_EQ(print_json_value((*answer)["values"]),
            R"({"c-weight-0":{"status":"exact","value":"0"},"c-weight-1":{"status":"exact","value":"1"}})");
  EXPECT_EQ((*answer)["mapping"]["given"], json({{"kind", "whole"}}));

  // 256 retained outcomes are answered; with 257 the scan is refused at the last one.
  auto full = copy_of(probability_specification_of(probability_indexed_text(256)), json::object(), "conditioned",
                      nullptr);
  ASSERT_TRUE(full) << probability_answer_text(full);
  EXPECT_EQ((*full)["specification"]["space"]["outcomes"].size(), 256U);
  EXPECT_EQ(probability_answer_text(copy_of(probability_specification_of(probability_indexed_text(257)),
                                            json::object(), "conditioned", nullptr)),
            "copy_limit: Keep a conditioned model with at most 256 retained outcomes.");
}

TEST(ProbabilityCopy, GroupedDrawWeighsEachGroupByItsOrderings) {
  // Drawing 3 of 4 members in order gives 24 outcomes in 4 groups, listed as abc, abd, acd, bcd.
  // Entry 3 is therefore bcd.
  const ProbabilitySpecification draw = probability_specification_of(probability_draw_text(4, 3, "ordered"));
  auto answer = copy_of(draw, json::object(), "grouped", nullptr, "g");
  ASSERT_TRUE(answer) << probability_answer_text(answer);
  const json& specification = (*answer)["specification"];
  EXPECT_EQ(specification["name"], "Draw \u00B7 grouped");
  EXPECT_EQ(specification["space"]["specification"]["root"]["order"], "unordered");
  EXPECT_EQ(print_json_value(specification["law"]["entries"][3]["outcome"]), group_text("bcd"));
  // Each group stands for 6 of the 24 orderings, so it weighs 6/24 = 1/4.
  EXPECT_EQ((*answer)["values"]["g-weight-0"]["value"], "1/4");
  EXPECT_EQ((*answer)["values"]["g-weight-3"]["value"], "1/4");
  // "First is a" differs between the orderings of {a, b, c}; "Has a" does
  // not and becomes the groups holding a.
  EXPECT_EQ((*answer)["omittedEvents"], json::array({"First is a"}));
  ASSERT_EQ(specification["events"].size(), 1U);
  EXPECT_EQ(print_json_value(specification["events"][0]["expression"]["keys"]),
            "[" + group_text("abc") + "," + group_text("abd") + "," + group_text("acd") + "]");
  // The variable is 1 on {a, b, c} and 0 on {b, c, d}. It is carried because it doesn't depend on
  // the order within a group.
  EXPECT_EQ((*answer)["values"]["g-value-0-0"]["value"], "1");
  EXPECT_EQ((*answer)["values"]["g-value-0-3"]["value"], "0");
  // Just conditioned copies record which old outcome became which atom.
  EXPECT_EQ((*answer)["mapping"]["atoms"], json::array());

  // Under "Has a", {b, c, d} keeps its place with mass 0.
  auto conditioned = copy_of(draw, json::object(), "grouped", "hasA", "g");
  ASSERT_TRUE(conditioned) << probability_answer_text(conditioned);
  // 18 of the 24 orderings hold a, so the condition weighs 3/4. Each of them has the share 1/18,
  // and the 6 of one group add up to 1/3.
  EXPECT_EQ((*conditioned)["values"]["g-weight-0"]["value"], "1/3");
  EXPECT_EQ((*conditioned)["values"]["g-weight-3"]["value"], "0");
}

// A draw of one ticket from 256 groups into exactly 256 outcomes, the most
// a grouped model keeps; one ticket more is refused.
TEST(ProbabilityCopy, GroupedOutcomesAtTheirLimitAndOnePast) {
  // Gives a refusal as its text, so both the answered and the refused case compare as plain
  // strings.
  const auto grouped = [](std::size_t tickets) {
    auto answer = copy_of(probability_specification_of(probability_indexed_text(static_cast<int>(tickets))),
                          json::object(), "grouped", nullptr);
    return answer ? std::string("answered") : probability_answer_text(answer);
  };
  EXPECT_EQ(grouped(kProbabilityCopyOutcomeLimit), "answered");
  EXPECT_EQ(grouped(kProbabilityCopyOutcomeLimit + 1), "copy_limit: Keep a grouped model with at most 256 outcomes.");
}

TEST(ProbabilityCopy, RefusesWhatCannotBeCopied) {
  const ProbabilitySpecification die = probability_specification_of(probability_event_die_text());
  // An unordered draw has no first member.
  ProbabilitySpecification unordered = probability_specification_of(probability_draw_text(4, 2, "unordered"));
  // The draw's events are dropped because one of them asks for the first member; the model has to
  // be valid for the test to reach the refusal about order.
  unordered.events.clear();
  ProbabilitySpecification constrained = probability_specification_of(probability_draw_text(4, 2, "ordered"));
  auto& counting = std::get<space::Counting>(constrained.space).specification;
  // The old root is copied into the constraint before the assignment replaces it, so the draw ends
  // up one level down and is no longer the root.
  counting.root = choice::Constrained{
      "limited", counting.root,
      predicate::Occurrences{json::parse(member_text('a')), "le", size_ref::Literal{"1"}}};
  struct Case {
    ProbabilitySpecification specification;
    std::string mode;
    json given;
    std::string expected;
  };
  // An empty `expected` stands for a copy that must succeed. Drawing 2 of 23 gives 23 × 22 / 2 =
  // 253 groups, within the limit, while 2 of 24 gives 276. The bogus mode appears twice: with an
  // empty condition the mass is reported, with the whole space the mode is.
  const std::vector<Case> cases = {
      // The condition is weighed before the mode is looked at.
      {die, "bogus", json{{"kind", "empty"}},
       "undefined_conditioning: A conditional model needs positive retained mass."},
      {die, "bogus", nullptr, "invalid_probability: Choose grouped or conditioned model."},
      {die, "Grouped", nullptr, "invalid_probability: Choose grouped or conditioned model."},
      {die, "grouped", nullptr, "invalid_probability: Choose an ordered Counting draw."},
      {unordered, "grouped", nullptr,
       "invalid_probability: This model is already unordered."},
      {constrained, "grouped", nullptr, "invalid_probability: Choose an unconstrained ordered draw."},
      {probability_specification_of(probability_draw_text(23, 2, "ordered")), "grouped", nullptr, ""},
      {probability_specification_of(probability_draw_text(24, 2, "ordered")), "grouped", nullptr,
       "copy_limit: Keep a grouped model with at most 256 outcomes."},
      {die, "conditioned", "nothing", "invalid_probability: Choose a named event in this model."},
  };
  for (const Case& test : cases) {
    // The die's statuses go to each case, also to the draws, which don't use them.
    auto answer = copy_of(test.specification, probability_event_die_statuses(), test.mode, test.given);
    if (test.expected.empty()) {
      EXPECT_TRUE(answer) << probability_answer_text(answer);
    } else {
      // The mode and condition are added to the failure message because the cases run in one loop
      // and would otherwise look alike.
      EXPECT_EQ(probability_answer_text(answer), test.expected) << test.mode << " " << test.given.dump();
    }
  }
}

TEST(ProbabilityCopy, NameKeepsFortyFiveCharactersWithinTheNameLimit) {
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  std::string euros;
  // 42 characters are fewer than 45 but take 126 bytes, so the byte limit is what shortens this
  // name, not the character count.
  for (int index = 0; index < 42; ++index) euros += euro;
  auto repeated = [&](int count) {
    std::string text;
    for (int index = 0; index < count; ++index) text += euro;
    return text;
  };
  struct Case {
    std::string old_name;
    std::string mode;
    std::string expected;
  };
  // The shorter mode leaves more room: " · grouped" takes 11 bytes and leaves 117, exactly 39
  // three-byte characters, against 37 for "conditioned".
  const std::vector<Case> cases = {
      {std::string(60, 'n'), "conditioned", std::string(45, 'n') + " \u00B7 conditioned"},
      {"Short", "grouped", "Short \u00B7 grouped"},
      // 42 three-byte characters: 45 would not fit, so as many whole
      // characters as the 128 bytes leave room for.
      {euros, "conditioned", repeated(37) + " \u00B7 conditioned"},
      {euros, "grouped", repeated(39) + " \u00B7 grouped"},
  };
  for (const Case& test : cases) {
    const std::string name = probability_copy_name(test.old_name, test.mode);
    EXPECT_EQ(name, test.expected);
    // size() counts bytes, which is what the limit is about.
    EXPECT_LE(name.size(), 128U);
  }
  // Runs the longest case through a whole derivation, where the shortened name also has to pass
  // the validation of the new specification.
  ProbabilitySpecification die = probability_specification_of(probability_event_die_text());
  die.name = euros;
  auto answer = copy_of(die, probability_event_die_statuses(), "conditioned", nullptr);
  ASSERT_TRUE(answer) << probability_answer_text(answer);
  EXPECT_EQ((*answer)["specification"]["name"], repeated(37) + " \u00B7 conditioned");
}

TEST(ProbabilitySampling, ListsPositiveMassOutcomesUnderTheCondition) {
  const ProbabilitySpecification weighted = probability_specification_of(
      R"({"kind":"probabilityInvestigation","name":"Weighted","experiment":"","parameters":[],
        "space":{"kind":"atoms","outcomes":[{"id":"a","label":"A"},{"id":"b","label":"B"},{"id":"c","label":"C"}]},
        "law":{"kind":"relativeWeights","entries":[{"outcome":{"id":"a","kind":"atom"},"inputId":"wa"},
          {"outcome":{"id":"b","kind":"atom"},"inputId":"wb"},{"outcome":{"id":"c","kind":"atom"},"inputId":"wc"}]},
        "events":[],"variables":[]})");
  // The weights add up to 4, so the masses are 0, 1/4 and 3/4.
  const json statuses = probability_exact_statuses({{"wa", "0"}, {"wb", "1"}, {"wc", "3"}});
  ComputationBudget budget = start_computation_budget();
  auto model = prepare_probability_model(weighted, statuses, budget);
  ASSERT_TRUE(model);
  // Retains a and c. Then a falls out for its zero mass and b for failing the condition, each for
  // a different reason, which leaves c alone.
  const EventExpr condition = event_expr::Outcomes{{json::parse(R"({"id":"a","kind":"atom"})"),
                                                    json::parse(R"({"id":"c","kind":"atom"})")}};
  // The step takes the condition's mass as given and doesn't work it out, so it is supplied here:
  // 0 + 3/4. The one pair then has probability 3/4 ÷ 3/4 = 1.
  const BoundedRational denominator = *rational_from_parts("3", "4");
  std::vector<ProbabilitySamplingPair> pairs;
  ASSERT_TRUE(
      probability_scan_outcomes(*model, budget, probability_trial_sampling_step(*model, condition, denominator, pairs)));
  ASSERT_EQ(pairs.size(), 1U);
  EXPECT_EQ(print_json_value(pairs[0].outcome), R"({"id":"c","kind":"atom"})");
  EXPECT_EQ(pairs[0].probability, rational_one());
}

TEST(ProbabilitySampling, StopsAtThe4097thPairWithTheCallersSentence) {
  // More tickets than the limit, so a scan that didn't stop would show in the counts below.
  const ProbabilitySpecification tickets = probability_specification_of(probability_indexed_text(5000));
  const json statuses = json::object();
  // The condition and the denominator are named variables because the step holds references to
  // them; temporaries would be gone before the scan runs.
  const EventExpr whole = event_expr::Whole{};
  const BoundedRational one = rational_one();
  struct Case {
    bool replay;
    std::string expected;
  };
  for (const Case& test :
       {Case{false, "sampling_preparation_limit: Sampling preparation supports at most 4,096 positive-mass outcomes."},
        Case{true, "sampling_preparation_limit: Sampling preparation reached its bound."}}) {
    // A new budget for each case keeps the count of candidates checked below from adding up over
    // the two.
    ComputationBudget budget = start_computation_budget();
    auto model = prepare_probability_model(tickets, statuses, budget);
    ASSERT_TRUE(model);
    std::vector<ProbabilitySamplingPair> pairs;
    auto step = test.replay ? probability_replay_sampling_step(*model, whole, one, pairs)
                            : probability_trial_sampling_step(*model, whole, one, pairs);
    auto scanned = probability_scan_outcomes(*model, budget, step);
    ASSERT_FALSE(scanned);
    EXPECT_EQ(scanned.error().code + ": " + scanned.error().message, test.expected);
    // The refused outcome isn't added, so the list still holds exactly the 4,096 pairs before it.
    EXPECT_EQ(pairs.size(), 4096U);
    // One candidate is counted for each outcome met, so 4097 shows that the scan ended at the
    // first outcome over the limit and didn't go on through the 5,000.
    EXPECT_EQ(budget.candidates, 4097U);
  }
}

}  // namespace
}  // namespace kelvra::core::probability_copies_test
