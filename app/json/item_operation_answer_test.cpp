#include "app/json/item_operation_answer.h"

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/json/parse.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

// A value nested `levels` arrays deep, the outermost being the first.
json nested(std::size_t levels) {
  json value = 1;
  for (std::size_t level = 0; level < levels; ++level) value = json::array({std::move(value)});
  return value;
}

// Each shape an answer takes is written as the reply's object, byte for
// byte, and its text's length is counted, with and without a cap, as that
// text's own: an item's arguments as received or a data analysis' as run,
// an operation or none (a kept trial run), integers against doubles, null
// against an empty container, a prepared text, and texts to escape.
TEST(ItemOperationAnswer, IsWrittenAsTheReplyObjectAndMeasuredByItsText) {
  const json item_arguments = {{"item", {{"itemId", "w"}, {"versionId", "w@1"}}}, {"label", "é \"q\"\n"}};
  const json data_arguments = {{"item", {{"itemId", "d"}, {"versionId", "d@1"}}}, {"operation", "data_rows"}};
  struct Case {
    const char* name;
    ItemOperationAnswer answer;
    json written;
  };
  Case cases[] = {
      {"an item's operation",
       {.request = read_item_request(item_arguments),
        .inputs = {.value = json{{"context", {{"id", "c"}}}, {"members", json::array()}}, .text = {}},
        .operation = "integer_divisors",
        .profile_id = "integer-number-theory-v1",
        .result = json{{"rows", {1, -2, 0.5}}, {"status", "exact"}, {"total", nullptr}, {"empty", json::object()}}},
       {{"arguments", item_arguments},
        {"inputs", {{"context", {{"id", "c"}}}, {"members", json::array()}}},
        {"operation", "integer_divisors"},
        {"profile", {{"id", "integer-number-theory-v1"}, {"version", 1}}},
        {"result", {{"rows", {1, -2, 0.5}}, {"status", "exact"}, {"total", nullptr}, {"empty", json::object()}}}}},
      {"a kept run, which names no operation",
       {.request = read_item_request(item_arguments),
        .inputs = {},
        .operation = std::nullopt,
        .profile_id = "finite-probability-v1",
        .result = json{{"kind", "trials"}}},
       {{"arguments", item_arguments},
        {"inputs", nullptr},
        {"profile", {{"id", "finite-probability-v1"}, {"version", 1}}},
        {"result", {{"kind", "trials"}}}}},
      {"a data analysis as run, its result a prepared text",
       {.request = read_data_request(data_arguments),
        .inputs = {.value = json{{"model", core::prepared_json_text(R"({"id":"m"})")}}, .text = {}},
        .operation = "data_rows",
        .profile_id = "finite-data-v1",
        .result = core::prepared_json_text(R"({"rows":[]})")},
       {{"arguments", data_arguments},
        {"inputs", {{"model", {{"id", "m"}}}}},
        {"operation", "data_rows"},
        {"profile", {{"id", "finite-data-v1"}, {"version", 1}}},
        {"result", {{"rows", json::array()}}}}},
  };
  for (Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string text = row.written.dump();
    EXPECT_EQ(item_operation_answer_text_size(row.answer, core::kJsonMaxDepth), text.size());
    EXPECT_EQ(item_operation_answer_text_size_up_to(row.answer, text.size()), text.size());
    EXPECT_GT(item_operation_answer_text_size_up_to(row.answer, text.size() - 1), text.size() - 1);
    const json reply = write_item_operation_answer(row.answer);
    const auto reply_text = core::print_json_reply(reply);
    ASSERT_TRUE(reply_text);
    EXPECT_EQ(*reply_text, text);
  }
}

// The answer itself is the first level: a member may nest one level fewer
// than the whole, as a depth check of the written object would allow.
TEST(ItemOperationAnswer, IsMeasuredWithinTheDepthOfTheWholeObject) {
  ItemOperationAnswer answer{.request = read_item_request(json::object()),
                             .inputs = {},
                             .operation = "o",
                             .profile_id = "p",
                             .result = nested(core::kJsonMaxDepth - 1)};
  EXPECT_TRUE(item_operation_answer_text_size(answer, core::kJsonMaxDepth));
  answer.result = nested(core::kJsonMaxDepth);
  EXPECT_FALSE(item_operation_answer_text_size(answer, core::kJsonMaxDepth));
}

}  // namespace
}  // namespace kelvra::app
