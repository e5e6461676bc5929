#include "app/guides/guide_family.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvra::app::guide_family_test {
namespace {

// A family with only a profile and definitions, for the shared parts.
class DefinitionsOnly final : public GuideFamily {
 public:
  ProfileId profile_id() const override { return {"example-v1", 1}; }
  nlohmann::json guide_format() const override {
    return {{"rules", {{"b", 1}, {"a", "x\\y"}}}, {"checkerVersion", 3}};
  }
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
  computation.work_count = 31;
  EXPECT_TRUE(count_guide_work(computation).has_value());
  auto over = count_guide_work(computation);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().code, "guide_computation_limit");
}

TEST(GuideFamily, TheBudgetsStopWhenTheRequestIsCanceled) {
  bool canceled = false;
  GuideComputation computation([&canceled] { return canceled; });
  EXPECT_TRUE(core::check_computation_budget(computation.budget, 0).has_value());
  canceled = true;
  EXPECT_FALSE(core::check_computation_budget(computation.budget, 0).has_value());
  EXPECT_FALSE(core::check_visit_budget(computation.visits).has_value());
}

TEST(GuideFamily, TheInstructionEndsWithTheDefinitionsAsCompactSortedJson) {
  const std::string text = render_guide_instruction(DefinitionsOnly{});
  EXPECT_EQ(text.rfind("Create a mathematical investigation answering the user's question.", 0), 0u);
  EXPECT_NE(text.find(R"({"version":1,"profile":{"id":"example-v1","version":1},"title":"...")"), std::string::npos);
  const std::string ending = "Definitions:\n{\"checkerVersion\":3,\"rules\":{\"a\":\"x\\\\y\",\"b\":1}}";
  ASSERT_GE(text.size(), ending.size());
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

}  // namespace
}  // namespace kelvra::app::guide_family_test
