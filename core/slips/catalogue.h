#pragma once

// The catalogue of typical slips a student makes between two lines of
// working, and the records in which a slip travels from the detectors to the
// line checker and on to its callers. A slip's number is its identity in
// memory (the checker orders and limits proposals by it); its code text is its
// identity outside (JSON answers, stored page records). The catalogue has no
// wording for people: the front end words a slip from its code and slots.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/expr.h"

namespace kelvra::core {

// The 81 slips; the underlying byte is the slip's number. The order is
// fixed: stored and compared by number, never renumbered.
enum class Slip : std::uint8_t {
  MinusSquare = 0,
  AddFirst,
  FractionsAcross,
  ExponentsMultiplied,
  MinusFirstTerm,
  MovedKeepsSign,
  OneMember,
  ProportionInLine,
  SquareOfSum,
  SquareOfDifference,
  DifferenceAsSquare,
  SquareNotOffset,
  RootLost,
  FactorSigns,
  TermNotMultiplied,
  TermInsideFraction,
  OneTermDivided,
  TermCancelled,
  MinusANegative,
  MinusTimesMinus,
  DifferenceReversed,
  CoefficientSign,
  QuotientReversed,
  CoefficientInPower,
  PartNotRaised,
  PowerOfNegative,
  UnlikeTerms,
  ProductOfEnds,
  DecimalPoint,
  SquareByItsEnds,
  DividedByUnknown,
  ProductNotZero,
  MinusLost,
  ExponentsDivided,
  ExponentsAdded,
  ZeroPowerZero,
  NegativePowerNegative,
  SquareNotRooted,
  RootOfSum,
  SimplifiedOnePart,
  DenominatorKept,
  DivisorNotInverted,
  SignBecameEquals,
  SignNotTurned,
  LcmAsProduct,
  LcmGcdSwapped,
  DivisionAsProduct,
  PercentAsWhole,
  CommonFactorLeft,
  NegativeFactorSigns,
  CubeByItsEnds,
  PowerByItsEnds,
  RemainderDropped,
  FormulaMinusB,
  DiscriminantSign,
  InsideForOutside,
  OneEndLost,
  ExcludedKept,
  AbsoluteOneCase,
  AbsoluteOneSide,
  SubstitutionSign,
  MembersNotAlike,
  CoordinatesSwapped,
  CoordinateSign,
  InterceptOnX,
  SlopeUpsideDown,
  SlopeSign,
  ParabolaUpsideDown,
  VertexSign,
  TrigSwapped,
  TrigValueSwapped,
  RatioInverted,
  TimesForDivide,
  AnglesToHalfTurn,
  QuotientZero,
  SolutionLost,
  PeriodNotDivided,
  AngleSwapped,
  RootExtraneous,
  RoundingWrong,
  ExponentTakenWrong,
};

// How many slips the catalogue holds (numbers 0 to kSlipCount - 1).
inline constexpr std::size_t kSlipCount = 81;

// The code texts by number: lowercase ASCII words joined by hyphens, unique.
extern const std::array<std::string_view, kSlipCount> kSlipCodes;

// The slip's code text; a static text, never copied.
std::string_view slip_code(Slip slip);

// The slip whose code equals `code` byte for byte (no case folding, no
// trimming), searching in number order; none when no code matches.
std::optional<Slip> slip_from_code(std::string_view code);

// One named value of a slip. `name` must point at static text (a literal
// chosen by the detector); `value` is plain text, never LaTeX.
struct SlipSlot {
  std::string_view name;
  std::string value;
  friend bool operator==(const SlipSlot&, const SlipSlot&) = default;
};

// The pieces a slip leaves in the line (`wrong`) and what stands in their
// place when the work is right (`right`); the lists may differ in length.
// Callers that rewrite the student's own line swap one for the other.
struct SlipParts {
  std::vector<Expr> wrong;
  std::vector<Expr> right;
  friend bool operator==(const SlipParts&, const SlipParts&) = default;
};

// A slip found on one node or one side of an expression.
struct SlipCandidate {
  std::vector<SlipSlot> slots;
  std::optional<SlipParts> parts;
  Expr wrong;  // the node (or side) as the slip leaves it
  Expr right;  // the same worked correctly
  Slip code = Slip::MinusSquare;
};

// A slip found by looking at a whole line.
struct LineSlipCandidate {
  std::vector<SlipSlot> slots;
  std::optional<std::string> right_text;  // absent: the text of `right_line`
  ScalarItem wrong_line;
  ScalarItem right_line;
  Slip code = Slip::MinusSquare;
};

// One proposal of the equation line checker for a previous line.
struct LineSlip {
  std::string right_text;
  std::vector<SlipSlot> slots;
  std::optional<SlipParts> parts;  // only for slips found on an expression
  ScalarItem wrong_line;
  ScalarItem right_line;
  Slip code = Slip::MinusSquare;
};

// The slots with the slot "place" appended, holding the text of the tree.
std::vector<SlipSlot> push_place_slot(std::vector<SlipSlot> slots, const Expr& place);

// A candidate with `slots` copied and the slot "place" appended, holding the
// text of `place`; with `with_parts` the parts are ([wrong], [right]).
SlipCandidate make_slip_candidate(Slip code, Expr wrong, Expr right, bool with_parts, std::span<const SlipSlot> slots,
                                  const Expr& place);

}  // namespace kelvra::core
