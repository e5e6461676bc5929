#pragma once

// Every limit of the probability engine, in one place. Each is checked
// before the work it bounds starts.

#include <cstddef>
#include <cstdint>

namespace kelvra::core {

// Paged answers (the law, a distribution's rows): a page lists at most 256
// rows, 64 when the request does not say, and at most 180 KiB of compact row
// text, which leaves room for the rest of an answer within what the notebook
// stores and sends in one piece.
inline constexpr std::uint64_t kProbabilityPageRowLimit = 256;
inline constexpr std::uint64_t kProbabilityDefaultPageRows = 64;
inline constexpr std::size_t kProbabilityPageByteLimit = 184'320;

// A distribution keeps a row per distinct value only up to 4,096 values;
// past that it keeps the moments alone, which need no table. Each value
// lists its first 64 outcomes, and all listed outcomes together take at
// most 64 KiB of text (each counted with one byte of separator), so a huge
// space cannot make the answer huge.
inline constexpr std::size_t kProbabilityDistributionValueLimit = 4'096;
inline constexpr std::size_t kProbabilityDistributionMembersPerValue = 64;
inline constexpr std::size_t kProbabilityDistributionMemberByteLimit = 65'536;

// Input values and the specification check.
// A typed exact value: 160 bytes hold every fraction of two 256-bit parts
// with room for blanks, so a longer text is refused before it is read.
inline constexpr std::size_t kProbabilityValueTextByteLimit = 160;
// The envelope of a specification: a name a title can show, an experiment a
// paragraph can hold, and few enough declarations that every walk is cheap.
inline constexpr std::size_t kProbabilityNameByteLimit = 128;
inline constexpr std::size_t kProbabilityExperimentByteLimit = 4096;
inline constexpr std::size_t kProbabilityParameterLimit = 16;
inline constexpr std::size_t kProbabilityEventLimit = 16;
inline constexpr std::size_t kProbabilityVariableLimit = 8;
// The compact text of the whole specification (128 KiB).
inline constexpr std::size_t kProbabilitySpecificationByteLimit = 131072;
// Ids of parameters, events, variables and outcomes; names and labels.
inline constexpr std::size_t kProbabilityIdentityByteLimit = 128;
inline constexpr std::size_t kProbabilityLabelByteLimit = 128;
inline constexpr std::size_t kProbabilityAtomOutcomeLimit = 256;
inline constexpr std::size_t kProbabilityDeclaredIdentityLimit = 4096;
// Rows of a law or a value table, keys of an outcome list, values of a
// member sum.
inline constexpr std::size_t kProbabilityRowLimit = 256;
// One allowance for every definition of a specification, re-visits through
// references included; definitions nest at most eight levels below the top.
inline constexpr std::size_t kProbabilityDefinitionNodeLimit = 128;
inline constexpr std::size_t kProbabilityDefinitionDepthLimit = 8;
inline constexpr std::size_t kProbabilityMinTerms = 2;
inline constexpr std::size_t kProbabilityMaxTerms = 8;

// The prepared model and its walk. A space has fewer than 2^256 outcomes,
// so a uniform law over any declared space has an exact mass; a walk pays
// three integer operations per candidate besides one of the computation's
// 100,000 candidates (kBudgetCandidateLimit).
inline constexpr unsigned long kProbabilitySpaceCardinalityBits = 256;
inline constexpr std::uint64_t kProbabilityWalkCandidateCharge = 3;

// Copies of a model: at most 256 outcomes in either mode, so the copy's law,
// value tables and outcome-set events stay within what a specification may
// hold. A copy's name keeps at most 45 characters of the old name (fewer
// when the name would pass its byte limit). A trial draws from at most
// 4,096 outcomes of positive mass.
inline constexpr std::size_t kProbabilityCopyOutcomeLimit = 256;
inline constexpr std::size_t kProbabilityCopyNameCharacters = 45;
inline constexpr std::size_t kProbabilitySamplingPairLimit = 4'096;

// Simulated trials. A run holds at most 100,000 trials of at most four
// measurements (ids of 1 to 128 bytes); sampling tickets and their total
// stay within 512 bits, the scratch size of one draw. A variable keeps at
// most 256 distinct values; the preview lists the first 64 outcomes within
// 16,384 bytes (each entry allowed 64 bytes beside its outcome); about 255
// checkpoints are written, and they and the statistics take at most 153,600
// bytes. The whole record fits the room its caller has (256 KiB, the
// store's bound, unless the caller says less), with room kept for the
// theoretical values and for the stopping reason, which are written last.
// A replay regenerates at most 10,000 trials, the rows of one data table.
inline constexpr std::uint64_t kTrialRequestedCountLimit = 100'000;
inline constexpr std::size_t kTrialMeasurementLimit = 4;
inline constexpr std::size_t kTrialMeasurementIdByteLimit = 128;
inline constexpr std::size_t kTrialTicketBitLimit = 512;
inline constexpr std::size_t kTrialHistogramValueLimit = 256;
inline constexpr std::size_t kTrialPreviewEntryLimit = 64;
inline constexpr std::size_t kTrialPreviewByteLimit = 16'384;
inline constexpr std::size_t kTrialPreviewEntryFramingBytes = 64;
inline constexpr std::uint64_t kTrialCheckpointTarget = 255;
inline constexpr std::size_t kTrialCheckpointAndStatisticsByteLimit = 153'600;
inline constexpr std::size_t kTrialRunDefaultRecordRoom = 262'144;
inline constexpr std::size_t kTrialRunTheoreticalReserveBytes = 2'048;
inline constexpr std::size_t kTrialRunStopReserveBytes = 512;
inline constexpr std::uint64_t kTrialReplayCountLimit = 10'000;

}  // namespace kelvra::core
