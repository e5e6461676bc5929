#include "app/store/notebook_export.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/ids.h"
#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/tutor_json.h"
#include "app/store/command_applier.h"
#include "app/store/notebook_state.h"
#include "app/testing/notebook_fixture.h"
#include "core/json/codec_value.h"

namespace kelvra::app::notebook_export_test {
namespace {

using testing::TestNotebook;

constexpr std::string_view kInvalidData = "The notebook command or stored record is invalid.";
constexpr std::string_view kStorageError = "The notebook storage operation could not be completed.";

nlohmann::json export_of(TestNotebook& fixture, const std::string& notebook_id) {
  auto document = store_read_notebook_export(fixture.connection(), notebook_id);
  EXPECT_TRUE(document.has_value()) << document.error().code << ": " << document.error().message;
  return document.value_or(nlohmann::json());
}

void run(TestNotebook& fixture, std::string_view sql, const SqlParams& params) {
  auto done = store_execute(fixture.connection(), sql, params);
  ASSERT_TRUE(done.has_value()) << done.error().message;
}

std::int64_t revision_of(TestNotebook& fixture) {
  return store_query_value<std::int64_t>(fixture.connection(), "SELECT revision FROM notebooks WHERE id=?1",
                                         {fixture.notebook_id})
      .value();
}

nlohmann::json apply(TestNotebook& fixture, std::string_view command, nlohmann::json payload) {
  nlohmann::json args{{"commandId", new_uuid_text()},
                      {"notebookId", fixture.notebook_id},
                      {"expectedRevision", revision_of(fixture)},
                      {"payload", std::move(payload)}};
  auto answer = apply_notebook_command(fixture.store, command, read_received_mutation(std::move(args)));
  EXPECT_TRUE(answer.has_value()) << answer.error().code << ": " << answer.error().message;
  return answer.value_or(nlohmann::json());
}

// A revision row as the mathematics branches store it.
void insert_math_revision(TestNotebook& fixture, const std::string& notebook_id, const std::string& id,
                          std::int64_t ordinal) {
  MathRevision revision;
  revision.id = id;
  revision.expression = "x+" + std::to_string(ordinal);
  revision.reason = "accept";
  run(fixture, "INSERT INTO mathematics VALUES(?1,?2,?3,?4)",
      {id, notebook_id, wire_write_math_revision_json(revision).value(), ordinal});
}

std::set<std::string> keys_of(const nlohmann::json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}

TEST(NotebookExportTest, ANewNotebookHasEveryKeyAndOnlyItsFirstRecords) {
  TestNotebook fixture;
  nlohmann::json document = export_of(fixture, fixture.notebook_id);

  const std::set<std::string> expected_keys = {
      // the notebook's own records
      "schemaVersion", "notebook", "draftExpression", "strokes", "sourceRevisions", "candidates", "mathRevisions",
      "messages",
      // editing
      "draftVersions", "questionDraftVersions", "actions", "mathInputOrigins", "currentDraft", "currentQuestionDraft",
      "editing", "actionHead", "redoFrames", "paperExtent", "mathResults", "requests", "tutorContexts",
      "messageMetadata",
      // pages
      "pageVersions", "pageCollections", "pageReadings", "pageReviewStates", "pageExtractionJobs",
      "pageExtractionAttempts", "imageAssets", "sourcePages", "pageDerivatives", "pageReadingHeads", "pageCollectionId",
      "pageReviewStateId", "exportKind",
      // guides
      "guides", "guidePositions", "questionContexts", "guideMessageContexts",
      // domain records
      "mathDocuments", "mathItems", "mathContexts", "workingSteps", "mathEvidence", "mathReviewBatches",
      "mathDocumentHeads", "mathViewState", "logicProofVersions", "logicChecks", "logicModels", "logicViewState",
      "algebraScopes", "algebraSystems", "algebraViewState", "geometryConstructions", "geometryViewState",
      "sequenceContexts", "sequenceViewState", "integerContexts", "integerViewState", "countingContexts",
      "countingViewState", "probabilityRuns", "probabilityContexts", "probabilityViewState", "dataAssets",
      "dataAssetChunks", "dataImports", "dataVersions", "dataChunks", "dataContexts", "dataSourceDependencies",
      "dataViewState", "pageMarkings", "pageMarkingHeads"};
  EXPECT_EQ(keys_of(document), expected_keys);

  EXPECT_EQ(document["schemaVersion"], 16);
  EXPECT_EQ(document["notebook"],
            wire_write_notebook_value(store_read_notebook(fixture.connection(), fixture.notebook_id).value()));
  EXPECT_EQ(document["draftExpression"], "");
  for (const char* key :
       {"strokes", "candidates", "mathRevisions", "messages", "actions", "mathInputOrigins", "mathResults", "requests",
        "tutorContexts", "messageMetadata", "redoFrames", "mathItems", "pageMarkingHeads"}) {
    EXPECT_EQ(document[key], nlohmann::json::array()) << key;
  }
  ASSERT_EQ(document["sourceRevisions"].size(), 1u);
  EXPECT_EQ(document["sourceRevisions"][0]["activeStrokeIds"], nlohmann::json::array());
  ASSERT_EQ(document["draftVersions"].size(), 1u);
  EXPECT_EQ(document["draftVersions"][0]["id"], document["currentDraft"]["id"]);
  ASSERT_EQ(document["questionDraftVersions"].size(), 1u);
  EXPECT_EQ(document["questionDraftVersions"][0]["id"], document["currentQuestionDraft"]["id"]);
  EXPECT_EQ(document["actionHead"], nullptr);
  EXPECT_EQ(document["editing"]["headActionId"], nullptr);
  EXPECT_TRUE(document["paperExtent"].contains("width"));
  EXPECT_EQ(document["exportKind"], "manifest");

  // Written as text, the keys come in byte order whatever layer added them.
  const std::string text = core::print_json_value(document);
  EXPECT_EQ(text.rfind(R"({"actionHead":null,"actions":[],"algebraScopes":[],)", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find(R"("notebook":{"currentMathRevisionId":null,"id":)"), std::string::npos);
}

TEST(NotebookExportTest, EditsShowInRecordsDraftsAndTheUndoPosition) {
  TestNotebook fixture;
  const Stroke stroke{"s1", Surface{100.0, 50.0}, "pen", {Sample{1.0, 2.0, 0.0, 0.5}, Sample{3.0, 4.0, 8.0, 0.5}}};
  apply(fixture, "apply_ink_edit",
        {{"addStroke", core::write_json_value(stroke)}, {"activeStrokeIds", nlohmann::json::array({"s1"})}});
  apply(fixture, "save_expression_draft", {{"expression", "x+1"}});

  nlohmann::json document = export_of(fixture, fixture.notebook_id);
  EXPECT_EQ(document["strokes"], nlohmann::json::array({wire_write_stroke_value(stroke)}));
  ASSERT_EQ(document["sourceRevisions"].size(), 2u);
  EXPECT_EQ(document["sourceRevisions"][1]["activeStrokeIds"], nlohmann::json::array({"s1"}));
  ASSERT_EQ(document["draftVersions"].size(), 2u);
  EXPECT_EQ(document["draftVersions"][1]["text"], "x+1");
  EXPECT_EQ(document["currentDraft"]["text"], "x+1");
  ASSERT_FALSE(document["actions"].empty());
  EXPECT_EQ(document["actionHead"], document["actions"].back()["id"]);
  EXPECT_EQ(document["editing"]["headActionId"], document["actionHead"]);
  EXPECT_EQ(document["redoFrames"], nlohmann::json::array());

  const nlohmann::json head = document["actionHead"];
  apply(fixture, "undo_edit", nlohmann::json::object());
  document = export_of(fixture, fixture.notebook_id);
  ASSERT_EQ(document["redoFrames"].size(), 1u);
  EXPECT_EQ(document["redoFrames"][0]["actionId"], head);
  EXPECT_NE(document["actionHead"], head);
  EXPECT_EQ(document["editing"]["redo"]["id"], head);
}

// The store keeps most revisions as a change of their parent; the export
// writes each whole, so a reader finds at every revision the strokes that
// were active there: after strokes drawn, one erased, the erasure undone
// and another drawn on top.
TEST(NotebookExportTest, EveryRevisionCarriesItsWholeActiveList) {
  TestNotebook fixture;
  const auto stroke = [](const std::string& id) {
    return core::write_json_value(Stroke{id, Surface{100.0, 50.0}, "pen", {Sample{1.0, 2.0, 0.0, 0.5}}});
  };
  std::vector<std::vector<std::string>> lists{{}};
  for (const char* id : {"s1", "s2", "s3", "s4", "s5"}) {
    apply(fixture, "apply_ink_edit", {{"addStroke", stroke(id)}});
    lists.push_back(lists.back());
    lists.back().push_back(id);
  }
  apply(fixture, "apply_ink_edit", {{"removeStrokeIds", {"s2"}}});
  lists.push_back({"s1", "s3", "s4", "s5"});
  apply(fixture, "undo_edit", nlohmann::json::object());
  apply(fixture, "apply_ink_edit", {{"addStroke", stroke("s6")}});
  lists.push_back({"s1", "s2", "s3", "s4", "s5", "s6"});

  const nlohmann::json revisions = export_of(fixture, fixture.notebook_id)["sourceRevisions"];
  ASSERT_EQ(revisions.size(), lists.size());
  for (std::size_t k = 0; k < lists.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(keys_of(revisions[k]), (std::set<std::string>{"activeStrokeIds", "id", "parentId"}));
    EXPECT_EQ(revisions[k]["activeStrokeIds"], nlohmann::json(lists[k]));
  }
  // The revision drawn after the undo grows from the one before the erasure.
  EXPECT_EQ(revisions[7]["parentId"], revisions[5]["id"]);
}

TEST(NotebookExportTest, ReadsOnlyTheRowsOfTheNotebookThroughEveryJoin) {
  TestNotebook fixture;
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  const std::string mine = fixture.notebook_id;
  run(fixture, "INSERT INTO drafts VALUES(?1,'x^2')", {mine});

  // Two revisions here, one in the other notebook; each kind of row once per
  // notebook, so a missing notebook condition would show.
  insert_math_revision(fixture, mine, "m-1", 1);
  insert_math_revision(fixture, mine, "m-2", 2);
  insert_math_revision(fixture, other, "m-other", 1);
  run(fixture, "INSERT INTO math_results VALUES('m-1','{\"degree\":1}',NULL)", {});
  run(fixture, "INSERT INTO math_results VALUES('m-2','{\"degree\":2}','{\"value\":\"3\"}')", {});
  run(fixture, "INSERT INTO math_results VALUES('m-other','{\"degree\":9}',NULL)", {});
  run(fixture, "INSERT INTO math_input_origins VALUES('m-1',?1,'{\"kind\":\"typed\"}')", {mine});
  run(fixture, "INSERT INTO math_input_origins VALUES('m-other',?1,'{\"kind\":\"typed\"}')", {other});
  run(fixture, "INSERT INTO requests VALUES('r-1',?1,'tutor',NULL,'m-1',NULL,'pending',NULL)", {mine});
  run(fixture, "INSERT INTO requests VALUES('r-other',?1,'tutor',NULL,NULL,NULL,'pending','{\"a\":1}')", {other});
  run(fixture, "INSERT INTO tutor_contexts VALUES('r-1','{\"scope\":\"current\"}')", {});
  run(fixture, "INSERT INTO tutor_contexts VALUES('r-other','{}')", {});

  TutorMessage message;
  message.id = "msg-1";
  message.math_revision_id = "m-1";
  message.role = "user";
  message.text = "Why?";
  message.status = "complete";
  message.request_id = "r-1";
  run(fixture, "INSERT INTO messages VALUES('msg-1',?1,'m-1','r-1',?2,2)",
      {mine, wire_write_tutor_message_json(message).value()});
  TutorMessage foreign = message;
  foreign.id = "msg-other";
  foreign.math_revision_id.reset();
  run(fixture, "INSERT INTO messages VALUES('msg-other',?1,NULL,'r-other',?2,2)",
      {other, wire_write_tutor_message_json(foreign).value()});
  run(fixture, "INSERT INTO message_metadata VALUES('msg-1','{\"tokens\":12}')", {});
  run(fixture, "INSERT INTO message_metadata VALUES('msg-other','{}')", {});

  nlohmann::json document = export_of(fixture, mine);
  EXPECT_EQ(document["draftExpression"], "x^2");
  ASSERT_EQ(document["mathRevisions"].size(), 2u);
  EXPECT_EQ(document["mathRevisions"][0]["id"], "m-1");
  EXPECT_EQ(document["mathRevisions"][1]["id"], "m-2");
  EXPECT_EQ(document["mathInputOrigins"],
            nlohmann::json::parse(R"([{"mathRevisionId":"m-1","origin":{"kind":"typed"}}])"));

  // The result rows come in no promised order.
  ASSERT_EQ(document["mathResults"].size(), 2u);
  std::set<std::string> result_texts;
  for (const auto& entry : document["mathResults"]) result_texts.insert(core::print_json_value(entry));
  EXPECT_EQ(result_texts,
            (std::set<std::string>{R"({"evaluation":null,"mathRevisionId":"m-1","result":{"degree":1}})",
                                   R"({"evaluation":{"value":"3"},"mathRevisionId":"m-2","result":{"degree":2}})"}));

  EXPECT_EQ(document["requests"], nlohmann::json::parse(R"([{"id":"r-1","kind":"tutor","metadata":null,
      "mathRevisionId":"m-1","sourceRevisionId":null,"status":"pending"}])"));
  EXPECT_EQ(document["tutorContexts"], nlohmann::json::parse(R"([{"context":{"scope":"current"},"requestId":"r-1"}])"));
  EXPECT_EQ(document["messages"], nlohmann::json::array({wire_write_tutor_message_value(message)}));
  EXPECT_EQ(document["messageMetadata"], nlohmann::json::parse(R"([{"messageId":"msg-1","metadata":{"tokens":12}}])"));
}

TEST(NotebookExportTest, ADocumentTooLargeToHoldIsRefusedBeforeAnyRecordIsRead) {
  TestNotebook fixture;
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  const std::uint64_t fresh = store_measure_notebook_records(fixture.connection(), fixture.notebook_id).value();
  const std::uint64_t limit = kMaxExportDocumentMemory / kExportDocumentMemoryPerStoredByte;
  // A stroke row that is no record, as large as what the limit leaves: the
  // measure counts every byte of its texts (its ids too) and nothing of the
  // other notebook's rows.
  const std::string stroke_id = "s-big";
  run(fixture, "INSERT INTO strokes VALUES(?1,?2,?3)",
      {fixture.notebook_id, stroke_id,
       std::string(limit - fresh - fixture.notebook_id.size() - stroke_id.size(), 'x')});
  EXPECT_EQ(store_measure_notebook_records(fixture.connection(), fixture.notebook_id).value(), limit);
  EXPECT_EQ(store_measure_notebook_records(fixture.connection(), other).value(), fresh);
  // At the limit the records are read (and this one fails to); one byte past
  // it nothing is read.
  auto at_limit = store_read_notebook_export(fixture.connection(), fixture.notebook_id);
  ASSERT_FALSE(at_limit.has_value());
  EXPECT_EQ(at_limit.error().code, "invalid_data");
  run(fixture, "UPDATE strokes SET data=data||'x' WHERE id='s-big'", {});
  auto past = store_read_notebook_export(fixture.connection(), fixture.notebook_id);
  ASSERT_FALSE(past.has_value());
  EXPECT_EQ(past.error().code, "export_limit");
  EXPECT_EQ(past.error().message, "This notebook is too large to export in one piece.");
  // An unknown notebook is still unknown first.
  EXPECT_EQ(store_read_notebook_export(fixture.connection(), "nobody").error().code, "not_found");
}

TEST(NotebookExportTest, ARecordIsDecodedOnlyWhereTheExportWritesItAgain) {
  TestNotebook fixture;
  // An older draft version that no longer reads as a draft but is JSON: the
  // export passes it on as stored.
  apply(fixture, "save_expression_draft", {{"expression", "x+1"}});
  run(fixture,
      "UPDATE draft_versions SET data='{\"odd\":true}' WHERE notebook_id=?1 AND id<>(SELECT draft_id FROM "
      "current_drafts WHERE notebook_id=?1)",
      {fixture.notebook_id});
  nlohmann::json document = export_of(fixture, fixture.notebook_id);
  ASSERT_EQ(document["draftVersions"].size(), 2u);
  EXPECT_EQ(document["draftVersions"][0], nlohmann::json::parse(R"({"odd":true})"));
}

TEST(NotebookExportTest, TheFirstFailureEndsTheWholeRead) {
  struct Case {
    const char* name;
    std::function<void(TestNotebook&)> damage;
    std::string_view code;
    std::string_view message;
  };
  const Case cases[] = {
      {"a revision that is JSON but no revision",
       [](TestNotebook& f) {
         run(f, "INSERT INTO mathematics VALUES('m-x',?1,'{\"id\":\"m-x\"}',1)", {f.notebook_id});
       },
       "invalid_data", kInvalidData},
      {"a stroke that is no JSON",
       [](TestNotebook& f) { run(f, "INSERT INTO strokes VALUES(?1,'s-x','{')", {f.notebook_id}); }, "invalid_data",
       kInvalidData},
      {"a result that is no JSON",
       [](TestNotebook& f) {
         insert_math_revision(f, f.notebook_id, "m-1", 1);
         run(f, "INSERT INTO math_results VALUES('m-1','{',NULL)", {});
       },
       "invalid_data", kInvalidData},
      {"an evaluation that is no JSON",
       [](TestNotebook& f) {
         insert_math_revision(f, f.notebook_id, "m-1", 1);
         run(f, "INSERT INTO math_results VALUES('m-1','{}','[1,')", {});
       },
       "invalid_data", kInvalidData},
      {"an input origin that is no JSON",
       [](TestNotebook& f) {
         insert_math_revision(f, f.notebook_id, "m-1", 1);
         run(f, "INSERT INTO math_input_origins VALUES('m-1',?1,'typed')", {f.notebook_id});
       },
       "invalid_data", kInvalidData},
      {"an action that is no JSON",
       [](TestNotebook& f) { run(f, "INSERT INTO notebook_actions VALUES('a-x',?1,NULL,'-',1)", {f.notebook_id}); },
       "invalid_data", kInvalidData},
      {"no paper extent",
       [](TestNotebook& f) { run(f, "DELETE FROM paper_extents WHERE notebook_id=?1", {f.notebook_id}); },
       "storage_error", kStorageError},
      {"no editing head",
       [](TestNotebook& f) { run(f, "DELETE FROM editing_heads WHERE notebook_id=?1", {f.notebook_id}); },
       "storage_error", kStorageError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestNotebook fixture;
    c.damage(fixture);
    auto document = store_read_notebook_export(fixture.connection(), fixture.notebook_id);
    ASSERT_FALSE(document.has_value());
    EXPECT_EQ(document.error().code, c.code);
    EXPECT_EQ(document.error().message, c.message);
  }

  TestNotebook fixture;
  auto missing = store_read_notebook_export(fixture.connection(), "no-such-notebook");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, "not_found");
  EXPECT_EQ(missing.error().message, "This notebook is unavailable.");
}

}  // namespace
}  // namespace kelvra::app::notebook_export_test
