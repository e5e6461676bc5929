#include "app/testing/marked_texts.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json mark_texts(TestService &test,
                          const std::vector<std::string_view> &texts,
                          std::string_view notation) {
  nlohmann::json lines = nlohmann::json::array();
  for (const std::string_view text : texts)
    lines.push_back(nlohmann::json{{"text", std::string(text)}});
  nlohmann::json args{{"lines", std::move(lines)},
                      {"notation", std::string(notation)}};
  auto marked = test.run("mark_lines", std::move(args));
  EXPECT_TRUE(marked) << marked.error().message;
  return marked ? std::move(*marked) : nlohmann::json();
}

nlohmann::json written_lines_of(const std::vector<const char *> &texts) {
  nlohmann::json lines = nlohmann::json::array();
  for (const char *text : texts) {
    if (text[0] == '+') {
      lines.push_back(nlohmann::json{{"text", text + 1}, {"joined", true}});
    } else {
      lines.push_back(nlohmann::json{{"text", text}});
    }
  }
  return lines;
}

nlohmann::json working_lines(const std::vector<const char *> &working,
                             bool joined) {
  nlohmann::json lines = nlohmann::json::array();
  for (const char *text : working) {
    lines.push_back(
        nlohmann::json{{"text", text}, {"joined", joined && !lines.empty()}});
  }
  return lines;
}

namespace {

nlohmann::json marked_lines(TestService &test, nlohmann::json lines,
                            std::string_view notation) {
  const std::size_t count = lines.size();
  auto marked = test.run("mark_lines", {{"lines", std::move(lines)},
                                        {"notation", notation}});
  EXPECT_TRUE(marked) << marked.error().message;
  if (!marked)
    return nlohmann::json();
  EXPECT_EQ((*marked)["lines"].size(), count);
  return std::move(*marked);
}

} // namespace

nlohmann::json mark_on_road(TestService &test,
                            const std::vector<const char *> &working,
                            std::string_view notation, bool joined) {
  nlohmann::json marked = mark_working_on_road(test, working, notation, joined);
  if (marked.is_null())
    return nlohmann::json::array();
  return std::move(marked["lines"]);
}

nlohmann::json mark_working(TestService &test,
                            const std::vector<const char *> &working,
                            std::string_view notation) {
  return marked_lines(test, written_lines_of(working), notation);
}

nlohmann::json mark_working_on_road(TestService &test,
                                    const std::vector<const char *> &working,
                                    std::string_view notation, bool joined) {
  return marked_lines(test, working_lines(working, joined), notation);
}

void expect_line_marks(const nlohmann::json &lines,
                       const std::vector<std::string_view> &marks) {
  for (std::size_t k = 0; k < marks.size() && k + 1 < lines.size(); ++k) {
    const nlohmann::json &line = lines[k + 1];
    const std::string_view mark = marks[k];
    const std::size_t colon = mark.find(':');
    EXPECT_EQ(line["verdict"], std::string(mark.substr(0, colon)))
        << "line " << k + 1 << ": " << line.dump();
    if (colon != std::string_view::npos) {
      EXPECT_TRUE(line["slip"].is_object() &&
                  line["slip"]["kind"] == std::string(mark.substr(colon + 1)))
          << "line " << k + 1 << ": " << line.dump();
    } else {
      EXPECT_TRUE(line["slip"].is_null())
          << "line " << k + 1 << ": " << line.dump();
    }
  }
}

std::string working_trace(const std::vector<const char *> &working) {
  std::string text;
  for (const char *line : working)
    text += std::string(text.empty() ? "" : " → ") + line;
  return text;
}

} // namespace kelvra::app::testing
