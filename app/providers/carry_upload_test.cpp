/*
 * Checks the rules of the carry-up that can be tried without a service: how a size is cut into
 * pieces, how refusal codes are read, which finishing replies and receipts hold, what the summary
 * contains and how a file is digested. Replies are built by hand from a status and a body text,
 * and the cases sit mostly on the edges of each rule. The digest test alone touches the disk,
 * inside a temporary folder.
 */
#include "app/providers/carry_upload.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/providers/account_requests.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::carry_upload_test {
namespace {

using nlohmann::json;

// Parsing runs with exceptions off, so a text that is not JSON becomes the library's discarded
// value, which is no object. An empty text stands for a reply whose body is null.
ServiceReply reply_of(std::uint16_t status, std::string_view body) {
  return ServiceReply{status, body.empty() ? json(nullptr) : json::parse(body, nullptr, false)};
}

// Today's names must map to themselves, and the unlisted "" and "Levar" must come back untouched,
// which pins the match as exact and case-sensitive.
TEST(CarryUpload, EarlierRefusalNamesAreMapped) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"levar", "carry"},
      {"levar_inteiro", "carry_whole"},
      {"espaco", "space"},
      {"carry", "carry"},
      {"carry_whole", "carry_whole"},
      {"space", "space"},
      {"", ""},
      {"Levar", "Levar"},
  };
  for (const auto& [received, reported] : cases) EXPECT_EQ(normalize_carry_refusal_code(received), reported);
}

// The sizes sit on both sides of a boundary: a full 4194304 bytes must not add an empty second
// piece, and one byte more must add a piece of length 1.
TEST(CarryUpload, PiecesAreFourMebibytesAndOnlyTheLastIsShorter) {
  EXPECT_EQ(carry_pieces(0), std::vector<CarryPiece>{});
  EXPECT_EQ(carry_pieces(1), (std::vector<CarryPiece>{{0, 1}}));
  EXPECT_EQ(carry_pieces(4'194'304), (std::vector<CarryPiece>{{0, 4'194'304}}));
  EXPECT_EQ(carry_pieces(4'194'305), (std::vector<CarryPiece>{{0, 4'194'304}, {4'194'304, 4'194'305}}));
  EXPECT_EQ(carry_pieces(3 * kCarryPieceBytes).size(), 3u);
}

// The nested {"code":"x"} is the shape of a finishing refusal; for a piece it is not read, so the
// general code is expected.
TEST(CarryUpload, APieceRefusalNamesItsCodeOrCarryError) {
  const std::pair<ServiceReply, std::string_view> cases[] = {
      {reply_of(507, R"({"error":"espaco"})"), "space"},
      {reply_of(401, R"({"error":"session"})"), "session"},
      {reply_of(500, "not json"), "carry_error"},
      {reply_of(400, R"({"error":{"code":"x"}})"), "carry_error"},
      {reply_of(400, ""), "carry_error"},
  };
  for (const auto& [reply, code] : cases) EXPECT_EQ(carry_piece_refusal_code(reply), code) << reply.body->dump();
}

TEST(CarryUpload, OnlyA200WithOkTrueFinishesTheUpload) {
  const AppError not_taken = new_app_error("carry_error", "The service did not take the store.");
  EXPECT_EQ(accept_carry_finish(reply_of(200, R"({"ok":true,"value":{"verified":true}})")), json({{"verified", true}}));
  EXPECT_EQ(accept_carry_finish(reply_of(200, R"({"ok":true})")), json(nullptr));
  // Each case fails one condition at a time: the status, the type of "ok", the body's shape, or
  // "ok" itself. The last one has its error as text, which only a piece reply may do, so its code
  // is ignored.
  const std::pair<ServiceReply, AppError> refused[] = {
      {reply_of(201, R"({"ok":true,"value":{}})"), not_taken},
      {reply_of(200, R"({"ok":"true"})"), not_taken},
      {reply_of(200, "[]"), not_taken},
      {reply_of(422, R"({"ok":false,"error":{"code":"levar_inteiro"}})"),
       new_app_error("carry_whole", "The service did not take the store.")},
      {reply_of(200, R"({"ok":false,"error":{"code":"space","message":"m","until":5}})"),
       new_app_error("space", "The service did not take the store.")},
      {reply_of(500, R"({"ok":false,"error":"carry"})"), not_taken},
  };
  for (const auto& [reply, error] : refused) {
    const auto accepted = accept_carry_finish(reply);
    // Must stop the test on a failure, since asking an accepted result for its error is undefined.
    ASSERT_FALSE(accepted) << reply.body->dump();
    EXPECT_EQ(accepted.error(), error) << reply.body->dump();
  }
}

// With 3 local notebooks, a count of 3.0 or "3" fails on its type alone, and 18446744073709551615
// tries the bound before the signed cast. Other members, such as a "photographs" that is text, do
// not matter.
TEST(CarryUpload, TheReceiptMustBeVerifiedAndCountEveryLocalNotebook) {
  const std::pair<std::string_view, bool> cases[] = {
      {R"({"verified":true,"notebooks":3})", true},
      {R"({"verified":true,"notebooks":3,"photographs":"any","kept":[1]})", true},
      {R"({"verified":true,"notebooks":3.0})", false},
      {R"({"verified":true,"notebooks":"3"})", false},
      {R"({"verified":true,"notebooks":2})", false},
      {R"({"verified":true,"notebooks":18446744073709551615})", false},
      {R"({"verified":true})", false},
      {R"({"verified":1,"notebooks":3})", false},
      {R"({"verified":false,"notebooks":3})", false},
      {R"({"notebooks":3})", false},
      {"null", false},
  };
  for (const auto& [receipt, holds] : cases) {
    const auto checked = check_carry_receipt(json::parse(receipt), 3);
    EXPECT_EQ(checked.has_value(), holds) << receipt;
    if (!checked) {
      EXPECT_EQ(checked.error(),
                new_app_error("carry_check", "The service did not find every page and photograph as they are here."));
    }
  }
}

TEST(CarryUpload, TheSummaryPassesTheReceiptsValuesOnAndNullsWhatIsMissing) {
  EXPECT_EQ(carry_summary(9, 3, json::parse(R"({"verified":true,"notebooks":3,"photographs":4,"entered":{"a":1}})")),
            json::parse(R"({"at":9,"entered":{"a":1},"kept":null,"notebooks":3,"photographs":4})"));
  // Even without a receipt the count stays 3, as it comes from the local argument and not from the
  // service.
  EXPECT_EQ(carry_summary(9, 3, json(nullptr)),
            json::parse(R"({"at":9,"entered":null,"kept":null,"notebooks":3,"photographs":null})"));
}

TEST(CarryUpload, TheFileDigestReadsTheWholeFile) {
  const testing::TempFolder folder;
  // The temporary stream is destroyed at the end of the statement, which writes the bytes out
  // before the digest reads them.
  std::ofstream(folder.path() / "abc", std::ios::binary) << "abc";
  EXPECT_EQ(sha256_file_digest(folder.path() / "abc"),
            (FileDigest{"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", 3}));
  std::ofstream(folder.path() / "empty", std::ios::binary);
  EXPECT_EQ(sha256_file_digest(folder.path() / "empty"),
            (FileDigest{"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", 0}));
  const AppError unreadable = new_app_error("carry_error", "The store to carry up cannot be read.");
  // The missing file fails when it is opened. A folder can be opened for reading on Linux and
  // fails at the first read, so the next check reaches the other error path.
  EXPECT_EQ(sha256_file_digest(folder.path() / "missing").error(), unreadable);
  EXPECT_EQ(sha256_file_digest(folder.path()).error(), unreadable);  // a folder cannot be read
}

}  // namespace
}  // namespace kelvra::app::carry_upload_test
