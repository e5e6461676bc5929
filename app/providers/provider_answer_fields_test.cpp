/*
 * Runs both filters over tables of inputs, most of them at a limit or just past it. Each row is
 * traced by its input, so a failure names the row it came from.
 */
#include "app/providers/provider_answer_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/json/format.h"

namespace kelvra::app::provider_answer_fields_test {
namespace {

using nlohmann::json;

TEST(ProviderAnswerFields, AcceptsShortTokenIdsThatHoldNoConfiguredKey) {
  // Only two keys are configured; the ones left unset must not cause a refusal.
  ProviderSettings settings;
  settings.deepseek_key = "sk-deep";
  settings.mathpix_application_id = "mpx_app";
  struct Case {
    std::string id;
    bool accepted;
  };
  const Case cases[] = {
      {"req-1.A_b", true},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {"", false},
      {"req 1", false},
      {"req/1", false},
      {"r\xC3\xA9q", false},
      {"x-sk-deep-1", false},    // the DeepSeek key echoed back
      {"mpx_app.2", false},      // the Mathpix application id
      {"sk-dee", true},          // part of a key is not the key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto accepted = accept_provider_request_id(c.id, settings);
    // An accepted id has to come back unchanged, not merely be present.
    EXPECT_EQ(accepted, c.accepted ? std::optional<std::string>(c.id) : std::nullopt);
  }
}

TEST(ProviderAnswerFields, KeepsOnlyTheUsageCountersThatAreCounts) {
  struct Case {
    const char* usage;
    std::optional<std::string> record;
  };
  // The rows cover full usage, values that are no counts, a usable total beside an unusable
  // detail, the largest unsigned number, and input that is no object.
  const Case cases[] = {
      {R"({"prompt_tokens":12,"completion_tokens":3,"total_tokens":15,"prompt_cache_hit_tokens":0,)"
       R"("prompt_cache_miss_tokens":12,"prompt_tokens_details":{"cached_tokens":4},)"
       R"("completion_tokens_details":{"reasoning_tokens":1},"model":"x"})",
       R"({"completion_tokens":3,"completion_tokens_details":{"reasoning_tokens":1},"prompt_cache_hit_tokens":0,)"
       R"("prompt_cache_miss_tokens":12,"prompt_tokens":12,"prompt_tokens_details":{"cached_tokens":4},)"
       R"("total_tokens":15})"},
      {R"({"prompt_tokens":-1,"completion_tokens":2.5,"total_tokens":"15","prompt_tokens_details":{"cached_tokens":-2}})",
       std::nullopt},
      {R"({"completion_tokens_details":{"reasoning_tokens":null},"total_tokens":7})", R"({"total_tokens":7})"},
      {R"({"prompt_tokens_details":{"cached_tokens":18446744073709551615}})",
       R"({"prompt_tokens_details":{"cached_tokens":18446744073709551615}})"},
      {R"([1,2])", std::nullopt},
      {R"(42)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.usage);
    const auto record = extract_token_usage(json::parse(c.usage));
    // This has to stop the test on a mismatch, because the expected text is read below whenever a
    // record came back.
    ASSERT_EQ(record.has_value(), c.record.has_value());
    if (record) {
      // The printed texts are compared, so key order matters: the expected records list their keys
      // alphabetically, not in the order of the input.
      EXPECT_EQ(core::print_json_value(*record), *c.record);
    }
  }
}

}  // namespace
}  // namespace kelvra::app::provider_answer_fields_test
