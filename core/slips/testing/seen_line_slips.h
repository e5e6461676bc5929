#pragma once

// A slip found on a whole line, as the line checker's callers see it: its
// code, the plain texts of the wrong and right lines, the right text when
// the detector names one, and its slots in order. Tables of expected
// findings compare these, and a failure prints them readably.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/slips/catalogue.h"
#include "core/slips/normal_forms.h"
#include "core/slips/plain_text.h"
#include "core/testing/expr_trees.h"

namespace kelvra::test_support {

struct SeenLineSlip {
  core::Slip code;
  std::string wrong;
  std::string right;
  std::optional<std::string> right_text;
  std::vector<core::SlipSlot> slots;
  friend bool operator==(const SeenLineSlip&, const SeenLineSlip&) = default;
};

inline void PrintTo(const SeenLineSlip& seen, std::ostream* out) {
  *out << core::slip_code(seen.code) << " wrong " << seen.wrong << " right " << seen.right;
  if (seen.right_text) *out << " (" << *seen.right_text << ")";
  *out << " [";
  for (const core::SlipSlot& slot : seen.slots) *out << slot.name << "=" << slot.value << "; ";
  *out << "]";
}

inline std::vector<SeenLineSlip> seen_line_slips(const std::vector<core::LineSlipCandidate>& findings) {
  std::vector<SeenLineSlip> seen;
  seen.reserve(findings.size());
  for (const core::LineSlipCandidate& finding : findings) {
    seen.push_back({finding.code, core::format_scalar_item_text(finding.wrong_line),
                    core::format_scalar_item_text(finding.right_line), finding.right_text, finding.slots});
  }
  return seen;
}

// The test item read and flattened, as the line checker hands an equation
// to its detectors; it must be a relation.
inline core::item::Relation read_flat_relation(std::string_view text) {
  const core::ScalarItem line = core::flatten_scalar_item(read_test_item(text));
  const auto* relation = std::get_if<core::item::Relation>(&line);
  EXPECT_NE(relation, nullptr) << text;
  return relation != nullptr ? *relation : core::item::Relation{};
}

}  // namespace kelvra::test_support
