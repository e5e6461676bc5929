/*
 * Runs hand-written response bodies through `ChatStreamReader` and checks the pieces handed over
 * and how the request ends. `piece` and `kDone` build the bodies, the cutting helpers split them
 * into views, and `run_chunks` plays the driver: it consumes chunk after chunk, stops at the first
 * result or failure, and calls `finish_body` when the chunks run out first. Most stream cases go
 * through `expect_every_cutting`, so the same body must read the same wherever the network happens
 * to split it. The cancel and timing tests drive a reader directly, because they need their own
 * callbacks or start instant.
 */
#include "app/providers/chat_stream.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json/format.h"

namespace kelvra::app::chat_stream_test {
namespace {

using std::chrono::steady_clock;

// The expected failures are spelled out with code and message and compared with == to what the
// reader returns, so a changed wording in the reader has to be changed here too.
ProviderFailure unreadable() {
  return new_provider_failure("invalid_provider_response",
                              "The provider returned an unreadable response. You can request another response "
                              "explicitly.");
}
ProviderFailure too_large() {
  return new_provider_failure("response_limit",
                              "The tutor response exceeded the supported size. The received text has been kept.");
}
ProviderFailure provider_error() {
  return new_provider_failure("provider_error",
                              "The tutor could not complete this request. The received text has been kept.");
}
ProviderFailure incomplete() {
  return new_provider_failure("incomplete_response",
                              "The tutor connection ended before completion. The received text has been kept; you "
                              "can ask again explicitly.");
}

// One event line carrying a piece of choice 0, and optionally its finish.
std::string piece(std::string_view content, std::string_view finish = "null") {
  // Both arguments are pasted in unescaped. `content` must already be valid inside a JSON string,
  // and `finish` is raw JSON, so a text reason brings its own quotes ("\"stop\"") while null and 7
  // go in bare.
  return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" + std::string(content) +
         "\"},\"finish_reason\":" + std::string(finish) + "}]}\n\n";
}
// The blank line belongs to the marker: an event is acted on only once an empty line ends it, so
// "data: [DONE]\n" alone does not finish the stream.
const std::string kDone = "data: [DONE]\n\n";

std::string repeat(std::string_view text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

// `chunks_fed` includes the chunk that ended the run, so it equals the number of chunks only when
// nothing ended the run before the last one.
struct StreamRun {
  ProviderResult<ChatStreamResult> ending;
  std::vector<std::string> pieces;
  std::size_t chunks_fed = 0;
};

// Feeds the body to a reader in the given chunks, as the transport will, and
// calls finish_body when the chunks run out first.
StreamRun run_chunks(const std::vector<std::string_view>& chunks, const ProviderSettings& settings = {},
               std::optional<std::string> header_id = std::nullopt, const bool* cancel = nullptr) {
  // The empty failure is a placeholder; each way out of this function overwrites it.
  StreamRun run{std::unexpected(ProviderFailure{}), {}, 0};
  // The reader keeps a reference to `settings`. A defaulted argument lives until the full
  // expression calling `run_chunks` ends, which is longer than this local reader.
  ChatStreamReader reader(
      settings, std::move(header_id), steady_clock::now(),
      [&run](std::string_view text) { run.pieces.emplace_back(text); },
      [cancel] { return cancel != nullptr && *cancel; });
  for (const std::string_view chunk : chunks) {
    ++run.chunks_fed;
    auto step = reader.consume(chunk);
    if (!step) {
      run.ending = std::unexpected(std::move(step.error()));
      return run;
    }
    // Two layers: the outer one is success or failure, the inner one is empty while the stream
    // goes on. Hence `*step` as the test and `**step` for the result itself.
    if (*step) {
      run.ending = std::move(**step);
      return run;
    }
  }
  run.ending = reader.finish_body();
  return run;
}

// The chunks are views, so the body must outlive them. Cutting at 0 or at the very end yields an
// empty chunk, which the reader must accept without any effect.
std::vector<std::string_view> cut_at(std::string_view body, std::size_t at) {
  return {body.substr(0, at), body.substr(at)};
}

std::vector<std::string_view> byte_by_byte(std::string_view body) {
  std::vector<std::string_view> chunks;
  for (std::size_t i = 0; i < body.size(); ++i) chunks.push_back(body.substr(i, 1));
  return chunks;
}

// The request id, usage and elapsed time are left out and have tests of their own. The defaults
// describe an answer the model ended by itself, so such a case names only its text.
struct Expected {
  std::string text;
  ChatFinishReason finish = ChatFinishReason::Stop;
  ChatOutcome outcome = ChatOutcome::Complete;
};

// Every way of cutting a body in two, and one byte at a time, reads the same:
// each piece in order and then the same ending.
void expect_every_cutting(std::string_view body, const std::vector<std::string>& pieces,
                          const ProviderResult<Expected>& expected) {
  // A body of 10 bytes gives 13 runs: whole, byte by byte, and the 11 cuts from 0 to 10. The first
  // two entries shift the rest, so entry k is the cut at k - 2, as the trace below prints.
  std::vector<std::vector<std::string_view>> cuttings = {{body}, byte_by_byte(body)};
  for (std::size_t at = 0; at <= body.size(); ++at) cuttings.push_back(cut_at(body, at));
  for (std::size_t k = 0; k < cuttings.size(); ++k) {
    SCOPED_TRACE(k == 0 ? "whole" : k == 1 ? "byte by byte" : "cut at " + std::to_string(k - 2));
    const StreamRun run = run_chunks(cuttings[k]);
    // Checked for failing bodies as well: pieces that came before the failure must have been
    // handed over, even when both sat in one chunk.
    EXPECT_EQ(run.pieces, pieces);
    if (expected) {
      // The assertion leaves this function at the first bad cutting, because reading `text`
      // through an ending without a value would be undefined. The caller still goes on to its next
      // case.
      ASSERT_TRUE(run.ending.has_value()) << run.ending.error().code;
      EXPECT_EQ(run.ending->text, expected->text);
      EXPECT_EQ(run.ending->finish_reason, expected->finish);
      EXPECT_EQ(run.ending->outcome, expected->outcome);
    } else {
      ASSERT_FALSE(run.ending.has_value());
      EXPECT_EQ(run.ending.error(), expected.error());
    }
  }
}

TEST(ChatStream, ReadsRecordedStreamsCutAnywhere) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> pieces;
    ProviderResult<Expected> ending;
  };
  const std::string hello = piece("Hel") + piece("lo", "\"stop\"") + kDone;
  // Some rows rest on a detail. With carriage returns alone, the last one waits for a possible
  // line feed, so the result comes from `finish_body`. Two data lines are joined by a line feed,
  // which falls between JSON tokens and is harmless there. "\xC3(" is not UTF-8 because 0xC3 needs
  // a continuation byte and "(" is none. The bytes after the end marker would be unreadable if
  // they were looked at, so success proves they were not.
  const Case cases[] = {
      {"two pieces then stop", hello, {"Hel", "lo"}, Expected{"Hello"}},
      {"line feeds as carriage returns and line feeds",
       piece("Hel") + "data: {\"choices\":[{\"delta\":{\"content\":\"lo\"},\"finish_reason\":\"stop\"}]}\r\n\r\n" +
           "data: [DONE]\r\n\r\n",
       {"Hel", "lo"},
       Expected{"Hello"}},
      {"one event of two data lines ended by carriage returns and line feeds",
       "data: {\"choices\":[{\"delta\":\r\ndata: {\"content\":\"x\"},\"finish_reason\":\"stop\"}]}\r\n\r\n" + kDone,
       {"x"},
       Expected{"x"}},
      {"lines ended by carriage returns alone",
       "data: {\"choices\":[{\"delta\":{\"content\":\"a\"},\"finish_reason\":\"stop\"}]}\r\rdata: [DONE]\r\r",
       {"a"},
       Expected{"a"}},
      {"stopped by length", piece("Hel") + piece("lo", "\"length\"") + kDone, {"Hel", "lo"},
       Expected{"Hello", ChatFinishReason::Length, ChatOutcome::Partial}},
      {"only spaces", piece("  ", "\"stop\"") + kDone, {"  "},
       Expected{"  ", ChatFinishReason::Stop, ChatOutcome::Empty}},
      {"no finish reason at all", piece("Hi") + kDone, {"Hi"},
       Expected{"Hi", ChatFinishReason::Other, ChatOutcome::Partial}},
      {"an end marker without the space",
       piece("a", "\"content_filter\"") + "data:[DONE]\n\n", {"a"},
       Expected{"a", ChatFinishReason::ContentFilter, ChatOutcome::Partial}},
      {"an end marker among spaces", piece("a", "\"aborted\"") + "data:   [DONE]  \n\n", {"a"},
       Expected{"a", ChatFinishReason::ProviderInterrupted, ChatOutcome::Partial}},
      {"two data lines make one event; other fields and comments are ignored",
       ": keep-alive\nevent: message\nid: 7\nretry: 10\ndata\n"
       "data: {\"choices\":[{\"delta\":\ndata:{\"content\":\"x\"},\"finish_reason\":\"stop\"}]}\n\n" +
           kDone,
       {"x"},
       Expected{"x"}},
      {"characters of several bytes", piece("\xC3\xA9\xE6\xBC\xA2") + piece("\xF0\x9F\x98\x80", "\"stop\"") + kDone,
       {"\xC3\xA9\xE6\xBC\xA2", "\xF0\x9F\x98\x80"},
       Expected{"\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80"}},
      {"empty pieces, and the finish in an event of its own",
       piece("") + piece("a") + piece("", "\"insufficient_system_resource\"") + kDone, {"a"},
       Expected{"a", ChatFinishReason::ProviderInterrupted, ChatOutcome::Partial}},
      {"a finish reason that is no text", piece("a", "7") + kDone, {"a"},
       Expected{"a", ChatFinishReason::Other, ChatOutcome::Partial}},
      {"content beside the finish reason is kept",
       "data: {\"choices\":[{\"delta\":{\"content\":\"a\"},\"finish_reason\":\"stop\"}]}\n\n" + kDone, {"a"},
       Expected{"a"}},
      {"of a key given twice the later one counts",
       "data: {\"choices\":[{\"delta\":{\"content\":\"x\",\"content\":\"a\"},\"index\":1,\"index\":0}]}\n\n" +
           piece("b", "\"stop\"") + kDone,
       {"a", "b"},
       Expected{"ab"}},
      {"a choice of another index is ignored entirely",
       "data: {\"choices\":[{\"index\":1,\"delta\":{\"content\":\"x\"},\"finish_reason\":\"stop\"},"
       "{\"index\":0,\"delta\":{\"content\":\"a\"}}]}\n\n" +
           piece("b", "\"stop\"") + kDone,
       {"a", "b"},
       Expected{"ab"}},
      {"a choice with an unusable index is taken",
       "data: {\"choices\":[{\"index\":-1,\"delta\":{\"content\":\"a\"}},{\"index\":\"1\",\"delta\":{\"content\":"
       "\"b\"}},{\"index\":0.5,\"delta\":{\"content\":\"c\"},\"finish_reason\":\"stop\"}]}\n\n" +
           kDone,
       {"a", "b", "c"},
       Expected{"abc"}},
      {"nothing after the end marker is read", hello + "data: not json\n\n\xFF\n", {"Hel", "lo"}, Expected{"Hello"}},
      {"a second finish reason", piece("a", "\"stop\"") + piece("", "\"stop\"") + kDone, {"a"}, std::unexpected(unreadable())},
      {"content after the finish", piece("a", "\"stop\"") + piece("b") + kDone, {"a"}, std::unexpected(unreadable())},
      {"content in another element after the finish",
       "data: {\"choices\":[{\"finish_reason\":\"stop\"},{\"delta\":{\"content\":\"b\"}}]}\n\n" + kDone, {},
       std::unexpected(unreadable())},
      {"an error member, even null", piece("a") + "data: {\"error\":null}\n\n" + kDone, {"a"}, std::unexpected(provider_error())},
      {"data that is no JSON", piece("a") + "data: {\"choices\":\n\n" + kDone, {"a"}, std::unexpected(unreadable())},
      {"content that is no text", "data: {\"choices\":[{\"delta\":{\"content\":5}}]}\n\n" + kDone, {}, std::unexpected(unreadable())},
      {"a line that is not UTF-8, after an event of the same chunk", piece("a") + "data: \xC3(\n\n" + kDone, {"a"},
       std::unexpected(unreadable())},
      {"a body that ends before the end marker", piece("a", "\"stop\""), {"a"}, std::unexpected(incomplete())},
      {"a body that ends inside the end marker's event", piece("a", "\"stop\"") + "data: [DONE]\n", {"a"},
       std::unexpected(incomplete())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_every_cutting(c.body, c.pieces, c.ending);
  }
}

TEST(ChatStream, CountsTheAnswerLimitInCharacters) {
  // 32000 two-byte characters per event keeps each line well inside its own
  // byte limit.
  const std::string half = repeat("\xC3\xA9", 32000);
  // Two events of 32000 characters make exactly 64000, the limit, although the text is 128000
  // bytes long. A reader counting bytes would refuse it.
  const std::string at_limit = piece(half) + piece(half, "\"stop\"") + kDone;
  const StreamRun full = run_chunks({at_limit});
  ASSERT_TRUE(full.ending.has_value()) << full.ending.error().code;
  EXPECT_EQ(full.ending->text, half + half);
  EXPECT_EQ(full.ending->outcome, ChatOutcome::Complete);

  // One character more, 64001 in all. The piece that crosses the limit is refused whole and never
  // reaches the callback, while the two before it stay delivered. The body is far below 2 MiB, so
  // only the character limit can be what ends it.
  const std::string over = piece(half) + piece(half) + piece("x", "\"stop\"") + kDone;
  const StreamRun refused = run_chunks(byte_by_byte(over));
  EXPECT_EQ(refused.ending, std::unexpected(too_large()));
  EXPECT_EQ(refused.pieces, (std::vector<std::string>{half, half}));
}

TEST(ChatStream, BoundsLinesEventsAndTheWholeBodyInBytes) {
  // A line starting with a colon is a comment and carries no data, so these lines exercise the
  // byte limits without ever making an event.
  const std::string comment = ":" + std::string(kChatLineMaxBytes - 1, 'c');  // one line of exactly the limit
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    ProviderFailure failure;
  };
  // The line end is not counted in a line's length. Two data lines of 65536 bytes make 131072,
  // just the event limit, so neither the leading spaces nor the joining line feed count; that body
  // merely ends too early. Lines of 70000 each fit the line limit but make 140000 together. In the
  // last case 15 comment lines take 15 * 131073 = 1966095 bytes, and 131057 line feeds fill up to
  // 2097152; a sixteenth comment line would overshoot by 16.
  const Case cases[] = {
      {"a line of the limit is read, one byte more is not", {comment + "\n", comment + "c\n"}, unreadable()},
      {"an unended line past the limit", {comment, "c"}, unreadable()},
      {"the data lines of one event at the limit, one leading space each not counted",
       {"data: " + std::string(65536, 'a') + "\n", "data: " + std::string(65536, 'a') + "\n"},
       incomplete()},
      {"the data lines of one event past the limit",
       {"data: " + std::string(70000, 'a') + "\n", "data: " + std::string(70000, 'a') + "\n"},
       unreadable()},
      // 2 MiB of comments is read to the end; the next byte is refused.
      {"a body past 2 MiB",
       {repeat(comment + "\n", 15), std::string(kChatResponseMaxBytes - 15 * (comment.size() + 1), '\n'), "\n"},
       too_large()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string_view> chunks(c.chunks.begin(), c.chunks.end());
    const StreamRun run = run_chunks(chunks);
    EXPECT_EQ(run.ending, std::unexpected(c.failure));
    // Shows that the chunks before the last were accepted. A limit that struck too early would
    // give the same failure with fewer chunks fed.
    EXPECT_EQ(run.chunks_fed, chunks.size());
  }
}

TEST(ChatStream, StopsAtTheCancelFlagOnEveryChunkEventAndPiece) {
  const ProviderFailure canceled = new_provider_failure("canceled", "The request was interrupted.");
  // Shared by the readers below through reference captures, so it has to be reset before each part
  // that expects the stream to go on.
  bool cancel = false;
  ProviderSettings settings;

  // Set while the first piece is handed over: the second piece of the same
  // chunk never arrives.
  {
    StreamRun run{std::unexpected(ProviderFailure{}), {}, 0};
    ChatStreamReader reader(
        settings, std::nullopt, steady_clock::now(),
        [&](std::string_view text) {
          run.pieces.emplace_back(text);
          cancel = true;
        },
        [&] { return cancel; });
    // The chunk also holds a second piece and the end marker. Cancel must win over both, which
    // needs a look at the flag after each piece and not only between chunks.
    EXPECT_EQ(reader.consume(piece("a") + piece("b") + kDone), std::unexpected(canceled));
    EXPECT_EQ(run.pieces, std::vector<std::string>{"a"});
  }

  // Set between chunks.
  cancel = false;
  const std::string first = piece("a");
  StreamRun run{std::unexpected(ProviderFailure{}), {}, 0};
  ChatStreamReader reader(
      settings, std::nullopt, steady_clock::now(), [&](std::string_view text) { run.pieces.emplace_back(text); },
      [&] { return cancel; });
  // A value holding an empty optional means the stream is still open. That has to be settled
  // first, so that the cancel below can only come from the look at the next chunk.
  const auto going_on = reader.consume(first);
  ASSERT_TRUE(going_on.has_value() && !going_on->has_value());
  cancel = true;
  EXPECT_EQ(reader.consume(kDone), std::unexpected(canceled));

  // Set before an event whose lines are already in: the event is not read.
  int probes = 0;
  std::vector<std::string> pieces;
  ChatStreamReader counted(
      settings, std::nullopt, steady_clock::now(), [&](std::string_view text) { pieces.emplace_back(text); },
      [&] { return ++probes > 1; });  // the chunk's own look passes, the event's does not
  EXPECT_EQ(counted.consume(piece("a")), std::unexpected(canceled));
  // This separates the look before the event from the one after the piece: without the former, the
  // latter would still report the cancel, but "a" would already have been handed over.
  EXPECT_TRUE(pieces.empty());
}

TEST(ChatStream, KeepsTheLastAcceptableRequestIdAndUsage) {
  ProviderSettings settings;
  settings.deepseek_key = "sk-secret";
  // The id "evt-1" replaces the header's. The later ones are all refused and leave it standing:
  // 129 characters, one containing the configured key, and a number.
  const std::string body =
      "data: {\"id\":\"evt-1\",\"usage\":{\"prompt_tokens\":5}}\n\n"
      "data: {\"id\":\"" + std::string(129, 'a') + "\",\"usage\":null}\n\n"
      "data: {\"id\":\"has-sk-secret\",\"choices\":[{\"delta\":{\"content\":\"a\"},\"finish_reason\":\"stop\"}]}\n\n"
      "data: {\"id\":7,\"usage\":{\"completion_tokens\":1,\"total_tokens\":6}}\n\n" + kDone;
  const StreamRun run = run_chunks({body}, settings, "hdr-1");
  ASSERT_TRUE(run.ending.has_value());
  EXPECT_EQ(run.ending->provider_request_id, "evt-1");
  ASSERT_TRUE(run.ending->usage.has_value());
  // The last usage replaces the earlier one and is not merged with it: `prompt_tokens` from the
  // first event is gone.
  EXPECT_EQ(core::print_json_value(*run.ending->usage), R"({"completion_tokens":1,"total_tokens":6})");

  // With no acceptable id in the stream the header's id stays. A negative counter is dropped, and
  // as it was the only one, there is no usage at all rather than an empty object.
  const std::string unusable = "data: {\"id\":\"has-sk-secret\",\"usage\":{\"prompt_tokens\":-1}}\n\n" + kDone;
  const StreamRun kept = run_chunks({unusable}, settings, "hdr-1");
  ASSERT_TRUE(kept.ending.has_value());
  EXPECT_EQ(kept.ending->provider_request_id, "hdr-1");
  EXPECT_EQ(kept.ending->usage, std::nullopt);
}

TEST(ChatStream, MeasuresTheTimeFromTheStartInstant) {
  ProviderSettings settings;
  // Both callbacks are empty. Calling an empty `std::function` throws, so this also requires the
  // reader to take a missing cancel probe as not canceled.
  ChatStreamReader reader(settings, std::nullopt, steady_clock::now() - std::chrono::milliseconds(2500), {}, {});
  const auto step = reader.consume(kDone);
  ASSERT_TRUE(step.has_value() && step->has_value());
  EXPECT_GE((*step)->elapsed_ms, 2500U);
  // The upper bound catches a wrong unit: 2500 ms reported in microseconds would be 2500000.
  EXPECT_LT((*step)->elapsed_ms, 60000U);
}

TEST(ChatStream, AcceptsOnlyTheEventStreamMediaType) {
  struct Case {
    std::optional<std::string_view> content_type;
    bool accepted;
  };
  // The media type is compared case-sensitively after spaces and tabs around it are removed. The
  // character check covers the whole value, so a non-ASCII byte in a parameter refuses it even
  // though the media type matches.
  const Case cases[] = {
      {"text/event-stream", true},
      {"text/event-stream; charset=utf-8", true},
      {" text/event-stream\t;charset=utf-8", true},
      {"Text/Event-Stream", false},
      {"text/event-streams", false},
      {"application/json", false},
      {"text/event-stream\x01", false},
      {"text/event-stream; charset=\xC3\xA9", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.content_type.value_or("(absent)")));
    const auto checked = check_chat_content_type(c.content_type);
    EXPECT_EQ(checked.has_value(), c.accepted);
    if (!checked) {
      EXPECT_EQ(checked.error(), unreadable());
    }
  }
}

}  // namespace
}  // namespace kelvra::app::chat_stream_test
