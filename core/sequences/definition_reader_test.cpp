/*
 * Runs typed definitions through the reader and compares the results as plain strings. One table
 * pins the LaTeX, parameters and last index, or the exact error; a second evaluates the first four
 * terms, to show that products typed without a sign are understood as intended. The last test
 * covers the size limit and empty pieces. Both tables describe their input with the same struct,
 * and two helpers turn a reading into the string to compare.
 */
#include "core/sequences/definition_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kelvra::core::definition_reader_test {
namespace {

// The defaults describe the common case, a sequence a with index n from 0 and no last index, so a
// row spells out what differs. The texts are views, so the strings behind them must outlive the
// reading.
struct Reading {
  std::string_view text;
  std::string_view mode;
  std::int64_t first = 0;
  std::optional<std::int64_t> last = std::nullopt;
  std::string_view name = "a";
  std::string_view index = "n";
};

// The definition's LaTeX with its parameters and last index, or the
// failure's code and message.
std::string outcome(const Reading& r) {
  // Names come before the indices in this call, unlike the order of the struct's fields.
  const auto read = sequences_read_definition(r.text, r.name, r.index, r.first, r.last, r.mode);
  if (!read) return read.error().code + ": " + read.error().message;
  std::string out = read->latex;
  for (const auto& [name, value] : read->parameter_values) out += " " + name + "=" + rational_to_latex(value);
  // Printed only when there is one, so a row also shows that a last index was set by the terms.
  if (read->specification.last) out += " last " + std::to_string(*read->specification.last);
  return out;
}

TEST(SequenceReadDefinition, Table) {
  // Shared by the rows that write one recurrence with semicolons, with line breaks, as an aligned
  // block and with the rule first. The typed a_{n+1} = a_n + 2 comes back restated for a_n, hence
  // a_{n-1} and n from 1.
  const std::string recurrence = "\\begin{gathered}a_{0}=1\\\\a_{n}=\\left(a_{n-1}+2\\right)\\quad(n\\ge 1)\\end{gathered}";
  // Expected when the left side is neither a term of the sequence nor a name free for a parameter.
  const std::string reserved = "interpretation_needed: Identify the sequence rule, initial terms and parameter values.";
  // Also expected when a parameter only feeds another one and is missing from the rule itself.
  const std::string unused = "invalid_parameter: A supplied parameter is not used by this definition.";
  const std::string names = "invalid_sequence: Choose valid sequence and index names.";
  // Expected when a rule refers to its own term, to a later one, or too far back.
  const std::string distance =
      "invalid_recurrence: Reference one of the previous eight terms, with no self or future reference.";
  // As a first index this exercises the seed comparison and the last index of an empty list at the
  // bottom of the range.
  const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  struct Case {
    Reading reading;
    std::string expected;
  };
  // Some rows are best read with their numbers. "a_{n+1} = n" becomes n + -1, as the rule is moved
  // back by one. Three terms from 4 end at 6 although 100 was passed as the last index, and an
  // empty list from 3 ends at 2. The long name has 33 letters. In the second overflow row the
  // right side lies -9223372036854775807 + 9223372036854775808 = 1 ahead of the left, a future
  // term. In the third, the only seed sits at the top of the range while the first index is the
  // lowest.
  const std::vector<Case> cases = {
      {{"a_0 = 1; a_{n+1} = a_n + 2", "recurrence"}, recurrence},
      {{"a_0 = 1\na_{n+1} = a_n + 2", "recurrence"}, recurrence},
      {{"\\begin{aligned}a_0 &= 1\\\\a_{n+1} &= a_n + 2\\end{aligned}", "recurrence"}, recurrence},
      {{"a_{n+1} = a_n + 2; a_0 = 1", "recurrence"}, recurrence},
      {{"a_0 = 1; a_{n+1} = a_n + 2", "explicit"},
       "interpretation_needed: Initial equations belong to a recurrence; select that definition form."},
      {{"n^2 + 1", "explicit"}, "a_{n}=\\left(\\left(n\\right)^{2}+1\\right)"},
      {{"n^2; n^3", "explicit"}, "interpretation_needed: Write each initial value and recurrence as an equation."},
      {{"a_{n+1} = n", "explicit"}, "a_{n}=\\left(n+-1\\right)"},
      {{"a_1 = 1; a_n = 2*a_{n-1}", "recurrence"},
       "invalid_recurrence: Initial terms must be consecutive from the declared first index."},
      {{"a_1 = 1; a_n = 2*a_{n-1}", "recurrence", 1},
       "\\begin{gathered}a_{1}=1\\\\a_{n}=2\\cdot a_{n-1}\\quad(n\\ge 2)\\end{gathered}"},
      {{"a_0 = 1; a_0 = 2; a_n = a_{n-1}", "recurrence"}, "invalid_recurrence: Each initial index needs one value."},
      {{"a_n = a_{n-1}; a_n = 2*a_{n-1}", "recurrence"},
       "interpretation_needed: Group one term rule with its initial values."},
      {{"a_0 = 1; a_1 = 2", "recurrence"}, "interpretation_needed: Supply the sequence's term rule."},
      {{"c = 3; a_n = c*n", "explicit"}, "a_{n}=c\\cdot n c=3"},
      {{"c = 3; d = 1; a_n = c*n", "explicit"}, unused},
      {{"c = 1; c = 2; a_n = c*n", "explicit"}, "invalid_parameter: Give each parameter one value."},
      {{"d = c + 1; c = 2; a_n = d*n", "explicit"}, "missing_input: Give an exact value for c."},
      {{"c = 2; d = c + 1; a_n = d*n", "explicit"}, unused},
      {{"c = 2; d = c + 1; a_n = c*d*n", "explicit"}, "a_{n}=c\\cdot d\\cdot n c=2 d=3"},
      {{"c = n + 1; a_n = c", "explicit"}, "a_{n}=c c=1"},
      {{"c = a_{n-1}; a_n = c", "explicit"}, "invalid_recurrence: The required earlier term is missing."},
      {{"n = 2; a_n = n", "explicit"}, reserved},
      {{"a = 2; a_n = n", "explicit"}, reserved},
      {{"PrevTermX = 1", "explicit"}, reserved},
      {{"1c = 2", "explicit"}, reserved},
      {{"a_{n} + 1 = 3", "explicit"}, "invalid_index: Remove trailing notation after the term index."},
      {{"a_2 = 4; a_n = a_{n-1}", "recurrence", 2}, "\\begin{gathered}a_{2}=4\\\\a_{n}=a_{n-1}\\quad(n\\ge 3)\\end{gathered}"},
      {{"a_{+2} = 4; a_n = a_{n-1}", "recurrence", 2}, "\\begin{gathered}a_{2}=4\\\\a_{n}=a_{n-1}\\quad(n\\ge 3)\\end{gathered}"},
      {{"a_{ 2 } = 4; a_n = a_{n-1}", "recurrence", 2}, "\\begin{gathered}a_{2}=4\\\\a_{n}=a_{n-1}\\quad(n\\ge 3)\\end{gathered}"},
      {{"a_{+ 2} = 4", "recurrence", 2}, "invalid_index: Use the declared index plus an integer offset."},
      {{"[1, 2, 3]", "terms", 4, 100}, "(1,\\;2,\\;3)_{n=4}^{6} last 6"},
      {{"1; 2; 3", "terms", 4}, "(1,\\;2,\\;3)_{n=4}^{6} last 6"},
      {{"1, 2, ...", "terms"},
       "interpretation_needed: Choose a rule for the ellipsis, or retain only the supplied finite terms."},
      {{"1, 2, \xE2\x80\xA6", "terms"},
       "interpretation_needed: Choose a rule for the ellipsis, or retain only the supplied finite terms."},
      {{"", "terms", 3}, "()_{n=3}^{2} last 2"},
      {{"[]", "terms", 3}, "()_{n=3}^{2} last 2"},
      {{"a1", "explicit", 0, std::nullopt, "a1", "x_2"}, "a1_{x_2}=a1"},
      {{"n", "explicit", 0, std::nullopt, "1a"}, names},
      {{"n", "explicit", 0, std::nullopt, "a", "_a"}, names},
      {{"n", "explicit", 0, std::nullopt, "a-b"}, names},
      {{"n", "explicit", 0, std::nullopt, std::string_view("abcdefghijklmnopqrstuvwxyzabcdefg")}, names},
      {{"n", "explicit", 0, std::nullopt, "PrevTermA"}, names},
      {{"a_n = n", "Explicit"}, "interpretation_needed: Choose supplied terms, an explicit formula or a recurrence."},
      {{"a_n = n; n", "list"}, "interpretation_needed: Write each initial value and recurrence as an equation."},
      // Overflow rows: the distance and first + i are exact.
      {{"a_{n+9223372036854775807} = a_{n-1}", "recurrence"}, distance},
      {{"a_0 = 1; a_{n-9223372036854775808} = a_{n-9223372036854775807}", "recurrence"}, distance},
      {{"a_9223372036854775807 = 1; a_n = a_{n-1}", "recurrence", lowest},
       "invalid_recurrence: Initial terms must be consecutive from the declared first index."},
      {{"1, 2", "terms", std::numeric_limits<std::int64_t>::max()},
       "invalid_sequence: Choose distinct sequence/index names and a nonnegative starting index up to "
       "1,000,000,000."},
      {{"", "terms", lowest},
       "invalid_sequence: Choose distinct sequence/index names and a nonnegative starting index up to "
       "1,000,000,000."},
  };
  // The text and mode are added to the message because a failure inside the loop would not tell
  // which row it came from.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.reading), c.expected) << c.reading.text << " [" << c.reading.mode << "]";
}

// The first `count` terms of the definition read, or the failure's message.
std::string terms(const Reading& r, int count) {
  const auto read = sequences_read_definition(r.text, r.name, r.index, r.first, r.last, r.mode);
  // The same mark stands before a failed read and before a failed term, so an expected string
  // starting with it does not say which stage refused.
  if (!read) return "! " + read.error().message;
  // This budget covers the evaluation below; the reader has used one of its own.
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter{budget};
  // One evaluator serves the whole row, so its terms are all drawn under the same meter.
  SequenceEvaluator evaluator = sequences_new_evaluator(read->specification, read->parameter_values, meter);
  std::string out;
  for (int k = 0; k < count; ++k) {
    // Counting starts at the row's first index: with first 1 and a count of 4 the indices are 1 to
    // 4.
    const auto term = sequences_term(evaluator, r.first + k);
    // A failed term is written in place and the loop goes on, so the later terms still show up in
    // the string.
    out += (k == 0 ? "" : ", ") + (term ? rational_to_latex(*term) : "! " + term.error().message);
  }
  return out;
}

// Rules as students write them: a number right before the sequence's term
// multiplies it (never a parameter named a_n, which could not be given a
// value), and the index before a bracket multiplies it.
TEST(SequenceReadDefinition, ProductsAsStudentsWriteThem) {
  struct Case {
    Reading reading;
    std::string expected;
  };
  // The expected terms can be worked out by hand. For u, 10 * 3 - 20 = 10, then 80, then 780. For
  // a_{n+1} = n(n+1)a_n from a_1 = 1 they are 1 * 2 * 1 = 2, 2 * 3 * 2 = 12 and 3 * 4 * 12 = 144.
  // With two seeds, a_{n+2} = a_{n+1} + 2a_n gives 1 + 0 = 1 and then 1 + 2 = 3. The row with k
  // differs from the one with (n+1)a_n by a parameter name before the bracket, which is enough to
  // make it a call.
  const std::vector<Case> cases = {
      {{"a_0 = 1; a_{n+1} = 2a_n", "recurrence"}, "1, 2, 4, 8"},
      {{"a_0 = 1; a_{n+1} = 2*a_n", "recurrence"}, "1, 2, 4, 8"},
      {{"a_0 = 1; a_{n+1} = 3a_n + 1", "recurrence"}, "1, 4, 13, 40"},
      {{"a_0 = 1; a_n = 2a_{n-1}", "recurrence"}, "1, 2, 4, 8"},
      {{"a_0 = 0; a_1 = 1; a_{n+2} = a_{n+1} + 2a_n", "recurrence"}, "0, 1, 1, 3"},
      {{"u_1 = 3; u_{n} = 10u_{n-1} - 20", "recurrence", 1, std::nullopt, "u"}, "3, 10, 80, 780"},
      {{"\\frac{1}{n(n+1)}", "explicit", 1}, "\\frac{1}{2}, \\frac{1}{6}, \\frac{1}{12}, \\frac{1}{20}"},
      {{"a_n = n(n-1)/2", "explicit"}, "0, 0, 1, 3"},
      {{"2n(n+1)", "explicit", 1}, "4, 12, 24, 40"},
      {{"a_0 = 1; a_{n+1} = (n+1)a_n", "recurrence"}, "1, 1, 2, 6"},
      {{"a_1 = 1; a_{n+1} = n(n+1)a_n", "recurrence", 1}, "1, 2, 12, 144"},
      // Any other name before a bracket stays a call.
      {{"k = 2; a_{n+1} = k(n+1)a_n; a_0 = 1", "recurrence"},
       "! This sequence profile uses rational arithmetic and integer powers."},
      // A rule in the explicit form that names its own term is refused, not
      // read as a parameter.
      {{"a_n = 2a_n", "explicit"}, "! Reference one of the previous eight terms, with no self or future reference."},
  };
  // Four terms are enough to tell a product from a sum or a dropped factor in these rows.
  for (const auto& c : cases) EXPECT_EQ(terms(c.reading, 4), c.expected) << c.reading.text << " [" << c.reading.mode << "]";
}

TEST(SequenceReadDefinition, TextLimitsAndEmptyPieces) {
  // The empty last piece, and the one space left inside [ ], go to the
  // expression reader, which refuses an empty text.
  const auto empty_piece = sequences_read_definition("1, 2,", "a", "n", 0, std::nullopt, "terms");
  // Stops the test here on a success, since the next line asks for the error, which exists only
  // after a failure.
  ASSERT_FALSE(empty_piece);
  // Comparing the two errors with each other keeps the expression reader's own wording out of this
  // test.
  EXPECT_EQ(sequences_read_definition("[ ]", "a", "n", 0, std::nullopt, "terms").error(), empty_piece.error());
  // One byte more than 8 * 1024 = 8192. The mode is unknown as well, so the row also shows that
  // the size is reported first.
  const std::string long_text(8'193, ' ');
  EXPECT_EQ(outcome({long_text, "nonsense"}), "input_limit: Keep a sequence definition within 8 KiB.");
  std::string full = "n";
  // Pads the formula with spaces to exactly 8192 bytes, the largest size accepted; the padding is
  // trimmed away and the rule reads as n.
  full.resize(8'192, ' ');
  EXPECT_EQ(outcome({full, "explicit"}), "a_{n}=n");
}

}  // namespace
}  // namespace kelvra::core::definition_reader_test
