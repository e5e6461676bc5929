// Guides as the pages start and apply them through the real shell behind
// the loopback host, the chat service a loopback fake.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/service/notebook_service.h"
#include "app/testing/data_documents.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "core/data/data_json.h"
#include "desktop/notebook_runtime.h"
#include "desktop/testing/shell_on_loopback.h"

namespace kelvra::desktop::guide_commands_test {
namespace {

using nlohmann::json;

// One notebook of the shell, each edit made at the revision the last
// answer left.
class GuideShell {
 public:
  GuideShell() {
    app::ServiceHandle service = slot_service_handle(*program.shell->runtime).value();
    app::ProviderSettings settings = app::testing::loopback_provider_settings(fake);
    settings.chat_deadline = std::chrono::milliseconds(4000);
    settings.deepseek_key = std::string("sk-guide-loopback-7731");
    service->providers = std::move(settings);
    notebook = call("create_notebook", {{"commandId", "create-1"}, {"title", "Guides"}}).at("notebook").at("id");
  }

  // The answer of a call that must succeed.
  json call(std::string_view name, const json& args) {
    const testing::LoopbackReply reply = program.post_command(name, json{{"args", args}}.dump());
    EXPECT_TRUE(reply.answered) << name;
    EXPECT_EQ(reply.status, 200u) << name << " " << args.dump() << ": " << reply.body;
    json answer = json::parse(reply.body, nullptr, false);
    if (answer.is_object() && answer.contains("notebook") && answer["notebook"].contains("revision")) {
      revision = answer["notebook"]["revision"].get<std::int64_t>();
    }
    return answer;
  }

  json edit(json payload) {
    return {{"commandId", "guide-" + std::to_string(++commands_)},
            {"notebookId", notebook},
            {"expectedRevision", revision},
            {"payload", std::move(payload)}};
  }

  // The guide started on the target once the fake answers with the plan,
  // read once its check has ended.
  json guide_for(const json& plan, const json& target) {
    fake.respond(app::testing::streamed_chat_answer(plan.dump()));
    const json draft = call("save_question_draft", edit({{"text", "Guide me."}}));
    json payload = target;
    payload["questionDraftVersionId"] = draft.at("changes").at("questionDraft").at("id");
    const json receipt = call("start_guide", edit(payload));
    const json guide = receipt.at("requestId");
    json attempt;
    for (int i = 0; i < 500; ++i) {
      attempt = call("open_guide", {{"notebookId", notebook}, {"guideId", guide}});
      if (attempt.value("status", "") != "pending") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    call("open_notebook", {{"notebookId", notebook}});
    return attempt;
  }

  testing::ShellOnLoopback program;
  app::testing::FakeHttpServer fake;
  json notebook;
  std::int64_t revision = 0;

 private:
  int commands_ = 0;
};

json polynomial_plan(GuideShell&, const json&) {
  return {{"version", 1},
          {"profile", {{"id", "polynomial-guide-v1"}, {"version", 1}}},
          {"title", "Roots of p"},
          {"cases", {{{"id", "case2"}, {"values", {{"parameter", {{"numerator", "2"}, {"denominator", "1"}}}}}}}},
          {"steps",
           {{{"id", "step1"},
             {"title", "Compare"},
             {"explanation", ""},
             {"operation",
              {{"ruleId", "compare"},
               {"ruleVersion", 1},
               {"caseIds", {"current", "case2"}},
               {"arguments", json::object()}}}}}}};
}

json data_plan(GuideShell&, const json&) {
  return {{"version", 1},
          {"profile", {{"id", "finite-data-v1"}, {"version", 1}}},
          {"title", "Which pet"},
          {"cases", json::array()},
          {"steps",
           {{{"id", "counts"},
             {"title", "Pets by kind"},
             {"explanation", ""},
             {"operation",
              {{"ruleId", "data_frequency"},
               {"ruleVersion", 1},
               {"caseIds", {"current"}},
               {"arguments", {{"columnId", "pet"}}}}}}}}};
}

// The reference of the current document's last item.
json last_item(GuideShell& shell) {
  const json opened = shell.call("open_notebook", {{"notebookId", shell.notebook}});
  const json listed = shell.call(
      "list_math_items", {{"notebookId", shell.notebook}, {"documentId", opened.at("mathDocument").at("document").at("id")}});
  const json& last = listed.at("items").back();
  return {{"itemId", last.at("itemId")}, {"versionId", last.at("versionId")}};
}

// The given value a = `value` of the item's context.
json scalar_a_is(GuideShell& shell, const json& item, int value) {
  const json read = shell.call("read_math_item", {{"notebookId", shell.notebook}, {"versionId", item.at("versionId")}});
  for (const json& symbol : read.at("context").at("symbols")) {
    if (symbol.at("name") == "a") {
      return {{"symbolId", symbol.at("id")},
              {"value", {{"numerator", std::to_string(value)}, {"denominator", "1"}}},
              {"sources", json::array()}};
    }
  }
  ADD_FAILURE() << "no symbol a";
  return nullptr;
}

// x^2 - a = 0 solved for x with a = 4 given, then with a = 9.
json scalar_target(GuideShell& shell) {
  shell.call("save_expression_draft", shell.edit({{"expression", "x^2 - a = 0"}}));
  const json prepared = shell.call("prepare_math_items", shell.edit(json::object()));
  shell.call("accept_math_items", shell.edit({{"batchId", prepared.at("changes").at("mathReviewBatchId")},
                                              {"choices", json::array({{{"mode", "acceptMeaning"}}})}}));
  const json accepted = last_item(shell);
  const json read =
      shell.call("read_math_item", {{"notebookId", shell.notebook}, {"versionId", accepted.at("versionId")}});
  json x;
  for (const json& symbol : read.at("context").at("symbols")) {
    if (symbol.at("name") == "x") x = symbol.at("id");
  }
  shell.call("set_math_context",
             shell.edit({{"item", accepted}, {"targetSymbolId", x}, {"givenValues", {scalar_a_is(shell, accepted, 4)}}}));
  return json{{"item", last_item(shell)}, {"mathRevisionId", nullptr}};
}

json scalar_plan(GuideShell& shell, const json& target) {
  return {{"version", 1},
          {"profile", {{"id", "scalar-algebra-v1"}, {"version", 1}}},
          {"title", "Roots for two values of a"},
          {"cases", {{{"id", "nine"}, {"values", {{"givenValues", {scalar_a_is(shell, target.at("item"), 9)}}}}}}},
          {"steps",
           {{{"id", "roots"},
             {"title", "Solve"},
             {"explanation", ""},
             {"operation",
              {{"ruleId", "solve"},
               {"ruleVersion", 1},
               {"caseIds", {"current", "nine"}},
               {"arguments", json::object()}}}}}}};
}

// What a row makes in the notebook, the start's target and the apply's
// payload beside the guide id, and what the notebook shows afterwards.
struct GuideRow {
  const char* profile;
  std::function<json(GuideShell&)> target;
  std::function<json(GuideShell&, const json& target)> plan;
  std::function<json(GuideShell&, const json& target)> choice;
  std::function<void(GuideShell&, const json& target)> applied;
};

TEST(GuideCommands, AGuideIsStartedCheckedAndItsCaseAppliedOverTheLoopbackHost) {
  const GuideRow rows[] = {
      {"polynomial-guide-v1",
       [](GuideShell& shell) {
         const json kept = shell.call("accept_expression", shell.edit({{"expression", "p(x) = x^2 - c"}}));
         return json{{"mathRevisionId", kept.at("changes").at("mathematics").at("revision").at("id")}};
       },
       &polynomial_plan,
       [](GuideShell&, const json& target) {
         return json{{"caseId", "case2"}, {"expectedMathRevisionId", target.at("mathRevisionId")}};
       },
       [](GuideShell& shell, const json&) {
         const json opened = shell.call("open_notebook", {{"notebookId", shell.notebook}});
         EXPECT_EQ(opened.at("mathRevision").at("parameter"), (json{{"denominator", "1"}, {"numerator", "2"}}));
       }},
      {"finite-data-v1",
       [](GuideShell& shell) {
         core::data::DataSpecification specification = app::testing::pets_specification();
         specification.observation_unit = "One pet";
         shell.call("accept_data",
                    shell.edit({{"text", "height,pet,indoor,note\n150,cat,true,a\n162,dog,false,\n"},
                                {"specification", core::wire_write_data_specification_value(specification)},
                                {"baseDocumentId", nullptr},
                                {"mappingConfirmed", true}}));
         const json opened = shell.call("open_notebook", {{"notebookId", shell.notebook}});
         const json document = opened.at("mathDocument").at("document");
         return json{{"item", document.at("items").at(0)}, {"mathRevisionId", nullptr}};
       },
       &data_plan,
       [](GuideShell&, const json& target) {
         return json{{"caseId", "current"},
                     {"stepId", "counts"},
                     {"expectedMathRevisionId", target.at("item").at("versionId")}};
       },
       [](GuideShell& shell, const json& target) {
         const json view = shell.call("read_data_view", {{"notebookId", shell.notebook}});
         const json& shown = view.at("items").at(target.at("item").at("itemId").get<std::string>());
         EXPECT_EQ(shown.at("lens"), "distribution");
         EXPECT_EQ(shown.at("columnId"), "pet");
       }},
      {"scalar-algebra-v1", &scalar_target, &scalar_plan,
       [](GuideShell&, const json& target) {
         return json{{"caseId", "nine"}, {"expectedMathRevisionId", target.at("item").at("versionId")}};
       },
       [](GuideShell& shell, const json& target) {
         const json now = last_item(shell);
         EXPECT_EQ(now.at("itemId"), target.at("item").at("itemId"));
         EXPECT_NE(now.at("versionId"), target.at("item").at("versionId"));
       }},
  };
  for (const GuideRow& row : rows) {
    SCOPED_TRACE(row.profile);
    GuideShell shell;
    const json target = row.target(shell);
    const json attempt = shell.guide_for(row.plan(shell, target), target);
    ASSERT_EQ(attempt.value("status", ""), "complete") << attempt.dump();
    EXPECT_EQ(attempt.at("anchor").at("profile").at("id"), row.profile);
    ASSERT_TRUE(attempt.at("result").is_object()) << attempt.dump();

    json choice = row.choice(shell, target);
    choice["guideId"] = attempt.at("id");
    const json applied = shell.call("apply_guided_case", shell.edit(choice));
    ASSERT_TRUE(applied.is_object()) << applied.dump();
    row.applied(shell, target);
  }
}

}  // namespace
}  // namespace kelvra::desktop::guide_commands_test
