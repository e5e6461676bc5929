/*
 * Runs the operations "probability_distribution" and "probability_order_groups" by name on small
 * models and compares their JSON answers with values worked out by hand or with GMP. A test builds
 * a specification, a statuses object holding the model's inputs and the operation's arguments,
 * passes them to one helper and reads the answer. Exact numbers are compared as printed text, so
 * expected fractions are written in lowest terms. Limits and refusals are read from the answer as
 * well, through its status fields and its diagnostic, because they do not fail the call.
 */
#include "core/probability/distribution.h"

#include <gtest/gtest.h>

#include <gmpxx.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/json/format.h"
#include "core/probability/testing/model_fixtures.h"
#include "core/probability/testing/probability_builders.h"

namespace kelvra::core::probability_distribution_test {
namespace {

using nlohmann::json;
using test_support::probability_member;
using test_support::probability_run_operation;
using test_support::probability_wire_rational;

// Gives back a null json after recording the failure, so a failed call does not throw here. A
// refused argument is still an answer, with a diagnostic inside, and passes this check.
json run(const ProbabilitySpecification& specification, const json& statuses, std::string_view name,
         const json& arguments) {
  auto answer = probability_run_operation(specification, statuses, name, arguments);
  // The streamed part is evaluated only when the check fails, so error() is not read from an
  // outcome that holds a value.
  EXPECT_TRUE(answer.has_value()) << answer.error();
  return answer.value_or(json());
}

// nlohmann::json objects keep their keys sorted, so equal objects give equal text whatever order
// their members were added in.
std::string text(const json& value) { return print_json_value(value); }
// Takes decimal text, which lets a test name integers past 64 bits. Pass lowest terms, with zero
// as 0/1, since the result is matched as text and not by value.
std::string fraction(const std::string& numerator, const std::string& denominator) {
  return text(probability_wire_rational(numerator, denominator));
}

// A draw of one of `size` indexed members valued 0, 1, 2, ...
const json kIdentityValues = test_support::probability_indexed_statuses(100, [](std::uint64_t index) {
  return std::to_string(index);
});

TEST(ProbabilityDistribution, GivesTheMomentsOfTheDieUnderEachCondition) {
  const ProbabilitySpecification die = test_support::probability_die_specification();
  const json statuses = test_support::probability_die_statuses();
  const json whole = run(die, statuses, "probability_distribution", {{"variableId", "face"}});
  EXPECT_EQ(whole["status"], "exact");
  EXPECT_EQ(whole["distributionStatus"], "exact");
  EXPECT_EQ(whole["momentsStatus"], "exact");
  EXPECT_EQ(whole["variableId"], "face");
  EXPECT_EQ(whole["valueCount"], 6);
  // Faces 1 to 6 at 1/6 each: the mean is 21/6 = 7/2, the mean square (1+4+9+16+25+36)/6 = 91/6,
  // and the variance 91/6 - 49/4 = 35/12.
  EXPECT_EQ(text(whole["expectation"]), fraction("7", "2"));
  EXPECT_EQ(text(whole["secondMoment"]), fraction("91", "6"));
  EXPECT_EQ(text(whole["variance"]), fraction("35", "12"));
  // The whole text of a row is pinned once, so a renamed, added or dropped key shows here. The
  // value 1 comes from the single outcome "d1".
  EXPECT_EQ(text(whole["rows"][0]),
            R"({"members":[{"id":"d1","kind":"atom"}],"membersExtent":"prefix",)"
            R"("probability":{"denominator":"6","numerator":"1"},"value":{"denominator":"1","numerator":"1"}})");

  // Given an odd face: 1, 3 and 5 equally likely, the even faces absent.
  const json odd = run(die, statuses, "probability_distribution", {{"variableId", "face"}, {"given", "odd"}});
  // The squares 1, 9 and 25 average 35/3, so the variance is 35/3 - 3 * 3 = 8/3. The denominator
  // is the probability of the condition, 1/2, and a row's 1/3 is its mass 1/6 divided by it.
  EXPECT_EQ(odd["valueCount"], 3);
  EXPECT_EQ(text(odd["expectation"]), fraction("3", "1"));
  EXPECT_EQ(text(odd["variance"]), fraction("8", "3"));
  EXPECT_EQ(text(odd["rows"][2]["value"]), fraction("5", "1"));
  EXPECT_EQ(text(odd["rows"][2]["probability"]), fraction("1", "3"));
  EXPECT_EQ(text(odd["denominator"]), fraction("1", "2"));

  // Two coins: the number of heads, 0, 1, 2 with 1/4, 1/2, 1/4.
  const json coins =
      run(test_support::probability_two_coins_specification(), json::object(), "probability_distribution",
          {{"variableId", "heads"}});
  // Stops the test when the rows are not there, since the lines below index into them.
  ASSERT_EQ(coins["rows"].size(), 3u);
  EXPECT_EQ(text(coins["rows"][1]["probability"]), fraction("1", "2"));
  // One head comes from two outcomes of 1/4 each, so the row lists both and adds up to 1/2. The
  // mean is 1 and the mean square 1/2 + 4/4 = 3/2, hence the variance 1/2.
  EXPECT_EQ(coins["rows"][1]["members"].size(), 2u);
  EXPECT_EQ(text(coins["variance"]), fraction("1", "2"));
}

// The law's rows and the value table's rows each list the atoms in an
// order of their own: every outcome still takes its own weight and value.
TEST(ProbabilityDistribution, TakesEachAtomsOwnRowsWhateverTheirOrder) {
  using test_support::probability_model_fixture_atom;
  using test_support::probability_model_fixture_exact;
  // The space lists a, b, c, the law c, a, b and the table b, c, a. Matching rows by position
  // would give atom a the weight 3 and the value 20 in place of 1 and 10.
  ProbabilitySpecification weighted = test_support::probability_specification(
      space::Atoms{{Member{"a", "A"}, Member{"b", "B"}, Member{"c", "C"}}},
      law::RelativeWeights{{LawEntry{probability_model_fixture_atom("c"), "wc"},
                            LawEntry{probability_model_fixture_atom("a"), "wa"},
                            LawEntry{probability_model_fixture_atom("b"), "wb"}}});
  weighted.variables = {Variable{"x", "X",
                                 variable_expr::ValueTable{{LawEntry{probability_model_fixture_atom("b"), "vb"},
                                                            LawEntry{probability_model_fixture_atom("c"), "vc"},
                                                            LawEntry{probability_model_fixture_atom("a"), "va"}}}}};
  const std::pair<const char*, const char*> inputs[] = {{"wa", "1"},  {"wb", "2"},  {"wc", "3"},
                                                        {"va", "10"}, {"vb", "20"}, {"vc", "30"}};
  json statuses = json::object();
  for (const auto& [input, value] : inputs) statuses[input] = probability_model_fixture_exact(value);
  const json page = run(weighted, statuses, "probability_distribution", {{"variableId", "x"}});
  ASSERT_EQ(page["rows"].size(), 3u) << text(page);
  // The weights 1, 2 and 3 add up to 6, so the probabilities are 1/6, 2/6 and 3/6. The mean is
  // (1*10 + 2*20 + 3*30)/6 = 140/6 = 70/3.
  const std::pair<std::string, std::string> rows[] = {{"10", "1/6"}, {"20", "1/3"}, {"30", "1/2"}};
  for (std::size_t row = 0; row < 3; ++row) {
    // Split below at fixed places: the numerator is the first character and the denominator starts
    // at the third, so these texts need a one-digit numerator.
    const std::string& probability = rows[row].second;
    EXPECT_EQ(text(page["rows"][row]["value"]), fraction(rows[row].first, "1"));
    EXPECT_EQ(text(page["rows"][row]["probability"]),
              fraction(probability.substr(0, 1), probability.substr(2)));
  }
  EXPECT_EQ(text(page["expectation"]), fraction("70", "3"));
}

// A value table of listed atoms is checked row by row only when one of its
// rows misses an atom or an input: each fault still shows as before.
TEST(ProbabilityDistribution, AValueTableOfAtomsShowsEachFaultOfItsRows) {
  using test_support::probability_model_fixture_atom;
  using test_support::probability_model_fixture_exact;
  const auto row = [](const char* atom, const char* input) {
    return LawEntry{probability_model_fixture_atom(atom), input};
  };
  // `unset` names inputs taken out of the statuses after all have been set. `diagnostic` is the
  // code and the message joined by ": ", and is empty where an exact answer is expected.
  struct Case {
    std::string name;
    std::vector<LawEntry> rows;
    std::vector<std::string> unset;
    std::string status;
    std::string diagnostic;
  };
  // In "an atom outside" the row for z replaces the one for b, so the table also lacks an outcome.
  // The expected diagnostic fixes which of the two is reported: the foreign atom, not the
  // coverage.
  const Case cases[] = {
      {"every row", {row("a", "va"), row("b", "vb"), row("c", "vc")}, {}, "exact", ""},
      {"an input unset", {row("a", "va"), row("b", "vb"), row("c", "vc")}, {"vb"}, "unavailable",
       "missing_input: Input vb is unset."},
      {"an atom outside", {row("a", "va"), row("z", "vb"), row("c", "vc")}, {}, "unavailable",
       "outcome_outside_space: This outcome is outside the captured space."},
      {"a row short", {row("a", "va"), row("c", "vc")}, {}, "unavailable",
       "law_coverage_mismatch: Complete the table with exactly one row for every outcome."},
  };
  for (const Case& test : cases) {
    ProbabilitySpecification weighted = test_support::probability_specification(
        space::Atoms{{Member{"a", "A"}, Member{"b", "B"}, Member{"c", "C"}}},
        law::RelativeWeights{{row("a", "wa"), row("b", "wb"), row("c", "wc")}});
    weighted.variables = {Variable{"x", "X", variable_expr::ValueTable{test.rows}}};
    json statuses = json::object();
    // Each input gets a value first, the three weights included, so the law is complete in every
    // case and a fault can come only from the value table.
    for (const char* input : {"wa", "wb", "wc", "va", "vb", "vc"}) {
      statuses[input] = probability_model_fixture_exact("1");
    }
    for (const std::string& input : test.unset) statuses.erase(input);
    const json answer = run(weighted, statuses, "probability_distribution", {{"variableId", "x"}});
    EXPECT_EQ(answer["status"], test.status) << test.name << ": " << text(answer);
    // An exact answer is not searched for a diagnostic: reading an absent key of a const json
    // object is undefined.
    if (test.diagnostic.empty()) continue;
    const json& diagnostic = answer["diagnostic"];
    EXPECT_EQ(diagnostic["code"].get<std::string>() + ": " + diagnostic["message"].get<std::string>(), test.diagnostic)
        << test.name;
  }
}

// `first_value` is looked at only when `rows` is above zero. `next_cursor` is an object with the
// next offset as text, or null once the values are exhausted.
struct DistributionPageCase {
  std::string name;
  json arguments;
  std::size_t rows = 0;
  std::string first_value;
  bool exhausted = false;
  json next_cursor;
};

TEST(ProbabilityDistribution, PagesItsValuesInIncreasingOrder) {
  // One of a hundred members, valued 0 to 99.
  const ProbabilitySpecification hundred = test_support::probability_indexed_sum_specification(100, 1);
  // Without a count a page has 64 rows. From offset 60, 40 of the 100 values remain, which ends
  // the listing. A count of zero moves nothing, so its cursor repeats offset 10.
  // 18446744073709551616 is 2^64 and reads as past the end, not as a wrapped 0. An offset sent as
  // a number and a count sent as text are passed over, leaving the defaults 0 and 64.
  const std::vector<DistributionPageCase> cases = {
      {"first page", json::object(), 64, "0", false, {{"offset", "64"}}},
      {"last page", {{"offset", "60"}, {"count", 64}}, 40, "60", true, nullptr},
      {"count zero", {{"offset", "10"}, {"count", 0}}, 0, "", false, {{"offset", "10"}}},
      {"offset past 64 bits", {{"offset", "18446744073709551616"}}, 0, "", true, nullptr},
      {"offset as a number", {{"offset", 60}, {"count", "5"}}, 64, "0", false, {{"offset", "64"}}},
  };
  for (const DistributionPageCase& row : cases) {
    SCOPED_TRACE(row.name);
    json arguments = row.arguments;
    arguments["variableId"] = "sum";
    const json page = run(hundred, kIdentityValues, "probability_distribution", arguments);
    ASSERT_EQ(page["rows"].size(), row.rows) << text(page);
    if (row.rows > 0) {
      EXPECT_EQ(text(page["rows"][0]["value"]), fraction(row.first_value, "1"));
    }
    EXPECT_EQ(page["exhausted"], row.exhausted);
    // Printing both sides lets a null cursor and an object cursor go through the same comparison.
    EXPECT_EQ(text(page["nextCursor"]), text(row.next_cursor));
    // The count is that of the whole distribution, so it stays 100 on an empty page.
    EXPECT_EQ(page["valueCount"], 100);
  }
  // The refusal of 257 rows arrives as an answer with a diagnostic, so the outcome itself must
  // hold a value.
  auto too_many = probability_run_operation(hundred, kIdentityValues, "probability_distribution",
                                            {{"variableId", "sum"}, {"count", 257}});
  ASSERT_TRUE(too_many.has_value());
  EXPECT_EQ((*too_many)["diagnostic"]["message"], "Request at most 256 rows.");
}

TEST(ProbabilityDistribution, ListsTheFirstOutcomesOfAValueAndWeighsThemAll) {
  // A hundred members all valued 1: one value, a hundred outcomes.
  const ProbabilitySpecification hundred = test_support::probability_indexed_sum_specification(100, 1);
  const json ones = test_support::probability_indexed_statuses(100, [](std::uint64_t) { return "1"; });
  const json page = run(hundred, ones, "probability_distribution", {{"variableId", "sum"}});
  ASSERT_EQ(page["rows"].size(), 1u);
  // An outcome is an array with one entry per draw, so with a single draw its member is at [0].
  const json& members = page["rows"][0]["members"];
  // The listing stops at 64 outcomes, in index order from 0 to 63, while the probability still
  // adds all hundred masses: 100 * 1/100 = 1. With one value the variance is 1 - 1 * 1 = 0.
  ASSERT_EQ(members.size(), 64u);
  EXPECT_EQ(members[0][0], test_support::probability_indexed_member(0));
  EXPECT_EQ(members[63][0], test_support::probability_indexed_member(63));
  EXPECT_EQ(text(page["rows"][0]["probability"]), fraction("1", "1"));
  EXPECT_EQ(text(page["variance"]), fraction("0", "1"));
}

TEST(ProbabilityDistribution, KeepsOnlyTheMomentsPastFourThousandNinetySixValues) {
  // Two ordered draws from members valued 2^i: each unordered pair has its
  // own sum, 91 * 92 / 2 = 4,186 values; 90 members give 4,095, which fit.
  const auto powers = [](std::uint64_t index) {
    // GMP is used because the largest values, up to 2^90, do not fit in 64 bits. Sums of two such
    // powers differ for different pairs: 2^i + 2^j has two bits set, and a member drawn twice
    // gives the single bit 2^(i+1).
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 2, index);
    return power.get_str();
  };
  const ProbabilitySpecification many = test_support::probability_indexed_sum_specification(91, 2);
  const json over = run(many, test_support::probability_indexed_statuses(91, powers), "probability_distribution",
                        {{"variableId", "sum"}});
  // The scan itself finishes, so the answer and the moments stay exact, and only the table of
  // values is given up.
  EXPECT_EQ(over["status"], "exact");
  EXPECT_EQ(over["distributionStatus"], "limitExceeded");
  EXPECT_EQ(over["momentsStatus"], "exact");
  // The rows are present but empty, and exhausted with a null cursor tells a reader that no other
  // page can be asked for.
  EXPECT_TRUE(over["rows"].empty());
  EXPECT_TRUE(over["valueCount"].is_null());
  EXPECT_EQ(over["exhausted"], true);
  EXPECT_TRUE(over["nextCursor"].is_null());
  // E = 2 * (2^91 - 1) / 91 for two independent members.
  mpz_class total = (mpz_class(1) << 91) - 1;
  // The constructor of mpq_class does not reduce its two parts, so canonicalize() has to run
  // before the numerator and denominator are read for a comparison by text.
  mpq_class expectation(2 * total, 91);
  expectation.canonicalize();
  EXPECT_EQ(text(over["expectation"]), fraction(expectation.get_num().get_str(), expectation.get_den().get_str()));

  const ProbabilitySpecification fewer = test_support::probability_indexed_sum_specification(90, 2);
  // A count of zero asks for no rows, yet the answer still counts the values: 90 * 91 / 2 = 4,095,
  // one below the limit of 4,096.
  const json fit = run(fewer, test_support::probability_indexed_statuses(90, powers), "probability_distribution",
                       {{"variableId", "sum"}, {"count", 0}});
  EXPECT_EQ(fit["distributionStatus"], "exact");
  EXPECT_EQ(fit["valueCount"], 4095);
}

TEST(ProbabilityDistribution, AnswersAStoppedScanWithItsLowerBounds) {
  // 10^6 outcomes: the walk stops within its 100,000 candidates.
  const ProbabilitySpecification huge = test_support::probability_indexed_sum_specification(10, 6);
  const json statuses = test_support::probability_indexed_statuses(10, [](std::uint64_t) { return "1"; });
  const json partial = run(huge, statuses, "probability_distribution", {{"variableId", "sum"}});
  EXPECT_EQ(partial["status"], "partial");
  EXPECT_EQ(partial["distributionStatus"], "unavailable");
  EXPECT_EQ(partial["momentsStatus"], "unavailable");
  EXPECT_EQ(partial["diagnostic"]["code"], "computation_limit");
  // A scan cut short leaves "rows" out altogether, unlike a scan that finishes with too many
  // values, where the key holds an empty array.
  EXPECT_FALSE(partial.contains("rows"));
  // The test does not fix where the scan stops, only the range; the mass expected below follows
  // from the reported count. With 50,000 scanned it would be 1/20.
  const std::uint64_t scanned = partial["scanned"];
  ASSERT_GT(scanned, 0u);
  ASSERT_LE(scanned, 100'000u);
  // Every outcome scanned lies in the whole space: the mass examined is
  // scanned / 10^6, a lower bound of 1.
  mpq_class examined(scanned, 1'000'000);
  examined.canonicalize();
  EXPECT_EQ(text(partial["examinedMass"]), fraction(examined.get_num().get_str(), examined.get_den().get_str()));
  EXPECT_EQ(text(partial["given"]), R"({"kind":"whole"})");
}

// Three atoms of weight 1 valued near 2^128, where a square or a sum of
// squares reaches the bound: the scan stops on the outcome whose product or
// sum in lowest terms leaves it, with the mass examined up to that sum, and
// a sum past the bound only before it is brought to lowest terms goes on.
TEST(ProbabilityDistribution, StopsWhereAnExactSumInLowestTermsLeavesTheBound) {
  using test_support::probability_model_fixture_atom;
  using test_support::probability_model_fixture_exact;
  // near and third are multiples of 3, whose squares over 3 are whole;
  // the square of 2^128 - 2 over 3 is not.
  const mpz_class past = mpz_class(1) << 128;
  // 2^128 leaves the remainder 1 when divided by 3, so 2^128 - 1 and 2^128 - 4 are divisible by 3,
  // while 2^128 - 2 leaves 2.
  const mpz_class near = past - 1;
  const mpz_class third = past - 4;
  const mpz_class uneven = past - 2;
  // `scanned` and `examined` are compared only for a partial answer, so the exact case leaves them
  // at 0 and empty.
  struct Case {
    std::string name;
    std::vector<mpz_class> values;
    std::string status;
    std::uint64_t scanned = 0;
    std::string examined;
  };
  // With masses of 1/3, 2^128 squared is 2^256, one bit too long: the second outcome counts as
  // scanned but its mass is not yet added. In the next case each square fits, and the sum 2 *
  // (2^128 - 2)^2 / 3 does not, after both masses are in. In the last the sum reduces to a whole
  // number near 2/3 of 2^256, which fits.
  const Case cases[] = {
      {"a square past the bound", {1, past, 0}, "partial", 2, fraction("1", "3")},
      {"a sum of squares past the bound", {uneven, uneven, 0}, "partial", 2, fraction("2", "3")},
      {"a sum of squares within it in lowest terms", {near, third, 0}, "exact", 0, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ProbabilitySpecification weighted = test_support::probability_specification(
        space::Atoms{{Member{"a", "A"}, Member{"b", "B"}, Member{"c", "C"}}},
        law::RelativeWeights{{LawEntry{probability_model_fixture_atom("a"), "wa"},
                              LawEntry{probability_model_fixture_atom("b"), "wb"},
                              LawEntry{probability_model_fixture_atom("c"), "wc"}}});
    weighted.variables = {Variable{"x", "X",
                                   variable_expr::ValueTable{{LawEntry{probability_model_fixture_atom("a"), "va"},
                                                              LawEntry{probability_model_fixture_atom("b"), "vb"},
                                                              LawEntry{probability_model_fixture_atom("c"), "vc"}}}}};
    json statuses = json::object();
    // Equal weights give each atom the mass 1/3, the divisor that the choice of values relies on.
    for (const char* input : {"wa", "wb", "wc"}) statuses[input] = probability_model_fixture_exact("1");
    const char* value_inputs[] = {"va", "vb", "vc"};
    for (std::size_t at = 0; at < 3; ++at) {
      statuses[value_inputs[at]] = probability_model_fixture_exact(test.values[at].get_str());
    }
    const json answer = run(weighted, statuses, "probability_distribution", {{"variableId", "x"}});
    ASSERT_EQ(answer["status"], test.status) << text(answer);
    if (test.status == "partial") {
      EXPECT_EQ(answer["diagnostic"]["message"], "This operation exceeds the 256-bit exact integer limit.");
      EXPECT_EQ(answer["scanned"], test.scanned);
      EXPECT_EQ(text(answer["examinedMass"]), test.examined);
      continue;
    }
    mpq_class second((near * near + third * third), 3);
    second.canonicalize();
    EXPECT_EQ(text(answer["secondMoment"]), fraction(second.get_num().get_str(), second.get_den().get_str()));
    // near + third is 2^129 - 5, a multiple of 3, so the integer division loses nothing and the
    // mean is whole.
    EXPECT_EQ(text(answer["expectation"]), fraction(mpz_class((near + third) / 3).get_str(), "1"));
  }
}

TEST(ProbabilityDistribution, RefusesAnUnnamedOrUndeclaredVariable) {
  const ProbabilitySpecification die = test_support::probability_die_specification();
  const json statuses = test_support::probability_die_statuses();
  // A "variableId" that is not text is treated like a missing one. The text "sum" does name
  // something, but the die declares no such variable, which gives the other message.
  for (const auto& [arguments, message] :
       std::vector<std::pair<json, std::string>>{{json::object(), "Choose a variable."},
                                                 {{{"variableId", 3}}, "Choose a variable."},
                                                 {{{"variableId", "sum"}}, "Choose a numeric variable in this model."}}) {
    const json answer = run(die, statuses, "probability_distribution", arguments);
    EXPECT_EQ(answer["diagnostic"]["message"], message) << text(arguments);
  }
}

TEST(ProbabilityOrderGroups, WeighsEachGroupOfAnOrderedDraw) {
  const ProbabilitySpecification draws = test_support::probability_three_of_four_specification();
  const json whole = run(draws, json::object(), "probability_order_groups", json::object());
  // Three of four distinct members make 4 groups, each with 3! = 6 orderings out of 24, hence 6/24
  // = 1/4 per group.
  ASSERT_EQ(whole["groups"].size(), 4u) << text(whole);
  EXPECT_EQ(whole["status"], "exact");
  for (const json& group : whole["groups"]) {
    EXPECT_EQ(group["multiplicity"]["value"], "6");
    EXPECT_EQ(text(group["probability"]), fraction("1", "4"));
  }
  ASSERT_FALSE(whole["projection"].empty()) << text(whole);
  // With no condition the denominator is 1, so an ordering's mass and its probability are the same
  // 1/24.
  for (const json& row : whole["projection"]) {
    EXPECT_EQ(text(row["mass"]), fraction("1", "24"));
    EXPECT_EQ(text(row["probability"]), fraction("1", "24"));
    EXPECT_TRUE(row.contains("group") && row.contains("rank"));
  }

  // Given "a" first (6 of the 24): the three groups holding "a" share it,
  // {b, c, d} has none; listed orderings outside keep their mass.
  const json given = run(draws, json::object(), "probability_order_groups", {{"given", "startsA"}});
  ASSERT_EQ(given["groups"].size(), 4u);
  // The probabilities are compared in the order of the groups, so {b, c, d} has to come last. Each
  // group holding "a" has 2 orderings that start with it, and 2 of 6 is 1/3.
  std::vector<std::string> probabilities;
  for (const json& group : given["groups"]) probabilities.push_back(text(group["probability"]));
  EXPECT_EQ(probabilities, (std::vector<std::string>{fraction("1", "3"), fraction("1", "3"), fraction("1", "3"),
                                                     fraction("0", "1")}));
  std::size_t outside = 0;
  for (const json& row : given["projection"]) {
    // The condition changes the probability but not the mass: an ordering inside it has
    // (1/24)/(6/24) = 1/6, one outside has 0.
    EXPECT_EQ(text(row["mass"]), fraction("1", "24"));
    if (row["outcome"][0] == probability_member("a", "p")) {
      EXPECT_EQ(text(row["probability"]), fraction("1", "6"));
    } else {
      EXPECT_EQ(text(row["probability"]), fraction("0", "1"));
      ++outside;
    }
  }
  // 24 - 6 = 18 orderings do not start with "a"; the count also shows that the projection keeps
  // them instead of dropping them.
  EXPECT_EQ(outside, 18u);
}

TEST(ProbabilityOrderGroups, AcceptsOnlyAnUnconstrainedOrderedRootDraw) {
  const std::string draw_refusal = "Grouping selects an unconstrained ordered root draw.";
  ProbabilitySpecification unordered = test_support::probability_specification(
      test_support::probability_named_draw_space({"a", "b", "c", "d"}, "3", "unordered", "forbidden"),
      law::Uniform{});
  ProbabilitySpecification constrained = test_support::probability_three_of_four_specification();
  // A reference into the specification's own space, so the new root below changes `constrained`
  // itself.
  auto& counting = std::get<space::Counting>(constrained.space).specification;
  // The boxed copy of the old root is made before the assignment replaces it, so the draw ends up
  // inside the constraint.
  counting.root = choice::Constrained{"kept", Box<Choice>(counting.root),
                                      predicate::PositionIs{0, probability_member("a", "p")}};
  constrained.events.clear();
  // The die has no Counting space at all, so it gets a message of its own, while the two draws
  // have the space but not the required kind of root.
  const std::vector<std::pair<ProbabilitySpecification, std::string>> cases = {
      {unordered, draw_refusal},
      {constrained, draw_refusal},
      {test_support::probability_die_specification(), "Select an ordered Counting draw."},
  };
  for (const auto& [specification, message] : cases) {
    SCOPED_TRACE(message);
    // All cases get the die's statuses; the two draws are still refused for their shape, not for
    // the extra inputs.
    const json answer = run(specification, test_support::probability_die_statuses(), "probability_order_groups",
                            json::object());
    EXPECT_EQ(answer["diagnostic"]["message"], message) << text(answer);
  }
}

}  // namespace
}  // namespace kelvra::core::probability_distribution_test
