// Copies of a carried store, fetched from the account's service.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/copy/copies_on_disk.h"
#include "app/providers/account_requests.h"
#include "app/service/copy_commands.h"
#include "app/testing/signed_in_service.h"

namespace kelvra::app::copy_fetch_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::expect_command_error;
using testing::FakeHeaders;
using testing::FakeResponse;

constexpr std::string_view kAda = "ada@example.org";

// A file that cannot be opened reads as an empty string, which is why the first fetch test asserts
// that the copy is not empty before it compares bytes.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of that name anywhere among the per-copy folders.
std::vector<fs::path> copies_named(std::string_view name) {
  std::vector<fs::path> found;
  const fs::path copies = copy_base_folder().value() / kCopiesFolderName;
  std::error_code missing;
  // With the error code a missing copies folder gives an empty walk instead of an exception. The
  // walk is recursive because each copy lies in a folder of its own.
  for (const auto& entry : fs::recursive_directory_iterator(copies, missing)) {
    if (entry.path().filename() == name) found.push_back(entry.path());
  }
  return found;
}

TEST(FetchedCopyName, TheQuotedNameWhenItIsACopysElseTheDefault) {
  struct Case {
    std::optional<std::string> disposition;
    std::string name;
  };
  const std::string fallback(kFetchedCopyName);
  // Only a quoted filename counts, read up to the next quote or the end of the text, and the first
  // one wins. It must end in lower-case .kelvra and hold no path separator, percent sign or
  // non-ASCII byte. A line break after the closing quote discards even a good name, while a tab
  // between the fields does no harm.
  const std::vector<Case> cases{
      {std::nullopt, fallback},
      {"attachment", fallback},
      {R"(attachment; filename="Notas.kelvra")", "Notas.kelvra"},
      {"attachment;\tfilename=\"Notas.kelvra\"; size=3", "Notas.kelvra"},
      {R"(attachment; filename="Notas.kelvra)", "Notas.kelvra"},
      {R"(attachment; filename="a.kelvra"filename="b.kelvra")", "a.kelvra"},
      {R"(attachment; filename=".kelvra")", ".kelvra"},
      {R"(attachment; filename="x.kelvr")", fallback},
      {R"(attachment; filename="../x.kelvra")", fallback},
      {R"(attachment; filename="a\b.kelvra")", fallback},
      {R"(attachment; filename="Notas.KELVRA")", fallback},
      {R"(attachment; filename="Notas.zip")", fallback},
      {R"(attachment; filename=Notas.kelvra)", fallback},
      {R"(attachment; filename*=UTF-8''Notas.kelvra)", fallback},
      {"attachment; filename=\"Not\xc3\xa1s.kelvra\"", fallback},
      {"attachment; filename=\"Notas.kelvra\"\r\n", fallback},
      {R"(attachment; filename="Notas%2Ekelvra")", fallback},
  };
  for (const Case& c : cases) EXPECT_EQ(fetched_copy_name(c.disposition), c.name) << c.disposition.value_or("none");
}

class CopyFetchTest : public ::testing::Test {
 protected:
  CopyFetchTest() {
    // The page is made on the device before it knows the service, while its
    // store is its own: a copy the device makes of it stands for the one the
    // service makes of the account's.
    account.test.restart(std::nullopt);
    account.test.create_notebook("Carried");
    auto local = account.run("copy_make", {{"day", "2026-12-30"}, {"id", "local"}});
    EXPECT_TRUE(local) << local.error().message;
    made = local.value_or(json::object());
    copy = file_bytes(made.value("path", ""));
    account.test.restart(account.fake.settings());
    EXPECT_TRUE(account.sign_in(kAda));
    // As a carry-up leaves the account: the question answered, the mark in
    // its folder.
    std::error_code ignored;
    fs::remove(account.folder_of(kAda) / kCarryQuestionFile, ignored);
    EXPECT_TRUE(write_file_atomically(account.folder_of(kAda) / kCarriedMarkFile, R"({"at":1,"notebooks":1})"));
    // The sign-in came before the mark was written, so the running account state is told of the
    // carry directly.
    if (auto inner = account.test.service->account.inner().lock()) (*inner)->carry = true;
  }

  testing::SignedInService account;
  // What the device answered when it made the copy; the fetch tests compare the counts of the
  // fetched copy with it.
  json made;
  std::string copy;
};

TEST_F(CopyFetchTest, TheCopyComesFromTheServiceUnderItsNameWithTheManifestsCounts) {
  ASSERT_FALSE(copy.empty());
  account.fake.set_copy_file(copy, R"(attachment; filename="Notas.kelvra")");
  const CommandAnswer fetched = account.run("copy_make", {{"withPhotographs", false}, {"id", "ignored"}});
  ASSERT_TRUE(fetched) << fetched.error().message;
  EXPECT_EQ((*fetched)["ok"], true);
  EXPECT_EQ((*fetched)["name"], "Notas.kelvra");
  EXPECT_EQ((*fetched)["bytes"], copy.size());
  // The request asks for no photographs, but the file served was made with them. Equality with the
  // local answer shows that these values are read from the copy that arrived and not taken from
  // the request.
  for (const char* key : {"made", "pages", "photographs", "withPhotographs"}) EXPECT_EQ((*fetched)[key], made[key]);
  const fs::path path = (*fetched)["path"].get<std::string>();
  EXPECT_EQ(path.filename(), "Notas.kelvra");
  // The fetched file lies two levels below the copies folder, in a folder of its own, just like a
  // copy made on the device.
  EXPECT_EQ(path.parent_path().parent_path(), copy_base_folder().value() / kCopiesFolderName);
  EXPECT_EQ(file_bytes(path), copy);
  const auto sent = account.requests_to("GET", "/v1/notebook/copy");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/v1/notebook/copy?photographs=no");
  EXPECT_EQ(sent[0].header("kelvra-version"), "0.1.7");
  EXPECT_TRUE(sent[0].header("authorization").value_or("").starts_with("Bearer "));

  // Without the header the default name is used, and without the argument the photographs are
  // asked for.
  account.fake.set_copy_file(copy, std::nullopt);
  const CommandAnswer unnamed = account.run("copy_make");
  ASSERT_TRUE(unnamed) << unnamed.error().message;
  EXPECT_EQ((*unnamed)["name"], "Kelvra-copy.kelvra");
  EXPECT_EQ(account.requests_to("GET", "/v1/notebook/copy").back().target, "/v1/notebook/copy?photographs=yes");
}

TEST_F(CopyFetchTest, AFetchThatFailsLeavesNoFile) {
  // Each failing attempt gets its own file name, so a search by name finds only what that attempt
  // left, whatever other copies the shared folder holds.
  const auto named = [](std::string name) {
    return FakeHeaders{{"Content-Disposition", "attachment; filename=\"" + name + "\""}};
  };
  FakeResponse broken;
  broken.headers = named("Broken.kelvra");
  // The full length is promised, but the connection closes after the first chunk of 100 bytes, so
  // the transfer ends short.
  broken.headers.emplace_back("Content-Length", std::to_string(copy.size()));
  broken.chunks = {copy.substr(0, 100), copy.substr(100)};
  broken.close_after = 1;
  account.fake.script(broken);
  expect_command_error(account.run("copy_make"), "offline", "The copy stopped coming.");
  EXPECT_TRUE(copies_named("Broken.kelvra").empty());

  FakeResponse longer;
  longer.headers = named("Longer.kelvra");
  // The opposite case: ten bytes are promised and the whole copy follows.
  longer.headers.emplace_back("Content-Length", "10");
  longer.chunks = {copy};
  account.fake.script(longer);
  EXPECT_FALSE(account.run("copy_make"));
  EXPECT_TRUE(copies_named("Longer.kelvra").empty());

  FakeResponse not_a_copy;
  not_a_copy.headers = named("Garbage.kelvra");
  // This transfer completes, so the failure has to come from reading the file as a copy, after it
  // was written.
  not_a_copy.chunks = {"this is not a copy"};
  account.fake.script(not_a_copy);
  EXPECT_FALSE(account.run("copy_make"));
  EXPECT_TRUE(copies_named("Garbage.kelvra").empty());

  // The service out of reach.
  const auto client = account.test.service->account_client;
  // Nothing listens on a closed port, so the connection itself fails. The public key stays that of
  // the fake service; only the address differs.
  account.test.service->account_client = build_account_client(ServiceSettings{
      "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port()), account.fake.settings().public_key, true});
  expect_command_error(account.run("copy_make"), "offline", "The copy needs the network.");
  // The last step needs the fake service to be reached again, so that it is the ended session that
  // fails and not the network.
  account.test.service->account_client = client;

  // A refused session is the service not making the copy, and signs
  // nothing out.
  account.fake.end_sessions(account.fake.account_of(kAda).value());
  expect_command_error(account.run("copy_make"), "copy_error", "The service did not make the copy.");
  EXPECT_TRUE(account.signed_in());
}

}  // namespace
}  // namespace kelvra::app::copy_fetch_test
