#include "app/testing/guide_start.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

GuideStartTest::GuideStartTest() {
  ProviderSettings settings = loopback_provider_settings(fake);
  settings.chat_deadline = std::chrono::milliseconds(4000);
  settings.deepseek_key = std::string("sk-guide-DISTINCT-4417");
  test.service->providers = std::move(settings);
  notebook = test.create_notebook();
}

nlohmann::json GuideStartTest::start_args(const nlohmann::json& target, const std::string& question) {
  auto saved = test.run("save_question_draft", test.edit(notebook, {{"text", question}}));
  EXPECT_TRUE(saved) << (saved ? "" : saved.error().message);
  const std::string draft = saved ? (*saved)["changes"]["questionDraft"]["id"].get<std::string>() : "";
  nlohmann::json payload = {{"questionDraftVersionId", draft}, {"mathRevisionId", nullptr}};
  for (const auto& [key, value] : target.items()) payload[key] = value;
  return test.edit(notebook, payload);
}

nlohmann::json GuideStartTest::attempt(const std::string& guide) {
  auto read = test.run("open_guide", {{"notebookId", notebook}, {"guideId", guide}});
  EXPECT_TRUE(read) << (read ? "" : read.error().message);
  return read ? *read : nlohmann::json(nullptr);
}

}  // namespace kelvra::app::testing
