/*
 * Checks how client failures become codes and transport details, how codes become short reasons,
 * and what survives the step to an AppError. The transport cases run from one table of inputs and
 * expected results, with failure_at() building the inputs.
 */
#include "app/providers/provider_failure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kelvra::app {
namespace {

// Takes every field as an argument, so a table row shows the complete input and no default goes
// unnoticed.
HttpClientFailure failure_at(HttpFailureStage stage, bool timed_out, std::optional<int> os_error, bool ended_early) {
  HttpClientFailure failure;
  failure.stage = stage;
  failure.timed_out = timed_out;
  failure.os_error = os_error;
  failure.ended_early = ended_early;
  return failure;
}

TEST(ProviderTransportError, CodePhaseAndIoKindFollowTheClientFailure) {
  using Stage = HttpFailureStage;
  using Kind = TransportIoKind;
  // One row: the client's failure and the caller's phase go in, the code and the full transport
  // details are expected out.
  struct Case {
    HttpClientFailure failure;
    TransportPhase caller;
    std::string_view code;
    TransportDetails details;
  };
  // The Build and Connect rows pass Send as the caller's phase and expect their own stage back,
  // while the Transfer rows expect the caller's phase. The ECONNRESET row also sets `ended_early`,
  // which shows that the system error wins. ENETDOWN has no class of its own and must keep its
  // number beside Kind::Other.
  const std::vector<Case> cases{
      {failure_at(Stage::Build, false, std::nullopt, false), TransportPhase::Send, kNetworkErrorCode,
       {TransportPhase::Build, std::nullopt, std::nullopt}},
      {failure_at(Stage::Connect, false, ECONNREFUSED, false), TransportPhase::Send, kNetworkErrorCode,
       {TransportPhase::Connect, Kind::ConnectionRefused, ECONNREFUSED}},
      {failure_at(Stage::Connect, true, std::nullopt, false), TransportPhase::Send, kTimeoutCode,
       {TransportPhase::Connect, std::nullopt, std::nullopt}},
      // An I/O error of kind timed out makes a timeout whatever the client said.
      {failure_at(Stage::Transfer, false, ETIMEDOUT, false), TransportPhase::Read, kTimeoutCode,
       {TransportPhase::Read, Kind::TimedOut, ETIMEDOUT}},
      {failure_at(Stage::Transfer, false, ECONNRESET, true), TransportPhase::Read, kNetworkErrorCode,
       {TransportPhase::Read, Kind::ConnectionReset, ECONNRESET}},
      {failure_at(Stage::Transfer, false, std::nullopt, true), TransportPhase::Send, kNetworkErrorCode,
       {TransportPhase::Send, Kind::UnexpectedEof, std::nullopt}},
      {failure_at(Stage::Transfer, false, ENETDOWN, false), TransportPhase::Send, kNetworkErrorCode,
       {TransportPhase::Send, Kind::Other, ENETDOWN}},
      {failure_at(Stage::Transfer, false, EPIPE, false), TransportPhase::Send, kNetworkErrorCode,
       {TransportPhase::Send, Kind::BrokenPipe, EPIPE}}};
  for (const auto& c : cases) {
    const ProviderFailure failure = provider_transport_error(c.failure, c.caller);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.transport, c.details) << failure.code;
  }
}

TEST(ProviderFailureReason, EachFailureCodeHasItsShortReason) {
  // The last two rows have no branch of their own and check the fallback reason.
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"timeout", "network_error"},           {"network_error", "network_error"},
      {"canceled", "user_canceled"},          {"response_limit", "response_limit"},
      {"provider_error", "provider_interrupted"}, {"provider_access", "protocol_incomplete"},
      {"invalid_provider_response", "protocol_incomplete"}};
  for (const auto& [code, reason] : cases) EXPECT_EQ(provider_failure_reason(code), reason) << code;
}

TEST(ProviderFailureToAppError, KeepsCodeMessageAndTransportOnly) {
  // A connect failure is used because it carries transport details, so the comparison below is not
  // between two empty values.
  ProviderFailure failure = provider_transport_error(
      failure_at(HttpFailureStage::Connect, false, ECONNREFUSED, false), TransportPhase::Send);
  const AppError error = provider_failure_to_app_error(failure);
  EXPECT_EQ(error.code, failure.code);
  EXPECT_EQ(error.message, failure.message);
  EXPECT_EQ(error.transport, failure.transport);
  EXPECT_FALSE(error.statement_index.has_value());
  EXPECT_FALSE(error.until.has_value());
  // The cause passed in must not appear in the student's message.
  EXPECT_EQ(invalid_ink_error("stroke 3 is empty").message, "The writing could not be prepared for recognition.");
}

}  // namespace
}  // namespace kelvra::app
