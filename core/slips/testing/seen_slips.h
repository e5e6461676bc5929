#pragma once

// A slip found on an expression node, as the line checker's callers see it:
// its code, the plain texts of the wrong and right nodes, and its slots in
// order. Tables of expected findings compare these, and a failure prints
// them readably.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/expression/plain_text.h"
#include "core/slips/catalogue.h"

namespace kelvra::test_support {

struct SeenSlip {
  core::Slip code;
  std::string wrong;
  std::string right;
  std::vector<core::SlipSlot> slots;
  friend bool operator==(const SeenSlip&, const SeenSlip&) = default;
};

inline void PrintTo(const SeenSlip& seen, std::ostream* out) {
  *out << core::slip_code(seen.code) << " wrong " << seen.wrong << " right " << seen.right << " [";
  for (const core::SlipSlot& slot : seen.slots) *out << slot.name << "=" << slot.value << "; ";
  *out << "]";
}

inline std::vector<SeenSlip> seen_slips(const std::vector<core::SlipCandidate>& findings) {
  std::vector<SeenSlip> seen;
  seen.reserve(findings.size());
  for (const core::SlipCandidate& finding : findings) {
    seen.push_back({finding.code, core::format_expr_text(finding.wrong, 0), core::format_expr_text(finding.right, 0),
                    finding.slots});
  }
  return seen;
}

}  // namespace kelvra::test_support
