/*
 * Follows recognition from written ink to a stored candidate. write_ink makes strokes the current
 * source, admitted sends a recognize_source command and returns its request id, and
 * store_complete_recognition then takes the part of the provider's answer. Admission and
 * completion each raise the notebook revision by one, so the tests read it afresh before the step
 * they measure. A notebook allows one pending recognition at a time, so a request has to be
 * completed or canceled before the next is admitted.
 */
#include "app/store/recognition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/ink_json.h"
#include "app/store/command_applier.h"
#include "app/store/notebook_state.h"
#include "app/store/record_readers.h"
#include "app/store/requests.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::recognition_test {
namespace {

using nlohmann::json;
using testing::TestNotebook;

constexpr std::string_view kTooLarge = "Your writing is saved. Select a smaller expression for recognition.";

void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

class RecognitionTest : public ::testing::Test {
 protected:
  StoreConnection& connection() { return fixture.connection(); }

  std::int64_t revision(const std::string& notebook_id) {
    // value() throws when the read fails, so a broken setup ends the test instead of yielding a
    // made-up revision.
    return static_cast<std::int64_t>(store_read_notebook(connection(), notebook_id).value().revision);
  }

  // Stores `strokes` strokes of `samples` samples each (all at the origin, so
  // two notebooks given the same ink store identical strokes) and makes them
  // the notebook's current source.
  std::string write_ink(const std::string& notebook_id, std::size_t strokes, std::size_t samples,
                        const std::string& prefix = "stroke") {
    auto transaction = store_begin(connection());
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < strokes; ++i) {
      // Stroke ids are the prefix and an index, such as stroke-0 and stroke-1. Ink is identical
      // only if the prefix matches along with the counts.
      Stroke stroke{prefix + "-" + std::to_string(i), Surface{300.0, 280.0}, "pen",
                    std::vector<Sample>(samples, Sample{0.0, 0.0, 0.0, 0.5})};
      // A test may write again with the same prefix. A stroke already stored is then kept as it
      // is, and the new source simply refers to it.
      store_execute(connection(), "INSERT OR IGNORE INTO strokes VALUES(?1,?2,?3)",
                    {notebook_id, stroke.id, wire_write_stroke_json(stroke).value()})
          .value();
      ids.push_back(stroke.id);
    }
    auto source = store_save_source_revision(connection(), notebook_id, ids, revision(notebook_id));
    // The commit runs only when the source was saved; otherwise the strokes stay uncommitted too.
    EXPECT_TRUE(source && store_commit(std::move(*transaction)));
    return source ? source->id : std::string();
  }

  Result<json> recognize(const std::string& notebook_id) {
    // The counter gives each call its own command id, so a second recognition is not taken for a
    // resend of the first and answered from its receipt.
    json args{{"commandId", "recognize-" + std::to_string(++commands_)},
              {"notebookId", notebook_id},
              {"expectedRevision", revision(notebook_id)},
              {"payload", json::object()}};
    return apply_notebook_command(fixture.store, "recognize_source", read_received_mutation(std::move(args)));
  }
  std::string admitted(const std::string& notebook_id) {
    auto answer = recognize(notebook_id);
    // ASSERT cannot be used in a function that returns a value. A refusal is recorded here, and
    // the test goes on with an empty request id.
    EXPECT_TRUE(answer) << (answer ? "" : answer.error().message);
    return answer ? (*answer)["requestId"].get<std::string>() : std::string();
  }
  std::string source_hash(const std::string& request_id) {
    return store_query_value<std::string>(connection(), "SELECT source_hash FROM requests WHERE id=?1", {request_id})
        .value();
  }
  std::int64_t candidates() {
    return store_query_value<std::int64_t>(connection(), "SELECT count(*) FROM candidates").value();
  }

  TestNotebook fixture;

 private:
  int commands_ = 0;
};

TEST_F(RecognitionTest, AdmissionRecordsTheSourceAndItsHash) {
  const std::string source_id = write_ink(fixture.notebook_id, 2, 3);
  const std::int64_t before = revision(fixture.notebook_id);
  auto answer = recognize(fixture.notebook_id);
  ASSERT_TRUE(answer) << answer.error().message;
  const std::string request_id = (*answer)["requestId"];
  EXPECT_FALSE(answer->contains("guideId"));
  const json& changes = (*answer)["admission"]["changes"];
  EXPECT_FALSE(changes.contains("messages"));
  EXPECT_EQ(changes["source"]["recognition"]["activeAttempt"]["requestId"], request_id);
  EXPECT_EQ(revision(fixture.notebook_id), before + 1);

  EXPECT_EQ(store_read_request_row(connection(), request_id).value(), (RequestRow{fixture.notebook_id, source_id, {}}));
  const SourceRevision source = store_read_current_source(connection(), fixture.notebook_id).value();
  // The payload is built again from the current source, and its hash must be the one that
  // admission stored. Its length is 64 because SHA-256 has 32 bytes, written as two hex digits
  // each.
  const RecognitionPayload payload = store_read_recognition_payload(connection(), fixture.notebook_id, source).value();
  EXPECT_EQ(source_hash(request_id), payload.hash);
  EXPECT_EQ(payload.hash.size(), 64u);
  EXPECT_EQ(payload.text.front(), '[');
  EXPECT_EQ(store_query_value<std::int64_t>(connection(), "SELECT count(*) FROM messages").value(), 0);

  // One recognition per notebook at a time.
  auto second = recognize(fixture.notebook_id);
  ASSERT_FALSE(second);
  expect_error(second.error(), "request_pending",
               "A response is already in progress. Wait or stop it before requesting another.");
}

TEST_F(RecognitionTest, AdmissionLimits) {
  struct Case {
    const char* name;
    std::size_t strokes;
    std::size_t samples;
    std::optional<std::string_view> code;
    std::string_view message;
  };
  // The accepted case has to stay last: its request remains pending, and a further admission would
  // be refused as request_pending before any limit mattered. Two strokes of 30000 samples make
  // 60000, well under the sample limit, so only the byte limit can refuse them; about 35 bytes per
  // sample are enough to pass 2097152.
  const Case cases[] = {
      {"no strokes", 0, 0, "invalid_request", "Write an expression before interpreting it."},
      {"1001 strokes", 1001, 1, "recognition_limit", kTooLarge},
      {"100001 samples", 1, 100001, "recognition_limit", kTooLarge},
      {"over 2 MiB of payload", 2, 30000, "recognition_limit", kTooLarge},
      {"1000 strokes", 1000, 1, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name is the prefix, so the ids differ between cases. With a shared prefix the first
    // stroke of an earlier case would be kept with its old number of samples.
    write_ink(fixture.notebook_id, c.strokes, c.samples, c.name);
    const std::int64_t before = revision(fixture.notebook_id);
    auto answer = recognize(fixture.notebook_id);
    if (c.code) {
      ASSERT_FALSE(answer);
      expect_error(answer.error(), *c.code, c.message);
      EXPECT_EQ(revision(fixture.notebook_id), before);  // the ink stays, no request is made
    } else {
      EXPECT_TRUE(answer) << answer.error().message;
    }
  }
}

TEST_F(RecognitionTest, IdenticalInkReusesACompletedResultInTheSameNotebookOnly) {
  const std::string other = testing::add_test_notebook(fixture.store, "Other");
  // Both notebooks use the default prefix and the same counts, so their payload texts, and with
  // them the hashes, are equal.
  write_ink(fixture.notebook_id, 3, 4);
  write_ink(other, 3, 4);

  const std::string first = admitted(fixture.notebook_id);
  EXPECT_EQ(store_find_reused_recognition(connection(), first).value(), std::nullopt);
  // Completing does two things for the next step: it frees the notebook for another request and
  // gives the lookup a completed one to find. Before it, the lookup for `first` was empty, as its
  // own request was still pending.
  const Candidate stored = store_complete_recognition(connection(), first, "x^2", json::object(), std::nullopt).value();
  EXPECT_EQ(stored.status, "valid");

  const std::string again = admitted(fixture.notebook_id);
  EXPECT_EQ(source_hash(again), source_hash(first));
  EXPECT_EQ(store_find_reused_recognition(connection(), again).value(), "x^2");

  // The hash does not depend on the notebook, so only the notebook condition of the lookup keeps
  // the answer "x^2" from crossing over.
  const std::string elsewhere = admitted(other);
  EXPECT_EQ(source_hash(elsewhere), source_hash(first));
  EXPECT_EQ(store_find_reused_recognition(connection(), elsewhere).value(), std::nullopt);
}

TEST_F(RecognitionTest, CompletingStoresACandidateOfTheSourceRead) {
  struct Case {
    const char* name;
    bool ink_moved;
    std::optional<std::string> error;
    std::string status;
  };
  const Case cases[] = {
      {"valid", false, std::nullopt, "valid"},
      {"invalid", false, "unreadable", "invalid"},
      {"stale after an ink edit", true, std::nullopt, "stale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source_id = write_ink(fixture.notebook_id, 1, 2, c.name);
    const std::string request_id = admitted(fixture.notebook_id);
    // Writing after admission makes a new source of two strokes current, while the request still
    // holds the one-stroke source it read. The candidate must be stale and yet belong to
    // source_id.
    if (c.ink_moved) write_ink(fixture.notebook_id, 2, 2, c.name);
    // Read after the ink and the admission, so that the difference of one below comes from the
    // completion alone.
    const std::int64_t before = revision(fixture.notebook_id);
    const json metadata{{"provider", "test"}};
    auto candidate = store_complete_recognition(connection(), request_id, "\\frac{1}{2}", metadata, c.error);
    ASSERT_TRUE(candidate) << candidate.error().message;
    EXPECT_EQ(candidate->status, c.status);
    EXPECT_EQ(candidate->error, c.error);
    EXPECT_EQ(candidate->source_revision_id, source_id);
    EXPECT_EQ(candidate->latex, "\\frac{1}{2}");
    EXPECT_EQ(revision(fixture.notebook_id), before + 1);
    EXPECT_EQ(store_read_request_status(connection(), request_id).value(), "complete");
    EXPECT_EQ(store_read_candidate(connection(), fixture.notebook_id, candidate->id).value(), *candidate);
    // The ordinal is the revision that the completion raised the notebook to, which ties a
    // candidate to its place in the notebook's history.
    EXPECT_EQ(store_query_value<std::int64_t>(connection(), "SELECT ordinal FROM candidates WHERE id=?1",
                                              {candidate->id})
                  .value(),
              before + 1);
    EXPECT_EQ(store_query_value<std::string>(connection(), "SELECT metadata FROM requests WHERE id=?1", {request_id})
                  .value(),
              R"({"provider":"test"})");
  }
}

TEST_F(RecognitionTest, CompletingIsRefusedWithoutAPendingRecognition) {
  write_ink(fixture.notebook_id, 1, 2);
  const std::string canceled = admitted(fixture.notebook_id);
  // Finishing the request as canceled stands for a person who stops the recognition before the
  // answer arrives.
  ASSERT_TRUE(store_finish_request(connection(), canceled, "canceled", json::object()).value());
  auto late = store_complete_recognition(connection(), canceled, "x", json::object(), std::nullopt);
  ASSERT_FALSE(late);
  expect_error(late.error(), "canceled", "The recognition request is no longer active.");
  EXPECT_EQ(candidates(), 0);

  auto tutor = apply_notebook_command(fixture.store, "ask_tutor",
                                      read_received_mutation(json{{"commandId", "ask"},
                                                                 {"notebookId", fixture.notebook_id},
                                                                 {"expectedRevision", revision(fixture.notebook_id)},
                                                                 {"payload", {{"question", "Why?"}}}}));
  ASSERT_TRUE(tutor) << tutor.error().message;
  // The tutor request is a real, pending one, so its kind is the only ground for this refusal.
  auto wrong_kind =
      store_complete_recognition(connection(), (*tutor)["requestId"].get<std::string>(), "x", json::object(), std::nullopt);
  ASSERT_FALSE(wrong_kind);
  expect_error(wrong_kind.error(), "invalid_request", "Only recognition produces an interpretation.");

  auto unknown = store_complete_recognition(connection(), "missing", "x", json::object(), std::nullopt);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, "storage_error");

  // The tutor request is still pending here, and a recognition is admitted all the same.
  const std::string at_limit = admitted(fixture.notebook_id);
  // This is the largest signed 64-bit number, 2^63 - 1, written directly because no test could
  // count up to it. It has to come after the admission, which raises the revision itself.
  store_execute(connection(), "UPDATE notebooks SET revision=9223372036854775807 WHERE id=?1", {fixture.notebook_id})
      .value();
  auto limit = store_complete_recognition(connection(), at_limit, "x", json::object(), std::nullopt);
  ASSERT_FALSE(limit);
  expect_error(limit.error(), "invalid_request", "Notebook revision limit reached.");
  // The refusal leaves nothing half done: the request can still be completed or canceled, and no
  // candidate was added.
  EXPECT_EQ(store_read_request_status(connection(), at_limit).value(), "pending");
  EXPECT_EQ(candidates(), 0);
}

}  // namespace
}  // namespace kelvra::app::recognition_test
