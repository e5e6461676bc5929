/*
 * Exercises question objects end to end against a notebook fixture: rows go in through SQL, the
 * store reads the records for a question, and assemble_question_object builds the result. Each
 * test makes its own QuestionNotebook, stores what it needs and then calls build, so a refusal by
 * the store read and one by the assembly reach the test in the same form. Rows must be stored
 * before the question that depends on them is built.
 */
#include "app/questions/question_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/math_document_json.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::question_context_test {
namespace {

using testing::TestNotebook;

// Wraps the fixture with helpers that write single rows without cross-checking them, so a test can
// store an item or step whose context does not exist.
struct QuestionNotebook {
  StoreConnection& connection() { return fixture.connection(); }
  const std::string& id() const { return fixture.notebook_id; }

  // Returns void because ASSERT_TRUE needs it. A failed statement ends this helper only; the
  // calling test is marked failed but runs on.
  void run(std::string_view sql, const SqlParams& params) {
    ASSERT_TRUE(store_execute(connection(), sql, params).has_value()) << sql;
  }

  // Stores version `<name>-v1` of item `<name>`.
  Item add_item(const std::string& name, std::optional<nlohmann::json> meaning,
                std::optional<std::string> context = std::nullopt) {
    Item item;
    // The version's id and the item's id differ: "plain" is stored as version "plain-v1", and the
    // row is keyed by the version.
    item.id = name + "-v1";
    item.notebook_id = id();
    item.item_id = name;
    item.authored_text = "x+1";
    item.scope_id = "scope";
    item.meaning = std::move(meaning);
    // Records the id only; the context's own row comes from add_context, if the test wants one.
    item.context_version_id = std::move(context);
    item.created_at = "2024-01-01T00:00:00.000Z";
    run("INSERT INTO math_items VALUES(?1,?2,?3)", {item.id, id(), wire_write_item_json(item).value()});
    return item;
  }

  // The row's key and the "id" inside data are passed separately, so callers keep the two equal
  // themselves.
  void add_context(const std::string& context_id, const nlohmann::json& data) {
    run("INSERT INTO math_contexts VALUES(?1,?2,?3)", {context_id, id(), data.dump()});
  }

  // Builds the step in memory only. Tests add evidence to it first and then call store_step, which
  // writes the step as it is at that moment.
  Step add_step(const std::string& step_id, std::vector<ItemRef> premises, const std::string& context_id) {
    Step step;
    step.id = step_id;
    step.notebook_id = id();
    step.premises = std::move(premises);
    step.conclusion = "x";
    step.context_version_id = context_id;
    step.relation = "equivalent";
    return step;
  }

  void store_step(const Step& step) {
    run("INSERT INTO math_steps VALUES(?1,?2,?3)", {step.id, id(), wire_write_step_json(step).value()});
  }

  // Runs the read and the assembly in the order the application needs. The outer Result tells
  // refusal from success, the inner optional whether there is an object at all.
  Result<std::optional<nlohmann::json>> build(const QuestionContext& context) {
    auto records = store_read_question_records(connection(), id(), context);
    if (!records) return std::unexpected(std::move(records.error()));
    return assemble_question_object(std::move(*records), context);
  }

  TestNotebook fixture;
};

// family("sequence-v1") gives {"family": {"id": "sequence-v1", "version": 1}}; the version is a
// field of its own, apart from the suffix in the id.
nlohmann::json family(const std::string& id, int version = 1) {
  return {{"family", {{"id", id}, {"version", version}}}};
}

// Takes the context from the caller and not from the item, so that a test can ask with a context
// that differs from the recorded one.
question_context::Item about(const Item& item, std::optional<std::string> context) {
  return {ItemRef{item.item_id, item.id}, std::move(context)};
}

// Checks the whole envelope once, for an item without a context, then only the context for an item
// that has one.
TEST(QuestionContextTest, ItemFactsCarryTheItemAndItsScalarContext) {
  QuestionNotebook notebook;
  const nlohmann::json context{{"id", "ctx-1"}, {"givenValues", nlohmann::json::array()}};
  notebook.add_context("ctx-1", context);
  const Item plain = notebook.add_item("plain", family("scalar-v1"));
  const Item with_context = notebook.add_item("valued", family("scalar-v1"), "ctx-1");

  // Typed as the variant because the same value is also written to JSON for the comparison below.
  const QuestionContext question = about(plain, std::nullopt);
  const auto built = notebook.build(question).value().value();
  // The "context" key is expected with null, not left out, when the item has no context.
  EXPECT_EQ(built["facts"], (nlohmann::json{{"context", nullptr}, {"item", wire_write_item_value(plain)}}));
  EXPECT_EQ(built["mathematicalRevisionId"], nullptr);
  EXPECT_EQ(built["questionContext"], wire_write_question_context_value(question));
  EXPECT_EQ(built["sourceMaterialPolicy"], kSourceMaterialPolicy);

  const auto valued = notebook.build(about(with_context, "ctx-1")).value().value();
  EXPECT_EQ(valued["facts"]["context"], context);
}

// Separates three refusals: a question at odds with the stored item, a domain item that has no
// context to ask about, and a version that is not stored.
TEST(QuestionContextTest, RefusesQuestionsThatNoLongerMatchTheirItem) {
  QuestionNotebook notebook;
  notebook.add_context("ctx-1", {{"id", "ctx-1"}});
  const Item recorded = notebook.add_item("valued", family("scalar-v1"), "ctx-1");
  // Has no recorded context, so asking without one agrees with the item and the refusal comes from
  // the domain's own need for a context.
  const Item unrecorded = notebook.add_item("probability", family("probability-investigation-v1"));
  struct Case {
    const char* name;
    question_context::Item question;
    const char* code;
    const char* message;
  };
  // "ctx-2" has no row, yet the expected code is invalid_request and not not_found: the mismatch
  // with the item is what gets reported. The third case names a stored version, "valued-v1", under
  // the wrong item id.
  const Case cases[] = {
      {"context left out", about(recorded, std::nullopt), "invalid_request",
       "This question does not match the item's recorded context."},
      {"another context", about(recorded, "ctx-2"), "invalid_request",
       "This question does not match the item's recorded context."},
      {"version of another item", {ItemRef{"other", recorded.id}, "ctx-1"}, "invalid_request",
       "This question does not match the item's recorded context."},
      {"domain item without its context", about(unrecorded, std::nullopt), "invalid_request",
       "Choose the Probability context."},
      {"missing version", {ItemRef{"gone", "gone-v1"}, std::nullopt}, "not_found",
       "This record does not belong to the notebook."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto built = notebook.build(c.question);
    // error() may be read only when there is no value, so the test stops here if a question is
    // unexpectedly accepted.
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().code, c.code);
    EXPECT_EQ(built.error().message, c.message);
  }
}

// Covers three steps: one described by its premises, one by its saved evidence, and one with
// neither evidence nor a stored context.
TEST(QuestionContextTest, WorkingStepFactsFollowTheirEvidenceOrTheirPremises) {
  QuestionNotebook notebook;
  const nlohmann::json context{{"id", "ctx-1"}};
  notebook.add_context("ctx-1", context);
  const Item first = notebook.add_item("first", family("scalar-v1"));
  const Item second = notebook.add_item("second", family("scalar-v1"));

  // Lists the premises against the order they were stored in, so the comparison below shows that
  // the facts keep the step's order.
  Step plain = notebook.add_step("plain", {ItemRef{"second", second.id}, ItemRef{"first", first.id}}, "ctx-1");
  notebook.store_step(plain);
  const auto plain_facts = notebook.build(question_context::WorkingStep{"plain"}).value().value()["facts"];
  EXPECT_EQ(plain_facts, (nlohmann::json{{"context", context},
                                         {"premises", {wire_write_item_value(second), wire_write_item_value(first)}},
                                         {"step", wire_write_step_value(plain)}}));

  // Data evidence comes first even when probability evidence is there too,
  // and the step's own context is not read at all.
  Step saved = notebook.add_step("saved", {}, "ctx-missing");
  // The two kinds of evidence carry different inputs, so the result shows which one was used.
  saved.probability = nlohmann::json{{"inputs", {{"p", "1/2"}}}};
  saved.data = nlohmann::json{{"inputs", {{"column", "age"}}}};
  notebook.store_step(saved);
  const auto saved_facts = notebook.build(question_context::WorkingStep{"saved"}).value().value()["facts"];
  EXPECT_EQ(saved_facts["interpretationState"], "saved-data-result");
  EXPECT_EQ(saved_facts["inputs"], (nlohmann::json{{"column", "age"}}));

  // Names the same missing context as the saved step but has no evidence, so the context is needed
  // now and its absence is an error.
  Step orphan = notebook.add_step("orphan", {}, "ctx-missing");
  notebook.store_step(orphan);
  EXPECT_EQ(notebook.build(question_context::WorkingStep{"orphan"}).error().code, "not_found");
}

// No context row is stored in this test, so "pctx", "sctx" and "cctx" are names the items record
// without anything behind them.
TEST(QuestionContextTest, DomainItemsAndSelectionsAreReadOnlyWhenStoredInTheirContext) {
  QuestionNotebook notebook;
  const Item probability = notebook.add_item("probability", family("probability-investigation-v1"), "pctx");
  const Item sequence = notebook.add_item("sequence", family("sequence-v1"), "sctx");
  // Matches no stored item; the selections that use it fail whatever they select.
  const ItemRef any{"i", "v"};
  namespace qc = question_context;
  struct Case {
    const char* name;
    QuestionContext question;
    const char* message;
  };
  // Every domain's records are read: what the question names must be
  // stored, in the context it names.
  const Item counting = notebook.add_item("counting", family("counting-investigation-v1"), "cctx");
  // The last case names a stored item but context "c", where the item records "sctx": an existing
  // item is not enough for a selection to be read.
  const Case read[] = {
      {"sequence item without its stored context", about(sequence, "sctx"),
       "This record does not belong to the notebook."},
      {"probability item without its stored context", about(probability, "pctx"),
       "This record does not belong to the notebook."},
      {"counting item without its stored context", about(counting, "cctx"),
       "This record does not belong to the notebook."},
      {"probability selection of no item", qc::ProbabilitySelection{any, "c", selection::Trial{"run"}},
       "This record does not belong to the notebook."},
      {"counting selection of no item", qc::CountingSelection{any, "c", selection::Parameter{"n"}},
       "This record does not belong to the notebook."},
      {"data selection of no item", qc::DataSelection{any, "c", nullptr}, "This record does not belong to the notebook."},
      {"integer selection of no item", qc::IntegerSelection{any, "c", selection::Input{"in"}},
       "This record does not belong to the notebook."},
      {"sequence selection in another context", qc::SequenceSelection{ItemRef{sequence.item_id, sequence.id}, "c",
                                                                     selection::Term{2}},
       "This record does not belong to the notebook."},
  };
  for (const auto& c : read) {
    SCOPED_TRACE(c.name);
    const auto built = notebook.build(c.question);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().message, c.message);
  }
}

// Neither "guide" nor "step" is stored, yet the call succeeds with an empty optional: these kinds
// are passed over here, not refused.
TEST(QuestionContextTest, CurrentMathematicsAndGuideStepsHaveNoObjectHere) {
  QuestionNotebook notebook;
  EXPECT_EQ(notebook.build(question_context::Current{}).value(), std::nullopt);
  EXPECT_EQ(notebook.build(question_context::GuideStep{"guide", "step"}).value(), std::nullopt);
}

}  // namespace
}  // namespace kelvra::app::question_context_test
