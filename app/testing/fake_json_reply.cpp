/*
 * Builds the complete FakeResponse values that the fakes hand back, one from a JSON value and one
 * from ready text. Neither sets a delay, stall or early close, so the reply goes out at once.
 */
#include "app/testing/fake_json_reply.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

FakeResponse fake_json_reply(unsigned status, const nlohmann::json& body) {
  FakeResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json"}};
  response.chunks = {body.dump()};
  return response;
}

FakeResponse fake_reply(unsigned status, std::string body, FakeHeaders headers) {
  FakeResponse response;
  response.status = status;
  response.headers = std::move(headers);
  // An empty body leaves the list of pieces empty instead of holding one empty piece.
  if (!body.empty()) response.chunks = {std::move(body)};
  return response;
}

}  // namespace kelvra::app::testing
