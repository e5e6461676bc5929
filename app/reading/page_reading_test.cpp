/*
 * Checks the path from a recorded LaTeX reading to the lines a marker sees, one stage at a time
 * and then end to end. Tables of written and expected strings go through the text helpers:
 * cleaning, respelling, cutting into numbered choices, and the checks on answer lists. Hand-built
 * JSON elements then exercise the box arithmetic, and recorded or hand-built readings go through
 * read_page_reading and are compared with expected values, in two tests as one whole struct. The
 * cases share no mutable state, so they may run in any order. The recorded readings are loaded
 * from the testdata/mathpix folder, and two tests depend on them.
 */
#include "app/reading/page_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/page_marking_arms.h"
#include "app/providers/mathpix_reading.h"
#include "core/testing/source_folders.h"

namespace kelvra::app::page_reading_test {
namespace {

// The two notations differ here in the decimal sign: for the same recorded line, reading with this
// one gives "x=2.5" and reading with point_notation gives "x=2,5".
const core::Notation& comma_notation() { return core::lookup_notation("pt"); }
const core::Notation& point_notation() { return core::lookup_notation("en"); }

// Both views point at string literals, which live for the whole program, so the tables need no
// owning strings.
struct TextCase {
  std::string_view written;
  std::string_view expected;
};

// A lone v becomes "∨" only between two equations that open with the same letter. The sign brings
// its own space on either side, added to those already written: "x=1 v x=2" gives two spaces
// around it, "x=1 vx=2" gives two before and one after. A \text{ v } adds another pair first,
// hence three in the first row. The spaces are compared exactly, so a change in spacing fails
// here.
TEST(PageReadingLatex, CleaningReadsTheWrittenOrAndDropsDelimiters) {
  const TextCase cases[] = {
      {R"(\( x=1 \text{ v } x=2 \))", " x=1   ∨   x=2 "},
      {"x=1 v x=2", "x=1  ∨  x=2"},
      {"x=(1) v x=2", "x=(1)  ∨  x=2"},
      {"x=1 vx=2", "x=1  ∨ x=2"},
      // Across the delimiters of two mathematics parts.
      {R"(\( x=1 \) v \( x=2 \))", " x=1   ∨   x=2 "},
      // Not an "or": another letter after it, a letter before it, a text
      // that does not open with letter and "=", a v after a backslash.
      {"x=1 v y=2", "x=1 v y=2"},
      {"x=a v x=2", "x=a v x=2"},
      {"v=1 v v=2", "v=1 v v=2"},
      {"2=x v x=2", "2=x v x=2"},
      {R"(x=1 \vee x=2)", R"(x=1 \vee x=2)"},
      // \text{v} alone is spaced even where it is no "or".
      {R"(\text { V })", " v "},
      {R"($2x$ and \[y\])", "2x and y"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(clean_reading_latex(c.written), c.expected) << c.written;
}

// The brackets put around fraction parts, roots and braced exponents keep the grouping that the
// braces carried: without them \frac{x+1}{2} would read as x+1/2. Unbraced exponents stay bare,
// and subscripts lose their braces without gaining brackets. \tfrac12 takes one character for each
// part, and a cube root becomes the power 1/3. A \left or \right followed by a dot vanishes
// together with the dot.
TEST(PageReadingLatex, SpellingRewritesCommandsAndStructure) {
  const TextCase cases[] = {
      {R"(\frac{a}{b})", "(a)/(b)"},
      {R"(\dfrac{x+1}{2} + \tfrac12)", "(x+1)/(2) + (1)/(2)"},
      {R"(\sqrt{a})", "√(a)"},
      {R"(\sqrt[3]{x+1})", "(x+1)^(1/3)"},
      {"x^{2}+x^2", "x^(2)+x^2"},
      {"a_{1}+b_2", "a_1+b_2"},
      {R"(\frac{\sqrt{x^{2}}}{2})", "(√(x^(2)))/(2)"},
      {R"(\left( x \right) \left. y \right|)", "( x )  y |"},
      {R"(\left\{ 1 \right\})", "{ 1 }"},
      {R"(2 \times 3 \cdot 4 * 5 × 6 ⋅ 7 ∙ 8)", "2 · 3 · 4 · 5 · 6 · 7 · 8"},
      {R"(a \div b − c – d \pm e)", "a ÷ b - c - d ± e"},
      {R"(\leqslant \leq \le \geqslant \geq \ge \neq)", "≤ ≤ ≤ ≥ ≥ ≥ ≠"},
      {R"(\vee \lor \wedge \land)", "∨ ∨ ∧ ∧"},
      {R"(a\,b\;c\:d\!e\ f~g\quad h\qquad i)", "a b c d e f g  h  i"},
      {R"(\( \displaystyle x \) \[ y \] $z$)", "  x   y  z"},
      // Commands that only begin like one the spelling rewrites stay.
      {R"(\leftarrow \rightarrow \left)", R"(\leftarrow \rightarrow )"},
      // LaTeX's decimal comma; a fraction without its denominator stays.
      {"2{,}5", "2,5"},
      {R"(\frac{a})", R"(\frac{a})"},
      {R"(\sqrt)", R"(\sqrt)"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(normalize_latex_spelling(c.written), c.expected) << c.written;
}

// Guards against work or stack use that grows badly with nesting, since the text comes from
// outside and may open thousands of groups.
TEST(PageReadingLatex, SpellingSurvivesDeepAndBrokenNesting) {
  const std::string deep = std::string(20000, '{') + "x" + std::string(20000, '}');
  // Plain braces are not rewritten, so the 40,001 characters must come back as 40,001.
  EXPECT_EQ(normalize_latex_spelling(deep).size(), deep.size());
  std::string fractions;
  for (int i = 0; i < 20000; ++i) fractions += R"(\frac{\sqrt[)";
  // No group in this text is ever closed, so no exact spelling is pinned; the call has to return,
  // and with something left of the text.
  EXPECT_FALSE(normalize_latex_spelling(fractions).empty());
  EXPECT_EQ(normalize_latex_spelling(R"(x^{2)"), "x^{2");
}

// The parts of a LineChoice that differ from row to row; the source is the same span for the whole
// table and is checked apart.
struct ChoiceRow {
  std::string text;
  std::uint64_t number;
  ChoiceKind kind;
};

// The choices are expected in reading order, separators included, because a separator takes a
// number of its own.
struct SplitCase {
  std::string_view line;
  std::vector<ChoiceRow> choices;
};

// Numbering goes on from the caller's counter. With the counter at 5, "x = 2 \quad x = -2" gives 5
// for the first equation, 6 for the gap with empty text, and 7 for the second, and leaves the
// counter at 8.
TEST(PageReadingChoices, LinesAreCutAtSeparatorsAndNumberedOn) {
  using enum ChoiceKind;
  const SplitCase cases[] = {
      {R"(x = 2 \quad x = -2)", {{"x = 2", 5, Mathematics}, {"", 6, Space}, {"x = -2", 7, Mathematics}}},
      {R"(x = 2 \Rightarrow x^2 = 4)", {{"x = 2", 5, Mathematics}, {"", 6, Link}, {"x^2 = 4", 7, Mathematics}}},
      {R"(x=1 \text{ou} x=2)", {{"x=1", 5, Mathematics}, {"ou", 6, Word}, {"x=2", 7, Mathematics}}},
      {R"(\text{,})", {{",", 5, Mark}}},
      {R"(\operatorname {sen} x \therefore \implies \iff)",
       {{"sen", 5, Word}, {"x", 6, Mathematics}, {"", 7, Link}, {"", 8, Link}, {"", 9, Link}}},
      // \mathrm is a word from three characters on.
      {R"(2\mathrm{cm} \mathrm{abc})", {{R"(2\mathrm{cm})", 5, Mathematics}, {"abc", 6, Word}}},
      // End marks and blank parts go; "&" is a space.
      {"  x = 1; ", {{"x = 1", 5, Mathematics}}},
      {R"(\left. \quad ;.,)", {{"", 5, Space}}},
      {"a & b", {{"a   b", 5, Mathematics}}},
      {"", {}},
  };
  // The split does not look into the span, it has to hand the same one on to the choices it makes.
  const SourceSpan source{3, 1, 1};
  for (const SplitCase& c : cases) {
    // Set anew for each row, because the split advances it by reference.
    std::uint64_t count = 5;
    const auto choices = split_into_choices(c.line, count, source);
    std::vector<ChoiceRow> rows;
    for (const LineChoice& choice : choices) {
      EXPECT_EQ(choice.source, source);
      rows.push_back(ChoiceRow{choice.text, choice.number, choice.kind});
    }
    // Stops the test on a wrong count, so the loop below cannot index past the shorter list.
    ASSERT_EQ(rows.size(), c.choices.size()) << c.line;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text, c.choices[i].text) << c.line;
      EXPECT_EQ(rows[i].number, c.choices[i].number) << c.line;
      EXPECT_EQ(rows[i].kind, c.choices[i].kind) << c.line;
    }
    // The counter must end one past the last number given, and stay at 5 for an empty line, so
    // that the next line of a page can go on from it without a gap or a repeat.
    EXPECT_EQ(count, 5 + c.choices.size()) << c.line;
  }
  std::uint64_t count = 0;
  EXPECT_EQ(join_with_space(split_into_choices(R"(x = 2 \text{ou} x = 3)", count, source)), "x = 2 ou x = 3");
}

// A comma turns into a point only with an ASCII digit directly on both sides, so the "(2, 5)" of a
// pair and a comma at either end of the text stay.
TEST(PageReadingForms, CommasDifferencesAndNames) {
  const auto points = [](std::u32string_view chars, std::vector<bool> protection) {
    return decimal_commas_to_points(chars, protection);
  };
  EXPECT_EQ(points(U"x = 2,5 + 1,25", {}), U"x = 2.5 + 1.25");
  EXPECT_EQ(points(U"(2, 5)", {}), U"(2, 5)");
  EXPECT_EQ(points(U",5 2,", {}), U",5 2,");
  // The flags go by character position. Index 1 is the first comma, which is therefore kept; the
  // list ends there, and positions past its end count as unprotected, so the second comma changes.
  EXPECT_EQ(points(U"2,5 3,5", {false, true}), U"2,5 3.5");
  EXPECT_EQ(points(U"٣,٤", {}), U"٣,٤");  // \d reads the ASCII digits only
  EXPECT_TRUE(marking_char_is_digit(U'7'));
  EXPECT_FALSE(marking_char_is_digit(U'x'));

  // The cut is at the first "=", so " x = y = 2 " leaves "y = 2" whole on the right. A text
  // without "=" still gives a difference, with an empty right side.
  EXPECT_EQ(equation_difference_text({"2x + 1 = 5", " x = y = 2 ", "x^2"}),
            (std::vector<std::string>{"((2x + 1) − (5))", "((x) − (y = 2))", "((x^2) − ())"}));
  EXPECT_EQ(name_equals_texts("x", {"2", "-1"}), (std::vector<std::string>{"x=2", "x=-1"}));

  // Texts are added to the list passed in, and the letter may be outside ASCII: "β" is kept while
  // "12" and the blank are not.
  std::vector<std::string> kept;
  for (std::string text : {"x = 2", "12", "β", " "}) keep_text_with_letter(text, kept);
  EXPECT_EQ(kept, (std::vector<std::string>{"x = 2", "β"}));
}

TEST(PageReadingForms, AnswerListTests) {
  const std::string point40 = "A = (1234567890123456; 12345678901234)  ";
  // The limit on a point's text is 40 characters inclusive and counts trailing spaces. This guards
  // the literal itself: if it were edited to another length, the two checks on it below would no
  // longer sit on the boundary.
  ASSERT_EQ(point40.size(), 40u);
  EXPECT_TRUE(all_short_points({"(2; 3)", "B = (1,5; -2)", point40}));
  EXPECT_FALSE(all_short_points({point40 + " "}));
  EXPECT_FALSE(all_short_points({"(2; 3)", "x = 2"}));
  // With nothing to fail the test, an empty list passes; a caller that needs an answer has to
  // check for emptiness itself.
  EXPECT_TRUE(all_short_points({}));

  const std::string long_text(240, 'x');
  EXPECT_TRUE(all_texts_within_240({long_text, "ã"}));
  EXPECT_FALSE(all_texts_within_240({long_text + "x"}));
  // Characters, not bytes.
  EXPECT_TRUE(all_texts_within_240({std::string(120, 'x') + [] {
                                      std::string s;
                                      for (int i = 0; i < 120; ++i) s += "é";
                                      return s;
                                    }()}));

  // Passing takes exactly one "=" and no other relation or "∨", and the number is read by the
  // notation given.
  EXPECT_TRUE(all_single_equations({"x = 2", "2x + 1 = 5"}, point_notation()));
  EXPECT_TRUE(all_single_equations({"x = 2,5"}, comma_notation()));
  EXPECT_FALSE(all_single_equations({"x = 2", "x < 2"}, point_notation()));
  EXPECT_FALSE(all_single_equations({"x = 1 = 2"}, point_notation()));
  EXPECT_FALSE(all_single_equations({"x = 1 ∨ x = 2"}, point_notation()));
  EXPECT_FALSE(all_single_equations({"x + 1"}, point_notation()));
  // Spaces count towards the length: this text has 245 characters, although its equation has only
  // five.
  EXPECT_FALSE(all_single_equations({std::string(240, ' ') + "x = 1"}, point_notation()));

  // The comma inside a coordinate is decimal, so 2,5 becomes the fraction 5/2, and the typographic
  // minus comes out as an ASCII "-". Numerator and denominator are strings in the JSON. A point
  // without a name gives no value.
  const auto named = named_point_values("A = (2,5; −3)");
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->name, "A");
  EXPECT_EQ(named->x, (nlohmann::json{{"numerator", "5"}, {"denominator", "2"}}));
  EXPECT_EQ(named->y, (nlohmann::json{{"numerator", "-3"}, {"denominator", "1"}}));
  EXPECT_FALSE(named_point_values("(2; 3)").has_value());
  EXPECT_FALSE(named_point_values("x = 2").has_value());
}

// Callers pass contours as braced number pairs. These become arrays of points; nlohmann would
// build an object instead if every pair began with a string.
nlohmann::json element(std::string type, nlohmann::json contour) {
  return nlohmann::json{{"type", std::move(type)}, {"cnt", std::move(contour)}};
}

// The box spans the smallest to the largest coordinate, as left, top, right, bottom, after the
// fractions are cut off: x values 2.9, 100.9 and 50 give 2 and 100. In the second case the points
// become (0,5), (200,0) and (3,100), which cover the whole page.
TEST(PageReadingBoxes, ContoursAreTruncatedAndHeldOnThePage) {
  const ReadingPageSize page{200, 100};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct BoxCase {
    nlohmann::json contour;
    std::optional<ElementBox> box;
  };
  const BoxCase cases[] = {
      {{{2.9, 10.5}, {100.9, 40}, {50, 60.99}}, ElementBox{2, 10, 100, 60}},
      // NaN counts as 0, out of range holds at the page's edges.
      {{{nan, 5}, {1e300, -1e300}, {3, 1e300}}, ElementBox{0, 0, 200, 100}},
      {{{-5, -5}, {-1, 7}, {10, 8}}, ElementBox{0, 0, 10, 8}},
      // Unreadable points are passed over.
      {{{1, 2, 3}, "x", {"1", 2}, {4, 4}, {9, 9}}, ElementBox{4, 4, 9, 9}},
      // No width, no height, no points.
      {{{5, 5}, {5, 50}}, std::nullopt},
      {{{5, 5}, {50, 5}}, std::nullopt},
      {nlohmann::json::array(), std::nullopt},
      {"cnt", std::nullopt},
  };
  for (const BoxCase& c : cases) {
    EXPECT_EQ(reading_element_box(element("math", c.contour), page), c.box) << c.contour.dump();
  }
  // Without a page size there is nothing to hold the points to, so even a good contour gives no
  // box.
  EXPECT_EQ(reading_element_box(element("math", {{1, 1}, {9, 9}}), std::nullopt), std::nullopt);
  EXPECT_EQ(reading_element_box(nlohmann::json::array(), page), std::nullopt);
}

TEST(PageReadingBoxes, DiagramBoxesAreFractionsOfThePage) {
  const nlohmann::json elements = {
      element("diagram", {{20, 10}, {120, 60}}),
      element("text", {{0, 0}, {100, 100}}),
      element("chart", {{0, 50}, {200, 100}}),
      element("diagram", nlohmann::json::array()),
      "not an element",
  };
  EXPECT_EQ(diagram_boxes(elements, ReadingPageSize{200, 100}),
            (std::vector<ReadBox>{{0.1, 0.1, 0.5, 0.5}, {0.0, 0.5, 1.0, 0.5}}));
  EXPECT_TRUE(diagram_boxes(elements, std::nullopt).empty());
  EXPECT_TRUE(diagram_boxes(nlohmann::json::object(), ReadingPageSize{200, 100}).empty());
}

// A recorded Mathpix answer as a finished attempt keeps it: its line data
// and the size of the image read.
nlohmann::json recorded_reading(const std::string& name) {
  std::ifstream in(core::test_support::source_folder("testdata") / "mathpix" / name);
  // This does not stop the function: with the recording missing, its name is reported first and
  // then parsing the empty text throws.
  EXPECT_TRUE(in.good()) << "missing recording " << name;
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json answer = nlohmann::json::parse(text.str());
  // Takes the recording through the provider's own mapping, so the reader is tested on the line
  // data that mapping yields rather than on a hand-made copy.
  const auto mapped = map_mathpix_page_answer(answer);
  EXPECT_TRUE(mapped.has_value()) << name;
  // EXPECT only records the failure, so this return keeps the empty result from being dereferenced
  // below.
  if (!mapped) return nlohmann::json::object();
  return nlohmann::json{{"lines", mapped->lines}, {"width", answer["image_width"]}, {"height", answer["image_height"]}};
}

// Takes the four edges in pixels, while a ReadBox holds width and height: edges 100 and 400 on a
// page 1000 wide become left 0.1 and width 0.3.
ReadBox page_box(double left, double top, double right, double bottom, double width, double height) {
  return ReadBox{left / width, top / height, (right - left) / width, (bottom - top) / height};
}

// `record` is the element's position in the reading's "lines" list. The span stands for the first
// row of that element, and no check is set; a test that expects one adds it afterwards.
ReadLine read_line(std::string text, std::uint64_t record, double confidence, ReadBox box,
                   std::string_view kind = kReadLineMath) {
  return ReadLine{std::move(text), false, {SourceSpan{record, 0, 1}}, confidence, box, std::string(kind), {}};
}

// Compares the whole reading at once, so an additional line, a lost label or a changed order also
// fails. Element 0 yields two lines, a sentence and a printed equation, which share its confidence
// and box.
TEST(PageReadingReader, ReadsExercisesLinesDrawingsAndUnreadElements) {
  const auto box = [](double l, double t, double r, double b) { return page_box(l, t, r, b, 1000, 1400); };
  // A line that tries out a value is also taken apart: before the colon stand the letter x and the
  // value 2, and the rest is cut at its "=" signs into three steps.
  ReadLine check = read_line("x=(2): 2 · 2+1=4+1=5", 4, 0.8433, box(100, 460, 700, 520));
  check.check = ReadLineCheck{"x", "2", {"2 · 2+1", "4+1", "5"}};
  WrittenReading expected;
  // A reading without a single line carries the same 6, as the last loop of
  // OutsideDataNeverStopsTheReading shows.
  expected.rules = 6;
  expected.unread = {"text", "(1)"};
  expected.exercises = {
      ReadExercise{"1.",
                   {
                       read_line("Solve the equation", 0, 0.9987, box(60, 80, 940, 140), kReadLineSentence),
                       read_line("2 x+1=5", 0, 0.9987, box(60, 80, 940, 140), kReadLinePrinted),
                       read_line("2 x+1=5", 1, 0.9312, box(100, 200, 400, 260)),
                       read_line("2 x=4", 2, 0.9125, box(100, 280, 360, 340)),
                       read_line("x=2", 3, 0.9654, box(100, 360, 300, 420)),
                       check,
                   },
                   {}},
      ReadExercise{"2)",
                   {
                       read_line("(x)/(2)=3", 7, 0.8871, box(60, 600, 500, 660)),
                       read_line("x=6", 8, 0.9701, box(100, 680, 300, 740)),
                   },
                   {}},
  };
  expected.drawings = {box(500, 1000, 900, 1300)};
  const WrittenReading reading = read_page_reading(recorded_reading("two_exercises.json"), comma_notation());
  // Prints the actual reading as indented JSON, because a plain mismatch of two such structs would
  // be hard to read.
  EXPECT_EQ(reading, expected) << wire_write_written_reading_value(reading).dump(1);
}

// Reads one recording under both notations. Only the plain decimal differs; the point A keeps
// "1,5" in both.
TEST(PageReadingReader, CommaDecimalsFollowTheNotation) {
  const nlohmann::json recorded = recorded_reading("comma_decimals.json");
  const auto texts = [&](const core::Notation& notation) {
    std::vector<std::string> out;
    const WrittenReading reading = read_page_reading(recorded, notation);
    EXPECT_EQ(reading.exercises.size(), 1u);
    for (const ReadExercise& exercise : reading.exercises) {
      EXPECT_EQ(exercise.label, "a)");
      for (const ReadLine& line : exercise.lines) out.push_back(line.text);
    }
    return out;
  };
  // The point keeps the commas its reader reads by the notation.
  EXPECT_EQ(texts(comma_notation()),
            (std::vector<std::string>{"x=2.5", "x=1   ∨   x=2", "√(x)=3", "x=3^(2)", "A=(1,5 ; 2)"}));
  EXPECT_EQ(texts(point_notation()),
            (std::vector<std::string>{"x=2,5", "x=1   ∨   x=2", "√(x)=3", "x=3^(2)", "A=(1,5 ; 2)"}));
  const nlohmann::json call = {
      {"lines", nlohmann::json::array({{{"type", "math"}, {"text", R"(\( mmc(12,18)=36 \))"}}})}};
  // Under the comma notation, digits surround this comma too, yet it separates two arguments.
  // Turning it into a point would make the single number 12.18 of them.
  EXPECT_EQ(read_page_reading(call, comma_notation())
                .exercises.at(0)
                .lines.at(0)
                .text,
            "mmc(12,18)=36");
}

// The rows of an aligned layout become separate lines, whereas a cases block stays whole, since
// its equations belong together. A line break in a text element also starts a new line. The second
// number of a span counts the rows within its element, and each "&" turns into a space, hence the
// three spaces before "=5".
TEST(PageReadingReader, RowsOfALayoutAreLinesOfTheirOwn) {
  const nlohmann::json reading = {
      {"lines",
       {{{"type", "math"}, {"text", R"(\[ \begin{aligned} 2 x+1 & =5 \\ 2 x & =4 \end{aligned} \])"}},
        {{"type", "math"}, {"text", R"(\( \begin{cases} x+y=3 \\ x-y=1 \end{cases} \))"}},
        {{"type", "text"}, {"text", "Logo\n\\( x=2 \\)"}}}}};
  const WrittenReading read = read_page_reading(reading, point_notation());
  ASSERT_EQ(read.exercises.size(), 1u);
  std::vector<std::pair<std::string, SourceSpan>> lines;
  for (const ReadLine& line : read.exercises[0].lines) {
    ASSERT_EQ(line.from.size(), 1u);
    lines.emplace_back(line.text, line.from[0]);
    EXPECT_EQ(line.box, std::nullopt);  // no page size
    EXPECT_EQ(line.confidence, std::nullopt);
  }
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, SourceSpan>>{
                       {"2 x+1   =5", {0, 0, 1}},
                       {"2 x   =4", {0, 1, 1}},
                       {R"(\begin{cases} x+y=3 \\ x-y=1 \end{cases})", {1, 0, 1}},
                       {"Logo", {2, 0, 1}},
                       {"x=2", {2, 1, 1}},
                   }));
  EXPECT_EQ(read.exercises[0].lines[3].kind, kReadLineSentence);
}

// Malformed elements must neither throw nor shift the others. Positions count the unusable
// elements too, so the overlong line is 6 and "x=1" is 7. An element without text is reported as
// unread by its type, here "math". The one whose conversion_output is false appears neither among
// the lines nor among the unread.
TEST(PageReadingReader, OutsideDataNeverStopsTheReading) {
  // One character over the limit: the line is then left out with a reason and its full text, not
  // shortened.
  const std::string long_line(kMaxReadLineCharacters + 1, 'x');
  const nlohmann::json reading = {
      {"width", 1e300},
      {"height", std::numeric_limits<double>::quiet_NaN()},
      {"lines",
       {
           7,
           nullptr,
           {{"type", 3}, {"text", nlohmann::json::array({"x"})}},
           {{"type", "math"}},
           {{"type", "math"}, {"text", "   "}},
           {{"type", "table"}, {"text", "a & b"}},
           {{"type", "math"}, {"text", long_line}, {"confidence", 1.5}, {"cnt", {{0, 0}, {9, 9}}}},
           {{"type", "math"}, {"text", "x=1"}, {"confidence", -0.1}, {"is_printed", "yes"}},
           {{"type", "math"}, {"text", "x=2"}, {"conversion_output", false}},
       }}};
  const WrittenReading read = read_page_reading(reading, comma_notation());
  EXPECT_EQ(read.unread, (std::vector<std::string>{"", "math", "   ", "a & b"}));
  ASSERT_EQ(read.exercises.size(), 1u);
  const ReadExercise& exercise = read.exercises[0];
  ASSERT_EQ(exercise.left_out.size(), 1u);
  EXPECT_EQ(exercise.left_out[0], (LeftOutText{long_line, std::string(kLeftOutTooLong), {SourceSpan{6, 0, 1}}}));
  ASSERT_EQ(exercise.lines.size(), 1u);
  // A confidence outside 0 to 1 is dropped rather than clamped, and an is_printed that is not a
  // boolean counts as false.
  EXPECT_EQ(exercise.lines[0], (ReadLine{"x=1", false, {SourceSpan{7, 0, 1}}, std::nullopt, std::nullopt,
                                         std::string(kReadLineMath), std::nullopt}));

  // A reading that is no object, or whose "lines" is no list, gives an empty result instead of an
  // error.
  for (const nlohmann::json& odd : {nlohmann::json(), nlohmann::json::array(), nlohmann::json{{"lines", "x"}}}) {
    EXPECT_EQ(read_page_reading(odd, comma_notation()), (WrittenReading{6, {}, {}, {}}));
  }
}

// The payload must hold the reading as an object under "reading". The last refused payload passes
// the bare list of lines there, which is not enough.
TEST(PageReadingReader, MarkingReadsThePayloadsReading) {
  const nlohmann::json reading = {
      {"lines", nlohmann::json::array({{{"type", "math"}, {"text", R"(\( x=\frac{1}{2} \))"}}})}};
  const auto read = marking_read_reading({{"reading", reading}}, point_notation());
  ASSERT_TRUE(read.has_value());
  // Ties the command's result to read_page_reading, so the two cannot drift apart in how they read
  // the same JSON.
  EXPECT_EQ(*read, read_page_reading(reading, point_notation()));
  EXPECT_EQ(read->exercises.at(0).lines.at(0).text, "x=(1)/(2)");
  for (const nlohmann::json& payload :
       {nlohmann::json(), nlohmann::json::object(), nlohmann::json{{"reading", reading["lines"]}}}) {
    const auto refused = marking_read_reading(payload, point_notation());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, "Supply the reading to choose from.");
  }
}

}  // namespace
}  // namespace kelvra::app::page_reading_test
