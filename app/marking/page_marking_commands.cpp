/*
 * Turns written pages, photographed pages and corrected lines into a PageMarking. A written page
 * becomes one exercise marked by mark_one_group; a reading is first cut into groups by
 * reading_groups, marked by run_page_marker and put back on the read lines by marked_exercise,
 * with printed statements added unjudged. An amendment changes one stored line and judges its
 * whole exercise again. The givens of the practice, such as facts, statement and points, feed all
 * three paths. Marks are matched to lines by index, so each step that cuts, adds or removes lines
 * has to keep both lists in step.
 */
#include "app/marking/page_marking_commands.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

#include "app/marking/exercise_statement.h"
#include "app/marking/exercise_verdict.h"
#include "app/marking/page_lines.h"
#include "app/marking/page_marker.h"
#include "app/reading/page_reading.h"
#include "app/marking/stroke_points.h"
#include "app/reading/written_lines.h"
#include "app/run_time/computation_permits.h"
#include "app/run_time/run_time.h"
#include "core/comparison/answer_lines.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/parser/item_reader.h"

namespace kelvra::app {

namespace {

// The marking's lines come from these.
constexpr std::string_view kSourceTyped = "typed";
// Covers rows written with the pen and also the lines read out of a drawing's ink.
constexpr std::string_view kSourceHand = "hand";
// Given to a row sent as corrected and to a line changed by an amendment.
constexpr std::string_view kSourceCorrection = "correction";
constexpr std::string_view kSourceReading = "reading";

// A drawing photographed with the page: a line of its own that is never
// judged.
constexpr std::string_view kDrawingPhotoText = "o desenho";
// Kept as the line's mark code, from which stored_line_to_written takes it back as a reading
// problem when the exercise is judged again.
constexpr std::string_view kDrawingPhotoCode = "drawing_photo";

// A gap between two lines of more than this many median line heights ends
// a group.
constexpr double kGroupGapFactor = 1.5;

// The two parts are stored as text, so "-3" over "2" gives -1.5. A part that is absent makes the
// whole value 0.
double rational_member(const nlohmann::json& rational) {
  const std::string* numerator = core::json_text_member(rational, "numerator");
  const std::string* denominator = core::json_text_member(rational, "denominator");
  if (numerator == nullptr || denominator == nullptr) return 0.0;
  return std::strtod(numerator->c_str(), nullptr) / std::strtod(denominator->c_str(), nullptr);
}

// ---- write_page ----

GroupMarking unjudged_group(std::size_t lines, const std::string& code) {
  GroupMarking marking;
  // Each line gets the same code, so the result can take the place of a real marking of that many
  // lines.
  marking.lines.assign(lines, verdict_with_code(code));
  return marking;
}

// One line of a written page with what its marked line keeps.
struct WrittenPageLine {
  WrittenLine line;
  std::string_view source;
  std::optional<double> confidence;
  // The index of the page line this came from. One drawing can give several written lines, and
  // they share its row.
  std::uint64_t row = 0;
  // The expected point whose name a drawn point took, if any.
  std::optional<std::string> name;
};

std::vector<WrittenPageLine> written_page_lines(const std::vector<PageLine>& lines,
                                                const std::vector<ExpectedPoint>& points) {
  std::vector<WrittenPageLine> written;
  // Shared by all drawings of the page, so a point's name is given out once on the page and not
  // once in each drawing.
  std::set<std::string> used;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    if (const auto* typed = std::get_if<TypedPageLine>(&lines[row])) {
      written.push_back(WrittenPageLine{WrittenLine{typed->text, {}, false, false}, kSourceTyped, {}, row, {}});
    } else if (const auto* hand = std::get_if<RowPageLine>(&lines[row])) {
      written.push_back(WrittenPageLine{WrittenLine{hand->read, {}, false, false},
                                        hand->corrected ? kSourceCorrection : kSourceHand, hand->confidence, row, {}});
    } else {
      const auto& drawing = std::get<DrawingPageLine>(lines[row]);
      for (DrawnLine& drawn :
           drawing_elements_to_lines(marking_read_drawing(drawing.ink, drawing.referencial), points, used)) {
        written.push_back(WrittenPageLine{WrittenLine{std::move(drawn.text), std::move(drawn.code), false, true},
                                          kSourceHand, {}, row, std::move(drawn.name)});
      }
    }
  }
  // The whole page counts as one run of working: each line but the first is joined to the one
  // above, whatever its form. Starting at 1 also covers an empty page.
  for (std::size_t k = 1; k < written.size(); ++k) written[k].line.joined = true;
  return written;
}

MarkedLine written_marked_line(const WrittenPageLine& written, LineVerdict mark) {
  MarkedLine line;
  line.text = written.line.text;
  line.joined = written.line.joined;
  line.kind = written_line_kind(written.line);
  line.source = std::string(written.source);
  line.confidence = written.confidence;
  line.row = written.row;
  line.name = written.name;
  line.mark = std::move(mark);
  return line;
}

// The judged lines of one group, one group's worth of marks: the marker's
// for the lines it was sent, "too_long" for the rest.
// With a statement, the lines are judged from it and its mark is left out.
Task<Result<GroupMarking>> mark_one_group(MarkerLanes lanes, std::vector<WrittenLine> lines,
                                          std::vector<std::string> facts, const core::Notation& notation,
                                          const std::optional<std::string>& statement) {
  // Taken before the cut and before the statement is added, since the marks handed back must match
  // the lines as they came in.
  const std::size_t count = lines.size();
  const bool from_statement = statement && statement_comes_first(lines, *statement, notation);
  // The student's lines are cut, not the statement they are judged from.
  if (lines.size() > kMarkedLineLimit) lines.resize(kMarkedLineLimit);
  // Added after the cut, so the statement does not use up one of the student's places.
  if (from_statement) lines = lines_after_statement(std::move(lines), *statement);
  std::vector<std::vector<WrittenLine>> groups;
  groups.push_back(std::move(lines));
  auto exercises = co_await mark_page_task(std::move(lanes), std::move(groups), std::move(facts), notation,
                                           std::nullopt);
  if (!exercises) co_return std::unexpected(std::move(exercises.error()));
  GroupMarking marking;
  // One group went in, so its marking is the first exercise's.
  if (!exercises->empty()) marking = std::move(exercises->front().marking);
  // From here on index 0 is the student's first line again. With a statement and three lines the
  // marker answers four marks and three remain.
  if (from_statement) marking = marking_without_statement(std::move(marking));
  marking.lines.resize(std::min(marking.lines.size(), count));
  // Brings the marks up to the full count. Callers read them by the index of each of their lines,
  // so a shorter list must not leave this method.
  mark_unsent(marking.lines, count);
  co_return marking;
}

// The stamps record which rules and which marker produced the marking.
PageMarking new_marking() {
  PageMarking marking;
  marking.rules = kPageMarkingRules;
  marking.marker = kMarkerStamp;
  return marking;
}

// ---- mark_page ----

double median_height(const WrittenReading& reading) {
  std::vector<double> heights;
  for (const ReadExercise& exercise : reading.exercises) {
    for (const ReadLine& line : exercise.lines) {
      // Sentences are left out because only lines of working are compared with the median.
      if (line.box && line.kind != kReadLineSentence) heights.push_back(line.box->h);
    }
  }
  // No measured line gives 0, which gap_cuts takes to mean that nothing is cut.
  if (heights.empty()) return 0.0;
  // With an even count this is the upper of the two middle heights: of 10, 12, 14 and 20 it gives
  // 14. nth_element needs no full sort to put it in place.
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  return *middle;
}

bool gap_cuts(const ReadLine& above, const ReadLine& below, double median) {
  // Without both boxes there is no gap to measure, so the lines stay together.
  if (!above.box || !below.box || median <= 0.0) return false;
  // The gap runs from the bottom of the upper box to the top of the lower one. With a median of 20
  // a gap of 30 keeps the group and 31 ends it.
  return below.box->y - (above.box->y + above.box->h) > kGroupGapFactor * median;
}

// A read line as the marker takes it.
WrittenLine reading_written_line(const ReadLine& line, bool joined) {
  return WrittenLine{line.text, std::nullopt, joined, false};
}

// Box, source position and confidence are copied from the reading, so the stored line can still be
// placed on the photograph.
MarkedLine reading_marked_line(const ReadLine& read, bool joined, LineVerdict mark) {
  MarkedLine line;
  line.text = read.text;
  line.joined = joined;
  line.kind = "reading";
  line.source = std::string(kSourceReading);
  line.confidence = read.confidence;
  line.box = read.box;
  line.from = read.from;
  line.mark = std::move(mark);
  return line;
}

MarkedLine drawing_photo_line(bool joined) {
  MarkedLine line;
  line.text = std::string(kDrawingPhotoText);
  line.joined = joined;
  line.kind = "drawn";
  line.source = std::string(kSourceReading);
  line.mark = verdict_with_code(std::string(kDrawingPhotoCode));
  return line;
}

// Whether the engine can work out the statement's last line exactly.
bool statement_is_solvable(const ReadExercise& exercise, const core::Notation& notation) {
  // Points into the exercise, skipping sentences; it stays null when there is no other line, and
  // the answer is then no.
  const ReadLine* last = nullptr;
  for (const ReadLine& line : exercise.lines) {
    if (line.kind != kReadLineSentence) last = &line;
  }
  if (last == nullptr) return false;
  auto read = core::read_scalar_item(written_line_to_expression(last->text, notation), "s");
  // The flag is made on the spot and kept by nobody here, so this work is not cancelled from
  // outside. A line that cannot be read as an item counts as not solvable.
  return read && core::answer_line_is_solvable(read->item, core::make_cancel_flag());
}

// One exercise of the page, before its position is known.
struct PageExerciseDraft {
  // The index in the reading, by which the drafts are sorted back into page order.
  std::size_t read_exercise = 0;
  MarkedExercise exercise;
  // The root the exercise's working lost, its line counted in the
  // exercise's lines.
  std::optional<nlohmann::json> lost = std::nullopt;
};

PageExerciseDraft statement_exercise(const ReadExercise& read, std::size_t index, const core::Notation& notation) {
  PageExerciseDraft draft{index, {}};
  draft.exercise.label = read.label;
  draft.exercise.left_out = read.left_out;
  for (const ReadLine& line : read.lines) {
    if (line.kind != kReadLineSentence) {
      // The verdict is left blank because a printed statement is shown and not judged. The first
      // line kept is the unjoined one, even when sentences came before it.
      draft.exercise.lines.push_back(reading_marked_line(line, !draft.exercise.lines.empty(), LineVerdict{}));
    }
  }
  // That this is set at all marks the exercise as a statement; the value inside says whether it
  // can be solved.
  draft.exercise.statement = ExerciseStatement{statement_is_solvable(read, notation)};
  return draft;
}

// The marker's exercise with the lines of its groups, its label and the
// labels of the read exercises that joined it as steps.
PageExerciseDraft marked_exercise(const ExerciseMarking& marking, const std::vector<ReadingGroup>& groups,
                                  const WrittenReading& reading) {
  PageExerciseDraft draft;
  const std::vector<LineVerdict>& marks = marking.marking.lines;
  // Counts on through all the groups, because the marker judged their sent lines as one list.
  std::size_t next_mark = 0;
  std::optional<std::size_t> previous;
  for (const std::uint64_t index : marking.groups) {
    const ReadingGroup& group = groups.at(index);
    const ReadExercise& read = reading.exercises.at(group.exercise);
    if (!previous) {
      draft.read_exercise = group.exercise;
      draft.exercise.label = read.label;
    }
    // True for the first group as well, and false for a second group of the same read exercise, so
    // what was left out is added once for each read exercise.
    if (previous != group.exercise) {
      if (previous && !read.label.empty()) {
        // The step starts at the number of lines gathered so far. If two lines came before it, its
        // position is 2.
        draft.exercise.steps.push_back(ExerciseStep{read.label, draft.exercise.lines.size()});
      }
      draft.exercise.left_out.insert(draft.exercise.left_out.end(), read.left_out.begin(), read.left_out.end());
    }
    previous = group.exercise;
    for (std::size_t k = 0; k < group.lines.size(); ++k) {
      // Lines past the marking budget have no mark of their own and must not advance next_mark.
      const bool sent = k < group.sent && next_mark < marks.size();
      // The marker gives the line as an index into its own marks. It is rewritten as a position in
      // the exercise's stored lines before this line is added, while the size is still that
      // position.
      if (sent && marking.marking.lost && core::json_member_or_null(*marking.marking.lost, "line") == next_mark) {
        draft.lost = marking.marking.lost;
        (*draft.lost)["line"] = draft.exercise.lines.size();
      }
      LineVerdict mark = sent ? marks[next_mark++] : verdict_with_code(std::string(kTooLongCode));
      // The first line of each group is stored unjoined, just as it was sent to the marker.
      draft.exercise.lines.push_back(reading_marked_line(group.lines[k], k > 0, std::move(mark)));
    }
  }
  return draft;
}

// The exercises in page order, each with its verdict, and the drawing photos
// on the page's first working exercise (one of their own when there is
// none).
std::vector<MarkedExercise> order_exercises(std::vector<PageExerciseDraft> drafts, std::size_t photos) {
  // The sort has to be stable: a read exercise that was split into several exercises gives them
  // equal keys, and they must stay in the order they were marked. Statements were added last and
  // move to their place here.
  std::stable_sort(drafts.begin(), drafts.end(),
                   [](const auto& a, const auto& b) { return a.read_exercise < b.read_exercise; });
  std::vector<MarkedExercise> exercises;
  std::vector<std::optional<nlohmann::json>> lost;
  exercises.reserve(drafts.size() + 1);
  for (PageExerciseDraft& draft : drafts) {
    exercises.push_back(std::move(draft.exercise));
    // Kept parallel to the exercises for the verdicts below.
    lost.push_back(std::move(draft.lost));
  }
  if (photos > 0) {
    auto working = std::ranges::find_if(exercises, [](const MarkedExercise& e) { return !e.statement; });
    // The new exercise goes at the end, so the indexes of the lost roots stay right; it has no
    // entry there itself, which the size test below allows for.
    if (working == exercises.end()) working = exercises.insert(exercises.end(), MarkedExercise{});
    for (std::size_t k = 0; k < photos; ++k) working->lines.push_back(drawing_photo_line(!working->lines.empty()));
  }
  // Verdicts come last because they depend on the final order and take the marks of the added
  // photo lines into account.
  for (std::size_t k = 0; k < exercises.size(); ++k) {
    std::vector<LineVerdict> marks;
    marks.reserve(exercises[k].lines.size());
    for (const MarkedLine& line : exercises[k].lines) marks.push_back(line.mark);
    exercises[k].verdict = exercise_verdict(marks, k, k < lost.size() ? lost[k] : std::nullopt);
  }
  return exercises;
}

// ---- amend_page_marking ----

// The exercise with the change made: a replaced line keeps its place on the
// page, an appended one follows the last.
Result<void> apply_line_change(MarkedExercise& exercise, const LineChange& change) {
  const std::size_t count = exercise.lines.size();
  // An append must name the place just after the last line and a replacement an existing one. With
  // three lines, 3 is right for an append and 0 to 2 for a replacement.
  if (change.append ? change.at != count : change.at >= count) {
    return std::unexpected(invalid_request_error(kAmendMalformed));
  }
  MarkedLine line;
  // Copying the old line first keeps its box and row. What belonged to the old text is reset
  // below.
  if (!change.append) line = exercise.lines[change.at];
  line.text = change.text;
  line.joined = change.at > 0;
  line.source = std::string(kSourceCorrection);
  line.confidence = std::nullopt;
  // The kind comes from the new text with the drawn flag off, so a drawn line that is corrected
  // becomes a line or a check and can be judged.
  line.kind = written_line_kind(WrittenLine{line.text, {}, line.joined, false});
  line.name = std::nullopt;
  line.mark = LineVerdict{};
  if (change.append) {
    exercise.lines.push_back(std::move(line));
  } else {
    exercise.lines[change.at] = std::move(line);
  }
  exercise.statement = std::nullopt;  // its lines are judged now
  return {};
}

// ---- choose_lines ----

bool box_holds_a_point(const ReadBox& box, const std::vector<std::vector<StrokePoint>>& strokes) {
  for (const auto& stroke : strokes) {
    for (const StrokePoint& point : stroke) {
      // The edges count as inside. Box and strokes must be in the same coordinates, as nothing is
      // converted here.
      if (point.x >= box.x && point.x <= box.x + box.w && point.y >= box.y && point.y <= box.y + box.h) return true;
    }
  }
  return false;
}

}  // namespace

PracticeGivens practice_givens(nlohmann::json practice, nlohmann::json lesson) {
  PracticeGivens givens;
  givens.practice = std::move(practice);
  givens.lesson = std::move(lesson);
  // The practice's own statement comes first; the lesson's is used only when the practice has
  // none.
  givens.statement = exercise_statement_of(givens.practice);
  if (!givens.statement) givens.statement = exercise_statement_of(givens.lesson);
  const nlohmann::json& facts = core::json_member_or_null(givens.practice, "facts");
  if (facts.is_array()) {
    for (const nlohmann::json& fact : facts) {
      // The limit counts facts that were kept, so entries that are not text do not use it up.
      if (givens.facts.size() == kPracticeFactLimit) break;
      if (fact.is_string()) givens.facts.push_back(fact.get<std::string>());
    }
  }
  const auto keep_point = [&](const std::string& text) {
    // Text that does not read as a named point is passed over without an error.
    if (auto named = named_point_values(text)) {
      givens.points.push_back(ExpectedPoint{named->name, rational_member(named->x), rational_member(named->y)});
    }
  };
  // A point exercise sends its one point as `point`, the exercise's line as
  // a school writes it: "P(3;-2)", the name straight before the brackets.
  const nlohmann::json& point = core::json_member_or_null(givens.practice, "point");
  if (point.is_string()) {
    const std::string& text = point.get_ref<const std::string&>();
    const std::size_t open = text.find('(');
    const bool named_before = open != std::string::npos && open > 0 && text.find('=') == std::string::npos;
    // Rewrites "P(3;-2)" as "P=(3;-2)", the form with an equals sign. Text that already has one,
    // or that starts with the bracket, is passed on as it is.
    keep_point(named_before ? text.substr(0, open) + "=" + text.substr(open) : text);
  }
  const nlohmann::json& points = core::json_member_or_null(givens.practice, "points");
  if (points.is_array()) {
    for (const nlohmann::json& each : points) {
      if (each.is_string()) keep_point(each.get_ref<const std::string&>());
    }
  }
  return givens;
}

void keep_lines_under_strokes(WrittenReading& reading, const std::vector<std::vector<StrokePoint>>& strokes) {
  for (ReadExercise& exercise : reading.exercises) {
    // One point inside the box keeps the whole line. A line without a box cannot be chosen and
    // goes.
    std::erase_if(exercise.lines, [&](const ReadLine& line) { return !line.box || !box_holds_a_point(*line.box, strokes); });
  }
  // Removing exercises shifts the indexes of those after them, so this must run before
  // reading_groups, whose groups refer to exercises by index.
  std::erase_if(reading.exercises, [](const ReadExercise& exercise) { return exercise.lines.empty(); });
}

bool is_statement_exercise(const ReadExercise& exercise) {
  // Stays false for an exercise of sentences alone, which is therefore not a statement.
  bool any = false;
  for (const ReadLine& line : exercise.lines) {
    if (line.kind == kReadLineSentence) continue;
    if (line.kind != kReadLinePrinted) return false;
    any = true;
  }
  return any;
}

std::vector<ReadingGroup> reading_groups(const WrittenReading& reading) {
  const double median = median_height(reading);
  std::vector<ReadingGroup> groups;
  // One budget for the whole page, used up in page order. Once it is gone, later lines are still
  // kept in their groups but not sent.
  std::size_t budget = kMarkedLineLimit;
  for (std::size_t e = 0; e < reading.exercises.size(); ++e) {
    const ReadExercise& exercise = reading.exercises[e];
    if (is_statement_exercise(exercise)) continue;
    const std::size_t first_group = groups.size();
    std::vector<std::string> early_sentences;  // before the exercise's first line
    const ReadLine* above = nullptr;
    for (const ReadLine& line : exercise.lines) {
      if (line.kind == kReadLineSentence) {
        // A sentence belongs to the group it stands under. Before the first line no group exists
        // yet, so it waits in early_sentences.
        if (groups.size() > first_group) {
          groups.back().sentences.push_back(line.text);
        } else {
          early_sentences.push_back(line.text);
        }
        continue;
      }
      // `above` is null at the start of each exercise, so a group does not run across two read
      // exercises.
      if (above == nullptr || gap_cuts(*above, line, median)) groups.push_back(ReadingGroup{e, {}, {}, 0});
      groups.back().lines.push_back(line);
      if (budget > 0) {
        // If two places are left and the group has three lines, `sent` ends at 2. The sent lines
        // are thus the first ones of their group.
        ++groups.back().sent;
        --budget;
      }
      // Only lines get here, so a gap is measured from line to line even with a sentence in
      // between.
      above = &line;
    }
    if (groups.size() > first_group) {
      // Put at the front to keep the sentences in the order they were read.
      auto& sentences = groups[first_group].sentences;
      sentences.insert(sentences.begin(), early_sentences.begin(), early_sentences.end());
    }
  }
  return groups;
}

// Answers a marking even when the marker fails, which is why the return type carries no error.
Task<PageMarking> mark_written_page(MarkerLanes lanes, WrittenPage page, PracticeGivens givens,
                                    const core::Notation& notation) {
  const std::vector<WrittenPageLine> written = written_page_lines(page.lines, givens.points);
  std::vector<WrittenLine> group;
  group.reserve(written.size());
  for (const WrittenPageLine& line : written) group.push_back(line.line);
  auto marks = co_await mark_one_group(std::move(lanes), std::move(group), givens.facts, notation, givens.statement);
  // The page's lines are the student's and exist nowhere else: a marking
  // that fails keeps them all, each unjudged for the failure's reason.
  if (!marks) marks = unjudged_group(written.size(), marks.error().code);

  PageMarking marking = new_marking();
  MarkedExercise exercise;
  for (std::size_t k = 0; k < written.size(); ++k) {
    // Relies on there being one mark for each written line, both from mark_one_group and from
    // unjudged_group.
    exercise.lines.push_back(written_marked_line(written[k], marks->lines[k]));
  }
  exercise.verdict = exercise_verdict(marks->lines, 0, marks->lost);
  marking.exercises.push_back(std::move(exercise));
  // Worked out once the exercise is in the list, since it is read from the exercises.
  marking.verdict = page_verdict(marking.exercises);
  marking.practice = std::move(givens.practice);
  marking.lesson = std::move(givens.lesson);
  marking.rows = std::move(page.rows);
  co_return marking;
}

Task<Result<PageMarking>> mark_page_reading(MarkerLanes lanes, const nlohmann::json& stored_reading,
                                            PracticeGivens givens, const core::Notation& notation) {
  const WrittenReading reading = read_page_reading(stored_reading, notation);
  const std::vector<ReadingGroup> groups = reading_groups(reading);
  std::vector<std::vector<WrittenLine>> sent;
  std::vector<std::vector<std::string>> sentences;
  sent.reserve(groups.size());
  sentences.reserve(groups.size());
  for (const ReadingGroup& group : groups) {
    auto& lines = sent.emplace_back();
    // Only the sent part goes out, and the list gets an entry for each group even if that part is
    // empty. The marker's group indexes can then be used directly on `groups`.
    for (std::size_t k = 0; k < group.sent; ++k) lines.push_back(reading_written_line(group.lines[k], k > 0));
    sentences.push_back(group.sentences);
  }
  // The page photographed for an exercise starts, in its first group, from
  // the exercise's statement; the first group always starts the first
  // exercise, whose marks then lose the statement's.
  const bool from_statement =
      givens.statement && !sent.empty() && statement_comes_first(sent.front(), *givens.statement, notation);
  // The added line is not in `groups`, so its mark has to be taken off again before
  // marked_exercise pairs marks with lines.
  if (from_statement) sent.front() = lines_after_statement(std::move(sent.front()), *givens.statement);
  std::vector<PageExerciseDraft> drafts;
  // A page of statements alone has no groups and needs no marker run.
  if (!groups.empty()) {
    // The lanes are copied here and not moved, because the blocking pool is needed again below.
    auto marked = co_await run_page_marker(lanes, std::move(sent), givens.facts, std::move(sentences), notation,
                                           std::nullopt);
    if (!marked) co_return std::unexpected(std::move(marked.error()));
    if (from_statement && !marked->empty()) {
      marked->front().marking = marking_without_statement(std::move(marked->front().marking));
    }
    for (const ExerciseMarking& exercise : *marked) drafts.push_back(marked_exercise(exercise, groups, reading));
  }
  // The statements are read on a blocking thread: solving the last line is
  // the engine's work.
  auto read_statements = [&reading, &notation] {
    // The reading and the notation are held by reference; this coroutine waits for the result, so
    // they outlive the work.
    std::vector<PageExerciseDraft> statements;
    for (std::size_t e = 0; e < reading.exercises.size(); ++e) {
      if (is_statement_exercise(reading.exercises[e])) {
        statements.push_back(statement_exercise(reading.exercises[e], e, notation));
      }
    }
    return statements;
  };
  if (std::ranges::any_of(reading.exercises, is_statement_exercise)) {
    auto statements = co_await run_on_blocking_pool(lanes.blocking, std::move(read_statements));
    if (!statements) co_return std::unexpected(computation_error());
    for (PageExerciseDraft& statement : *statements) drafts.push_back(std::move(statement));
  }

  PageMarking marking = new_marking();
  marking.exercises = order_exercises(std::move(drafts), reading.drawings.size());
  marking.verdict = page_verdict(marking.exercises);
  marking.practice = std::move(givens.practice);
  marking.lesson = std::move(givens.lesson);
  marking.drawings = reading.drawings;
  co_return marking;
}

Task<Result<PageMarking>> amend_page_marking(MarkerLanes lanes, PageMarking marking, LineChange change,
                                             const core::Notation& notation) {
  if (change.exercise >= marking.exercises.size()) co_return std::unexpected(invalid_request_error(kAmendMalformed));
  MarkedExercise& exercise = marking.exercises[change.exercise];
  // The marking is this task's own copy, so an error here or in the judging below returns no
  // half-changed marking.
  if (auto applied = apply_line_change(exercise, change); !applied) co_return std::unexpected(std::move(applied.error()));

  std::vector<WrittenLine> group;
  group.reserve(exercise.lines.size());
  // All the lines go back to the marker, not only the changed one, since a change can alter the
  // verdict of any line after it.
  for (const MarkedLine& line : exercise.lines) group.push_back(stored_line_to_written(line));
  // Built again from the practice and the lesson stored in the marking, so the change is judged
  // with the same givens as the page was.
  const PracticeGivens givens = practice_givens(marking.practice, marking.lesson);
  auto marks = co_await mark_one_group(std::move(lanes), std::move(group), givens.facts, notation, givens.statement);
  if (!marks) co_return std::unexpected(std::move(marks.error()));
  for (std::size_t k = 0; k < exercise.lines.size(); ++k) exercise.lines[k].mark = marks->lines[k];
  exercise.verdict = exercise_verdict(marks->lines, change.exercise, marks->lost);
  // One exercise's new verdict can change the page's, so that is worked out again over all of
  // them.
  marking.verdict = page_verdict(marking.exercises);
  marking.rules = kPageMarkingRules;
  marking.marker = kMarkerStamp;
  co_return std::move(marking);
}

}  // namespace kelvra::app
