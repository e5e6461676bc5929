/*
 * Walks the update state through its stages with plain calls, without a lock, a network or files.
 * The first test pins the exact JSON text, the second follows one version through failure, retry,
 * readiness and a failed install, and the last two cover an offer replaced during its download and
 * a release gone missing. Steps build on the state the earlier ones left, so the order of calls
 * inside a test matters.
 */
#include "desktop/updates/update_state.h"

#include <gtest/gtest.h>

namespace kelvra::desktop {
namespace {

// The default of 100 bytes differs from the total of 120 reported later, so the two can be told
// apart.
UpdateRelease release_of(std::string version, std::optional<std::uint64_t> size = 100) {
  return UpdateRelease{.version = std::move(version),
                       .notes = "Notes.",
                       .size = size,
                       .url = "https://u.example/k.zip",
                       .signature = "sig"};
}

// The path is never opened; no such file needs to exist.
UpdateDownloadOutcome ready_at(std::string path) {
  UpdateDownloadOutcome outcome;
  outcome.package = std::move(path);
  return outcome;
}

TEST(UpdateState, WritersKeepTheirKeyOrderAndWriteAbsentValuesAsNull) {
  EXPECT_EQ(core::write_json_text(UpdateStatus{}).value(),
            R"({"stage":"none","version":null,"received":0,"total":null,"why":null,"installed":""})");
  EXPECT_EQ(core::write_json_text(update_offer_of(release_of("0.1.8", std::nullopt))).value(),
            R"({"version":"0.1.8","notes":"Notes.","size":null,"how":"restart","store":null})");
}

TEST(UpdateState, TheStagesFollowTheirTable) {
  UpdateState state;
  // Nothing offered: nothing to download or install.
  EXPECT_EQ(begin_update_fetch(state).error().code, "update_missing");
  EXPECT_EQ(begin_update_apply(state).error().code, "update_not_ready");

  EXPECT_EQ(record_update_offer(state, release_of("0.1.8")).version, "0.1.8");
  EXPECT_EQ(state.status.stage, UpdateStage::Found);
  EXPECT_EQ(state.status.total, 100u);
  // Kept to show that a repeated offer does not raise it.
  const std::uint64_t first = state.generation;

  auto fetch = begin_update_fetch(state);
  ASSERT_TRUE(fetch && fetch->release);
  EXPECT_EQ(fetch->status.stage, UpdateStage::Fetching);
  note_update_progress(state, first, 40, 120);
  // A check of the same version while it downloads changes nothing.
  record_update_offer(state, release_of("0.1.8"));
  EXPECT_EQ(state.generation, first);
  EXPECT_EQ(state.status.received, 40u);
  EXPECT_EQ(state.status.total, 120u);
  // A second fetch starts nothing.
  fetch = begin_update_fetch(state);
  // The call succeeds with a status only; the absent release is what tells the caller to start
  // nothing.
  ASSERT_TRUE(fetch);
  EXPECT_FALSE(fetch->release);

  EXPECT_TRUE(finish_update_download(state, first, update_download_failure(kUpdateWhyNetwork)));
  EXPECT_EQ(state.status.stage, UpdateStage::Failed);
  EXPECT_EQ(state.status.why, "network");
  EXPECT_EQ(state.status.received, 40u);
  EXPECT_EQ(begin_update_apply(state).error().code, "update_not_ready");

  // After a failure the same version is found again, from nothing.
  record_update_offer(state, release_of("0.1.8"));
  EXPECT_EQ(state.status.stage, UpdateStage::Found);
  EXPECT_EQ(state.status.received, 0u);
  EXPECT_EQ(state.status.why, std::nullopt);

  // The generation is now one higher than `first`, so the end is reported under the one this fetch
  // answered.
  fetch = begin_update_fetch(state);
  ASSERT_TRUE(fetch && fetch->release);
  EXPECT_TRUE(finish_update_download(state, fetch->generation, ready_at("/cache/0.1.8.zip")));
  EXPECT_EQ(state.status.stage, UpdateStage::Ready);
  auto apply = begin_update_apply(state);
  ASSERT_TRUE(apply);
  EXPECT_EQ(apply->package, "/cache/0.1.8.zip");

  fail_update_install(state);
  EXPECT_EQ(state.status.stage, UpdateStage::Failed);
  EXPECT_EQ(state.status.why, "install");
  EXPECT_TRUE(state.package) << "the package stays for a new try";
  EXPECT_EQ(begin_update_apply(state).error().code, "update_not_ready");
}

TEST(UpdateState, AnOutcomeWhoseOfferWasReplacedIsDropped) {
  UpdateState state;
  record_update_offer(state, release_of("0.1.8"));
  const auto fetch = begin_update_fetch(state);
  ASSERT_TRUE(fetch);
  // A different version replaces the offer even in mid-download and raises the generation past the
  // one in `fetch`.
  record_update_offer(state, release_of("0.1.9", 200));
  EXPECT_EQ(state.status.stage, UpdateStage::Found);
  EXPECT_EQ(state.status.version, "0.1.9");

  note_update_progress(state, fetch->generation, 99, 99);
  EXPECT_EQ(state.status.received, 0u);
  // False leaves the old package's file to the caller, and its path never enters the state.
  EXPECT_FALSE(finish_update_download(state, fetch->generation, ready_at("/cache/0.1.8.zip")));
  EXPECT_EQ(state.status.stage, UpdateStage::Found);
  EXPECT_FALSE(state.package);
}

TEST(UpdateState, AFetchWithoutAReleaseGoesBackToFound) {
  UpdateState state;
  record_update_offer(state, release_of("0.1.8"));
  // An offer and its release are recorded together, so the release is taken away by hand to reach
  // this branch.
  state.release.reset();
  EXPECT_EQ(begin_update_fetch(state).error().code, "update_missing");
  EXPECT_EQ(state.status.stage, UpdateStage::Found);
}

}  // namespace
}  // namespace kelvra::desktop
