#include "core/parser/word_lists.h"

#include <algorithm>
#include <string_view>

#include "core/text/unicode_classes.h"

namespace kelvra::core {
namespace {

// The first scalar value of a text, or none for an empty text.
std::optional<char32_t> first_character(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // A scalar value takes at most four bytes; decoding only those keeps the
  // rest of a long text out of the work.
  const std::u32string head = utf8_to_scalars(text.substr(0, std::min<std::size_t>(text.size(), 4)));
  return head.front();
}

}  // namespace

namespace {

// One word of every row, sorted byte-wise without repeats.
template <std::string notation::Words::*Word>
std::vector<std::string> gather_row_words() {
  std::vector<std::string> out;
  for (const auto& [code, row] : load_notation_table()) out.push_back(row.words.*Word);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

const std::vector<std::string>& collect_notation_of_words() {
  static const std::vector<std::string> words = gather_row_words<&notation::Words::of>();
  return words;
}

const std::vector<std::string>& remainder_words() {
  static const std::vector<std::string> words = gather_row_words<&notation::Words::remainder>();
  return words;
}

std::vector<NotationCountingLetter> iterate_notation_counting_letters(const NotationTable& rows) {
  std::vector<NotationCountingLetter> out;
  for (const auto& [code, row] : rows) {
    if (const auto letter = first_character(row.counting.combinations)) {
      out.push_back({*letter, CountingKind::Combinations});
    }
    if (const auto letter = first_character(row.counting.arrangements)) {
      out.push_back({*letter, CountingKind::Arrangements});
    }
  }
  return out;
}

std::optional<CountingKind> counting_letter_kind(char32_t letter) {
  static const std::vector<NotationCountingLetter> letters = [] {
    std::vector<NotationCountingLetter> out = iterate_notation_counting_letters(load_notation_table());
    // By letter only: a letter two rows give different kinds keeps the kind
    // gathered first, and only an exact repeat of the pair before goes.
    const auto order = [](const NotationCountingLetter& a, const NotationCountingLetter& b) {
      return a.letter < b.letter;
    };
    std::stable_sort(out.begin(), out.end(), order);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }();
  for (const auto& pair : letters) {
    if (pair.letter == letter) return pair.kind;
  }
  return std::nullopt;
}

}  // namespace kelvra::core
