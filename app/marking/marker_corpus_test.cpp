// The recorded corpus: every working of testdata/marker/generated.jsonl
// (written by scripts/marker_corpus_workings) and from_tests.jsonl (the
// workings the marker's tests send) is marked cold, alone, and its marking
// must be the one recorded in testdata/marker/markings.jsonl byte for byte. A change to
// how the marker runs keeps every verdict; a verdict changed on purpose is
// recorded again with scripts/record_marker_corpus, and the difference read
// in the commit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/marking_json.h"
#include "app/json/written_lines_request.h"
#include "app/marking/judge_working.h"
#include "app/marking/marker_frame.h"
#include "app/marking/marking_memo.h"
#include "app/testing/service_fixture.h"
#include "core/json/format.h"
#include "core/testing/source_folders.h"

namespace kelvra::app::marker_corpus_test {
namespace {

using nlohmann::json;

// The corpus is marked in this many parts, so that its time spreads over
// the test run's workers.
constexpr std::size_t kCorpusParts = 8;

std::filesystem::path corpus_folder() { return core::test_support::source_folder("testdata") / "marker"; }

void append_lines(const std::filesystem::path& path, std::vector<std::string>& lines) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  append_lines(path, lines);
  return lines;
}

// The generated workings, then the tests'.
std::vector<std::string> read_workings() {
  std::vector<std::string> workings = read_lines(corpus_folder() / "generated.jsonl");
  append_lines(corpus_folder() / "from_tests.jsonl", workings);
  return workings;
}

// Set while recording: the markings are written instead of compared.
bool recording() {
  const char* value = std::getenv("KELVRA_RECORD_MARKER_CORPUS");
  return value != nullptr && std::string_view(value) == "1";
}

// A working of an exercise also has the exercise's answer, its facts and the
// sentences read with its lines.
struct CorpusWorking {
  std::vector<WrittenLine> lines;
  const core::Notation* notation = nullptr;
  std::optional<std::string> answer;
  std::vector<std::string> facts;
  std::vector<PageSentence> sentences;
  bool exercise() const { return answer || !facts.empty() || !sentences.empty(); }
};

CorpusWorking read_working(const std::string& text) {
  const json working = json::parse(text);
  CorpusWorking read;
  read.notation = &core::lookup_notation(working.at("notation").get<std::string>());
  for (const json& line : working.at("lines")) {
    WrittenLine written = read_written_line_arg(line).value();
    if (line.contains("readingProblem")) written.reading_problem = line["readingProblem"].get<std::string>();
    read.lines.push_back(std::move(written));
  }
  if (working.contains("answer")) read.answer = working["answer"].get<std::string>();
  if (working.contains("facts")) read.facts = working["facts"].get<std::vector<std::string>>();
  for (const json& sentence : working.value("sentences", json::array())) {
    read.sentences.push_back({sentence.at("position").get<std::uint64_t>(), sentence.at("text").get<std::string>()});
  }
  return read;
}

// The working's marking judged cold and alone, as its answer's text; a run
// that fails is recorded as its error, which must fail the same way.
// An exercise's working is judged as the page marker judges it.
Task<Result<GroupMarking>> mark(ServiceHandle service, const CorpusWorking& working) {
  if (!working.exercise()) {
    // Built before the co_await: GCC 12 cannot keep a braced list's array
    // inside a co_await expression.
    std::vector<std::vector<WrittenLine>> groups(1, working.lines);
    auto marked = co_await run_marker(std::move(service), std::move(groups), *working.notation);
    if (!marked) co_return std::unexpected(std::move(marked.error()));
    co_return *marked->front();
  }
  GroupMarking marking;
  auto work = [&working, &marking]() -> Task<Result<void>> {
    auto judged =
        co_await judge_working(*working.notation, working.lines, working.answer, working.facts, working.sentences);
    if (!judged) co_return std::unexpected(std::move(judged.error()));
    marking = std::move(judged->marking);
    co_return Result<void>{};
  };
  auto ran = co_await with_marker_frame(std::move(service), std::move(work));
  if (!ran) co_return std::unexpected(std::move(ran.error()));
  co_return marking;
}

// The marking's text as recorded; its reply, the marks written as the texts
// mark_lines sends, must be the same bytes, or the text says how it differs.
std::string marking_text(const Result<GroupMarking>& marked) {
  if (!marked) return json{{"error", marked.error().code}, {"message", marked.error().message}}.dump();
  std::string text = wire_write_marker_answer_value(*marked).dump();
  const auto reply = wire_write_marker_answer_reply(*marked);
  const std::string replied = reply ? core::print_json_reply(*reply).value_or("not UTF-8") : "no reply";
  return replied == text ? text : "the reply differs: " + replied;
}

std::string mark_cold(testing::TestService& test, const CorpusWorking& working) {
  clear_marker_memos();
  return marking_text(test.run_time.run(mark(test.service, working)));
}

class MarkerCorpus : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MarkerCorpus, EveryWorkingIsMarkedAsRecorded) {
  const std::vector<std::string> workings = read_workings();
  const std::vector<std::string> recorded = read_lines(corpus_folder() / "markings.jsonl");
  ASSERT_GE(workings.size(), 1000u);
  if (recording()) {
    // One part writes them all, so the file is never written twice at once.
    if (GetParam() != 0) GTEST_SKIP() << "recorded by part 0";
    testing::TestService test;
    std::ofstream out(corpus_folder() / "markings.jsonl", std::ios::trunc);
    for (const std::string& text : workings) out << mark_cold(test, read_working(text)) << '\n';
    return;
  }
  ASSERT_EQ(recorded.size(), workings.size()) << "record the corpus again: scripts/record_marker_corpus";
  testing::TestService test;
  std::size_t differing = 0;
  for (std::size_t index = GetParam(); index < workings.size(); index += kCorpusParts) {
    const std::string marked = mark_cold(test, read_working(workings[index]));
    if (marked != recorded[index]) {
      // The first few are shown whole; the count says how far it goes.
      if (++differing <= 3) {
        ADD_FAILURE() << "working " << index + 1 << ": " << workings[index] << "\nrecorded: " << recorded[index]
                      << "\nmarked:   " << marked;
      }
    }
  }
  EXPECT_EQ(differing, 0u) << "workings of this part marked otherwise than recorded";
}

INSTANTIATE_TEST_SUITE_P(Parts, MarkerCorpus, ::testing::Range<std::size_t>(0, kCorpusParts));

// A working judged right after another, or with others in one run, is
// marked as it is alone: nothing of one working is left for the next.
TEST(MarkerCorpusRuns, WorkingsBackToBackAreMarkedAsEachAlone) {
  const std::vector<std::string> workings = read_workings();
  const std::vector<std::string> recorded = read_lines(corpus_folder() / "markings.jsonl");
  ASSERT_EQ(recorded.size(), workings.size());
  testing::TestService test;
  // Across families and notations, without clearing in between.
  const std::vector<std::size_t> picked{0, 97, 180, 333, 512, 700, 901, 1042};
  clear_marker_memos();
  for (const std::size_t index : picked) {
    EXPECT_EQ(marking_text(test.run_time.run(mark(test.service, read_working(workings[index])))), recorded[index])
        << workings[index];
  }
  clear_marker_memos();
  std::vector<std::vector<WrittenLine>> groups;
  const core::Notation* notation = nullptr;
  std::vector<std::size_t> grouped;
  for (const std::size_t index : picked) {
    CorpusWorking working = read_working(workings[index]);
    if (working.exercise() || (notation != nullptr && notation != working.notation)) continue;
    notation = working.notation;
    groups.push_back(std::move(working.lines));
    grouped.push_back(index);
  }
  ASSERT_GE(groups.size(), 3u);
  auto together = test.run_time.run(run_marker(test.service, groups, *notation));
  ASSERT_TRUE(together) << together.error().message;
  ASSERT_EQ(together->size(), grouped.size());
  for (std::size_t k = 0; k < grouped.size(); ++k) {
    EXPECT_EQ(wire_write_marker_answer_value(*(*together)[k]).dump(), recorded[grouped[k]]) << workings[grouped[k]];
  }
  clear_marker_memos();
}

}  // namespace
}  // namespace kelvra::app::marker_corpus_test
