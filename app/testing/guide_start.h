#pragma once

// Test support for starting a guide on a captured item: a notebook service
// on a real store whose chat service is a loopback fake, the start_guide
// arguments for a target after a saved question draft, and the stored
// attempt a finished guide left. A test writes its items into `notebook`
// in its own constructor.

#include <chrono>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

class GuideStartTest : public ::testing::Test {
 protected:
  GuideStartTest() {
    ProviderSettings settings = loopback_provider_settings(fake);
    settings.chat_deadline = std::chrono::milliseconds(4000);
    settings.deepseek_key = std::string("sk-guide-DISTINCT-4417");
    test.service->providers = std::move(settings);
    notebook = test.create_notebook();
  }

  // The payload's members beside a draft of `question`, as start_guide
  // takes them.
  nlohmann::json start_args(const nlohmann::json& target, const std::string& question) {
    auto saved = test.run("save_question_draft", test.edit(notebook, {{"text", question}}));
    EXPECT_TRUE(saved) << (saved ? "" : saved.error().message);
    const std::string draft = saved ? (*saved)["changes"]["questionDraft"]["id"].get<std::string>() : "";
    nlohmann::json payload = {{"questionDraftVersionId", draft}, {"mathRevisionId", nullptr}};
    for (const auto& [key, value] : target.items()) payload[key] = value;
    return test.edit(notebook, payload);
  }

  nlohmann::json attempt(const std::string& guide) {
    auto read = test.run("open_guide", {{"notebookId", notebook}, {"guideId", guide}});
    EXPECT_TRUE(read) << (read ? "" : read.error().message);
    return read ? *read : nlohmann::json(nullptr);
  }

  FakeHttpServer fake;
  TestService test;
  std::string notebook;
};

}  // namespace kelvra::app::testing
