// Guides as the pages start and apply them through the real shell behind
// the loopback host, the chat service a loopback fake.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/service/notebook_service.h"
#include "app/testing/data_documents.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/geometry_store_notebook.h"
#include "app/testing/logic_notebook.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/stored_guide_items.h"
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
  // program and fake are already running when this body starts, because members are constructed
  // first. The provider settings are replaced before the notebook exists, so chat requests made by
  // the later guides go to the fake.
  GuideShell() {
    app::ServiceHandle service = slot_service_handle(*program.shell->runtime).value();
    app::ProviderSettings settings = app::testing::loopback_provider_settings(fake);
    // This is four seconds, below the roughly ten seconds guide_for polls, so a chat request that
    // hits the deadline can end the guide while the polling still runs.
    settings.chat_deadline = std::chrono::milliseconds(4000);
    settings.deepseek_key = std::string("sk-guide-loopback-7731");
    service->providers = std::move(settings);
    // Only the id is kept, not the whole notebook object, and it stays JSON so it can be put
    // straight into the arguments of later calls.
    notebook = call("create_notebook", {{"commandId", "create-1"}, {"title", "Guides"}}).at("notebook").at("id");
  }

  // The answer of a call that must succeed.
  json call(std::string_view name, const json& args) {
    // The host expects the arguments under an "args" member, so callers pass only the inner
    // object.
    const testing::LoopbackReply reply = program.post_command(name, json{{"args", args}}.dump());
    EXPECT_TRUE(reply.answered) << name;
    EXPECT_EQ(reply.status, 200u) << name << " " << args.dump() << ": " << reply.body;
    // Exceptions are off for the parse: a body that is not JSON gives a discarded value, which is
    // no object. The EXPECT lines above do not stop the test, so a caller that then uses at() on
    // such an answer gets an exception, which GoogleTest reports as a failure.
    json answer = json::parse(reply.body, nullptr, false);
    // Only an answer that carries notebook.revision moves the stored revision; after any other
    // answer the next edit is sent with the old one.
    if (answer.is_object() && answer.contains("notebook") && answer["notebook"].contains("revision")) {
      revision = answer["notebook"]["revision"].get<std::int64_t>();
    }
    return answer;
  }

  // The refusal of a call that must fail, as {code, message}.
  json refusal(std::string_view name, const json& args) {
    // Unlike call(), this leaves `revision` alone, since a refused command is not expected to
    // change the notebook.
    const testing::LoopbackReply reply = program.post_command(name, json{{"args", args}}.dump());
    EXPECT_EQ(reply.status, 400u) << name << " " << args.dump() << ": " << reply.body;
    const json answer = json::parse(reply.body, nullptr, false);
    // A non-object goes back as it is, so the comparison with an expected {code, message} object
    // fails and prints it.
    if (!answer.is_object()) return answer;
    // Only these two fields are kept, so other members of the answer do not affect the comparison.
    // A missing field becomes "", which shows up as a mismatch instead of an exception.
    return {{"code", answer.value("code", "")}, {"message", answer.value("message", "")}};
  }

  // Rows written straight into the shell's store, as the in-process guide
  // tests write them.
  void write(void (*rows)(app::StoreConnection&, const std::string&)) {
    // The guard keeps the store locked until this function returns, so the rows are written under
    // the lock and it is released before the next command reaches the shell.
    auto guard = app::lock_notebook_store(*slot_service_handle(*program.shell->runtime).value());
    // ASSERT_TRUE returns from the enclosing function, so it needs a void one, and it leaves only
    // write(), not the test that called it.
    ASSERT_TRUE(guard) << guard.error().message;
    rows(guard->connection(), notebook.get<std::string>());
  }

  // Wraps a payload in the envelope the editing commands share. The revision is read when this
  // body runs, after the payload has been evaluated, so calls made while building the payload are
  // already counted. The result is meant for a single call: a second use would repeat the command
  // id and probably an outdated revision.
  json edit(json payload) {
    // The counter makes the ids "guide-1", "guide-2" and so on within one shell, apart from the
    // constructor's "create-1".
    return {{"commandId", "guide-" + std::to_string(++commands_)},
            {"notebookId", notebook},
            {"expectedRevision", revision},
            {"payload", std::move(payload)}};
  }

  // The guide started on the target once the fake answers with the plan,
  // read once its check has ended.
  json guide_for(const json& plan, const json& target) {
    // The answer has to be in place before start_guide, because the chat request can arrive as
    // soon as the guide starts.
    fake.respond(app::testing::streamed_chat_answer(plan.dump()));
    // The question is saved first because start_guide refers to it by version id. This is an edit
    // too, so the envelope for start_guide is built only after its answer has come back.
    const json draft = call("save_question_draft", edit({{"text", "Guide me."}}));
    json payload = target;
    payload["questionDraftVersionId"] = draft.at("changes").at("questionDraft").at("id");
    const json receipt = call("start_guide", edit(payload));
    const json guide = receipt.at("requestId");
    json attempt;
    // At most 500 rounds with 20 ms of sleep each, so about ten seconds plus the time of the
    // calls. If the guide is still pending then, the last attempt is returned and the caller's
    // check for "complete" fails with its content.
    for (int i = 0; i < 500; ++i) {
      attempt = call("open_guide", {{"notebookId", notebook}, {"guideId", guide}});
      if (attempt.value("status", "") != "pending") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The answer is dropped; the call is made for the revision that call() picks up, so the apply
    // that follows is built on the notebook as it stands after the guide has ended.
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

// The step compares "current", which is not declared under cases, with the declared "case2", whose
// parameter is 2/1. The parameters are unused and only fit the signature of GuideRow::plan.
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

// Declares no case of its own, so its one step runs on "current" alone. The step id "counts" and
// the column "pet" come back in the table: the first in the choice, the second in the check of the
// view.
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

// Opens the notebook anew each time, so the document is the one after the latest edit. at() throws
// if the notebook has no document yet.
json current_document(GuideShell& shell) {
  return shell.call("open_notebook", {{"notebookId", shell.notebook}}).at("mathDocument").at("document");
}

// The summaries of the current document's items, in document order.
json listed_items(GuideShell& shell) {
  // The document id is fetched by a call of its own first, so one listing costs two commands.
  return shell
      .call("list_math_items", {{"notebookId", shell.notebook}, {"documentId", current_document(shell).at("id")}})
      .at("items");
}

// The reference of the current document's last item.
json last_item(GuideShell& shell) {
  // The document must hold at least one item, since back() on an empty array is undefined. The
  // summary is cut down to the two ids that targets and edits take as an item reference.
  const json last = listed_items(shell).back();
  return {{"itemId", last.at("itemId")}, {"versionId", last.at("versionId")}};
}

// The item id of the current document's item authored as `text`.
json item_id_of(GuideShell& shell, std::string_view text) {
  for (const json& item : listed_items(shell)) {
    if (item.at("authoredText") == text) return item.at("itemId");
  }
  // A miss is recorded as a failure but does not stop the test; the caller goes on with a null id.
  ADD_FAILURE() << "no item " << text;
  return nullptr;
}

// The given value a = `value` of the item's context.
json scalar_a_is(GuideShell& shell, const json& item, int value) {
  // Symbols are referred to by id, not by name, so the id of "a" is looked up in the context of
  // this very item version. The value is sent as a fraction of strings: 4 becomes numerator "4"
  // over denominator "1".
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
  // The item is made in the order draft, prepare, accept, set context. Each step needs the one
  // before: accepting names the batch that preparing returned, and the context is set on the
  // accepted item.
  shell.call("save_expression_draft", shell.edit({{"expression", "x^2 - a = 0"}}));
  const json prepared = shell.call("prepare_math_items", shell.edit(json::object()));
  shell.call("accept_math_items", shell.edit({{"batchId", prepared.at("changes").at("mathReviewBatchId")},
                                              {"choices", json::array({{{"mode", "acceptMeaning"}}})}}));
  const json accepted = last_item(shell);
  const json read =
      shell.call("read_math_item", {{"notebookId", shell.notebook}, {"versionId", accepted.at("versionId")}});
  // Stays null if the context has no symbol named x, and set_math_context is then sent with a null
  // target.
  json x;
  for (const json& symbol : read.at("context").at("symbols")) {
    if (symbol.at("name") == "x") x = symbol.at("id");
  }
  shell.call("set_math_context",
             shell.edit({{"item", accepted}, {"targetSymbolId", x}, {"givenValues", {scalar_a_is(shell, accepted, 4)}}}));
  // The item is read again rather than reusing `accepted`, so the target names the version that is
  // current after the context edit.
  return json{{"item", last_item(shell)}, {"mathRevisionId", nullptr}};
}

json scalar_plan(GuideShell& shell, const json& target) {
  // The case "nine" replaces a = 4 by a = 9, so the solve step covers x^2 = 4 with roots -2 and 2,
  // and x^2 = 9 with roots -3 and 3. The symbol id comes from the target's item, which is why this
  // plan needs the shell.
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
  // Serves as the trace label for failures and as the profile id expected in the checked guide's
  // anchor.
  const char* profile;
  // Runs first on a fresh shell and creates whatever the guide is about.
  std::function<json(GuideShell&)> target;
  // Runs after target and before the guide starts, so it can read ids that exist only once the
  // target has been made.
  std::function<json(GuideShell&, const json& target)> plan;
  // Leaves out guideId, which the test adds once the guide has been checked.
  std::function<json(GuideShell&, const json& target)> choice;
  // Null for rows with `refused` set. The test moves on before calling it there; calling an empty
  // std::function would throw.
  std::function<void(GuideShell&, const json& target)> applied;
  // What the apply answers instead, for the families that never apply a
  // case themselves.
  json refused = nullptr;
  // The checked result's status: "unavailable" when a step has no value
  // on one of its cases.
  const char* checked = "ready";
};

// The item `item_id` (version "<item_id>@1") the rows write into the store.
std::function<json(GuideShell&)> stored_item(void (*rows)(app::StoreConnection&, const std::string&),
                                             std::string item_id) {
  // Both values are captured by copy, because the returned function runs long after this one has
  // ended. An item_id of "w" gives the version "w@1", so `rows` must write exactly that item.
  return [rows, item_id](GuideShell& shell) {
    shell.write(rows);
    return json{{"item", {{"itemId", item_id}, {"versionId", item_id + "@1"}}}, {"mathRevisionId", nullptr}};
  };
}

template <json (*Plan)()>
json fixed_plan(GuideShell&, const json&) {
  // The plan is a template argument, so each instance is an ordinary function with the signature
  // GuideRow::plan needs, for plans that do not depend on the shell or target.
  return Plan();
}

// The case, expected at the version of the target's item.
std::function<json(GuideShell&, const json&)> case_of_item(std::string case_id) {
  // The version is the one the guide was started on, taken from the target and not read again at
  // apply time.
  return [case_id](GuideShell&, const json& target) {
    return json{{"caseId", case_id}, {"expectedMathRevisionId", target.at("item").at("versionId")}};
  };
}

// Has the same two members as the object GuideShell::refusal returns, so the two can be compared
// directly.
json refusal(const char* code, const char* message) { return {{"code", code}, {"message", message}}; }

// A function or construction accepted, confirmed, as the notebook's first
// document.
void accept_first(GuideShell& shell, const char* command, json proposal) {
  // The proposal is taken by value, so these two fields are added to a copy of the caller's.
  proposal["baseDocumentId"] = nullptr;
  proposal["mappingConfirmed"] = true;
  shell.call(command, shell.edit(std::move(proposal)));
}

TEST(GuideCommands, AGuideIsStartedCheckedAndItsCaseAppliedOverTheLoopbackHost) {
  const GuideRow rows[] = {
      {"polynomial-guide-v1",
       [](GuideShell& shell) {
         // This target is named by its math revision alone; the other rows send a null
         // mathRevisionId beside a reference to an item, construction, system or proof.
         const json kept = shell.call("accept_expression", shell.edit({{"expression", "p(x) = x^2 - c"}}));
         return json{{"mathRevisionId", kept.at("changes").at("mathematics").at("revision").at("id")}};
       },
       &polynomial_plan,
       [](GuideShell&, const json& target) {
         return json{{"caseId", "case2"}, {"expectedMathRevisionId", target.at("mathRevisionId")}};
       },
       [](GuideShell& shell, const json&) {
         const json opened = shell.call("open_notebook", {{"notebookId", shell.notebook}});
         // The value 2/1 of "case2" must now be the notebook's own parameter. The parentheses keep
         // the commas inside the braces from splitting the macro's arguments; the key order does
         // not matter.
         EXPECT_EQ(opened.at("mathRevision").at("parameter"), (json{{"denominator", "1"}, {"numerator", "2"}}));
       }},
      {"finite-data-v1",
       [](GuideShell& shell) {
         core::data::DataSpecification specification = app::testing::pets_specification();
         specification.observation_unit = "One pet";
         // Two observations over four columns; the second ends in a comma, so its note is empty.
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
         // The plan has no other case to choose, so the choice also names the step whose result is
         // applied.
         return json{{"caseId", "current"},
                     {"stepId", "counts"},
                     {"expectedMathRevisionId", target.at("item").at("versionId")}};
       },
       [](GuideShell& shell, const json& target) {
         const json view = shell.call("read_data_view", {{"notebookId", shell.notebook}});
         // The view's items are keyed by item id, so the lookup throws if the data item is missing
         // from the view.
         const json& shown = view.at("items").at(target.at("item").at("itemId").get<std::string>());
         EXPECT_EQ(shown.at("lens"), "distribution");
         EXPECT_EQ(shown.at("columnId"), "pet");
       }},
      {"scalar-algebra-v1", &scalar_target, &scalar_plan, case_of_item("nine"),
       [](GuideShell& shell, const json& target) {
         const json now = last_item(shell);
         // Same item, new version: applying the case revises the item in place instead of adding
         // another.
         EXPECT_EQ(now.at("itemId"), target.at("item").at("itemId"));
         EXPECT_NE(now.at("versionId"), target.at("item").at("versionId"));
       }},
      // The investigations are reviewed in their own workspaces, so their
      // guides' cases are never applied here.
      {"finite-probability-v1", stored_item(&app::testing::write_probability_guide_item, "w"),
       &fixed_plan<app::testing::probability_guide_plan>, case_of_item("c2"), nullptr,
       refusal("review_required", "Review probability changes before accepting them.")},
      {"finite-counting-v1", stored_item(&app::testing::write_counting_guide_item, "c"),
       &fixed_plan<app::testing::counting_guide_plan>, case_of_item("c2"), nullptr,
       refusal("review_required", "Review counting changes before accepting them.")},
      {"integer-number-theory-v1", stored_item(&app::testing::write_number_guide_items, "n"),
       &fixed_plan<app::testing::integer_guide_plan>, case_of_item("case2"), nullptr,
       refusal("review_required", "Review integer changes before accepting them.")},
      {"rational-sequences-v1", stored_item(&app::testing::write_number_guide_items, "s"),
       &fixed_plan<app::testing::sequence_guide_plan>, case_of_item("case2"), nullptr,
       refusal("review_required", "Review sequence changes before accepting them.")},
      {"real-functions-v1",
       [](GuideShell& shell) {
         accept_first(shell, "accept_function_specification", app::testing::x_squared_minus_one_proposal());
         return json{{"item", last_item(shell)}, {"mathRevisionId", nullptr}};
       },
       &fixed_plan<app::testing::x_squared_minus_one_guide_plan>,
       [](GuideShell&, const json& target) {
         return json{{"caseId", "short"},
                     {"expectedMathRevisionId", target.at("item").at("versionId")},
                     {"mappingConfirmed", true}};
       },
       [](GuideShell& shell, const json& target) {
         // The restriction is a function of its own, beside the captured one.
         const json listed = listed_items(shell);
         // Guards the at(1) below. It leaves only this lambda, not the whole test.
         ASSERT_EQ(listed.size(), 2u);
         EXPECT_EQ(listed.at(0).at("itemId"), target.at("item").at("itemId"));
         EXPECT_EQ(listed.at(1).at("functionDomain").at("intervals").at(0).at("upper").at("value").at("numerator"),
                   "1");
       },
       // f(2) is outside the restricted domain.
       nullptr, "unavailable"},
      {"euclidean-plane-v1",
       [](GuideShell& shell) {
         accept_first(shell, "accept_geometry_construction", app::testing::circle_and_line_proposal());
         return json{{"constructionRef", current_document(shell).at("constructions").at(0)},
                     {"mathRevisionId", nullptr}};
       },
       [](GuideShell& shell, const json&) {
         // The plan refers to the items by id, and the ids are found through their authored texts
         // "B" and "P".
         return app::testing::plane_guide_plan(item_id_of(shell, "B"), item_id_of(shell, "P"));
       },
       [](GuideShell&, const json& target) {
         return json{{"caseId", "flat"},
                     {"expectedMathRevisionId", target.at("constructionRef").at("versionId")},
                     {"mappingConfirmed", true}};
       },
       [](GuideShell& shell, const json& target) {
         const json moved = current_document(shell).at("constructions").at(0);
         // The construction keeps its identity and only its version changes, so the case is
         // applied to it and not to a copy.
         EXPECT_EQ(moved.at("constructionId"), target.at("constructionRef").at("constructionId"));
         EXPECT_NE(moved.at("versionId"), target.at("constructionRef").at("versionId"));
       }},
      {"connected-algebra-v1",
       [](GuideShell& shell) {
         // The lambda has to stay without captures, because write() takes a plain function
         // pointer.
         shell.write([](app::StoreConnection& connection, const std::string& notebook) {
           app::testing::write_pair_system(connection, notebook);
         });
         return json{{"scope", {{"scopeId", "s"}, {"versionId", "g1"}}},
                     {"system", {{"systemId", "sys"}, {"versionId", "sys-v"}}},
                     {"mathRevisionId", nullptr}};
       },
       &fixed_plan<app::testing::pair_system_guide_plan>,
       [](GuideShell&, const json&) {
         // The expected revision is the version of the scope, not of the system, which the target
         // names as "sys-v".
         return json{{"caseId", "case2"}, {"expectedMathRevisionId", "g1"}};
       },
       [](GuideShell& shell, const json&) {
         EXPECT_NE(current_document(shell).at("algebraScopes").at(0).at("versionId"), "g1");
       }},
      {"logic-classical-v1",
       [](GuideShell& shell) {
         // Q follows from P and P → Q by modus ponens, so the argument is a valid one.
         shell.call("create_logic_proof", shell.edit({{"signature", app::testing::propositional_signature()},
                                                      {"premises", {"P", "P → Q"}},
                                                      {"goal", "Q"},
                                                      {"title", "An argument"},
                                                      {"baseDocumentId", nullptr}}));
         return json{{"proofRef", current_document(shell).at("proofs").back()}, {"mathRevisionId", nullptr}};
       },
       [](GuideShell& shell, const json& target) {
         // The plan is built from the stored proof, so it is read back by reference before the
         // guide starts.
         const json read =
             shell.call("read_logic_proof", {{"notebookId", shell.notebook}, {"proofRef", target.at("proofRef")}});
         return app::testing::logic_guide_plan(read.at("proof"));
       },
       [](GuideShell&, const json& target) {
         return json{{"caseId", "case2"}, {"expectedMathRevisionId", target.at("proofRef").at("versionId")}};
       },
       [](GuideShell& shell, const json& target) {
         const json revised = current_document(shell).at("proofs").back();
         EXPECT_EQ(revised.at("proofId"), target.at("proofRef").at("proofId"));
         EXPECT_NE(revised.at("versionId"), target.at("proofRef").at("versionId"));
       }},
  };
  for (const GuideRow& row : rows) {
    SCOPED_TRACE(row.profile);
    // Each row gets its own shell, notebook and fake, so revisions, command ids and canned answers
    // do not carry over between rows.
    GuideShell shell;
    const json target = row.target(shell);
    const json attempt = shell.guide_for(row.plan(shell, target), target);
    // A failure here ends the whole test, so the remaining rows do not run; the EXPECT lines let
    // them go on.
    ASSERT_EQ(attempt.value("status", ""), "complete") << attempt.dump();
    EXPECT_EQ(attempt.at("anchor").at("profile").at("id"), row.profile);
    ASSERT_TRUE(attempt.at("result").is_object()) << attempt.dump();
    // The attempt's status and the result's status are separate: the real-functions row is
    // "complete" as an attempt while its result is "unavailable".
    EXPECT_EQ(attempt.at("result").at("status"), row.checked) << attempt.at("result").dump();

    json choice = row.choice(shell, target);
    choice["guideId"] = attempt.at("id");
    if (!row.refused.is_null()) {
      // The refusal must match in both code and message. The row ends here, as there is no applied
      // state to look at.
      EXPECT_EQ(shell.refusal("apply_guided_case", shell.edit(choice)), row.refused);
      continue;
    }
    const json applied = shell.call("apply_guided_case", shell.edit(choice));
    // Stops before the row's own checks if the answer was not a JSON object, since they assume the
    // case has been applied.
    ASSERT_TRUE(applied.is_object()) << applied.dump();
    row.applied(shell, target);
  }
}

}  // namespace
}  // namespace kelvra::desktop::guide_commands_test
