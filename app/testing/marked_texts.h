#pragma once

// One group of written texts, none joined or drawn, marked through the
// mark_lines command of a test service.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

// The marking of the texts in the notation; on a failure the test fails and
// the answer is null.
nlohmann::json mark_texts(TestService& test, const std::vector<std::string_view>& texts,
                          std::string_view notation = "pt");

// The lines of a working for mark_lines; a text that begins with "+" is
// joined to the line above (one statement written over two lines, or the
// next step of an expression).
nlohmann::json written_lines_of(const std::vector<const char*>& texts);

// The lines of a working apart (no line joined), or, on the other road,
// each line after the first joined to the one above, as the lesson checker
// sends them.
nlohmann::json working_lines(const std::vector<const char*>& working, bool joined);

// The marks of a working's lines on one road (the lines of
// mark_working_on_road); on a failure the test fails and the answer is an
// empty array.
nlohmann::json mark_on_road(TestService& test, const std::vector<const char*>& working, std::string_view notation,
                            bool joined);

// The marking of a working's lines (written_lines_of) in the notation; the
// test fails unless every line has its mark, and on a failure the answer is
// null.
nlohmann::json mark_working(TestService& test, const std::vector<const char*>& working, std::string_view notation);

// The whole marking of a working's lines (its marks and the root it lost)
// on one road (working_lines), in the notation, with the same checks as
// mark_working.
nlohmann::json mark_working_on_road(TestService& test, const std::vector<const char*>& working,
                                    std::string_view notation, bool joined);

// Holds the marks of the lines after the first to `marks`, one a line: the
// verdict, and after a colon the slip that names the line
// ("wrong:excluded-kept"); a mark without a colon wants no slip.
void expect_line_marks(const nlohmann::json& lines, const std::vector<std::string_view>& marks);

// The working's lines joined by arrows, for a test's trace.
std::string working_trace(const std::vector<const char*>& working);

}  // namespace kelvra::app::testing
