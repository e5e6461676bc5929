#pragma once

// The JSON replies of the product service's fakes.

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/testing/fake_http_server.h"

namespace kelvra::app::testing {

// A reply of `status` whose body is `body` as JSON text.
inline FakeResponse fake_json_reply(unsigned status, const nlohmann::json& body) {
  FakeResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json"}};
  response.chunks = {body.dump()};
  return response;
}

// A reply of `status` with `body` as it is (none when empty).
inline FakeResponse fake_reply(unsigned status, std::string body, FakeHeaders headers = {}) {
  FakeResponse response;
  response.status = status;
  response.headers = std::move(headers);
  if (!body.empty()) response.chunks = {std::move(body)};
  return response;
}

}  // namespace kelvra::app::testing
