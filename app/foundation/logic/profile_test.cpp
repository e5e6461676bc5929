/*
 * Checks the built-in logic definitions against values written out here, against the kernel's rule
 * table and against the answer of the logic_definitions command. The member order of the outermost
 * object is checked on the raw text, since nlohmann::json sorts object members by name. The other
 * checks work on parsed JSON, where the order of array items still counts. A change to the
 * definitions text therefore needs a matching change in these tables, and a change to a rule needs
 * one in the kernel too.
 */
#include "app/foundation/logic/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/service_fixture.h"
#include "core/json/parse.h"
#include "core/logic/classical_rules.h"

namespace kelvra::app::logic_profile_test {
namespace {

using nlohmann::json;

// The embedded text must read: a broken text would otherwise stop the program
// the first time the front end asked for the definitions.
TEST(ClassicalLogicProfile, EmbeddedTextReadsWithItsMembersInOrder) {
  // Both the raw text and its parsed form are needed: the first shows the member order, the second
  // the values.
  const std::string_view text = classical_logic_profile_text();
  auto parsed = core::parse_json_value(text);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(load_logic_profile(), *parsed);

  const char* members[] = {"id",          "version",        "family",          "domain",
                           "rules",       "operations",     "checkerVersion",  "guideCaseFields",
                           "guideOperations", "guideStepSchema"};
  std::size_t previous = 0;
  for (const char* member : members) {
    // The line break, the two spaces and the quotes limit the match to members of the outermost
    // object. An "id" inside a rule sits deeper and is passed over, so the text has to keep its
    // two-space indentation.
    const std::size_t at = text.find("\n  \"" + std::string(member) + "\":");
    ASSERT_NE(at, std::string_view::npos) << member;
    // Each member has to start after the one before it. The text begins with a brace, so even the
    // first match lies past 0.
    EXPECT_GT(at, previous) << member << " is out of order";
    previous = at;
  }
  // The loop proves only that the listed names are there; the count rules out an eleventh.
  EXPECT_EQ(parsed->size(), std::size(members));

  EXPECT_EQ(parsed->at("id"), "logic-classical-v1");
  EXPECT_EQ(parsed->at("version"), 1);
  EXPECT_EQ(parsed->at("family"), (json{{"id", "logic-v1"}, {"version", 1}}));
  EXPECT_EQ(parsed->at("domain"), (json{{"kind", "objects"}, {"nonempty", true}}));
  EXPECT_EQ(parsed->at("checkerVersion"), 1);
  // Plain strings in braces make a JSON array, so their order counts, while the name and value
  // pairs above make objects, where it does not.
  EXPECT_EQ(parsed->at("guideCaseFields"), (json{"premises", "goal", "interpretation"}));
}

// Compares by position, so two rules that swap places fail even when their contents are unchanged.
TEST(ClassicalLogicProfile, RulesAreTheTwentyFourInTableOrder) {
  struct Argument {
    const char* name;
    const char* type;
  };
  struct Case {
    const char* id;
    const char* label;
    int citations;
    int subproofs;
    // Listed in the order of the rule's "required" array, which is compared unsorted: for
    // exists_intro, binderId comes before term.
    std::vector<Argument> arguments;
  };
  const Case cases[] = {
      {"premise", "Premise", 1, 0, {}},
      {"reiterate", "Reiterate", 1, 0, {}},
      {"truth_intro", "Truth introduction", 0, 0, {}},
      {"and_intro", "Conjunction introduction", 2, 0, {}},
      {"and_elim_left", "Conjunction: left", 1, 0, {}},
      {"and_elim_right", "Conjunction: right", 1, 0, {}},
      {"or_intro_left", "Disjunction: left", 1, 0, {}},
      {"or_intro_right", "Disjunction: right", 1, 0, {}},
      {"or_elim", "Disjunction elimination", 1, 2, {}},
      {"implies_intro", "Implication introduction", 0, 1, {}},
      {"implies_elim", "Implication elimination", 2, 0, {}},
      {"not_intro", "Negation introduction", 0, 1, {}},
      {"not_elim", "Contradiction", 2, 0, {}},
      {"falsity_elim", "Falsity elimination", 1, 0, {}},
      {"double_negation_elim", "Double negation", 1, 0, {}},
      {"iff_intro", "Biconditional introduction", 2, 0, {}},
      {"iff_elim_left", "Biconditional: forward", 1, 0, {}},
      {"iff_elim_right", "Biconditional: reverse", 1, 0, {}},
      {"forall_elim", "Universal elimination", 1, 0, {{"term", "object"}}},
      {"forall_intro", "Universal introduction", 0, 1, {{"binderId", "string"}, {"parameterId", "string"}}},
      {"exists_intro", "Existential introduction", 1, 0, {{"binderId", "string"}, {"term", "object"}}},
      {"exists_elim", "Existential elimination", 1, 1, {{"parameterId", "string"}}},
      {"equality_refl", "Identity reflexivity", 0, 0, {}},
      {"equality_substitute", "Identity substitution", 2, 0, {{"direction", "string"}, {"occurrences", "array"}}},
  };
  // Takes a copy, because the loaded profile is a temporary that ends with this statement and a
  // reference into it would dangle.
  const json rules = load_logic_profile()->at("rules");
  // Has to stop the test on a mismatch, since the loop indexes the rules by the positions of the
  // table.
  ASSERT_EQ(rules.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.id);
    const json& rule = rules[i];
    // Six is the number of members checked below, so a rule that gains another one fails here.
    EXPECT_EQ(rule.size(), 6u);
    EXPECT_EQ(rule.at("id"), c.id);
    EXPECT_EQ(rule.at("label"), c.label);
    EXPECT_EQ(rule.at("version"), 1);
    EXPECT_EQ(rule.at("citations"), c.citations);
    EXPECT_EQ(rule.at("subproofs"), c.subproofs);
    // Started as an empty array and an empty object, so that a rule without arguments expects []
    // and {} and not null. For forall_elim they become ["term"] and {"term": {"type": "object"}}.
    json required = json::array();
    json properties = json::object();
    for (const Argument& argument : c.arguments) {
      required.push_back(argument.name);
      properties[argument.name] = {{"type", argument.type}};
    }
    EXPECT_EQ(rule.at("arguments"), (json{{"type", "object"},
                                          {"additionalProperties", false},
                                          {"required", required},
                                          {"properties", properties}}));
  }
}

// The kernel decides with its own table and never reads the profile: the two
// must not drift apart.
TEST(ClassicalLogicProfile, RulesAreTheKernelsRules) {
  // Labels and argument types are not compared with the kernel here; the written-out table above
  // covers those.
  const json rules = load_logic_profile()->at("rules");
  const auto kernel = core::logic::logic_classical_rules();
  ASSERT_EQ(rules.size(), kernel.size());
  for (std::size_t i = 0; i < kernel.size(); ++i) {
    const core::logic::ClassicalRule& rule = kernel[i];
    SCOPED_TRACE(std::string(rule.id));
    EXPECT_EQ(rules[i].at("id"), rule.id);
    EXPECT_EQ(rules[i].at("citations"), rule.citations);
    EXPECT_EQ(rules[i].at("subproofs"), rule.subproofs);
    EXPECT_EQ(rules[i].at("version"), core::logic::kLogicRuleVersion);
    std::vector<std::string> required = rules[i].at("arguments").at("required").get<std::vector<std::string>>();
    // Sorting makes the profile's own order irrelevant here. The kernel's list is used as it
    // stands, so its argument names have to be in ascending order for the comparison to hold.
    std::sort(required.begin(), required.end());
    EXPECT_EQ(required, std::vector<std::string>(rule.arguments.begin(), rule.arguments.end()));
  }
}

// Operations are objects with an id and a version, while guide operations are bare names.
// check_proof and check_step appear only in the first list, propose_step only in the second.
TEST(ClassicalLogicProfile, OperationsAndGuideOperationsDiffer) {
  const json profile = load_logic_profile();
  json operations = json::array();
  for (const char* id : {"check_proof", "check_step", "truth_table", "evaluate_model", "find_countermodel", "describe"}) {
    operations.push_back({{"id", id}, {"version", 1}});
  }
  EXPECT_EQ(profile.at("operations"), operations);
  EXPECT_EQ(profile.at("guideOperations"),
            (json{"describe", "propose_step", "truth_table", "evaluate_model", "find_countermodel"}));
  // The descriptive texts are compared word for word, so rewording one in the definitions means
  // rewording it here.
  EXPECT_EQ(profile.at("guideStepSchema"),
            (json{{"propose_step",
                   {{"blockId", "existing scope ID"},
                    {"conclusion", "formula text"},
                    {"rule", {{"profile", "logic-classical-v1"}, {"id", "primitive rule ID"}, {"version", 1}}},
                    {"citations", "premise {itemRef}, assumption {blockId}, step {stepId}"},
                    {"subproofs", "{blockId,conclusionStepId}[]"},
                    {"arguments", "primitive rule arguments; term may be text"}}}}));
}

// The command reads no argument: whatever the front end sends, the answer is
// the whole profile.
TEST(ClassicalLogicProfile, LogicDefinitionsAnswersTheProfileWhateverTheArguments) {
  testing::TestService test;
  const json profile = load_logic_profile();
  // An empty object, an object with a member named like one of the profile's own, and an array
  // where an object would be usual.
  for (const json& args : {json::object(), json{{"notebookId", "none"}, {"rules", 1}}, json::array({1})}) {
    SCOPED_TRACE(args.dump());
    auto answer = test.run("logic_definitions", args);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, profile);
  }
}

}  // namespace
}  // namespace kelvra::app::logic_profile_test
