/*
 * Carries an expression, a parameter, a domain and an optional argument through three stages: a
 * revision, its analysed snapshot, and a guide case holding that snapshot's JSON form. The
 * overload that takes text builds its revision and passes it to the other, so both share one
 * analysis. A test needing an unusual revision can build one, change it and pass it in directly.
 */
#pragma once

// Test support: the current mathematics of a polynomial guide, analysed as
// the notebook analyses it, and the saved cases made from it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/guide_json.h"
#include "app/json/guide_snapshot_json.h"
#include "app/math/polynomial_block.h"
#include "app/testing/must.h"
#include "core/polynomial_lines/polynomial_analysis.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::app::testing {

using core::testing::q;

inline MathRevision polynomial_revision(std::string expression, core::BoundedRational c = {},
                                        core::Domain domain = core::Domain::Real,
                                        std::optional<core::BoundedRational> argument = std::nullopt) {
  MathRevision revision;
  // The id is fixed, so a test that needs to tell two revisions apart must set its own.
  revision.id = "m-1";
  revision.expression = std::move(expression);
  // Copies the member, because the parameter `expression` has just been moved from.
  revision.accepted_input = revision.expression;
  revision.parameter = std::move(c);
  revision.domain = domain;
  revision.evaluation_argument = std::move(argument);
  revision.reason = "accept";
  return revision;
}

inline Snapshot polynomial_snapshot(MathRevision revision) {
  auto result = core::polynomial_analyze_text(revision.expression, revision.parameter, revision.domain);
  EXPECT_TRUE(result) << revision.expression;
  // The expectation above does not return, so a failed analysis continues with an empty result.
  Snapshot snapshot{std::move(revision), result.value_or(core::MathResult{}), std::nullopt};
  // The argument is read through the snapshot because `revision` was moved into it.
  snapshot.evaluation = must(evaluate_recorded_polynomial(snapshot.result, snapshot.revision.evaluation_argument));
  return snapshot;
}

inline Snapshot polynomial_snapshot(std::string expression, core::BoundedRational c = {},
                                    core::Domain domain = core::Domain::Real,
                                    std::optional<core::BoundedRational> argument = std::nullopt) {
  return polynomial_snapshot(polynomial_revision(std::move(expression), std::move(c), domain, std::move(argument)));
}

inline GuideCase polynomial_guide_case(std::string id, const Snapshot& snapshot) {
  return GuideCase{std::move(id), "case of " + snapshot.revision.expression, wire_write_snapshot_value(snapshot),
                   std::nullopt};
}

}  // namespace kelvra::app::testing
