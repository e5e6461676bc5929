/*
 * Feeds whole JSON specifications through the wire reader into the structural check and compares
 * the answer with one expected string. A case starts from a base the check accepts, makes a small
 * change to a copy and states "ok" or the exact refusal, so the change explains the answer. The
 * small builders write events, variables and path steps as JSON, and the case runner turns a list
 * of such cases into expectations. The last parts call path resolution, the check of a single
 * event and the collection of declared identities directly, on specifications that were read the
 * same way.
 */
#include "core/probability/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/probability/specification_json.h"

namespace kelvra::core::probability_check_test {
namespace {

using nlohmann::json;

// One message answers for the kind, the name, the experiment, the list counts and the size of the
// whole text, so a case expecting it must keep the other envelope limits satisfied to show which
// one it tests.
constexpr const char* kEnvelope = "Name this finite experiment and keep its definition within the model limits.";
constexpr const char* kIdentity = "Use distinct bounded identities and labels.";
// Law rows and value table rows are refused with the same words, both for a repeated outcome and
// for too many rows.
constexpr const char* kRows = "Use one row per distinct outcome, at most 256.";
constexpr const char* kDefinitions = "Keep definitions within eight levels and 128 expression nodes.";
constexpr const char* kCycle = "Events and variables form a cyclic definition.";
constexpr const char* kNoAlternative = "A numeric variable needs a total definition on every alternative.";
// Covers a step whose kind does not fit the choice it stands on as well as a part id the product
// lacks.
constexpr const char* kForeignPath = "This outcome path does not belong to the captured construction.";

// The "sample" case expects this base to pass as it stands. Its events and variables are empty so
// that a case can put in its own lists without clashing identities.
json atom_space() {
  return json::parse(R"({"kind":"probabilityInvestigation","name":"Die","experiment":"Roll once",
    "parameters":[{"id":"k","name":"K"}],
    "space":{"kind":"atoms","outcomes":[{"id":"one","label":"1"},{"id":"two","label":"2"}]},
    "law":{"kind":"probabilities","entries":[{"outcome":"one","inputId":"p1"},{"outcome":"two","inputId":"p2"}]},
    "events":[],"variables":[]})");
}

// A product of an ordered draw, a tagged union and a constrained draw.
json counting_space() {
  // Name, experiment and the empty event and variable lists are kept from the atom base; law,
  // parameters and space are replaced.
  json specification = atom_space();
  // The uniform law drops the rows for "one" and "two", which are not outcomes of this space.
  specification["law"] = {{"kind", "uniform"}};
  // Must repeat the id and name declared inside the nested counting specification below: renaming
  // this one alone to "M" is refused.
  specification["parameters"] = json::parse(R"([{"id":"n","name":"N"}])");
  // The paths used by the tests depend on this tree: first leads to d1, second to the union u with
  // x at d2 and y at d4, and third to k3, which wraps d3. Of the four draws d2 alone is unordered,
  // and it alone takes its length from the parameter n, so removing n from the nested list makes
  // the counting check fail.
  specification["space"] = json::parse(R"({"kind":"counting","specification":{"kind":"countingInvestigation",
    "name":"Draws","parameters":[{"id":"n","name":"N"}],
    "pools":[{"kind":"named","id":"letters","name":"Letters",
              "members":[{"id":"a","label":"A"},{"id":"b","label":"B"},{"id":"c","label":"C"}]}],
    "root":{"kind":"product","id":"pair","parts":[
      {"id":"first","label":"First","choice":{"kind":"draw","id":"d1","poolId":"letters",
        "length":{"kind":"literal","value":"2"},"order":"ordered","repetition":"forbidden"}},
      {"id":"second","label":"Second","choice":{"kind":"taggedUnion","id":"u","alternatives":[
        {"id":"x","label":"X","choice":{"kind":"draw","id":"d2","poolId":"letters",
          "length":{"kind":"parameter","parameterId":"n"},"order":"unordered","repetition":"allowed"}},
        {"id":"y","label":"Y","choice":{"kind":"draw","id":"d4","poolId":"letters",
          "length":{"kind":"literal","value":"1"},"order":"ordered","repetition":"forbidden"}}]}},
      {"id":"third","label":"Third","choice":{"kind":"constrained","id":"k3",
        "base":{"kind":"draw","id":"d3","poolId":"letters","length":{"kind":"literal","value":"1"},
                "order":"ordered","repetition":"forbidden"},
        "predicate":{"kind":"positionIs","position":0,"member":{"memberId":"a","poolId":"letters"}}}}]}}})");
  return specification;
}

// The name is left empty, which the check accepts for an event, so cases need not invent one.
json event(const std::string& id, json expression) {
  return {{"id", id}, {"name", ""}, {"expression", std::move(expression)}};
}
json variable(const std::string& id, json definition) {
  return {{"id", id}, {"name", ""}, {"definition", std::move(definition)}};
}
json whole() { return {{"kind", "whole"}}; }
json ref(const std::string& id) { return {{"kind", "ref"}, {"eventId", id}}; }
// The combining node counts too, so all_of(7) is 8 nodes and all_of(8) is 9. Two to eight terms
// are accepted, which lets callers ask for 1 to reach the refusal.
json all_of(std::size_t terms) { return {{"kind", "all"}, {"terms", json::array_t(terms, whole())}}; }
// Wraps one whole event count times, so the innermost node sits at depth count: with 8 the walk
// from depth 0 ends at depth 8 and passes, with 9 it goes one level too deep.
json nots(std::size_t count) {
  json node = whole();
  // The old node is copied into the new object before the assignment replaces it, so node can
  // stand on both sides.
  for (std::size_t i = 0; i < count; ++i) node = {{"kind", "not"}, {"term", node}};
  return node;
}
json part(const std::string& id) { return {{"kind", "productPart"}, {"partId", id}}; }
json alternative(const std::string& id) { return {{"kind", "alternative"}, {"alternativeId", id}}; }
// The pool is fixed, so an unknown member is produced by its member id alone, such as "z".
json letter(const std::string& id) { return {{"memberId", id}, {"poolId", "letters"}}; }
// The predicate asks about position 0, which the draws of length 1 and 2 both have, so a refusal
// comes from the path, the order of the draw or the member.
json holds(json path, const std::string& member) {
  return {{"kind", "primitive"},
          {"path", std::move(path)},
          {"predicate", {{"kind", "positionIs"}, {"position", 0}, {"member", letter(member)}}}};
}
// The comparison is passed on as plain text, so an unsupported one such as "==" gets past the
// reader and is refused by the check itself.
json compare(const std::string& variable_id, const std::string& comparison, json value) {
  return {{"kind", "valueCompare"}, {"variableId", variable_id}, {"comparison", comparison}, {"value", value}};
}
// Takes text and not a number, so a spelling such as "1e3" arrives unchanged and can be refused as
// written.
json literal(const std::string& value) { return {{"kind", "literal"}, {"value", value}}; }

// Holds a function instead of a finished value, so a specification is built when its case runs,
// and a base builder such as atom_space can be named directly.
struct CheckCase {
  const char* name;
  std::function<json()> specification;
  std::string expected;  // "ok" or the message
};

// The "unreadable: " prefix keeps a reader's refusal from matching an expected message, so a case
// that passes proves that the reader accepted the input and the check gave the answer.
std::string check_of(const json& value) {
  const auto specification = wire_read_probability_specification_value(value);
  if (!specification) return "unreadable: " + specification.error().message;
  const auto checked = validate_probability_specification(*specification);
  return checked ? "ok" : checked.error().message;
}

// A mismatch is recorded and the loop goes on, so one run shows all failing cases; the name
// printed with it is what tells them apart.
void run_check_cases(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) EXPECT_EQ(check_of(c.specification()), c.expected) << c.name;
}

// The base is taken by value, so a change stays in this copy and cannot leak into another case.
json with(json base, const std::function<void(json&)>& change) {
  change(base);
  return base;
}

// Limits are mostly tried in pairs, the largest accepted size beside the next one up, such as 128
// and 129 bytes for a name, so a bound moved by one in either direction shows up.
TEST(ProbabilityCheck, EnvelopeSizeAndIdentities) {
  // 256 outcomes and 256 law rows with long ids and labels: every list is in
  // bounds, only the whole text is too long. Without the labels it fits.
  const auto long_model = [](std::size_t label_bytes) {
    // The ids and input ids alone take 256 × (128 + 128 + 124) = 97,280 bytes, below the 131,072
    // allowed. Labels of 128 bytes add 32,768 and bring that to 130,048, and the keys and
    // punctuation around them carry the text over the limit.
    json specification = atom_space();
    json outcomes = json::array();
    json entries = json::array();
    for (int i = 0; i < 256; ++i) {
      // The padding is a letter, so ids of different numbers stay distinct: "1" and "10" still
      // differ in their second byte after both are filled up to 128 bytes.
      std::string id = std::to_string(i);
      id.resize(128, 'o');
      outcomes.push_back({{"id", id}, {"label", std::string(label_bytes, 'L')}});
      // Adding 1000 keeps the number at four digits for all 256 rows, 1000 to 1255, so an input id
      // is 124 bytes long throughout.
      entries.push_back({{"outcome", id}, {"inputId", std::string(120, 'w') + std::to_string(1000 + i)}});
    }
    specification["space"]["outcomes"] = outcomes;
    specification["law"]["entries"] = entries;
    return specification;
  };
  // Passes the index to make so that ids can differ; with repeated ids a list meant to be too long
  // would also break the identity rule.
  const auto many = [](std::size_t count, const std::function<json(std::size_t)>& make) {
    json list = json::array();
    for (std::size_t i = 0; i < count; ++i) list.push_back(make(i));
    return list;
  };
  run_check_cases({
      {"the sample", atom_space, "ok"},
      {"another kind", [] { return with(atom_space(), [](json& s) { s["kind"] = "countingInvestigation"; }); },
       kEnvelope},
      {"blank name", [] { return with(atom_space(), [](json& s) { s["name"] = " \u3000\t"; }); }, kEnvelope},
      {"128-byte name", [] { return with(atom_space(), [](json& s) { s["name"] = std::string(128, 'n'); }); }, "ok"},
      {"129-byte name", [] { return with(atom_space(), [](json& s) { s["name"] = std::string(129, 'n'); }); },
       kEnvelope},
      {"4,096-byte experiment",
       [] { return with(atom_space(), [](json& s) { s["experiment"] = std::string(4096, 'e'); }); }, "ok"},
      {"4,097-byte experiment",
       [] { return with(atom_space(), [](json& s) { s["experiment"] = std::string(4097, 'e'); }); }, kEnvelope},
      {"16 parameters",
       [&] {
         return with(atom_space(), [&](json& s) {
           // Counts on from the one parameter the base has: k1 to k15 join "k" and make exactly
           // 16.
           for (std::size_t i = s["parameters"].size(); i < 16; ++i) {
             s["parameters"].push_back({{"id", "k" + std::to_string(i)}, {"name", ""}});
           }
         });
       },
       "ok"},
      {"17 parameters",
       [&] {
         return with(atom_space(), [&](json& s) {
           s["parameters"] = many(17, [](std::size_t i) {
             return json{{"id", "k" + std::to_string(i)}, {"name", ""}};
           });
         });
       },
       kEnvelope},
      {"8 variables",
       [&] {
         return with(atom_space(), [&](json& s) {
           // One event serves all eight indicators, so the number of variables is what stands at
           // its limit.
           s["events"] = json::array({event("e", whole())});
           s["variables"] = many(8, [](std::size_t i) {
             return variable("x" + std::to_string(i), {{"kind", "indicator"}, {"eventId", "e"}});
           });
         });
       },
       "ok"},
      {"17 events",
       [&] {
         return with(atom_space(), [&](json& s) {
           // The events have distinct ids and one node apiece, far below the 128 allowed, which
           // leaves their number as the fault.
           s["events"] = many(17, [](std::size_t i) { return event("e" + std::to_string(i), whole()); });
         });
       },
       kEnvelope},
      {"9 variables",
       [&] {
         return with(atom_space(), [&](json& s) {
           s["events"] = json::array({event("e", whole())});
           // Built like the eight accepted variables above, with one more.
           s["variables"] = many(9, [](std::size_t i) {
             return variable("x" + std::to_string(i), {{"kind", "indicator"}, {"eventId", "e"}});
           });
         });
       },
       kEnvelope},
      {"the text within 128 KiB", [&] { return long_model(0); }, "ok"},
      {"the text over 128 KiB", [&] { return long_model(128); }, kEnvelope},
      {"parameter with an empty name",
       [] { return with(atom_space(), [](json& s) { s["parameters"][0]["name"] = ""; }); }, "ok"},
      {"parameter with an empty id", [] { return with(atom_space(), [](json& s) { s["parameters"][0]["id"] = ""; }); },
       kIdentity},
      {"129-byte parameter id",
       [] { return with(atom_space(), [](json& s) { s["parameters"][0]["id"] = std::string(129, 'k'); }); }, kIdentity},
      {"event and variable sharing an id",
       [] {
         // Events and variables draw their ids from one set, so the clash counts although the two
         // stand in different lists.
         return with(atom_space(), [](json& s) {
           s["events"] = json::array({event("e", whole())});
           s["variables"] = json::array({variable("e", {{"kind", "indicator"}, {"eventId", "e"}})});
         });
       },
       kIdentity},
      {"an outcome sharing a parameter's id",
       [] {
         // Outcome ids are kept apart from parameter ids. The law row is renamed together with the
         // outcome, so it still names an outcome of the space.
         return with(atom_space(), [](json& s) {
           s["space"]["outcomes"][0]["id"] = "k";
           s["law"]["entries"][0]["outcome"] = "k";
         });
       },
       "ok"},
      {"two outcomes with one id",
       [] { return with(atom_space(), [](json& s) { s["space"]["outcomes"][1]["id"] = "one"; }); }, kIdentity},
      {"257 outcomes",
       [&] {
         // Switching to a uniform law removes the rows for "one" and "two", which the new outcome
         // list no longer contains.
         return with(atom_space(), [&](json& s) {
           s["law"] = {{"kind", "uniform"}};
           s["space"]["outcomes"] = many(257, [](std::size_t i) {
             return json{{"id", "o" + std::to_string(i)}, {"label", ""}};
           });
         });
       },
       "An atom space supports at most 256 outcomes."},
      {"an empty input id", [] { return with(atom_space(), [](json& s) { s["law"]["entries"][1]["inputId"] = ""; }); },
       "Use at most 4,096 bounded input identities."},
      {"257 law rows",
       [&] {
         // The outcomes o0 to o256 are all distinct, so the number of rows breaks the rule and not
         // a repeated row.
         return with(atom_space(), [&](json& s) {
           s["law"]["entries"] = many(257, [](std::size_t i) {
             return json{{"outcome", "o" + std::to_string(i)}, {"inputId", "p"}};
           });
         });
       },
       kRows},
      {"rows differing only in key order",
       [] {
         // A json object keeps its keys sorted, so both texts parse to equal values and the second
         // row repeats the first.
         return with(atom_space(), [](json& s) {
           s["law"]["entries"][0]["outcome"] = json::parse(R"({"id":"one","kind":"atom"})");
           s["law"]["entries"][1]["outcome"] = json::parse(R"({"kind":"atom","id":"one"})");
         });
       },
       kRows},
      {"weights as well", [] { return with(atom_space(), [](json& s) { s["law"]["kind"] = "relativeWeights"; }); },
       "ok"},
      {"the counting sample", counting_space, "ok"},
      {"a counting parameter named otherwise",
       [] { return with(counting_space(), [](json& s) { s["parameters"][0]["name"] = "M"; }); },
       "Counting parameters must share the declared Probability identities and names."},
      {"a counting model that fails its own check",
       [] {
         // The outer list still declares n, so the two parameter lists differ as well; the
         // expected message shows that the counting check is answered before that comparison.
         return with(counting_space(), [](json& s) { s["space"]["specification"]["parameters"] = json::array(); });
       },
       "Choose a declared parameter."},
  });
  // The counting model's own refusal passes through with its own code.
  auto counting = wire_read_probability_specification_value(
      with(counting_space(), [](json& s) { s["space"]["specification"]["parameters"] = json::array(); }));
  ASSERT_TRUE(counting);
  // The case table compares messages alone, so the code has to be looked at separately.
  EXPECT_EQ(validate_probability_specification(*counting).error().code, "invalid_counting");
}

TEST(ProbabilityCheck, DefinitionsShareOneAllowanceAndNeverCycle) {
  // The returned function keeps its own copies of both lists because the cases run after this call
  // has ended. The inner capture may be by reference, since with applies the change at once.
  const auto events = [](json list, json variables = json::array()) {
    return [list, variables] {
      return with(atom_space(), [&](json& s) {
        s["events"] = list;
        s["variables"] = variables;
      });
    };
  };
  // Sixteen events is the most the check accepts, so the allowance is tested through their size:
  // 16 × 8 = 128 nodes just fits, while 16 × 9 = 144 does not.
  json sixteen_of_nine = json::array();
  json sixteen_of_eight = json::array();
  for (int i = 0; i < 16; ++i) {
    sixteen_of_nine.push_back(event("e" + std::to_string(i), all_of(8)));
    sixteen_of_eight.push_back(event("e" + std::to_string(i), all_of(7)));
  }
  // Closes a loop when event a compares x: expanding a leads to x, and x leads back to a. Without
  // an event a, the same variable gives the unknown indicator event.
  const json indicator_of_a = variable("x", {{"kind", "indicator"}, {"eventId", "a"}});
  // Gives a value for "one" and none for "two". The structural check accepts this, as the declared
  // parameter case shows, so the table can serve wherever a case needs a valid variable.
  const json table =
      variable("t", {{"kind", "valueTable"}, {"entries", json::parse(R"([{"outcome":"one","inputId":"v"}])")}});
  // A cycle means meeting a definition that is still being expanded, not meeting it twice: b and c
  // may both name a, because a is finished before it is entered again.
  run_check_cases({
      {"eight negations", events({event("a", nots(8))}), "ok"},
      {"nine negations", events({event("a", nots(9))}), kDefinitions},
      {"sixteen events of eight nodes", events(sixteen_of_eight), "ok"},
      {"sixteen events of nine nodes", events(sixteen_of_nine), kDefinitions},
      {"an event naming itself", events({event("a", {{"kind", "not"}, {"term", ref("a")}})}), kCycle},
      {"a cycle through an indicator", events({event("a", compare("x", "eq", literal("1")))}, {indicator_of_a}),
       kCycle},
      {"two events naming a third", events({event("a", whole()), event("b", ref("a")), event("c", ref("a"))}), "ok"},
      // Each expansion is counted again: 15 references to a 9-node event
      // pass the allowance although the events are small.
      {"re-visits are counted",
       [] {
         // The event big is walked 15 times, once for itself and once through each of the 14
         // references, which makes 15 × 9 = 135 nodes even without the reference nodes. Counted
         // once it would be 9 + 14 = 23 and pass. The list holds 15 events, so their number is not
         // the fault.
         json list = json::array({event("big", all_of(8))});
         for (int i = 0; i < 14; ++i) list.push_back(event("r" + std::to_string(i), ref("big")));
         return with(atom_space(), [&](json& s) { s["events"] = list; });
       },
       kDefinitions},
      {"an unknown event", events({event("a", ref("b"))}), "Unknown event identity."},
      {"an unknown indicator event", events({event("b", whole())}, {indicator_of_a}), "Unknown indicator event."},
      {"an unknown variable", events({event("a", compare("y", "le", literal("1")))}), "Unknown variable identity."},
      {"an unknown parameter",
       events({event("a", compare("t", "le", {{"kind", "parameter"}, {"parameterId", "q"}}))}, {table}),
       "Unknown parameter identity."},
      {"a declared parameter",
       events({event("a", compare("t", "ge", {{"kind", "parameter"}, {"parameterId", "k"}}))}, {table}), "ok"},
      {"another comparison", events({event("a", compare("t", "==", literal("1")))}, {table}),
       "Choose an exact comparison."},
      {"an inexact literal", events({event("a", compare("t", "lt", literal("1e3")))}, {table}),
       "Use an exact numeric literal."},
      {"one term", events({event("a", all_of(1))}), "Combine two to eight events."},
      {"nine terms", events({event("a", {{"kind", "any"}, {"terms", json::array_t(9, whole())}})}),
       "Combine two to eight events."},
      {"outcomes differing only in key order",
       events({event("a", {{"kind", "outcomes"}, {"keys", json::parse(R"([{"a":1,"b":2},{"b":2,"a":1}])")}})}),
       "Use distinct canonical outcomes, at most 256."},
      {"257 outcomes", events({event("a", {{"kind", "outcomes"}, {"keys", json::array_t(257, 1)}})}),
       "Use distinct canonical outcomes, at most 256."},
      {"a table with a repeated row",
       events(
           json::array(),
           {variable("t", {{"kind", "valueTable"},
                           {"entries", json::parse(R"([{"outcome":1,"inputId":"v"},{"outcome":1,"inputId":"w"}])")}})}),
       kRows},
      {"a path in an atom space", events({event("a", holds(json::array(), "a"))}), "Select a Counting space."},
      {"a tag in an atom space",
       events({event("a", {{"kind", "tagIs"}, {"path", json::array()}, {"alternativeId", "x"}})}),
       "This selector requires a Counting space."},
  });
}

TEST(ProbabilityCheck, PathsIntoACountingSpace) {
  const auto events = [](json list, json variables = json::array()) {
    return [list, variables] {
      return with(counting_space(), [&](json& s) {
        s["events"] = list;
        s["variables"] = variables;
      });
    };
  };
  // The path leads to the union itself and the alternative is named beside it, unlike a path that
  // steps into the alternative.
  const auto tag_is = [](json path, const std::string& id) {
    return json{{"kind", "tagIs"}, {"path", std::move(path)}, {"alternativeId", id}};
  };
  // Both entries name the same member with its keys in another order and with different input ids,
  // so the refusal rests on the member and not on its input.
  const json members = json::parse(R"([{"member":{"memberId":"a","poolId":"letters"},"inputId":"va"},
                                       {"member":{"poolId":"letters","memberId":"a"},"inputId":"vb"}])");
  // In the path first, first the opening step lands on the draw d1, where no product is left to
  // take a part from. An event may look into an alternative, but occurrences and sums may not: an
  // outcome tagged y holds no draw d2, so the variable would have no value there.
  run_check_cases({
      {"a draw's position", events({event("a", holds({part("first")}, "b"))}), "ok"},
      {"a constrained draw is looked through", events({event("a", holds({part("third")}, "b"))}), "ok"},
      {"a product is no draw", events({event("a", holds(json::array(), "b"))}),
       "Select a primitive draw or arrangement."},
      {"a part of no product", events({event("a", holds({part("first"), part("first")}, "b"))}), kForeignPath},
      {"an unknown part", events({event("a", holds({part("fourth")}, "b"))}), kForeignPath},
      {"an alternative's draw", events({event("a", holds({part("second"), alternative("y")}, "c"))}), "ok"},
      {"an unordered draw has no positions", events({event("a", holds({part("second"), alternative("x")}, "c"))}),
       "Unordered outcomes have no positions."},
      {"a member of no pool", events({event("a", holds({part("first")}, "z"))}),
       "Choose a member belonging to this construction."},
      {"a tag of the union", events({event("a", tag_is({part("second")}, "y"))}), "ok"},
      {"a tag the union lacks", events({event("a", tag_is({part("second")}, "z"))}),
       "Select an alternative of this tagged space."},
      {"a tag on a constrained node", events({event("a", tag_is({part("third")}, "y"))}),
       "Select an alternative of this tagged space."},
      {"occurrences of a member",
       events(json::array(),
              {variable("o", {{"kind", "occurrences"}, {"path", {part("first")}}, {"member", letter("a")}})}),
       "ok"},
      {"occurrences across an alternative",
       events(json::array(), {variable("o", {{"kind", "occurrences"},
                                             {"path", {part("second"), alternative("x")}},
                                             {"member", letter("a")}})}),
       kNoAlternative},
      {"a sum across an alternative",
       events(json::array(), {variable("s", {{"kind", "memberSum"},
                                             {"path", {part("second"), alternative("x")}},
                                             {"values", json::array()}})}),
       kNoAlternative},
      {"a sum naming one member twice",
       events(json::array(), {variable("s", {{"kind", "memberSum"}, {"path", {part("first")}}, {"values", members}})}),
       "Give each distinct member exactly one value."},
      {"a sum over a member of no pool",
       events(json::array(), {variable("s", {{"kind", "memberSum"},
                                             {"path", {part("first")}},
                                             {"values", {{{"member", letter("z")}, {"inputId", "vz"}}}}})}),
       "Choose a member belonging to this construction."},
  });

  const auto specification = wire_read_probability_specification_value(counting_space());
  ASSERT_TRUE(specification);
  // From the root pair the first step reaches the union u and the second enters its alternative x,
  // whose choice is d2.
  const auto reached =
      probability_resolve_path(*specification, {path_step::ProductPart{"second"}, path_step::Alternative{"x"}});
  ASSERT_TRUE(reached);
  // The first star opens the outcome, the second follows the pointer it holds.
  EXPECT_EQ(counting_choice_id(**reached), "d2");
  // With no steps the answer is the root itself.
  EXPECT_EQ(counting_choice_id(*probability_resolve_path(*specification, {}).value()), "pair");
  // One event by itself starts its own allowance and stack.
  EXPECT_TRUE(probability_check_event(*specification, EventExpr(event_expr::Whole{})));
  // The specification has no events, so no reference can be resolved.
  EXPECT_EQ(probability_check_event(*specification, EventExpr(event_expr::Ref{"none"})).error().message,
            "Unknown event identity.");
}

TEST(ProbabilityCheck, DeclaredIdentitiesCollapseAndSortBytewise) {
  json value = atom_space();
  // Here z is a parameter, and the next line makes it the input id of the second law row as well;
  // the set must hold it once.
  value["parameters"] = json::parse(R"([{"id":"z","name":""},{"id":"B","name":""}])");
  value["law"]["entries"][1]["inputId"] = "z";
  value["events"] = json::array({event("e", whole())});
  // The indicator has no inputs and adds nothing. The accented letter starts with a byte above
  // those of ASCII, so it sorts after z, just as the capital B sorts before a.
  value["variables"] = json::array(
      {variable("t", {{"kind", "valueTable"}, {"entries", json::parse(R"([{"outcome":"one","inputId":"\u00e9"}])")}}),
       variable("s", {{"kind", "memberSum"},
                      {"path", json::array()},
                      {"values", json::parse(R"([{"member":1,"inputId":"a"}])")}}),
       variable("i", {{"kind", "indicator"}, {"eventId", "e"}})});
  auto specification = wire_read_probability_specification_value(value);
  ASSERT_TRUE(specification);
  EXPECT_EQ(probability_declared_identities(*specification), (std::set<std::string, std::less<>>{"B", "a", "p1", "z", "\u00e9"}));
  // A uniform law declares no inputs of its own.
  specification->law = law::Uniform{};
  // Of the law's two input ids p1 is the telling one: z would remain in the set as a parameter.
  EXPECT_EQ(probability_declared_identities(*specification).count("p1"), 0U);
}

}  // namespace
}  // namespace kelvra::core::probability_check_test
