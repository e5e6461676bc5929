/*
 * Checks the run_tool command through a TestService: exact calculations, data summaries, seeded
 * trials and the refusal of arguments that do not hold. Each test builds its own service. The
 * tests of good input go through reply_of, which turns an unexpected error into a test failure,
 * while the refusal test calls the service directly and compares the error code and the whole
 * sentence.
 */
#include "app/commands/tool_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/service_fixture.h"

namespace kelvra::app::tool_runs_test {
namespace {

using nlohmann::json;
using testing::TestService;
constexpr auto expect_error = testing::expect_command_error;

constexpr const char* kSeed = "000102030405060708090a0b0c0d0e0f";

// Both parts are strings, as in the replies, so the comparison is exact: a reply holding the
// number 13 would not equal "13".
json fraction(const char* numerator, const char* denominator) {
  return {{"denominator", denominator}, {"numerator", numerator}};
}

json reply_of(TestService& test, const json& args) {
  auto answer = test.run("run_tool", args);
  // EXPECT lets the function go on and return a null value, where ASSERT would need a void
  // function. A caller's at() on that null then throws, which fails the test too.
  EXPECT_TRUE(answer) << args.dump() << ": " << answer.error().message;
  return answer ? *answer : json();
}

TEST(RunToolTest, CalculationsAreExactWhereTheItemReaderGivesAValue) {
  TestService test;
  struct Case {
    const char* expression;
    json text;   // null: no exact value, the window works it its own way
    json latex;
  };
  // The last four are an equation, a letter without a value, a division by zero and an unfinished
  // sum. Each must still be answered rather than refused, with null in both fields. 2^10 ÷ 4 is
  // 1024 / 4 = 256.
  const Case cases[] = {
      {"21-8", "13", "13"},
      {"1/3 + 1/6", "1/2", "\\frac{1}{2}"},
      {"0.5 × 3", "3/2", "\\frac{3}{2}"},
      {"2^10 ÷ 4", "256", "256"},
      {"5x-2=3x+6", nullptr, nullptr},
      {"2a + 1", nullptr, nullptr},
      {"1/0", nullptr, nullptr},
      {"2 +", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const json reply = reply_of(test, {{"tipo", "calcular"}, {"expressao", c.expression}});
    EXPECT_EQ(reply.at("tipo"), "calcular");
    EXPECT_EQ(reply.at("text"), c.text);
    EXPECT_EQ(reply.at("latex"), c.latex);
  }
  // A root that stays a root is given as its exact LaTeX only.
  const json root = reply_of(test, {{"tipo", "calcular"}, {"expressao", "sqrt(8)"}});
  // sqrt(8) is 2 sqrt(2), which is not rational, so value is null; the search pins the reduced
  // root and leaves the rest of the LaTeX free.
  EXPECT_TRUE(root.at("value").is_null());
  EXPECT_NE(root.at("latex").get<std::string>().find("\\sqrt{2}"), std::string::npos) << root.dump();
}

TEST(RunToolTest, DataAreSummarisedExactlyWithTheirFrequencies) {
  TestService test;
  // The book's table: 1, 2, 3, 3, 4.
  const json counted = reply_of(test, {{"tipo", "dados"}, {"x", {1, 2, 3, 4}}, {"f", {1, 1, 2, 1}}});
  ASSERT_EQ(counted.at("columns").size(), 1u);
  const json& summary = counted.at("columns").at(0).at("summary");
  EXPECT_EQ(counted.at("columns").at(0).at("name"), "x");
  // Frequencies count as repeated values: n = 1+1+2+1 = 5, the sum is 1+2+6+4 = 13 and the squares
  // add up to 39. The variance divides by n, giving 39/5 - (13/5)^2 = 26/25; dividing by n - 1
  // would give 13/10.
  EXPECT_EQ(summary.at("n"), 5);
  EXPECT_EQ(summary.at("mean"), fraction("13", "5"));
  EXPECT_EQ(summary.at("median"), fraction("3", "1"));
  EXPECT_EQ(summary.at("varianceN"), fraction("26", "25"));
  EXPECT_EQ(summary.at("standardDeviationN").at("radicand"), fraction("26", "25"));

  // Decimals are read as written; a second column is summarised beside x.
  const json paired = reply_of(test, {{"tipo", "dados"}, {"x", {0.1, 0.2}}, {"y", {3, 5}}});
  ASSERT_EQ(paired.at("columns").size(), 2u);
  // (1/10 + 2/10) / 2 = 3/20. The exact values of the binary doubles nearest 0.1 and 0.2 would not
  // give this fraction.
  EXPECT_EQ(paired.at("columns").at(0).at("summary").at("mean"), fraction("3", "20"));
  EXPECT_EQ(paired.at("columns").at(1).at("name"), "y");
  EXPECT_EQ(paired.at("columns").at(1).at("summary").at("mean"), fraction("4", "1"));

  // The data engine fits no model: the points are checked and the fit is
  // said to be missing.
  EXPECT_EQ(reply_of(test, {{"tipo", "ajustar"}, {"x", {1, 2, 3}}, {"y", {3, 5, 7}}}),
            (json{{"fit", nullptr}, {"tipo", "ajustar"}}));
}

TEST(RunToolTest, TrialsAreCountedPerFaceFromTheirSeed) {
  TestService test;
  const json coin = {{"tipo", "simular"}, {"experiencia", "moeda"}, {"parametros", {{"lados", 2}}},
                     {"vezes", 100},      {"seed", kSeed}};
  const json reply = reply_of(test, coin);
  EXPECT_EQ(reply.at("completed"), 100);
  EXPECT_EQ(reply.at("status"), "complete");
  ASSERT_EQ(reply.at("faces").size(), 2u);
  std::uint64_t total = 0;
  for (const json& face : reply.at("faces")) {
    const std::uint64_t count = face.at("count").get<std::uint64_t>();
    total += count;
    // The relative frequency is the count over the trials, in lowest terms.
    const json share = face.at("frequency");
    // Cross-multiplied to stay in whole numbers: a count of 48 with the share 12/25 gives 12 × 100
    // = 48 × 25 = 1200.
    EXPECT_EQ(std::stoull(share.at("numerator").get<std::string>()) * 100,
              count * std::stoull(share.at("denominator").get<std::string>()));
  }
  EXPECT_EQ(total, 100u);
  // The same seed draws the same trials.
  EXPECT_EQ(reply_of(test, coin), reply);

  // A die has six faces unless the book says otherwise, and a hundred trials
  // unless it says how many.
  const json die = reply_of(test, {{"tipo", "simular"}, {"experiencia", "dado"}, {"seed", kSeed}});
  EXPECT_EQ(die.at("faces").size(), 6u);
  EXPECT_EQ(die.at("vezes"), kToolDefaultTrials);
  EXPECT_EQ(die.at("faces").at(5).at("face"), "6");
}

TEST(RunToolTest, ArgumentsThatDoNotHoldAreRefusedWithWhatToGive) {
  TestService test;
  const json coin = {{"tipo", "simular"}, {"experiencia", "moeda"}, {"seed", kSeed}};
  // Takes args by value, so each case changes its own copy and coin stays as it is for the next.
  const auto with = [](json args, const char* key, json value) {
    args[key] = std::move(value);
    return args;
  };
  struct Case {
    json args;
    const char* message;
  };
  // Several cases sit just outside a limit: 257 sides, 0 and 100,001 trials. One x with the
  // frequency 10,001 is refused though the list has one entry, so frequencies count towards the
  // value limit.
  const Case cases[] = {
      {json::object(), "Name the tool to run: calcular, dados, ajustar or simular."},
      {{{"tipo", "grafico"}, {"funcoes", {"x"}}}, "Name the tool to run: calcular, dados, ajustar or simular."},
      {{{"tipo", "calcular"}}, "Give the calculation as the text expressao."},
      {{{"tipo", "dados"}, {"x", json::array()}}, "Give x as a list of numbers."},
      {{{"tipo", "dados"}, {"x", {1, "2"}}}, "Give x as a list of numbers."},
      {{{"tipo", "dados"}, {"x", {1, 2}}, {"f", {1}}}, "Give f as a list of whole numbers, one for each value of x."},
      {{{"tipo", "dados"}, {"x", {1, 2}}, {"f", {1, 0.5}}},
       "Give f as a list of whole numbers, one for each value of x."},
      {{{"tipo", "dados"}, {"x", {1}}, {"f", {10'001}}}, "A tool takes at most 10,000 values."},
      {{{"tipo", "dados"}, {"x", {1, 2}}, {"f", {1, 1}}, {"y", {1, 1}}},
       "Give the frequencies f or the values y, not both."},
      {{{"tipo", "ajustar"}, {"x", {1, 2}}, {"y", {1}}}, "Give y as a list of numbers, one for each value of x."},
      {with(coin, "experiencia", "roleta"), "Name the experiment: moeda or dado."},
      {with(coin, "parametros", {{"lados", 3}}), "A coin has 2 sides."},
      {with(coin, "parametros", {{"faces", 2}}), "An experiment takes only the parameter lados."},
      {with(with(coin, "experiencia", "dado"), "parametros", {{"lados", 257}}),
       "Give lados as a whole number from 2 to 256."},
      {with(coin, "vezes", 0), "Give vezes as a whole number from 1 to 100,000."},
      {with(coin, "vezes", 100'001), "Give vezes as a whole number from 1 to 100,000."},
      {with(coin, "seed", "xyz"), "Give seed as 32 hexadecimal digits."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    expect_error(test.run("run_tool", c.args), "invalid_request", c.message);
  }
  // Too many values are refused before any is read.
  json many = {{"tipo", "dados"}, {"x", json::array()}};
  // The bound is inclusive, so the list holds one value too many. Its strings would bring the
  // complaint about a list of numbers if they were read first, so the limit sentence shows that
  // the count is checked before.
  for (std::size_t at = 0; at <= kToolValueLimit; ++at) many["x"].push_back("not read");
  expect_error(test.run("run_tool", many), "invalid_request", "A tool takes at most 10,000 values.");
}

}  // namespace
}  // namespace kelvra::app::tool_runs_test
