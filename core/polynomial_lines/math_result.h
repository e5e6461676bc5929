#pragma once

// The analysis of one polynomial line of the notebook's current mathematics:
// its exact and approximate coefficients, roots, vertex, written forms and
// the identity checks that tie the forms together. The analysis fills it;
// the notebook stores it and shows it, so it is kept as plain data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rational.h"

namespace kelvra::core {

// The number domain a polynomial is analysed in.
enum class Domain { Real, Complex };

// The quadratic a·x² + b·x + constant, exactly.
struct Coefficients {
  BoundedRational a;
  BoundedRational b;
  BoundedRational constant;

  friend bool operator==(const Coefficients&, const Coefficients&) = default;
};

// The same coefficients as doubles, for plotting and for display only.
struct ApproximateCoefficients {
  double a = 0.0;
  double b = 0.0;
  double constant = 0.0;

  friend bool operator==(const ApproximateCoefficients&, const ApproximateCoefficients&) = default;
};

struct Root {
  std::string exact;  // the root written exactly
  double real = 0.0;
  double imaginary = 0.0;
  std::uint8_t multiplicity = 1;

  friend bool operator==(const Root&, const Root&) = default;
};

struct Vertex {
  BoundedRational x;
  BoundedRational y;

  friend bool operator==(const Vertex&, const Vertex&) = default;
};

struct Forms {
  std::string expanded;
  std::optional<std::string> completed_square;
  std::optional<std::string> factored;

  friend bool operator==(const Forms&, const Forms&) = default;
};

// One identity the analysis verified (or failed to), such as "Expanded
// coefficients", with its two sides.
struct IdentityCheck {
  std::string label;
  std::string left;
  std::string right;
  bool verified = false;

  friend bool operator==(const IdentityCheck&, const IdentityCheck&) = default;
};

struct MathResult {
  // Whether the analysed polynomial depends on the parameter c; older
  // analyses did not record it.
  std::optional<bool> depends_on_c;
  std::string fragment;
  std::string expression;
  BoundedRational parameter;  // the value of c the analysis used
  Domain domain = Domain::Real;
  std::optional<std::uint8_t> degree;
  Coefficients coefficients;
  ApproximateCoefficients approximate_coefficients;
  std::optional<BoundedRational> discriminant;
  std::string root_set;  // the set of roots, described
  std::vector<Root> roots;
  std::optional<Vertex> vertex;
  Forms forms;
  std::vector<IdentityCheck> checks;

  friend bool operator==(const MathResult&, const MathResult&) = default;
};

}  // namespace kelvra::core
