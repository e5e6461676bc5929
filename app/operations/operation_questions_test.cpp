#include "app/operations/operation_questions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/operations/registered_operations.h"
#include "app/testing/operation_documents.h"
#include "core/json/member_lookups.h"

namespace kelvra::app::operation_questions_test {
namespace {

using nlohmann::json;

// A document with a version and a notation, so identity checks are kept.
testing::OperationDocument kept_document() {
  testing::OperationDocument document;
  document.state.notation = "en";
  document.state.document = Document{};
  document.state.document->id = "doc-1";
  return document;
}

ItemNaming naming_of(const testing::OperationDocument& document, std::string_view version_id) {
  return item_naming_of(item_ref_of_version(document.item(version_id)));
}

// A typed question answers the very record the request saying the same
// answers, and the step handler's request (which names its nulls) meets the
// question's kept record; a request that says more is run on its own.
TEST(OperationQuestions, AnIdentityQuestionMeetsTheRequestThatSaysTheSame) {
  const testing::OperationDocument document = kept_document();
  const std::shared_ptr<KeptIdentityChecks> kept = new_kept_identity_checks();
  const IdentityQuestion question{naming_of(document, "linear"), "x = -2", "equivalent", false, std::nullopt};
  auto asked = ask_identity_question(document.state, question, kept.get());
  ASSERT_TRUE(asked) << asked.error().message;
  EXPECT_EQ(asked->outcome, "established");
  EXPECT_EQ(asked->diagnostic_code, "");

  const json request = document.request("linear", "check_identity",
                                        {{"conclusion", "x = -2"},
                                         {"relation", "equivalent"},
                                         {"answer", false},
                                         {"interval", nullptr},
                                         {"rule", nullptr}});
  auto shared = share_operation_in_notation(document.state, read_scalar_operation_request(request), kept.get());
  ASSERT_TRUE(shared) << shared.error().message;
  EXPECT_EQ(shared->get(), asked->record.get());
  auto fresh = testing::written_record(run_operation_in_notation(document.state, read_scalar_operation_request(request)));
  ASSERT_TRUE(fresh) << fresh.error().message;
  EXPECT_EQ(fresh->dump(), write_operation_record(*asked->record).dump());

  // A context, the answer flag, another relation or an interval each ask
  // another question.
  json more = request;
  more["contextVersionId"] = "ctx";
  auto other = share_operation_in_notation(document.state, read_scalar_operation_request(more), kept.get());
  ASSERT_TRUE(other) << other.error().message;
  EXPECT_NE(other->get(), asked->record.get());
  IdentityQuestion as_answer = question;
  as_answer.answer = true;
  auto again = ask_identity_question(document.state, as_answer, kept.get());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_NE(again->record.get(), asked->record.get());
  IdentityQuestion implied = question;
  implied.relation = "implies";
  EXPECT_NE(identity_question_key(implied), identity_question_key(question));
  IdentityQuestion in_interval = question;
  in_interval.interval = "x > 0";
  EXPECT_NE(identity_question_key(in_interval), identity_question_key(question));
}

// The typed answers read what the records hold: a wrong line's diagnostic,
// a solution set, an expansion, a value put in.
TEST(OperationQuestions, TheAnswersReadTheRecordsTheRequestsAnswer) {
  const testing::OperationDocument document = kept_document();
  auto wrong = ask_identity_question(
      document.state,
      IdentityQuestion{naming_of(document, "linear"), "x = 5", std::nullopt, std::nullopt, std::nullopt}, nullptr);
  ASSERT_TRUE(wrong) << wrong.error().message;
  EXPECT_EQ(wrong->outcome, "refuted");

  auto solved = ask_solve_question(document.state, SolveQuestion{naming_of(document, "linear")});
  ASSERT_TRUE(solved) << solved.error().message;
  ASSERT_TRUE(*solved);
  EXPECT_EQ((*solved)->target_symbol_id, "s:x");
  ASSERT_EQ((*solved)->rational_values.size(), 1U);
  auto record =
      testing::written_record(run_operation_in_notation(document.state, read_scalar_operation_request(document.request("linear", "solve"))));
  ASSERT_TRUE(record);
  EXPECT_EQ((*solved)->set, (*record)["result"]["set"]);
  EXPECT_EQ(*(*solved)->rational_values.front(), (*record)["result"]["values"][0]["exact"]["value"]);

  auto expanded = ask_expand_question(document.state, ExpandQuestion{naming_of(document, "doubled")});
  ASSERT_TRUE(expanded) << expanded.error().message;
  ASSERT_TRUE(*expanded);
  EXPECT_FALSE((*expanded)->empty());

  auto put_in =
      ask_value_question(document.state, ValueQuestion{naming_of(document, "linear"), core::rational_from_integer(-2)});
  ASSERT_TRUE(put_in) << put_in.error().message;
  EXPECT_EQ((**put_in)["residual"]["numerator"], "0");

  auto nowhere = ask_solve_question(document.state, SolveQuestion{ItemNaming{}});
  EXPECT_FALSE(nowhere);
}

// Each step question answers what its request answers, in the document's
// notation: the same chain and its lines, name, expansion or solution set,
// none where the record holds no such result, and the same refusal.
TEST(OperationQuestions, TheStepQuestionsAnswerAsTheirRequestsDo) {
  testing::OperationDocument document = kept_document();
  document.state.notation = "pt";
  for (const auto& [version_id, text] :
       {std::pair{"half", "0.5(x + 2.5)"}, std::pair{"decimal", "x = 1.5 \\cdot 2 + 0.25"}}) {
    Item item = testing::scalar_item_version(std::string("item-") + version_id, version_id, text);
    item.notebook_id = "nb";
    item.context_version_id = "ctx";
    document.state.items.push_back(std::move(item));
  }
  const struct {
    const char* item;
    const char* id;
    json arguments;
  } cases[] = {
      {"decimal", "small_steps", {{"conclusion", "x = 3.25"}}},
      {"linear", "small_steps", {{"conclusion", "2x = -4"}, {"student", "2x = 4"}}},
      {"linear", "small_steps", {{"conclusion", "2x = -4"}, {"student", "2x = -4"}}},
      {"linear", "small_steps", {{"conclusion", "2x + = 0"}}},
      {"no-meaning", "small_steps", {{"conclusion", "x = 1"}}},
      {"quadratic", "name_step", {{"conclusion", "(x - 2)(x - 3) = 0"}}},
      {"quadratic", "name_step", {{"conclusion", "x^2 - 5x + 6 = 0"}}},
      {"quadratic", "name_step", {{"conclusion", "x +"}}},
      {"free", "name_step", {{"conclusion", "x^2 = a"}}},
      {"no-meaning", "name_step", {{"conclusion", "x = 1"}}},
      {"linear", "solve", json::object()},
      {"quadratic", "solve", json::object()},
      {"no-real-factor", "solve", json::object()},
      {"free", "solve", json::object()},
      {"expression", "solve", json::object()},
      {"no-meaning", "solve", json::object()},
      {"half", "expand", json::object()},
      {"quadratic", "expand", json::object()},
      {"free", "expand", json::object()},
      {"no-meaning", "expand", json::object()},
  };
  const auto text_or_null = [](const json& value) {
    return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " on " + c.item + " " + c.arguments.dump());
    auto record = testing::written_record(
        run_operation_in_notation(document.state, read_scalar_operation_request(document.request(c.item, c.id, c.arguments))));
    const ItemNaming item = naming_of(document, c.item);
    const std::string id = c.id;
    const std::string conclusion = c.arguments.value("conclusion", "");
    const auto refused_alike = [&](const auto& asked) {
      ASSERT_FALSE(asked);
      EXPECT_EQ(asked.error(), record.error());
    };
    if (id == "small_steps") {
      auto asked = ask_small_steps_question(
          document.state, SmallStepsQuestion{item, conclusion, text_or_null(c.arguments.value("student", json()))});
      if (!record) {
        refused_alike(asked);
        continue;
      }
      ASSERT_TRUE(asked) << asked.error().message;
      const json& result = (*record)["result"];
      ASSERT_EQ(asked->has_value(), result.is_object());
      if (!result.is_object()) continue;
      EXPECT_EQ((*asked)->chain->dump(), result.dump());
      std::vector<std::string> lines;
      for (const json& link : result.at("links")) {
        if (auto line = text_or_null(core::json_member_or_null(link, "line"))) lines.push_back(*line);
      }
      EXPECT_EQ((*asked)->link_lines, lines);
      EXPECT_EQ((*asked)->has_links, !lines.empty());
    } else if (id == "name_step") {
      auto asked = ask_name_step_question(document.state, NameStepQuestion{item, conclusion});
      if (!record) {
        refused_alike(asked);
        continue;
      }
      ASSERT_TRUE(asked) << asked.error().message;
      EXPECT_EQ(*asked, text_or_null((*record)["result"]));
    } else if (id == "solve") {
      auto asked = ask_solve_question(document.state, SolveQuestion{item});
      if (!record) {
        refused_alike(asked);
        continue;
      }
      ASSERT_TRUE(asked) << asked.error().message;
      const json& result = (*record)["result"];
      ASSERT_EQ(asked->has_value(), result.is_object()) << result.dump();
      if (!result.is_object()) continue;
      EXPECT_EQ((*asked)->set, result.at("set"));
      EXPECT_EQ((*asked)->target_symbol_id,
                text_or_null(core::json_member_or_null(result, "targetSymbolId")).value_or(""));
      const json& values = result.at("values");
      ASSERT_EQ((*asked)->rational_values.size(), values.size());
      for (std::size_t index = 0; index < values.size(); ++index) {
        EXPECT_EQ(*(*asked)->rational_values[index], values[index].at("exact").at("value"));
      }
    } else {
      auto asked = ask_expand_question(document.state, ExpandQuestion{item});
      if (!record) {
        refused_alike(asked);
        continue;
      }
      ASSERT_TRUE(asked) << asked.error().message;
      EXPECT_EQ(*asked, text_or_null(core::json_member_or_null((*record)["result"], "notation")));
    }
  }
}

}  // namespace
}  // namespace kelvra::app::operation_questions_test
