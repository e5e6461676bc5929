/*
 * Checks which text a request selects, how it is parsed, and what is sealed as its original.
 * table_input builds a notebook with a fixed draft and, when asked, a staged import; the reading
 * tests compare the parsed table, and the sealing tests inspect the records added to the writes.
 * sealed_text joins the chunks back together, so the sealed bytes can be compared with the text
 * that went in.
 */
#include "app/foundation/data/sources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/data_documents.h"
#include "core/text/sha256.h"

namespace kelvra::app::data_sources_test {
namespace {

// Unlike the typed texts in the cases, so a result shows at once whether the draft was read.
constexpr std::string_view kDraftText = "d1,d2\n5,6\n";

// A notebook whose draft holds kDraftText, with `import_bytes` staged as the
// sealed import "imp" when given.
ItemReviewInput table_input(std::optional<std::string> import_bytes = std::nullopt) {
  testing::DataDocumentBuilder builder;
  builder.state.current_draft.text = std::string(kDraftText);
  // Without bytes no import is staged, which the refusal for an unfinished upload relies on.
  if (import_bytes) builder.staged_import(*import_bytes, "imp");
  return builder.input();
}

const core::OutsideCancelHook kNeverCanceled = [] { return false; };

TEST(DataTableSources, ReadTheTextTheRequestNames) {
  using Records = std::vector<std::vector<std::string>>;
  struct Case {
    std::string name;
    nlohmann::json request;
    std::optional<std::string> import_bytes;
    std::string source_id;
    std::vector<std::string> header;
    Records records;
  };
  // The cases cover both the choice of text and the fallbacks. A null import id counts as none, a
  // `header` given as the text \"false\" is no boolean and leaves the header on, and the boolean
  // false turns the first line into a record under numbered column names.
  const Case cases[] = {
      {"typed text with a null import", {{"importId", nullptr}, {"text", "a,b\n1,2\n"}}, std::nullopt,
       "typed-preview", {"a", "b"}, {{"1", "2"}}},
      {"an import, semicolons", {{"importId", "imp"}, {"delimiter", ";"}}, "x;y\n3;4\n", "imp", {"x", "y"}, {{"3", "4"}}},
      {"empty delimiter is the comma", {{"text", "a,b\n1,2\n"}, {"delimiter", ""}}, std::nullopt, "typed-preview",
       {"a", "b"}, {{"1", "2"}}},
      {"first of several characters", {{"text", "a;b\n1;2\n"}, {"delimiter", ";,"}}, std::nullopt, "typed-preview",
       {"a", "b"}, {{"1", "2"}}},
      {"header as text still a header", {{"text", "a,b\n1,2\n"}, {"header", "false"}}, std::nullopt,
       "typed-preview", {"a", "b"}, {{"1", "2"}}},
      {"no header", {{"text", "a,b\n1,2\n"}, {"header", false}}, std::nullopt, "typed-preview",
       {"Column 1", "Column 2"}, {{"a", "b"}, {"1", "2"}}},
      {"the draft", {{"fromDraft", true}}, std::nullopt, "typed-preview", {"d1", "d2"}, {{"5", "6"}}},
      {"text typed over the draft", {{"fromDraft", true}, {"text", "t\n7\n"}}, std::nullopt, "typed-preview", {"t"},
       {{"7"}}},
  };
  for (const Case& c : cases) {
    // The input and the request are temporaries gone after this statement, so the source must own
    // its header, records and id.
    auto source = read_data_table_source(table_input(c.import_bytes), read_data_request(c.request), kNeverCanceled);
    ASSERT_TRUE(source) << c.name << ": " << source.error().message;
    EXPECT_EQ(source->source_id, c.source_id) << c.name;
    EXPECT_EQ(source->table.header, c.header) << c.name;
    EXPECT_EQ(source->table.records, c.records) << c.name;
  }
}

TEST(DataTableSources, RefuseARequestWithoutATable) {
  struct Case {
    std::string name;
    nlohmann::json request;
    core::OutsideCancelHook is_canceled;
    std::string code;
    std::string message;
  };
  // The first case also carries a text, which must not stand in for the import it names. In the
  // second, `fromDraft` is a text rather than a boolean, so the draft is not read even though one
  // exists.
  const Case cases[] = {
      {"an import not staged", {{"importId", "imp"}, {"text", "a\n1\n"}}, kNeverCanceled, "invalid_request",
       "Finish uploading this original."},
      {"no text", {{"fromDraft", "true"}}, kNeverCanceled, "invalid_request", "Bring a table into Review."},
      {"canceled", {{"text", "a\n1\n"}}, [] { return true; }, "canceled", "Table review was canceled."},
      {"an unknown delimiter", {{"text", "a|b\n"}, {"delimiter", "|"}}, kNeverCanceled, "import_limit",
       "Choose comma, semicolon or tab and a file within 8 MiB."},
  };
  for (const Case& c : cases) {
    auto source = read_data_table_source(table_input(), read_data_request(c.request), c.is_canceled);
    ASSERT_FALSE(source) << c.name;
    EXPECT_EQ(source.error().code, c.code) << c.name;
    EXPECT_EQ(source.error().message, c.message) << c.name;
  }
}

// The bytes of the sealed chunks, joined in order; each chunk must start
// where the last one ended.
std::string sealed_text(const DataRecordWrites& writes, const std::string& asset_id) {
  std::string text;
  for (const nlohmann::json& chunk : writes.asset_chunks) {
    EXPECT_EQ(chunk["assetId"], asset_id);
    // The expected offset is the number of bytes joined so far, so a gap, an overlap or chunks out
    // of order fail here.
    EXPECT_EQ(chunk["offset"], text.size());
    EXPECT_EQ(chunk["id"], asset_id + ":" + std::to_string(text.size()));
    EXPECT_EQ(chunk["notebookId"], "nb");
    for (const auto& byte : chunk["bytes"]) text.push_back(static_cast<char>(byte.get<std::uint8_t>()));
  }
  return text;
}

TEST(DataTableSources, TypedTextIsSealedInChunksOf65536Bytes) {
  // Exactly one chunk, one byte more, and nothing at all: the sizes where an off-by-one in the
  // cutting would show.
  for (const std::size_t size : {std::size_t{65536}, std::size_t{65537}, std::size_t{0}}) {
    const std::string text(size, 'q');
    DataRecordWrites writes;
    auto asset_id = seal_data_source_origin(table_input(), read_data_request({{"text", text}}), writes);
    ASSERT_TRUE(asset_id) << size;
    EXPECT_EQ(asset_id->size(), 36u) << size;
    ASSERT_EQ(writes.assets.size(), 1u) << size;
    // Compares the whole record, so a missing or additional key fails as well as a wrong value.
    EXPECT_EQ(writes.assets[0], nlohmann::json({{"byteLength", size},
                                                {"id", *asset_id},
                                                {"name", "Typed table"},
                                                {"notebookId", "nb"},
                                                {"sha256", core::sha256_hex(text)},
                                                {"status", "sealed"}}))
        << size;
    // Division rounded up: 65,536 bytes give 1 chunk, 65,537 give 2 and 0 give 0.
    EXPECT_EQ(writes.asset_chunks.size(), (size + 65535) / 65536) << size;
    EXPECT_EQ(sealed_text(writes, *asset_id), text) << size;
  }
}

TEST(DataTableSources, TheTextReadIsTheTextSealed) {
  // Names the draft and a text together, the case in which reading and sealing could disagree.
  const nlohmann::json request = {{"fromDraft", true}, {"text", "typed\n1\n"}};
  auto source = read_data_table_source(table_input(), read_data_request(request), kNeverCanceled);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->table.header, std::vector<std::string>{"typed"});
  DataRecordWrites writes;
  auto asset_id = seal_data_source_origin(table_input(), read_data_request(request), writes);
  ASSERT_TRUE(asset_id);
  EXPECT_EQ(sealed_text(writes, *asset_id), "typed\n1\n");

  // Without a text the same flag must seal the draft itself.
  DataRecordWrites from_draft;
  auto draft_asset = seal_data_source_origin(table_input(), read_data_request({{"fromDraft", true}}), from_draft);
  ASSERT_TRUE(draft_asset);
  EXPECT_EQ(sealed_text(from_draft, *draft_asset), kDraftText);
}

TEST(DataTableSources, AnImportIsItsOwnSealedOriginal) {
  struct Case {
    std::string name;
    nlohmann::json record;
    std::optional<std::string> asset_id;  // none: refused with `message`
    std::string message;
  };
  // The last case has the right status but a number as its asset id, so it passes the status check
  // and fails on the field.
  const Case cases[] = {
      {"sealed", {{"status", "sealed"}, {"assetId", "imp"}}, "imp", ""},
      {"staging", {{"status", "staging"}, {"assetId", "imp"}}, std::nullopt,
       "Seal the original import before acceptance."},
      {"sealed without an asset", {{"status", "sealed"}, {"assetId", 7}}, std::nullopt, "Missing assetId."},
  };
  for (const Case& c : cases) {
    ItemReviewInput input = table_input("a\n1\n");
    // Replaces the record made by the builder, so that each case sets its own status and asset id.
    input.data_import = c.record;
    DataRecordWrites writes;
    auto sealed = seal_data_source_origin(input, read_data_request({{"importId", "imp"}}), writes);
    // Holds for accepted and refused imports alike: no asset or chunk is added when the input has
    // an import.
    EXPECT_TRUE(writes.empty()) << c.name;
    if (c.asset_id) {
      ASSERT_TRUE(sealed) << c.name;
      EXPECT_EQ(*sealed, *c.asset_id) << c.name;
    } else {
      ASSERT_FALSE(sealed) << c.name;
      EXPECT_EQ(sealed.error().message, c.message) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelvra::app::data_sources_test
