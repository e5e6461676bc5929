#pragma once

// The JSON replies of the product service's fakes.

#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/testing/fake_http_server.h"

namespace kelvra::app::testing {

// A reply of `status` whose body is `body` as JSON text.
FakeResponse fake_json_reply(unsigned status, const nlohmann::json& body);

// A reply of `status` with `body` as it is (none when empty).
FakeResponse fake_reply(unsigned status, std::string body, FakeHeaders headers = {});

}  // namespace kelvra::app::testing
