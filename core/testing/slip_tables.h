#pragma once

// One expected slip candidate as a row of a detector's table, and the check
// of a detector's candidates against the rows, texts written plainly.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/expression/plain_text.h"
#include "core/slips/catalogue.h"
#include "core/slips/normal_forms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core {

// Slots shown as name=value in failure messages.
inline void PrintTo(const SlipSlot& slot, std::ostream* out) { *out << slot.name << "=" << slot.value; }

}  // namespace kelvra::core

namespace kelvra::test_support {

// The expression read and flattened, as the line checker hands a side to
// its detectors.
inline core::Expr read_flat_expression(std::string_view text) { return core::flatten_expr(read_test_expression(text)); }

struct ExpectedSlip {
  core::Slip code;
  std::string_view wrong;
  std::string_view right;
  std::vector<core::SlipSlot> slots;
};

// Codes, wrong and right texts and slots, in order; `label` names the row.
inline void expect_slips(std::span<const core::SlipCandidate> found, std::span<const ExpectedSlip> expected,
                         std::string_view label) {
  ASSERT_EQ(found.size(), expected.size()) << label;
  for (std::size_t k = 0; k < found.size(); ++k) {
    EXPECT_EQ(core::slip_code(found[k].code), core::slip_code(expected[k].code)) << label << " #" << k;
    EXPECT_EQ(core::expr_text(found[k].wrong), expected[k].wrong) << label << " #" << k;
    EXPECT_EQ(core::expr_text(found[k].right), expected[k].right) << label << " #" << k;
    EXPECT_EQ(found[k].slots, expected[k].slots) << label << " #" << k;
  }
}

// As `expect_slips`, for detectors whose findings keep exactly their wrong
// and right trees as their parts.
inline void expect_node_slips(std::string_view text, const std::vector<core::SlipCandidate>& found,
                              const std::vector<ExpectedSlip>& expected) {
  expect_slips(found, expected, text);
  for (const core::SlipCandidate& finding : found) {
    EXPECT_EQ(finding.parts, (core::SlipParts{{finding.wrong}, {finding.right}})) << text;
  }
}

// The relation read and flattened, as the line checker hands a relation
// line to its detectors; a line of another kind fails the test.
inline core::item::Relation read_flat_relation(std::string_view text) {
  const core::ScalarItem line = core::flatten_scalar_item(read_test_item(text));
  const auto* relation = std::get_if<core::item::Relation>(&line);
  EXPECT_NE(relation, nullptr) << text;
  return relation != nullptr ? *relation : core::item::Relation{};
}

// One expected finding of a detector of whole lines; an absent right text
// means the finding leaves it to the right line.
struct ExpectedLineSlip {
  core::Slip code;
  std::string_view wrong;
  std::string_view right;
  std::optional<std::string_view> right_text;
  std::vector<core::SlipSlot> slots;
};

// Codes, wrong and right line texts, right texts and slots, in order;
// `label` names the row.
inline void expect_line_slips(std::span<const core::LineSlipCandidate> found,
                              std::span<const ExpectedLineSlip> expected, std::string_view label) {
  ASSERT_EQ(found.size(), expected.size()) << label;
  for (std::size_t k = 0; k < found.size(); ++k) {
    EXPECT_EQ(core::slip_code(found[k].code), core::slip_code(expected[k].code)) << label << " #" << k;
    EXPECT_EQ(core::format_scalar_item_text(found[k].wrong_line), expected[k].wrong) << label << " #" << k;
    EXPECT_EQ(core::format_scalar_item_text(found[k].right_line), expected[k].right) << label << " #" << k;
    EXPECT_EQ(found[k].right_text, expected[k].right_text) << label << " #" << k;
    EXPECT_EQ(found[k].slots, expected[k].slots) << label << " #" << k;
  }
}

// The same for tables of `ExpectedSlip`: the right text is the right line's
// own text when `with_right_text`, absent otherwise.
inline void expect_line_slips(std::span<const core::LineSlipCandidate> found, std::span<const ExpectedSlip> expected,
                              std::string_view label, bool with_right_text) {
  std::vector<ExpectedLineSlip> lines;
  for (const ExpectedSlip& slip : expected) {
    lines.push_back({slip.code, slip.wrong, slip.right,
                     with_right_text ? std::optional<std::string_view>(slip.right) : std::nullopt, slip.slots});
  }
  expect_line_slips(found, lines, label);
}

// A relation line and the findings a detector of whole lines gives on it.
struct LineSlipCase {
  std::string_view text;
  std::vector<ExpectedLineSlip> findings;
};

// A detector called with the relation code, the two sides and the letter.
using RelationLineDetector = std::vector<core::LineSlipCandidate> (*)(std::string_view, const core::Expr&,
                                                                      const core::Expr&, std::string_view);

// Each case read and flattened and given to the detector with the letter x.
inline void expect_relation_line_table(RelationLineDetector detect, std::span<const LineSlipCase> cases) {
  for (const auto& [text, expected] : cases) {
    const core::item::Relation line = read_flat_relation(text);
    expect_line_slips(detect(line.op, line.left, line.right, "s:x"), expected, text);
  }
}

}  // namespace kelvra::test_support
