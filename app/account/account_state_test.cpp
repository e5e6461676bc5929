/*
 * Runs the account state against temporary folders, writing marker files by hand and checking what
 * the state's queries make of them. One test follows a data folder from a device on its own
 * through sign-in, reopening and sign-out; the others cover a renamed marker file and the place of
 * copy records. Order matters inside a test, because later expectations rest on files that earlier
 * lines wrote or moved.
 */
#include "app/account/account_state.h"

#include <sys/stat.h>

#include <fstream>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/testing/temp_folder.h"

namespace kelvra::app::account_state_test {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

TEST(AccountState, TheCarriedMarkIsTheFileInASignedInAccountsFolder) {
  const TempFolder data;
  const AccountState device = open_account_state(data.path());
  // The mark lies in the data folder itself, so the false answers that follow cannot come from a
  // missing file.
  std::ofstream(data.path() / "carried.json") << "{}";
  // A device on its own has no account whose service could hold its pages.
  EXPECT_FALSE(has_carried_mark(device));
  EXPECT_FALSE(has_carried_mark(AccountState::named("scratch", data.path())));
  EXPECT_FALSE(has_carried_mark(open_account_state(data.path(), AccountFiles::None)));
  EXPECT_FALSE(is_carry_pending(device));
  EXPECT_FALSE(account_snapshot_state(device).session_token.has_value());

  const std::string origin = "https://kelvra.test";
  AccountState with_service = open_account_state(data.path(), origin);
  // No account has entered yet, so there is no current folder in which to look for a mark.
  EXPECT_FALSE(has_carried_mark(with_service));
  ASSERT_TRUE(enter_account(with_service, AccountEntry{.id = "acc1",
                                                       .session = "tok",
                                                       .contact = "ada@example.org",
                                                       .locale = std::nullopt,
                                                       .key_path = data.path() / "device.key"}));
  EXPECT_FALSE(has_carried_mark(with_service));
  std::ofstream(data.path() / "accounts" / "acc1" / "carried.json") << "{}";
  EXPECT_TRUE(has_carried_mark(with_service));
  // This state shares no memory with `with_service`, so the current account and its session must
  // come back from disk.
  EXPECT_TRUE(has_carried_mark(open_account_state(data.path(), origin)));  // the next start
  // Signing out drops both session and folder, and a mark needs both to count.
  ASSERT_TRUE(account_forget_session(with_service));
  EXPECT_FALSE(has_carried_mark(with_service));
}

TEST(AccountState, AFileOfItsEarlierNameIsMovedIntoPlace) {
  const TempFolder folder;
  std::ofstream(folder.path() / "levar-perguntar") << "";
  // The lookup itself does the move, so it has to run before the existence checks.
  EXPECT_EQ(resolve_app_file(folder.path(), "carry-ask"), folder.path() / "carry-ask");
  EXPECT_TRUE(fs::exists(folder.path() / "carry-ask"));
  EXPECT_FALSE(fs::exists(folder.path() / "levar-perguntar"));
  EXPECT_TRUE(has_carry_question(folder.path()));
  EXPECT_FALSE(has_carry_question(std::nullopt));
}

TEST(AccountState, CopyPlacesOfTheDeviceAndOfANamedState) {
  const TempFolder data;
  const TempFolder base;
  EXPECT_EQ(account_state_value(open_account_state(data.path())), (nlohmann::json{{"account", ""}, {"shown", ""}}));
  EXPECT_EQ(copy_account_context(open_account_state(data.path()), base.path()).value(),
            (CopyPlace{"", "", data.path()}));

  const AccountState named = AccountState::named("marker-1", data.path());
  const CopyPlace expected{"marker-1", "", base.path() / "kelvra-contas" / "marker-1"};
  EXPECT_EQ(copy_account_context(named, base.path()).value(), expected);
  EXPECT_TRUE(fs::is_directory(expected.folder));
  // Asking again must accept the directory the first call made.
  EXPECT_EQ(resolve_copy_place(named, base.path()).value(), expected);  // the folder is reused

  // A base that is a file, and a name that is no folder name.
  std::ofstream(base.path() / "plain") << "x";
  const AppError no_room = new_app_error("storage_unwritable", "There is no room for the copy.");
  EXPECT_EQ(copy_account_context(named, base.path() / "plain").error(), no_room);
  // As a path part, ".." would turn base/kelvra-contas/.. into the base folder itself.
  EXPECT_EQ(copy_account_context(AccountState::named("..", data.path()), base.path()).error(), no_room);
}

}  // namespace
}  // namespace kelvra::app::account_state_test
