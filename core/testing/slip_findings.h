#pragma once

// Test support: the findings a slip detector should give on one node, stated
// as texts, and the check of what it found against them.

#include <cstddef>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/slips/catalogue.h"
#include "core/slips/plain_text.h"

namespace kelvra::test_support {

// One finding: its code, the top-level texts of its wrong and right trees and
// its slots in order.
struct ExpectedSlip {
  core::Slip code;
  std::string_view wrong;
  std::string_view right;
  std::vector<core::SlipSlot> slots;
};

// The findings in order, each with its parts holding exactly its wrong and
// right trees; `text` names the node in the failure messages.
inline void expect_node_slips(std::string_view text, const std::vector<core::SlipCandidate>& found,
                              const std::vector<ExpectedSlip>& expected) {
  ASSERT_EQ(found.size(), expected.size()) << text;
  for (std::size_t k = 0; k < found.size(); ++k) {
    EXPECT_EQ(found[k].code, expected[k].code) << text;
    EXPECT_EQ(core::format_expr_text(found[k].wrong, 0), expected[k].wrong) << text;
    EXPECT_EQ(core::format_expr_text(found[k].right, 0), expected[k].right) << text;
    EXPECT_EQ(found[k].slots, expected[k].slots) << text;
    EXPECT_EQ(found[k].parts, (core::SlipParts{{found[k].wrong}, {found[k].right}})) << text;
  }
}

}  // namespace kelvra::test_support
