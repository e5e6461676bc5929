#pragma once

// Reading one typed sequence formula (a rule, an initial value, a parameter's
// value, a claimed formula) into a sequence expression. The text is brought
// to plain notation, every reference to a term of the sequence (a_{n-1},
// a[n-2], aₙ₋₁) becomes a reserved slot PrevTerm<d>, d places before the
// term the formula defines, and the functions engine's reader reads the
// rest; its tree is then converted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/functions/function_expr.h"
#include "core/sequences/sequence_expr.h"

namespace kelvra::core {

// Longest definition text, in bytes before any rewriting.
inline constexpr std::size_t kSequenceTextByteLimit = 8'192;
// A reference may reach back at most this many terms.
inline constexpr std::int64_t kSequenceReferenceDistanceLimit = 8;
// The prefix of the previous-term slots; typed text may not contain it.
inline constexpr std::string_view kPreviousTermSlotPrefix = "PrevTerm";

// Unicode subscripts as _{...}, minus signs and en dashes as "-", LaTeX
// layout (aligned and gathered blocks, display brackets) removed, "\\" as a
// line break, "&" and "$" removed.
MathOutcome<std::string> sequences_normalize_text(std::string_view text);

// The index part right after a sequence name: _{...}, _(...), _[...], [...]
// or "_" and a run of ASCII letters and digits.
struct SequenceTermIndex {
  std::string text;        // between the brackets, or the run after "_"
  std::size_t consumed = 0;  // bytes of `after_name` up to the end of the index part
};
MathOutcome<SequenceTermIndex> sequences_read_term_index(std::string_view after_name);

// The offset t of an index written as the index name plus or minus a
// constant integer (ASCII spaces ignored): n gives 0, n - 2 gives −2.
MathOutcome<std::int64_t> sequences_read_index_offset(std::string_view index_text, std::string_view index_name);

// The formula as the rule of the term at index + shift, rewritten for the
// term at the index (a rule typed for a_{n+1} comes back as the rule of a_n).
// Read as students write products: a number right before a term multiplies
// it (2a_n), and the index is never a function (n(n+1) is n·(n+1)).
MathOutcome<SequenceExpr> sequences_read_term_rule(std::string_view text, std::string_view index_name,
                                                   std::string_view sequence_name, std::int64_t shift);

// The function expression as a sequence expression: the index name becomes
// the index, PrevTerm<d> an earlier term, any other name a parameter, a real
// power an integer power; constants such as π and every call are refused.
MathOutcome<SequenceExpr> sequences_expr_from_function(FunctionExpr expression, std::string_view index_name);

}  // namespace kelvra::core
