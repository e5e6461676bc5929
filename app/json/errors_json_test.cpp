/*
 * Pins the JSON behaviour of the error records through both the wire functions and the core
 * templates behind them: exact output, exact refusal messages, and the round trip back to an equal
 * record. Nearly all expected strings are compared whole, so a changed key order or wording fails
 * here. The sweep runs the same record declarations through a shared helper with fully populated
 * samples.
 */
#include "app/json/errors_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/testing/record_sweep.h"

namespace kelvra::app::errors_json_test {
namespace {

TEST(AppErrorJson, WritersKeepTheirKeyOrderAndLeaveAbsentPartsOut) {
  EXPECT_EQ(core::write_json_text(new_app_error("not_found", "This notebook is unavailable.")).value(),
            R"({"code":"not_found","message":"This notebook is unavailable."})");

  AppError full = new_app_error("network_error", "The service could not be reached.");
  full.transport = TransportDetails{TransportPhase::Read, TransportIoKind::TimedOut, -10054};
  // Zero is a real index and has to be written, not taken for an absent one.
  full.statement_index = 0;
  full.statement_text = "SELECT 1";
  full.until = -5;
  EXPECT_EQ(core::write_json_text(full).value(),
            R"({"code":"network_error","message":"The service could not be reached.",)"
            R"("transport":{"phase":"read","ioKind":"timed_out","osCode":-10054},)"
            R"("statementIndex":0,"statementText":"SELECT 1","until":-5})");
  // The same record as a parsed value prints sorted: statementIndex moves ahead of transport, and
  // ioKind ahead of phase.
  EXPECT_EQ(core::print_json_value(wire_write_app_error_value(full)),
            R"({"code":"network_error","message":"The service could not be reached.","statementIndex":0,)"
            R"("statementText":"SELECT 1","transport":{"ioKind":"timed_out","osCode":-10054,"phase":"read"},)"
            R"("until":-5})");
  EXPECT_EQ(core::write_json_text(TransportDetails{TransportPhase::Read, {}, {}}).value(), R"({"phase":"read"})");

  // Whatever is written reads back equal, from text and from a parsed value.
  const std::string text = core::write_json_text(full).value();
  EXPECT_EQ(core::read_json_text<AppError>(text).value(), full);
  EXPECT_EQ(core::read_json_value<AppError>(wire_write_app_error_value(full)).value(), full);
}

TEST(AppErrorJson, ReadingRules) {
  struct Case {
    std::string_view text;
    std::string_view failure;  // empty: reads
  };
  // Rows that start with a bracket fill the fields by position. In ["c","m"] slots 0 and 1 are
  // filled and slot 2, transport, may be missing, but slot 3, statementIndex, may not, hence
  // invalid length 3. Five elements are enough, since until in slot 5 may be missing. The osCode
  // 4294967296 is 2 to the 32nd, beyond the i32 maximum of 2147483647.
  const Case cases[] = {
      {R"({"code":"c","message":"m","extra":[1,{"deep":true}]})", ""},
      {R"({"code":"c","message":"m","transport":null,"statementIndex":null,"until":null})", ""},
      {R"(["c","m",null,null,null])", ""},
      {R"(["c","m",{"phase":"send"},4,"s",9])", ""},
      {R"(["c","m"])", "invalid length 3, expected struct AppError with 6 elements"},
      {R"({"code":"c"})", "missing field `message`"},
      {R"({"code":"c","message":"m","code":"d"})", "duplicate field `code`"},
      {R"({"code":"c","message":"m","statementIndex":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"code":"c","message":"m","until":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"code":"c","message":"m","transport":{}})", "missing field `phase`"},
      {R"({"code":"c","message":"m","transport":{"phase":"write"}})",
       "unknown variant `write`, expected one of `build`, `connect`, `send`, `read`"},
      {R"({"code":"c","message":"m","transport":["read","other"]})", ""},
      {R"({"code":"c","message":"m","transport":{"phase":"read","osCode":4294967296}})",
       "invalid value: integer `4294967296`, expected i32"},
  };
  for (const auto& c : cases) {
    // The trace adds the input text to a failure, since all rows share the checks below.
    SCOPED_TRACE(std::string(c.text));
    auto read = core::read_json_text<AppError>(c.text);
    if (c.failure.empty()) {
      // The message is streamed only when the check fails, so error() is not asked of a successful
      // read.
      EXPECT_TRUE(read) << read.error().message;
    } else {
      // ASSERT leaves the test at once on failure, so error() below is reached only for a refused
      // read.
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.failure);
    }
  }
}

}  // namespace
}  // namespace kelvra::app::errors_json_test

namespace kelvra::app::errors_json_test {
namespace {

TEST(AppErrorJson, SweepOfTheDeclarations) {
  // Each key of TransportDetails is present, and the object is reused as the nested transport of
  // the AppError sample.
  const nlohmann::json transport{{"phase", "send"}, {"ioKind", "other"}, {"osCode", 5}};
  core::test_support::sweep_json_record<TransportDetails>(transport);
  core::test_support::sweep_json_record<AppError>(nlohmann::json{{"code", "c"},
                                                            {"message", "m"},
                                                            {"transport", transport},
                                                            {"statementIndex", 2},
                                                            {"statementText", "s"},
                                                            {"until", -1}});
}

}  // namespace
}  // namespace kelvra::app::errors_json_test

namespace kelvra::app::errors_json_test {
namespace {

TEST(AppErrorJson, TransportNameReaders) {
  EXPECT_EQ(wire_read_transport_phase_value("send").value(), TransportPhase::Send);
  EXPECT_EQ(wire_read_transport_phase_value(nlohmann::json{{"send", nullptr}}).value(), TransportPhase::Send);
  // The text reader accepts whitespace ahead of the object.
  EXPECT_EQ(wire_read_transport_phase_json(R"( {"send":null})").value(), TransportPhase::Send);
  EXPECT_EQ(wire_read_transport_phase_value("Send").error().message,
            "unknown variant `Send`, expected one of `build`, `connect`, `send`, `read`");
  // Two keys do not settle on one phase, so the map is refused even though both names are known.
  EXPECT_EQ(wire_read_transport_phase_value(nlohmann::json{{"send", nullptr}, {"read", nullptr}}).error().message,
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(wire_read_transport_phase_value(2).error().message, "invalid type: integer `2`, expected string or map");
  EXPECT_EQ(wire_read_transport_io_kind_json(R"("broken_pipe")").value(), TransportIoKind::BrokenPipe);
  // The first 31 characters end inside the word expected, which checks the refused name without
  // repeating the long list of kinds.
  EXPECT_EQ(wire_read_transport_io_kind_value("timed-out").error().message.substr(0, 31),
            "unknown variant `timed-out`, ex");
  EXPECT_EQ(core::print_json_value(wire_write_transport_details_value(TransportDetails{TransportPhase::Read, {}, {}})),
            R"({"phase":"read"})");
  EXPECT_EQ(core::print_json_value(wire_write_text_list_value({"pt-BR", "en-US"})), R"(["pt-BR","en-US"])");
  // An empty list prints as an empty array, not as null.
  EXPECT_EQ(core::print_json_value(wire_write_text_list_value({})), "[]");
}

}  // namespace
}  // namespace kelvra::app::errors_json_test
