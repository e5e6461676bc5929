/*
 * Turns typed formula text into a sequence expression in three stages: normalizing the notation,
 * replacing each reference to an earlier term with a PrevTerm slot, and converting the tree that
 * the functions reader builds from the result. The slots carry distances through a reader that
 * knows nothing of sequences, and the conversion turns them back into earlier terms. A failure at
 * any stage is returned at once with its own code and message. When the formula was typed for a
 * later term, the index is shifted last, after the distances have been fixed.
 */
#include "core/sequences/term_rule_reader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/functions/function_reader.h"
#include "core/sequences/index_shift.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/text/decimal_integer.h"
#include "core/text/replace.h"
#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::core {
namespace {

template <class T>
MathOutcome<T> term_rule_fail(std::string_view code, std::string_view message) {
  return std::unexpected(math_error_with_code(code, message));
}

// The plain character of a subscript the reader takes, or none.
std::optional<char> term_rule_subscript(char32_t c) {
  if (c >= U'\u2080' && c <= U'\u2089') return static_cast<char>('0' + (c - U'\u2080'));
  switch (c) {
    case U'\u208A': return '+';
    case U'\u208B': return '-';
    case U'\u2096': return 'k';
    case U'\u2098': return 'm';
    case U'\u2099': return 'n';
    case U'\u1D62': return 'i';
    case U'\u2C7C': return 'j';
    default: return std::nullopt;
  }
}

bool term_rule_ascii_alnum(char c) {
  return is_ascii_letter(static_cast<unsigned char>(c)) || is_ascii_digit(static_cast<unsigned char>(c));
}

// Decimal digits only, at least one, as an unsigned 64-bit value.
std::optional<std::uint64_t> term_rule_unsigned(std::string_view digits) {
  // An empty run must fail here, since a bare PrevTerm slot has no digits and would otherwise have
  // no distance.
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (!is_ascii_digit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  std::uint64_t value = 0;
  // from_chars reports overflow as an error: 18446744073709551615 is read, and one more gives
  // none.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Whether a term reference may begin at `at`: not inside a longer name. A
// number written right before the term (2a_n, 1.5a_{n-1}) is its factor, as
// students write it; digits that end a name (b2a_n, x_2a_n) keep the name
// whole, for the expression reader takes it as one symbol.
bool term_rule_reference_may_start(std::string_view source, std::size_t at) {
  if (at == 0) return true;
  if (!is_ascii_digit(static_cast<unsigned char>(source[at - 1]))) return !term_rule_ascii_alnum(source[at - 1]);
  // Walk back over the whole number, dots included, then judge the character before it. For 2a_n
  // the walk reaches the start of the text and the reference stands; for b2a_n it stops after "b",
  // and for x_2a_n after "_", so both stay plain names.
  std::size_t start = at - 1;
  while (start > 0 && (is_ascii_digit(static_cast<unsigned char>(source[start - 1])) || source[start - 1] == '.')) {
    --start;
  }
  return start == 0 || (!is_ascii_letter(static_cast<unsigned char>(source[start - 1])) && source[start - 1] != '_');
}

MathOutcome<SequenceExpr> term_rule_convert(FunctionExpr& expression, std::string_view index_name);

// The child is converted through a mutable reference, so its strings and numbers are moved out and
// the source tree must not be used afterwards.
MathOutcome<Box<SequenceExpr>> term_rule_convert_boxed(Box<FunctionExpr>& expression, std::string_view index_name) {
  auto converted = term_rule_convert(*expression, index_name);
  if (!converted) return std::unexpected(converted.error());
  return Box<SequenceExpr>(std::move(*converted));
}

template <class Node>
MathOutcome<SequenceExpr> term_rule_convert_pair(Box<FunctionExpr>& left, Box<FunctionExpr>& right,
                                                 std::string_view index_name) {
  // The left side is converted first, so when both sides are unsupported the error of the left one
  // is reported.
  auto l = term_rule_convert(*left, index_name);
  if (!l) return l;
  auto r = term_rule_convert(*right, index_name);
  if (!r) return r;
  // Sums and products go through the shared constructor functions, whereas a quotient is built as
  // a plain node, without looking at its divisor.
  if constexpr (std::is_same_v<Node, sequence_expr::Add>) {
    return sequences_make_add(std::move(*l), std::move(*r));
  } else if constexpr (std::is_same_v<Node, sequence_expr::Multiply>) {
    return sequences_make_multiply(std::move(*l), std::move(*r));
  } else {
    return SequenceExpr(Node{std::move(*l), std::move(*r)});
  }
}

MathOutcome<SequenceExpr> term_rule_convert(FunctionExpr& expression, std::string_view index_name) {
  namespace fe = function_expr;
  namespace se = sequence_expr;
  return std::visit(
      [&](auto& node) -> MathOutcome<SequenceExpr> {
        using V = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<V, fe::Rational>) {
          return SequenceExpr(se::Rational{std::move(node.value)});
        } else if constexpr (std::is_same_v<V, fe::Symbol>) {
          // The order of these tests matters: the index name is matched first, then the slot
          // prefix, and only what remains is a parameter. A name that merely begins with the
          // prefix is refused if decimal digits do not follow.
          if (node.id == index_name) return SequenceExpr(se::Index{std::string(index_name)});
          if (node.id.starts_with(kPreviousTermSlotPrefix)) {
            std::string_view rest = std::string_view(node.id).substr(kPreviousTermSlotPrefix.size());
            if (rest.starts_with('+')) rest.remove_prefix(1);
            const auto offset = term_rule_unsigned(rest);
            if (!offset) return term_rule_fail<SequenceExpr>("invalid_recurrence", "Invalid previous term.");
            // Only the form of the distance is checked here, so PrevTerm0 converts. The range 1 to
            // 8 is enforced where slots are written, in sequences_read_term_rule.
            return SequenceExpr(se::Previous{*offset});
          }
          return SequenceExpr(se::Parameter{std::move(node.id)});
        } else if constexpr (std::is_same_v<V, fe::Negate>) {
          auto value = term_rule_convert_boxed(node.value, index_name);
          if (!value) return std::unexpected(value.error());
          return SequenceExpr(se::Negate{std::move(*value)});
        } else if constexpr (std::is_same_v<V, fe::Add>) {
          return term_rule_convert_pair<se::Add>(node.left, node.right, index_name);
        } else if constexpr (std::is_same_v<V, fe::Multiply>) {
          return term_rule_convert_pair<se::Multiply>(node.left, node.right, index_name);
        } else if constexpr (std::is_same_v<V, fe::Divide>) {
          return term_rule_convert_pair<se::Divide>(node.left, node.right, index_name);
        } else if constexpr (std::is_same_v<V, fe::IntegerPower>) {
          auto base = term_rule_convert_boxed(node.base, index_name);
          if (!base) return std::unexpected(base.error());
          // The fixed exponent is wrapped as a rational constant, so that n^2 and 2^n end in the
          // same kind of node and later code handles one form of power.
          return SequenceExpr(
              se::IntegerPower{std::move(*base), SequenceExpr(se::Rational{rational_from_integer(node.exponent)})});
        } else if constexpr (std::is_same_v<V, fe::PositiveRealPower>) {
          auto base = term_rule_convert_boxed(node.base, index_name);
          if (!base) return std::unexpected(base.error());
          auto exponent = term_rule_convert_boxed(node.exponent, index_name);
          if (!exponent) return std::unexpected(exponent.error());
          // An exponent such as n has no value while the text is being read, so whether it is an
          // integer is not tested here.
          return SequenceExpr(se::IntegerPower{std::move(*base), std::move(*exponent)});
        } else {
          return term_rule_fail<SequenceExpr>("sequence_expression_unavailable",
                                              "This sequence profile uses rational arithmetic and integer powers.");
        }
      },
      expression.variant());
}

}  // namespace

MathOutcome<std::string> sequences_normalize_text(std::string_view text) {
  // The limit applies to the typed bytes, because rewriting can lengthen the text: a subscript n
  // takes three bytes, but its replacement _{n} takes four.
  if (text.size() > kSequenceTextByteLimit) {
    return term_rule_fail<std::string>("input_limit", "Keep a sequence definition within 8 KiB.");
  }
  std::string out;
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    // No subscript, minus sign or dash can stand in ASCII text.
    out.assign(text);
  } else {
    out.reserve(text.size() + 8);
    // Adjacent subscript characters must share one pair of braces. For aₙ₋₁ the first subscript
    // opens "_{", the next two add "-" and "1", and the end of the run closes it, giving a_{n-1}.
    bool in_subscript = false;
    for (const char32_t c : utf8_to_scalars(text)) {
      if (const auto plain = term_rule_subscript(c)) {
        if (!in_subscript) out += "_{";
        in_subscript = true;
        out += *plain;
        continue;
      }
      if (in_subscript) out += '}';
      in_subscript = false;
      if (c == U'\u2212' || c == U'\u2013') {
        out += '-';
      } else {
        append_utf8(out, c);
      }
    }
    // A subscript run that reaches the end of the text has no following character to close it in
    // the loop.
    if (in_subscript) out += '}';
  }
  if (out.find('\\') != std::string::npos) {
    for (const std::string_view layout :
         {"\\begin{aligned}", "\\end{aligned}", "\\begin{gathered}", "\\end{gathered}", "\\[", "\\]"}) {
      replace_every(out, layout, "");
    }
    replace_every(out, "\\\\", "\n");
  }
  std::erase_if(out, [](char c) { return c == '&' || c == '$'; });
  return out;
}

// Accepts a bracketed index with or without "_", and a bare run only after "_". The caller in this
// document calls it just for "_" or "[", so a name followed directly by "(" is left to the
// expression reader.
MathOutcome<SequenceTermIndex> sequences_read_term_index(std::string_view after_name) {
  // Leading white space is skipped but counted, so the caller resumes after
  // the whole index part.
  std::size_t skipped_bytes = 0;
  while (skipped_bytes < after_name.size()) {
    // One character at a time: the rest of the text is not decoded.
    const std::string_view next = first_scalars(after_name.substr(skipped_bytes), 1);
    const std::u32string scalar = utf8_to_scalars(next);
    // An empty decode also ends the loop; without that test a step of zero bytes could repeat
    // forever.
    if (next.empty() || scalar.empty() || !is_unicode_white_space(scalar.front())) break;
    skipped_bytes += next.size();
  }
  const std::string_view text = after_name.substr(skipped_bytes);
  const auto no_index = [] {
    return term_rule_fail<SequenceTermIndex>("invalid_index", "Use a subscript or brackets for a sequence index.");
  };
  if (text.empty()) return no_index();
  const std::size_t at = text.front() == '_' ? 1 : 0;
  if (at < text.size() && (text[at] == '{' || text[at] == '[' || text[at] == '(')) {
    const char open = text[at];
    const char close = open == '{' ? '}' : open == '[' ? ']' : ')';
    // Only brackets of the opening kind are counted, and other kinds are kept as text. For
    // "[n[1]]x" the inner pair raises the depth to 2 and lowers it to 1, the next "]" ends the
    // index, the text is "n[1]" and 6 bytes are consumed.
    int depth = 1;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] == open) {
        ++depth;
      } else if (text[i] == close && --depth == 0) {
        return SequenceTermIndex{std::string(text.substr(at + 1, i - at - 1)), skipped_bytes + i + 1};
      }
    }
    return term_rule_fail<SequenceTermIndex>("invalid_index", "Close the sequence index.");
  }
  if (at == 0) return no_index();
  std::size_t end = 1;
  while (end < text.size() && term_rule_ascii_alnum(text[end])) ++end;
  // An underscore with nothing usable behind it, as in "_ n", is refused rather than read as an
  // empty index.
  if (end == 1) return no_index();
  return SequenceTermIndex{std::string(text.substr(1, end - 1)), skipped_bytes + end};
}

MathOutcome<std::int64_t> sequences_read_index_offset(std::string_view index_text, std::string_view index_name) {
  std::string compact;
  for (const char c : index_text) {
    if (c != ' ') compact += c;
  }
  if (compact == index_name) return 0;
  if (!std::string_view(compact).starts_with(index_name)) {
    return term_rule_fail<std::int64_t>("invalid_index", "Use the declared index plus an integer offset.");
  }
  // With the index n, "n - 2" has become "n-2", so the rest is "-2" and the offset −2. The rest of
  // "n2" is "2", which has no sign and is refused.
  const std::string_view rest = std::string_view(compact).substr(index_name.size());
  const auto not_constant = [] {
    return term_rule_fail<std::int64_t>("invalid_index", "Use a constant integer index offset.");
  };
  // A sign is required: a bare number after the index name is no offset.
  if (!rest.starts_with('+') && !rest.starts_with('-')) return not_constant();
  const auto value = read_signed_decimal_int64(rest);
  if (!value) return not_constant();
  return *value;
}

MathOutcome<SequenceExpr> sequences_read_term_rule(std::string_view text, std::string_view index_name,
                                                   std::string_view sequence_name, std::int64_t shift) {
  // This test runs on the typed text, before any slot is written. Afterwards a typed PrevTerm1
  // could not be told from a real reference. Any occurrence counts, even inside a longer name.
  if (text.find(kPreviousTermSlotPrefix) != std::string_view::npos) {
    return term_rule_fail<SequenceExpr>("invalid_parameter", "PrevTerm is reserved for recurrence slots.");
  }
  auto normalized = sequences_normalize_text(text);
  if (!normalized) return std::unexpected(normalized.error());
  const std::string_view source = *normalized;
  std::string rewritten;
  rewritten.reserve(source.size());
  std::size_t at = 0;
  while (at < source.size()) {
    const std::size_t after = at + sequence_name.size();
    // The name is matched first, so looking back over a number costs one
    // pass over the text in all.
    const bool reference = !sequence_name.empty() && source.substr(at).starts_with(sequence_name) &&
                           after < source.size() && (source[after] == '_' || source[after] == '[') &&
                           term_rule_reference_may_start(source, at);
    if (!reference) {
      // Copying byte by byte keeps multi-byte characters intact, because their bytes are passed on
      // in order.
      rewritten += source[at++];
      continue;
    }
    const auto index = sequences_read_term_index(source.substr(after));
    if (!index) return std::unexpected(index.error());
    const auto offset = sequences_read_index_offset(index->text, index_name);
    if (!offset) return std::unexpected(offset.error());
    // Both sides are 64-bit: the distance is exact in 128 bits, where
    // k = −2^63 and t = 2^63 − 1 cannot wrap round to a near reference.
    const SequenceWideIndex distance = SequenceWideIndex{shift} - *offset;
    if (distance < 1 || distance > kSequenceReferenceDistanceLimit) {
      return term_rule_fail<SequenceExpr>(
          "invalid_recurrence", "Reference one of the previous eight terms, with no self or future reference.");
    }
    rewritten += kPreviousTermSlotPrefix;
    // std::to_string has no overload for a 128-bit integer. The cast loses nothing, since the
    // distance is now known to be 1 to 8.
    rewritten += std::to_string(static_cast<int>(distance));
    at = after + index->consumed;
  }
  // The index is never a function: n(n+1) is a product.
  auto read = functions_read_expression(rewritten, FunctionReadContext{index_name});
  if (!read) return std::unexpected(read.error());
  auto converted = sequences_expr_from_function(std::move(*read), index_name);
  // Slots already count from the defined term, so the shift only has to rewrite the plain index.
  // With shift 2, a_{n+1} + a_n + n keeps distances 1 and 2, while n becomes n − 2.
  if (!converted || shift == 0) return converted;
  return shift_sequence_index(std::move(*converted), index_name, shift);
}

// The tree is taken by value because the conversion empties it as it goes.
MathOutcome<SequenceExpr> sequences_expr_from_function(FunctionExpr expression, std::string_view index_name) {
  return term_rule_convert(expression, index_name);
}

}  // namespace kelvra::core
