#include "app/guides/guide_family.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>

#include "core/json/format.h"
#include "core/json/member.h"

namespace kelvra::app::guide_family_test {
namespace {

// A family with only a profile and definitions, for the shared parts.
class DefinitionsOnly final : public GuideFamily {
 public:
  // This id is in no row of the profile table, so the class is reached only by passing it directly
  // to render_guide_instruction.
  ProfileId profile_id() const override { return {"example-v1", 1}; }
  core::JsonBox guide_format() const override {
    // The keys are deliberately out of order at both levels and one value holds a backslash, so
    // the rendered text shows both sorting and escaping.
    return {{"rules", {{"b", 1}, {"a", "x\\y"}}}, {"checkerVersion", 3}};
  }
  // This method and the ones below exist because the interface declares them pure virtual; no test
  // here calls them on this class.
  Result<void> check_operations(const GuidePlan&) const override { return {}; }
  Result<GuideCase> bind_case(const GuideAnchor&, const CaseProposal&, GuideComputation&) const override {
    return GuideCase{};
  }
  GuideStep evaluate_case(const StepProposal&, std::span<const GuideCase>, GuideComputation&,
                          const GuideCancelCheck&) const override {
    return GuideStep{};
  }
  Result<MathRevision> apply_case(const GuidedCaseApplication&, const GuideCase&) const override {
    return MathRevision{};
  }
};

TEST(GuideFamily, UnknownProfilesAndOtherVersionsAreRefused) {
  // Each entry misses in one way: a known id with version 2, different letter case, a leading
  // space, and an id that is in no row.
  for (const ProfileId& profile : {ProfileId{"finite-data-v1", 2}, ProfileId{"Polynomial-Guide-v1", 1},
                                   ProfileId{" polynomial-guide-v1", 1}, ProfileId{"no-such-v1", 1}}) {
    SCOPED_TRACE(profile.id);
    auto family = guide_family_for_profile(profile);
    ASSERT_FALSE(family.has_value());
    EXPECT_EQ(family.error().code, "unsupported_guide_profile");
    EXPECT_EQ(family.error().message, "This mathematical profile is unavailable in this version of Kelvra.");
  }
}

TEST(GuideFamily, TheWorkCountAllowsThirtyTwoUnits) {
  GuideComputation computation([] { return false; });
  // Starting at 31 puts the next two calls on either side of the limit: the first reaches 32 and
  // passes, the second reaches 33 and is refused.
  computation.work_count = 31;
  EXPECT_TRUE(count_guide_work(computation).has_value());
  auto over = count_guide_work(computation);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().code, "guide_computation_limit");
}

TEST(GuideFamily, TheBudgetsStopWhenTheRequestIsCanceled) {
  bool canceled = false;
  // The flag is captured by reference, so setting it later is seen by the hooks already stored in
  // both budgets.
  GuideComputation computation([&canceled] { return canceled; });
  EXPECT_TRUE(core::check_computation_budget(computation.budget, 0).has_value());
  canceled = true;
  EXPECT_FALSE(core::check_computation_budget(computation.budget, 0).has_value());
  // Both budgets are checked because the constructor copies the hook into one and moves it into
  // the other.
  EXPECT_FALSE(core::check_visit_budget(computation.visits).has_value());
}

TEST(GuideFamily, TheInstructionEndsWithTheDefinitionsAsCompactSortedJson) {
  const std::string text = render_guide_instruction(DefinitionsOnly{});
  // A reverse search limited to position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("Create a mathematical investigation answering the user's question.", 0), 0u);
  EXPECT_NE(text.find(R"({"version":1,"profile":{"id":"example-v1","version":1},"title":"...")"), std::string::npos);
  const std::string ending = "Definitions:\n{\"checkerVersion\":3,\"rules\":{\"a\":\"x\\\\y\",\"b\":1}}";
  // Without this guard a shorter text would make the unsigned subtraction below wrap round, and
  // substr would throw.
  ASSERT_GE(text.size(), ending.size());
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

// Every registered profile at version 1, with the code its family refuses
// a case with when asked to apply it without current mathematics.
struct RegisteredProfileRow {
  const char* id;
  const char* apply_refusal;
};
// The ids are spelled out instead of taken from the constants the table uses, so a changed
// constant makes the lookup fail here.
constexpr RegisteredProfileRow kElevenProfiles[] = {
    {"finite-data-v1", "data_recipe_required"},
    {"finite-probability-v1", "review_required"},
    {"finite-counting-v1", "review_required"},
    {"integer-number-theory-v1", "review_required"},
    {"rational-sequences-v1", "review_required"},
    {"real-functions-v1", "review_required"},
    {"euclidean-plane-v1", "review_required"},
    {"connected-algebra-v1", "scope_context_required"},
    {"logic-classical-v1", "invalid_guide_format"},
    {"scalar-algebra-v1", "item_context_required"},
    {"polynomial-guide-v1", "mathematics_required"},
};

TEST(GuideFamily, EachRegisteredProfileSelectsAFamilyAnsweringThatProfileOnlyAtVersionOne) {
  for (const RegisteredProfileRow& row : kElevenProfiles) {
    SCOPED_TRACE(row.id);
    const std::string id = row.id;
    auto family = guide_family_for_profile(ProfileId{id, 1});
    ASSERT_TRUE(family.has_value()) << family.error().message;
    EXPECT_EQ((*family)->profile_id().id, id);
    EXPECT_EQ((*family)->profile_id().version, 1u);

    const nlohmann::json format = (*family)->guide_format();
    const std::optional<std::uint64_t> checker = core::json_as_unsigned(format.at("checkerVersion"));
    ASSERT_TRUE(checker) << format.at("checkerVersion").dump();
    // The bound is 2 to the power 32, so the version has to fit in 32 unsigned bits.
    EXPECT_LT(*checker, 4294967296u);
    const std::string instruction = render_guide_instruction(**family);
    EXPECT_NE(instruction.find(R"({"version":1,"profile":{"id":")" + id + R"(","version":1},"title")"),
              std::string::npos);
    const std::string definitions = "Definitions:\n" + core::print_json_value(format);
    EXPECT_EQ(instruction.substr(instruction.size() - definitions.size()), definitions);

    auto refused = (*family)->apply_case(GuidedCaseApplication{}, GuideCase{"current", "Current", {}, std::nullopt});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, row.apply_refusal);
    EXPECT_FALSE(refused.error().message.empty());

    std::string upper = id;
    // Works because every id in the table starts with a lower-case ASCII letter; finite-data-v1
    // becomes Finite-data-v1. The arithmetic is done in int, hence the cast.
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    // Versions 2 and 0 sit on either side of the accepted one; the other two keep version 1 and
    // change only the id.
    for (const ProfileId& near : {ProfileId{id, 2}, ProfileId{id, 0}, ProfileId{upper, 1}, ProfileId{id + " ", 1}}) {
      SCOPED_TRACE(near.id + " " + std::to_string(near.version));
      auto other = guide_family_for_profile(near);
      ASSERT_FALSE(other.has_value());
      EXPECT_EQ(other.error().code, "unsupported_guide_profile");
    }
  }
  // The functions and plane profiles share one family, which keeps the id
  // it was selected for.
  const GuideFamily* functions = guide_family_for_profile(ProfileId{"real-functions-v1", 1}).value();
  const GuideFamily* plane = guide_family_for_profile(ProfileId{"euclidean-plane-v1", 1}).value();
  // Applied to a dereferenced pointer to a polymorphic class, typeid gives the dynamic type, so
  // this compares the actual classes.
  EXPECT_EQ(typeid(*functions), typeid(*plane));
  // One class but two objects, which lets each answer with its own profile id.
  EXPECT_NE(functions, plane);
}

}  // namespace
}  // namespace kelvra::app::guide_family_test
