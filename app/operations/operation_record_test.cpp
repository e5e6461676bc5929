#include "app/operations/operation_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/foundation/request_readers.h"
#include "app/testing/operation_documents.h"
#include "core/parser/item_reader.h"
#include "core/weigh.h"

namespace kelvra::app::operation_record_test {
namespace {

using nlohmann::json;
using testing::exact_value;

core::BoundedRational whole(std::int64_t value) {
  return core::rational_from_parts(std::to_string(value), "1").value();
}

ScalarEvaluation evaluation_of(const testing::OperationDocument& document, std::string_view version_id) {
  const Item& item = document.item(version_id);
  auto context = find_item_context(document.state, item);
  EXPECT_TRUE(context);
  std::uint64_t counter = 0;
  auto evaluation = prepare_scalar_evaluation(item, **context, counter);
  EXPECT_TRUE(evaluation) << evaluation.error().message;
  return *evaluation;
}

TEST(OperationRecord, StartsWithItsSortedMembersAndTheSettersFillIt) {
  const testing::OperationDocument document;
  OperationRecord record = new_operation_record(document.item("quadratic"), document.state.contexts.front(), "solve");
  EXPECT_EQ(write_operation_record(record).dump(),
            R"({"checkerVersion":1,"claim":"solve","contextVersionId":"ctx",)"
            R"("inputs":[{"itemId":"item-quadratic","versionId":"quadratic"}],"operation":{"id":"solve","version":1},)"
            R"("outcome":"unavailable","prerequisites":[],"profile":{"id":"scalar-algebra-v1","version":1},)"
            R"("result":null})");

  set_operation_diagnostic(record, "form_unavailable", "Gone.");
  EXPECT_EQ(write_operation_record(record)["outcome"], "unavailable");
  EXPECT_EQ(write_operation_record(record)["diagnostic"], (json{{"code", "form_unavailable"}, {"message", "Gone."}}));

  set_established_answer(record, "Claimed", "exactArithmetic", json::array({1}));
  EXPECT_EQ(write_operation_record(record)["outcome"], "established");
  EXPECT_EQ(write_operation_record(record)["claim"], "Claimed");
  EXPECT_EQ(write_operation_record(record)["method"], "exactArithmetic");
  EXPECT_EQ(write_operation_record(record)["result"], json::array({1}));

  AppError located = new_app_error("syntax", "Bad.");
  located.statement_index = 2;
  set_operation_error_diagnostic(record, located);
  EXPECT_EQ(write_operation_record(record)["diagnostic"],
            (json{{"code", "syntax"}, {"message", "Bad."}, {"statementIndex", 2}}));
}

TEST(OperationRecord, FormResultReadsOneTextAndShowsAnother) {
  auto form = build_form_result("s", "x^2 - 5x + 6", "(x - 2)(x - 3)");
  ASSERT_TRUE(form) << form.error().message;
  EXPECT_EQ((*form)["kind"], "expression");
  EXPECT_EQ((*form)["notation"], "(x - 2)(x - 3)");
  auto read = core::read_scalar_item("x^2 - 5x + 6", "s");
  ASSERT_TRUE(read);
  EXPECT_EQ((*form)["meaning"], scalar_context_meaning_value(read->item));
  EXPECT_EQ((*form)["meaning"]["family"], (json{{"id", "scalar-v1"}, {"version", 1}}));

  auto unread = build_form_result("s", "x^2 +", "x^2 +");
  ASSERT_FALSE(unread);
  EXPECT_FALSE(unread.error().code.empty());
  EXPECT_FALSE(unread.error().statement_index);
}

TEST(OperationRecord, SubstitutionPutsTheCandidateIntoTheItemAndItsSides) {
  const testing::OperationDocument document;
  const struct {
    const char* item;
    std::int64_t candidate;
    json left;
    json residual;
    json right;
  } cases[] = {
      // x^2 - 5x + 6 = 0 at 2 and at 1
      {"quadratic", 2, exact_value(0), exact_value(0), exact_value(0)},
      {"quadratic", 1, exact_value(2), exact_value(2), exact_value(0)},
      // 2x + 4 = 0 at -2
      {"linear", -2, exact_value(0), exact_value(0), exact_value(0)},
      // an expression has no sides
      {"expression", 4, nullptr, exact_value(7), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " at " + std::to_string(c.candidate));
    std::uint64_t counter = 0;
    auto record = build_substitution_record(evaluation_of(document, c.item), whole(c.candidate), counter);
    ASSERT_TRUE(record) << record.error().message;
    EXPECT_EQ(record->dump(), (json{{"argument", exact_value(c.candidate)},
                                    {"left", c.left},
                                    {"residual", c.residual},
                                    {"right", c.right},
                                    {"targetSymbolId", "s:x"}})
                                  .dump());
    EXPECT_EQ(counter, kSubstitutionRecordCharge);
  }
}

TEST(OperationRecord, SubstitutionIsRefusedWhenItsChargePassesTheLimit) {
  const testing::OperationDocument document;
  const ScalarEvaluation evaluation = evaluation_of(document, "quadratic");

  std::uint64_t at_limit = core::kExpansionLimit - kSubstitutionRecordCharge;  // 16,372
  ASSERT_TRUE(build_substitution_record(evaluation, whole(2), at_limit));
  EXPECT_EQ(at_limit, core::kExpansionLimit);

  std::uint64_t over = core::kExpansionLimit - kSubstitutionRecordCharge + 1;  // 16,373
  auto refused = build_substitution_record(evaluation, whole(2), over);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            new_app_error("computation_limit",
                          "This expression requires more symbolic expansion than the current notebook supports."));
  EXPECT_EQ(over, 16'373u);
}

}  // namespace
}  // namespace kelvra::app::operation_record_test
