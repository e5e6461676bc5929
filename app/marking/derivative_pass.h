#pragma once

// The lines of a working that state a derivative (f'(x) = 2x + 3 after
// f(x) = x² + 3x) are judged exactly by the calculus engine before the walk
// sees them: the pass runs once over the lines and leaves, per line, a
// finding the walk turns into that line's verdict. A line that writes a
// derivative to be worked out is handed on with the worked-out text, and a
// line that begins with "=" continues the claim of the judged line above it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/marking/marker_records.h"
#include "core/expr.h"
#include "core/json/json_box.h"
#include "core/notation.h"

namespace kelvra::app {

namespace derivative_finding {

// The written derivative is the right one.
struct Right {
  friend bool operator==(const Right&, const Right&) = default;
};

// The written derivative is not the right one.
struct Differs {
  // {"kind", "right", "values": {"function", "right", "wrong"}}, only when
  // the derivative step names the wrong rule the student applied.
  std::optional<core::JsonBox> slip;
  WitnessReport witness;
  friend bool operator==(const Differs&, const Differs&) = default;
};

// The claim could not be judged; the code says why ("needs_context", or the
// code the derivative step failed or gave up with).
struct Reason {
  std::string code;
  friend bool operator==(const Reason&, const Reason&) = default;
};

}  // namespace derivative_finding

struct DerivativeFinding : std::variant<derivative_finding::Right, derivative_finding::Differs,
                                        derivative_finding::Reason> {
  using variant::variant;
};

struct DerivativeLines {
  // One per input line, in order: a copy of the line, with the worked-out
  // text where the line's derivatives were worked out.
  std::vector<WrittenLine> lines;
  // By 0-based line index.
  std::unordered_map<std::uint64_t, DerivativeFinding> findings;
  // Lines written as a derivative equal to something whose derivatives were
  // worked out; such a line opening a thread gets no reason code.
  std::unordered_set<std::uint64_t> restated;
};

// Runs over the lines of index below kMarkerLineLimit; the lines after them
// are copied as they are (the walk marks them "too_long"). `answer` is the
// exercise's answer when it is one item (no "∧"); a function it defines is
// in force from the first line. Never fails: a line that does not read is
// handed on, a failing derivative step becomes the line's reason.
DerivativeLines prepare_derivative_lines(const std::vector<WrittenLine>& lines,
                                         std::optional<std::string_view> answer, const core::Notation& notation);

// The item of a written text: its expression text, with its differential
// notation (d(…), dx) rewritten for the reader when `differentials` is set,
// read under the prefix "s"; none when it does not read.
std::optional<core::ScalarItem> read_line_item(const core::Notation& notation, bool differentials,
                                               std::string_view text);

// Whether a letter of the expressions is a differential (a two-character
// name beginning with "d", such as dx).
bool expressions_use_differential(const std::vector<const core::Expr*>& expressions);

// The whole verdict of a line with a finding: "ok" when right, "wrong" with
// the witness and slip when it differs, "unjudged" with the reason as code;
// marked as judged by the derivative pass.
LineVerdict verdict_from_derivative_finding(const DerivativeFinding& finding);

}  // namespace kelvra::app
