#include "desktop/updates/update_commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "app/providers/provider_http_client.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/temp_folder.h"
#include "desktop/testing/update_packages.h"
#include "desktop/updates/update_install.h"

namespace kelvra::desktop {
namespace {

namespace fs = std::filesystem;
using app::testing::FakeUpdateFault;
using nlohmann::json;

json value_of(const app::Result<std::string>& answer) {
  if (!answer) {
    ADD_FAILURE() << answer.error().code;
    return nullptr;
  }
  return json::parse(*answer);
}

TEST(UpdateCommands, WithoutTheUpdaterNothingIsOfferedOrDownloaded) {
  app::ServiceRunTime run_time(1, 2);
  auto service = std::make_shared<UpdateService>();
  EXPECT_EQ(run_time.run(update_check(service)).value(), "null");
  EXPECT_EQ(update_fetch(service, run_time).error().code, "update_missing");
  EXPECT_EQ(update_status(*service).value(),
            R"({"stage":"none","version":null,"received":0,"total":null,"why":null,"installed":"0.1.7"})");
  EXPECT_EQ(update_apply(*service, {}).error().code, "update_not_ready");
  // A broken lock answers every command the same way.
  service->updates.state.mark_broken();
  EXPECT_EQ(update_status(*service).error().code, "update_unavailable");
  EXPECT_EQ(update_fetch(service, run_time).error().code, "update_unavailable");
}

// How long the stall tests let a download sit still before it fails; every
// other test keeps the program's own wait, so a busy machine's pause in a
// healthy download is not taken for a stall.
constexpr std::chrono::milliseconds kTestStallTimeout{600};

// The program in a scratch folder, the fake offering a signed package of
// a stand-in program.
struct Released {
  app::testing::TempFolder scratch;
  testing::MinisignTestKey key{scratch.path(), "release"};
  fs::path program_folder = scratch.path() / "program";
  fs::path said = scratch.path() / "said";
  std::string stand_in = "#!/bin/sh\necho \"new $1\" > '" + said.string() + "'\n";
  app::testing::ProductServiceFake fake;
  app::ServiceRunTime run_time{1, 2};
  UpdateServiceHandle service = std::make_shared<UpdateService>();

  explicit Released(std::chrono::milliseconds stall_timeout = kUpdateStallTimeout) {
    fs::create_directories(program_folder);
    testing::write_test_file(program_folder / "kelvra", "#!/bin/sh\necho \"old $1\" > '" + said.string() + "'\n");
    fs::permissions(program_folder / "kelvra", fs::perms::owner_all);
    offer("0.1.8", std::string(200 * 1024, 'p'));
    UpdaterRegistration registration;
    registration.manifest_url = fake.origin() + "/v1/updates/linux/x86_64";
    registration.key_setting = key.setting();
    registration.allow_plain_loopback = true;
    registration.cache_folder = scratch.path() / "cache";
    registration.program = program_folder / "kelvra";
    registration.client = app::build_provider_http_client(app::ProviderHttpClientOptions{.allow_plain_loopback = true});
    registration.stall_timeout = stall_timeout;
    service->registration = std::move(registration);
  }

  void offer(std::string version, std::string padding) {
    const auto package = testing::make_signed_package(key, scratch.path() / (version + ".zip"), version,
                                                      {{"kelvra", stand_in + "# " + padding + "\n"}});
    fake.put_update(app::testing::FakeUpdatePackage{
        .version = version, .notes = " What is new.\n", .bytes = package.bytes, .signature = package.signature,
        .with_size = true});
  }

  json check() { return value_of(run_time.run(update_check(service))); }
  json status() { return value_of(update_status(*service)); }
  // Polls the status until its stage leaves "fetching".
  json settled() {
    for (int i = 0; i < 500; ++i) {
      json now = status();
      if (now["stage"] != "fetching") return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the download never ended";
    return nullptr;
  }
};

TEST(UpdateCommands, ACheckOffersTheNewerVersionAndAFailedOneKeepsTheOffer) {
  Released test;
  const json offer = test.check();
  EXPECT_EQ(offer.dump(), json::parse(R"({"version":"0.1.8","notes":"What is new.","size":)" +
                                      std::to_string(offer["size"].get<std::uint64_t>()) +
                                      R"(,"how":"restart","store":null})")
                              .dump());
  EXPECT_EQ(test.status()["stage"], "found");
  test.fake.set_offline(true);
  EXPECT_EQ(test.check(), offer);
  test.fake.set_offline(false);
  ASSERT_TRUE(test.fake.offer_update(std::nullopt));
  EXPECT_EQ(test.check(), offer) << "nothing newer leaves the offer as it was";
  EXPECT_EQ(test.status()["stage"], "found");
}

TEST(UpdateCommands, ADownloadEndsReadyAndTheRestartStartsTheNewProgram) {
  Released test;
  test.check();
  const json fetching = value_of(update_fetch(test.service, test.run_time));
  EXPECT_EQ(fetching["stage"], "fetching");
  EXPECT_EQ(fetching["installed"], "");
  const json ready = test.settled();
  ASSERT_EQ(ready["stage"], "ready") << ready.dump();
  EXPECT_EQ(ready["received"], ready["total"]);
  EXPECT_EQ(value_of(update_fetch(test.service, test.run_time))["stage"], "ready") << "a second fetch starts nothing";

  // The restart replaces the process: it runs in a child.
  const pid_t child = ::fork();
  if (child == 0) {
    const char* arguments[] = {"kelvra", "--serve", nullptr};
    remember_program_arguments(2, const_cast<char**>(arguments));
    bool stopped = false;
    (void)update_apply(*test.service, UpdateRestartHooks{.stop_service = [&stopped] { stopped = true; },
                                                         .reopen_service = [] {}});
    ::_exit(stopped ? 4 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  // The program restarted is the installed one, which at its start puts the
  // new one in place.
  EXPECT_EQ(testing::read_test_file(test.said), "old --serve\n");
  EXPECT_EQ(testing::read_test_file(test.program_folder / kNextProgramFolder / "ready"), "0.1.8");
  ASSERT_EQ(swap_pending_update(test.program_folder, "0.1.7"), PendingUpdate::Swapped);
  EXPECT_TRUE(testing::read_test_file(test.program_folder / "kelvra").starts_with(test.stand_in));
}

TEST(UpdateCommands, AStalledDownloadFailsKeepsItsProgressAndResumes) {
  Released test(kTestStallTimeout);
  test.check();
  test.fake.set_update_fault(FakeUpdateFault::Stall);
  ASSERT_TRUE(update_fetch(test.service, test.run_time));
  // A check during the download leaves it alone.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const json during = test.status();
  test.check();
  const json after_check = test.status();
  EXPECT_EQ(after_check["stage"], "fetching");
  EXPECT_EQ(after_check["total"], during["total"]);
  const json failed = test.settled();
  EXPECT_EQ(failed["stage"], "failed");
  EXPECT_EQ(failed["why"], "network");
  EXPECT_GT(failed["received"].get<std::uint64_t>(), 0u);
  EXPECT_EQ(update_apply(*test.service, {}).error().code, "update_not_ready");

  ASSERT_TRUE(update_fetch(test.service, test.run_time));
  EXPECT_EQ(test.settled()["stage"], "ready");
  EXPECT_EQ(test.fake.update_range_requests(), 1u);
}

TEST(UpdateCommands, ATamperedPackageFailsTheCheckAndNothingIsUnpacked) {
  Released test;
  test.check();
  test.fake.set_update_fault(FakeUpdateFault::Tamper);
  ASSERT_TRUE(update_fetch(test.service, test.run_time));
  const json failed = test.settled();
  EXPECT_EQ(failed["stage"], "failed");
  EXPECT_EQ(failed["why"], "signature");
  EXPECT_EQ(update_apply(*test.service, {}).error().code, "update_not_ready");
  EXPECT_FALSE(fs::exists(test.program_folder / kNextProgramFolder));
}

TEST(UpdateCommands, ADownloadWhoseOfferWasReplacedIsDropped) {
  Released test(kTestStallTimeout);
  test.check();
  test.fake.set_update_fault(FakeUpdateFault::Stall);
  ASSERT_TRUE(update_fetch(test.service, test.run_time));
  test.offer("0.1.9", "");
  EXPECT_EQ(test.check()["version"], "0.1.9");
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  const json now = test.status();
  EXPECT_EQ(now["stage"], "found") << "the stalled 0.1.8 download ended without touching the 0.1.9 offer";
  EXPECT_EQ(now["version"], "0.1.9");
  EXPECT_EQ(now["why"], nullptr);
}

TEST(UpdateCommands, AKeyThatIsNoKeyOffersNothing) {
  Released test;
  test.service->registration->key_setting = std::string(152, 'A');
  EXPECT_EQ(test.check(), nullptr);
  EXPECT_EQ(test.fake.requests().size(), 0u) << "nothing is asked without a key to check the answer";
}

}  // namespace
}  // namespace kelvra::desktop
