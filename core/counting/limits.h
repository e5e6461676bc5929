#pragma once

// Every limit of the counting engine, in one place. Each is checked before
// the work it bounds starts, so an oversized model or request is refused
// whole instead of being cut short half way.

#include <cstddef>
#include <cstdint>

namespace kelvra::core {

// Integers a user hands the engine (sizes, parameter values, member
// indices, counts and ranks): 78 decimal digits hold every 256-bit value, so
// a longer text is refused before it is read, and the value itself may have
// at most 256 bits.
inline constexpr std::size_t kCountingIntegerDigitLimit = 78;
inline constexpr std::size_t kCountingIntegerBitLimit = 256;

// The shape of a specification: small enough that every walk of the model
// is cheap, large enough for any exercise a student builds by hand.
inline constexpr std::size_t kCountingParameterLimit = 16;
inline constexpr std::size_t kCountingPoolLimit = 16;
inline constexpr std::size_t kCountingChoiceLimit = 32;
// The root stands at depth 1.
inline constexpr std::size_t kCountingChoiceDepthLimit = 4;
// Shared by every condition of one specification.
inline constexpr std::size_t kCountingConditionNodeLimit = 32;
inline constexpr std::size_t kCountingConditionDepthLimit = 4;
// Members of named pools plus the types of multiset arrangements.
inline constexpr std::size_t kCountingNamedObjectLimit = 128;
// Terms of one "all" or "any" condition.
inline constexpr std::size_t kCountingConditionTermMin = 2;
inline constexpr std::size_t kCountingConditionTermMax = 8;
// Ids, names and labels are at most this many bytes; ids at least one.
inline constexpr std::size_t kCountingIdByteLimit = 128;
inline constexpr std::size_t kCountingLabelByteLimit = 128;
inline constexpr std::size_t kCountingSpecificationNameByteLimit = 128;
inline constexpr std::size_t kCountingParameterNameByteLimit = 32;
inline constexpr std::size_t kCountingSlotLabelLimit = 128;

// The resolved model: an arrangement has at most 128 positions (a draw's
// length, each multiplicity and their sum), so an outcome is a short list;
// an indexed pool and an occurrence bound stop at a million, beyond which a
// classroom question is no longer about counting by hand.
inline constexpr std::uint64_t kCountingArrangementLengthLimit = 128;
inline constexpr std::uint64_t kCountingIndexedPoolSizeLimit = 1'000'000;
inline constexpr std::uint64_t kCountingOccurrenceBoundLimit = 1'000'000;
// Sizes: a count answer is exact below 2^256; the binomials of a subset
// window used to rank outcomes stay below 2^512, the scratch size of one
// bisection step.
inline constexpr unsigned long kCountingCountCapBits = 256;
inline constexpr unsigned long kCountingWindowCapBits = 512;
// Unranking: an outcome read from a request has at most as many entries as
// an arrangement has positions; a request without its own row count gets 32.
inline constexpr std::size_t kCountingOutcomeEntryLimit = 128;
inline constexpr std::uint64_t kCountingDefaultRowCount = 32;

// Traversal and the paged views. A page of outcome rows (or of a scan's
// records, or of tree rows) is at most this many bytes of compact JSON text:
// 180 KiB leaves room for the rest of an answer within what the notebook
// stores and sends in one piece.
inline constexpr std::size_t kCountingRowByteLimit = 184'320;
// The highest rank of a constrained choice that enumeration serves: reaching
// it scans from base rank 0, and a computation visits at most 100,000
// candidates in all its scans.
inline constexpr std::uint64_t kCountingFilteredOrdinalLimit = 99'999;
// Integer operations charged per candidate of a filtered scan, beside the
// unranking and the predicate the candidate costs itself.
inline constexpr std::uint64_t kCountingScanCandidateCharge = 3;
// Rows of one outcome page and of one tree view; the first child offset a
// tree view accepts (the largest indexed pool).
inline constexpr std::uint64_t kCountingOutcomePageRowLimit = 256;
inline constexpr std::uint64_t kCountingTreeRowLimit = 64;
inline constexpr std::uint64_t kCountingTreeOffsetLimit = 1'000'000;

// Claims and order groups. A claim is read whole before it is judged, so its
// text is bounded; an outcome list is tested outcome by outcome. Each list of
// an order-groups answer (groups, the opened group's orderings, the ordered
// space) holds at most a page of rows and at most 50 KiB of row text, so the
// three together stay well inside a reply.
inline constexpr std::size_t kCountingClaimTextByteLimit = 32'768;
inline constexpr std::size_t kCountingClaimOutcomeLimit = 256;
inline constexpr std::uint64_t kCountingGroupRowLimit = 64;
inline constexpr std::uint64_t kCountingGroupOrderingLimit = 64;
inline constexpr std::uint64_t kCountingGroupProjectionLimit = 64;
inline constexpr std::size_t kCountingGroupListByteLimit = 51'200;

}  // namespace kelvra::core
