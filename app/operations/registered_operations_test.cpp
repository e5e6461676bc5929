/*
 * Runs registered operations on a small prepared document and compares the answers with exact
 * expected values. A request starts as JSON, is read into its typed form and run, and
 * `written_record` turns the outcome back into JSON or passes the error on. Two kinds of failure
 * are kept apart throughout: a request that is refused ends in an `AppError`, while mathematics
 * that cannot be done comes back as a record with a diagnostic. Most tests call the plain run with
 * a notation handed in; the kept-check and localising tests go through
 * `run_operation_in_notation`, which takes the notation from the state.
 */
#include "app/operations/registered_operations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/foundation/request_readers.h"
#include "app/json/errors_json.h"
#include "app/testing/operation_documents.h"

namespace kelvra::app::registered_operations_test {
namespace {

using nlohmann::json;
using testing::exact_value;

// An unregistered id and an unsuitable version share this one message. Other refusals carry the
// same "invalid_request" code, so tests that must tell them apart compare the message.
constexpr const char* kUnknownOperation = "Choose a registered mathematical operation and version.";

// The item's own evaluation, as the run prepares it.
json evaluation_value(const testing::OperationDocument& document, std::string_view version_id) {
  // The version must name an item that has a recorded context, because the lookup below is
  // dereferenced twice without a check: once for the result and once for the context it points to.
  const Item& item = document.item(version_id);
  std::uint64_t counter = 0;
  auto evaluation = prepare_scalar_evaluation(item, **find_item_context(document.state, item), counter);
  // An EXPECT is used since gtest's ASSERT macros return without a value and so cannot stand in a
  // function that returns JSON.
  EXPECT_TRUE(evaluation) << evaluation.error().message;
  // The same writer's members are what the solve test reads back as `exactSolutions` and
  // `verification`, so expected values come from the evaluation and are not typed in by hand.
  return wire_write_equation_solution_value(*evaluation);
}

// The error a run that must fail ends with; an empty error when it answered.
AppError refusal_of(const testing::OperationDocument& document, const json& request) {
  auto run =
      testing::written_record(run_registered_operation(document.state, read_scalar_operation_request(request), core::lookup_notation("pt")));
  // On an unexpected answer the whole record is printed, and the empty error returned below then
  // also fails the caller's comparison, so a table loop goes on to its next case.
  EXPECT_FALSE(run) << run->dump();
  return run ? AppError{} : run.error();
}

// A run asked to stop answers "canceled", whether the stop comes before it
// starts or while the item's evaluation is being prepared.
TEST(RegisteredOperations, ARunStopsAtTheCancelItsCallerGives) {
  const testing::OperationDocument document;
  // The number is how many times the check answers false before it asks for the stop: 0 stops the
  // run at its first question, 1 at the question asked once the evaluation is charged.
  for (const int answered_false : {0, 1}) {
    SCOPED_TRACE(answered_false);
    int asked = 0;
    // The old count is compared before it is raised. With `answered_false` 1 the first call tests
    // 0 >= 1 and lets the run go on, the second tests 1 >= 1 and stops it, leaving `asked` at 2.
    const OperationCancelCheck canceled = [&] { return asked++ >= answered_false; };
    auto run =
        testing::written_record(run_registered_operation(document.state, read_scalar_operation_request(document.request("quadratic", "solve")),
                                 core::lookup_notation("pt"), canceled));
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().code, "canceled");
    // An exact count shows two things: the run got as far as the intended question, and it did not
    // ask again after being told to stop.
    EXPECT_EQ(asked, answered_false + 1);
  }
  // A check that is present but never asks for a stop must leave the answer as it would be without
  // one.
  auto not_canceled =
      testing::written_record(run_registered_operation(document.state, read_scalar_operation_request(document.request("quadratic", "solve")),
                               core::lookup_notation("pt"), [] { return false; }));
  ASSERT_TRUE(not_canceled);
  EXPECT_EQ((*not_canceled)["outcome"], "established");
}

TEST(RegisteredOperations, RefusesRequestsThatNameNoItemContextOrOperation) {
  const testing::OperationDocument document;
  // Each case spoils one part of a request and names the error expected. The version cases show
  // that its JSON type counts: 1.0 and "1" are refused just as 2 is, although nlohmann's own
  // comparison holds 1.0 equal to 1. The requests are built by functions so that each starts from
  // a new one.
  const struct {
    const char* name;
    std::function<json()> request;
    const char* code;
    const char* message;
  } cases[] = {
      {"version 1.0", [&] { auto r = document.request("quadratic", "solve"); r["operation"]["version"] = 1.0; return r; },
       "invalid_request", kUnknownOperation},
      {"version \"1\"", [&] { auto r = document.request("quadratic", "solve"); r["operation"]["version"] = "1"; return r; },
       "invalid_request", kUnknownOperation},
      {"no version", [&] { auto r = document.request("quadratic", "solve"); r["operation"].erase("version"); return r; },
       "invalid_request", kUnknownOperation},
      {"version 2", [&] { auto r = document.request("quadratic", "solve"); r["operation"]["version"] = 2; return r; },
       "invalid_request", kUnknownOperation},
      {"not in the catalogue", [&] { return document.request("quadratic", "divide_both_sides"); }, "invalid_request",
       kUnknownOperation},
      {"no id", [&] { auto r = document.request("quadratic", "solve"); r["operation"].erase("id"); return r; },
       "invalid_request", "Missing id."},
      {"no operation", [&] { auto r = document.request("quadratic", "solve"); r.erase("operation"); return r; },
       "invalid_request", "Missing id."},
      {"unknown item", [&] { auto r = document.request("quadratic", "solve"); r["item"]["versionId"] = "gone"; return r; },
       "stale_item", "This item version is absent from the selected document."},
      {"another context named",
       [&] { auto r = document.request("quadratic", "solve"); r["contextVersionId"] = "ctx-given"; return r; },
       "stale_context", "Use this item's recorded context."},
      // the context is refused before the operation is looked at
      {"no context and a bad id", [&] { return document.request("no-context", "divide_both_sides"); },
       "invalid_request", "The mathematical context is unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole error is compared, since several cases share the code "invalid_request" and differ
    // in their message alone.
    EXPECT_EQ(refusal_of(document, c.request()), new_app_error(c.code, c.message));
  }
}

TEST(RegisteredOperations, AcceptsEveryCatalogueIdAndTheWorkingCheckerIds) {
  const testing::OperationDocument document;
  // These requests carry no arguments, so some ids are accepted and still refused later: compare
  // has no other item to find, and find_slip has no conclusion to explain.
  for (const char* id : {"evaluate", "expand", "factor", "complete_square", "solve", "simplify_sides", "add_both_sides",
                         "multiply_both_sides", "check_identity", "check_value", "compare", "explain", "find_slip",
                         "name_step", "small_steps"}) {
    SCOPED_TRACE(id);
    auto run = testing::written_record(run_registered_operation(
        document.state, read_scalar_operation_request(document.request("quadratic", id)), core::lookup_notation("pt")));
    if (!run) {
      // Only the message can show that the id was known. The refusal for a find_slip without a
      // conclusion has the same code as the one for an unknown operation.
      EXPECT_NE(run.error().message, kUnknownOperation);
    }
  }
  // Neither element matches: the first has an id that is a number, and the second is a bare string
  // without members. Such elements are passed over and do not end the lookup with an exception.
  EXPECT_FALSE(catalogue_has_operation_id(json::array({{{"id", 7}}, json("solve")}), "solve"));
  // An entry with version 9 still matches, so this lookup alone cannot refuse a request for its
  // version.
  EXPECT_TRUE(catalogue_has_operation_id(json::array({{{"id", "solve"}, {"version", 9}}}), "solve"));
}

using testing::expect_operation_answer;
using AnswerCase = testing::OperationAnswerCase;

TEST(RegisteredOperations, SolveAnswersTheSolutionSetWithItsChecksAgainstTheSides) {
  const testing::OperationDocument document;
  const json quadratic = evaluation_value(document, "quadratic");
  expect_operation_answer(document, {"quadratic", "solve", nullptr, "established", "Complete solution set", "exactArithmetic",
                           quadratic["exactSolutions"], nullptr});
  // When the mathematics fails, the record's claim is the operation's id, its method is empty and
  // its result null; the reason is in the diagnostic.
  expect_operation_answer(document, {"free", "solve", nullptr, "unavailable", "solve", "", nullptr,
                           {{"code", "needs_context"}, {"message", "Supply a value for a or choose it as the target."}}});

  auto record =
      testing::written_record(run_registered_operation(document.state, read_scalar_operation_request(document.request("quadratic", "solve")),
                               core::lookup_notation("pt")));
  ASSERT_TRUE(record);
  // nlohmann's default object keeps its keys sorted, so the joined string does not depend on the
  // order of writing. It pins the full set of members: an established solve has no `diagnostic`,
  // and a member added to the record must be added here.
  std::string keys;
  for (const auto& [key, value] : record->items()) keys += key + " ";
  EXPECT_EQ(keys,
            "checkerVersion claim contextVersionId inputs method operation originalSideChecks outcome prerequisites "
            "profile result ");
  EXPECT_EQ((*record)["originalSideChecks"], quadratic["verification"]);
  // Keeps the comparison above from passing on two empty lists.
  EXPECT_FALSE((*record)["originalSideChecks"].empty());
  // The equation is x^2 - 5x + 6 = 0, with the roots 2 and 3.
  EXPECT_EQ((*record)["result"]["values"].size(), 2u) << (*record)["result"].dump();

  // Solving something that is no equation is a fault of the request, so it ends in an error and
  // not in a record marked "unavailable".
  EXPECT_EQ(refusal_of(document, document.request("expression", "solve")),
            invalid_request_error("Solve requires an equation."));
}

TEST(RegisteredOperations, FormsAreShownWithTheMeaningOfTheExpandedForm) {
  const testing::OperationDocument document;
  // For complete_square, half of -5 gives (x - 5/2)^2, which adds 25/4, and 6 - 25/4 leaves -1/4.
  // The item is an equation, yet the form shown is that of its side without the "= 0". A factoring
  // that the domain does not allow is answered in the record.
  const AnswerCase cases[] = {
      {"squares", "expand", nullptr, "established", "Expanded polynomial", "polynomialIdentity",
       {{"form", "expand"}, {"kind", "expression"}, {"notation", "x^{2} - 9"}}, nullptr},
      {"squares", "factor", nullptr, "established", "Equivalent form in the recorded domain", "polynomialIdentity",
       {{"form", "factor"}, {"notation", "\\left(x + 3\\right)\\left(x - \\left(3\\right)\\right)"}}, nullptr},
      {"quadratic", "complete_square", nullptr, "established", "Equivalent form in the recorded domain",
       "polynomialIdentity", {{"form", "complete_square"}, {"notation", "\\left(x - \\frac{5}{2}\\right)^{2} - \\frac{1}{4}"}}, nullptr},
      {"no-real-factor", "factor", nullptr, "unavailable", "factor", "", nullptr,
       {{"code", "form_unavailable"}, {"message", "This form is unavailable for the selected item and domain."}}},
  };
  for (const AnswerCase& c : cases) expect_operation_answer(document, c);

  // The meaning is the expanded form's, whichever form is shown.
  auto factor =
      testing::written_record(run_registered_operation(document.state, read_scalar_operation_request(document.request("squares", "factor")),
                               core::lookup_notation("pt")));
  auto expand =
      testing::written_record(run_registered_operation(document.state, read_scalar_operation_request(document.request("squares", "expand")),
                               core::lookup_notation("pt")));
  ASSERT_TRUE(factor && expand);
  // The two records show different texts, x^{2} - 9 and a product, so a caller can recognise the
  // same expression by its meaning but not by its notation.
  EXPECT_EQ((*factor)["result"]["meaning"], (*expand)["result"]["meaning"]);
}

TEST(RegisteredOperations, SimplifySidesEvaluateAndCheckValue) {
  const testing::OperationDocument document;
  const char* check_value_claim = "The candidate satisfies the equation or is a zero of the expression";
  // At 5/2 the left side is 25/4 - 25/2 + 6 = -1/4 and the right side 0, so the residual is -1/4
  // and the claim is refuted, which still carries a result. An expression has no sides, so `left`
  // and `right` are null. The code "needs_context" comes with "prerequisiteMissing" for evaluate,
  // but with "unavailable" for the solve tested earlier.
  const AnswerCase cases[] = {
      {"quadratic", "simplify_sides", nullptr, "established", "Equivalent equation with simplified sides",
       "polynomialIdentity", {{"kind", "statement"}, {"notation", "x^{2} - 5x + 6 = 0"}}, nullptr},
      {"given", "evaluate", nullptr, "established", "Exact value at the supplied argument", "exactArithmetic",
       {{"kind", "scalar"}, {"exact", exact_value(5)}}, nullptr},
      {"quadratic", "evaluate", nullptr, "prerequisiteMissing", "evaluate", "", nullptr,
       {{"code", "needs_context"}, {"message", "Supply an evaluation argument."}}},
      {"quadratic", "check_value", {{"value", exact_value(3)}}, "established", check_value_claim, "exactArithmetic",
       {{"argument", exact_value(3)}, {"residual", exact_value(0)}}, nullptr},
      {"quadratic", "check_value", {{"value", exact_value(5, 2)}}, "refuted", check_value_claim, "exactArithmetic",
       {{"residual", exact_value(-1, 4)}, {"left", exact_value(-1, 4)}, {"right", exact_value(0)}}, nullptr},
      {"expression", "check_value", {{"value", exact_value(-3)}}, "established", check_value_claim, "exactArithmetic",
       {{"left", nullptr}, {"right", nullptr}}, nullptr},
  };
  for (const AnswerCase& c : cases) expect_operation_answer(document, c);

  // A candidate must be an exact fraction: null, a JSON number, a numerator that is no number and
  // a zero denominator are all refused as invalid data. None of them may come back as "refuted",
  // which would be a statement about the mathematics.
  for (const json& value : {json(nullptr), json(1.5), json{{"numerator", "x"}, {"denominator", "1"}},
                            json{{"numerator", "1"}, {"denominator", "0"}}}) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(refusal_of(document, document.request("quadratic", "check_value", {{"value", value}})),
              invalid_data_error());
  }
  EXPECT_EQ(refusal_of(document, document.request("expression", "simplify_sides")),
            invalid_request_error("Simplify sides requires an equation."));
}

TEST(RegisteredOperations, CompareAndExplain) {
  const testing::OperationDocument document;
  // An item may be compared with itself; both halves then equal its separate evaluation.
  expect_operation_answer(document, {"quadratic", "compare", {{"otherItem", document.ref("quadratic")}}, "established",
                           "Comparison in the same context", "exactArithmetic",
                           {{"first", evaluation_value(document, "quadratic")},
                            {"second", evaluation_value(document, "quadratic")}},
                           nullptr});
  // The expected result names only `second`, the part that differs from the case above.
  expect_operation_answer(document, {"quadratic", "compare", {{"otherItem", document.ref("linear")}}, "established",
                           "Comparison in the same context", "exactArithmetic",
                           {{"second", evaluation_value(document, "linear")}}, nullptr});
  const Item& quadratic = document.item("quadratic");
  // Explain shows the item as it was recorded, with 5 \cdot x, where simplify_sides writes the
  // same equation with 5x.
  expect_operation_answer(document, {"quadratic", "explain", nullptr, "established", "Recorded meaning and context",
                           "structuralInspection",
                           {{"item", wire_write_item_value(quadratic)},
                            {"context", wire_write_context_value(**find_item_context(document.state, quadratic))},
                            {"notation", "x^{2} - 5 \\cdot x + 6 = 0"}},
                           nullptr});

  // Leaving out the other item gives the same error as naming a version the document does not
  // hold. Items must also share one recorded context, which "quadratic" and "given" do not.
  const struct {
    const char* item;
    const char* id;
    json arguments;
    AppError error;
  } refusals[] = {
      {"quadratic", "compare", {{"otherItem", document.ref("given")}},
       invalid_request_error("Comparison requires the same recorded context.")},
      {"quadratic", "compare", {{"otherItem", {{"itemId", "item-quadratic"}, {"versionId", "gone"}}}},
       new_app_error("stale_item", "This item version is absent from the selected document.")},
      {"quadratic", "compare", nullptr,
       new_app_error("stale_item", "This item version is absent from the selected document.")},
      // the item passes its assumption check, the other item is prepared without one
      {"assumed", "compare", {{"otherItem", document.ref("assumed")}},
       new_app_error("constraint_unavailable",
                     "Constraint-aware solving requires a later profile; the assumptions remain attached.")},
      {"no-meaning", "explain", nullptr, new_app_error("interpretation_needed", "This item needs an interpretation.")},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(std::string(c.id) + " on " + c.item);
    EXPECT_EQ(refusal_of(document, document.request(c.item, c.id, c.arguments)), c.error);
  }
}

TEST(RegisteredOperations, EvaluationFailuresAreAnsweredInTheRecord) {
  const testing::OperationDocument document;
  // Not a soft failure: even the slip search answers the record.
  auto record = testing::written_record(run_registered_operation(document.state,
                                         read_scalar_operation_request(document.request("no-meaning", "find_slip")),
                                         core::lookup_notation("pt")));
  // A record is expected although the request gives no conclusion. The slip search refuses a
  // request without one, so an answer here means that the failed evaluation ended the run before
  // the search began.
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["outcome"], "unavailable");
  // The claim is the operation's id and not the sentence the slip search writes, another sign that
  // the search did not run.
  EXPECT_EQ((*record)["claim"], "find_slip");
  EXPECT_EQ((*record)["diagnostic"]["code"], "interpretation_needed");
  EXPECT_EQ((*record)["result"], nullptr);
}

TEST(RegisteredOperations, FindSlipRunsWithOrWithoutTheItemsEvaluation) {
  const testing::OperationDocument document;
  const char* claim = "A named slip that gives the recorded line";
  // Moving the 6 across without turning its sign gives x^2 - 5x = 6. That is written differently
  // from the recorded line but has the same solutions, -1 and 6, and the search matches lines by
  // what they state.
  expect_operation_answer(document, {"quadratic", "find_slip", {{"conclusion", "x^2 - 5x - 6 = 0"}}, "established",
                                     claim, "slipRewrite", {{"kind", "moved-keeps-sign"}}, nullptr});
  // a is unknown, so the item has no evaluation; the soft failure's
  // diagnostic is removed once the search has run
  expect_operation_answer(document, {"free", "find_slip", {{"conclusion", "x^2 = -a"}}, "established", claim,
                                     "slipRewrite", {{"kind", "moved-keeps-sign"}}, nullptr});
}

// A kept identity check answers the same question on the same document
// version, whether its arguments name a null member or leave it out, and
// never a question on another version or in another notation. The item is
// changed in place under the kept check to tell a kept answer from a new one.
TEST(RegisteredOperations, AKeptIdentityCheckAnswersOnlyItsOwnDocumentVersion) {
  testing::OperationDocument document;
  // The notation and the document's id are set to known values because the last two checks change
  // one of them at a time.
  document.state.notation = "en";
  document.state.document = Document{};
  document.state.document->id = "doc-1";
  const std::shared_ptr<KeptIdentityChecks> kept = new_kept_identity_checks();
  const json asked = document.request("linear", "check_identity", {{"conclusion", "x = -2"}, {"relation", "equivalent"}});
  auto first = testing::written_record(run_operation_in_notation(document.state, read_scalar_operation_request(asked), kept.get()));
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ((*first)["outcome"], "established");

  // The items are rebuilt with one replaced. It keeps its item id and version id, so a request
  // made before the change still names it, but its equation is now 2x + 4 = 2, with the solution
  // -1 and not -2.
  StateItems changed;
  for (const Item& item : document.state.items) {
    if (item.id != "linear") {
      changed.push_back(item);
      continue;
    }
    Item other = testing::scalar_item_version(item.item_id, item.id, "2x + 4 = 2");
    // Notebook and context are carried over so that the replacement is found in the same place as
    // the item it replaces.
    other.notebook_id = item.notebook_id;
    other.context_version_id = item.context_version_id;
    changed.push_back(std::move(other));
  }
  document.state.items = std::move(changed);
  json with_nulls = asked;
  with_nulls["arguments"]["rule"] = nullptr;
  with_nulls["arguments"]["interval"] = nullptr;
  auto again = testing::written_record(run_operation_in_notation(document.state, read_scalar_operation_request(with_nulls), kept.get()));
  ASSERT_TRUE(again) << again.error().message;
  // Judged anew, x = -2 would not be equivalent to the changed equation. An equal record therefore
  // shows that the kept answer was given, and that null members did not make this a different
  // question.
  EXPECT_EQ(*again, *first);

  const auto outcome_when = [&](const std::function<void(MathDocumentState&)>& change) {
    // Each change is made to a copy, so the document id and the notation are tried separately
    // against the same kept checks.
    MathDocumentState state = document.state;
    change(state);
    auto record = testing::written_record(run_operation_in_notation(state, read_scalar_operation_request(asked), kept.get()));
    // This must be checked by itself: a failed run returns null below, which also differs from
    // "established" and would let the comparisons pass.
    EXPECT_TRUE(record) << record.error().message;
    return record ? (*record)["outcome"] : json();
  };
  // A new check sees the changed equation and cannot establish x = -2; "established" would mean
  // that the answer kept for "doc-1" was used.
  EXPECT_NE(outcome_when([](MathDocumentState& state) { state.document->id = "doc-2"; }), "established");
  EXPECT_NE(outcome_when([](MathDocumentState& state) { state.notation = "pt"; }), "established");
}

TEST(RegisteredOperations, LocalisesEveryNotationStringAtAnyDepth) {
  // The value holds the cases that matter: strings at the top, in an object and in a list, a
  // `text` member that must stay as it is, and a `notation` member that is an object, which is
  // searched and not rewritten itself.
  json value = {{"notation", "\\operatorname{sen}(x)"},
                {"result", {{"first", {{"notation", "\\operatorname{tg}(x)"}}},
                            {"list", json::array({{{"notation", "2{,}5"}}})},
                            {"text", "\\operatorname{sen}(x)"}}},
                {"other", {{"notation", {{"notation", "\\operatorname{sen}(y)"}}}}}};
  localise_notation_members(value, core::lookup_notation("en"));
  // The extra parentheses keep the preprocessor from splitting the braced value at its commas into
  // several macro arguments.
  EXPECT_EQ(value, (json{{"notation", "\\sin(x)"},
                         {"result", {{"first", {{"notation", "\\tan(x)"}}},
                                     {"list", json::array({{{"notation", "2.5"}}})},
                                     {"text", "\\operatorname{sen}(x)"}}},
                         {"other", {{"notation", {{"notation", "\\sin(y)"}}}}}}));

  // An unknown name such as "xx" is no error: the text is shown as for "pt".
  const struct {
    const char* notation;
    const char* shown;
  } cases[] = {
      {"en", "\\sin\\left(x\\right) = 0"},
      {"pt", "\\operatorname{sen}\\left(x\\right) = 0"},
      {"", "\\operatorname{sen}\\left(x\\right) = 0"},
      {"xx", "\\operatorname{sen}\\left(x\\right) = 0"},
  };
  testing::OperationDocument document;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notation);
    // No kept checks are passed to the runs below, so changing the notation on one document is
    // enough to have each case answered anew.
    document.state.notation = c.notation;
    auto record =
        testing::written_record(run_operation_in_notation(document.state, read_scalar_operation_request(document.request("sine", "explain"))));
    ASSERT_TRUE(record) << record.error().message;
    EXPECT_EQ((*record)["result"]["notation"], c.shown);
  }
  // The state still has the last case's notation here. A refusal passes through the localising
  // call unchanged, with the same error as the plain run gives.
  auto refused = testing::written_record(run_operation_in_notation(
      document.state, read_scalar_operation_request(document.request("quadratic", "divide_both_sides"))));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), invalid_request_error(kUnknownOperation));
}

}  // namespace
}  // namespace kelvra::app::registered_operations_test
