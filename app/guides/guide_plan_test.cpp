/*
 * Runs the plan parser and the guide preparation against a scripted family whose behaviour each
 * test sets through one global script. The fixture builds a small valid plan as JSON; a test
 * changes one part of it, dumps it to text and compares the refusal or the finished guide. The
 * family records which cases it bound and writes the running work count into its results, which
 * makes order and sharing visible. The last test is separate and checks parameter scopes in nested
 * proof blocks.
 */
#include "app/guides/guide_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/limits.h"

namespace kelvra::app::guide_plan_test {
namespace {

using nlohmann::json;

constexpr std::string_view kInvalidGuide = "The companion returned an invalid guide. You can request a new attempt.";
constexpr std::string_view kWrongProfile = "The guide uses an unexpected mathematical profile or version.";
constexpr std::string_view kPlanShape = "Use a title, at most two cases and one to eight guide steps.";
constexpr std::string_view kCaseShape = "Guide cases need unique identities and explicit values.";
constexpr std::string_view kStepShape = "A guide step has invalid fields or case references.";
constexpr std::string_view kStopped = "Guide preparation stopped.";

// What the test family does, set by each test.
struct FamilyScript {
  // Holds a usable checker version from the start, so only the tests about definitions need to set
  // it.
  json definitions = {{"checkerVersion", 4}, {"rules", {"rule"}}};
  // Called with the id of each case before it is bound.
  std::function<void(const std::string&)> on_bind;
  // Case ids in the order of binding, added before a refusal can happen, so a refused case is
  // listed as well.
  std::vector<std::string> bound;
  // The number of cases handed to the latest step, which shows whether a step sees all of them or
  // only the ones it names.
  std::size_t evaluated_cases = 0;
};
// Global because the lookup is a plain function pointer that cannot capture anything, and because
// the family's methods are const and could not record calls in the object itself.
FamilyScript script;

// A family that binds a case as the anchor's snapshot with the case's values
// merged in and the work count at that moment, and gives each step the
// status its arguments ask for.
class ScriptedFamily final : public GuideFamily {
 public:
  ProfileId profile_id() const override { return {"test-guide-v1", 1}; }
  core::JsonBox guide_format() const override { return script.definitions; }
  Result<void> check_operations(const GuidePlan& plan) const override {
    // Refuses at the first step with another rule id. This lets a test tell a refusal by the
    // family from one by the plan's shape, which has a different message.
    for (const StepProposal& step : plan.steps) {
      if (step.operation.rule_id != "rule") {
        return std::unexpected(new_app_error("invalid_guide_format", "Choose a registered test operation."));
      }
    }
    return {};
  }
  Result<GuideCase> bind_case(const GuideAnchor& anchor, const CaseProposal& proposal,
                              GuideComputation& computation) const override {
    if (script.on_bind) script.on_bind(proposal.id);
    script.bound.push_back(proposal.id);
    // Counted before the refusal and before the snapshot is written, so the first case of a fresh
    // computation carries 1 and not 0.
    if (auto counted = count_guide_work(computation); !counted) return std::unexpected(counted.error());
    // The presence of this member decides, whatever its value, so a test can make a single case
    // fail from within the plan.
    if (proposal.values->contains("refuse")) {
      return std::unexpected(new_app_error("invalid_guide_format", "This case cannot be bound."));
    }
    json snapshot = anchor.snapshot;
    // Values of the case replace members of the anchor's snapshot with the same name: base 1
    // merged with base 7 gives 7. The anchor itself stays as it was, since the merge works on a
    // copy.
    snapshot.update(proposal.values);
    snapshot["work"] = computation.work_count;
    return GuideCase{proposal.id, "case " + proposal.id, std::move(snapshot), std::nullopt};
  }
  GuideStep evaluate_case(const StepProposal& step, std::span<const GuideCase> cases, GuideComputation& computation,
                          const GuideCancelCheck&) const override {
    script.evaluated_cases = cases.size();
    (void)count_guide_work(computation);
    // The lens field is borrowed to carry the work count as text, so a test can read from a
    // finished step when it ran. The status comes from the step's own arguments and is "passed"
    // when they name none.
    return GuideStep{step.id,
                     step.title,
                     step.explanation,
                     step.operation,
                     std::to_string(computation.work_count),
                     {},
                     step.operation.arguments->value("status", "passed"),
                     std::nullopt};
  }
  Result<MathRevision> apply_case(const GuidedCaseApplication&, const GuideCase&) const override {
    return std::unexpected(new_app_error("guide_unavailable", "Not applied in tests."));
  }
};

// The scripted family serves its own profile and the data profile; every
// other profile goes to the registry.
Result<const GuideFamily*> scripted_lookup(const ProfileId& profile) {
  // Static, so the pointer handed out stays valid after the lookup returns and every call gives
  // the same family.
  static const ScriptedFamily family;
  if (profile.version == 1 && (profile.id == "test-guide-v1" || profile.id == "finite-data-v1")) return &family;
  return guide_family_for_profile(profile);
}

class GuidePlanTest : public ::testing::Test {
 protected:
  // The script outlives a single test, so it is set back here; otherwise bound ids and hooks would
  // leak from one test into the next.
  void SetUp() override { script = FamilyScript{}; }

  // The profile can be chosen so that it matches the plan under test, as a mismatch would be
  // refused before anything else about the plan is looked at. The version is fixed at 1.
  GuideAnchor anchor(std::string profile = "test-guide-v1") {
    return GuideAnchor{ProfileId{std::move(profile), 1}, "m1", std::nullopt, "s1", json{{"base", 1}}};
  }
  // The wanted status travels inside the arguments, where the scripted family picks it up; the
  // parser lets free members pass there.
  static json step(std::string id, std::vector<std::string> case_ids, std::string status = "passed") {
    return {{"id", std::move(id)},
            {"title", "Find the roots"},
            {"explanation", "Use $x^2$."},
            {"operation",
             {{"ruleId", "rule"},
              {"ruleVersion", 1},
              {"caseIds", std::move(case_ids)},
              {"arguments", {{"status", status}}}}}};
  }
  // A valid plan with one proposed case and one step that names both it and the captured case.
  // Tests that remove or rename "case2" must therefore adjust the step as well, or they meet the
  // refusal for case references.
  static json plan(std::string profile = "test-guide-v1") {
    return {{"version", 1},
            {"profile", {{"id", std::move(profile)}, {"version", 1}}},
            {"title", "Roots"},
            {"cases", json::array({{{"id", "case2"}, {"values", {{"shift", 2}}}}})},
            {"steps", json::array({step("step1", {"current", "case2"})})}};
  }

  // The anchor keeps the default profile here, so a plan with any other profile is refused when it
  // goes through this helper.
  Result<GuidePlan> parse(std::string_view answer) { return parse_guide_plan_with(scripted_lookup, answer, anchor()); }
  Result<ResolvedGuide> prepare(
      const json& value, std::string profile = "test-guide-v1",
      const GuideCancelCheck& canceled = [] { return false; }) {
    return prepare_guide_with(scripted_lookup, value.dump(), anchor(std::move(profile)), canceled);
  }
};

// The assertion leaves only this helper, which is enough to keep the two lines below from reading
// an error that is not there.
void expect_refusal(const auto& answer, std::string_view code, std::string_view message) {
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, code);
  EXPECT_EQ(answer.error().message, message);
}

// Counts pieces, not bytes: 120 times "é" is 120 characters but 240 bytes in UTF-8.
std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

TEST_F(GuidePlanTest, TheAnswerLimitCountsCharactersBeforeReading) {
  // A plan padded with two-byte characters inside its free case values to
  // exactly the limit.
  json value = plan();
  value["cases"][0]["values"]["note"] = "";
  // Measured with the note present but empty, so the member's own name and quotes are included.
  // The text is pure ASCII at this point, so its bytes equal its characters, and limit minus base
  // is the exact number of characters still free.
  const std::size_t base = value.dump().size();
  value["cases"][0]["values"]["note"] = repeated("é", kGuideAnswerMaxChars - base);
  const std::string at_limit = value.dump();
  // Makes sure the sample means something: it has more bytes than the limit has characters, so a
  // check that counted bytes would refuse it.
  ASSERT_GT(at_limit.size(), kGuideAnswerMaxChars);
  EXPECT_TRUE(parse(at_limit).has_value());

  value["cases"][0]["values"]["note"] = repeated("é", kGuideAnswerMaxChars - base + 1);
  expect_refusal(parse(value.dump()), "invalid_guide_format", "The guide exceeds the response limit.");
  // Counted before reading: text that is no JSON at all gets the same answer.
  expect_refusal(parse(repeated("é", kGuideAnswerMaxChars + 1)), "invalid_guide_format",
                 "The guide exceeds the response limit.");
}

TEST_F(GuidePlanTest, OnlyAPlanWithTheRecordsOwnMembersReads) {
  const std::string text = plan().dump();
  // Each change starts from a fresh plan, so the entries of the table do not affect one another.
  const auto with = [](std::function<void(json&)> change) {
    json value = plan();
    change(value);
    return value.dump();
  };
  struct Case {
    const char* name;
    std::string answer;
    bool reads;
  };
  // Free members are accepted only inside values and arguments; everywhere else an unknown or
  // absent member makes the plan unreadable. The last entry cuts the opening brace off the plan
  // and puts a title of its own in front, which yields one object with two titles.
  const Case cases[] = {
      {"white space after the plan", text + " \n\t\r\n", true},
      {"extra members inside values and arguments", with([](json& v) {
         v["cases"][0]["values"]["anything"] = {{"deep", 1}};
         v["steps"][0]["operation"]["arguments"]["extra"] = "kept";
       }),
       true},
      {"markdown fences", "```json\n" + text + "\n```", false},
      {"text after the plan", text + " Hope this helps.", false},
      {"a second document", text + text, false},
      {"not JSON", "Here is your guide.", false},
      {"extra top-level member", with([](json& v) { v["note"] = 1; }), false},
      {"extra case member", with([](json& v) { v["cases"][0]["label"] = "x"; }), false},
      {"extra step member", with([](json& v) { v["steps"][0]["lens"] = "forms"; }), false},
      {"extra operation member", with([](json& v) { v["steps"][0]["operation"]["note"] = 1; }), false},
      {"extra profile member", with([](json& v) { v["profile"]["note"] = 1; }), false},
      {"missing explanation", with([](json& v) { v["steps"][0].erase("explanation"); }), false},
      {"rule version as text", with([](json& v) { v["steps"][0]["operation"]["ruleVersion"] = "1"; }), false},
      {"title given twice", R"({"title":"A",)" + text.substr(1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = parse(c.answer);
    if (c.reads) {
      EXPECT_TRUE(read.has_value()) << read.error().message;
    } else {
      expect_refusal(read, "invalid_guide_format", kInvalidGuide);
    }
  }
  // Index 1 is the entry with the extra members, so the order of the table matters here. Being
  // accepted is not enough: the free members must also arrive in the plan unchanged.
  const GuidePlan read = parse(cases[1].answer).value();
  EXPECT_EQ((*read.cases[0].values)["anything"], (json{{"deep", 1}}));
  EXPECT_EQ((*read.steps[0].operation.arguments)["extra"], "kept");
}

TEST_F(GuidePlanTest, ThePlanMustCarryTheAnchorsProfile) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
  };
  // The anchor stays the same while the plan moves away from it in one respect each time. The last
  // entry differs only in the case of one letter, which shows that ids are compared exactly.
  const Case cases[] = {
      {"profile version 2", [](json& v) { v["profile"]["version"] = 2; }},
      {"plan version 2", [](json& v) { v["version"] = 2; }},
      {"another profile id", [](json& v) { v["profile"]["id"] = "Test-guide-v1"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json value = plan();
    c.change(value);
    expect_refusal(parse(value.dump()), "invalid_guide_format", kWrongProfile);
  }
}

TEST_F(GuidePlanTest, ShapeRules) {
  // The steps get the ids step0, step1 and so on, so only their number can be the reason for a
  // refusal, not a repeated id.
  const auto set_step = [](std::size_t count) {
    return [count](json& v) {
      v["steps"] = json::array();
      for (std::size_t i = 0; i < count; ++i) v["steps"].push_back(step("step" + std::to_string(i), {"current"}));
    };
  };
  const auto case_ids = [](std::vector<std::string> ids) {
    // Replaces the references of the first step alone. The plan still defines just "current" and
    // "case2", so any other id is undefined.
    return [ids](json& v) { v["steps"][0]["operation"]["caseIds"] = ids; };
  };
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::string_view message;  // empty: accepted
  };
  // Most limits appear in pairs, the last accepted value and the first refused one: 120 and 121
  // characters, 8 and 9 steps, 64 and 65 letters, 1600 and 1601 characters. Two-byte characters in
  // the accepted samples show that titles and explanations are counted in characters.
  const Case cases[] = {
      {"no cases and one step",
       [](json& v) {
         v["cases"] = json::array();
         // With the cases gone, the step may name only the captured one; the default step would be
         // refused for its reference to "case2".
         v["steps"] = {step("s", {"current"})};
       },
       ""},
      {"eight steps", set_step(8), ""},
      {"title of 120 two-byte characters", [](json& v) { v["title"] = repeated("é", 120); }, ""},
      {"title of 121 characters", [](json& v) { v["title"] = repeated("é", 121); }, kPlanShape},
      {"title of spaces", [](json& v) { v["title"] = " \u3000\n "; }, kPlanShape},
      {"empty title", [](json& v) { v["title"] = ""; }, kPlanShape},
      {"three cases",
       [](json& v) {
         v["cases"] = {{{"id", "a"}, {"values", json::object()}},
                       {{"id", "b"}, {"values", json::object()}},
                       {{"id", "c"}, {"values", json::object()}}};
       },
       kPlanShape},
      {"no steps", set_step(0), kPlanShape},
      {"nine steps", set_step(9), kPlanShape},
      {"a case named current", [](json& v) { v["cases"][0]["id"] = "current"; }, kCaseShape},
      {"two cases with one id", [](json& v) { v["cases"].push_back(v["cases"][0]); }, kCaseShape},
      {"case id with a space", [](json& v) { v["cases"][0]["id"] = "case 2"; }, kCaseShape},
      {"case id with a dot", [](json& v) { v["cases"][0]["id"] = "case.2"; }, kCaseShape},
      {"case id of 64 letters",
       [](json& v) {
         v["cases"][0]["id"] = std::string(64, 'c');
         // The step has to follow the new id, or the plan would fail on an undefined case and say
         // nothing about the length.
         v["steps"][0]["operation"]["caseIds"] = {std::string(64, 'c')};
       },
       ""},
      {"case id of 65 letters", [](json& v) { v["cases"][0]["id"] = std::string(65, 'c'); }, kCaseShape},
      {"empty case id", [](json& v) { v["cases"][0]["id"] = ""; }, kCaseShape},
      {"values as a list", [](json& v) { v["cases"][0]["values"] = json::array({1}); }, kCaseShape},
      {"values as null", [](json& v) { v["cases"][0]["values"] = nullptr; }, kCaseShape},
      {"no case ids", case_ids({}), kStepShape},
      {"four case ids", case_ids({"current", "case2", "a", "b"}), kStepShape},
      {"current twice", case_ids({"current", "current"}), kStepShape},
      {"an undefined case", case_ids({"case3"}), kStepShape},
      {"two steps with one id", [](json& v) { v["steps"].push_back(v["steps"][0]); }, kStepShape},
      {"arguments as text", [](json& v) { v["steps"][0]["operation"]["arguments"] = "x"; }, kStepShape},
      {"step id of a case", [](json& v) { v["steps"][0]["id"] = "case2"; }, ""},
      {"step id with a slash", [](json& v) { v["steps"][0]["id"] = "a/b"; }, kStepShape},
      {"rule id with a space", [](json& v) { v["steps"][0]["operation"]["ruleId"] = "a b"; }, kStepShape},
      {"blank step title", [](json& v) { v["steps"][0]["title"] = "\t"; }, kStepShape},
      {"step title of 121 characters", [](json& v) { v["steps"][0]["title"] = std::string(121, 't'); }, kStepShape},
      {"empty explanation", [](json& v) { v["steps"][0]["explanation"] = ""; }, ""},
      {"explanation of 1600 characters", [](json& v) { v["steps"][0]["explanation"] = repeated("é", 1600); }, ""},
      {"explanation of 1601 characters", [](json& v) { v["steps"][0]["explanation"] = repeated("é", 1601); },
       kStepShape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json value = plan();
    c.change(value);
    const auto read = parse(value.dump());
    if (c.message.empty()) {
      EXPECT_TRUE(read.has_value()) << read.error().message;
    } else {
      expect_refusal(read, "invalid_guide_format", c.message);
    }
  }
}

TEST_F(GuidePlanTest, TheRegistryAndTheFamilyJudgeOnlyAWellShapedPlan) {
  // The plan-level refusal comes before the registry's.
  json untitled = plan("unknown-v1");
  // The plan now has two faults, the empty title and a profile the registry does not know. The
  // message shows which check came first.
  untitled["title"] = "";
  expect_refusal(prepare_guide_with(scripted_lookup, untitled.dump(), anchor("unknown-v1"), [] { return false; }),
                 "invalid_guide_format", kPlanShape);
  expect_refusal(prepare(plan("unknown-v1"), "unknown-v1"), "unsupported_guide_profile",
                 "This mathematical profile is unavailable in this version of Kelvra.");
  // The program's own entry points use the registry, which serves no
  // profile of the scripted family.
  expect_refusal(prepare_guide(plan().dump(), anchor(), [] { return false; }), "unsupported_guide_profile",
                 "This mathematical profile is unavailable in this version of Kelvra.");

  json unknown_rule = plan();
  unknown_rule["steps"][0]["operation"]["ruleId"] = "other";
  expect_refusal(prepare(unknown_rule), "invalid_guide_format", "Choose a registered test operation.");
  // Covers all the refusals above at once: the script has not been reset in between, so no case
  // was bound for any of them.
  EXPECT_TRUE(script.bound.empty());
}

TEST_F(GuidePlanTest, PreparationBindsEveryCaseThenEvaluatesEveryStep) {
  json value = plan();
  // This case overrides a member the anchor already has, while "case2" adds a new one, so both
  // outcomes of the merge appear in the snapshots below.
  value["cases"].push_back({{"id", "case3"}, {"values", {{"base", 7}}}});
  // The second step names its cases in another order than the plan defines them, which must not
  // change the order of binding.
  value["steps"] = {step("step1", {"current"}), step("step2", {"case3", "case2"}, "explanation")};
  const ResolvedGuide guide = prepare(value).value();

  EXPECT_EQ(script.bound, (std::vector<std::string>{"current", "case2", "case3"}));
  // The last step names two cases but is given three, so the family receives the full list,
  // captured case included.
  EXPECT_EQ(script.evaluated_cases, 3U);
  EXPECT_EQ(guide.profile, (ProfileId{"test-guide-v1", 1}));
  EXPECT_EQ(guide.checker_version, 4U);
  EXPECT_EQ(guide.title, "Roots");
  EXPECT_EQ(guide.status, "ready");
  ASSERT_EQ(guide.cases.size(), 3U);
  // "current" is the anchor itself; the one computation counts across all
  // cases and steps.
  EXPECT_EQ(guide.cases[0].snapshot, (json{{"base", 1}, {"work", 1}}));
  EXPECT_EQ(guide.cases[1].snapshot, (json{{"base", 1}, {"shift", 2}, {"work", 2}}));
  EXPECT_EQ(guide.cases[2].snapshot, (json{{"base", 7}, {"work", 3}}));
  ASSERT_EQ(guide.steps.size(), 2U);
  EXPECT_EQ(guide.steps[0].id, "step1");
  // The three cases used the counts 1 to 3, so the first step gets 4. A lower number would mean
  // that a step ran before a case was bound, or that the count had started again.
  EXPECT_EQ(guide.steps[0].lens, "4");
  EXPECT_EQ(guide.steps[1].id, "step2");
  EXPECT_EQ(guide.steps[1].lens, "5");
  EXPECT_EQ(guide.definitions, script.definitions);

  json refused = plan();
  // The refusing case is the second to be bound. Its error is passed on as it is and no guide with
  // the captured case alone comes back.
  refused["cases"][0]["values"]["refuse"] = true;
  expect_refusal(prepare(refused), "invalid_guide_format", "This case cannot be bound.");
}

TEST_F(GuidePlanTest, TheGuideStatusFollowsItsCheckedSteps) {
  struct Case {
    std::vector<std::string> statuses;
    std::string_view status;
  };
  // One checked step of three is enough for "partial", and no checked step at all gives
  // "unavailable". "Passed" with a capital is not the known status and does not count.
  const Case cases[] = {
      {{"passed", "explanation"}, "ready"},        {{"passed"}, "ready"},
      {{"passed", "refuted"}, "partial"},          {{"unavailable", "explanation", "failed"}, "partial"},
      {{"refuted", "unavailable"}, "unavailable"}, {{"Passed"}, "unavailable"},
  };
  for (const auto& c : cases) {
    json value = plan();
    value["steps"] = json::array();
    for (std::size_t i = 0; i < c.statuses.size(); ++i) {
      value["steps"].push_back(step("s" + std::to_string(i), {"current"}, c.statuses[i]));
    }
    EXPECT_EQ(prepare(value).value().status, c.status) << value["steps"].dump();
  }
}

TEST_F(GuidePlanTest, CancelingStopsAtTheNextCheck) {
  // Two cases and two steps make five checks: before each case, before each
  // step, and after the last step.
  for (int cancel_at = 1; cancel_at <= 5; ++cancel_at) {
    SCOPED_TRACE(cancel_at);
    // The setup runs once for the test and not for each round, so the bound ids of the previous
    // round are cleared here.
    script = FamilyScript{};
    int checks = 0;
    json value = plan();
    value["steps"].push_back(step("step2", {"case2"}));
    // The check answers true from the chosen call on. With 3, both cases are bound and the check
    // before the first step stops the work; with 5, both steps have run and the guide is still
    // refused.
    expect_refusal(prepare(value, "test-guide-v1", [&] { return ++checks >= cancel_at; }), "canceled", kStopped);
    // One check stands before each case, so 1 leaves none bound and 2 leaves one. From 3 on the
    // number stays at two, because the plan has no more cases.
    EXPECT_EQ(script.bound.size(), static_cast<std::size_t>(std::min(cancel_at - 1, 2)));
  }

  // Canceled while the second case is being bound: that case still ends,
  // and nothing after it runs.
  script = FamilyScript{};
  bool canceled = false;
  // Once set, the flag stays set, so later ids cannot clear it. The hook runs inside the binding
  // of "case2", after the check for that case has already passed.
  script.on_bind = [&](const std::string& id) { canceled = canceled || id == "case2"; };
  json value = plan();
  value["cases"].push_back({{"id", "case3"}, {"values", json::object()}});
  expect_refusal(prepare(value, "test-guide-v1", [&] { return canceled; }), "canceled", kStopped);
  // The second case is listed because its binding had begun; the third is absent because the check
  // in front of it stopped the loop.
  EXPECT_EQ(script.bound, (std::vector<std::string>{"current", "case2"}));
}

TEST_F(GuidePlanTest, TheDefinitionsMustCarryAUsableCheckerVersion) {
  struct Case {
    json version;  // null: the member is left out
    bool usable;
  };
  // The two large numbers lie on either side of the highest unsigned 32-bit value, 4294967295.
  // Zero is usable, so a version of 0 must not be taken for an absent one.
  const Case cases[] = {
      {0, true}, {4294967295U, true}, {4294967296U, false}, {-1, false}, {1.5, false}, {"1", false}, {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version.dump());
    // Replaces the default definitions completely, so that for the null entry no checker version
    // from the script remains.
    script.definitions = {{"rules", json::array()}};
    if (!c.version.is_null()) script.definitions["checkerVersion"] = c.version;
    const auto guide = prepare(plan());
    if (c.usable) {
      ASSERT_TRUE(guide.has_value()) << guide.error().message;
      // Compared as a 64-bit number, so a version that had been cut to fewer bits on its way would
      // not match the one in the table.
      EXPECT_EQ(guide->checker_version, c.version.get<std::uint64_t>());
    } else {
      expect_refusal(guide, "invalid_profile", "The mathematical profile has no supported checker version.");
    }
  }
}

TEST_F(GuidePlanTest, LocalDataChunksNeverReachAPreparedGuide) {
  json value = plan("finite-data-v1");
  // The scripted family merges these values into the snapshot, so the chunks are really there
  // after binding and their absence later is the work of the preparation.
  value["cases"][0]["values"] = {{"localChunks", {"c2"}}, {"rows", 3}};
  const ResolvedGuide data = prepare(value, "finite-data-v1").value();
  for (const GuideCase& guide_case : data.cases) {
    EXPECT_FALSE(guide_case.snapshot->contains("localChunks")) << guide_case.id;
  }
  // Only the one member is taken out; the others in the same snapshot must survive.
  EXPECT_EQ((*data.cases[1].snapshot)["rows"], 3);

  value = plan();
  value["cases"][0]["values"] = {{"localChunks", {"c2"}}};
  // Under any profile but the data one the name has no special meaning, so the member stays in the
  // snapshot.
  EXPECT_EQ((*prepare(value).value().cases[1].snapshot)["localChunks"], json::array({"c2"}));
}

TEST_F(GuidePlanTest, TheResultMustFitTheSavedRecord) {
  script.definitions["padding"] = "";
  // The size with an empty padding covers everything else in the guide. Each "x" then adds exactly
  // one byte to the JSON, so the difference to the limit is the length that fills it.
  const std::size_t base = wire_write_resolved_guide_json(prepare(plan()).value()).value().size();
  script.definitions["padding"] = std::string(kRecordMaxBytes - base, 'x');
  const ResolvedGuide at_limit = prepare(plan()).value();
  EXPECT_EQ(wire_write_resolved_guide_json(at_limit).value().size(), kRecordMaxBytes);

  // One byte more than the accepted guide, so the limit itself is shown to be inclusive.
  script.definitions["padding"] = std::string(kRecordMaxBytes - base + 1, 'x');
  expect_refusal(prepare(plan()), "guide_result_limit", "The prepared guide exceeds the saved result limit.");

  // Nested deeper than any reader accepts: it could never be read back.
  json deep = nullptr;
  // Each round wraps the value in one more list, giving 200 levels in a text of a few hundred
  // bytes. The refusal therefore comes from the depth and not from the size limit.
  for (int i = 0; i < 200; ++i) deep = json::array({deep});
  script.definitions["padding"] = deep;
  expect_refusal(prepare(plan()), "invalid_data", "The notebook command or stored record is invalid.");
}

TEST(CollectBlockParameters, InnerBlocksShadowOuterParametersOnTheWayDown) {
  using core::logic::BlockKind;
  using core::logic::ProofParameter;
  // The blocks are built from the inside out because a parent holds copies of its children. In a
  // parameter the first text is the value and the second the display name, which is the key in the
  // collected map.
  ProofBlock inner{"b2", BlockKind::Arbitrary, std::nullopt, ProofParameter{"x-inner", "x"}, {std::string("l3")}};
  ProofBlock middle{"b1", BlockKind::Existential, std::nullopt, ProofParameter{"y-1", "y"}, {std::string("l2"), inner}};
  ProofBlock sibling{"b3", BlockKind::Assumption, std::nullopt, std::nullopt, {}};
  const ProofBlock root{
      "b0", BlockKind::Root, std::nullopt, ProofParameter{"x-root", "x"}, {std::string("l1"), sibling, middle}};

  using Parameters = std::map<std::string, std::string>;
  // On the way down the root sets x to "x-root", the middle block adds y, and the inner block
  // replaces x with "x-inner".
  EXPECT_EQ(collect_block_parameters(root, "b2"), (Parameters{{"x", "x-inner"}, {"y", "y-1"}}));
  // The search stops at the middle block, so the parameter of the block below it has no effect and
  // x keeps the root's value.
  EXPECT_EQ(collect_block_parameters(root, "b1"), (Parameters{{"x", "x-root"}, {"y", "y-1"}}));
  // The middle block is a neighbour and not an ancestor, so its y is not in scope here.
  EXPECT_EQ(collect_block_parameters(root, "b3"), (Parameters{{"x", "x-root"}}));
  // A block's own parameter belongs to its scope, even for the block the search starts from.
  EXPECT_EQ(collect_block_parameters(root, "b0"), (Parameters{{"x", "x-root"}}));
  // Starting at the sibling leaves the root out of sight, so nothing is in scope. The block is
  // still found, which gives an empty map and not the empty optional used for an unknown id.
  EXPECT_EQ(collect_block_parameters(sibling, "b3"), Parameters{});
  // A line id is no block.
  EXPECT_EQ(collect_block_parameters(root, "l3"), std::nullopt);
  EXPECT_EQ(collect_block_parameters(root, "nowhere"), std::nullopt);
}

}  // namespace
}  // namespace kelvra::app::guide_plan_test
