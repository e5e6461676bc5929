#pragma once

// One group of written texts, none joined or drawn, marked through the
// mark_lines command of a test service.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

// The marking of the texts in the notation; on a failure the test fails and
// the answer is null.
inline nlohmann::json mark_texts(TestService& test, const std::vector<std::string_view>& texts,
                                 std::string_view notation = "pt") {
  nlohmann::json lines = nlohmann::json::array();
  for (const std::string_view text : texts) lines.push_back(nlohmann::json{{"text", std::string(text)}});
  nlohmann::json args{{"lines", std::move(lines)}, {"notation", std::string(notation)}};
  auto marked = test.run("mark_lines", std::move(args));
  EXPECT_TRUE(marked) << marked.error().message;
  return marked ? std::move(*marked) : nlohmann::json();
}

}  // namespace kelvra::app::testing
