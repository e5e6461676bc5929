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

// The lines of a working for mark_lines; a text that begins with "+" is
// joined to the line above (one statement written over two lines, or the
// next step of an expression).
inline nlohmann::json written_lines_of(const std::vector<const char*>& texts) {
  nlohmann::json lines = nlohmann::json::array();
  for (const char* text : texts) {
    if (text[0] == '+') {
      lines.push_back(nlohmann::json{{"text", text + 1}, {"joined", true}});
    } else {
      lines.push_back(nlohmann::json{{"text", text}});
    }
  }
  return lines;
}

}  // namespace kelvra::app::testing
