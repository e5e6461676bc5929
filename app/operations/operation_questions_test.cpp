#include "app/operations/operation_questions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/operations/registered_operations.h"
#include "app/testing/operation_documents.h"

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

}  // namespace
}  // namespace kelvra::app::operation_questions_test
