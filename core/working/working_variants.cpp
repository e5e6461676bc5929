#include "core/working/working_variants.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/rational.h"
#include "core/steps/line_terms.h"
#include "core/text/unicode_classes.h"
#include "core/working/move_classification.h"
#include "core/working/number_tokens.h"
#include "core/working/solve_path.h"
#include "core/working/worked_lines.h"

namespace kelvra::core {
namespace {

// Every text read as a line of working; the first that does not read
// refuses with "unread", and so does an empty working, which has no first
// line to begin from.
BookOutcome<std::vector<WorkingLine>> read_working(const std::vector<std::string>& texts) {
  if (texts.empty()) return std::unexpected(RefusalReason::Unread);
  return read_working_texts(texts);
}

// The move of each written step, in order; "no-recipe" at the first step
// that is no known move.
BookOutcome<MoveRecipe> working_recipe(const std::vector<WorkingLine>& lines) {
  MoveRecipe recipe;
  recipe.reserve(lines.size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::optional<LineMove> move = identify_line_move(lines[i - 1], lines[i]);
    if (!move) return std::unexpected(RefusalReason::NoRecipe);
    recipe.push_back(*move);
  }
  return recipe;
}

FullWorkingStep full_step(const WorkingLine& previous, const WorkingLine& line, std::optional<std::uint64_t> authors) {
  return FullWorkingStep{format_terms_equation_text(line), format_line_latex(line, nullptr),
                         classify_working_move(previous, line), authors};
}

// The lines laid between `above` and `below` where the written step made
// two moves at once: x-terms and constants moved together, or like terms
// collected with every sign changed.
std::vector<WorkingLine> inserted_lines(const WorkingLine& above, const WorkingLine& below) {
  std::vector<WorkingLine> kept;
  const std::string target = format_terms_equation_text(below);
  const std::optional<WorkingMove> named = classify_working_move(above, below);
  if (named && named->does == "transpose") {
    std::optional<WorkingLine> gathered = apply_line_move(kMoveXTermsLeft, 0, above);
    if (gathered) kept.push_back(*gathered);
    std::optional<WorkingLine> moved = apply_line_move(kMoveConstantsRight, 0, gathered ? *gathered : above);
    if (moved) kept.push_back(std::move(*moved));
    std::erase_if(kept, [&target](const WorkingLine& line) { return format_terms_equation_text(line) == target; });
    return kept;
  }
  std::optional<WorkingLine> collected = apply_line_move(kMoveCollectLikeTerms, 0, above);
  const std::optional<WorkingLine> negated = apply_line_move(kMoveCollectAndNegate, 0, above);
  if (collected && negated && format_terms_equation_text(*negated) == target) kept.push_back(std::move(*collected));
  return kept;
}

// xorshift64* over a state seeded from the seed: the like exercise must be
// the same for the same seed on every machine, so the generator is fixed
// here rather than taken from the standard library.
class LikeNumberDraws {
 public:
  explicit LikeNumberDraws(std::uint64_t seed) : state_((seed * 0x9e3779b97f4a7c15ULL) | 1ULL) {}

  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545f4914f6cdd1dULL;
  }

 private:
  std::uint64_t state_;
};

// from_chars reads digits only, so a number with a decimal point stops short
// of its end and is refused with an empty one.
std::optional<std::uint64_t> whole_token_value(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A new value for a number v: drawn from 1..m, m twice v (at least 9, and
// saturated rather than wrapped for the largest numbers), never v itself.
std::uint64_t draw_new_value(std::uint64_t v, LikeNumberDraws& draws) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t range = v > kMax / 2 ? kMax : 2 * v;
  if (range < 10) range = 9;
  std::uint64_t k = draws.next() % range + 1;
  if (k == v) k = k == kMax ? k - 1 : k + 1;
  return k;
}

bool same_shape(const std::vector<WorkingLine>& given, const std::vector<WorkingLine>& made) {
  const std::size_t common = std::min(given.size(), made.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (given[i].left.size() != made[i].left.size() || given[i].right.size() != made[i].right.size()) return false;
  }
  return true;
}

// The made working ends in x = c with c a small whole number other than 0
// that checks against its first line.
bool has_small_whole_answer(const std::vector<WorkingLine>& made) {
  const std::optional<SolutionCheck> check = check_solution_line(made.front(), made.back());
  if (!check || !check->holds) return false;
  const std::optional<BoundedRational> c = solved_line_value(made.back());
  if (!c || !is_integer_rational(*c) || rational_is_zero(*c)) return false;
  const double magnitude = rational_to_f64(*c);
  return magnitude <= kLikeAnswerBound && magnitude >= -kLikeAnswerBound;
}

bool all_texts_differ(const std::vector<WorkingLine>& made) {
  std::set<std::string> texts;
  for (const WorkingLine& line : made) {
    if (!texts.insert(format_terms_equation_text(line)).second) return false;
  }
  return true;
}

// The text with the token's digits replaced by the value's; a coefficient 1
// (directly before a letter or a bracket) is not written.
std::string splice_line_number(std::string_view text, const NumberToken& token, std::uint64_t value) {
  std::string replacement = std::to_string(value);
  if (value == 1 && token.end < text.size()) {
    const char after = text[token.end];
    if (is_ascii_letter(static_cast<unsigned char>(after)) || after == '(') replacement.clear();
  }
  std::string result;
  result.reserve(text.size() + replacement.size());
  result.append(text.substr(0, token.start)).append(replacement).append(text.substr(token.end));
  return result;
}

}  // namespace

BookOutcome<std::vector<FullWorkingStep>> build_full_working(const std::vector<std::string>& texts) {
  auto lines = read_working(texts);
  if (!lines) return std::unexpected(lines.error());
  std::vector<FullWorkingStep> steps;
  steps.push_back(FullWorkingStep{format_terms_equation_text(lines->front()), format_line_latex(lines->front(), nullptr),
                                  std::nullopt, 0});
  WorkingLine previous = lines->front();
  for (std::size_t i = 1; i < lines->size(); ++i) {
    const WorkingLine& below = (*lines)[i];
    for (WorkingLine& line : inserted_lines((*lines)[i - 1], below)) {
      steps.push_back(full_step(previous, line, std::nullopt));
      previous = std::move(line);
    }
    steps.push_back(full_step(previous, below, i));
    previous = below;
  }
  return steps;
}

BookOutcome<WorkedLines> vary_working(const std::vector<std::string>& texts, std::size_t index, std::uint64_t value) {
  auto given = read_working(texts);
  if (!given) return std::unexpected(given.error());
  auto recipe = working_recipe(*given);
  if (!recipe) return std::unexpected(recipe.error());
  const std::optional<std::string> changed = replace_line_number(texts.front(), index, value);
  if (!changed) return std::unexpected(RefusalReason::NoNumber);
  const std::optional<WorkingLine> first = read_working_line(*changed);
  if (!first) return std::unexpected(RefusalReason::Unread);
  auto made = run_move_recipe(*recipe, *first);
  if (!made) return std::unexpected(made.error());
  return work_lines_with_check(*made, &*given);
}

BookOutcome<WorkedLines> make_like_working(const std::vector<std::string>& texts, std::uint64_t seed) {
  auto given = read_working(texts);
  if (!given) return std::unexpected(given.error());
  auto recipe = working_recipe(*given);
  if (!recipe) return std::unexpected(recipe.error());
  const std::vector<NumberToken> tokens = find_number_tokens(texts.front());
  if (tokens.empty()) return std::unexpected(RefusalReason::NoneFound);
  std::vector<std::optional<std::uint64_t>> values;
  values.reserve(tokens.size());
  for (const NumberToken& token : tokens) values.push_back(whole_token_value(token.text));

  LikeNumberDraws draws(seed);
  for (std::size_t attempt = 0; attempt < kLikeAttemptLimit; ++attempt) {
    // From the last number to the first, so that the earlier numbers keep
    // the places the first line's tokens give them.
    std::string text = texts.front();
    for (std::size_t t = tokens.size(); t-- > 0;) {
      if (values[t]) text = splice_line_number(text, tokens[t], draw_new_value(*values[t], draws));
    }
    const std::optional<WorkingLine> first = read_working_line(text);
    if (!first) continue;
    auto made = run_move_recipe(*recipe, *first);
    if (!made || !same_shape(*given, *made) || !has_small_whole_answer(*made) || !all_texts_differ(*made)) continue;
    return work_lines_with_check(*made, nullptr);
  }
  return std::unexpected(RefusalReason::NoneFound);
}

std::optional<std::string> replace_line_number(std::string_view text, std::size_t index, std::uint64_t value) {
  const std::vector<NumberToken> tokens = find_number_tokens(text);
  if (index >= tokens.size()) return std::nullopt;
  return splice_line_number(text, tokens[index], value);
}

}  // namespace kelvra::core
